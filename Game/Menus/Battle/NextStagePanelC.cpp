/*
 * Runs a panel that lists the player's equipped items and leads either on to the next stage or
 * back to the stage screen. Awake gathers the components and the profile that Show and Update rely
 * on. Show fills or hides the panel, and Update polls the two buttons. The current stage and the
 * currency live in GameState, not here.
 */
#include "Game/Menus/Battle/NextStagePanelC.h"

#include "Game/Battle/BattleControllerModeC.h"
#include "Game/Battle/Dialogs/FadePanel.h"
#include "Game/Battle/Dialogs/StageSelectScreenC.h"
#include "Game/Battle/Player/PlayerController.h"
#include "Game/Menus/Shop/ShopItemButton.h"
#include "Game/State/GameState.h"
#include "Game/State/PlayerProfile.h"
#include "Game/Toolkit/GuiPalette.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::Debug;
using KeltoEngine::GameObject;

namespace
{
constexpr float kNextStageFade = 0.5f;
} // namespace

void NextStagePanelC::Awake()
{
    controller = controllerObject->GetComponent<BattleControllerModeC>();
    stageScreen = stageScreenObject->GetComponent<StageSelectScreenC>();
    backButton = New<TouchButton>(backTexture);
    nextButton = New<TouchButton>(nextTexture);
    profile = GameState::GetPlayerProfile();
}

void NextStagePanelC::Start()
{
    AddCoins(0);
    player = PlayerController::FindTagged("NextStagePanelC: no player controller");
}

void NextStagePanelC::PlaySound(int32_t index)
{
    // The player is looked up in Start, so a sound asked for before that is dropped.
    if (player)
        player->AddWeaponSound(index);
}

void NextStagePanelC::Show(bool visible)
{
    // This also switches on rows that an earlier Show had hidden; the last loop hides the spare
    // ones again.
    get_gameObject()->SetActiveRecursively(visible);
    if (!visible)
        return;
    nextStageText->set_text(GameState::GetNextStageLabel());
    // A scene gives the field an empty array, not none.
    if (!rows || rows->Length() < rowObjects->Length())
        rows = Array<ShopItemButton>::New(rowObjects->Length());
    const Ref<Array<int32_t>>& equipped = profile->equippedItems;
    int32_t row = 0;
    // Rows are packed while slots are skipped. If neither slot 0 nor 2 is the unlisted one, items
    // 4, -1, 7 give row 0 category 0 with item 4, and row 1 category 2 with item 7. There must be
    // a row object for each listed slot.
    for (int32_t slot = 0; slot < equipped->Length(); ++slot)
    {
        if (equipped[slot] == -1 || slot == kUnlistedSlot)
            continue;
        rows[row] = rowObjects[row]->GetComponent<ShopItemButton>();
        rows[row]->category = slot;
        rows[row]->itemIndex = equipped[slot];
        rows[row]->Refresh();
        ++row;
    }
    for (; row < rowObjects->Length(); ++row)
        rowObjects[row]->SetActiveRecursively(false);
    AddCoins(0);
}

void NextStagePanelC::Close()
{
    stageScreen->Show(true);
    // The tint is reset before hiding, so the button does not come back in its pressed colour.
    backButton->ResetColor(GuiPalette::Statics().tint0);
    Show(false);
}

void NextStagePanelC::Update()
{
    const GuiPalette::StaticFields& palette = GuiPalette::Statics();
    if (GuiUtil::IsButtonHeld(nextButton, palette.tint0, palette.tint3))
    {
        // While the next button is held, the back button is not looked at.
        if (!GuiUtil::IsButtonTapped(nextButton, palette.tint3, palette.tint1))
            return;
        PlaySound(kNextSound);
        stageScreen->SetBannerShown(BoxValue(false));
        // The fade waits in game time.
        controller->RestoreTimeScale();
        const KeltoEngine::Vector2 next = GameState::FindNextStage();
        // Done before the scene name is looked up, because that lookup goes by the current mode
        // and then by that mode's chapter.
        GameState::SetCurrentStage(next.x, next.y);
        GameState::StaticFields& s = GameState::Statics();
        s.instance->fadePanel->LoadSceneDelayed(s.sceneNamesByMode[s.currentMode][s.chapterByMode[s.currentMode]],
                                                kNextStageFade);
        return;
    }
    if (GuiUtil::IsButtonHeld(backButton, palette.tint0, palette.tint3) &&
        GuiUtil::IsButtonTapped(backButton, palette.tint3, palette.tint1))
    {
        PlaySound(kBackSound);
        Close();
    }
}

// Rewrites the text whatever the amount, so Start and Show pass 0 just to display the balance.
void NextStagePanelC::AddCoins(int32_t amount)
{
    GameState::AddCurrency(amount);
    balanceText->set_text(""_s + GetCurrency());
    if (Debug::get_isDebugBuild())
        Debug::Log("NextStagePanelC: balance "_s + balanceText->get_text());
}

int32_t NextStagePanelC::GetCurrency() { return GameState::GetCurrency(); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::NextStagePanelC, "Assembly-CSharp", "Game", "NextStagePanelC") {}
