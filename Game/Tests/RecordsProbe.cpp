/*
 * Drives the title, ranking and inbox scenes as a state machine that Update steps once a frame,
 * logging results on the way. A phase returns until the scene or panel it waits for is ready, then
 * starts the next action and calls Next, so the phases depend on their numbered order. Progress is
 * read from the shared GameState statics and from the record panel in screen, which the title
 * supplies first and the inbox scene later. A home that already has a record name ends in phase 0.
 */
#include "Game/Tests/RecordsProbe.h"

#include "Game/Battle/Dialogs/FadePanel.h"
#include "Game/Effects/Records/RecordEntry.h"
#include "Game/Effects/Records/RecordScreen.h"
#include "Game/Effects/Records/RewardEntry.h"
#include "Game/Menus/Title/TitleMenu.h"
#include "Game/State/GameState.h"
#include "Game/State/PlayerProfile.h"

#include "ScriptingApi/Core/Application.h"
#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game::Tests
{
using KeltoEngine::Application;
using KeltoEngine::Debug;
using System::String;

namespace
{
// The count restarts with each phase, so this bounds one wait and not the whole run; the 1,201st
// frame of a phase gives up.
constexpr int32_t kPhaseLimit = 1200;

bool InLevel(const char* name) { return Application::get_loadedLevelName() == String::New(name); }
Ref<String> Flag(bool value) { return value ? "True"_s : "False"_s; }
} // namespace

void RecordsProbe::Awake()
{
    // The probe loads scenes itself, and without this the first load would destroy it along with
    // its phase.
    Object::DontDestroyOnLoad(get_gameObject());
    GameState::Statics().languageIndex = 4;
}

Ref<TitleMenu> RecordsProbe::FindTitle()
{
    Ref<KeltoEngine::GameObject> object = KeltoEngine::GameObject::Find("Title Menu"_s);
    return object ? object->GetComponent<TitleMenu>() : nullptr;
}

void RecordsInboxStandIn::ClearRewards() { Debug::Log("RecordsProbe: inbox cleared"_s); }

Ref<String> RecordsProbe::Holdings()
{
    GameState::StaticFields& game = GameState::Statics();
    Ref<Array<int32_t>> item = game.itemStates[0][2];
    return "balance "_s + game.profile->currency + ", item "_s + item[1] + "/"_s + item[2] + ", waiting "_s +
           game.recordIntB;
}

// Clearing the count makes the first Update of the new phase see frames as 1, which the one-time
// steps at frames 1 and 5 rely on.
void RecordsProbe::Next()
{
    phase = phase + 1;
    frames = 0;
}

void RecordsProbe::Update()
{
    frames = frames + 1;
    if (frames > kPhaseLimit)
    {
        Debug::Log("RecordsProbe: stuck in phase "_s + phase);
        Application::Quit();
        return;
    }
    GameState::StaticFields& game = GameState::Statics();
    switch (phase)
    {
    case 0: // the title, first seen
    {
        if (frames == 1)
            Application::LoadLevel(FadePanel::ResolveSceneName("Title"_s));
        Ref<TitleMenu> title = InLevel("Title") ? FindTitle() : nullptr;
        if (!title)
            return;
        // A name already present means the player was registered before, so the restored values
        // are logged and nothing is claimed again.
        if (!(game.recordName == ""_s))
        {
            Debug::Log("RecordsProbe: restored "_s + game.recordName + " bonus "_s + game.recordIntD + ": "_s +
                       Holdings());
            Application::Quit();
            // No case matches -1, so a further frame before the player ends does not repeat the
            // line.
            phase = -1;
            return;
        }
        screen = As<RecordScreen>(title->alternativePanel);
        Next();
        return;
    }
    case 1: // the title's registration
    {
        Ref<TitleMenu> title = FindTitle();
        // The title hides its record panel as it starts: the player's first
        // tap on the leaderboard button wakes it, and it registers first.
        if (frames == 5)
            title->OpenLeaderboardPanel();
        if (game.recordName == ""_s || !screen->finished)
            return;
        Debug::Log("RecordsProbe: registered "_s + game.recordName + " waiting "_s + game.recordIntB + " badge "_s +
                   Flag(title->inboxBadge->get_gameObject()->get_activeSelf()));
        title->OpenLeaderboardPanel();
        Next();
        return;
    }
    case 2: // the ranking's scene
    {
        if (!InLevel("RecordBoard"))
            return;
        Ref<String> line = "RecordsProbe: in RecordBoard, ranking"_s;
        for (int32_t i = 0; i < 3; ++i)
            line = line + " "_s + game.recordBooks[i]->playerId + ":"_s + game.recordBooks[i]->stat5;
        Debug::Log(line);
        Application::LoadLevel(FadePanel::ResolveSceneName("Title"_s));
        Next();
        return;
    }
    case 3: // back on the title: the rewards
    {
        Ref<TitleMenu> title = InLevel("Title") ? FindTitle() : nullptr;
        // The frames count from the load request, so a title found in frame 3 is still left alone
        // until frame 10.
        if (!title || frames < 10)
            return;
        title->OnAlternativeButton();
        Next();
        return;
    }
    case 4: // the inbox's scene, and a bonus code on its panel
    {
        if (!InLevel("Inbox"))
            return;
        Ref<String> line = "RecordsProbe: in Inbox, rewards "_s + game.recordIntB + ":"_s;
        for (int32_t i = 0; i < game.recordHelpers->Length(); ++i)
            line = line + " "_s + game.recordHelpers[i]->rewardKind + "/"_s + game.recordHelpers[i]->amount;
        Debug::Log(line);
        Ref<KeltoEngine::GameObject> root = KeltoEngine::GameObject::Find("Record Status"_s);
        // The title's panel belonged to the scene that was left, so screen must point at the
        // inbox's own panel before phase 5 reads it.
        screen = root->get_transform()->Find("Record Status Panel"_s)->GetComponent<RecordScreen>();
        screen->rewardScreen = root->AddComponent<RecordsInboxStandIn>();
        screen->ClaimBonus(bonusCode);
        Next();
        return;
    }
    case 5: // the bonus code's answers: granted once, then refused
    {
        // This relies on ClaimBonus clearing finished when called; a flag left true would log the
        // old answer again in the next frame.
        if (!screen->finished)
            return;
        Debug::Log("RecordsProbe: bonus "_s + bonusCode + ": message "_s + int32_t(screen->message) + ", balance "_s +
                   game.profile->currency + ", claimed "_s + game.recordIntD);
        // Counts answers, not requests: the first makes it 1 and sends the same code again, the
        // second makes it 2 and confirms. In the run test the balance is 1000 after both, so the
        // code paid once.
        claims = claims + 1;
        if (claims < 2)
            screen->ClaimBonus(bonusCode);
        else
        {
            screen->ConfirmRewards();
            Next();
        }
        return;
    }
    case 6: // the rewards confirmed and granted; the panel closes itself
    {
        if (!screen->finished)
            return;
        Debug::Log("RecordsProbe: confirmed: "_s + Holdings());
        Application::Quit();
        Next();
        return;
    }
    default: return;
    }
}
} // namespace Game::Tests

KELTO_REGISTER_CLASS(Game::Tests::RecordsInboxStandIn, "Assembly-CSharp", "Game.Tests", "RecordsInboxStandIn") {}
KELTO_REGISTER_CLASS(Game::Tests::RecordsProbe, "Assembly-CSharp", "Game.Tests", "RecordsProbe") {}
