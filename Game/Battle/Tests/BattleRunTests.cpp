// The main battle on the virtual clock: the opening banner holding the
// wave back, a mode-1 run through its stage lists, the continue deadline by
// real time, the end of the battle, and the wave run's releases, pauses and
// exits.
#include "Game/Battle/Tests/BattleRunTestFixture.h"

#include "Game/State/GameState.h"

#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Text/GUIElement.h"

#include <algorithm>

namespace BattleRun
{
namespace
{
using Game::GameState;
using KeltoEngine::GameObject;
using KeltoEngine::Time;

// Compares whole strings and ignores position, so it suits checks where the other recorded calls
// may differ. Tests that care about order or about extra calls compare the full list instead.
bool Has(const std::vector<std::string>& calls, const std::string& call)
{
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

// Helpers shared by the tests here. They bring a battle to a known point so that a test can count
// frames from there; a frame lasts 0.02 s, so 50 frames make a second.
class BattleRunLifecycleTest : public BattleRunTest
{
protected:
    // The current stage: one wave of two enemies spawning at 0 s.
    void UseOneWaveOfTwo()
    {
        // Filed under the stage that is current at the time of the call, so a test that changes
        // the place has to do so first. Both copies fall in the single wave, because the per-wave
        // figure of 0 sets no limit here.
        UseStages({{GameState::Statics().currentStage, Stage(1, 2, 4, 0, {{1, 2, 0}})}}, {{1, Record(1, 0, 0)}});
    }
    // A started battle of stage, the opening banner closed and acknowledged.
    Ref<TestBattle> StartedBattle()
    {
        // The first frame runs Start and puts the banner up. Closing it only takes effect at the
        // end of a frame, so a second frame is needed for the controller to notice. No enemy is
        // out on return; the first one can come in the next frame. The calls made so far are
        // dropped, so a test sees only its own.
        Ref<TestBattle> battle = NewBattle();
        Run(1);
        CloseBanner();
        Run(1);
        TakeCalls();
        return battle;
    }
    // Frames until the first enemy of the wave is out (at most 5 s).
    Ref<GameObject> ReleaseFirst()
    {
        // Stops in the very frame that brings an enemy out, which keeps later frame counts exact.
        // The limit turns a wave that never starts into a failed check instead of an endless loop.
        for (int32_t i = 0; i < 250 && ActiveEnemies() == 0; ++i)
            Run(1);
        // An EXPECT and not an ASSERT, since a fatal check cannot be used in a function that
        // returns a value.
        EXPECT_GT(ActiveEnemies(), 0);
        // Slot 0 is taken to be the first one out, so this is meant to be called before anything
        // in the current wave has been released.
        return m_Battle->waveEnemies[0];
    }
};

TEST_F(BattleRunLifecycleTest, TheFirstWaveWaitsForTheOpeningBannerToGo)
{
    UseStages({{1, Stage(1, 2, 4, 0, {{1, 2, 0}})}}, {{1, Record(1, 0, 0)}});
    Ref<TestBattle> battle = NewBattle();
    Run(1);
    ASSERT_TRUE(battle->banner);
    EXPECT_TRUE(battle->bannerShowing);
    EXPECT_EQ(battle->enemiesPending, 2);
    // The wave's objects are already made behind the banner; they are merely inactive, which is
    // why two are pending while none counts as active.
    EXPECT_EQ(battle->spawnedCount, 2);
    EXPECT_TRUE(Has(TakeCalls(), "player controls off"));

    // Two seconds with a spawn time of 0 would be ample to release both. The clock staying at
    // exactly 0 shows that the wave is held, not just slow.
    Run(100);
    EXPECT_EQ(ActiveEnemies(), 0);
    EXPECT_EQ(battle->waveClock, 0.0f);

    CloseBanner();
    EXPECT_EQ(ActiveEnemies(), 0);
    Run(1);
    EXPECT_FALSE(battle->bannerShowing);
    // The full list is compared, so handing back the controls must be the only thing recorded in
    // the frame that notices the banner has gone.
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"player controls on"});
    EXPECT_EQ(ActiveEnemies(), 0);
    // Spawn time 0: out on the first wave step; the second one frame later.
    Run(1);
    EXPECT_EQ(ActiveEnemies(), 1);
    Run(1);
    EXPECT_EQ(ActiveEnemies(), 2);
    EXPECT_EQ(battle->enemiesAlive, 2);
    EXPECT_EQ(battle->enemiesPending, 0);
    EXPECT_EQ(battle->waveText->get_text()->ToUtf8(), "WAVE 1");
    EXPECT_EQ(battle->waveEnemiesText->get_text()->ToUtf8(), "ENEMIES 2");

