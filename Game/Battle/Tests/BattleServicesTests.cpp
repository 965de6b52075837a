// The main battle controller's shared services (caps by quality, pause and
// slow motion, panels, clean-up) and its tutorial and continue.
#include "Game/Battle/Tests/BattleRunTestFixture.h"

#include "Game/Battle/Dialogs/FadePanel.h"
#include "Game/Battle/Hits/DebrisCapList.h"
#include "Game/Battle/Hits/EffectCapList.h"
#include "Game/Battle/Hits/ImpactCapList.h"
#include "Game/Battle/Hits/ImpactEffects.h"
#include "Game/Battle/Hits/RespawnQueue.h"
#include "Game/Battle/StageNumberLabel.h"
#include "Game/Effects/Audio/SoundManager.h"
#include "Game/Enemies/SpawnPoint.h"
#include "Game/State/GameState.h"

#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/Collections/Hashtable.h"

namespace BattleRun
{
namespace
{
using Game::GameState;
using KeltoEngine::GameObject;
using KeltoEngine::Time;
using KeltoEngine::Vector3;

// A sixteenth of a second is exact in binary, so adding it up gives no rounding error and the
// tutorial's waits can be checked to the frame.
constexpr float kSixteenth = 0.0625f;

// Shared by the service tests and, through TutorialTest, by the tutorial ones, which all want
// enemies already on the field.
class BattleServicesTest : public BattleRunTest
{
protected:
    // A started battle of one wave of three enemies out at 0 s, the banner
    // gone and the enemies out.
    Ref<TestBattle> BattleWithThreeOut()
    {
        UseStages({{GameState::Statics().currentStage, Stage(1, 1, 3, 0, {{1, 3, 0}})}}, {{1, Record(1, 0, 0)}});
        Ref<TestBattle> battle = NewBattle();
        Run(1);
        CloseBanner();
        // One frame to notice that the banner has gone, then one for each of the three enemies, as
        // they come out one per frame.
        Run(4);
        EXPECT_EQ(ActiveEnemies(), 3);
        TakeCalls();
        return battle;
    }
};

TEST_F(BattleServicesTest, CapsFollowTheQualityLevelAndThePlayerIsToldLast)
{
    struct Case
    {
        int32_t level, debris, respawn, impacts, effects, sounds;
        bool costlyEffects;
    };
    Ref<TestBattle> battle = BareBattle();
    // The bare battle has not been started, so the player that the caps are reported to is set by
    // hand.
    battle->player = m_Player->GetComponent<TestPlayer>();
    Ref<Game::ImpactEffects> impact = m_Player->AddComponent<Game::ImpactEffects>();
    // Each level differs from the one before, so every case really applies its caps; repeating a
    // level is tested on its own below.
    for (const Case& c : {Case{2, 5, 5, 10, 40, 8, true}, Case{1, 3, 3, 6, 20, 4, true}, Case{0, 2, 2, 4, 5, 1, false}})
    {
        SCOPED_TRACE(c.level);
        GameState::Statics().settings[3] = c.level;
        battle->SetupCaps();
        EXPECT_EQ(battle->appliedQuality, c.level);
        EXPECT_EQ(Game::DebrisCapList::Statics().instance->capacity, c.debris);
        EXPECT_EQ(Game::RespawnQueue::Statics().instance->capacity, c.respawn);
        EXPECT_EQ(Game::ImpactCapList::Statics().instance->capacity, c.impacts);
        EXPECT_EQ(Game::EffectCapList::Statics().instance->capacity, c.effects);
        // The recorded text carries the caps as they stood when the player was told. The new
        // numbers in it prove that the caps are set first and the player is informed afterwards.
        EXPECT_EQ(TakeCalls(), std::vector<std::string>{"player quality, debris " + std::to_string(c.debris) +
                                                        " sounds " + std::to_string(c.sounds)});
        // The first five effect kinds go at level 0; the other three stay.
        for (bool on : {impact->useSurfaceEffect1, impact->useSurfaceEffect2, impact->useSurfaceEffect3,
                        impact->useSurfaceEffect4, impact->useMarks})
            EXPECT_EQ(on, c.costlyEffects);
    }
    // The same level again only refreshes the player.
    const bool rest[] = {impact->useSurfaceEffects5To7, impact->useSurfaceEffect8, impact->useSurfaceEffect9};
    // A marker value that no level uses. Applying level 0 again would put 2 back, so a 9 that
    // survives shows that the caps were skipped, while the player is still told.
    Game::DebrisCapList::Statics().instance->capacity = 9;
    battle->SetupCaps();
    EXPECT_EQ(Game::DebrisCapList::Statics().instance->capacity, 9);
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"player quality, debris 9 sounds 1"});
    EXPECT_EQ(impact->useSurfaceEffects5To7, rest[0]);
    EXPECT_EQ(impact->useSurfaceEffect8, rest[1]);
    EXPECT_EQ(impact->useSurfaceEffect9, rest[2]);
}

