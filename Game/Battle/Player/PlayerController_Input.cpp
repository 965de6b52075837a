// PlayerController's frame update: the player's timers, then at most two
// touches (the fire finger, the HUD buttons, and the aim finger by drag or
// by touch pad), then keys, mouse and stick, the charge animation, the
// recoil and the message time. Also the release operations and the aim
// samples that measure a swipe's speed.
#include "Game/Battle/Player/PlayerController.h"

#include "Game/State/GameState.h"
#include "Game/State/PlayerProfile.h"
#include "Game/Toolkit/GuiPalette.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Input/Input.h"
#include "ScriptingApi/Math/Mathf.h"
#include "ScriptingApi/Rendering/Screen.h"
#include "ScriptingApi/Text/GUIElement.h"

namespace Game
{
using KeltoEngine::GUITexture;
using KeltoEngine::Input;
using KeltoEngine::Rect;
using KeltoEngine::Time;
using KeltoEngine::Touch;
using KeltoEngine::TouchPhase;
using KeltoEngine::Vector2;

// Named, not anonymous: jumbo batches share one anonymous namespace.
namespace PlayerInput
{
// Only the first two touches of a frame are looked at.
constexpr int32_t kHandledTouches = 2;
// The tutorial step that measures how far the aim has moved; HandleKeys tests for the same number.
constexpr int32_t kAimDistanceStep = 4;
// Touch aiming must cover this many pixels to pass the aim step.
constexpr float kTouchAimDistance = 300.0f;
// Indexes into the GameState settings: this one holds the smoothing level for pad aiming, the next
// one the level for drag aiming.
constexpr int32_t kSmoothingPadSetting = 4;
constexpr int32_t kSmoothingDragSetting = 7;
// Valid levels are 0 to 3, and 0 means no smoothing.
constexpr int32_t kSmoothingLevels = 4;

// A canceled touch counts as a release, otherwise its finger would keep its claim on the fire
// button or the aim.
bool IsReleased(TouchPhase phase) { return phase == TouchPhase::Ended || phase == TouchPhase::Canceled; }

bool Inside(const Ref<GUITexture>& element, Vector2 point) { return element->get_pixelInset().Contains(point); }

void Hide(const Ref<GUITexture>& element)
{
    if (element->get_enabled())
        element->set_enabled(false);
}

void Show(const Ref<GUITexture>& element)
{
    if (!element->get_enabled())
        element->set_enabled(true);
}
} // namespace PlayerInput

// The order matters: shot timers advance before the input so that Fire sees this frame's time, and
// the charge animation follows the input because Fire sets frameLock for it.
void PlayerController::Update()
{
    // Cool-downs, run window, tutorial timer and message time all stand still while any of these
    // is set.
    if (inputLocked || paused || battleEnded)
        return;
    const float dt = Time::get_deltaTime();
    if (controlMode == 1 && guideBlinkEnabled && guideBlinking)
    {
        guideBlinkTimer += dt;
        if (guideBlinkElapsed <= guideBlinkDuration)
        {
            if (guideBlinkTimer > guideBlinkInterval)
            {
                // Adds the time really waited, overshoot included. With an interval of 0.3 and a
                // duration of 2, seven flips bring the total to at least 2.1, and the next frame
                // ends the blinking.
                guideBlinkElapsed += guideBlinkTimer;
                guideBlinkTimer = 0;
                sensitivityGuide->set_enabled(!sensitivityGuide->get_enabled());
            }
        }
        else
        {
            guideBlinking = false;
            // The last flip may have left the guide visible, so it is hidden explicitly.
            PlayerInput::Hide(sensitivityGuide);
        }
    }
    // Every slot cools down, including those of weapons not in hand.
    for (int32_t i = 0; i < shotTimer->Length(); ++i)
        shotTimer[i] += dt;
    if (runBestPending)
    {
        // Launch sets the delay to the throw's power, read here as seconds: a power of 3 closes
        // the run about three seconds later.
        runBestDelay -= dt;
        if (!(runBestDelay > 0))
        {
            runBestPending = false;
            runBestDelay = 0;
            CommitRunBest();
        }
    }
    const int32_t step = TutorialStep();
    if (step == 2 || step == 8 || step == 16)
        tutorialTimer += dt;
    HandleTouches();
    if (keyInput)
        HandleKeys();
    if (HasChargeWeapon())
        StepChargeAnimation(dt);
    if (recoiling)
        StepRecoil();
    if (messageShown)
    {
        // ShowMessage sets this back to zero on each showing, so a message repeated every frame
        // does not expire.
        messageTimer += dt;
        if (messageTimer > messageDuration)
            ShowMessage(false, 0);
    }
}

void PlayerController::HandleTouches()
{
    const int32_t count = Input::get_touchCount();
    // Runs in every frame without touches, so both claims are dropped even if the end of a touch
    // was never seen.
    if (count == 0)
    {
        ReleaseAim();
        ReleaseFire();
        return;
    }
    // Only the first touch is asked, which allows at most one advance per frame from here.
    if (TutorialStep() != BattleControllerBase::kNoTutorial && Input::GetTouch(0).get_phase() == TouchPhase::Began)
        AdvanceTimedTutorialStep();
    for (int32_t i = 0; i < count && i < PlayerInput::kHandledTouches; ++i)
        HandleTouch(Input::GetTouch(i));
}

// Routes one touch to a single role: fire finger first, then the buttons, then aiming. A finger
// that already aims skips the buttons, so dragging across them presses nothing.
void PlayerController::HandleTouch(Touch touch)
{
    const StaticFields& hud = Statics();
    const int32_t finger = touch.get_fingerId();
    const Vector2 p = touch.get_position();
    const TouchPhase phase = touch.get_phase();
    const bool began = phase == TouchPhase::Began;
    const bool released = PlayerInput::IsReleased(phase);
    const GuiPalette::StaticFields& palette = GuiPalette::Statics();

    Ref<GUITexture> fire = hudButtons[hud.FIRE_BUTTON];
    // The fire button is claimed only by a touch that starts on it while no other finger holds it;
    // sliding onto it does not fire.
    if (fireTouchId == -1 && began && PlayerInput::Inside(fire, p))
    {
        fireTouchId = finger;
        fire->set_color(palette.tint3);
    }
    // The claim lasts until release even if the finger leaves the button, so this finger never
    // moves the aim.
    if (finger == fireTouchId)
    {
        // Automatic fire pulls in every frame and leaves the pace to Fire's cool-down; otherwise
        // each touch pulls once.
        if (autoFire || began)
            PullTrigger();
        if (released)
            ReleaseFire();
        return;
    }

    if (finger != aimTouchId)
    {
        // Collected instead of returning at the first match, so overlapping buttons all get the
        // touch.
        bool handled = false;
        Ref<GUITexture> reload = hudButtons[hud.ACTION_BUTTON];
        if (PlayerInput::Inside(reload, p))
        {
            handled = true;
            if (began)
                PressReload();
            reload->set_color(released ? palette.tint0 : palette.tint3);
        }
        Ref<GUITexture> special = hudButtons[hud.SPECIAL_BUTTON];
        if (PlayerInput::Inside(special, p))
        {
            handled = true;
            // Asked again in every frame the finger stays: the message
            // stays up until it leaves.
            if (!specialWeaponEnabled)
            {
                ShowMessage(true, 5);
            }
            else if (IsSpecialWeaponReady())
            {
                if (began)
                    FireSpecial();
                special->set_color(released ? palette.tint0 : palette.tint3);
            }
            else
            {
                ShowMessage(true, 3);
                special->set_color(palette.tint5);
            }
        }
        Ref<GUITexture> weapon = hudButtons[selectedWeaponButton];
        if (PlayerInput::Inside(weapon, p))
        {
            handled = true;
            if (began)
                PressWeaponButton();
            weapon->set_color(released ? palette.tint0 : palette.tint3);
        }
        if (handled)
            return;
    }

    if (TutorialStep() == PlayerInput::kAimDistanceStep && (phase == TouchPhase::Moved || phase == TouchPhase::Ended))
    {
        // Measured before the code below moves dragStart to p, which would make the distance zero.
        tutorialAimDistance += Vector2::Distance(dragStart, p);
        if (tutorialAimDistance > PlayerInput::kTouchAimDistance)
            battleController->tutorialStep += 1;
    }

    // In every mode but 1 the whole screen outside the buttons is the aiming area, and the aim
    // moves by the finger's travel instead of jumping to its position.
    if (controlMode != 1)
    {
        if (aimTouchId == -1)
            aimTouchId = finger;
        if (finger != aimTouchId)
            return;
        // A ring of the latest sampleCount positions. The sample is stored before GetSwipeFactor
        // reads it, so the speed includes this frame.
        sampleTimes[sampleIndex] = Time::get_realtimeSinceStartup();
        samplePositions[sampleIndex] = p;
        sampleIndex = Rem(sampleIndex + 1, sampleCount);
        // A resting finger renews the start point, so the next drag is measured from where it
        // rested.
        if (began || phase == TouchPhase::Stationary)
            dragStart = p;
        if (phase == TouchPhase::Moved)
        {
            DragStep(p);
            MoveAim(dragDelta * aimSensitivity * GetSwipeFactor());
            dragDelta = Vector2(0, 0);
        }
        if (released)
            ReleaseAim();
        return;
    }

    // In mode 1 the guide's rectangle is the touch pad, and only a touch that starts inside it can
    // claim the aim.
    const Rect area = sensitivityGuide->get_pixelInset();
    const bool inside = area.Contains(p);
    if (aimTouchId == -1 && inside && began)
        aimTouchId = finger;
    if (finger != aimTouchId)
        return;
    if (inside && (began || phase == TouchPhase::Stationary))
        dragStart = p;
    // Only starting and moving touches aim; the others get no further than the release check.
    if (!began && phase != TouchPhase::Moved)
    {
        if (released)
            ReleaseAim();
        return;
    }
    if (inside)
    {
        // The guide is hidden while the finger is on the pad and comes back when it slides off.
        // During blinking Update owns its visibility, so it is left alone.
        if (guideBlinkEnabled && !guideBlinking)
            PlayerInput::Hide(sensitivityGuide);
        PadAim(p, began);
        return;
    }
    if (guideBlinkEnabled && !guideBlinking)
        PlayerInput::Show(sensitivityGuide);
    if (!edgeAimEnabled)
        return;
    const Vector2 edge = EdgeAimPoint(area, p);
    // A zero vector from EdgeAimPoint is taken as no point, and the aim stays where it was.
    if (edge != Vector2(0, 0))
        PadAim(edge, began);
}

// Adds the movement since the last point to dragDelta. The callers clear dragDelta once they have
// used it.
void PlayerController::DragStep(Vector2 point)
{
    dragLast = point - dragStart;
    dragStart = point;
    dragDelta = dragDelta + dragLast;
}

void PlayerController::PadAim(Vector2 point, bool began)
{
    // At level 2 and a dead zone of 3 the finger must travel more than 6: moves of 4 and 3 in one
    // direction add up to 7 and pass, and the sum starts again.
    const int32_t level = GetAimSmoothingLevel();
    if (level >= 1)
    {
        DragStep(point);
        // Small movements add up until they leave the dead zone.
        if (!began && dragDelta.get_magnitude() <= dragDeadZone * static_cast<float>(level))
            return;
    }
    // Absolute aiming: with an offset of (50, 20) and a sensitivity of 2, the point (200, 100)
    // aims at (300, 160).
    AimAt((point - guideOffset) * aimSensitivity);
    if (level >= 1)
        dragDelta = Vector2(0, 0);
}

// Safe to repeat, as HandleTouches does in each frame without touches. The samples are reset so
// that a new swipe is not measured against the previous finger's positions.
void PlayerController::ReleaseAim()
{
    aimTouchId = -1;
    dragDelta = Vector2(0, 0);
    dragStart = Vector2(0, 0);
    dragLast = Vector2(0, 0);
    ResetAimSamples();
    if (guideBlinkEnabled && !guideBlinking)
        PlayerInput::Hide(sensitivityGuide);
}

void PlayerController::ReleaseFire()
{
    fireTouchId = -1;
    hudButtons[Statics().FIRE_BUTTON]->set_color(GuiPalette::Statics().tint0);
}

int32_t PlayerController::GetAimSmoothingLevel()
{
    Ref<Array<int32_t>> settings = GameState::Statics().settings;
    const int32_t level =
        settings[GameState::IsPadAimMode() ? PlayerInput::kSmoothingPadSetting : PlayerInput::kSmoothingDragSetting];
    // The settings keep their own range; a level the factors do not cover
    // counts as no smoothing.
    return level >= 0 && level < PlayerInput::kSmoothingLevels ? level : 0;
}

// Scales a drag by its recent speed: slow swipes get the level's own factor for fine aiming, and
// faster ones approach 1.
float PlayerController::GetSwipeFactor()
{
    const int32_t level = GetAimSmoothingLevel();
    if (level <= 0)
        return 1.0f;
    // sampleIndex is the next place to write, so the newest sample lies one before it. Adding
    // sampleCount - 1 avoids a negative remainder: with 10 samples and index 0 this gives 9.
    int32_t c = Rem(sampleIndex + sampleCount - 1, sampleCount);
    const float newest = sampleTimes[c];
    const Vector2 q = samplePositions[c];
    Vector2 v = q;
    for (int32_t walked = 0; walked < sampleCount; ++walked)
    {
        c = Rem(c + sampleCount - 1, sampleCount);
        const float age = newest - sampleTimes[c];
        // Walks back to the first sample older than the window.
        if (age <= swipeWindow)
            continue;
        v = q - samplePositions[c];
        // Scales the distance to one window: 60 pixels in 0.2 seconds become 30 for a window of
        // 0.1.
        if (age != 0)
            v = v * swipeWindow / age;
        else if (KeltoEngine::Debug::get_isDebugBuild())
            KeltoEngine::Debug::LogWarning("PlayerController: two aim samples at one time"_s);
        break;
    }
    // With limits of 10 and 50, a distance of 30 gives t = 0.5, and a level factor of 0.4 then
    // becomes 0.7.
    const float t = (v.get_magnitude() - swipeSpeedMin) / (swipeSpeedMax - swipeSpeedMin);
    return KeltoEngine::Mathf::Lerp(swipeFactorByLevel[level], 1.0f, t);
}
} // namespace Game
