/*
 * Follows a battle from inside the running game and logs a line with the frame number when
 * something watched changes, which the frame tests then search for. Update waits for the battle
 * scene, prepares the mode and stage, then each frame hands the player's controller to Watch or
 * WatchMain, which share WatchPause. Once the scene is left, only level changes are logged. The
 * logged and shown fields hold what was last reported, so a lasting state gives one line rather
 * than one per frame. It can also steer the run, by dealing lethal damage or loading another
 * scene.
 */
#include "Game/Battle/Tests/ModeBattleProbe.h"

#include "Game/Battle/BattleController.h"
#include "Game/Battle/BattleControllerModeB.h"
#include "Game/Battle/BattleControllerModeC.h"
#include "Game/Battle/Dialogs/ResultScreen.h"
#include "Game/Battle/RealtimeTimerPanel.h"
#include "Game/Battle/Dialogs/StageSelectScreenB.h"
#include "Game/Battle/Dialogs/StageSelectScreenC.h"
#include "Game/Menus/MenuPanelA.h"
#include "Game/Battle/Player/PlayerController.h"
#include "Game/Data/GameData.h"
#include "Game/State/GameState.h"
#include "Game/Toolkit/KeyInputController.h"

#include "ScriptingApi/Core/Application.h"
#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Physics/Physics.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/StringConcat.h"