    // Made from the stage record and the enemy record.
    Ref<TestKind> kind = battle->waveEnemies[0]->GetComponent<TestKind>();
    ASSERT_TRUE(kind);
    EXPECT_EQ(kind->enemyCode, 1);
    EXPECT_GE(kind->spawnGroup, 1);
    EXPECT_LE(kind->spawnGroup, 3);
    Ref<TestHealth> health = battle->waveEnemies[0]->GetComponent<TestHealth>();
    // Health is 50 plus the code, so 51 for code 1; the attack of 5 is the same for each entry of
    // a test list.
    EXPECT_EQ(health->health, 51.0f);
    EXPECT_EQ(health->attack, 5);
}

TEST_F(BattleRunLifecycleTest, ThePanelButtonsWorkWhileTheOpeningBannerIsUp)
{
    UseOneWaveOfTwo();
    Ref<TestBattle> battle = NewBattle();
    battle->panelButtonTextures = Array<KeltoEngine::GUITexture>::New(1);
    // The button has to be in place before the first frame. It covers 0 to 100 both ways, so the
    // touch at 50, 50 lands in its middle.
    battle->panelButtonTextures[0] = MakeTexture("pause button", KeltoEngine::Rect(0, 0, 100, 100));
    Run(1);
    ASSERT_TRUE(battle->bannerShowing);
    TakeCalls();
    for (int32_t phase : {0, 3})
    {
        // The same touch is sent in two phases and Update is called by message after each, without
        // running a whole frame. The pair must give one panel call, not two.
        TouchFrame({{0, phase, 50, 50}});
        m_Player->SendMessage("Update"_s, KeltoEngine::SendMessageOptions::DontRequireReceiver);
    }
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"pause panel 1"});
    EXPECT_TRUE(battle->bannerShowing);
}

TEST_F(BattleRunLifecycleTest, AModeOneRunPlaysTheLastWaveOfEachStageListThenTheWholeFinalList)
{
    Place(1, 0, 0);
    // Two stages per chapter make columns 0 and 1 the ordinary lists and column 2 the final one.
    // The first two allow one enemy per wave for three waves, so reporting a single enemy is
    // enough to end any wave.
    GameState::Statics().stagesPerChapter = 2;
    UseStages({{0, Stage(3, 1, 2, 0, {{1, 3, 1}})},
               {1, Stage(3, 1, 2, 0, {{1, 3, 1}})},
               {2, Stage(2, 1, 2, 0, {{1, 2, 1}})}},
              {{1, Record(1, 0, 0)}});
    Ref<TestBattle> battle = StartedBattle();
    // One wave each from lists 0 and 1 plus both waves of list 2: 1 + 1 + 2 = 4.
    EXPECT_EQ(battle->runWaveTotal, 4);

    std::vector<std::string> waves;
    auto note = [&]() {
        // The list counter is already one past the list being played, hence the minus 1. The text
        // counts the wave in progress too, so it reads 1 before any enemy has been removed.
        waves.push_back("list " + std::to_string(battle->stageInRun - 1) + " wave " + std::to_string(battle->waveIndex) +
                        " done " + battle->runWavesText->get_text()->ToUtf8());
    };
    note();
    for (int32_t played = 0; played < 4 && !battle->battleOver; ++played)
    {
        Ref<GameObject> enemy = ReleaseFirst();
        // Read before the report, because a change in either value is what tells the loop below
        // that the run has moved on.
        const int32_t wave = battle->waveIndex, list = battle->stageInRun;
        battle->OnEnemyRemoved(enemy);
        // Waits at most five frames. An exit brings the next wave without the pause that follows a
        // kill, so a longer wait would hide a delay.
        for (int32_t i = 0; i < 5 && !battle->battleOver && battle->waveIndex == wave && battle->stageInRun == list; ++i)
            Run(1);
        // A new list takes one frame, its first wave the next.
        if (!battle->battleOver && battle->stageInRun != list)
            Run(1);
        if (!battle->battleOver)
            note();
    }
    // Lists 0 and 1 are entered at their wave 3, the last, while list 2 starts from wave 1 and is
    // played through.
    EXPECT_EQ(waves, (std::vector<std::string>{"list 0 wave 3 done 1", "list 1 wave 3 done 2",
                                               "list 2 wave 1 done 3", "list 2 wave 2 done 4"}));
    EXPECT_TRUE(battle->battleOver);
    EXPECT_EQ(battle->battleResult, 1);
    EXPECT_EQ(battle->runWavesLeft, 0);
    EXPECT_TRUE(Has(TakeCalls(), "finish battle cleared"));
}

