// Enemy kind B: the rides on cloned path templates, frame by frame, then its
// cycles, step clips, firing and turning as tables. The tables run without
// path templates (each ride skipped at once), so only the steps show.
#include "Game/Enemies/Tests/EnemyKindsTestFixture.h"

#include "Game/Enemies/EnemyKindB.h"
#include "Game/Enemies/SpawnPoint.h"
#include "Game/Enemies/TargetMarkers.h"

#include "ScriptingApi/Animation/Animation.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Math/Quaternion.h"

#include "Platform/Aotrun/GcAllocator.h"
#include "Platform/Aotrun/System/Collections/Hashtable.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/Testing/AnimationTestSupport.h"

namespace EnemiesTest
{
namespace
{
using Game::EnemyKindB;
using Game::TargetMarkers;
using KeltoEngine::GameObject;
using KeltoEngine::Quaternion;
using KeltoEngine::Transform;
using KeltoEngine::Vector2;
using KeltoEngine::Vector3;

constexpr int32_t kPathTag = 21;
constexpr int32_t kOnce = 1;

class EnemyKindBTest : public EnemyKindsTest
{
protected:
    void SetUp() override
    {
        EnemyKindsTest::SetUp();
        m_StateNames = {"Appear", "FollowPath", "WindUp", "Attack", "ChoosePath", "Exit", "Leave"};
        Point(1, 0, Vector3(0, 1, 0));
        LoadScene();
        m_Player = Player(Vector3(0, 1, 20));
        NewMainCamera(Vector3(0, 2, -10), Vector3(0, 2, 0));
    }
    // A path template of the group: its clip "Path" moves the child "Path"
    // along x by the clip time over length seconds (turning a quarter about
    // y when asked, about the template's place); the anchor, tagged, sits
    // under it.
    static Ref<TargetMarkers> PathTemplate(int32_t group, float length, bool turn = false,
                                           Vector3 at = Vector3(30, 0, 30))
    {
        ::Animation* native = NewLegacyTestAnimation("path template", {NewLegacyTestClip("Path", kOnce, length, "Path", turn)});
        Ref<KeltoEngine::Animation> animation = Wrap<KeltoEngine::Animation>(reinterpret_cast<::Object*>(native));
        animation->set_clip(animation->GetState("Path"_s)->get_clip());
        Ref<GameObject> root = animation->get_gameObject();
        root->get_transform()->set_position(at);
        Ref<GameObject> path = NewObject("Path", at, {});
        path->get_transform()->SetParent(root->get_transform());
        Ref<GameObject> anchor = NewObject("Anchor", at, {});
        anchor->get_transform()->SetParent(path->get_transform());
        SetTag(anchor, kPathTag);
        root->SetActive(false);
        Ref<TargetMarkers> marker = root->AddComponent<TargetMarkers>();
        marker->group = group;
        marker->id = 1;
        marker->offset = Vector2(0, 2);
        root->SetActive(true);
        return marker;
    }
    Ref<GameObject> m_Player;
    // Appear pair 2, wind-up 1 s, loops of 1 s, loops, attack cycles.
    static std::vector<float> Params(float loops, float cycles) { return {2, 0, 1, 1, 1, loops, cycles, 0, 1}; }
};

TEST_F(EnemyKindBTest, RidesTheEntryMoveAndExitPathsFrameByFrameThenReportsItsExit)
{
    AnimateEveryFrame();
    PathTemplate(0, 1.0f);
    PathTemplate(1, 0.5f);
    PathTemplate(2, 0.8f);
    Ref<EnemyKindB> enemy = Enemy<EnemyKindB>(Body(), 1, Params(1, 2), {}, {});
    Ref<Transform> own = enemy->get_transform();
    const struct
    {
        int32_t rideState;
        float length;
    } kRides[] = {{EnemyKindB::kFollowPath, 1.0f}, {EnemyKindB::kFollowPath, 0.5f}, {EnemyKindB::kExit, 0.8f}};
    GcVector<Ref<GameObject>> clones;
    NextFrame();
    for (const auto& ride : kRides)
    {
        SCOPED_TRACE(ride.length);
        RunUntil([&] { return enemy->state == ride.rideState; }, 10);
        ASSERT_TRUE(enemy->pathObject);
        clones.push_back(enemy->pathObject);
        const Vector3 start = own->get_position();
        // Each frame the enemy stands where the anchor was after the last
        // frame's animation pass: the path's offset added to the start.
        int32_t frames = 0;
        Vector3 anchorBefore = enemy->pathAnchor->get_position();
        EXPECT_EQ(Show(anchorBefore), Show(start)) << "the anchor starts where the enemy stands";
        while (enemy->state == ride.rideState)
        {
            NextFrame();
            if (enemy->state != ride.rideState)
                break;
            EXPECT_EQ(Show(own->get_position()), Show(anchorBefore)) << "frame " << frames;
            anchorBefore = enemy->pathAnchor->get_position();
            ++frames;
        }
        EXPECT_NEAR(own->get_position().x - start.x, ride.length, 0.05f);
        EXPECT_FLOAT_EQ(own->get_position().z, start.z);
        EXPECT_NEAR(static_cast<float>(frames) * kFrame, ride.length, 3 * kFrame);
    }
    RunUntil([&] { return !enemy; }, 10);
    NextFrame();
    const std::vector<std::string> trace = TakeTrace();
    EXPECT_EQ(Lines(trace, "removed").size(), 1u);
    EXPECT_EQ(Untimed(Lines(trace, "health")), std::vector<std::string>{"health -1"});
    // Every clone gone: the first two as the next path replaced them, the
    // exit path with its enemy.
    for (const Ref<GameObject>& clone : clones)
        EXPECT_FALSE(clone);
}

TEST_F(EnemyKindBTest, CyclesEndByTheLoopAndCycleCounts)
{
    const struct
    {
        const char* name;
        float loops, cycles;
        std::vector<std::string> states;
        size_t damages;
    } kCases[] = {
        // No loops: each attack ends on its first frame, the cycle counts.
        {"no loops, two cycles", 0, 2,
         {"state FollowPath 0", "state WindUp 0", "state Attack 0", "state ChoosePath 0", "state FollowPath 0",
          "state WindUp 0", "state Attack 0", "state ChoosePath 0", "state Exit 0", "state Leave 0"},
         0},
        {"one cycle", 2, 1,
         {"state FollowPath 0", "state WindUp 0", "state Attack 0", "state ChoosePath 0", "state Exit 0",
          "state Leave 0"},
         2},
        // Zero cycles leave as one does, after the first attack.
        {"zero cycles", 1, 0,
         {"state FollowPath 0", "state WindUp 0", "state Attack 0", "state ChoosePath 0", "state Exit 0",
          "state Leave 0"},
         1},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        s_Health = 100;
        Ref<EnemyKindB> enemy = Enemy<EnemyKindB>(Body(), 1, Params(c.loops, c.cycles), {}, {{0, 0, 0, 0.2f, 0, 1}});
        RunUntil([&] { return !enemy; }, 20);
        const std::vector<std::string> trace = TakeTrace();
        EXPECT_EQ(Untimed(Lines(trace, " state ")), c.states);
        EXPECT_EQ(Lines(trace, "player damaged 30").size(), c.damages) << "once per loop";
        EXPECT_EQ(Lines(trace, "removed").size(), 1u);
    }
}

TEST_F(EnemyKindBTest, StepClipsCrossFadeOrQueueAndFireOncePerStep)
{
    const struct
    {
        const char* name;
        float loopTime;
        std::vector<Step> windUp, attack;
        std::vector<std::string> clips; // the step clips in order
        size_t damages;
    } kCases[] = {
        // A wind-up step's length 0 is the default fade; an attack step's 0 is 0.
        {"zero fades", 2, {{6, 0, 0}}, {{4, 0, 0}}, {"clip c7 weight 0.00", "clip c5 weight 1.00"}, 0},
        // The same pair again restarts as a queued copy.
        {"repeated pair", 3, {}, {{8, 0, 0}, {8, 0, 0}}, {"clip c9 weight 1.00", "clip c9 queued weight 1.00"}, 0},
        // A first step as long as the loop is queued; a shorter one is not.
        {"long first step", 1.5f, {}, {{4, 0, 0}}, {"clip c5 queued weight 1.00"}, 0},
        {"short first step", 1.6f, {}, {{4, 0, 0}}, {"clip c5 weight 1.00"}, 0},
        // A firing step without the damage flag fires nothing; with it, once.
        {"no damage flag", 1.5f, {}, {{0, 0, 0, 0.2f, 2, 0}}, {"clip c1 weight 1.00"}, 0},
        {"damage flag", 1.5f, {}, {{0, 0, 0, 0.2f, 2, 1}}, {"clip c1 weight 1.00"}, 1},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        std::vector<float> params = Params(1, 1);
        params[4] = c.loopTime;
        Ref<EnemyKindB> enemy = Enemy<EnemyKindB>(Body(), 1, params, c.windUp, c.attack);
        RunUntil([&] { return enemy->state == EnemyKindB::kWindUp; }, 10);
        TakeTrace();
        RunUntil([&] { return enemy->state > EnemyKindB::kAttack; }, 10);
        const std::vector<std::string> trace = TakeTrace();
        EXPECT_EQ(Untimed(Lines(trace, "clip c")), c.clips);
        EXPECT_EQ(Lines(trace, "player damaged").size(), c.damages);
        EXPECT_TRUE(Lines(trace, "fire").empty()) << "no weapon calls";
        DestroyNow(enemy->get_gameObject());
    }
}

TEST_F(EnemyKindBTest, TheEventFrameDoesNotEndItsStep)
{
    // A 0.5 s clip whose event comes as it ends: the step ends a frame later.
    Ref<EnemyKindB> enemy = Enemy<EnemyKindB>(Body(), 1, Params(1, 1), {}, {{0, 0, 0, 0.5f, 0, 1}, {4, 0, 0}});
    RunUntil([&] { return enemy->hitDone; }, 10);
    EXPECT_EQ(enemy->stepIndex, 0);
    EXPECT_GE(enemy->stepTimer, 0.5f);
    NextFrame();
    EXPECT_EQ(enemy->stepIndex, 1);
    EXPECT_FALSE(enemy->hitDone);
}

TEST_F(EnemyKindBTest, FacesAlongThePathThenTurnsToThePlayerForTheLastWindow)
{
    AnimateEveryFrame();
    const struct
    {
        const char* name;
        float turnWindow;
        bool thenTarget, forward;
        int32_t copiedFrames; // frames whose rotation is the anchor's
        bool facesPlayer;     // at the ride's end, tilted up to it
    } kCases[] = {
        {"last half second", 0.5f, true, true, 25, true},
        // A window longer than the clip: it turns the whole ride.
        {"long window", 5.0f, true, true, 0, true},
        // Only the anchor's forward: the path's heading all the way.
        {"forward only", 0.5f, false, true, 50, false},
        // Neither: its start-up facing (the player) stays.
        {"neither", 0.5f, false, false, 0, true},
    };
    // Turning about the entry point: the ride only turns the enemy.
    PathTemplate(0, 1.0f, true, Vector3(0, 1, 0));
    // Behind and above the riders: facing it is neither the path's heading
    // nor level.
    const Vector3 player(0, 4, -20);
    m_Player->get_transform()->set_position(player);
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        Ref<EnemyKindB> enemy = Enemy<EnemyKindB>(Body(), 1, Params(1, 1), {}, {});
        enemy->turnWindow = c.turnWindow;
        enemy->facePathThenTarget = c.thenTarget;
        enemy->facePathForward = c.forward;
        RunUntil([&] { return enemy->state == EnemyKindB::kFollowPath; }, 10);
        Ref<Transform> own = enemy->get_transform();
        int32_t copied = 0;
        float lastAngleToPlayer = 180;
        while (enemy->state == EnemyKindB::kFollowPath)
        {
            const Quaternion anchor = enemy->pathAnchor->get_rotation();
            NextFrame();
            if (enemy->state != EnemyKindB::kFollowPath)
                break;
            if (Quaternion::Angle(own->get_rotation(), anchor) < 0.01f)
            {
                ++copied;
                continue;
            }
            // Otherwise ever closer to facing the player, tilting as needed.
            const Vector3 toPlayer = player - own->get_position();
            const float angle = Quaternion::Angle(own->get_rotation(), Quaternion::LookRotation(toPlayer));
            EXPECT_LE(angle, lastAngleToPlayer + 0.5f);
            lastAngleToPlayer = angle;
        }
        EXPECT_NEAR(copied, c.copiedFrames, 2);
        EXPECT_EQ(lastAngleToPlayer < 5.0f, c.facesPlayer) << lastAngleToPlayer;
        EXPECT_EQ(own->get_forward().y > 0.1f, c.facesPlayer) << "tilted up to the player";
        DestroyNow(enemy->get_gameObject());
    }
}

TEST_F(EnemyKindBTest, AMissingGroupSkipsTheRideAndATemplateStaysPickableAfterItsClones)
{
    SetDebugBuild(true);
    AnimateEveryFrame();
    // Only entry paths: the move and exit rides are skipped, and logged.
    Ref<TargetMarkers> entry = PathTemplate(0, 0.2f);
    for (int32_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        s_Health = 100;
        Ref<EnemyKindB> enemy = Enemy<EnemyKindB>(Body(), 1, Params(0, 2), {}, {});
        NextFrame();
        ASSERT_TRUE(enemy->pathObject) << "the entry template is still registered";
        EXPECT_FALSE(enemy->pathObject->GetComponent<TargetMarkers>()) << "the clone carries no marker";
        RunUntil([&] { return !enemy; }, 10);
        NextFrame();
        EXPECT_EQ(Lines(TakeTrace(), "removed").size(), 1u);
        Ref<System::Collections::Hashtable> ids =
            As<System::Collections::Hashtable>(TargetMarkers::Statics().registry->get_Item(BoxValue(0)));
        ASSERT_TRUE(ids);
        EXPECT_EQ(As<TargetMarkers>(ids->get_Item(BoxValue(1))).Get(), entry.Get()) << "the template, not a clone";
    }
    EXPECT_NE(Log().Text().find("enemy has no path of group 1"), std::string::npos);
    EXPECT_NE(Log().Text().find("enemy has no path of group 2"), std::string::npos);
    EXPECT_EQ(Log().Text().find("Exception"), std::string::npos) << Log().Text();
    EXPECT_TRUE(entry);
}
} // namespace
} // namespace EnemiesTest