TEST_F(BattleServicesTest, APauseStopsTimeThePlayerAndTheEnemiesAndSlowMotionComesBackAtItsScale)
{
    Ref<TestBattle> battle = BattleWithThreeOut();
    for (int32_t i = 0; i < 3; ++i)
        SetTag(battle->waveEnemies[i], 22);
    // Slow motion is switched on through its fields, as if already running when the pause comes.
    battle->slowMotionActive = true;
    battle->slowMotionElapsed = 0;
    battle->slowMotionDuration = 12.0f;
    battle->SetPaused(true);
    EXPECT_TRUE(battle->paused);
    EXPECT_EQ(Time::get_timeScale(), 0.0f);
    EXPECT_TRUE(battle->waveEnemies[2]->GetComponent<TestKind>()->paused);
    battle->SetPaused(false);
    EXPECT_FALSE(battle->waveEnemies[2]->GetComponent<TestKind>()->paused);
    // The resume goes back to the slow scale and not to 1, because the slow motion has not run
    // out.
    EXPECT_FLOAT_EQ(Time::get_timeScale(), 0.4f);
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"player paused 1", "player paused 0"}));
    // It ends by its own timer, on real seconds.
    Run(599);
    EXPECT_TRUE(battle->slowMotionActive);
    Run(2);
    EXPECT_FALSE(battle->slowMotionActive);
    EXPECT_EQ(Time::get_timeScale(), 1.0f);
    // The timed effects count real seconds even while something else holds
    // the time scale at 0 without pausing the battle.
    battle->invulnerable = true;
    battle->invulnerableElapsed = 0;
    battle->invulnerableDuration = 1.0f;
    Time::set_timeScale(0.0f);
    // The same check at time scale 0: 0.98 s is still within the one second, 1.02 s is past it.
    // Scaled time would not have moved at all.
    Run(49);
    EXPECT_TRUE(battle->invulnerable);
    Run(2);
    EXPECT_FALSE(battle->invulnerable);
    Time::set_timeScale(1.0f);
    // A panel on screen keeps the player's input off through a resume.
    battle->ShowPanel(2);
    TakeCalls();
    battle->SetPaused(false);
    EXPECT_TRUE(TakeCalls().empty());
}

TEST_F(BattleServicesTest, APanelIndexAtThePrefabCountChangesNothing)
{
    Ref<TestBattle> battle = BattleWithThreeOut();
    EXPECT_FALSE(battle->banner);
    battle->ShowPanel(2);
    Ref<GameObject> shown = battle->banner;
    ASSERT_TRUE(shown);
    EXPECT_TRUE(battle->bannerShowing);
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"player controls off"});
    // Cleared by hand although the panel is still there, so that a call which wrongly went through
    // would show by setting it again.
    battle->bannerShowing = false;
    // There are five prefabs, numbered 0 to 4, so 5 is the first index past the end and -1 the
    // last one before the start.
    for (int32_t index : {5, -1})
    {
        battle->ShowPanel(index);
        EXPECT_EQ(battle->banner.Get(), shown.Get());
        EXPECT_FALSE(battle->bannerShowing);
    }
    EXPECT_TRUE(TakeCalls().empty());
    // The first panel shows only its root at first; the next replaces it.
    battle->OpenFirstPanel();
    Run(1);
    // A reference to a destroyed object tests as false. The frame in between is needed, as the old
    // panel goes only at the end of it.
    EXPECT_FALSE(shown);
    EXPECT_TRUE(battle->banner->get_activeSelf());
    battle->CloseCurrentPanel();
    Run(1);
    EXPECT_FALSE(battle->banner);
}

TEST_F(BattleServicesTest, TheFirstPanelOfModeZeroShowsTheStageAndTheTutorialsPanelStandsInForIt)
{
    // Chapter and stage count from 0 here and from 1 on the label, so 2 and 4 must read 3 and 5.
    Place(0, 2, 4);
    UseStages({{4, Stage(1, 1, 3, 0, {{1, 3, 0}})}}, {{1, Record(1, 0, 0)}});
    Ref<TestBattle> battle = NewBattle();
    Ref<Game::StageNumberLabel> labels[2];
    for (int32_t i = 0; i < 2; ++i)
    {
        // Both prefabs get a label before the first frame, since that is when the first panel
        // opens. The second label is there to show that it stays empty.
        labels[i] = battle->bannerPrefabs[i]->AddComponent<Game::StageNumberLabel>();
        labels[i]->chapterText = MakeText("chapter");
        labels[i]->stageText = MakeText("stage");
    }
    Run(1);
    EXPECT_EQ(labels[0]->chapterText->get_text()->ToUtf8(), "3");
    EXPECT_EQ(labels[0]->stageText->get_text()->ToUtf8(), "5");
    EXPECT_TRUE(battle->banner->get_activeSelf());

    battle->tutorialStep = 0;
    battle->ShowPanel(0);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix
    // and leaves room for whatever follows the prefab's name.
    EXPECT_EQ(battle->banner->get_name()->ToUtf8().rfind("panel 1", 0), 0u);
    EXPECT_EQ(labels[1]->chapterText->get_text()->ToUtf8(), "");
}

