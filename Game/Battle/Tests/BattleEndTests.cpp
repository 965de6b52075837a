// The main controller's pause panel, give-up, defeat and end of battle:
// the result banner after its wait in game time, the results handed to the
// result screen, the run's waves and the record edition's kill tally.
#include "Game/Battle/Tests/BattleRewardsFixture.h"

#include "Game/Battle/RendererBlink.h"
#include "Game/State/GameState.h"

#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Rendering/Renderer.h"

namespace BattleRewards
{
namespace
{
using Game::GameState;

// Counts the kill tally it is told.
class RecordingCounter : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(RecordingCounter, KeltoEngine::ScriptBehaviour)

public:
    KELTO_METHOD(public, void, SetValue, (int32_t value));
};

void RecordingCounter::SetValue(int32_t value) { Calls().push_back("counter " + std::to_string(value)); }

// Starts FinishBattle and then steps it frame by frame. The overlay renderer hangs on a static of
// RendererBlink, so it is set for each test and cleared again afterwards, and no later test sees
// this one's object.
class EndTest : public BattleRewardsTest
{
protected:
    void SetUp() override
    {
        BattleRewardsTest::SetUp();
        // The overlay the end turns on.
        Ref<GameObject> overlay = NewObject("Overlay", Vector3(0, 0, 0), {"MeshRenderer"});
        Game::RendererBlink::Statics().overlayRenderer = overlay->GetComponent<KeltoEngine::Renderer>();
        // Starts switched off, so a later Blinking() of true shows that the battle's end turned it
        // on.
        overlay->GetComponent<KeltoEngine::Renderer>()->set_enabled(false);
    }
    void TearDown() override
    {
        Game::RendererBlink::Statics().overlayRenderer = nullptr;
        BattleRewardsTest::TearDown();
    }
    bool Blinking() { return Game::RendererBlink::Statics().overlayRenderer->get_enabled(); }
    // Frames of kFrame game seconds until the banner is asked for; how many.
    int32_t FramesUntilBanner()
    {
        // The search covers the whole call list, so an earlier panel entry must be cleared first
        // or the count comes back as 1. The limit of 200 is well past the longest expected wait of
        // 75 and turns a missing banner into -1.
        for (int32_t frame = 1; frame <= 200; ++frame)
        {
            Frame(kFrame, {});
            if (!CallsOf("panel").empty())
                return frame;
        }
        return -1;
    }
    void SetResults()
    {
        // Each value is different, so two swapped fields would show in the result list; 12.4
        // arrives there as 12.
        m_Stats->damageTaken = 12.4f;
        m_Stats->hitCount = 7;
        m_Stats->defeatCount = 5;
        m_Stats->specialCount = 2;
        m_Stats->shotCount = 9;
        m_Stats->earnedValueA = 300;
        m_Stats->currencyEarned = 40;
        m_Stats->pickupCount = 1;
    }
};

TEST_F(EndTest, TheResultBannerFollowsItsWaitAndTheResultsGoToTheScreen)
{
    // 75 frames of 0.02 s are the 1.5 s wait after a win, 25 frames the 0.5 s after a loss.
    const struct
    {
        bool failed;
        int32_t frames; // of 0.02 s
        const char* banner;
        const char* list;
    } kCases[] = {
        {false, 75, "panel 3", "build list 12,7,5,2,9,300,40,1 cleared"},
        {true, 25, "panel 2", "build list 12,7,5,2,9,300,40,1 failed"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.failed);
        Calls().clear();
        SetResults();
        // The first pass leaves this flag and the overlay set; without the reset the checks below
        // would meet old values.
        m_Battle->battleOver = false;
        Game::RendererBlink::Statics().overlayRenderer->set_enabled(false);
        const float now = KeltoEngine::Time::get_realtimeSinceStartup();
        m_Battle->StartCoroutine(m_Battle->FinishBattle(c.failed));
        // The first step runs inside the call.
        EXPECT_TRUE(m_Battle->battleOver);
        EXPECT_EQ(m_Battle->battleResult, c.failed ? 0 : 1);
        EXPECT_EQ(m_Battle->battleEndTime, now);
        EXPECT_TRUE(m_PlayerController->battleEnded);
        EXPECT_EQ(CallsOf("battle ended"), std::vector<std::string>{"battle ended true"});
        EXPECT_FALSE(Blinking());

        EXPECT_EQ(FramesUntilBanner(), c.frames);
        EXPECT_EQ(CallsOf("panel"), std::vector<std::string>{c.banner});
        EXPECT_TRUE(Blinking());
        EXPECT_EQ(CallsOf("build list"), std::vector<std::string>{c.list});
    }
}

TEST_F(EndTest, ALostRunReportsTheWavesItCompleted)
{
    GameState::Statics().currentMode = 1;
    m_Battle->runWaveTotal = 10;
    m_Battle->runWavesLeft = 6;
    // 10 waves less 6 left is 4; a loss leaves out the wave it was lost in and reports 3, while a
    // win reports all 4.
    for (bool failed : {true, false})
    {
        SCOPED_TRACE(failed);
        Calls().clear();
        m_Battle->StartCoroutine(m_Battle->FinishBattle(failed));
        FramesUntilBanner();
        ASSERT_EQ(CallsOf("build list").size(), 1u);
        EXPECT_EQ(CallsOf("build list")[0].substr(0, 13), failed ? "build list 3," : "build list 4,");
    }
}

TEST_F(EndTest, TheEndRunsAtFullSpeedEvenInSlowMotion)
{
    m_Battle->slowMotionActive = true;
    KeltoEngine::Time::set_timeScale(0.4f);
    m_Battle->StartCoroutine(m_Battle->FinishBattle(false));
    // Checked before a frame has run, so the scale must be reset in the coroutine's first step,
    // not after the wait.
    EXPECT_EQ(KeltoEngine::Time::get_timeScale(), 1.0f);
    EXPECT_EQ(FramesUntilBanner(), 75) << "1.5 s of game time at scale 1";
}

TEST_F(EndTest, TheRecordEditionAddsTheKillsToItsTally)
{
    Ref<RecordingCounter> counter = NewObject("Counter", Vector3(0, 0, 0), {})->AddComponent<RecordingCounter>();
    m_Battle->rewardCounter = counter;
    SetResults();
    GameState::Statics().recordIntF = 10;
    // Of these two only language 4 counts: with 5 kills per battle the tally stays at 10 for 2 and
    // goes to 15 for 4, which is also the language left set for the last battle.
    for (int32_t language : {2, 4})
    {
        SCOPED_TRACE(language);
        GameState::Statics().languageIndex = language;
        m_Battle->StartCoroutine(m_Battle->FinishBattle(false));
        FramesUntilBanner();
        Calls().clear();
    }
    EXPECT_EQ(GameState::Statics().recordIntF, 15);
    // A destroyed counter is skipped.
    KeltoEngine::Object::DestroyImmediate(counter->get_gameObject());
    // rewardCounter still refers to the destroyed object; the tally must grow by 5 all the same,
    // with no exception logged.
    m_Battle->StartCoroutine(m_Battle->FinishBattle(false));
    FramesUntilBanner();
    EXPECT_EQ(GameState::Statics().recordIntF, 20);
    EXPECT_FALSE(Log().Contains("Exception"));
}

TEST_F(EndTest, ThePausePanelPausesResumesOrEndsTheTutorial)
{
    m_Battle->ShowPausePanel(true);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"paused true", "pause menu shown"}));
    EXPECT_TRUE(m_Battle->paused);
    Calls().clear();
    m_Battle->ShowPausePanel(false);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"paused false", "pause menu hidden", "caps"}));
    EXPECT_FALSE(m_Battle->paused);

    Calls().clear();
    // During the tutorial the same call must end it and do nothing else: no pause is announced and
    // no menu opens.
    m_Battle->tutorialStep = 3;
    m_Battle->ShowPausePanel(true);
    EXPECT_EQ(Calls(), std::vector<std::string>{"finish tutorial"});
}

