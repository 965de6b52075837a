// PlayerController's button actions with the tutorial's gates: while a
// tutorial runs the trigger works only at step 6 and the special weapon only
// at step 14; reload and switch always work and move steps 10 and 12 on;
// the timed steps 2, 8 and 16 end on a tap after their time. A scene
// without a battle controller has no tutorial.
#include "Game/Battle/Player/PlayerController.h"

#include "Game/State/PlayerProfile.h"
#include "Game/Toolkit/GuiPalette.h"

#include "ScriptingApi/Text/GUIElement.h"

namespace Game
{
// Named, not anonymous: jumbo batches share one anonymous namespace.
namespace PlayerButtons
{
constexpr int32_t kTriggerStep = 6;
constexpr int32_t kReloadStep = 10;
constexpr int32_t kSwitchStep = 12;
constexpr int32_t kSpecialStep = 14;
constexpr int32_t kSpecialSlot = 2;
constexpr float kShortTimedStep = 1.0f;
constexpr float kLongTimedStep = 2.0f;
} // namespace PlayerButtons

void PlayerController::AdvanceTimedTutorialStep()
{
    const int32_t step = TutorialStep();
    const bool shortDone = (step == 2 || step == 8) && tutorialTimer > PlayerButtons::kShortTimedStep;
    const bool longDone = step == 16 && tutorialTimer > PlayerButtons::kLongTimedStep;
    if (!shortDone && !longDone)
        return;
    tutorialTimer = 0;
    battleController->tutorialStep += 1;
}

void PlayerController::PullTrigger()
{
    const int32_t step = TutorialStep();
    if (step == BattleControllerBase::kNoTutorial || step == PlayerButtons::kTriggerStep)
        Fire();
}

void PlayerController::PressReload()
{
    StartCoroutine_Auto(ReloadRoutine());
    if (TutorialStep() == PlayerButtons::kReloadStep)
        battleController->tutorialStep += 1;
}

void PlayerController::FireSpecial()
{
    const int32_t step = TutorialStep();
    if (step != BattleControllerBase::kNoTutorial)
    {
        if (step != PlayerButtons::kSpecialStep)
            return;
        battleController->tutorialStep += 1;
    }
    previousWeaponButton = selectedWeaponButton;
    selectedWeaponButton = Statics().SPECIAL_BUTTON;
    ApplySelectedWeapon();
    Fire();
    // The special weapon's view is never shown: the previous weapon's
    // parameters come straight back.
    selectedWeaponButton = previousWeaponButton;
    ApplySelectedWeapon();
}

void PlayerController::PressWeaponButton()
{
    StartCoroutine_Auto(SwitchWeaponRoutine());
    if (TutorialStep() == PlayerButtons::kSwitchStep)
        battleController->tutorialStep += 1;
}

bool PlayerController::IsSpecialWeaponReady()
{
    return profile->equippedItems[PlayerButtons::kSpecialSlot] != -1 &&
           profile->loadedRounds[PlayerButtons::kSpecialSlot] > 0;
}

void PlayerController::UseSpecialWeapon()
{
    if (!specialWeaponEnabled)
    {
        ShowMessage(true, 5);
    }
    else if (IsSpecialWeaponReady())
    {
        FireSpecial();
    }
    else
    {
        ShowMessage(true, 3);
        hudButtons[Statics().SPECIAL_BUTTON]->set_color(GuiPalette::Statics().tint5);
    }
}
} // namespace Game
