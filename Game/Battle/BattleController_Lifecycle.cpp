// BattleController's start-up and its per-frame state machine: the continue
// deadline, the end of the battle, the timed effects, the battle panel's
// buttons and the wave progress.
#include "Game/Battle/BattleController.h"

#include "Game/Battle/BattleController_Local.h"
#include "Game/Battle/Dialogs/ResultScreen.h"
#include "Game/Battle/PausePanel.h"
#include "Game/Battle/Player/PlayerController.h"
#include "Game/Battle/RealtimeTimerPanel.h"
#include "Game/Battle/RendererBlink.h"
#include "Game/Core/DevelopmentLog.h"
#include "Game/Core/PlayTrace.h"
#include "Game/Data/GameData.h"
#include "Game/Plugins/AnalyticsBinding.h"
#include "Game/State/GameGlobals.h"
#include "Game/State/GameState.h"
#include "Game/Toolkit/GuiPalette.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Time.h"

#include "Platform/Aotrun/System/Collections/Hashtable.h"

namespace Game
{
using KeltoEngine::GameObject;
using KeltoEngine::Time;

namespace
{
// The analytics event of a battle's start, its keys, and the text of an
// empty equipment slot.
constexpr const char* kStartEvent = "BattleStart";
constexpr const char* kStageKey = "stage";
constexpr const char* kWeaponKeyA = "weapon1";
constexpr const char* kWeaponKeyB = "weapon2";
constexpr const char* kArmourKey = "armour";
constexpr const char* kEmptySlotText = "none";
constexpr int32_t kFinalBanner = 4;
constexpr int32_t kTutorialBanner = 4;

// The name of the item equipped in slot (its category), or the empty text.
Ref<System::String> EquippedName(const Ref<PlayerProfile>& profile, int32_t slot)
{
    const int32_t item = profile->equippedItems[slot];
    if (item < 0)
        return System::String::New(kEmptySlotText);
    const GameData::StaticFields& data = GameData::Statics();
    return data.itemRecords[slot][item][data.colName];
}
} // namespace

void BattleController::Awake()
{
    set_useGUILayout(false);
    stats = GameState::GetPlayerProfile();
    stats->BeginBattle();
    LogInDevelopment("BattleController: awake"_s);
}

void BattleController::Start()
{
    BattleControllerBase::Start();
    LogInDevelopment("BattleController: start"_s);
    ReserveHeap();
    player = GetComponent<PlayerController>();
    if (globalsPanelObject)
    {
        globalsPanel = globalsPanelObject->GetComponent<GameGlobals>();
        if (Ref<GameGlobals> globals = As<GameGlobals>(globalsPanel))
            globals->ShowPanel(false);
    }
    if (pauseMenuObject)
    {
        pauseMenu = pauseMenuObject->GetComponent<PausePanel>();
        // Shown once so that the panel runs its set-up, and left hidden.
        if (Ref<PausePanel> pause = As<PausePanel>(pauseMenu))
        {
            pause->Show(true);
            pause->Show(false);
        }
    }
    Ref<GameObject> screenObject = GameObject::FindWithTag(BattleTexts::StageScreenTag());
    if (screenObject)
        stageScreen = screenObject->GetComponent<ResultScreen>();
    if (Ref<ResultScreen> screen = As<ResultScreen>(stageScreen))
    {
        screen->Show(true);
        screen->Show(false);
    }
    else
    {
        LogErrorInDevelopment("BattleController: no stage screen"_s);
    }
    if (Ref<RealtimeTimerPanel> offer = As<RealtimeTimerPanel>(continuePanel))
        offer->Show(false, 0.0f);
    const int32_t buttonCount = panelButtonTextures ? panelButtonTextures->Length() : 0;
    panelButtons = Array<TouchButton>::New(buttonCount);
    for (int32_t i = 0; i < buttonCount; ++i)
        panelButtons[i] = New<TouchButton>(panelButtonTextures[i]);

    GameState::StaticFields& game = GameState::Statics();
    const int32_t mode = game.currentMode;
    if (mode == 0 && game.chapterByMode[0] == 0 && game.currentStage == 0 && stats->firstStageRunsLeft > 0)
    {
        ShowPanel(kTutorialBanner);
        stats->UseFirstStageRun();
    }
    else
    {
        ShowPanel(mode != 0 ? 1 : 0);
    }

    // The run's length is read here, in mode 1 only: the final stage list is
    // a column that only the run modes' chapters are sure to hold.
    if (mode == 1)
    {
        const int32_t finalWaves = GameData::GetStageList(game.stagesPerChapter)[Statics().COL_WAVE_COUNT];
        runWaveTotal = wavesPerPassStage * (game.stagesPerChapter - stageInRun) + finalWaves;
        runWavesLeft = runWaveTotal;
    }
    if (mode != 0)
    {
        StartNextStage();
    }
    else
    {
        stageRecord = GameData::GetCurrentStageList();
        if (KeltoEngine::Debug::get_isDebugBuild())
            KeltoEngine::Debug::Log(System::String::Concat("BattleController: stage record "_s, stageRecord));
        codeLimits = New<System::Collections::Hashtable>();
        waveCodes = New<System::Collections::Hashtable>();
        waveSchedules = New<System::Collections::Hashtable>();
        waveEnemies = Array<GameObject>::New(stageRecord[Statics().COL_WAVE_CAPACITY]);
        SpawnWave();
    }
    StartNextWave();
    RefreshTexts();
    SetupCaps();

    if (!game.analyticsEnabled)
        return;
    Ref<AnalyticsParameters> parameters = New<AnalyticsParameters>();
    parameters->Add(System::String::New(kStageKey), GameState::GetCurrentStageLabel());
    parameters->Add(System::String::New(kWeaponKeyA), EquippedName(stats, 0));
    parameters->Add(System::String::New(kWeaponKeyB), EquippedName(stats, 1));
    parameters->Add(System::String::New(kArmourKey), EquippedName(stats, 3));
    AnalyticsBinding::LogEvent(System::String::New(kStartEvent), parameters, false);
}

void BattleController::OnDestroy() { ClearRegistries(); }

void BattleController::Update()
{
    if (state == 1)
    {
        // The offer expires by real time: the battle's time scale is 0.
        if (continueChosen || continueDeadline >= Time::get_realtimeSinceStartup())
            return;
        Defeat();
        if (Ref<RealtimeTimerPanel> offer = As<RealtimeTimerPanel>(continuePanel))
            offer->Show(false, 0.0f);
        SetPaused(false);
        StartCoroutine(FinishBattle(true));
        return;
    }
    if (paused)
        return;
    if (battleOver)
    {
        ShowResultWhenDue();
        return;
    }
    StepEffectTimers();
    const GuiPalette::StaticFields& palette = GuiPalette::Statics();
    for (int32_t i = 0; panelButtons && i < panelButtons->Length(); ++i)
    {
        if (GuiUtil::IsButtonHeld(panelButtons[i], palette.tint0, palette.tint3) &&
            GuiUtil::IsButtonTapped(panelButtons[i], palette.tint3, palette.tint1))
        {
            ShowPausePanel(true);
            return;
        }
    }
    UpdateTutorial();
    StepWaves();
}

void BattleController::ShowResultWhenDue()
{
    if (Time::get_realtimeSinceStartup() <= battleEndTime + resultDelay || banner)
        return;
    const GameState::StaticFields& game = GameState::Statics();
    if (game.currentMode == 0 && !finalBannerShown && game.lastChapterNumber == game.chapterByMode[0] + 1 &&
        game.lastStageNumber == game.currentStage + 1 && battleResult == 1)
    {
        // The last stage of the last chapter cleared: its closing banner first.
        finalBannerShown = true;
        ShowPanel(kFinalBanner);
        return;
    }
    // Pausing here makes Update return before these steps from now on.
    SetPaused(true);
    TracePlay("result screen shown"_s);
    if (Ref<ResultScreen> screen = As<ResultScreen>(stageScreen))
    {
        screen->Show(true);
        screen->ShowNextUnlockNotice();
        screen->RequestPromptPanel();
    }
    RendererBlink::SetBlinking(false);
}

void BattleController::StepEffectTimers()
{
    // Real seconds: the frame time before the time scale (slow motion)
    // shortened it, also while something else holds the scale at 0.
    const float step = Time::get_unscaledDeltaTime();
    if (enemyEffectActive)
    {
        enemyEffectElapsed = enemyEffectElapsed + step;
        if (!(enemyEffectElapsed < enemyEffectDuration))
            enemyEffectActive = false;
    }
    if (slowMotionActive)
    {
        slowMotionElapsed = slowMotionElapsed + step;
        if (!(slowMotionElapsed < slowMotionDuration))
        {
            slowMotionActive = false;
            Time::set_timeScale(1.0f);
        }
    }
    if (invulnerable)
    {
        invulnerableElapsed = invulnerableElapsed + step;
        if (!(invulnerableElapsed < invulnerableDuration))
            invulnerable = false;
    }
}

void BattleController::StepWaves()
{
    if (enemiesAlive < 1 && enemiesPending < 1)
    {
        if (waveIndex >= stageRecord[Statics().COL_WAVE_COUNT])
        {
            const GameState::StaticFields& game = GameState::Statics();
            if (game.currentMode == 1 && game.stagesPerChapter >= stageInRun)
            {
                StartNextStage();
                return;
            }
            // FinishBattle marks the battle over in its first step, so this
            // runs once.
            StartCoroutine(FinishBattle(false));
        }
        else if (IsWaveDelayOver())
        {
            StartNextWave();
        }
    }
    else if (!bannerShowing)
    {
        UpdateWave();
    }
    else if (!banner)
    {
        bannerShowing = false;
        if (Ref<PlayerController> controls = As<PlayerController>(player))
            controls->ShowWeaponView();
        if (tutorialStep != kNoTutorial)
            tutorialStep = 1;
    }
}
} // namespace Game