// The run's length is read where the run modes need it, so the other modes
// never look at a chapter's final stage list.
TEST_F(BattleRunLifecycleTest, OnlyModeOneReadsTheFinalStageListForTheRunsLength)
{
    struct Case
    {
        int32_t mode, expectedTotal;
    };
    // Mode 1 expects ten stages of one wave each plus the two waves of the final list in column
    // 10. The other modes expect 0, meaning no run length is worked out.
    for (const Case& c : {Case{0, 0}, Case{2, 0}, Case{1, 10 + 2}})
    {
        SCOPED_TRACE(c.mode);
        Place(c.mode, 0, 0);
        std::map<int32_t, std::vector<int32_t>> lists = {{0, Stage(2, 1, 2, 0, {{1, 2, 1}})}};
        // The final list exists for mode 1 alone. Were another mode to read column 10, it would
        // find no list there, and the check of the log for an exception is meant to catch that.
        if (c.mode == 1)
            lists[10] = Stage(2, 1, 2, 0, {{1, 2, 1}});
        UseStages(lists, {{1, Record(1, 0, 0)}});
        Ref<TestBattle> battle = NewBattle();
        Run(1);
        EXPECT_FALSE(Log().Contains("Exception"));
        EXPECT_EQ(battle->runWaveTotal, c.expectedTotal);
        EXPECT_EQ(battle->spawnedCount, 1);
        // Destruction happens at the end of a frame, so one more frame clears this battle away
        // before the next case builds its own.
        KeltoEngine::Object::Destroy(m_Player);
        Run(1);
    }
}

TEST_F(BattleRunLifecycleTest, TheContinueOfferExpiresByRealTimeUnlessChosen)
{
    for (bool chosen : {false, true})
    {
        SCOPED_TRACE(chosen);
        UseOneWaveOfTwo();
        Ref<TestBattle> battle = StartedBattle();
        battle->state = 1;
        // The offer is opened by hand: state, deadline and pause are set directly. The deadline is
        // in real time, because the pause stops scaled time and a scaled deadline would never
        // come.
        battle->continueDeadline = Time::get_realtimeSinceStartup() + battle->continueSeconds;
        battle->SetPaused(true);
        if (chosen)
            battle->StopContinueCountdown();
        // Drops the player's pause call, so the lists below hold only what the deadline causes.
        TakeCalls();
        // 4.98 s of real time at time scale 0: still open.
        Run(249);
        EXPECT_EQ(Time::get_timeScale(), 0.0f);
        EXPECT_EQ(battle->state, 1);
        EXPECT_TRUE(TakeCalls().empty());
        // Two more frames bring real time to 5.02 s, just past the deadline. Together with the
        // 4.98 s check this pins the expiry to within two frames.
        Run(2);
        if (chosen)
        {
            // Ten more seconds show that the countdown was stopped for good and not merely put
            // off.
            Run(500);
            EXPECT_EQ(battle->state, 1);
            EXPECT_TRUE(TakeCalls().empty());
        }
        else
        {
            EXPECT_EQ(battle->state, 3);
            EXPECT_TRUE(battle->IsDefeated());
            // The order matters here: the defeat comes first, then the offer is hidden and the
            // player resumed, and the end of the battle starts last, with the time scale back at
            // 1.
            EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"defeat", "offer shown 0 0.00", "player paused 0",
                                                             "finish battle lost"}));
            EXPECT_EQ(Time::get_timeScale(), 1.0f);
        }
        KeltoEngine::Object::Destroy(m_Player);
        Run(1);
    }
}