TEST_F(BattleServicesTest, LeavingTheSceneEmptiesTheRegistriesAndRestoresTheTimeScale)
{
    Ref<TestBattle> battle = BattleWithThreeOut();
    EXPECT_GT(Game::SpawnPoint::Statics().groupsByCode->get_Count(), 0);
    // Moved away from 1 on purpose; otherwise the check that the scale is restored would pass
    // without anything being done.
    Time::set_timeScale(0.4f);
    KeltoEngine::Object::Destroy(m_Player);
    Frame(kFrame, {});
    EXPECT_EQ(Game::SpawnPoint::Statics().groupsByCode->get_Count(), 0);
    EXPECT_EQ(Time::get_timeScale(), 1.0f);
    // The reference still holds the controller after its object has gone, so it can be asked once
    // more.
    EXPECT_EQ(battle->GetFactor(), 1.0f);
}

// Records the scene a fade is asked to load.
class TestFade : public Game::FadePanel
{
    KELTO_MANAGED_CLASS(TestFade, Game::FadePanel)

public:
    void LoadSceneDelayed(Ref<System::String> sceneName, float delay) override
    {
        // The delay is cut to four characters: 0.5 becomes 0.500000 and then 0.50, the form the
        // expected call uses.
        Calls().push_back("fade to " + sceneName->ToUtf8() + " after " + std::to_string(delay).substr(0, 4));
    }
};

class TutorialTest : public BattleServicesTest
{
protected:
    void SetUp() override
    {
        // The base goes first because it sets the place; the chapter's scene name read below
        // depends on it.
        BattleServicesTest::SetUp();
        GameState::StaticFields& game = GameState::Statics();
        m_Progress = game.progressValues[0];
        // The game state's object, not woken, with a recording fade panel.
        Ref<GameObject> state = NewObject("Game State", Vector3(0, 0, 0), {});
        // Switched off before the component is added, since adding one to an active object would
        // wake it at once.
        state->SetActive(false);
        game.instance = state->AddComponent<GameState>();
        game.instance->fadePanel = state->AddComponent<TestFade>();
        m_Chapter = game.sceneNamesByMode[0][game.chapterByMode[0]]->ToUtf8();
    }
    void TearDown() override
    {
        GameState::StaticFields& game = GameState::Statics();
        // Undone before the base cleans up. The progress value has to go back because finishing
        // the tutorial writes it, and the instance is cleared so that it does not outlive the
        // object it refers to.
        game.progressValues[0] = m_Progress;
        game.instance = nullptr;
        BattleServicesTest::TearDown();
    }
    // The battle with three enemies out at x 3, -1 and 1, the first one
    // seen, and a guide.
    Ref<TestBattle> TutorialBattle()
    {
        Ref<TestBattle> battle = BattleWithThreeOut();
        // Three different places, so the position in the pointer call tells which enemy was
        // picked: the second, at x -1.
        const float xs[] = {3, -1, 1};
        for (int32_t i = 0; i < 3; ++i)
            battle->waveEnemies[i]->get_transform()->set_position(Vector3(xs[i], 0, 5));
        // Set by hand, as the test kind never works out its own visibility; while the first enemy
        // is unseen, step 5 does not begin its wait.
        battle->waveEnemies[0]->GetComponent<TestKind>()->visible = true;
        battle->tutorialGuide = NewObject("Guide", Vector3(0, 0, 0), {})->AddComponent<TestGuide>();
        return battle;
    }
    int32_t m_Progress = 0;
    std::string m_Chapter;
};