namespace Game::Tests
{
using KeltoEngine::Application;
using KeltoEngine::Debug;
using KeltoEngine::GameObject;

namespace
{
// A probe line with the frame it was seen in.
void ProbeLog(const Ref<System::String>& text)
{
    Debug::Log("ModeBattleProbe: "_s + text + " in frame "_s + KeltoEngine::Time::get_frameCount());
}
} // namespace

// The probe has to outlive the battle scene, since it also reports which scenes come after it.
void ModeBattleProbe::Awake() { Object::DontDestroyOnLoad(get_gameObject()); }

void ModeBattleProbe::WatchPause(bool paused, bool over, const Ref<GameObject>& panel)
{
    // The pause the end of the battle makes is not logged.
    if (paused != loggedPause && !over)
    {
        loggedPause = paused;
        ProbeLog("paused "_s + loggedPause);
    }
    // The panel is reported even after the battle is over. Pausing, resuming, pausing and giving
    // up therefore gives four panel lines but only three pause lines.
    const bool shown = panel->get_activeSelf();
    if (shown != pausePanelShown)
    {
        pausePanelShown = shown;
        ProbeLog("pause panel "_s + shown);
    }
}

// A template because it relies on the mode-B and mode-C controllers naming these members alike;
// the main controller names its own differently and goes through WatchMain.
template <class C> void ModeBattleProbe::Watch(C& c)
{
    if (c.waveNumber > loggedWave)
    {
        loggedWave = c.waveNumber;
        ProbeLog("wave "_s + loggedWave + " started"_s);
    }
    WatchPause(c.paused, c.ending, c.pausePanelObject);
    // Only a rise is logged, with the value reached: twelve targets counted in one frame give the
    // single line "kills 12".
    if (c.kills > loggedKills)
    {
        loggedKills = c.kills;
        ProbeLog("kills "_s + loggedKills);
    }
    if (c.destroyedCount > loggedDown)
    {
        loggedDown = c.destroyedCount;
        ProbeLog("knocked down "_s + loggedDown);
    }
    if (c.ending && !loggedEnd)
    {
        loggedEnd = true;
        ProbeLog("battle over, kills "_s + c.kills + " of "_s + c.killQuota);
    }
    auto& screen = *c.resultPanel;
    const bool shown = screen.get_gameObject()->get_activeSelf();
    // loggedResult stays set after the first showing while resultShown follows the screen, so a
    // screen that was hidden and returns is logged as back.
    if (shown && !resultShown)
    {
        if (!loggedResult)
            ProbeLog("result screen shown: "_s + screen.rowValueTexts[0]->get_text() + ", "_s +
                     screen.rewardTexts[3]->get_text());
        else
            ProbeLog("result screen back"_s);
        loggedResult = true;
    }
    resultShown = shown;
    // Counts only frames with the screen showing, the first one as 1; the count stands still while
    // the screen is hidden.
    if (shown)
        framesSinceResult = framesSinceResult + 1;
    const bool notice = screen.noticePanel && screen.noticePanel->get_gameObject()->get_activeSelf();
    if (notice && !noticeShown)
        ProbeLog("notice shown for owner "_s + screen.noticePanel->ownerKind);
    noticeShown = notice;
    if (!loggedLoadout && screen.sidePanelObject->get_activeSelf())
    {
        loggedLoadout = true;
        ProbeLog("loadout shown"_s);
    }
}

void ModeBattleProbe::WatchMain(BattleController& c)
{
    // A lethalFrame of 0 turns this off. The exact match deals the damage in one frame only, so
    // that frame must fall while the battle is being watched.
    if (lethalFrame > 0 && KeltoEngine::Time::get_frameCount() == lethalFrame)
    {
        // The currency comes before the damage, so it is already there when the emptied life
        // decides about the continue offer.
        GameState::AddCurrency(lethalCurrency);
        ProbeLog("lethal damage"_s);
        // Dealt ahead of the checks below, so a pause or offer it opens is logged in the same
        // frame as the damage.
        c.TakeDamage(100000.0f);
    }
    WatchPause(c.paused, c.battleOver, c.pauseMenuObject);
    const bool offer = c.continuePanel && c.continuePanel->panelRoot->get_activeSelf();
    if (offer != continueOfferShown)
    {
        continueOfferShown = offer;
        ProbeLog("continue offer "_s + offer);
    }
    if (c.battleOver && !loggedEnd)
    {
        loggedEnd = true;
        ProbeLog("battle over, result "_s + c.battleResult + ", gave up "_s + c.gaveUp);
    }
    // This screen counts as shown once it accepts input, not when its object is active.
    // framesSinceResult is not advanced on this path.
    const bool shown = c.stageScreen && !c.stageScreen->inputBlocked;
    if (shown && !resultShown)
    {
        loggedResult = true;
        ProbeLog("result screen shown"_s);
    }
    resultShown = shown;
}

void ModeBattleProbe::Update()
{
    Ref<System::String> level = Application::get_loadedLevelName();
    GameState::StaticFields& s = GameState::Statics();
    if (!arrived)
    {
        if (!(level == battleScene))
            return;
        arrived = true;
        s.currentMode = mode;
        s.chapterByMode[mode] = 0;
        s.currentStage = 0;
        if (keyboard)
        {
            // As on a device with a keyboard: the controller exists and the
            // player reads it.
            s.keyInputEnabled = true;
            if (!KeyInputController::Statics().instance)
                KeyInputController::CreateInstance();
            s.keyInput = KeyInputController::Statics().instance;
            if (Ref<GameObject> player = GameObject::FindWithTag("Player"_s))
                player->GetComponent<PlayerController>()->keyInput = s.keyInput;
        }
        if (openBonusChapter)
        {
            // One star at any total, and every mode-2 chapter's rating met.
            GameData::StaticFields& data = GameData::Statics();
            data.stageRatingThresholds[mode][0][0][0] = 0;
            // This refers to the game's own array, so the zeros written below change the data the
            // game reads.
            Ref<Array<int32_t>> ratings = data.mode2UnlockRatings;
            for (int32_t i = 0; i < ratings->get_Length(); ++i)
                ratings[i] = 0;
        }
        ProbeLog("in "_s + level + ", gravity "_s + KeltoEngine::Physics::get_gravity().y);
    }
    // Tested before the battle scene check, so coming back to the battle scene is logged as one
    // more level and not watched again.
    if (left)
    {
        if (!(level == lastLevel))
        {
            lastLevel = level;
            ProbeLog("then in "_s + level);
        }
        return;
    }
    if (!(level == battleScene))
    {
        left = true;
        // Remembered so that the next frame doesn't repeat this level as a "then in" line.
        lastLevel = level;
        ProbeLog("left for "_s + level + ", gravity "_s + KeltoEngine::Physics::get_gravity().y);
        return;
    }
    Ref<GameObject> player = GameObject::FindWithTag("Player"_s);
    if (!player)
        return;
    // The order decides when the player carries more than one controller: mode B goes before mode
    // C, and the main battle is watched only if neither is there.
    if (Ref<BattleControllerModeB> b = player->GetComponent<BattleControllerModeB>())
        Watch(*b);
    else if (Ref<BattleControllerModeC> c = player->GetComponent<BattleControllerModeC>())
        Watch(*c);
    else if (Ref<BattleController> main = player->GetComponent<BattleController>())
        WatchMain(*main);
    if (loggedResult && leaveScene && framesSinceResult == leaveAfter)
        Application::LoadLevel(leaveScene);
}
} // namespace Game::Tests

KELTO_REGISTER_CLASS(Game::Tests::ModeBattleProbe, "Assembly-CSharp", "Game.Tests", "ModeBattleProbe") {}