TEST_F(BattleRunLifecycleTest, ABannerNeverDestroyedHoldsTheWaveAndTheStageScreen)
{
    UseOneWaveOfTwo();
    Ref<TestBattle> battle = NewBattle();
    Run(500);
    EXPECT_EQ(ActiveEnemies(), 0);
    // Started while the opening banner is still up, so the end steps have two things to wait for:
    // the delay and the banner.
    battle->StartCoroutine(battle->FinishBattle(false));
    TakeCalls();
    // Past the result delay, but the banner is still there.
    Run(250);
    EXPECT_TRUE(TakeCalls().empty());
    CloseBanner();
    Run(1);
    // The delay has long passed, so a single frame after the banner goes is enough. The controls
    // are not handed back on the way; the player is paused before the screen appears.
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"player paused 1", "screen shown 1", "unlock notice",
                                                     "prompt requested"}));
    EXPECT_TRUE(battle->paused);
    // Shown once: the pause stops the end steps.
    Run(50);
    EXPECT_TRUE(TakeCalls().empty());
}

TEST_F(BattleRunLifecycleTest, TheStageScreenWaitsTheResultDelayAndTheLastStagesClosingBanner)
{
    struct Case
    {
        int32_t chapter, stage;
        bool cleared, closingBanner;
    };
    const GameState::StaticFields& game = GameState::Statics();
    // The place counts from 0 and the last numbers from 1, hence the minus 1. Only clearing the
    // last stage of the last chapter brings a closing banner; losing it, or clearing the last
    // stage of chapter 0, does not.
    for (const Case& c : {Case{game.lastChapterNumber - 1, game.lastStageNumber - 1, true, true},
                          Case{game.lastChapterNumber - 1, game.lastStageNumber - 1, false, false},
                          Case{0, game.lastStageNumber - 1, true, false}})
    {
        SCOPED_TRACE(c.chapter);
        // Has to come before the stage list is set, since that list is filed under the current
        // stage.
        Place(0, c.chapter, c.stage);
        UseOneWaveOfTwo();
        Ref<TestBattle> battle = StartedBattle();
        battle->StartCoroutine(battle->FinishBattle(!c.cleared));
        TakeCalls();
        // 174 frames are 3.48 s and the two that follow make 3.52 s, one frame to either side of
        // the delay.
        Run(174);
        EXPECT_TRUE(TakeCalls().empty()) << "within the 3.5 s result delay";
        Run(2);
        if (c.closingBanner)
        {
            EXPECT_TRUE(battle->finalBannerShown);
            EXPECT_EQ(TakeCalls(), std::vector<std::string>{"player controls off"});
            // A further second passes without the screen, so it is the closing banner that holds
            // it back and not a second delay.
            Run(50);
            EXPECT_TRUE(TakeCalls().empty());
            CloseBanner();
            Run(1);
        }
        EXPECT_TRUE(Has(TakeCalls(), "screen shown 1"));
        KeltoEngine::Object::Destroy(m_Player);
        Run(1);
    }
}

// Adds nothing of its own; it gives the wave tests a suite name while keeping the helpers above.
class WaveRunTest : public BattleRunLifecycleTest
{
};

TEST_F(WaveRunTest, AnEmptyWaveEndsAtOnceAndTheNextFollowsAfterThePause)
{
    // Three waves but one enemy: waves 2 and 3 have nothing to release.
    UseStages({{1, Stage(3, 1, 2, 0, {{1, 1, 1}})}}, {{1, Record(1, 0, 0)}});
    Ref<TestBattle> battle = StartedBattle();
    EXPECT_EQ(battle->stageEnemiesLeft, 1);
    EXPECT_EQ(battle->stageEnemiesText->get_text()->ToUtf8(), "1");
    Ref<GameObject> enemy = ReleaseFirst();
    battle->OnEnemyRemoved(enemy);
    EXPECT_EQ(battle->stageEnemiesText->get_text()->ToUtf8(), "0");
    // The exit leads to wave 2 in the next frame. That wave has nothing to release, yet wave 3 is
    // still held back by the pause.
    Run(1);
    EXPECT_EQ(battle->waveIndex, 2);
    EXPECT_EQ(battle->enemiesPending, 0);
    // Then the usual pause: a little over 2 s of frames.
    Run(95);
    EXPECT_EQ(battle->waveIndex, 2);
    // 95 frames are 1.90 s and 105 are 2.10 s, so the change must fall between the two.
    Run(10);
    EXPECT_EQ(battle->waveIndex, 3);
}