// The waits are strict: 32 frames add up to exactly 2 s, which is not yet over, so those steps act
// in frame 33. In the same way 48 frames are exactly 3 s and the step acts in frame 49.
TEST_F(TutorialTest, EachOddStepActsWhenItsWaitIsStrictlyOver)
{
    struct Case
    {
        int32_t step, frames, next;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {1, 2, 2, {"next message"}},
        {3, 1, 4, {"next message", "hint 1 on"}},
        {5, 33, 6, {"hint 1 off", "hint 4 on", "pointer shown (-1.00, 0.00, 5.00)"}},
        {7, 33, 8, {"hint 4 off", "pointer hidden (0.00, 0.00, 0.00)", "next message"}},
        {9, 1, 10, {"next message", "hint 5 on"}},
        {11, 33, 12, {"hint 5 off", "hint 2 on"}},
        {13, 1, 14, {"hint 2 off", "hint 3 on"}},
        {15, 49, 16, {"hint 3 off", "next message"}},
        {17, 1, 19, {"next message", "fade to " + m_Chapter + " after 0.50"}},
    };
    Ref<TestBattle> battle = TutorialBattle();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.step);
        // Step and timer are set for each case, so no case depends on time left over from the one
        // before.
        battle->tutorialStep = c.step;
        battle->tutorialTimer = 0;
        TakeCalls();
        int32_t frames = 0;
        while (battle->tutorialStep == c.step && frames < 100)
        {
            Run(1, kSixteenth);
            ++frames;
        }
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(battle->tutorialStep, c.next);
        EXPECT_EQ(TakeCalls(), c.calls);
        // An even step waits for the player; a dismissed prompt ends it.
        if (c.next % 2 == 0)
        {
            Run(3, kSixteenth);
            EXPECT_EQ(battle->tutorialStep, c.next);
            battle->AdvanceTutorialStep();
            EXPECT_EQ(battle->tutorialStep, c.next + 1);
            battle->AdvanceTutorialStep();
            EXPECT_EQ(battle->tutorialStep, c.next + 1);
        }
    }
    // The last step finished the tutorial: saved and over.
    EXPECT_EQ(battle->stats->firstStageRunsLeft, 0);
    EXPECT_EQ(GameState::Statics().progressValues[0], 1);
    battle->AdvanceTutorialStep();
    EXPECT_EQ(battle->tutorialStep, 19);
}

TEST_F(TutorialTest, WithoutAGuideOrASeenFirstEnemyNothingMoves)
{
    Ref<TestBattle> battle = TutorialBattle();
    battle->waveEnemies[0]->GetComponent<TestKind>()->visible = false;
    battle->tutorialStep = 5;
    // 60 frames are 3.75 s, well past the 2 s this step would take, so only the unseen enemy can
    // be holding it. The second timer runs on regardless.
    Run(60, kSixteenth);
    EXPECT_EQ(battle->tutorialStep, 5);
    EXPECT_EQ(battle->tutorialTimer, 0.0f);
    EXPECT_GT(battle->tutorialTimer2, 0.0f);

    battle->tutorialGuide = nullptr;
    // Reset after the first half, so that a 0 at the end means it stood still without a guide.
    // Step 1 would otherwise be over after two frames.
    battle->tutorialTimer2 = 0;
    battle->tutorialStep = 1;
    Run(60, kSixteenth);
    EXPECT_EQ(battle->tutorialStep, 1);
    EXPECT_EQ(battle->tutorialTimer, 0.0f);
    EXPECT_EQ(battle->tutorialTimer2, 0.0f);
    EXPECT_TRUE(TakeCalls().empty());
}

TEST_F(BattleServicesTest, AContinueRestoresThePlayerAndChargesOnlyWhenPaid)
{
    for (bool paid : {false, true})
    {
        SCOPED_TRACE(paid);
        Ref<TestBattle> battle = BattleWithThreeOut();
        Ref<Game::PlayerProfile> profile = battle->stats;
        // The paid round must leave 60, a charge of 40; the free round must leave all 100.
        profile->currency = 100;
        profile->health = 0;
        battle->state = 1;
        battle->SetPaused(true);
        TakeCalls();
        battle->Continue(paid);
        EXPECT_EQ(battle->state, 0);
        EXPECT_EQ(profile->currency, paid ? 60 : 100);
        EXPECT_EQ(profile->health, Game::PlayerProfile::Statics().maxHealth);
        EXPECT_EQ(battle->invulnerableDuration, 3.0f);
        EXPECT_FALSE(battle->paused);
        // The player is resumed last, after the offer is hidden and all three slots are refilled.
        // The pause call from the set-up was dropped beforehand.
        EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"offer shown 0 0.00", "floating 6 0", "floating 5 0",
                                                         "refill 0", "refill 1", "refill 2", "player paused 0"}));
        // No frame has run since the call, so the life text must be written during the continue
        // itself.
        EXPECT_EQ(battle->lifeText->get_text()->ToUtf8(),
                  std::to_string(static_cast<int32_t>(Game::PlayerProfile::Statics().maxHealth)));
        KeltoEngine::Object::Destroy(m_Player);
        Run(1);
    }
}
} // namespace
} // namespace BattleRun

// Placed outside the namespaces, so the class is named in full; it adds no fields to its base, and
// the body is empty.
KELTO_REGISTER_CLASS(BattleRun::TestFade, "Assembly-CSharp", "Game.Tests", "TestFade") {}
