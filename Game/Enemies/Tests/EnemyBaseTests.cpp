// The enemy base: its route, its moves through the character controller, the
// line of sight, the hit stun, the blast reaction and the visibility report.
#include "Game/Enemies/Tests/EnemiesTestFixture.h"

#include "Game/Data/GameData.h"
#include "Game/Enemies/CharacterAnimator.h"
#include "Game/Enemies/EnemyBase.h"
#include "Game/Enemies/SpawnPoint.h"

#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Physics/CharacterController.h"
#include "ScriptingApi/Physics/Collider.h"
#include "ScriptingApi/Physics/Rigidbody.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Rendering/Camera.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/KeltoScript/KeltoScriptArray.h"

#include "Runtime/Objects/TagsAndLayers.h"

#include <cmath>

namespace EnemyBaseTestClasses
{
using namespace Aotrun;

// Notes every speed the enemy tells its animator.
class SpeedRecorder : public Game::CharacterAnimator
{
    KELTO_MANAGED_CLASS(SpeedRecorder, Game::CharacterAnimator)
    KELTO_METHOD(public_override, void, Awake, ());
    KELTO_METHOD(public_override, void, Start, ());
    KELTO_METHOD(public_override, void, PlayMove, (float speed));
};

// The speeds told, by every recorder (a test runs one enemy at a time).
std::vector<float> s_Speeds;

void SpeedRecorder::Awake() {}
void SpeedRecorder::Start() {}
void SpeedRecorder::PlayMove(float speed) { s_Speeds.push_back(speed); }
} // namespace EnemyBaseTestClasses

KELTO_REGISTER_CLASS(EnemyBaseTestClasses::SpeedRecorder, "Assembly-CSharp", "Game.Tests", "SpeedRecorder") {}

