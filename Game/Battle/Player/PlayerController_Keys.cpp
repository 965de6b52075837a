// PlayerController's keys, mouse and stick (with a key-input controller)
// and the charge weapon's animation, both steps of the frame update.
#include "Game/Battle/Player/PlayerController.h"

#include "Game/Toolkit/KeyInputController.h"

#include "ScriptingApi/Core/Application.h"
#include "ScriptingApi/Input/Input.h"
#include "ScriptingApi/Math/Vector3.h"
#include "ScriptingApi/Rendering/Screen.h"
#include "ScriptingApi/Rendering/Texture2D.h"
#include "ScriptingApi/Text/GUIElement.h"

namespace Game
{
using KeltoEngine::Input;
using KeltoEngine::Vector2;

// Named, not anonymous: jumbo batches share one anonymous namespace.
namespace PlayerKeys
{
constexpr int32_t kMouseButton0 = 323;
// Must match the number used for touch aiming, since both add to the same tutorialAimDistance.
constexpr int32_t kAimDistanceStep = 4;
// Key and stick aiming must cover this many pixels to pass the aim step.
constexpr float kKeyAimDistance = 100.0f;
// Ends each frame sequence, so it cannot serve as a picture index.
constexpr int32_t kSequenceEnd = 255;

bool IsEditor(int32_t platform) { return platform == 0 || platform == 7; }
} // namespace PlayerKeys

// Runs after the touches and only with a key-input controller. Keys use the same PullTrigger,
// PressReload and PressWeaponButton calls as the touch buttons.
void PlayerController::HandleKeys()
{
    using Keys = KeyInputController;
    if (PlayerKeys::IsEditor(KeltoEngine::Application::get_platform()))
    {
        const KeltoEngine::Vector3 mouse = Input::get_mousePosition();
        if (mouse.x <= static_cast<float>(KeltoEngine::Screen::get_width()) &&
            mouse.y <= static_cast<float>(KeltoEngine::Screen::get_height()))
            AimAt(Vector2(mouse.x, mouse.y));
        // GetKey holds true while the button is down, so the trigger is pulled every frame and
        // Fire's cool-down sets the pace. The special weapon is not asked for meanwhile.
        if (Input::GetKey(PlayerKeys::kMouseButton0))
            PullTrigger();
        else if (Input::GetButtonDown(System::String::New(kSpecialButtonName)))
            UseSpecialWeapon();
    }
    if (keyInput->IsButtonDown(Keys::Return | Keys::Pause | Keys::Menu) && battleController)
        battleController->OnMenuKey(true);

    const Vector2 stick = keyInput->GetLeftStickDelta();
    Vector2 keys(0, 0);
    // The stick takes precedence: the direction keys are read only while it rests.
    if (stick != Vector2(0, 0))
    {
        MoveAim(stick);
    }
    else
    {
        const Vector2 step = keyInput->GetKeyAimDelta();
        // Opposite keys do not cancel out: right wins over left, and up over down.
        if (keyInput->IsButtonDown(Keys::Right))
            keys.x += step.x;
        else if (keyInput->IsButtonDown(Keys::Left))
            keys.x -= step.x;
        if (keyInput->IsButtonDown(Keys::Up))
            keys.y += step.y;
        else if (keyInput->IsButtonDown(Keys::Down))
            keys.y -= step.y;
        if (keyInput->IsButtonDown(Keys::Up | Keys::Down | Keys::Left | Keys::Right))
            MoveAim(keys);
    }
    if (TutorialStep() == PlayerKeys::kAimDistanceStep)
    {
        // At least one of the two vectors is zero, so the sum is just the movement of this frame.
        tutorialAimDistance += (stick + keys).get_magnitude();
        if (tutorialAimDistance > PlayerKeys::kKeyAimDistance)
            battleController->tutorialStep += 1;
    }

    // Collects the actions so that several keys in one frame advance the tutorial at most once.
    bool acted = false;
    if (keyInput->IsButtonDown(Keys::ActionA))
    {
        PullTrigger();
        acted = true;
    }
    if (keyInput->IsButtonDown(Keys::ActionB | Keys::LeftShift | Keys::RightShift))
    {
        PressWeaponButton();
        acted = true;
    }
    if (keyInput->IsButtonDown(Keys::ActionD))
    {
        PressReload();
        acted = true;
    }
    if (keyInput->IsButtonDown(Keys::ActionC))
    {
        UseSpecialWeapon();
        acted = true;
    }
    if (acted && TutorialStep() != BattleControllerBase::kNoTutorial)
        AdvanceTimedTutorialStep();
}

// Drains the charge when the trigger is not held, picks a stage from the remaining hold and steps
// through that stage's pictures. Fire builds up the hold that is read here.
void PlayerController::StepChargeAnimation(float dt)
{
    const bool primary = GetWeaponSlot() == 0;
    if (!frameLock)
    {
        const bool charged = frameHold > 0;
        frameHold -= dt;
        if (frameHold < 0)
            frameHold = 0;
        // Only the frame the charge runs out puts the first picture back:
        // whatever the picture shows later is not undone.
        if (charged && frameHold == 0 && primary)
            currentWeaponImage->set_texture(weaponFrames[0]);
    }
    // Valid for one frame only: Fire has to set it again in the next one to keep the charge from
    // draining.
    frameLock = false;
    // Tested from the longest hold down. With limits of 0, 0.5 and 1, a hold of 0.7 selects stage
    // 2.
    if (frameHold >= frameDelays1[2])
        frameSet = 3;
    else if (frameHold >= frameDelays1[1])
        frameSet = 2;
    else if (frameHold > frameDelays1[0])
        frameSet = 1;
    else
        frameSet = 0;
    // Without any charge the sequence stands still and the picture is left to other code.
    if (!(frameHold > 0))
        return;
    frameTimer += dt;
    if (frameTimer > frameDelays2[frameSet])
    {
        frameTimer = 0;
        frameIndex += 1;
    }
    Ref<Array<int32_t>> sequence = frameSequences[frameSet];
    // The end marker wraps to the start before the picture is looked up: a sequence of 1, 2, 255
    // shows 1, 2, 1, 2.
    if (sequence[frameIndex] == PlayerKeys::kSequenceEnd)
        frameIndex = 0;
    // The frames keep counting with another weapon in hand, but only slot 0 may change the
    // picture.
    if (primary)
    {
        Ref<KeltoEngine::Texture2D> frame = weaponFrames[sequence[frameIndex]];
        if (currentWeaponImage->get_texture() != frame)
            currentWeaponImage->set_texture(frame);
    }
}
} // namespace Game
