// The main controller's kill rewards (statistics by the kill's flags, drop
// decision by enemy class, score, money, penalty and special-kill labels)
// and the pickups it applies.
#include "Game/Battle/Tests/BattleRewardsFixture.h"

#include "Game/Battle/BattleHudTexts.h"
#include "Game/Data/GameData.h"
#include "Game/Effects/ExpiringPickup.h"
#include "Game/Effects/FloatingPopup.h"
#include "Game/Effects/SupportObject.h"
#include "Game/State/GameState.h"

#include "ScriptingApi/Core/Random.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Physics/Rigidbody.h"
#include "ScriptingApi/Rendering/Texture2D.h"

#include "Runtime/Scripting/Bindings/RandomBindings.h"

#include <cstdint>

namespace BattleRewards
{
namespace
{
using Game::GameState;
using Game::PlayerProfile;
namespace Texts = Game::BattleHudTexts;

// Adds nothing to the fixture; it gives the kill tests a suite name of their own.
class KillRewardTest : public BattleRewardsTest
{
};

// The three per-slot kill counters in one string, so "0 1 1" is one kill each in slots 1 and 2.
std::string Slots(const Ref<PlayerProfile>& stats)
{
    return std::to_string(stats->defeatsBySlot[0]) + " " + std::to_string(stats->defeatsBySlot[1]) + " " +
           std::to_string(stats->defeatsBySlot[2]);
}

// The table pins down how the five flags combine. b1 decides whether the kill counts at all; b2
// credits the weapon slot in hand, b5 slot 0 and b4 slot 2; b3 raises the special counter.
TEST_F(KillRewardTest, TheKillsFlagsCreditTheStatistics)
{
    const struct
    {
        const char* name;
        bool b1, b2, b3, b4, b5;
        int32_t kills;
        const char* bySlot; // with weapon slot 1 in hand
        // A stunned kill is counted here only together with b2 or b5. The last case has b4 alone:
        // slot 2 is credited, yet stunned stays 0.
        int32_t stunned, special;
    } kCases[] = {
        {"not counted", false, true, true, true, true, 0, "0 0 0", 0, 0},
        {"direct shot", true, true, false, false, false, 1, "0 1 0", 0, 0},
        {"special direct shot", true, true, true, false, false, 1, "0 1 0", 0, 1},
        {"direct shot at a stunned enemy", true, true, false, true, false, 1, "0 1 1", 1, 0},
        {"explosion", true, false, false, false, true, 1, "1 0 0", 0, 0},
        {"explosion at a stunned enemy", true, false, false, true, true, 1, "1 0 1", 1, 0},
        {"neither, stunned", true, false, false, true, false, 1, "0 0 1", 0, 0},
    };
    // Class 3 makes no drop, which keeps real drop objects out of the scene while recordDrops is
    // unset.
    const int32_t code = CodeOfClass(3);
    // Slot 1 differs from the slots credited for explosions and stunned enemies, so each credit
    // shows up in its own counter.
    m_PlayerController->slotInHand = 1;
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // A new profile for each case starts the counters at zero. The controller holds its own
        // reference, so both have to be replaced.
        m_Stats = New<PlayerProfile>();
        m_Battle->stats = m_Stats;
        // The special counter lives in the global profile, which the new statistics object does
        // not reset.
        GameState::Statics().profile->battleCounterD = 0;
        Ref<GameObject> enemy = NewEnemy("Enemy", Vector3(0, 0, 5), code, 10, 5);
        m_Battle->AwardEnemyKill(enemy, c.b1, c.b2, c.b3, c.b4, c.b5);
        EXPECT_EQ(m_Stats->defeatCount, c.kills);
        EXPECT_EQ(Slots(m_Stats), c.bySlot);
        EXPECT_EQ(m_Stats->stunnedKills, c.stunned);
        EXPECT_EQ(GameState::Statics().profile->battleCounterD, c.special);
        // Score and money whatever the flags.
        EXPECT_EQ(m_Stats->earnedValueA, 10);
        // Holds for the "not counted" case as well: b1 withholds the statistics but not the
        // payment.
        EXPECT_EQ(m_Stats->currencyEarned, 5);
    }
}

// Follows which labels a kill puts up. A penalty in both score and money shows the two numbers and
// suppresses the special-kill label; with money 0 the score penalty is not shown, and the special
// label appears in its place.
TEST_F(KillRewardTest, PenaltyKillsShowBothNumbersAndSpecialKillsTheirLabel)
{
    const struct
    {
        const char* name;
        int32_t score, money;
        bool special;
        int32_t language;
        // effects is checked twice, against the money labels and against the coin effects, because
        // the two come as a pair.
        int32_t texts, images, effects;
        const char* firstText;
    } kCases[] = {
        {"penalty", -50, -10, true, 0, 1, 0, 1, "-50"},
        {"score penalty alone", -50, 0, true, 0, 1, 0, 0, Texts::kSpecialKill},
        {"special kill, picture language", 10, 5, true, 2, 0, 1, 0, ""},
        {"plain kill", 10, 5, false, 0, 0, 0, 0, ""},
    };
    const int32_t code = CodeOfClass(3);
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        m_Stats = New<PlayerProfile>();
        m_Battle->stats = m_Stats;
        // With language 0 the special kill is a text label, with language 2 a picture, so the two
        // cases expect clones of different templates.
        GameState::Statics().languageIndex = c.language;
        Ref<GameObject> enemy = NewEnemy("Enemy", Vector3(1, 2, 3), code, c.score, c.money);
        m_Battle->AwardEnemyKill(enemy, true, true, c.special, false, false);
        EXPECT_EQ(m_Stats->earnedValueA, c.score);
        EXPECT_EQ(m_Stats->currencyEarned, c.money);

        GcVector<Ref<GameObject>> texts = ClonesOf("Text Label");
        GcVector<Ref<GameObject>> money = ClonesOf("Money Label");
        GcVector<Ref<GameObject>> images = ClonesOf("Image Label");
        GcVector<Ref<GameObject>> effects = ClonesOf("Coin Effect");
        // This has to be an ASSERT, since texts[0] is read below whenever a text is expected.
        ASSERT_EQ(int32_t(texts.size()), c.texts);
        EXPECT_EQ(int32_t(money.size()), c.effects);
        EXPECT_EQ(int32_t(images.size()), c.images);
        ASSERT_EQ(int32_t(effects.size()), c.effects);
        if (c.texts)
        {
            EXPECT_EQ(MeshTextOf(texts[0]), c.firstText);
            EXPECT_TRUE(texts[0]->get_activeSelf());
            EXPECT_EQ(Show(texts[0]->get_transform()->get_position()), "(1.00, 2.00, 3.00)");
            // Red applies to both texts that can reach this point, the penalty number and the
            // special-kill label.
            EXPECT_EQ(ColorOf(texts[0]), "1.00 0.00 0.00");
        }
        if (c.effects)
        {
            EXPECT_EQ(MeshTextOf(money[0]), "-10");
            EXPECT_EQ(ColorOf(money[0]), "1.00 0.50 0.00");
            // From the enemy at (1, 2, 3) the coin sits 0.10 to the right and 0.18 lower, while
            // the score label stays exactly on the enemy.
            EXPECT_EQ(Show(effects[0]->get_transform()->get_position()), "(1.10, 1.82, 3.00)");
        }
        if (c.images)
        {
            EXPECT_EQ(TextureOf(images[0]), "special kill picture");
        }
        // No frame runs between the cases, so the clones are destroyed at once; otherwise ClonesOf
        // would count them again in the next case.
        for (const auto& group : {texts, money, images, effects})
            for (const Ref<GameObject>& clone : group)
                KeltoEngine::Object::DestroyImmediate(clone);
    }
}

