/*
 * Runs the pause panel: each frame it reads the keys, then the touches, and turns them into
 * resume, options or give up. One row number ties the parts together, as the grid, the key switch
 * and the touch loop all take 0 for resume, 1 for options and 2 for give up. Awake must run first,
 * since it makes the touch buttons and fetches the navigator that Show fills again on each
 * opening.
 */
#include "Game/Battle/PausePanel.h"

#include "Game/Battle/BattleController.h"
#include "Game/Battle/Dialogs/OptionsPanel.h"
#include "Game/Battle/PanelNavigation.h"
#include "Game/Battle/Player/PlayerController.h"
#include "Game/Enemies/EnemiesLiterals.h"
#include "Game/State/GameState.h"
#include "Game/Toolkit/GridNavigator.h"
#include "Game/Toolkit/GuiPalette.h"
#include "Game/Toolkit/KeyInputController.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::Debug;
using KeltoEngine::GameObject;

void PausePanel::Awake()
{
    battleController = battleObject->GetComponent<BattleController>();
    optionsPanel = optionsPanelObject->GetComponent<OptionsPanel>();
    // The options panel wakes once and ends hidden.
    optionsPanel->SetVisible(true);
    optionsPanel->SetVisible(false);
    resumeButton = New<TouchButton>(resumeButtonTexture);
    optionsButton = New<TouchButton>(optionsButtonTexture);
    giveUpButton = New<TouchButton>(giveUpButtonTexture);
    keyInput = GameState::GetKeyInput();
    navigator = GameState::GetNavigator();
}

void PausePanel::Start()
{
    Ref<GameObject> player = GameObject::FindWithTag(EnemyLiterals::PlayerTag());
    playerController = player->FindComponentInChildren<PlayerController>();
    if (!playerController && Debug::get_isDebugBuild())
        Debug::Log("PausePanel: no player controller"_s);
}

void PausePanel::PlaySound(int32_t soundIndex)
{
    // Null until Start has run, so an earlier call is silent.
    if (playerController)
        playerController->AddWeaponSound(soundIndex);
}

void PausePanel::Show(bool visible)
{
    get_gameObject()->SetActiveRecursively(visible);
    SetBannerVisible(visible);
    // Without a navigator the panel still appears, but its tints and grid are left alone.
    if (!visible || !navigator)
        return;
    // A press may have left a button tinted. The reset comes before the grid is built, because
    // afterwards it would paint over the highlight on resume.
    const KeltoEngine::Color normal = GuiPalette::Statics().tint0;
    resumeButtonTexture->set_color(normal);
    optionsButtonTexture->set_color(normal);
    giveUpButtonTexture->set_color(normal);
    PanelNavigation::BuildButtonColumn(navigator, {resumeButtonTexture, optionsButtonTexture, giveUpButtonTexture});
}

void PausePanel::SetBannerVisible(bool visible)
{
    if (!banner)
    {
        banner = GameState::CreateBannerIfEnabled(4, 0, 1, 1, 2, 0.0f, 0.0f);
        return;
    }
    if (!visible)
        KeltoEngine::Object::Destroy(banner);
}

void PausePanel::Update()
{
    if (navigator)
    {
        // With no key input object the blink counts as active.
        const bool active = !keyInput || keyInput->IsKeyNavigationActive();
        navigator->UpdateBlink(active);
        // Read before the arrows, so a frame with both keys runs the row that was highlighted
        // before the move.
        if (GuiUtil::EditorKeyUpX())
        {
            switch (navigator->GetRow())
            {
            case 0:
                Resume();
                break;
            case 1:
                OpenOptions();
                break;
            case 2:
                GiveUp();
                break;
            default:
                break;
            }
        }
        if (GuiUtil::EditorKeyUpArrowUp())
        {
            PlaySound(0);
            navigator->MoveRow(false);
        }
        else if (GuiUtil::EditorKeyUpArrowDown())
        {
            PlaySound(0);
            navigator->MoveRow(true);
        }
    }

    const GuiPalette::StaticFields& palette = GuiPalette::Statics();
    // In grid row order, so the loop index also serves as the navigator row. The loop stands
    // outside the navigator check, which keeps touch working without a grid.
    const Ref<TouchButton> buttons[] = {resumeButton, optionsButton, giveUpButton};
    for (int32_t row = 0; row < 3; ++row)
    {
        // The first held button takes the whole frame. With a finger on options, row 0 is skipped,
        // row 1 gets the highlight and perhaps the tap, and row 2 is not looked at.
        if (!GuiUtil::IsButtonHeld(buttons[row], palette.tint0, palette.tint3))
            continue;
        PanelNavigation::FollowHeldButton(navigator, row);
        if (GuiUtil::IsButtonTapped(buttons[row], palette.tint3, palette.tint1))
        {
            if (row == 0)
                Resume();
            else if (row == 1)
                OpenOptions();
            else
                GiveUp();
        }
        return;
    }
}

void PausePanel::GiveUp()
{
    PlaySound(1);
    if (navigator)
        navigator->Clear();
    battleController->GiveUp();
}

void PausePanel::OpenOptions()
{
    PlaySound(0);
    // This panel goes first, then the options object is switched on before Open, since Awake left
    // it hidden.
    Show(false);
    optionsPanel->SetVisible(true);
    optionsPanel->Open(get_gameObject(), 1);
}

void PausePanel::Resume()
{
    PlaySound(0);
    // Goes through the controller, which runs the pause; Show(false) alone would hide the panel
    // without telling it.
    battleController->ShowPausePanel(false);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::PausePanel, "Assembly-CSharp", "Game", "PausePanel") {}
