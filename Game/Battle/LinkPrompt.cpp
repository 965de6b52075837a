/*
 * Takes over from another screen and hands control back to it. Open stores the owner and clears
 * busy, Show brings up the buttons, and Update turns a key or touch into one Answer coroutine,
 * which saves the result and shows the owner again. Open has to come first each time: Answer casts
 * owner back by ownerMode, and busy left over from the last answer keeps Update idle.
 */
#include "Game/Battle/LinkPrompt.h"

#include "Game/Battle/Dialogs/ResultScreen.h"
#include "Game/Battle/PanelNavigation.h"
#include "Game/Menus/LevelMenuG.h"
#include "Game/Plugins/AnalyticsBinding.h"
#include "Game/State/GameState.h"
#include "Game/Toolkit/GridNavigator.h"
#include "Game/Toolkit/GuiPalette.h"
#include "Game/Toolkit/KeyInputController.h"

#include "ScriptingApi/Core/Application.h"
#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using System::String;

namespace
{
// Asked in Start for the badge and again in Answer for the credit, so a reward that closes while
// the prompt is up is not paid.
bool RewardOpen() { return !GameState::Statics().linkRewardBlocked && !GameState::IsPastDateA(); }
} // namespace

void LinkPrompt::ctor() { buttonTextures = Array<KeltoEngine::GUITexture>::New(2); }

void LinkPrompt::Awake()
{
    buttons = Array<TouchButton>::New(buttonTextures->Length());
    // Each button keeps the index of its texture, so 0 and 1 mean the same here, in the grid and
    // in Update.
    for (int32_t i = 0; i < buttonTextures->Length(); ++i)
        buttons[i] = New<TouchButton>(buttonTextures[i]);
    keyInput = GameState::GetKeyInput();
    navigator = GameState::GetNavigator();
}

void LinkPrompt::Start()
{
    if (RewardOpen())
        rewardBadge->set_texture(rewardBadgeImage);
}

void LinkPrompt::Open(Ref<KeltoEngine::GameObject> ownerObject, int32_t mode)
{
    ownerMode = mode;
    if (mode == 1)
    {
        Ref<ResultScreen> screen = ownerObject->GetComponent<ResultScreen>();
        owner = screen;
        screen->ShowScreen(false, true);
    }
    else if (mode == 0)
    {
        Ref<LevelMenuG> menu = ownerObject->GetComponent<LevelMenuG>();
        owner = menu;
        menu->SetVisible(false);
    }
    busy = false;
}

void LinkPrompt::Show(bool visible)
{
    get_gameObject()->SetActiveRecursively(visible);
    if (!visible || !navigator)
        return;
    PanelNavigation::BuildButtonColumn(navigator, {buttonTextures[0], buttonTextures[1]});
}

void LinkPrompt::Update()
{
    if (busy)
        return;
    if (navigator)
    {
        // Without a key input object the highlight blinks as if keys were in use.
        navigator->UpdateBlink(!keyInput || keyInput->IsKeyNavigationActive());
        if (GuiUtil::EditorKeyUpX())
        {
            if (navigator->GetRow() == 0)
                StartCoroutine(Answer(false));
            else if (navigator->GetRow() == 1)
                StartCoroutine(Answer(true));
        }
        if (GuiUtil::EditorKeyUpArrowUp() || GuiUtil::EditorKeyUpArrowLeft())
            navigator->MoveRow(false);
        else if (GuiUtil::EditorKeyUpArrowDown() || GuiUtil::EditorKeyUpArrowRight())
            navigator->MoveRow(true);
    }
    // An answer started by a key takes no touch in the same frame.
    if (busy)
        return;

    const GuiPalette::StaticFields& palette = GuiPalette::Statics();
    for (int32_t i = 0; i < buttons->Length(); ++i)
    {
        if (!GuiUtil::IsButtonHeld(buttons[i], palette.tint0, palette.tint3))
            continue;
        PanelNavigation::FollowHeldButton(navigator, i);
        if (GuiUtil::CheckButtonTouch(buttons[i], false, palette.tint3, palette.tint1))
        {
            if (i == 0)
                StartCoroutine(Answer(false));
            else if (i == 1)
                StartCoroutine(Answer(true));
        }
        // Only the first held button counts in a frame, so two fingers cannot give both answers.
        return;
    }
}

Enumerator LinkPrompt::Answer(bool accepted)
{
    // No reference into the statics may live across the yield below.
    Ref<AnalyticsParameters> parameters = New<AnalyticsParameters>();
    if (GameState::Statics().analyticsEnabled)
    {
        parameters->Add(String::New(kAnswerKey), String::New(accepted ? kAccepted : kDeclined));
        AnalyticsBinding::LogEvent(String::New(kAnswerEvent), parameters, false);
    }
    // Set before the first yield, so it already holds when StartCoroutine returns and Update's
    // second check sees it.
    busy = true;
    GameState::Statics().linkOfferUsed = 1;
    GameState::SyncSection(8, true);
    if (accepted && RewardOpen())
        GameState::AddCurrency(10000);
    // Saved before the link opens, since the game may go to the background there and not return.
    GameState::FlushSaveStore();
    if (accepted)
    {
        Ref<String> address = GameState::Statics().linkUrls[kLinkIndex];
        if (GameState::Statics().analyticsEnabled)
        {
            parameters->Clear();
            KeltoEngine::Debug::Log(String::New(kAddressLogPrefix) + address);
            parameters->Add(String::New(kAddressKey), address);
            AnalyticsBinding::LogEvent(String::New(kLinkEvent), parameters, false);
        }
        KeltoEngine::Application::OpenURL(address);
        // The number has no meaning as a wait: a yielded plain value resumes in the next frame.
        co_yield BoxValue(int32_t(5));
    }
    if (navigator)
        navigator->Clear();
    // This switches off the object the coroutine runs on, which stops it at any later yield, so
    // the rest must finish without one.
    Show(false);
    if (ownerMode == 1)
    {
        Ref<ResultScreen> screen = As<ResultScreen>(owner);
        screen->PlaySound(0);
        screen->ShowScreen(true, true);
        screen->promptPanelPending = false;
    }
    else if (ownerMode == 0)
    {
        Ref<LevelMenuG> menu = As<LevelMenuG>(owner);
        menu->PlaySound(0);
        menu->SetVisible(true);
    }
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::LinkPrompt, "Assembly-CSharp", "Game", "LinkPrompt") {}