// Checks the class against the luck of the draw: class 4 drops even on an unlucky seed, class 3
// drops nothing even on a lucky one, and classes 0 and 2 depend on the draw.
TEST_F(KillRewardTest, TheEnemyClassDecidesTheDrop)
{
    m_Battle->recordDrops = true;
    // The first draw of each seed, for the money chance below 8 in 100.
    uint32_t lucky = 0, unlucky = 0;
    // Zero stands for "not found yet", so the seeds start at 1. The loop ends once both kinds are
    // known; a seed found later may replace an earlier one of the same kind, which is just as
    // good.
    for (uint32_t seed = 1; lucky == 0 || unlucky == 0; ++seed)
    {
        SeedScriptingRandom(seed);
        (KeltoEngine::Random::Range(0, 100) < 8 ? lucky : unlucky) = seed;
    }
    const struct
    {
        const char* name;
        int32_t enemyClass;
        uint32_t seed;
        const char* drop;
    } kCases[] = {
        {"class 4 always drops an item", 4, unlucky, "drop of Enemy"},
        {"class 0, lucky draw", 0, lucky, "money drop of Enemy 7"},
        {"class 0, unlucky draw", 0, unlucky, ""},
        {"class 2, lucky draw", 2, lucky, "money drop of Enemy 7"},
        {"class 3 never drops", 3, lucky, ""},
    };
    // Each pass makes a new enemy worth 7 in money, the number that ends the expected "money drop
    // of Enemy 7".
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        Calls().clear();
        Ref<GameObject> enemy = NewEnemy("Enemy", Vector3(0, 0, 5), CodeOfClass(c.enemyClass), 3, 7);
        // Seeded right before the kill, so that the draw for the money chance is the first one
        // after the seed, as in the search above.
        SeedScriptingRandom(c.seed);
        m_Battle->AwardEnemyKill(enemy, true, true, false, false, false);
        // The empty prefix fetches every recorded call, so a stray call of another kind would fail
        // the case too.
        std::vector<std::string> drops = CallsOf("");
        EXPECT_EQ(drops.empty() ? "" : drops[0], c.drop);
        EXPECT_LE(drops.size(), 1u);
    }
}

