// Props that hide and come back, and the blast of their explosions: the
// defaults, the falloff over the three modes, kills, drops and pushes, and
// a chain from prop to prop a frame apart.
#include "Game/Battle/Hits/Tests/HitsTestFixture.h"

#include "Game/Battle/Hits/DebrisCapList.h"
#include "Game/Battle/Hits/ExplosionDamage.h"
#include "Game/Battle/Hits/HideAndRespawn.h"
#include "Game/Battle/Hits/RespawnQueue.h"
#include "Game/State/GameState.h"

#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Physics/Rigidbody.h"

#include "Runtime/Objects/DelayedCallManager.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ExplosionTests
{
using namespace HitsFixture;
using Game::DebrisCapList;
using Game::ExplosionDamage;
using Game::HideAndRespawn;
using Game::RespawnQueue;
using Strings = std::vector<std::string>;

// The respawn queue counts down in its own update, so these tests must run their frames through
// QueueFrame whenever a prop is meant to come back.
class PropTest : public HitsTest
{
protected:
    // A frame in which the respawn queue gets its update.
    void QueueFrame(float dt = kFrame)
    {
        // There is no queue until something has registered one; until then the frame runs with no
        // object to update.
        Ref<RespawnQueue> queue = RespawnQueue::Statics().instance;
        if (queue)
            Frame(dt, {queue->get_gameObject()});
        else
            Frame(dt, {});
    }
    // The cap list is filled in order of creation, so its last entry is the newest clone. The list
    // must hold at least one entry, else the index is -1. The name check catches a newest entry
    // that came from another prefab.
    static Ref<GameObject> NewestClone(const Ref<GameObject>& prefab)
    {
        Ref<DebrisCapList> list = DebrisCapList::Statics().instance;
        EXPECT_TRUE(list);
        Ref<GameObject> last = list->items->get_Item(list->items->get_Count() - 1);
        EXPECT_EQ(last->get_name()->ToUtf8(), prefab->get_name()->ToUtf8() + "(Clone)");
        return last;
    }
};

// Hits the same prop twice: first with a replacement, following the clone, the stuck child and the
// return, then without one, where only the hiding and the return are left.
TEST_F(PropTest, AHitClonesTheExplosionInPlaceHidesThePropAndBringsItBackAfterThreeSeconds)
{
    Ref<GameObject> blast = NewExplosionPrefab();
    Ref<GameObject> prop = NewProp("Barrel", Vector3(4, 0.5f, 2), blast);
    prop->get_transform()->set_eulerAngles(Vector3(0, 30, 0));
    Ref<GameObject> stuck = NewObject("Stuck Dart", Vector3(4, 1, 2), {});
    stuck->get_transform()->set_parent(prop->get_transform());
    Ref<HideAndRespawn> hide = prop->GetComponent<HideAndRespawn>();
    EXPECT_EQ(hide->respawnDelay, 3);

    hide->OnHit();
    Ref<GameObject> clone = NewestClone(blast);
    // The prefab itself stands at (0, -100, 0) unrotated, so this position and the 30 degrees
    // below can only come from the prop.
    EXPECT_EQ(Show(clone->get_transform()->get_position()), "(4.00, 0.50, 2.00)");
    EXPECT_NEAR(clone->get_transform()->get_eulerAngles().y, 30, 1e-3f);
    Ref<ExplosionDamage> explosion = clone->GetComponent<ExplosionDamage>();
    // NewExplosionPrefab sets neither value, so 100 and 3.5 come from the game code. The distances
    // and damages in the blast tests below are worked out from the same two numbers.
    EXPECT_EQ(explosion->damage, 100.0f);
    EXPECT_EQ(explosion->radius, 3.5f);
    EXPECT_FALSE(prop->get_activeSelf());
    // Destruction is delayed, so the stuck child is looked at only after a frame has run. This
    // frame also counts towards the prop's delay.
    QueueFrame();
    EXPECT_FALSE(stuck) << "what was stuck to the prop goes";
    // Back after 3 s of scaled time.
    for (int i = 0; i < 3 / 0.25f - 1; ++i)
        QueueFrame(0.25f);
    // The loop ran 11 frames, 2.75 s, which with the short frame before it is still under 3 s. The
    // next quarter second passes it.
    EXPECT_FALSE(prop->get_activeSelf());
    QueueFrame(0.25f);
    EXPECT_TRUE(prop->get_activeSelf());
    EXPECT_EQ(prop->get_transform()->get_childCount(), 0);

    // Without the replacement it only hides and queues.
    hide->spawnReplacement = false;
    // Compared with a count taken just before the hit, since the clone of the first hit may still
    // be in the scene.
    const int32_t clones = CountClones(blast);
    hide->OnHit();
    EXPECT_FALSE(prop->get_activeSelf());
    EXPECT_EQ(CountClones(blast), clones);
    for (int i = 0; i < 12; ++i)
        QueueFrame(0.25f);
    // Twelve frames of 0.25 s make up the 3 s delay, this time without an extra short frame.
    EXPECT_TRUE(prop->get_activeSelf());
}

// The capacity is set before the first hit. The third clone would make three, so the first one has
// to go and the later two stay.
TEST_F(PropTest, WithTheDebrisCapAtTwoTheThirdReplacementDestroysTheOldest)
{
    DebrisCapList::SetCapacity(2);
    Ref<GameObject> blast = NewExplosionPrefab();
    Ref<Array<GameObject>> clones = Array<GameObject>::New(3);
    for (int32_t i = 0; i < 3; ++i)
    {
        NewProp("Crate", Vector3(10.0f * float(i + 1), 0, 0), blast)->GetComponent<HideAndRespawn>()->OnHit();
        clones[i] = NewestClone(blast);
    }
    // The capped clone goes by delayed destruction, so the three are checked only after a frame.
    Frame(kFrame, {});
    EXPECT_FALSE(clones[0]);
    EXPECT_TRUE(clones[1]);
    EXPECT_TRUE(clones[2]);
}

// An explosion does its work in its start message, so a test can still change its fields or move
// it between NewBlast and the next Frame.
class BlastTest : public HitsTest
{
protected:
    // An explosion at the origin that runs at the next frame's start.
    Ref<ExplosionDamage> NewBlast(int32_t mode)
    {
        Ref<ExplosionDamage> explosion = NewObject("Blast", Vector3(0, 0, 0), {})->AddComponent<ExplosionDamage>();
        // -1 sets every bit of the mask, so no layer is left out.
        explosion->layerMask = KeltoEngine::LayerMask(-1);
        explosion->mode = mode;
        return explosion;
    }
};

// Falloff from 100 at the centre to the rim's 0 (or 15 with the fraction),
// handed to the health in modes 0 and 2 and to the enemy's blast reaction in
// mode 1.
TEST_F(BlastTest, TheDamageFallsOffWithDistanceByMode)
{
    // One row: the blast's mode and fraction switch, the target's distance along x, and what must
    // have reached the target by either route.
    struct Case
    {
        int32_t mode;
        bool fromFraction;
        float dist;
        Strings health;
        // The sum of what ApplyBlast received. A 0 stands both for no call and for a blast of 0 at
        // the rim.
        float blasted;
    };
    // With damage 100 and radius 3.5, a target at 1.75 is halfway out and gets 100 * (1 - 1.75 /
    // 3.5) = 50. Mode 2 has no falloff and gives 100 at all three distances. At 3.5 the target's
    // centre lies on the rim, but its box reaches inside, so it is still hit, for 0 or, with the
    // fraction, for 15.
    const Case cases[] = {
        {0, false, 0, {"kind 1", "force 200.00", "radius 3.50", "point (0.00, 0.00, 0.00)", "hit true false false false 100.00"}, 0},
        {0, false, 1.75f, {"kind 1", "force 200.00", "radius 3.50", "point (0.00, 0.00, 0.00)", "hit true false false false 50.00"}, 0},
        {0, false, 3.5f, {"kind 1", "force 200.00", "radius 3.50", "point (0.00, 0.00, 0.00)", "hit true false false false 0.00"}, 0},
        {0, true, 3.5f, {"kind 1", "force 200.00", "radius 3.50", "point (0.00, 0.00, 0.00)", "hit true false false true 15.00"}, 0},
        {1, false, 0, {}, 100},
        {1, false, 1.75f, {}, 50},
        {1, false, 3.5f, {}, 0},
        {2, false, 0, {"kind 1", "force 200.00", "radius 3.50", "point (0.00, 0.00, 0.00)", "hit true false false false 100.00"}, 0},
        {2, false, 1.75f, {"kind 1", "force 200.00", "radius 3.50", "point (0.00, 0.00, 0.00)", "hit true false false false 100.00"}, 0},
        {2, false, 3.5f, {"kind 1", "force 200.00", "radius 3.50", "point (0.00, 0.00, 0.00)", "hit true false false false 100.00"}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " at " + std::to_string(c.dist) + (c.fromFraction ? " (fraction)" : ""));
        HealthCalls().clear();
        // 1000 points outlast the strongest blast, so no row turns into a kill.
        Ref<GameObject> target = NewTarget("Target", Vector3(c.dist, 0, 0), kTargetLayer, true, 1000);
        Ref<RecordingEnemy> enemy = target->AddComponent<RecordingEnemy>();
        Ref<ExplosionDamage> blast = NewBlast(c.mode);
        blast->minFromFraction = c.fromFraction;
        Frame(kFrame, {});
        EXPECT_EQ(HealthCalls(), c.health);
        EXPECT_EQ(enemy->blasted, c.blasted);
        // Removed at once rather than at the end of a frame, so that the next row's blast cannot
        // find this row's target.
        KeltoEngine::Object::DestroyImmediate(target);
        KeltoEngine::Object::DestroyImmediate(blast->get_gameObject());
    }
}

// The first blast checks who is counted as a kill; the second, 20 units away, checks that mode 2
// leaves a bystander alone.
TEST_F(BlastTest, KillsOfModeZeroGoToTheMultiKillRecordAndTheSecondLayerDoesNotCountForThePlayer)
{
    NewTarget("A", Vector3(1, 0, 0), kTargetLayer, true, 30);
    NewTarget("B", Vector3(-1, 0, 0), kTargetLayer, true, 30);
    NewTarget("Bystander", Vector3(0, 0, 1), kBystanderLayer, true, 1000);
    NewBlast(0);
    Frame(kFrame, {});
    // A and B stand 1 from the centre and take 100 * (1 - 1 / 3.5) = 71.43 against 30 points, so
    // both die.
    EXPECT_EQ(MultiKillRecord(), 2);
    // The bystander takes the same 71.43, but its first flag is false where A and B have true, so
    // exactly one line matches.
    EXPECT_EQ(std::count(HealthCalls().begin(), HealthCalls().end(), "hit false false false false 71.43"), 1)
        << "the bystander's hit does not count for the player";

    // Mode 2 kills count nothing, and skips tagged bystanders altogether.
    Game::GameState::Statics().profile->battleRecordB = 0;
    HealthCalls().clear();
    NewTarget("C", Vector3(2, 0, 0), kTargetLayer, true, 30);
    NewTarget("D", Vector3(-2, 0, 0), kTargetLayer, true, 30);
    NewBlast(2)->get_transform()->set_position(Vector3(0, 0, 20));
    // Only 1 from the moved blast, well inside the radius, so it is spared for its layer and not
    // for its distance.
    Ref<GameObject> far = NewTarget("Far Bystander", Vector3(0, 0, 21), kBystanderLayer, true, 1000);
    Ref<KeltoEngine::Rigidbody> farBody = far->AddComponent<KeltoEngine::Rigidbody>();
    // Without gravity, any velocity could only come from a push.
    farBody->set_useGravity(false);
    Frame(kFrame, {});
    EXPECT_EQ(MultiKillRecord(), 0);
    // The streamed front() is evaluated only when the expectation fails, and then the list has an
    // entry.
    EXPECT_TRUE(HealthCalls().empty()) << HealthCalls().front();
    EXPECT_EQ(Show(farBody->get_velocity()), "(0.00, 0.00, 0.00)") << "not pushed either";
}

// What each mode does to an untagged target, a rigid body, a prop and a
// drop in range; with the effects off nothing is touched and the object
// still goes after its lifetime.
TEST_F(BlastTest, ModesAndEffectsDecideWhatIsPushedSetOffAndCollected)
{
    // The inputs are the mode and applyEffects; the rest says whether the body moved, whether the
    // prop hid, and which drop was granted first.
    struct Case
    {
        const char* what;
        int32_t mode;
        bool effects;
        bool pushed, propOff;
        Strings drops;
    };
    // In the drop text, 7 is the value given to NewDrop and 2 its kind. Mode 1 leaves all three
    // alone even with the effects on.
    const Case cases[] = {
        {"mode 0", 0, true, true, true, {"drop 7 Coin 2"}},
        {"mode 1", 1, true, false, false, {}},
        {"mode 2", 2, true, true, true, {"drop 7 Coin 2"}},
        {"effects off", 0, false, false, false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        HealthCalls().clear();
        BattleCalls().clear();
        // The drop's grant goes to the player's battle controller, so each row needs a player for
        // it to be recorded.
        NewPlayerWithBattle();
        // It carries a health like the others; only the missing tag keeps the damage away.
        Ref<GameObject> untagged = NewTarget("Untagged", Vector3(1, 0, 0), kTargetLayer, false, 100);
        Ref<KeltoEngine::Rigidbody> body = untagged->AddComponent<KeltoEngine::Rigidbody>();
        body->set_useGravity(false);
        Ref<GameObject> prop = NewProp("Prop", Vector3(0, 0, 1.5f), NewExplosionPrefab());
        Ref<GameObject> drop = NewDrop("Coin", Vector3(-1, 0, 0), 7, 2)->get_gameObject();
        Ref<ExplosionDamage> blast = NewBlast(c.mode);
        blast->applyEffects = c.effects;
        Frame(kFrame, {});
        EXPECT_TRUE(HealthCalls().empty()) << "the untagged target takes no damage";
        EXPECT_EQ(body->get_velocity().get_magnitude() > 0.1f, c.pushed);
        EXPECT_EQ(!prop->get_activeSelf(), c.propOff);
        // Takes at most one entry; the min keeps the end iterator valid when nothing was granted.
        // The prop's own blast stands about 1.8 from the drop, within its radius, so a second
        // entry is possible.
        EXPECT_EQ(std::vector<std::string>(BattleCalls().begin(), BattleCalls().begin() + std::min<size_t>(1, BattleCalls().size())), c.drops)
            << "the first blast's grant (a prop's blast may grant again: -1)";
        EXPECT_TRUE(blast);
        // Frames of 1/4 s (the engine caps a frame's game time at 1/3 s).
        for (int frame = 0; frame < 19; ++frame)
            Frame(0.25f, {});
        // 19 frames of 0.25 s are 4.75 s, still under 5 with the first short frame added. The two
        // frames that follow take it past 5.
        EXPECT_TRUE(blast) << "alive through its 5 s";
        Frame(0.25f, {});
        Frame(0.25f, {});
        EXPECT_FALSE(blast) << "destroyed after its lifetime";
        for (Ref<GameObject> o : {untagged, prop, drop})
            KeltoEngine::Object::DestroyImmediate(o);
        // Every row makes a new player, and one left over would still be found by its tag.
        KeltoEngine::Object::DestroyImmediate(GameObject::FindWithTag("Player"_s));
    }
}

// The value is taken before the blast reaches the drop, so the grant still arrives, with -1 in
// place of 5.
TEST_F(BlastTest, ADropAlreadyTakenHandsMinusOne)
{
    NewPlayerWithBattle();
    NewDrop("Gem", Vector3(1, 0, 0), 5, 0)->TakeValue();
    NewBlast(0);
    Frame(kFrame, {});
    EXPECT_EQ(BattleCalls(), Strings{"drop -1 Gem 0"});
}

// A prop in range hides at once; its replacement's blast runs at its own
// start message, the next pass of pending starts, and sets off the prop
// beside it.
TEST_F(BlastTest, PropsGoOffInAChainOneStartApart)
{
    // Each prop reaches only its neighbour: the first is 2 from the opening blast, the second 3
    // from the first, the third 3 from the second, all within 3.5. The second is 5 from the
    // origin, out of the opening blast's reach.
    Ref<GameObject> blast = NewExplosionPrefab();
    Ref<GameObject> first = NewProp("First", Vector3(2, 0, 0), blast);
    Ref<GameObject> second = NewProp("Second", Vector3(5, 0, 0), blast);
    Ref<GameObject> third = NewProp("Third", Vector3(8, 0, 0), blast);
    NewBlast(0);
    std::string trace;
    // Adds one group per pass, a + for each prop still showing and a - for each hidden one, in the
    // order first, second, third.
    auto note = [&] {
        for (const Ref<GameObject>& prop : {first, second, third})
            trace += prop->get_activeSelf() ? "+" : "-";
        trace += " ";
    };
    for (int pass = 0; pass < 4; ++pass)
    {
        Time().RunFrames(1, kFrame);
        // Runs the pending starts once per pass. A clone made during that run has its own start in
        // the next pass, which spaces the props one pass apart.
        GetDelayedCallManager()->Update(DelayedCallManager::kRunStartupFrame);
        note();
    }
    // One more prop is hidden in each of the first three passes; the fourth shows that the state
    // then holds.
    EXPECT_EQ(trace, "-++ --+ --- --- ");
}
} // namespace ExplosionTests