namespace EnemiesTest
{
namespace
{
using EnemyBaseTestClasses::SpeedRecorder;
using Game::EnemyBase;
using Game::SpawnPoint;
using KeltoEngine::GameObject;
using KeltoEngine::Vector3;

constexpr int32_t kPlayerTag = 20;

class EnemyBaseTest : public EnemiesTest
{
protected:
    void SetUp() override
    {
        EnemiesTest::SetUp();
        UseTables({0, 0, 0, 0, 0}, {}, 0);
    }
    Ref<SpawnPoint> Point(int32_t group, int32_t id, Vector3 at) { return NewPoint(group, id, at); }
    // An enemy with a character controller and a recording animator, its
    // start run; frames then last kFrame.
    Ref<EnemyBase> Enemy(Vector3 at)
    {
        Ref<GameObject> object = NewObject("enemy", at, {"CharacterController"});
        object->AddComponent<SpeedRecorder>();
        Ref<EnemyBase> enemy = object->AddComponent<EnemyBase>();
        Frame(kFrame, {});
        return enemy;
    }
    static Ref<GameObject> Player(Vector3 at)
    {
        Ref<GameObject> player = NewObject("Player", at, {"Rigidbody", "BoxCollider"});
        SetTag(player, kPlayerTag);
        player->GetComponent<KeltoEngine::Rigidbody>()->set_isKinematic(true);
        return player;
    }
    static std::vector<float>& Speeds(const Ref<EnemyBase>& enemy)
    {
        EXPECT_TRUE(Is<SpeedRecorder>(enemy->animator));
        return EnemyBaseTestClasses::s_Speeds;
    }
};

TEST_F(EnemyBaseTest, StartPlacesOnTheEntryAndFacesThePlayer)
{
    Point(4, 0, Vector3(3, 5, 7))->heightOffset = 2;
    Ref<GameObject> player = Player(Vector3(3, 2, 20));
    LoadScene();
    Ref<GameObject> object = NewObject("enemy", Vector3(0, 1, 0), {"CharacterController"});
    Ref<EnemyBase> enemy = object->AddComponent<EnemyBase>();
    enemy->spawnGroup = 4;
    Frame(kFrame, {});
    // x and z of the point, own height plus the offset.
    EXPECT_EQ(Show(object->get_transform()->get_position()), Show(Vector3(3, 3, 7)));
    EXPECT_EQ(EnemyBase::Statics().target.Get(), player->get_transform().Get());
    EXPECT_NEAR(Vector3::Angle(object->get_transform()->get_forward(), Vector3(0, -1, 13)), 0, 0.01f);
    EXPECT_EQ(enemy->waypoint.Get(), SpawnPoint::Find(4, 0).Get());
}

// Behaviour entries: variant 0 holds three lists, variant 1 only its
// parameters, variant 2 nothing.
TEST_F(EnemyBaseTest, LoadsTheBehaviourListsOnceInEveryBuild)
{
    UseTables({0, 0, 0, 0, 0}, {{101, {0, 0, 0, 0, 0}}, {102, {0, 0, 0, 0, 1}}, {103, {0, 0, 0, 0, 2}}, {104, {0, 0, 0}}}, 0);
    auto list = [](std::initializer_list<float> values) {
        Ref<Array<float>> numbers = Array<float>::New(static_cast<int32_t>(values.size()));
        int32_t i = 0;
        for (float value : values)
            numbers[i++] = value;
        return Ref<System::Object>(numbers);
    };
    auto entries = Array<Array<System::Object>>::New(3);
    entries[0] = Array<System::Object>::New({list({1, 2}), list({3}), list({4})});
    entries[1] = Array<System::Object>::New({list({5})});
    entries[2] = Array<System::Object>::New(0);
    auto kinds = Array<Array<Array<System::Object>>>::New(1);
    kinds[0] = entries;
    Game::GameData::Statics().enemyBehaviourParams = kinds;
    SetDebugBuild(true);
    Ref<GameObject> object = NewObject("enemy", Vector3(0, 0, 0), {});
    Ref<EnemyBase> enemy = object->AddComponent<EnemyBase>();
    enemy->enemyCode = 101;
    enemy->LoadRecord();
    EXPECT_EQ(enemy->paramList->ToString()->ToUtf8(), "1,2");
    EXPECT_EQ(enemy->stepList1->ToString()->ToUtf8(), "3");
    EXPECT_EQ(enemy->stepList2->ToString()->ToUtf8(), "4");
    // Lists the entry lacks keep what they held.
    enemy->enemyCode = 102;
    enemy->LoadRecord();
    EXPECT_EQ(enemy->paramList->ToString()->ToUtf8(), "5");
    EXPECT_EQ(enemy->stepList1->ToString()->ToUtf8(), "3");
    for (int32_t code : {103, 104, 1050})
    {
        enemy->enemyCode = code;
        EXPECT_EQ(RaisedName([&] { enemy->LoadRecord(); }), "System.IndexOutOfRangeException") << code;
    }
    // Start, in a development build, does not load the record again.
    enemy->enemyCode = 101;
    Frame(kFrame, {});
    EXPECT_EQ(enemy->paramList->ToString()->ToUtf8(), "5");
    SetDebugBuild(false);
}

TEST_F(EnemyBaseTest, NextWaypointShiftsAlongTheApproachLine)
{
    Point(1, 0, Vector3(0, 0, 0));
    Ref<SpawnPoint> next = Point(1, 1, Vector3(0, 0, 10));
    LoadScene();
    const struct
    {
        const char* name;
        bool randomize;
        float spread;
        Vector3 enemyAt;
    } kCases[] = {
        {"plain", false, 2, Vector3(0, 0, 0)},
        {"spread 0", true, 0, Vector3(0, 0, 0)},
        // Standing on the point: the offset has no direction.
        {"on the point", true, 2, Vector3(0, 0, 10)},
    };
    Ref<EnemyBase> enemy = Enemy(Vector3(0, 0, 0));
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        next->spread = c.spread;
        enemy->spawnGroup = 1;
        enemy->get_transform()->set_position(c.enemyAt);
        enemy->waypointId = 0;
        enemy->facingWaypoint = true;
        enemy->NextWaypoint(c.randomize);
        EXPECT_EQ(enemy->waypointId, 1);
        EXPECT_EQ(enemy->waypoint.Get(), next.Get());
        EXPECT_EQ(Show(enemy->waypointPos), Show(Vector3(0, 0, 10)));
        EXPECT_FALSE(enemy->facingWaypoint);
    }
    // With a spread the point moves along the line only, within it.
    next->spread = 2;
    enemy->get_transform()->set_position(Vector3(0, 0, 0));
    enemy->waypointId = 0;
    enemy->NextWaypoint(true);