TEST_F(WaveRunTest, AnExitStartsTheNextWaveAtOnceAKillAfterThePause)
{
    struct Case
    {
        bool killed;
        int32_t framesToNextWave;
    };
    // One enemy per wave, so the single report ends wave 1. After a kill the 102 frames are 2.04
    // s, the pause of a little over two seconds; after an exit there is none.
    for (const Case& c : {Case{false, 1}, Case{true, 102}})
    {
        SCOPED_TRACE(c.killed);
        UseStages({{1, Stage(2, 1, 2, 0, {{1, 2, 1}})}}, {{1, Record(1, 0, 0)}});
        Ref<TestBattle> battle = StartedBattle();
        Ref<GameObject> enemy = ReleaseFirst();
        if (c.killed)
            battle->OnEnemyKilled(enemy, true, true, false, false, false);
        else
            battle->OnEnemyRemoved(enemy);
        int32_t frames = 0;
        // The limit of 200 frames keeps a wave that never comes from hanging the test; the check
        // on the wave number then fails.
        while (battle->waveIndex == 1 && frames < 200)
        {
            Run(1);
            ++frames;
        }
        EXPECT_EQ(battle->waveIndex, 2);
        EXPECT_EQ(frames, c.framesToNextWave);
        KeltoEngine::Object::Destroy(m_Player);
        Run(1);
    }
}

// Only a released enemy of the wave that has not been counted yet counts
// down: a report for any other object leaves the wave running.
TEST_F(WaveRunTest, AReportForAnEnemyNotOutInTheWaveCountsNothing)
{
    UseStages({{1, Stage(2, 1, 3, 5, {{1, 4, 0}})}}, {{1, Record(1, 0, 0)}});
    Ref<TestBattle> battle = StartedBattle();
    // Needed for the next steps: with fewer than two objects the last slot would be the first
    // enemy itself and the test would prove nothing.
    ASSERT_GE(battle->spawnedCount, 2);
    Ref<GameObject> first = ReleaseFirst();
    Ref<GameObject> waiting = battle->waveEnemies[battle->spawnedCount - 1];
    ASSERT_FALSE(waiting->get_activeSelf());
    Ref<GameObject> stranger = NewObject("stranger", KeltoEngine::Vector3(0, 0, 0), {});

    battle->OnEnemyRemoved(first);
    // Taken after the first, valid report, so the loop starts from counts that already include it.
    const int32_t alive = battle->enemiesAlive, left = battle->waveEnemiesLeft, stageLeft = battle->stageEnemiesLeft;
    // The four cases are an enemy already counted, one made but not yet released, an object
    // foreign to the wave, and null. Each goes through both the exit and the kill report.
    for (const Ref<GameObject>& report : {first, waiting, stranger, Ref<GameObject>()})
    {
        battle->OnEnemyRemoved(report);
        battle->OnEnemyKilled(report, true, false, false, false, false);
    }
    EXPECT_EQ(battle->enemiesAlive, alive);
    EXPECT_EQ(battle->waveEnemiesLeft, left);
    EXPECT_EQ(battle->stageEnemiesLeft, stageLeft);
    Run(10);
    EXPECT_EQ(battle->waveIndex, 1);
    // Enemies remain, so staying on wave 1 is the right outcome and not a wave end that was
    // missed.
    EXPECT_GT(battle->enemiesAlive + battle->enemiesPending, 0);
}

TEST_F(WaveRunTest, AnEnemyOutWhileTheEnemyEffectRunsGetsItsRemainingSeconds)
{
    UseOneWaveOfTwo();
    Ref<TestBattle> battle = StartedBattle();
    battle->enemyEffectActive = true;
    battle->enemyEffectDuration = 10.0f;
    battle->enemyEffectElapsed = 6.0f;
    Run(1);
    // The effect's clock moves on before the release: 6.00 + 0.02 = 6.02 s elapsed, which leaves
    // 3.98 of 10 s. One pulse only, because a single enemy comes out per frame.
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"pulse 3.98"});
}

} // namespace
} // namespace BattleRun