// Six enemies are said to be alive and four released ones are reported, so two remain. The reports
// use the forms with two to five flags, and some enemies lack the data a reward needs.
TEST_F(KillRewardTest, EveryKillAndExitOfAReleasedEnemyCountsDownOnceEvenWithoutEnemyData)
{
    m_Battle->recordDrops = true;
    const int32_t code = CodeOfClass(3);
    Ref<GameObject> enemy = NewEnemy("Enemy", Vector3(0, 0, 5), code, 10, 5);
    // Has no enemy component and is never released, so its reports must not touch the count.
    Ref<GameObject> stranger = NewObject("Stranger", Vector3(0, 0, 5), {});
    Ref<GameObject> unplanned = NewObject("Unplanned", Vector3(0, 0, 5), {});
    // Class 4 would always drop an item, but this code gets no limits here; that makes the missing
    // drop below meaningful.
    unplanned->AddComponent<QuietEnemy>()->enemyCode = CodeOfClass(4);
    Ref<GameObject> shortLimits = NewObject("Short", Vector3(0, 0, 5), {});
    shortLimits->AddComponent<QuietEnemy>()->enemyCode = CodeOfClass(0);
    Release(unplanned);
    Release(shortLimits);
    Ref<GameObject> leaving = NewEnemy("Leaving", Vector3(0, 0, 5), code, 10, 5);
    // Four entries end before the score and money at indices 4 and 5, so the reward has to cope
    // with an array that is too short.
    m_Battle->codeLimits->set_Item(BoxValue(CodeOfClass(0)).Get(), Array<int32_t>::New({0, 1, 100, 10}).Get());
    m_Battle->enemiesAlive = 6;

    // Set beforehand so that the kill can be seen to clear it; the exit of an enemy that was not
    // killed sets it again further down.
    m_Battle->skipWaveDelay = true;
    m_Battle->OnEnemyKilled(enemy, true, true); // the two-flag form
    EXPECT_FALSE(m_Battle->skipWaveDelay);
    EXPECT_EQ(m_Stats->defeatCount, 1);
    EXPECT_EQ(m_Stats->earnedValueA, 10);
    // The remaining calls go through the forms with three, four and five flags.
    m_Battle->OnEnemyKilled(stranger, true, false, false);
    m_Battle->OnEnemyKilled(unplanned, true, false, false, true);
    m_Battle->OnEnemyKilled(shortLimits, false, false, false, false, false);
    EXPECT_EQ(m_Stats->earnedValueA, 10) << "nothing but the count for a kill without its data";
    // Two prefixes are needed because the lines begin differently: "drop of" for items and "money
    // drop of" for money.
    EXPECT_TRUE(CallsOf("drop").empty());
    EXPECT_TRUE(CallsOf("money").empty());
    // Counted already, and one never released: neither counts again.
    m_Battle->OnEnemyRemoved(enemy);
    m_Battle->OnEnemyRemoved(stranger);
    EXPECT_FALSE(m_Battle->skipWaveDelay);
    m_Battle->OnEnemyRemoved(leaving);
    EXPECT_TRUE(m_Battle->skipWaveDelay);
    // The counted ones are enemy, unplanned, shortLimits and leaving: 6 - 4 = 2.
    EXPECT_EQ(m_Battle->enemiesAlive, 2);
    EXPECT_EQ(CallsOf("count down").size(), 4u);
    EXPECT_FALSE(Log().Contains("Exception"));
}

