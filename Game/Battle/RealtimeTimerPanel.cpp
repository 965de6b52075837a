/*
 * Offers the player a paid continue and passes the answer to the battle controller. Show opens the
 * offer and notes its starting moment; from then on Update polls keys and touch buttons and drains
 * the gauge, for as long as the counting flag is set. Keys and touches end in the same two
 * commands: Accept passes the choice on, while Decline also closes the panel and ends the battle.
 * The navigator is optional, and without it the touch buttons still work.
 */
#include "Game/Battle/RealtimeTimerPanel.h"

#include "Game/Battle/BattleController.h"
#include "Game/Battle/GaugeBar.h"
#include "Game/Battle/PanelNavigation.h"
#include "Game/Battle/Player/PlayerController.h"
#include "Game/Enemies/EnemiesLiterals.h"
#include "Game/State/GameState.h"
#include "Game/State/PlayerProfile.h"
#include "Game/Toolkit/GridNavigator.h"
#include "Game/Toolkit/GuiPalette.h"
#include "Game/Toolkit/KeyInputController.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/Int32.h"

namespace Game
{
using KeltoEngine::Debug;
using KeltoEngine::GameObject;
using KeltoEngine::Time;

void RealtimeTimerPanel::Awake()
{
    acceptButton = New<TouchButton>(acceptButtonTexture);
    declineButton = New<TouchButton>(declineButtonTexture);
    keyInput = GameState::GetKeyInput();
    navigator = GameState::GetNavigator();
}

void RealtimeTimerPanel::Start()
{
    battleController = battleObject->GetComponent<BattleController>();
    Ref<GameObject> player = GameObject::FindWithTag(EnemyLiterals::PlayerTag());
    playerController = player->FindComponentInChildren<PlayerController>();
    if (!playerController && Debug::get_isDebugBuild())
        Debug::Log("RealtimeTimerPanel: no player controller"_s);
}

void RealtimeTimerPanel::PlaySound(int32_t soundIndex)
{
    // Without a player controller the panel works on silently, which is why Start only logs its
    // absence.
    if (playerController)
        playerController->AddWeaponSound(soundIndex);
}

bool RealtimeTimerPanel::CanAfford() { return GameState::GetCurrency() >= GetPrice(); }

int32_t RealtimeTimerPanel::GetPrice() { return GameState::GetPlayerProfile()->GetResupplyCost(); }

void RealtimeTimerPanel::Show(bool visible, float seconds)
{
    // Set for hiding too, so Update stops at once when the offer closes.
    counting = visible;
    panelRoot->SetActive(visible);
    if (!visible)
        return;
    duration = seconds;
    startTime = Time::get_realtimeSinceStartup();
    // Price and balance are written once per showing; Update does not refresh them.
    priceText->set_text(System::Int32::ToString(GetPrice()));
    balanceText->set_text(System::Int32::ToString(GameState::GetCurrency()));
    countdownGauge->SetLevel(duration, duration);
    if (!navigator)
        return;
    acceptButtonTexture->set_color(GuiPalette::Statics().tint0);
    // The order of this list gives the rows, accept 0 and decline 1, and has to match the row
    // tests in Update.
    PanelNavigation::BuildButtonColumn(navigator, {acceptButtonTexture, declineButtonTexture});
}

void RealtimeTimerPanel::Update()
{
    if (!counting)
        return;
    const GuiPalette::StaticFields& palette = GuiPalette::Statics();
    if (navigator)
    {
        // Without a key input object, key navigation counts as active.
        navigator->UpdateBlink(!keyInput || keyInput->IsKeyNavigationActive());
        if (GuiUtil::EditorKeyUpX())
        {
            // The confirm key is handled before the arrows, so it acts on the row selected in an
            // earlier frame and not on one chosen in this frame.
            if (navigator->GetRow() == 0)
                Accept();
            else if (navigator->GetRow() == 1)
                Decline();
        }
        if (GuiUtil::EditorKeyUpArrowUp() || GuiUtil::EditorKeyUpArrowLeft())
        {
            PlaySound(0);
            navigator->MoveRow(false);
        }
        else if (GuiUtil::EditorKeyUpArrowDown() || GuiUtil::EditorKeyUpArrowRight())
        {
            PlaySound(0);
            navigator->MoveRow(true);
        }
    }

    // Same order as the navigator's rows, because the index serves both as button and as row.
    const Ref<TouchButton> buttons[] = {acceptButton, declineButton};
    for (int32_t row = 0; row < 2; ++row)
    {
        if (!GuiUtil::IsButtonHeld(buttons[row], palette.tint0, palette.tint3))
            continue;
        PanelNavigation::FollowHeldButton(navigator, row);
        // Asked only once the held check has passed for the same button.
        if (GuiUtil::IsButtonTapped(buttons[row], palette.tint3, palette.tint1))
        {
            if (row == 0)
                Accept();
            else
                Decline();
        }
    }
    // A command above may have ended the offer.
    if (!counting)
        return;

    elapsed = Time::get_realtimeSinceStartup() - startTime;
    // The frame that shows the offer may update it before any real time has
    // passed: that is the start of the countdown, not its end.
    if (elapsed <= 0.0f)
        return;
    // The gauge gets the time left: 2 s into a 5 s offer it is set to 3. The last pass hands over
    // a value just below zero.
    countdownGauge->SetValue(duration - elapsed);
    if (elapsed <= duration)
        return;
    // Ends input and gauge updates only; the panel root stays active until Show(false) is called.
    counting = false;
}

void RealtimeTimerPanel::Accept()
{
    if (Debug::get_isDebugBuild())
        Debug::Log("RealtimeTimerPanel: continue accepted"_s);
    PlaySound(0);
    if (navigator)
        navigator->Clear();
    // Comes last, after the sound and the cleared navigator, so the panel has finished its own
    // work when the battle takes over.
    battleController->Continue(true);
}

void RealtimeTimerPanel::Decline()
{
    // Hidden first: this clears the counting flag, so the Update that called this command returns
    // before it touches the gauge again.
    Show(false, 0.0f);
    // The defeat is recorded before the pause is lifted, so the battle does not resume undecided.
    battleController->Defeat();
    battleController->SetPaused(false);
    StartCoroutine(battleController->FinishBattle(true));
    if (navigator)
        navigator->Clear();
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::RealtimeTimerPanel, "Assembly-CSharp", "Game", "RealtimeTimerPanel") {}