TEST_F(EndTest, GivingUpLosesTheBattleAndClosesThePauseMenu)
{
    // Opened first so that closing the menu and lifting the pause are visible effects of GiveUp.
    m_Battle->ShowPausePanel(true);
    Calls().clear();
    m_Battle->GiveUp();
    EXPECT_TRUE(m_Battle->HasGivenUp());
    EXPECT_TRUE(m_Battle->battleOver);
    EXPECT_EQ(m_Battle->battleResult, 0);
    EXPECT_EQ(CallsOf("pause menu"), std::vector<std::string>{"pause menu hidden"});
    EXPECT_FALSE(m_Battle->paused);
    EXPECT_EQ(FramesUntilBanner(), 25);
    EXPECT_EQ(CallsOf("build list").size(), 1u);
}

TEST_F(EndTest, DefeatAndThePauseFlags)
{
    m_Battle->Defeat();
    EXPECT_TRUE(m_Battle->IsDefeated());
    EXPECT_EQ(m_Battle->state, 3);
    m_Battle->MarkPaused();
    EXPECT_TRUE(m_Battle->paused);
    m_Battle->MarkResumed();
    EXPECT_FALSE(m_Battle->paused);
    // There is no result to compare; the log must merely stay free of exceptions.
    m_Battle->ReserveHeap();
    EXPECT_FALSE(Log().Contains("Exception"));
}
} // namespace
} // namespace BattleRewards

// The class sits in an unnamed namespace, which this qualified name still reaches from the same
// source file, so the registration has to stay in it.
KELTO_REGISTER_CLASS(BattleRewards::RecordingCounter, "Assembly-CSharp", "Game.Tests", "RecordingCounter") {}