    EXPECT_EQ(enemy->waypointPos.x, 0);
    EXPECT_LE(std::fabs(enemy->waypointPos.z - 10), 2.0f);
}

TEST_F(EnemyBaseTest, MovesArriveTurnPassAndFly)
{
    const struct
    {
        const char* name;
        bool simple, planar;
        float yaw;         // the enemy's heading at the start
        Vector3 point;     // from an enemy at the origin (1 up, on nothing)
        bool facing;       // facingWaypoint before the move
        bool stillMoving;
        float toldSpeed;   // to the animator
        bool moved;        // position changed horizontally
    } kCases[] = {
        // Exactly arriveDistance away: not yet arrived.
        {"at arrive distance", true, true, 0, Vector3(0, 1, 0.5f), false, true, 4, true},
        {"inside arrive distance", true, true, 0, Vector3(0, 1, 0.49f), false, false, 0, false},
        // Straight behind: it only turns.
        {"behind", true, true, 0, Vector3(0, 1, -5), false, true, 0, false},
        // Once facing, a point more than 10 degrees off was passed.
        {"passed", true, true, 0, Vector3(3, 1, -5), true, false, 0, true},
        // Flying: straight at the point whatever the facing, speed 0 told.
        // (Started 3 up, clear of the floor.)
        {"flying", false, false, 90, Vector3(0, 7, 5), false, true, 0, true},
    };
    // The simple move steers only on the ground.
    NewBox("floor", Vector3(0, -0.5f, 0), Vector3(100, 1, 100));
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        Ref<EnemyBase> enemy = Enemy(Vector3(0, 1, 0));
        Ref<KeltoEngine::CharacterController> controller = enemy->GetComponent<KeltoEngine::CharacterController>();
        for (int i = 0; i < 3; ++i)
            controller->SimpleMove(Vector3(0, 0, 0));
        ASSERT_TRUE(controller->get_isGrounded());
        if (!c.simple)
            enemy->get_transform()->set_position(Vector3(0, 3, 0));
        enemy->get_transform()->set_eulerAngles(Vector3(0, c.yaw, 0));
        enemy->facingWaypoint = c.facing;
        Speeds(enemy).clear();
        const Vector3 before = enemy->get_transform()->get_position();
        EXPECT_EQ(enemy->MoveTowards(c.simple, c.planar, c.point, 4), c.stillMoving);
        ASSERT_EQ(Speeds(enemy).size(), 1u);
        EXPECT_NEAR(Speeds(enemy)[0], c.toldSpeed, 1e-4f);
        const Vector3 after = enemy->get_transform()->get_position();
        const float horizontal = std::hypot(after.x - before.x, after.z - before.z);
        EXPECT_EQ(horizontal > 1e-4f, c.moved) << Show(after);
        if (std::string(c.name) == "passed")
        {
            EXPECT_EQ(Show(after), Show(Vector3(3, before.y, -5)));
        }
        if (std::string(c.name) == "flying")
        {
            // Straight at the point, 4 units a second for one frame.
            const Vector3 step = (c.point - before).get_normalized() * (4 * kFrame);
            EXPECT_EQ(Show((after - before) * 100), Show(step * 100));
        }
        EXPECT_NEAR(enemy->get_transform()->get_eulerAngles().x, 0, 1e-3f);
        KeltoEngine::Object::DestroyImmediate(enemy->get_gameObject());
    }
}

TEST_F(EnemyBaseTest, TurnsOnTheHeadingOnly)
{
    Ref<EnemyBase> enemy = Enemy(Vector3(0, 0, 0));
    const Ref<KeltoEngine::Transform> own = enemy->get_transform();
    // Under 0.1 horizontally, however far above: nothing.
    own->set_eulerAngles(Vector3(0, 30, 0));
    enemy->TurnTowards(Vector3(0.05f, 50, 0.05f));
    EXPECT_NEAR(own->get_eulerAngles().y, 30, 1e-3f);
    // A turn rate fast enough to arrive in one frame: faces the point, level.
    enemy->turnSpeed = 1.0f / kFrame;
    enemy->TurnTowards(Vector3(5, 50, 0));
    EXPECT_NEAR(own->get_eulerAngles().y, 90, 1e-2f);
    EXPECT_NEAR(own->get_eulerAngles().x, 0, 1e-3f);
}

