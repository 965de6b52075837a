#pragma once
// Game.GameState: everything the game remembers between scenes and runs.
// The component sits on the persistent object of the first scene and runs
// the start-up; almost all of its state is static and read and written
// directly by the game's scripts. The first access to a static member runs
// the one initialiser, which gives every field its default in declaration
// order: arrays are new objects, nested rows each their own array, except
// that stageRecords holds the three per-mode tables themselves.
//
// A saved array has a default text beside it in the save store's array
// text form; it decodes to an array of the field's shape. Thread: main
// thread only.

#include "Game/Effects/Records/RecordEntry.h"
#include "Game/Effects/Records/RewardEntry.h"

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Math/Vector2.h"

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace KeltoEngine
{
class Object;
class Texture2D;
} // namespace KeltoEngine

namespace Game
{
using namespace Aotrun;

class FadePanel;
class GameCenterManager;
class GridNavigator;
class KeyInputController;
class PlayerProfile;

class GameState : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(GameState, KeltoEngine::ScriptBehaviour)

public:
    // The save format this build writes (12).
    KELTO_FIELD(public, int32_t, saveFormatVersion);
    // Set in the scene data: the scene-loading panel screens ask for fades.
    KELTO_FIELD(public, Ref<FadePanel>, fadePanel);
    // Set in the scene data: taken over by the record screen in language 4.
    KELTO_FIELD(public, Ref<KeltoEngine::Object>, recordPanelTarget);

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        // ---- flags, texts and dates of the screens and services ----
        KELTO_FIELD(public, bool, noticeEnabled);
        KELTO_FIELD(public, Ref<System::String>, noticeText);
        KELTO_FIELD(public, bool, analyticsSessionStarted);
        KELTO_FIELD(public, Ref<Array<System::String>>, languageCodes);
        KELTO_FIELD(public, int32_t, languageIndex);
        KELTO_FIELD(public, Ref<System::String>, infoText);
        KELTO_FIELD(public, int32_t, infoNumber);
        KELTO_FIELD(public, int32_t, dailyResetHour);
        KELTO_FIELD(public, bool, promptShownThisRun);
        KELTO_FIELD(public, int32_t, promptSkipVisits);
        KELTO_FIELD(public, bool, tutorialFlag);
        KELTO_FIELD(public, int32_t, osMajorVersion);
        KELTO_FIELD(public, bool, navigatorEnabled);
        KELTO_FIELD(public, bool, keyInputEnabled);
        KELTO_FIELD(public, bool, adsEnabled);
        KELTO_FIELD(public, Ref<Array<System::String>>, languageNames);
        KELTO_FIELD(public, bool, gameCenterResent);
        KELTO_FIELD(public, bool, linkOfferSuppressed);
        KELTO_FIELD(public, bool, linkRewardBlocked);
        KELTO_FIELD(public, Ref<Array<int32_t>>, dateGateA);
        KELTO_FIELD(public, bool, ratingPromptSuppressed);
        KELTO_FIELD(public, Ref<Array<int32_t>>, promptStartDate);
        KELTO_FIELD(public, Ref<Array<int32_t>>, dateGateC);
        KELTO_FIELD(public, bool, activatorFlag);
        KELTO_FIELD(public, bool, analyticsEnabled);
        KELTO_FIELD(public, bool, optionalObjectsEnabled);
        KELTO_FIELD(public, bool, titleButtonsVisible);
        KELTO_FIELD(public, bool, videoOffersEnabled);
        KELTO_FIELD(public, Ref<System::String>, videoAdPlacement);
        // ---- input helpers, set by the start-up when their flags ask ----
        KELTO_FIELD(public, Ref<KeyInputController>, keyInput);
        KELTO_FIELD(public, Ref<GridNavigator>, navigator);
        // ---- where the player is: mode 0-2, its chapter, the stage ----
        KELTO_FIELD(public, int32_t, nextMenuPage);
        KELTO_FIELD(public, int32_t, currentMode);
        KELTO_FIELD(public, Ref<System::String>, previousSceneName);
        KELTO_FIELD(public, int32_t, lastChapterNumber);
        KELTO_FIELD(public, int32_t, lastStageNumber);
        KELTO_FIELD(public, Ref<Array<int32_t>>, chapterByMode);
        KELTO_FIELD(public, int32_t, currentStage);
        KELTO_FIELD(public, Ref<Array<Array<System::String>>>, sceneNamesByMode);
        KELTO_FIELD(public, Ref<System::String>, remoteContentPath);
        // ---- saved values of sections 8-15, each after its default ----
        KELTO_FIELD(public, bool, sectionThirteenFlagDefault);
        KELTO_FIELD(public, bool, sectionThirteenFlag);
        KELTO_FIELD(public, bool, firstNoticeSeenDefault);
        KELTO_FIELD(public, bool, firstNoticeSeen);
        KELTO_FIELD(public, int32_t, linkOfferUsedDefault);
        KELTO_FIELD(public, int32_t, linkOfferUsed);
        KELTO_FIELD(public, int32_t, linkOfferCountdownDefault);
        KELTO_FIELD(public, int32_t, linkOfferCountdown);
        KELTO_FIELD(public, int32_t, dailyUseReadyDefault);
        KELTO_FIELD(public, int32_t, dailyUseReady);
        KELTO_FIELD(public, int32_t, dailyUsesDefault);
        KELTO_FIELD(public, int32_t, dailyUsesLeft);
        KELTO_FIELD(public, Ref<System::String>, dailyUseTimeDefaultText);
        KELTO_FIELD(public, Ref<Array<int32_t>>, dailyUseTime);
        KELTO_FIELD(public, int32_t, videoOffersMax);
        KELTO_FIELD(public, int32_t, videoOffersLeft);
        KELTO_FIELD(public, Ref<System::String>, recordNameDefault);
        KELTO_FIELD(public, Ref<System::String>, recordName);
        KELTO_FIELD(public, Ref<System::String>, recordValuesDefaultText);
        KELTO_FIELD(public, Ref<Array<int32_t>>, recordValues);
        KELTO_FIELD(public, int32_t, recordIntA);
        KELTO_FIELD(public, int32_t, recordIntB);
        KELTO_FIELD(public, int32_t, recordIntC);
        KELTO_FIELD(public, int32_t, recordIntD);
        KELTO_FIELD(public, int32_t, recordIntE);
        KELTO_FIELD(public, int32_t, recordIntF);
        KELTO_FIELD(public, Ref<Array<RecordEntry>>, recordBooks);
        KELTO_FIELD(public, Ref<Array<RewardEntry>>, recordHelpers);
        KELTO_FIELD(public, int32_t, promptRepeatsDefault);
        KELTO_FIELD(public, int32_t, promptsLeft);
        KELTO_FIELD(public, int32_t, sceneChangeMarkDefault);
        KELTO_FIELD(public, int32_t, sceneChangeMark);
        KELTO_FIELD(public, Ref<System::String>, progressValuesDefaultText);
        KELTO_FIELD(public, Ref<Array<int32_t>>, progressValues);
        // ---- chapter flags [mode][chapter] and stage records
        // [mode][chapter][stage] = {open flag, best rating 0-3, best score} ----
        KELTO_FIELD(public, Ref<System::String>, chapterUnlocksDefaultText);
        KELTO_FIELD(public, Ref<Array<Array<int32_t>>>, chapterUnlocksByMode);
        KELTO_FIELD(public, Ref<System::String>, stageRecordsMode0DefaultText);
        KELTO_FIELD(public, Ref<Array<Array<Array<int32_t>>>>, stageRecordsMode0);
        KELTO_FIELD(public, Ref<System::String>, stageRecordsMode1DefaultText);
        KELTO_FIELD(public, Ref<Array<Array<Array<int32_t>>>>, stageRecordsMode1);
        KELTO_FIELD(public, Ref<System::String>, stageRecordsMode2DefaultText);
        KELTO_FIELD(public, Ref<Array<Array<Array<int32_t>>>>, stageRecordsMode2);
        KELTO_FIELD(public, Ref<Array<Array<Array<Array<int32_t>>>>>, stageRecords);
        KELTO_FIELD(public, Ref<System::String>, defaultSettingsText);
        // [2] effects volume %, [3] quality 0-2, [5] music volume %.
        KELTO_FIELD(public, Ref<Array<int32_t>>, settings);
        KELTO_FIELD(public, Ref<PlayerProfile>, profile);
        // Item references {category, item} the equipment panel treats specially.
        KELTO_FIELD(public, Ref<Array<int32_t>>, itemRefA);
        KELTO_FIELD(public, Ref<Array<int32_t>>, itemRefB);
        KELTO_FIELD(public, Ref<Array<int32_t>>, itemRefC);
        // ---- items: [category][item] = {index, held flag, stored stock};
        // notice states 0 none, 1 shown, 2 retired ----
        KELTO_FIELD(public, Ref<System::String>, itemStatesDefaultText);
        KELTO_FIELD(public, Ref<Array<Array<Array<int32_t>>>>, itemStates);
        KELTO_FIELD(public, Ref<System::String>, itemNoticeStatesDefaultText);
        KELTO_FIELD(public, Ref<Array<Array<int32_t>>>, itemNoticeStates);
        KELTO_FIELD(public, Ref<GameCenterManager>, gameCenterManager);
        // ---- achievements (pairs: unlocked flag, progress) and leaderboards ----
        KELTO_FIELD(public, Ref<System::String>, achievementStatesDefaultText);
        KELTO_FIELD(public, Ref<Array<int32_t>>, achievementStates);
        KELTO_FIELD(public, Ref<System::String>, leaderboardValuesDefaultText);
        KELTO_FIELD(public, Ref<Array<int32_t>>, leaderboardValues);
        // ---- run state of screens, the one instance, loading pictures, debug ----
        KELTO_FIELD(public, bool, sceneLoading);
        KELTO_FIELD(public, Ref<Array<Array<System::String>>>, panelTable);
        KELTO_FIELD(public, bool, seekNextStageOnReturn);
        KELTO_FIELD(public, bool, ratingUnlockPassDone);
        KELTO_FIELD(public, bool, activatorDone);
        KELTO_FIELD(public, Ref<Array<System::String>>, titleInfoTexts);
        KELTO_FIELD(public, Ref<GameState>, instance);
        KELTO_FIELD(public, Ref<System::String>, loadingImagePath);
        KELTO_FIELD(public, Ref<Array<System::String>>, loadingImageNames);
        KELTO_FIELD(public, bool, debugToggleA);
        KELTO_FIELD(public, bool, debugToggleB);
        KELTO_FIELD(public, bool, debugToggleC);
        KELTO_FIELD(public, bool, debugToggleE);
    };
    KELTO_STATICS(StaticFields)
    static void cctor();
    void ctor();

    // The code and the name of the current language (languageIndex); an
    // index outside 0-4 raises IndexOutOfRangeException.
    KELTO_METHOD(public_static, Ref<System::String>, GetLanguageCode, ());
    KELTO_METHOD(public_static, Ref<System::String>, GetLanguageName, ());
    // {chapter of the current mode, current stage} as floats.
    KELTO_METHOD(public_static, KeltoEngine::Vector2, GetCurrentStage, ());
    // The profile's battle records: the best value reported in the battle
    // (raised only when n is greater) and a counter. A missing profile
    // raises NullReferenceException.
    KELTO_METHOD(public_static, void, RaiseBattleRecordB, (int32_t n));
    KELTO_METHOD(public_static, void, CountBattleCounterD, ());

    // ---- the hidden debug gesture and the display toggles ----
    // Whether the debug gesture is held in this frame: three or more
    // touches, touch 0 in the corner at the origin of touch coordinates and
    // touch 1 in the opposite one, each within t = max(0.1 x screen height,
    // 80) pixels of both its edges (strictly). Always false outside
    // development builds: the panel it opens unlocks everything and deletes
    // the saves.
    KELTO_METHOD(public_static, bool, IsDebugGestureHeld, ());
    // Sets debugToggleA, debugToggleB and debugToggleC to on.
    KELTO_METHOD(public_static, void, SetDebugToggles, (bool on));

    // ---- loading-screen picks ----
    // A tip drawn uniformly from the game data's loading texts; none there
    // raises IndexOutOfRangeException.
    KELTO_METHOD(public_static, Ref<System::String>, GetRandomLoadingTip, ());
    // A loading picture drawn uniformly from loadingImageNames (under
    // loadingImagePath); null when its resource is missing.
    KELTO_METHOD(public_static, Ref<KeltoEngine::Texture2D>, LoadRandomLoadingImage, ());
};
} // namespace Game