class PickupTest : public BattleRewardsTest
{
protected:
    // A collected drop: a root (or a child collider under a root) at position.
    Ref<GameObject> NewItem(const char* name, Vector3 position)
    {
        return NewObject(name, position, {"BoxCollider"});
    }
    // EXPECT is used because a fatal assertion cannot sit in a function that returns a value. With
    // no clone the result is null, so callers assert on it before use.
    Ref<GameObject> OnlyClone(const char* name)
    {
        GcVector<Ref<GameObject>> clones = ClonesOf(name);
        EXPECT_EQ(clones.size(), 1u) << name;
        return clones.empty() ? nullptr : clones[0];
    }
};

// From 80 health, 40 percent of the maximum would reach 120; the result stops at 100, while the
// label still names the full +40.
TEST_F(PickupTest, ALifePackHealsFortyPercentUpToTheMaximumAndLabelsIt)
{
    Ref<RecordingGauge> gauge = NewObject("life gauge", Vector3(0, 0, 0), {})->AddComponent<RecordingGauge>();
    m_Battle->lifeGauge = gauge;
    m_Stats->health = 80.0f;
    Ref<GameObject> item = NewItem("Life Pack", Vector3(2, 0, 4));
    m_Battle->ShowFloatingText(0, item, 0);

    EXPECT_EQ(m_Stats->health, 100.0f);
    EXPECT_EQ(TextOf(m_Battle->lifeText), "100");
    // The controller uses the gauge's single-value form, so the line carries no maximum.
    EXPECT_EQ(CallsOf("gauge"), std::vector<std::string>{"gauge life gauge 100.00"});
    Ref<GameObject> label = OnlyClone("Text Label");
    ASSERT_TRUE(label);
    EXPECT_EQ(MeshTextOf(label), "+40");
    EXPECT_EQ(ColorOf(label), "1.00 0.00 0.00");
    Ref<Game::FloatingPopup> popup = label->GetComponent<Game::FloatingPopup>();
    EXPECT_EQ(m_Battle->lastPopup, popup);
    // The popup is tied to the item's transform plus an offset and does not store a fixed
    // position.
    EXPECT_EQ(popup->target, item->get_transform());
    EXPECT_EQ(Show(popup->offset), "(0.00, 0.50, 0.00)");
    EXPECT_EQ(m_Stats->pickupCount, 1);
    // The label takes its place in the popup's frame step, so one frame has to pass: the item at
    // (2, 0, 4) plus 0.5 in height gives (2, 0.5, 4).
    Frame(kFrame, {});
    EXPECT_EQ(Show(label->get_transform()->get_position()), "(2.00, 0.50, 4.00)") << "half a unit above the item";
}

TEST_F(PickupTest, MoneyPickupsPayTheirMultipleWithACoinEffect)
{
    const struct
    {
        // Kind 8 pays three times the amount, 15 * 3 = 45, and kind 7 twice, 15 * 2 = 30.
        int32_t kind, amount, gain;
    } kCases[] = {{8, 15, 45}, {7, 15, 30}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.kind);
        m_Stats->currencyEarned = 0;
        Ref<GameObject> item = NewItem("Coins", Vector3(0, 1, 0));
        m_Battle->ShowFloatingText(c.kind, item, c.amount);
        EXPECT_EQ(m_Stats->currencyEarned, c.gain);
        Ref<GameObject> label = OnlyClone("Text Label");
        Ref<GameObject> coin = OnlyClone("Coin Effect");
        ASSERT_TRUE(label && coin);
        // The label shows the multiplied gain, without the plus sign that life and ammunition
        // labels carry.
        EXPECT_EQ(MeshTextOf(label), std::to_string(c.gain));
        EXPECT_EQ(ColorOf(label), "1.00 0.50 0.00");
        Ref<Game::FloatingPopup> popup = coin->GetComponent<Game::FloatingPopup>();
        EXPECT_EQ(popup->target, item->get_transform());
        EXPECT_FLOAT_EQ(popup->offset.y, 0.315f);
        EXPECT_EQ(popup->offset.x + popup->offset.z, 0.0f);
        EXPECT_EQ(Show(popup->rise), "(0.00, 0.75, 0.00)");
        EXPECT_EQ(m_Battle->lastPopup, label->GetComponent<Game::FloatingPopup>()) << "the coin is not the last label";
        // OnlyClone expects exactly one of each, so both must be gone before the next kind.
        KeltoEngine::Object::DestroyImmediate(label);
        KeltoEngine::Object::DestroyImmediate(coin);
    }
}

