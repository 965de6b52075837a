/*
 * Shows the player's equipped items, balance and next stage between battles, and leads either back
 * to the result screen or on to the next stage. Awake resolves the references and Show fills the
 * panel from the profile each time it opens. Update then polls the two buttons, with the next
 * button taking precedence. The balance label is written through AddCurrency, which is also called
 * with 0 just to refresh it.
 */
#include "Game/Battle/SidePanelB.h"

#include "Game/Battle/BattleControllerModeB.h"
#include "Game/Battle/Dialogs/FadePanel.h"
#include "Game/Battle/Dialogs/StageSelectScreenB.h"
#include "Game/Battle/Player/PlayerController.h"
#include "Game/Menus/Shop/ShopItemButton.h"
#include "Game/State/GameState.h"
#include "Game/State/PlayerProfile.h"
#include "Game/Toolkit/GuiPalette.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Math/Vector2.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/StringConcat.h"

namespace Game
{
using KeltoEngine::Debug;
using KeltoEngine::GameObject;
using KeltoEngine::Vector2;

namespace
{
// The second weapon slot is never listed.
constexpr int32_t kUnlistedSlot = 1;
} // namespace

void SidePanelB::ctor()
{
    // Show bounds its rows by the length of slotObjects and writes slotEntries with the same
    // index, so the second array must not be shorter than the first.
    slotObjects = Array<GameObject>::New(3);
    slotEntries = Array<ShopItemButton>::New(3);
}

void SidePanelB::Awake()
{
    battleController = Cast<BattleControllerModeB>(battleObject->GetComponent(TypeObjectOf<BattleControllerModeB>()));
    resultScreen = resultScreenObject->GetComponent<StageSelectScreenB>();
    backButton = New<TouchButton>(backButtonTexture);
    nextButton = New<TouchButton>(nextButtonTexture);
    profile = GameState::GetPlayerProfile();
}

void SidePanelB::Start()
{
    AddCurrency(0);
    playerController = PlayerController::FindTagged("SidePanelB: no player controller");
}

void SidePanelB::PlaySound(int32_t soundIndex)
{
    if (playerController)
        playerController->AddWeaponSound(soundIndex);
}

void SidePanelB::Show(bool visible)
{
    // Switches on the whole tree, including item rows left over from an earlier showing; the loop
    // at the end of this method hides the unused ones again.
    get_gameObject()->SetActiveRecursively(visible);
    if (!visible)
        return;
    // The zero vector stands for no next stage, and the label is then left empty.
    nextStageLabel->set_text(GameState::FindNextStage() != Vector2::get_zero() ? GameState::GetNextStageLabel()
                                                                                : System::String::Empty());
    Ref<Array<int32_t>> equipped = profile->equippedItems;
    int32_t entry = 0;
    // Packs the listed slots into consecutive rows. With equipped items {4, 2, -1, 7}, slot 0
    // fills row 0 with item 4, slot 1 is skipped, slot 2 is empty and slot 3 fills row 1 with item
    // 7; row 2 is hidden below. Slots beyond the last row are dropped.
    for (int32_t slot = 0; slot < equipped->get_Length() && entry < slotObjects->get_Length(); ++slot)
    {
        if (equipped[slot] == -1 || slot == kUnlistedSlot)
            continue;
        Ref<ShopItemButton> button = slotObjects[entry]->GetComponent<ShopItemButton>();
        slotEntries[entry] = button;
        // The category is the slot number and not the row, as the two differ once a slot has been
        // skipped. Both values are set before Refresh so that it works on the new item.
        button->category = slot;
        button->itemIndex = equipped[slot];
        button->Refresh();
        entry = entry + 1;
    }
    for (int32_t rest = entry; rest < slotObjects->get_Length(); ++rest)
        slotObjects[rest]->SetActiveRecursively(false);
    AddCurrency(0);
}

void SidePanelB::Close()
{
    resultScreen->Show(true);
    // Returns the button to the idle tint that Update also passes, so a tap's colour does not
    // remain for the next showing.
    backButton->ResetColor(GuiPalette::Statics().tint0);
    Show(false);
}

void SidePanelB::Update()
{
    const GuiPalette::StaticFields& palette = GuiPalette::Statics();
    if (GuiUtil::IsButtonHeld(nextButton, palette.tint0, palette.tint3))
    {
        if (GuiUtil::IsButtonTapped(nextButton, palette.tint3, palette.tint1))
            GoToNextStage();
        // Leaves while the next button is held, so one frame cannot both go on and close the
        // panel.
        return;
    }
    if (GuiUtil::IsButtonHeld(backButton, palette.tint0, palette.tint3) &&
        GuiUtil::IsButtonTapped(backButton, palette.tint3, palette.tint1))
    {
        PlaySound(1);
        Close();
    }
}

void SidePanelB::AddCurrency(int32_t amount)
{
    GameState::AddCurrency(amount);
    // Read back from the game state after the change, so the label shows the stored balance and
    // not a sum kept here.
    balanceText->set_text(""_s + GameState::GetCurrency());
    if (Debug::get_isDebugBuild())
        Debug::Log("SidePanelB balance: "_s + balanceText->get_text());
}

void SidePanelB::GoToNextStage()
{
    PlaySound(0);
    resultScreen->SetBannerShown(BoxValue(false));
    // Done before the check for a next stage, so the banner and the time scale are reset even when
    // there is nowhere to go.
    battleController->RestoreTimeScale();
    if (!(GameState::FindNextStage() != Vector2::get_zero()))
        return;
    const Vector2 next = GameState::FindNextStage();
    GameState::SetCurrentStage(next.x, next.y);
    GameState::StaticFields& state = GameState::Statics();
    // Mode and chapter are read after the stage is set, so the scene follows any change that call
    // makes to them.
    const int32_t mode = state.currentMode;
    Ref<System::String> scene = state.sceneNamesByMode[mode][state.chapterByMode[mode]];
    GameState::Statics().instance->fadePanel->LoadSceneDelayed(scene, 0.5f);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::SidePanelB, "Assembly-CSharp", "Game", "SidePanelB") {}
