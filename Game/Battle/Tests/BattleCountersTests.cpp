// The main controller's shot counters and HUD texts, the start-up texts and
// gauges, and the damage the player takes.
#include "Game/Battle/Tests/BattleRewardsFixture.h"

#include "Game/Battle/BattleHudTexts.h"
#include "Game/Battle/RendererBlink.h"
#include "Game/State/GameState.h"

#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"

namespace BattleRewards
{
namespace
{
using Game::GameState;
using Game::RendererBlink;

// These tests call the main controller's counting, text and damage methods directly, with no frame
// run in between, and compare the stats with what the HUD texts and the recorded gauge and panel
// calls show. The first fixture adds the shot, hit, accuracy and bonus texts for the counter
// tests, while the damage tests use the base fixture's life texts. Several tests write a marker
// text or a wrong field value first, so that both a missing write and an unwanted one can be seen.
class CounterTest : public BattleRewardsTest
{
protected:
    void SetUp() override
    {
        BattleRewardsTest::SetUp();
        m_Battle->shotsText = NewHudText("Shots");
        m_Battle->hitsText = NewHudText("Hits");
        m_Battle->accuracyText = NewHudText("Accuracy");
        m_Battle->bonusCountText = NewHudText("Bonus");
    }
    void Shoot(bool hit)
    {
        // The shot is counted before its result, because the accuracy divides hits by shots: a
        // first hit reads 1 of 1.
        m_Battle->OnShotFired();
        m_Battle->OnShotResult(hit);
    }
};

TEST_F(CounterTest, AccuracyIsTheTruncatedWholePercent)
{
    // With no shots there is nothing to divide by, so the result must leave the texts as they are.
    m_Battle->OnShotResult(false);
    EXPECT_EQ(TextOf(m_Battle->accuracyText), "") << "no shot yet: no text changes";
    EXPECT_EQ(TextOf(m_Battle->hitsText), "");

    // 7 hits in 9 shots are 77.8 percent, shown as 77 and not rounded to 78. The hits run 2, 3 and
    // 2 between the misses, so the best streak is 3 and the current one 2.
    const bool kShots[] = {true, true, false, true, true, true, false, true, true};
    for (bool hit : kShots)
        Shoot(hit);
    EXPECT_EQ(TextOf(m_Battle->shotsText), "Shots 9");
    EXPECT_EQ(TextOf(m_Battle->hitsText), "Hits 7");
    EXPECT_EQ(TextOf(m_Battle->accuracyText), "Accuracy 77%");
    EXPECT_EQ(m_Stats->bestHitStreak, 3);
    EXPECT_EQ(m_Stats->hitStreak, 2);
}

TEST_F(CounterTest, AMissResetsTheStreakOnly)
{
    Shoot(true);
    Shoot(true);
    // A marker: a miss must not write the hits text, even with the number unchanged.
    m_Battle->hitsText->set_text("kept"_s);
    // Only the result is reported here, not a shot, so the count stays at 2 of 2 and the accuracy
    // at 100%.
    m_Battle->OnShotResult(false);
    EXPECT_EQ(m_Stats->hitStreak, 0);
    EXPECT_EQ(m_Stats->bestHitStreak, 2);
    EXPECT_EQ(m_Stats->hitCount, 2);
    EXPECT_EQ(TextOf(m_Battle->hitsText), "kept");
    EXPECT_EQ(TextOf(m_Battle->accuracyText), "Accuracy 100%");
}

TEST_F(CounterTest, TheBonusCountRefreshesItsOneText)
{
    m_Battle->AddBonusCount();
    m_Battle->AddBonusCount();
    EXPECT_EQ(m_Stats->specialCount, 2);
    EXPECT_EQ(TextOf(m_Battle->bonusCountText), "Bonus 2");
    EXPECT_EQ(TextOf(m_Battle->hitsText), "");
    // Without its text the count still goes on.
    m_Battle->bonusCountText = nullptr;
    m_Battle->AddBonusCount();
    EXPECT_EQ(m_Stats->specialCount, 3);
}

TEST_F(CounterTest, TheStartUpTextsAndGaugesComeFromTheCounts)
{
    // Puts a text and its gauge side by side under one parent. The test never assigns the gauges
    // to the controller: RefreshTexts has to find each from its text's group, as the lifeGauge
    // check below shows.
    auto grouped = [this](const char* text, const char* gauge) {
        Ref<GameObject> group = NewObject((std::string(text) + " group").c_str(), Vector3(0, 0, 0), {});
        Ref<KeltoEngine::GUIText> label = NewHudText(text);
        label->get_transform()->set_parent(group->get_transform());
        Ref<GameObject> bar = NewObject(gauge, Vector3(0, 0, 0), {});
        bar->AddComponent<RecordingGauge>();
        bar->get_transform()->set_parent(group->get_transform());
        return label;
    };
    m_Battle->lifeText = grouped("Life", "life bar");
    m_Battle->lifeText2 = grouped("Armour", "armour bar");
    m_Battle->stageEnemiesText = grouped("Stage enemies", "enemies bar");
    m_Battle->runWavesText = NewHudText("Run waves");
    m_Battle->waveText = NewHudText("Wave");
    m_Battle->waveEnemiesText = NewHudText("Wave enemies");
    m_Stats->health = 64.0f;
    m_Stats->armor = 0.0f;
    // 3 hits of 4 shots give the 75% expected below.
    m_Stats->shotCount = 4;
    m_Stats->hitCount = 3;
    m_Battle->waveIndex = 2;
    m_Battle->waveEnemiesLeft = 6;
    m_Battle->stageEnemiesLeft = 30;
    m_Battle->RefreshTexts();

    EXPECT_EQ(TextOf(m_Battle->lifeText), "64");
    EXPECT_EQ(TextOf(m_Battle->lifeText2), "0");
    EXPECT_EQ(TextOf(m_Battle->waveText), "Wave 2");
    EXPECT_EQ(TextOf(m_Battle->waveEnemiesText), "Enemies 6");
    EXPECT_EQ(TextOf(m_Battle->shotsText), "Shots 4");
    EXPECT_EQ(TextOf(m_Battle->hitsText), "Hits 3");
    EXPECT_EQ(TextOf(m_Battle->accuracyText), "Accuracy 75%");
    EXPECT_EQ(TextOf(m_Battle->bonusCountText), "Bonus 0");
    // Each call carries a value and its maximum. Life is 64 of 100, while the stage's enemies
    // start full, the 30 left being the maximum too. Armour of 0 gives 0 of 0, so a gauge must
    // cope with a zero maximum.
    EXPECT_EQ(CallsOf("gauge"), (std::vector<std::string>{"gauge life bar 64.00 of 100.00", "gauge armour bar 0.00 of 0.00",
                                                         "gauge enemies bar 30.00 of 30.00"}));
    EXPECT_EQ(m_Battle->lifeGauge->get_gameObject()->get_name()->ToUtf8(), "life bar");
    EXPECT_EQ(CallsOf("progress text").size(), 1u);
    EXPECT_TRUE(m_Battle->stageEnemiesText->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(m_Battle->runWavesText->get_gameObject()->get_activeSelf());
    // Switched on by hand, so that the next refresh has something to hide.
    m_Battle->popupTemplateB->get_gameObject()->SetActive(true);
    m_Battle->RefreshTexts();
    EXPECT_FALSE(m_Battle->popupTemplateB->get_gameObject()->get_activeSelf()) << "the templates stay hidden";

    // The mode decides which of two texts is shown: the stage's enemies before this change, the
    // run's waves in mode 1. One refresh has to switch both.
    GameState::Statics().currentMode = 1;
    m_Battle->RefreshTexts();
    EXPECT_FALSE(m_Battle->stageEnemiesText->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(m_Battle->runWavesText->get_gameObject()->get_activeSelf());
}

class DamageTest : public BattleRewardsTest
{
};

TEST_F(DamageTest, DamageIsIgnoredWhenOverInvulnerableOrSwitchedOff)
{
    const struct
    {
        const char* name;
        // Each case turns on one switch alone, so each must be enough to stop the damage. The loop
        // writes all three every time, which clears the one from the case before.
        bool over, invulnerable, debugSwitch;
    } kCases[] = {
        {"battle over", true, false, false},
        {"invulnerable", false, true, false},
        {"debug switch", false, false, true},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        m_Battle->battleOver = c.over;
        m_Battle->invulnerable = c.invulnerable;
        GameState::Statics().debugToggleE = c.debugSwitch;
        m_Battle->lifeText->set_text("as before"_s);
        // 500 is far more than the 100 life, so damage that got through could not go unnoticed.
        m_Battle->TakeDamage(500.0f);
        EXPECT_EQ(m_Stats->health, 100.0f);
        EXPECT_EQ(m_Stats->damageTaken, 0.0f);
        EXPECT_EQ(TextOf(m_Battle->lifeText), "as before");
        EXPECT_FALSE(RendererBlink::Statics().flashing);
        EXPECT_EQ(m_Battle->state, 0);
    }
}

TEST_F(DamageTest, AHitLowersTheLifeFlashesAndUpdatesTextsAndGauges)
{
    m_Battle->lifeGauge = NewObject("life bar", Vector3(0, 0, 0), {})->AddComponent<RecordingGauge>();
    m_Battle->lifeGauge2 = NewObject("armour bar", Vector3(0, 0, 0), {})->AddComponent<RecordingGauge>();
    m_Battle->TakeDamage(30.0f);
    EXPECT_EQ(m_Stats->health, 70.0f);
    EXPECT_TRUE(RendererBlink::Statics().flashing);
    EXPECT_EQ(TextOf(m_Battle->lifeText), "70");
    EXPECT_EQ(TextOf(m_Battle->lifeText2), "0");
    // A hit sends the gauges the new value without a maximum, unlike the start-up refresh. The
    // armour gauge is updated even though the armour stays at 0.
    EXPECT_EQ(CallsOf("gauge"), (std::vector<std::string>{"gauge life bar 70.00", "gauge armour bar 0.00"}));
    EXPECT_EQ(m_Battle->state, 0);
    EXPECT_FALSE(m_Battle->battleOver);
}

TEST_F(DamageTest, LethalDamageOpensTheOfferWhenAffordableElseLosesTheBattle)
{
    for (bool affordable : {true, false})
    {
        SCOPED_TRACE(affordable);
        Calls().clear();
        // Fresh stats for each round, as the first round empties the life. The controller holds
        // its own reference, so it must be given the new object too.
        m_Stats = New<Game::PlayerProfile>();
        m_Stats->health = 20.0f;
        m_Battle->stats = m_Stats;
        m_Battle->battleOver = false;
        m_Battle->state = 0;
        // Set to the opposite of what is expected: opening the offer must clear an earlier choice
        // and move the slow motion to its end.
        m_Battle->continueChosen = true;
        m_Battle->slowMotionElapsed = 1.0f;
        // The flag is static and stays set from the round before, so it is cleared for the check
        // to mean anything.
        RendererBlink::Statics().flashing = false;
        m_ContinuePanel->affordable = affordable;
        // Taken just before the hit, with no frame in between, so the deadline can be compared
        // with this time plus 5 seconds.
        const float now = KeltoEngine::Time::get_realtimeSinceStartup();

        m_Battle->TakeDamage(25.0f);
        EXPECT_TRUE(RendererBlink::Statics().flashing) << "the flash in the same call";
        // 20 less 25 would be -5, but the text stops at 0.
        EXPECT_EQ(TextOf(m_Battle->lifeText), "0") << "the emptied life";
        if (affordable)
        {
            EXPECT_EQ(m_Battle->state, 1);
            EXPECT_FALSE(m_Battle->continueChosen);
            EXPECT_FLOAT_EQ(m_Battle->continueDeadline, now + 5.0f);
            EXPECT_EQ(m_Battle->slowMotionElapsed, m_Battle->slowMotionDuration);
            EXPECT_EQ(CallsOf("continue"), std::vector<std::string>{"continue panel shown 5.00"});
            EXPECT_EQ(CallsOf("paused"), std::vector<std::string>{"paused true"});
            EXPECT_FALSE(m_Battle->battleOver);
        }
        else
        {
            // Without an affordable offer the state never leaves 0: the battle ends in the same
            // call, with no pause and no continue panel.
            EXPECT_EQ(m_Battle->state, 0);
            EXPECT_TRUE(m_Battle->battleOver) << "the end started";
            EXPECT_EQ(m_Battle->battleResult, 0);
            EXPECT_TRUE(CallsOf("continue").empty());
            EXPECT_TRUE(CallsOf("paused").empty());
        }
    }
}
} // namespace
} // namespace BattleRewards