// Runs the slow motion pickup once with a text language and once with a picture language, then
// invulnerability without an item.
TEST_F(PickupTest, TimedEffectsStartAtOnceAndRestartTheirTime)
{
    for (int32_t language : {0, 3})
    {
        SCOPED_TRACE(language);
        GameState::Statics().languageIndex = language;
        // Both timers start above zero, so a reset to zero is visible as a restart.
        m_Battle->slowMotionElapsed = 5.0f;
        m_Battle->invulnerableElapsed = 4.0f;
        // The first pass leaves the time scale at 0.4; without this line the second pass would
        // succeed even if nothing had changed it.
        KeltoEngine::Time::set_timeScale(1.0f);
        m_Battle->ShowFloatingText(4, NewItem("Clock", Vector3(0, 0, 0)), 0);
        EXPECT_FLOAT_EQ(KeltoEngine::Time::get_timeScale(), 0.4f);
        EXPECT_TRUE(m_Battle->slowMotionActive);
        EXPECT_EQ(m_Battle->slowMotionElapsed, 0.0f);
        Ref<GameObject> label = OnlyClone(language == 0 ? "Text Label" : "Image Label");
        ASSERT_TRUE(label);
        if (language == 0)
        {
            EXPECT_EQ(MeshTextOf(label), Texts::kSlowMotionLabel);
            EXPECT_EQ(ColorOf(label), "0.00 0.00 1.00");
        }
        else
            EXPECT_EQ(TextureOf(label), "slow motion picture");
        KeltoEngine::Object::DestroyImmediate(label);
    }
    // Invulnerability has no item: nothing shown, nothing collected.
    const int32_t pickups = m_Stats->pickupCount;
    m_Battle->ShowFloatingText(5, nullptr, 0);
    EXPECT_TRUE(m_Battle->invulnerable);
    EXPECT_EQ(m_Battle->invulnerableElapsed, 0.0f);
    EXPECT_EQ(m_Stats->pickupCount, pickups);
    // The labels of both passes are destroyed by now, so any clone found here would come from the
    // invulnerability call.
    EXPECT_TRUE(ClonesOf("Text Label").empty() && ClonesOf("Image Label").empty());
    EXPECT_FALSE(Log().Contains("Exception"));
}

// One enemy for each way to be passed over: slot 1 is destroyed, slot 2 has no spawner and slot 3
// lies beyond the cursor. Only slot 0 may pulse.
TEST_F(PickupTest, TheEnemyEffectReachesTheReleasedEnemiesOnly)
{
    // Filled by hand and not through Release, because the cursor has to stop short of the last
    // enemy.
    m_Battle->waveEnemies = Array<GameObject>::New(4);
    const char* const kNames[] = {"released", "gone", "plain", "waiting"};
    for (int32_t i = 0; i < 4; ++i)
    {
        Ref<GameObject> enemy = NewObject(kNames[i], Vector3(0, 0, 0), {});
        if (i != 2)
            enemy->AddComponent<RecordingSpawner>();
        m_Battle->waveEnemies[i] = enemy;
    }
    // The array still holds a reference to the destroyed object, so the controller meets a dead
    // entry among the released ones.
    KeltoEngine::Object::DestroyImmediate(m_Battle->waveEnemies[1]);
    m_Battle->spawnCursor = 3;
    m_Battle->enemyEffectElapsed = 3.0f;
    m_Battle->ShowFloatingText(3, NewItem("Effect", Vector3(0, 0, 0)), 0);
    EXPECT_TRUE(m_Battle->enemyEffectActive);
    EXPECT_EQ(m_Battle->enemyEffectElapsed, 0.0f);
    // The pulse asks for the full ten seconds although three had already elapsed.
    EXPECT_EQ(CallsOf("pulse"), std::vector<std::string>{"pulse released 10.00"});
}

