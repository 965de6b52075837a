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

#include "Game/Effects/Records/AdEventController.h"
#include "Game/Effects/Records/RecordEntry.h"
#include "Game/Effects/Records/RewardEntry.h"

#include "ScriptingApi/Audio/AudioClip.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Math/Vector2.h"
#include "ScriptingApi/Math/Vector3.h"
#include "ScriptingApi/Rendering/Texture2D.h"

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace KeltoEngine
{
class Object;
class Texture;
}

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
        // The stage column of a chapter's row whose list the spawn-point
        // registry reads.
        KELTO_FIELD(public, int32_t, stagesPerChapter);
        // ---- menu screens' run flags (unsaved; nothing sets the first) ----
        KELTO_FIELD(public, bool, timedNoticeEnabled);
        KELTO_FIELD(public, bool, timedNoticeShown);
        KELTO_FIELD(public, bool, blinkSequenceSkipped);
        // ---- the two-button panel over the select screen (unsaved): the
        // scene its second button leaves for ----
        KELTO_FIELD(public, Ref<System::String>, panelExitScene);
        // ---- the item suggestion screen (unsaved): 1 when it left for the
        // menu, for the screen loaded next ----
        KELTO_FIELD(public, int32_t, offerEntrySelector);
        // ---- the game's web links (unsaved): the title menu fills them at
        // its start; [3] is the link prompt's address ----
        KELTO_FIELD(public, Ref<Array<System::String>>, linkUrls);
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

    // ---- assets of the equipped items (GameState_Assets.cpp) ----
    // The first (second) sound clip of the item equipped in slot 0-3, from
    // the sounds' resource folder; null for an empty slot or a clip the
    // resources lack. A slot or item outside the tables raises
    // IndexOutOfRangeException.
    KELTO_METHOD(public_static, Ref<KeltoEngine::AudioClip>, LoadEquippedSound, (int32_t slot, bool second));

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

    // ---- save sections (GameState_Save.cpp) ----
    // Sections 0-6 and 8-15; any other number names none and does nothing.
    // Every value is stored under its live field's name; section 0 is the
    // marker "saveMarker" = true, stored in either direction.
    //
    // SyncSection(n, true) hands section n's live values to the save store;
    // (n, false) reads them back (a key the store lacks takes the value's
    // default and keeps it). Neither writes the file: a change that must
    // reach the disk now is followed by FlushSaveStore, which writes the
    // store's whole table. A load replaces each array field by a new array
    // (a section-2 load rebuilds stageRecords over the three new tables).
    // A stored text that does not decode raises FormatException, a value of
    // another kind under an int or bool key InvalidCastException: the
    // section's values before it are applied, the rest keep theirs (and
    // stageRecords is not rebuilt). Section 4 without a profile raises
    // NullReferenceException before anything moves. The three-level tables
    // (sections 2 and 5) cannot hold negative numbers in their text: such
    // an element is saved as 0 and an error logged. Main thread only.
    KELTO_METHOD(public_static, void, SyncSection, (int32_t section, bool save));
    KELTO_METHOD(public_static, void, FlushSaveStore, ());
    // The one move between the fields and the store: on a load with
    // useDefaults the defaults are applied and nothing is read.
    KELTO_METHOD(public_static, void, TransferSection, (int32_t section, bool save, bool useDefaults));
    // Sections 0-14 take their defaults (15 is left alone), then the file is
    // written once; the store keeps the values saved before.
    KELTO_METHOD(public_static, void, ResetSectionsToDefaults, ());
    // The default text of `settings` for this device and layout, kept in
    // defaultSettingsText.
    KELTO_METHOD(public_static, Ref<System::String>, BuildDefaultSettingsText, ());

    // ---- the state facade (GameState_Facade.cpp) ----
    KELTO_METHOD(public_static, Ref<PlayerProfile>, GetPlayerProfile, ());
    // Null while the helper's enable flag is clear, whatever the field holds.
    KELTO_METHOD(public_static, Ref<KeyInputController>, GetKeyInput, ());
    KELTO_METHOD(public_static, Ref<GridNavigator>, GetNavigator, ());
    KELTO_METHOD(public_static, int32_t, GetCurrency, ());
    // The stage after the current one as {chapter, stage}, or the zero vector
    // when it is closed or there is none. Mode 0 walks the stages of a
    // chapter, then the next chapter's first stage; modes 1 and 2 play one
    // stage per chapter. Only an open flag equal to 1 counts as open. A
    // mode, chapter or stage outside the tables raises
    // IndexOutOfRangeException (as do SetCurrentStage and GetNextStageLabel).
    KELTO_METHOD(public_static, KeltoEngine::Vector2, FindNextStage, ());
    // Truncates toward zero into the current mode's chapter and currentStage.
    KELTO_METHOD(public_static, void, SetCurrentStage, (float chapter, float stage));
    // "<chapter>-<stage>" in mode 0, the mode's prefix and the chapter
    // number in modes 1 and 2 (numbers from 1); null with no next stage.
    KELTO_METHOD(public_static, Ref<System::String>, GetNextStageLabel, ());
    // The label of a zero-based stage position in a mode, in the form above
    // (null for a mode outside 0-2): every stage label is made here, so the
    // current and the next stage's labels read alike.
    KELTO_METHOD(public_static, Ref<System::String>, FormatStageLabel, (int32_t mode, int32_t chapter, int32_t stage));

    // ---- the save-file check, date gates and counters (GameState_Dates.cpp) ----
    // A regular file named "gamesave12.sav" (the release build's save file)
    // in the persistent data folder; never raises.
    KELTO_METHOD(public_static, bool, SaveFileExists, ());
    // True once the local time is strictly past 10:10:10 on the gate's date
    // {year, month, day}; a date that is no calendar date raises
    // ArgumentOutOfRangeException.
    KELTO_METHOD(public_static, bool, IsPastDateA, ());
    // The gate over promptStartDate while promptsLeft is above 0.
    KELTO_METHOD(public_static, bool, ShouldShowPrompt, ());
    KELTO_METHOD(public_static, bool, IsPastDateC, ());
    // One prompt fewer (not below 0), or none with stopAsking; saved and
    // written at once.
    KELTO_METHOD(public_static, void, UpdatePromptsLeft, (bool stopAsking));
    // dailyUsesLeft back to its default, saved to the store only.
    KELTO_METHOD(public_static, void, RefillUsesLeft, ());
    // Raised by count up to videoOffersMax; not saved.
    KELTO_METHOD(public_static, void, AddVideoOffers, (int32_t count));

    // ---- stage unlocking and loading-screen picks (GameState_Unlocks.cpp) ----
    // Opens (or closes) every chapter, every mode-0 stage and the first
    // stage of every mode-1 and mode-2 chapter; mode 0's first chapter and
    // stage stay open, ratings and scores stay. Saves sections 1 and 2 and
    // writes the file.
    KELTO_METHOD(public_static, void, SetAllStagesUnlocked, (bool unlocked));
    // Opens the chapter and its stages (mode 0) or its first stage (modes 1
    // and 2); saves sections 1 and 2 to the store, not to the file.
    KELTO_METHOD(public_static, void, UnlockChapter, (int32_t mode, int32_t chapter));
    // A uniformly drawn loading tip of the game data.
    KELTO_METHOD(public_static, Ref<System::String>, GetRandomLoadingTip, ());
    // A uniformly drawn loading picture, or null when its resource is missing.
    KELTO_METHOD(public_static, Ref<KeltoEngine::Texture>, LoadRandomLoadingImage, ());

    // ---- stage ratings and best results (GameState_Ratings.cpp) ----
    // The current stage is stageRecords (and the game data's
    // stageRatingThresholds) at [currentMode][chapterByMode[currentMode]]
    // [currentStage]. A mode, chapter, stage or element outside its table
    // raises IndexOutOfRangeException before anything is written or saved.
    //
    // The current stage's label, as FormatStageLabel makes it; null for a
    // mode outside 0-2.
    KELTO_METHOD(public_static, Ref<System::String>, GetCurrentStageLabel, ());
    // The run's rating: the highest k in 3, 2, 1 whose threshold the score
    // exceeds, else 0. A rating above the stored best is kept and section 2
    // saved to the store; the run's rating is returned either way.
    KELTO_METHOD(public_static, int32_t, RateStageResult, (int32_t score));
    // Keeps a score above the stored best (section 2 saved); the best after
    // the call.
    KELTO_METHOD(public_static, int32_t, RecordBestScore, (int32_t score));
    KELTO_METHOD(public_static, int32_t, GetRewardPerRatingPoint, ());
    // The best ratings of every stage of modes 0-2, open or closed.
    KELTO_METHOD(public_static, int32_t, GetTotalRating, ());
    // A mode-0 stage rated 2 or more; modes 1 and 2 are not looked at.
    KELTO_METHOD(public_static, bool, HasMode0RatingOfTwo, ());

    // ---- chapter unlocks after a stage clear (GameState_ChapterClear.cpp) ----
    // Opening a chapter sets its flag to 1 and opens its first stage.
    //
    // What a clear of the current stage earns: the lowest closed mode-0 and
    // mode-2 chapters the total rating opens, and in mode 0 the next stage,
    // or at a chapter's end the mode-1 chapter of that number and the next
    // chapter (each unless its flag is 1). Sections 1 and 2 are then saved
    // to the store (not the file), also when nothing opened. The report:
    // {mode-0, mode-1, mode-2 chapter opened or -1; 1 when a finished
    // mode-0 chapter has a chapter after it, else 0}. A lookup outside the
    // tables raises IndexOutOfRangeException; what opened before stays
    // open and nothing is saved.
    KELTO_METHOD(public_static, Ref<Array<int32_t>>, ApplyStageClear, ());
    // The lowest chapter whose flag is 0 and whose required total rating is
    // met, or -1; any other flag counts as open here.
    KELTO_METHOD(public_static, int32_t, FindMode0ChapterToOpen, ());
    KELTO_METHOD(public_static, int32_t, FindMode2ChapterToOpen, ());
    // The lowest mode-2 chapter linked to mode-0 chapter `chapter`, or -1.
    KELTO_METHOD(public_static, int32_t, FindMode2ChapterFor, (int32_t chapter));
    // FindMode2ChapterFor of the current mode-0 chapter.
    KELTO_METHOD(public_static, int32_t, GetLinkedMode2Chapter, ());
    // Whether `value` is the required rating of a mode-0 chapter among the
    // first as many as mode 2 has chapters.
    KELTO_METHOD(public_static, bool, HasMode2ChapterEntry, (int32_t value));

    // ---- currency, loadout and equipped-item effects (GameState_Equipment.cpp) ----
    // PlayerProfile::AddCurrency, then section 4 saved to the store.
    KELTO_METHOD(public_static, void, AddCurrency, (int32_t amount));
    // A positive amount is added to the balance without a log (saturating
    // like the profile's), section 4 saved and the file written; 0 or less
    // does nothing.
    KELTO_METHOD(public_static, void, AddCurrencyAndFlush, (int32_t amount));
    // PlayerProfile::StoreLoadout (true: the armour is left low), then
    // section 5 saved to the store.
    KELTO_METHOD(public_static, bool, StoreLoadout, ());
    // The first (second) effect prefab of the item equipped in slot 0-3,
    // from the effects' resource folder, and its position offset. An empty
    // slot (-1) gives null and the zero vector without reading the item
    // table; a missing prefab is null. A slot, item or column outside the
    // tables raises IndexOutOfRangeException, an offset cell that is no
    // float FormatException or OverflowException.
    KELTO_METHOD(public_static, Ref<KeltoEngine::GameObject>, LoadEquippedEffectA, (int32_t slot));
    KELTO_METHOD(public_static, KeltoEngine::Vector3, GetEquippedEffectAOffset, (int32_t slot));
    KELTO_METHOD(public_static, Ref<KeltoEngine::GameObject>, LoadEquippedEffectB, (int32_t slot));
    KELTO_METHOD(public_static, KeltoEngine::Vector3, GetEquippedEffectBOffset, (int32_t slot));

    // ---- item notice states (GameState_Notices.cpp) ----
    // Kept for the items of groups (weapon slots) 0 and 1: 0 none yet, 1
    // affordable and not held, 2 retired (held, no longer affordable while
    // noticed, or set by a screen), never left here. Nothing is saved.
    // An index outside the tables raises IndexOutOfRangeException, a price
    // that is no integer FormatException.
    //
    // Every item of groups 0 and 1: a held one retired, the others updated.
    KELTO_METHOD(public_static, void, RefreshItemNotices, ());
    KELTO_METHOD(public_static, void, UpdateItemNotice, (int32_t group, int32_t item));
    KELTO_METHOD(public_static, void, SetItemNotice, (int32_t group, int32_t item, int32_t state));
    // After a refresh: per group whether an item other than its first is
    // noticed (groups 2 and 3 never are).
    KELTO_METHOD(public_static, Ref<Array<bool>>, GetGroupsWithNotice, ());
    // The equipped main weapon's stock is below 40 % of its limit and the
    // balance covers a refill; false for an empty slot 0.
    KELTO_METHOD(public_static, bool, IsRefillAffordable, ());

    // ---- leaderboard values and battle results (GameState_Leaderboards.cpp,
    // GameState_BattleResult.cpp) ----
    // Leaderboards 0-3 are totals over all battles (3, the hits, is reported
    // as the accuracy: hits x 100 / shots once shots exceed 1000, else 0, to
    // its own and to the all-languages accuracy leaderboard); the others hold
    // the latest chapter totals and their sum. Identifiers are the game
    // data's followed by the language code. Without a gameCenterManager the
    // reports are dropped, as for a player not signed in, and the values are
    // still kept. An index outside leaderboardValues raises
    // IndexOutOfRangeException; one outside the identifiers raises it after
    // the value was stored. Nothing here saves: the evaluation pass does.
    //
    // A value of 0 changes and reports nothing.
    KELTO_METHOD(public_static, void, RecordStat, (int32_t index, int32_t value));
    // The sum of the best scores of a chapter's stages (0 without stages).
    KELTO_METHOD(public_static, int32_t, GetChapterScoreTotal, (int32_t mode, int32_t chapter));
    // Reports a stored value that is not 0 again (the hits as RecordStat
    // reports them).
    KELTO_METHOD(public_static, void, ReportStat, (int32_t index));
    // ReportStat for every leaderboard; the number of leaderboards.
    KELTO_METHOD(public_static, int32_t, ReportAllStats, ());
    // Keeps the larger value for 0-2, for 3 shots / value when larger;
    // reports nothing.
    KELTO_METHOD(public_static, void, KeepBestStat, (int32_t index, int32_t value));
    // Folds a battle's statistics {seconds, hits, defeats, specials, shots,
    // cleared 1/0, currency earned, pickups} and the profile's battle records
    // into the leaderboards and the achievement progress values. Mode 2
    // battles feed only the play time, the chapter totals and the currency
    // progress. Unlocks nothing: EvaluateAchievements follows.
    KELTO_METHOD(public_static, void, RecordBattleResult, (Ref<Array<int32_t>> stats));

    // ---- achievements (GameState_Achievements.cpp, GameState_AchievementPasses.cpp) ----
    // achievementStates holds {unlocked flag, progress} per achievement; only
    // a flag of exactly 1 is unlocked and exactly 0 locked (any other value
    // is neither tested, re-sent nor counted). Reports go under the game
    // data's identifier followed by the language code; without a
    // gameCenterManager they are dropped and the flags still set, so the
    // title menu's re-send reports them later.
    //
    // Reports, then sets the flag; does not save.
    KELTO_METHOD(public_static, void, UnlockAchievement, (int32_t k));
    KELTO_METHOD(public_static, void, ReportAchievement, (int32_t k));
    // Unlock a locked achievement when its own progress reaches its target,
    // when its set is complete, or when the chapter is perfect.
    KELTO_METHOD(public_static, void, CheckCounterAchievement, (int32_t k));
    KELTO_METHOD(public_static, void, CheckCollectionAchievement, (int32_t k));
    KELTO_METHOD(public_static, void, CheckChapterAchievement, (int32_t mode, int32_t chapter, int32_t k));
    // Report an unlocked achievement again.
    KELTO_METHOD(public_static, void, ResendCounterAchievement, (int32_t k));
    KELTO_METHOD(public_static, void, ResendCollectionAchievement, (int32_t k));
    KELTO_METHOD(public_static, void, ResendChapterAchievement, (int32_t mode, int32_t chapter, int32_t k));
    // Set achievement k (41-47): at least its target of its members unlocked.
    KELTO_METHOD(public_static, bool, IsCollectionComplete, (int32_t k));
    // Every stage of the chapter has the best rating 3 (true without stages).
    KELTO_METHOD(public_static, bool, IsChapterPerfect, (int32_t mode, int32_t chapter));
    // Sets the flag of every achievement whose match text equals text,
    // saving section 6 to the store after each; reports nothing.
    KELTO_METHOD(public_static, void, MarkAchievementByServiceId, (Ref<System::String> text));
    // After every battle result: applies the rules of the current mode's
    // achievements in their fixed order, then saves section 6 to the store
    // (not the file). Modes other than 0 and 1 test only the currency tiers.
    KELTO_METHOD(public_static, void, EvaluateAchievements, ());
    // Once the player is signed in: reports every unlocked achievement again
    // (and unlocks 73-76 when met), in every mode; saves nothing.
    KELTO_METHOD(public_static, void, ResendAchievements, ());

    // ---- upgrade of an older save (GameState_Upgrade.cpp, GameState_UpgradeSteps.cpp) ----
    // Called once by the start-up when only a save of an older format was
    // found, after it was loaded into the store and before any section was
    // loaded: to 2 runs UpgradeFrom1To2 whatever from is; to 3-12 with from
    // 1..to-1 runs UpgradeFrom<from>To<to>; any other pair does nothing.
    // UpgradeFrom<T-1>To<T> is the step from format T-1 to T: it loads the
    // sections it needs, edits them and saves back to the store what it
    // changed (never the file); a longer pair runs (F, T-1), then the step
    // to T. A step that raises is logged with the formats it was converting,
    // what it had not saved stays as the store holds it, and the steps after
    // it still run. The older file is never touched. Main thread only.
    KELTO_METHOD(public_virtual, void, UpgradeSaveData, (int32_t from, int32_t to));
    KELTO_METHOD(public_virtual, void, UpgradeFrom1To2, ());
    KELTO_METHOD(public_virtual, void, UpgradeFrom1To3, ());
    KELTO_METHOD(public_virtual, void, UpgradeFrom1To4, ());
    KELTO_METHOD(public_virtual, void, UpgradeFrom1To5, ());
    KELTO_METHOD(public_virtual, void, UpgradeFrom1To6, ());
    KELTO_METHOD(public_virtual, void, UpgradeFrom1To7, ());
    KELTO_METHOD(public_virtual, void, UpgradeFrom1To8, ());
    KELTO_METHOD(public_virtual, void, UpgradeFrom1To9, ());
    KELTO_METHOD(public_virtual, void, UpgradeFrom1To10, ());
    KELTO_METHOD(public_virtual, void, UpgradeFrom1To11, ());
    KELTO_METHOD(public_virtual, void, UpgradeFrom1To12, ());
    KELTO_METHOD(public_virtual, void, UpgradeFrom2To3, ());
    KELTO_METHOD(public_virtual, void, UpgradeFrom2To4, ());
    KELTO_METHOD(public_virtual, void, UpgradeFrom2To5, ());
    KELTO_METHOD(public_virtual, void, UpgradeFrom2To6, ());
    KELTO_METHOD(public_virtual, void, UpgradeFrom2To7, ());
    KELTO_METHOD(public_virtual, void, UpgradeFrom2To8, ());
    KELTO_METHOD(public_virtual, void, UpgradeFrom2To9, ());
    KELTO_METHOD(public_virtual, void, UpgradeFrom2To10, ());
    KELTO_METHOD(public_virtual, void, UpgradeFrom2To11, ());
    KELTO_METHOD(public_virtual, void, UpgradeFrom2To12, ());
    KELTO_METHOD(public_virtual, void, UpgradeFrom3To4, ());
    KELTO_METHOD(public_virtual, void, UpgradeFrom3To5, ());
    KELTO_METHOD(public_virtual, void, UpgradeFrom3To6, ());
    KELTO_METHOD(public_virtual, void, UpgradeFrom3To7, ());
    KELTO_METHOD(public_virtual, void, UpgradeFrom3To8, ());
    KELTO_METHOD(public_virtual, void, UpgradeFrom3To9, ());
    KELTO_METHOD(public_virtual, void, UpgradeFrom3To10, ());
    KELTO_METHOD(public_virtual, void, UpgradeFrom3To11, ());
    KELTO_METHOD(public_virtual, void, UpgradeFrom3To12, ());
    KELTO_METHOD(public_virtual, void, UpgradeFrom4To5, ());
    KELTO_METHOD(public_virtual, void, UpgradeFrom4To6, ());
    KELTO_METHOD(public_virtual, void, UpgradeFrom4To7, ());
    KELTO_METHOD(public_virtual, void, UpgradeFrom4To8, ());
    KELTO_METHOD(public_virtual, void, UpgradeFrom4To9, ());
    KELTO_METHOD(public_virtual, void, UpgradeFrom4To10, ());
    KELTO_METHOD(public_virtual, void, UpgradeFrom4To11, ());
    KELTO_METHOD(public_virtual, void, UpgradeFrom4To12, ());
    KELTO_METHOD(public_virtual, void, UpgradeFrom5To6, ());
    KELTO_METHOD(public_virtual, void, UpgradeFrom5To7, ());
    KELTO_METHOD(public_virtual, void, UpgradeFrom5To8, ());
    KELTO_METHOD(public_virtual, void, UpgradeFrom5To9, ());
    KELTO_METHOD(public_virtual, void, UpgradeFrom5To10, ());
    KELTO_METHOD(public_virtual, void, UpgradeFrom5To11, ());
    KELTO_METHOD(public_virtual, void, UpgradeFrom5To12, ());
    KELTO_METHOD(public_virtual, void, UpgradeFrom6To7, ());
    KELTO_METHOD(public_virtual, void, UpgradeFrom6To8, ());
    KELTO_METHOD(public_virtual, void, UpgradeFrom6To9, ());
    KELTO_METHOD(public_virtual, void, UpgradeFrom6To10, ());
    KELTO_METHOD(public_virtual, void, UpgradeFrom6To11, ());
    KELTO_METHOD(public_virtual, void, UpgradeFrom6To12, ());
    KELTO_METHOD(public_virtual, void, UpgradeFrom7To8, ());
    KELTO_METHOD(public_virtual, void, UpgradeFrom7To9, ());
    KELTO_METHOD(public_virtual, void, UpgradeFrom7To10, ());
    KELTO_METHOD(public_virtual, void, UpgradeFrom7To11, ());
    KELTO_METHOD(public_virtual, void, UpgradeFrom7To12, ());
    KELTO_METHOD(public_virtual, void, UpgradeFrom8To9, ());
    KELTO_METHOD(public_virtual, void, UpgradeFrom8To10, ());
    KELTO_METHOD(public_virtual, void, UpgradeFrom8To11, ());
    KELTO_METHOD(public_virtual, void, UpgradeFrom8To12, ());
    KELTO_METHOD(public_virtual, void, UpgradeFrom9To10, ());
    KELTO_METHOD(public_virtual, void, UpgradeFrom9To11, ());
    KELTO_METHOD(public_virtual, void, UpgradeFrom9To12, ());
    KELTO_METHOD(public_virtual, void, UpgradeFrom10To11, ());
    KELTO_METHOD(public_virtual, void, UpgradeFrom10To12, ());
    KELTO_METHOD(public_virtual, void, UpgradeFrom11To12, ());

    // ---- the chapter select screen's helpers (GameState_ChapterSelect.cpp) ----
    // The total rating (GetTotalRating). The first call of a run also opens
    // every closed (flag 0) chapter of modes 0 and 2 whose required total
    // the rating meets, with its first stage, and when one opened saves
    // sections 1 (the chapter flags) and 2 and writes the file; later calls
    // only count.
    KELTO_METHOD(public_static, int32_t, UnlockChaptersByStars, ());
    // Whether the daily draw may be offered now; a yes takes one of
    // dailyUsesLeft and marks the period's draw taken (dailyUseReady = 1).
    // A new period begins from hour dailyResetHour + 1 local time, or once a
    // day has passed since dailyUseTime; it clears the mark and stores now.
    // A stored moment more than a day ahead of now (the clock was set back)
    // also begins one. Changes memory only: the draw panel saves section 10.
    // A stored moment that is no calendar date raises
    // ArgumentOutOfRangeException.
    KELTO_METHOD(public_static, bool, ClaimDailyDraw, ());
    // The banner found by its object name shown or removed; nothing without
    // the object or its controller.
    KELTO_METHOD(public_static, void, ShowBanner, ());
    KELTO_METHOD(public_static, void, HideBanner, ());

    // ---- the record system's own record (GameState_Records.cpp) ----
    // Set in the scene data: the record service the record queue talks to
    // (language 4 only).
    KELTO_FIELD(public, Ref<AdEventController>, recordService);
    // A new entry of recordName and the seven recordValues (iconIndex,
    // badgeIndex, stat1-stat5; an element a short array lacks reads as 0);
    // a changed entry leaves the state alone.
    KELTO_METHOD(public_static, Ref<RecordEntry>, LoadOwnRecord, ());
    // The entry's id and seven numbers into recordName and recordValues; it
    // does not save (SyncSection(11, true) and FlushSaveStore do). A
    // recordValues shorter than seven (an old or damaged save) is first
    // padded with zeros.
    KELTO_METHOD(public_static, void, StoreOwnRecord, (Ref<RecordEntry> entry));

    // ---- the start-up (GameState_Bootstrap.cpp) ----
    // The tag of the object that survives scene loads.
    static constexpr const char* kPersistentTag = "PersistentRoot";
    // The operating-system text: words split at the separator's first
    // character; the first two must contain the two required texts, and a
    // later word's major version ends at the version separator.
    static constexpr const char* kOsWordSeparator = " ";
    static constexpr const char* kOsFirstWord = "iPhone";
    static constexpr const char* kOsSecondWord = "OS";
    static constexpr const char* kOsVersionSeparator = ".";
    // Where the start-up keeps a copy of a save file it had to mend, beside
    // the file, before anything writes over it.
    static constexpr const char* kMendedCopySuffix = ".mended-copy";
    // Runs once per component, when it wakes: the first becomes instance and
    // loads the state; any later one destroys its own game object. A section
    // of the current save that does not load (or settings out of range) is
    // logged and takes its defaults, the file is copied once and written
    // mended, and the start-up goes on.
    KELTO_METHOD(public, void, Bootstrap, ());
    // The major version in an operating-system text, or keep when its first
    // two words are not the required ones.
    KELTO_METHOD(public_static, int32_t, ParseOsMajorVersion, (Ref<System::String> text, int32_t keep));

    // ---- the player controller's pictures and control settings (GameState_PlayerControls.cpp) ----
    // The picture (scope picture) of the item equipped in a weapon slot,
    // from GameData::kHudPictureFolder; null for an empty slot or a picture
    // that does not load.
    KELTO_METHOD(public_static, Ref<KeltoEngine::Texture2D>, LoadWeaponTexture, (int32_t slot));
    KELTO_METHOD(public_static, Ref<KeltoEngine::Texture2D>, LoadScopeTexture, (int32_t slot));
    // In slot 1 this one item picture name is shown mirrored: the name with
    // the suffix.
    static constexpr const char* kMirroredSidePicture = "Side0";
    static constexpr const char* kMirroredSuffix = "_L";
    // Settings element 0 is not 0.
    KELTO_METHOD(public_static, bool, IsPadAimMode, ());
    // The current mode's sensitivity percent / 10, truncated: 0 to 10.
    KELTO_METHOD(public_static, int32_t, GetSensitivityLevel, ());

    // ---- volumes, settings access and the banner gate (GameState_Settings.cpp) ----
    // A percentage to the sound manager's effects (music) volume; the whole
    // audio system is paused while both volumes are exactly 0.
    KELTO_METHOD(public_static, void, SetSoundVolume, (float percent));
    KELTO_METHOD(public_static, void, SetMusicVolume, (float percent));
    // A new array with the elements of settings.
    KELTO_METHOD(public_static, Ref<Array<int32_t>>, GetSettingsCopy, ());
    // Applies a changed effects or music volume, keeps the given array itself
    // as settings, saves section 3 and writes the file. An array too short
    // (or missing) raises before what it lacks: one of 3-5 elements applies
    // a changed effects volume, then fails with settings unchanged.
    KELTO_METHOD(public_static, void, ApplySettings, (Ref<Array<int32_t>> newSettings));
    KELTO_METHOD(public_static, int32_t, GetQualityLevel, ());
    KELTO_METHOD(public_static, void, SetAudioPaused, (bool paused));
    // Null with adsEnabled clear; else what the banner factory makes.
    KELTO_METHOD(public_static, Ref<KeltoEngine::GameObject>, CreateBannerIfEnabled,
                 (int32_t orientation, int32_t phoneSize, int32_t tabletSize, int32_t horizontal, int32_t vertical,
                  float paramA, float paramB));
    // Destroys the banner object the name look-up finds, if any.
    KELTO_METHOD(public_static, void, DestroyBanner, ());
    // Looks the banner and its controller up; changes nothing.
    KELTO_METHOD(public_static, void, CheckBanner, ());
    KELTO_METHOD(public_static, Ref<GameState>, GetInstance, ());

private:
    void Awake();
};
} // namespace Game
