/*
 * Runs a two-button panel that lies over the chapter select menu and leads to another scene. Start
 * wraps the textures as touch buttons and fetches the shared navigator; BuildNavigator has to run
 * after it, as it does nothing while the navigator is null. Update turns keys and touches into the
 * two button actions, which play a sound through the owner and start a fade. The owner must
 * therefore be set before either action or Close can run.
 */
#include "Game/Menus/MenuPanelB.h"

#include "Game/Battle/Dialogs/FadePanel.h"
#include "Game/Menus/ItemScrollMenu.h"
#include "Game/Menus/MenuSceneNames.h"
#include "Game/State/GameState.h"
#include "Game/Toolkit/GridNavigator.h"
#include "Game/Toolkit/GuiPalette.h"
#include "Game/Toolkit/KeyInputController.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
namespace
{
// The key and touch branches in Update and the entries in BuildNavigator name buttons 0 and 1
// directly, so a larger count alone adds no working button.
constexpr int32_t kPanelButtons = 2;
constexpr int32_t kLaunchSection = 15;
constexpr float kPanelLeaveDelay = 0.5f;

void LeaveFor(const Ref<System::String>& scene)
{
    GameState::Statics().instance->fadePanel->LoadSceneDelayed(scene, kPanelLeaveDelay);
}
} // namespace

// Creates the slots only; the textures must be filled in before Start wraps them.
void MenuPanelB::ctor() { buttonTextures = Array<KeltoEngine::GUITexture>::New(kPanelButtons); }

void MenuPanelB::Start()
{
    buttons = Array<TouchButton>::New(buttonTextures->Length());
    for (int32_t i = 0; i < buttonTextures->Length(); ++i)
        buttons[i] = New<TouchButton>(buttonTextures[i]);
    keyInput = GameState::GetKeyInput();
    navigator = GameState::GetNavigator();
}

void MenuPanelB::BuildNavigator()
{
    if (!navigator)
        return;
    navigator->Reset();
    navigator->AddEntry(buttonTextures[0]->get_gameObject(), 0, 0);
    navigator->AddEntry(buttonTextures[1]->get_gameObject(), 0, 1);
    navigator->RecountColumns();
    navigator->RecountRows(0);
    // The arguments are column, then row, so this selects the second button. Pressing the action
    // key straight away leaves for panelExitScene and not for the battle.
    navigator->Select(0, 1);
}

void MenuPanelB::SetOwner(Ref<KeltoEngine::GameObject> menuObject)
{
    // A null object clears the owner, which PlayOwnerSound and SetOwnerBlocked would then
    // dereference.
    owner = menuObject ? menuObject->GetComponent<ItemScrollMenu>() : nullptr;
}

void MenuPanelB::SetVisible(bool visible) { get_gameObject()->SetActiveRecursively(visible); }

void MenuPanelB::EnableInput() { inputDisabled = false; }

void MenuPanelB::Update()
{
    if (navigator)
    {
        navigator->UpdateBlink(keyInput ? keyInput->IsKeyNavigationActive() : true);
        // The navigator's row is the button index, since both entries sit in column 0.
        if (GuiUtil::EditorKeyUpX())
        {
            if (navigator->GetRow() == 0)
                OnFirstButton();
            else if (navigator->GetRow() == 1)
                OnSecondButton();
        }
        // Left acts as up and right as down because there is just one column. The else allows one
        // move per frame.
        if (GuiUtil::EditorKeyUpArrowUp() || GuiUtil::EditorKeyUpArrowLeft())
            navigator->MoveRow(false);
        else if (GuiUtil::EditorKeyUpArrowDown() || GuiUtil::EditorKeyUpArrowRight())
            navigator->MoveRow(true);
    }
    // Placed after the key handling, so the flag stops touches only.
    if (inputDisabled)
        return;
    const GuiPalette::StaticFields& palette = GuiPalette::Statics();
    for (int32_t i = 0; i < buttons->Length(); ++i)
    {
        if (!GuiUtil::IsButtonHeld(buttons[i], palette.tint0, palette.tint3))
            continue;
        // Makes the selection follow the finger: holding button 1 while row 0 is selected moves it
        // to cell (0, 1).
        if (navigator && navigator->GetRow() != i)
        {
            navigator->Select(0, i);
            navigator->SetSavedColor(palette.tint0);
            navigator->RecountRows(0);
        }
        if (GuiUtil::CheckButtonTouch(buttons[i], false, palette.tint3, palette.tint1))
        {
            if (i == 0)
                OnFirstButton();
            else if (i == 1)
                OnSecondButton();
        }
        return; // the lower index wins where the buttons overlap
    }
}

void MenuPanelB::Close()
{
    // The owner is unblocked before the object is destroyed, as the menu below would otherwise go
    // on ignoring input.
    SetVisible(false);
    SetOwnerBlocked(false);
    KeltoEngine::Object::Destroy(get_gameObject());
}

void MenuPanelB::PlayOwnerSound(int32_t clip) { owner->PlaySound(clip); }

void MenuPanelB::SetOwnerBlocked(bool blocked) { owner->SetInputBlocked(blocked); }

void MenuPanelB::OnFirstButton()
{
    PlayOwnerSound(ItemScrollMenu::kBackSound);
    // The mark is set before the section is synced and the store flushed, and all three steps
    // precede the fade, so the save does not depend on this scene staying loaded.
    GameState::Statics().sceneChangeMark = 1;
    GameState::SyncSection(kLaunchSection, true);
    GameState::FlushSaveStore();
    LeaveFor(System::String::New(kPreBattleSceneName));
}

void MenuPanelB::OnSecondButton()
{
    PlayOwnerSound(ItemScrollMenu::kClickSound);
    // The target is read at the moment of the tap, so a change made while the panel is up still
    // counts.
    LeaveFor(GameState::Statics().panelExitScene);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::MenuPanelB, "Assembly-CSharp", "Game", "MenuPanelB") {}