// Kind 1 refills slot 0 and kind 2 slot 2. Both start without any rounds, so whatever is there
// afterwards came from the pickup.
TEST_F(PickupTest, AmmunitionRefillsTheSlotAndNamesItsPickupAmount)
{
    const Game::GameData::StaticFields& data = Game::GameData::Statics();
    for (int32_t kind : {1, 2})
    {
        SCOPED_TRACE(kind);
        const int32_t slot = kind == 1 ? 0 : 2;
        Calls().clear();
        m_Stats->loadedRounds[slot] = 0;
        m_Stats->reserveRounds[slot] = 0;
        m_Battle->ShowFloatingText(kind, NewItem("Ammo", Vector3(0, 0, 0)), 0);
        // Only the sum is checked; how the refill is split between loaded and reserve rounds is
        // left open.
        EXPECT_GT(m_Stats->loadedRounds[slot] + m_Stats->reserveRounds[slot], 0);
        EXPECT_EQ(CallsOf("ammo"), std::vector<std::string>{"ammo label " + std::to_string(slot)});
        Ref<GameObject> label = OnlyClone("Text Label");
        ASSERT_TRUE(label);
        EXPECT_EQ(ColorOf(label), "1.00 0.50 0.00");
        // The number comes from the record of the item equipped in that slot, not from the amount
        // of 0 passed in.
        EXPECT_EQ(MeshTextOf(label),
                  "+" + data.itemRecords[slot][m_Stats->equippedItems[slot]][data.colPickupAmount]->ToUtf8());
        KeltoEngine::Object::DestroyImmediate(label);
    }
}

// The collider is on the child while the drop is the root, so collecting the child has to remove
// both, and only after a short delay.
TEST_F(PickupTest, ATakenDropDoesNothingAndAChildColliderTakesItsWholeDrop)
{
    Ref<GameObject> root = NewObject("Drop", Vector3(0, 0, 0), {});
    Ref<GameObject> child = NewItem("Drop Body", Vector3(0, 0, 0));
    child->get_transform()->set_parent(root->get_transform());
    Ref<Game::ExpiringPickup> pickup = child->AddComponent<Game::ExpiringPickup>();
    // The names run crosswise to the controller's arguments: value 8 is passed as the pickup kind,
    // which pays triple, and kind 15 as the amount.
    pickup->value = 8;
    pickup->SetKind(15);

    // Two pellets of one shot: the second finds the drop taken.
    m_Battle->ShowFloatingText(pickup->TakeValue(), child, pickup->GetKind());
    // The first TakeValue has used up the drop, so this call pays nothing: the total stays at 15 *
    // 3 = 45, not 90.
    m_Battle->ShowFloatingText(pickup->TakeValue(), child, pickup->GetKind());
    EXPECT_EQ(m_Stats->currencyEarned, 45);
    EXPECT_EQ(m_Stats->pickupCount, 1);
    EXPECT_EQ(ClonesOf("Coin Effect").size(), 1u);

    // Four frames make 0.08 s, at which point the drop must still exist. The two frames after the
    // check bring it to 0.12 s, by when it must be gone.
    for (int frame = 0; frame < 4; ++frame)
        Frame(kFrame, {});
    EXPECT_TRUE(root) << "still there after 0.08 s";
    Frame(kFrame, {});
    Frame(kFrame, {});
    EXPECT_FALSE(root);
    EXPECT_FALSE(child);
}

TEST_F(PickupTest, TheSupportObjectFallsInWithItsAmount)
{
    Ref<GameObject> prefab = NewObject("Support", Vector3(0, 0, 0), {"Rigidbody"});
    prefab->AddComponent<Game::SupportObject>();
    // Comes after the SupportObject is added, because MakePrefab marks only the components already
    // present.
    MakePrefab(prefab);
    SetResource(Game::GameData::Statics().supportPrefabPath->ToUtf8(), prefab);
    // A player away from the origin shows that the spawn point is relative to the player.
    m_Player->get_transform()->set_position(Vector3(1, 0, 2));

    m_Battle->ShowFloatingText(6, nullptr, 25);
    Ref<GameObject> support = OnlyClone("Support");
    ASSERT_TRUE(support);
    // Relative to the player at (1, 0, 2) this is (-2.4, +10, -15).
    EXPECT_EQ(Show(support->get_transform()->get_position()), "(-1.40, 10.00, -13.00)");
    // Read before any frame runs, so this is the launch velocity, not yet changed by physics.
    EXPECT_EQ(Show(support->GetComponent<KeltoEngine::Rigidbody>()->get_velocity()), "(3.00, -10.00, 0.00)");
    EXPECT_EQ(support->GetComponent<Game::SupportObject>()->amount, 25.0f);
    // No item was collected, so the pickup is not counted, just as with invulnerability.
    EXPECT_EQ(m_Stats->pickupCount, 0);
}
} // namespace
} // namespace BattleRewards