TEST_F(EnemyBaseTest, StunsLastTheirDamageAndEnd)
{
    Ref<EnemyBase> enemy = Enemy(Vector3(0, 0, 0));
    // Not stunnable: nothing at all changes.
    enemy->stunnable = false;
    enemy->Stun(10);
    EXPECT_FALSE(enemy->stunned);
    EXPECT_FALSE(enemy->stunAnimPending);
    enemy->stunnable = true;
    const struct
    {
        float damage;
        int32_t offset;
        float expected;
    } kLengths[] = {{0.5f, 0, 2}, {10, 3, 7}, {2, 0, 2}};
    for (const auto& c : kLengths)
    {
        enemy->stunned = false;
        enemy->stunDamageOffset = c.offset;
        enemy->Stun(c.damage);
        EXPECT_EQ(enemy->stunTimer, c.expected) << c.damage;
        EXPECT_EQ(enemy->stateBeforeStun, -1);
        EXPECT_TRUE(enemy->stunAnimPending);
    }
    // A re-hit during the stun: back to 2 s, the kind's saved state kept.
    enemy->stunned = false;
    enemy->stunDamageOffset = 0;
    enemy->Stun(10);
    enemy->stateBeforeStun = 4;
    enemy->clipBeforeStun = 6;
    enemy->stunAnimPending = false;
    enemy->Stun(0.5f);
    EXPECT_EQ(enemy->stunTimer, 2);
    EXPECT_EQ(enemy->stateBeforeStun, 4);
    EXPECT_EQ(enemy->clipBeforeStun, 6);
    EXPECT_TRUE(enemy->stunAnimPending);
    // 0.01 s left, a 0.02 s frame: ends at exactly 0.
    enemy->stunTimer = 0.01f;
    Frame(kFrame, {});
    enemy->UpdateStun();
    EXPECT_EQ(enemy->stunTimer, 0.0f);
    EXPECT_FALSE(enemy->stunned);
}

TEST_F(EnemyBaseTest, SeesThePlayerOnlyInRangeAndInTheOpen)
{
    const struct
    {
        const char* name;
        float distance;
        bool wall;
        bool playerCollider;
        bool expected;
    } kCases[] = {
        // The player's box front is 0.5 nearer than its centre.
        {"at sight range", 30, false, true, true},
        {"beyond", 30.01f, false, true, false},
        {"through a wall", 10, true, true, false},
        {"into nothing", 10, false, false, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        Ref<GameObject> player = Player(Vector3(0, 1, c.distance));
        if (!c.playerCollider)
            KeltoEngine::Object::DestroyImmediate(player->GetComponent<KeltoEngine::Collider>());
        Ref<GameObject> wall;
        if (c.wall)
            wall = NewBox("wall", Vector3(0, 1, 5), Vector3(4, 4, 0.2f));
        Ref<EnemyBase> enemy = Enemy(Vector3(0, 1, 0));
        // The enemy's own capsule is not in the line's way.
        KeltoEngine::Object::DestroyImmediate(enemy->GetComponent<KeltoEngine::CharacterController>());
        Frame(kFrame, {});
        EXPECT_EQ(enemy->CanSeeTarget(), c.expected);
        KeltoEngine::Object::DestroyImmediate(enemy->get_gameObject());
        KeltoEngine::Object::DestroyImmediate(player);
        if (wall)
            KeltoEngine::Object::DestroyImmediate(wall);
        EnemyBase::Statics().target = nullptr;
    }
}

TEST_F(EnemyBaseTest, BlastsReactOnlyWhenSwitchedOnAndOnlyOnce)
{
    Ref<EnemyBase> enemy = Enemy(Vector3(0, 0, 0));
    enemy->ApplyBlast(9);
    EXPECT_FALSE(enemy->blastHit);
    EXPECT_EQ(enemy->blastTime, 0);
    enemy->reactsToBlast = true;
    enemy->blastOffset = 3;
    enemy->stateBeforeBlast = 5;
    enemy->ApplyBlast(9);
    EXPECT_TRUE(enemy->blastHit);
    EXPECT_TRUE(enemy->blastAnimPending);
    EXPECT_EQ(enemy->stateBeforeBlast, -1);
    EXPECT_EQ(enemy->clipBeforeBlast, -1);
    EXPECT_EQ(enemy->blastTime, 6);
    // Only the first call counts.
    enemy->ApplyBlast(1);
    EXPECT_EQ(enemy->blastTime, 6);
    enemy->blastHit = false;
    enemy->ApplyBlast(1);
    EXPECT_EQ(enemy->blastTime, 2); // the minimum
}

TEST_F(EnemyBaseTest, ReportsVisibilityInFrontOfTheMainCamera)
{
    Ref<EnemyBase> enemy = Enemy(Vector3(0, 0, 0));
    enemy->CheckVisibility();
    EXPECT_FALSE(enemy->IsVisible()); // no main camera
    NewMainCamera(Vector3(0, 0, -10), Vector3(0, 0, 0));
    const struct
    {
        Vector3 at;
        bool expected;
    } kCases[] = {{Vector3(0, 0, 0), true}, {Vector3(0, 0, -20), false}, {Vector3(50, 0, 0), false}, {Vector3(0, 30, 0), false}};
    for (const auto& c : kCases)
    {
        enemy->get_transform()->set_position(c.at);
        enemy->CheckVisibility();
        EXPECT_EQ(enemy->IsVisible(), c.expected) << Show(c.at);
    }
}
} // namespace
} // namespace EnemiesTest
