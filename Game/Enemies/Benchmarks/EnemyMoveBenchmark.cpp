// 200 enemies walking between two points each on character controllers, 600
// frames of 1/60 s: ours are EnemyBase components, each frame TurnTowards
// and MoveTowards (a simple move on the CharacterController) after the
// player loop's frame on the virtual clock; the peer is a C++ loop making the
// same moves with the same turning and speed rule straight on the physics
// kit's capsule controllers, no engine objects. Ratio: ours / peer.
#include "Game/Enemies/EnemyBase.h"
#include "Game/GameImage.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Testing/PlayerEngineStartup.h"
#include "ScriptingApi/Testing/TestEngineManagers.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/GcAllocator.h"
#include "Platform/PhysicsKit/Actor.h"
#include "Platform/PhysicsKit/Controller.h"
#include "Platform/PhysicsKit/PhysicsSdk.h"
#include "Platform/PhysicsKit/Scene.h"
#include "Platform/PhysicsKit/Shape.h"

#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerSettings.h"

#include "Runtime/Physics/PhysicsClassList.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Scripting/PhysicsBindings/PhysicsBindings.h"

#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include "Runtime/Managers/InputManager.h"
#include "Runtime/Managers/PlayerManagerClasses.h"
#include "Runtime/Managers/PlayerServices.h"
#include "Runtime/Managers/TimeManager.h"

#include "Runtime/Serialization/BuildSettings.h"
#include "Runtime/Serialization/FormerFieldNames.h"
#include "Runtime/Serialization/SerializationClassList.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageHandlerTable.h"
#include "Runtime/Objects/ObjectsStartup.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Objects/TagsAndLayers.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Benchmarks/BenchmarkReport.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Time/VirtualClock.h"
#include "Runtime/Core/Utilities/InitCleanup.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace EnemyMoveBench
{
using namespace Aotrun;
using KeltoEngine::Vector3;

// One benchmark iteration is 200 * 600 = 120000 enemy moves, the item count both sides report.
constexpr int kEnemies = 200;
constexpr int kFrames = 600;
constexpr double kFrameTime = 1.0 / 60.0;
constexpr float kDt = float(kFrameTime);
constexpr float kSpeed = 3.0f;
// EnemyBase's defaults and rules, which the peer copies.
constexpr float kTurnSpeed = 10.0f, kArrive = 0.5f, kFacingAngle = 10.0f, kTurnDeadZone = 0.1f;
constexpr float kGravity = -9.81f;
// Given to the peer's capsule. Build sets no sizes on the CharacterController, so these have to
// match what that component starts with.
constexpr float kRadius = 0.5f, kHeight = 2.0f, kStepOffset = 0.3f, kSkinWidth = 0.08f;

// Enemy i walks between its two points, on a grid of lanes.
Vector3 PointOf(int i, int which)
{
    // Twenty lanes 2 apart in x, ten rows 4 apart in z: enemy 0 starts at (-20, -20), enemy 199 at
    // (18, 16). The second point is (1.5, 3) further, about 3.35 away, so the paths stay on the
    // floor, which reaches 50 each way.
    const float x = -20.0f + float(i % 20) * 2.0f, z = -20.0f + float(i / 20) * 4.0f;
    return which == 0 ? Vector3(x, 0, z) : Vector3(x + 1.5f, 0, z + 3.0f);
}

VirtualClock s_Clock;

// Advances the clock before the loop runs, so the loop sees one step of 1/60 s however long the
// work really takes.
void Frame()
{
    s_Clock.Advance(kFrameTime);
    PlayerLoop();
}

// What one engine run has to keep: objects holds the floor and the enemies for TearDown, enemies
// holds the components in index order, so that enemies[i] goes with goal[i] and PointOf(i).
struct Scene
{
    GcVector<Ref<KeltoEngine::GameObject>> objects;
    GcVector<Ref<Game::EnemyBase>> enemies;
};

void Build(Scene& scene)
{
    Kelto::GameObject* floor = Kelto::CreateGameObject("Floor", {"Transform", "BoxCollider"});
    floor->GetTransform()->SetLocalScale(Vector3f(100, 1, 100));
    floor->GetTransform()->SetPosition(Vector3f(0, -0.5f, 0));
    scene.objects.push_back(Ref<KeltoEngine::GameObject>(static_cast<KeltoEngine::GameObject*>(GetOrCreateScriptingWrapper(floor))));
    for (int i = 0; i < kEnemies; ++i)
    {
        Kelto::GameObject* native = Kelto::CreateGameObject("Enemy", {"Transform", "CharacterController"});
        const Vector3 start = PointOf(i, 0);
        native->GetTransform()->SetPosition(Vector3f(start.x, 1.1f, start.z));
        Ref<KeltoEngine::GameObject> object(static_cast<KeltoEngine::GameObject*>(GetOrCreateScriptingWrapper(native)));
        scene.objects.push_back(object);
        scene.enemies.push_back(object->AddComponent<Game::EnemyBase>());
    }
}

// Destroys at once rather than at a later frame, so the next iteration's Build begins without a
// second floor or old enemies in the scene.
void TearDown(Scene& scene)
{
    for (const Ref<KeltoEngine::GameObject>& object : scene.objects)
        KeltoEngine::Object::DestroyImmediate(object);
    scene = Scene();
}

// Times whole runs of 600 frames, with a fresh scene for each iteration. Building, the first frame
// and the clean-up fall between PauseTiming and ResumeTiming and are not counted.
void BM_EnemyBase(benchmark::State& state)
{
    int64_t arrivals = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        Scene scene;
        Build(scene);
        std::vector<int> goal(kEnemies, 1);
        Frame();
        state.ResumeTiming();
        for (int frame = 0; frame < kFrames; ++frame)
        {
            Frame();
            for (int i = 0; i < kEnemies; ++i)
            {
                Game::EnemyBase& enemy = *scene.enemies[size_t(i)];
                const Vector3 point = PointOf(i, goal[size_t(i)]);
                enemy.TurnTowards(point);
                if (!enemy.MoveTowards(true, true, point, kSpeed))
                {
                    goal[size_t(i)] ^= 1;
                    enemy.facingWaypoint = false;
                    ++arrivals;
                }
            }
        }
        state.PauseTiming();
        TearDown(scene);
        state.ResumeTiming();
    }
    // kAvgIterations divides the total by the iterations, so the two sides can be compared
    // although each may run a different number of them.
    state.counters["arrivals"] = benchmark::Counter(double(arrivals), benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * kEnemies * kFrames);
}

// The peer's enemy: a yaw and the controller it moves.
struct Walker
{
    PhysicsKit::Controller* controller;
    float yaw; // degrees, y axis, 0 facing +z
    float verticalSpeed;
    // The horizontal speed taken at the last grounded step, kept while in the air.
    float lastX, lastZ;
    // Set once the walker has turned to within 10 degrees of its point, cleared on arrival.
    bool facing;
    bool grounded;
};

// Degrees between two directions in the x-z plane. The cosine is clamped because rounding can push
// it just past 1, where acos gives NaN; a direction without length counts as 0 degrees.
float AngleBetween(float ax, float az, float bx, float bz)
{
    const float la = std::sqrt(ax * ax + az * az), lb = std::sqrt(bx * bx + bz * bz);
    if (la < 1e-15f || lb < 1e-15f)
        return 0.0f;
    return std::acos(std::clamp((ax * bx + az * bz) / (la * lb), -1.0f, 1.0f)) * 57.29578f;
}

// A slerp between two yaw-only rotations turns along the shorter arc.
void FaceAlong(Walker& w, float dx, float dz)
{
    const float target = std::atan2(dx, dz) * 57.29578f;
    // Takes the short way round: from yaw 170 to target -170 it is fmod(-340 + 540, 360) - 180 =
    // 20, not -340.
    float delta = std::fmod(target - w.yaw + 540.0f, 360.0f) - 180.0f;
    // One call closes 10 / 60, a sixth, of the gap: 90 degrees off becomes 75. The limit of 1
    // would stop a long step from overshooting.
    w.yaw += delta * std::min(1.0f, kTurnSpeed * kDt);
}

// As the engine's simple move: the speed is taken while grounded, gravity
// builds up until a move lands.
void SimpleMove(Walker& w, float vx, float vz)
{
    // Gravity is added even when standing. One step gives -0.1635 units a second, a push of about
    // 0.0027 towards the floor, which lets the move touch it and report contact again.
    w.verticalSpeed += kDt * kGravity;
    // Uses the contact of the previous move. A new walker starts off the ground with no speed, so
    // it first falls straight down.
    if (w.grounded)
    {
        w.lastX = vx;
        w.lastZ = vz;
    }
    uint32_t flags = 0;
    w.controller->move(PhysicsKit::Vec3{w.lastX * kDt, w.verticalSpeed * kDt, w.lastZ * kDt}, 0xFFFFFFFFu, 0, flags);
    w.grounded = (flags & PhysicsKit::kCollisionDown) != 0;
    if (w.grounded && w.verticalSpeed < 0)
        w.verticalSpeed = 0;
}

// True while still on the way, as MoveTowards.
bool MoveTowards(Walker& w, float px, float pz)
{
    const PhysicsKit::ExtendedVec3& at = w.controller->getPosition();
    const float dx = px - float(at.x), dz = pz - float(at.z);
    const float fx = std::sin(w.yaw / 57.29578f), fz = std::cos(w.yaw / 57.29578f);
    if (!w.facing && AngleBetween(fx, fz, dx, dz) < kFacingAngle)
        w.facing = true;
    const float distance = std::sqrt(dx * dx + dz * dz);
    if (distance < kArrive)
        return false;
    // Once faced, a point more than 10 degrees off the facing has been passed or missed, so the
    // walker is put onto it, height kept, and this counts as arrival.
    if (w.facing && AngleBetween(fx, fz, dx, dz) > kFacingAngle)
    {
        w.controller->setPosition(PhysicsKit::ExtendedVec3{px, at.y, pz});
        return false;
    }
    FaceAlong(w, dx, dz);
    const float gx = std::sin(w.yaw / 57.29578f), gz = std::cos(w.yaw / 57.29578f);
    // The cosine between facing and goal scales the speed: 60 degrees off walks at 1.5 instead of
    // 3, a goal behind gives 0 and the walker only turns. The distance is at least 0.5 here, so
    // the division cannot be by zero.
    const float factor = std::clamp((gx * dx + gz * dz) / distance, 0.0f, 1.0f);
    SimpleMove(w, gx * kSpeed * factor, gz * kSpeed * factor);
    return true;
}

void BM_KitLoop(benchmark::State& state)
{
    using namespace PhysicsKit;
    int64_t arrivals = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        Sdk* sdk = createSdk(nullptr);
        PhysicsKit::Scene* scene = sdk->createScene(SceneDesc{});
        BoxShapeDesc shape;
        shape.dimensions = Vec3{50, 0.5f, 50};
        ActorDesc actor;
        actor.globalPose.position = Vec3{0, -0.5f, 0};
        actor.shapes.push_back(&shape);
        scene->createActor(actor);
        ControllerManager* manager = CreateControllerManager(nullptr);
        std::vector<Walker> walkers;
        for (int i = 0; i < kEnemies; ++i)
        {
            CapsuleControllerDesc desc;
            const Vector3 start = PointOf(i, 0);
            // The capsule's centre: with a total height of 2 its lower end starts 0.1 above the
            // floor.
            desc.position = ExtendedVec3{start.x, 1.1, start.z};
            desc.radius = kRadius;
            // The height is that of the cylinder between the caps: 2 - 2 * 0.5 = 1.
            desc.height = kHeight - 2 * kRadius;
            desc.stepOffset = kStepOffset;
            desc.skinWidth = kSkinWidth;
            walkers.push_back(Walker{manager->createController(*scene, desc), 0, 0, 0, 0, false, false});
        }
        std::vector<int> goal(kEnemies, 1);
        state.ResumeTiming();
        for (int frame = 0; frame < kFrames; ++frame)
            for (int i = 0; i < kEnemies; ++i)
            {
                Walker& w = walkers[size_t(i)];
                const Vector3 point = PointOf(i, goal[size_t(i)]);
                const ExtendedVec3& at = w.controller->getPosition();
                const float dx = point.x - float(at.x), dz = point.z - float(at.z);
                // Stands for TurnTowards, with its dead zone; MoveTowards turns again, so a walker
                // 90 degrees off is at 62.5 after one frame.
                if (std::sqrt(dx * dx + dz * dz) >= kTurnDeadZone)
                    FaceAlong(w, dx, dz);
                if (!MoveTowards(w, point.x, point.z))
                {
                    goal[size_t(i)] ^= 1;
                    // Must be cleared: the new goal lies behind, far more than 10 degrees off, and
                    // with facing still set the next MoveTowards would jump straight to it.
                    w.facing = false;
                    ++arrivals;
                }
            }
        benchmark::DoNotOptimize(walkers[0].controller->getPosition().x);
        state.PauseTiming();
        // Taken down in the reverse order of creation: controllers, then the scene they stand in,
        // then the kit.
        ReleaseControllerManager(manager);
        sdk->releaseScene(*scene);
        sdk->release();
        state.ResumeTiming();
    }
    state.counters["arrivals"] = benchmark::Counter(double(arrivals), benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * kEnemies * kFrames);
}

// Runs once, before the benchmarks. The clock comes first so that later steps already read virtual
// time; the static holders keep the clock and the services in place until the program ends.
void StartEngine()
{
    static std::unique_ptr<ScopedMonotonicClock> clock = std::make_unique<ScopedMonotonicClock>(s_Clock);
    static std::unique_ptr<ScopedPlayerServices> services;
    BuildPlayerClassTable(&RegisterPhysicsClasses);
    // The enemies look the player up by its tag at their start.
    CreateTagAndLayerRegistries();
    TagManager::RegisterDefaultTagsAndLayers();

    Game::RegisterGameImage();
    const char* const arguments[] = {""};
    InitializeScriptingRuntime("/kelto/config/Managed", "/kelto/Data/Managed", 1, arguments);
    InstallTestScriptingManager();
    RegisterPhysicsInternalCalls();
    // Enemies are added by type, as a scene's scripts are.
    ScriptingClass* klass = ScriptingClassFromSystemType(TypeObjectOf<Game::EnemyBase>().Get());
    EnsureScriptAssetFor(klass);

    services = std::make_unique<ScopedPlayerServices>(PlayerServices());
    CreatePlayerLoopManagers();
    CreateManagerInSlot<PhysicsManager>(ManagerContext::kPhysicsManager)->AwakeAfterLoad(kAwakePlain);
    SetIsPlaying(true);
    // The clock's first frames have a length of their own.
    for (int frame = 0; frame < 3; ++frame)
        Frame();
}

// The registered name is the function's, and AddComparison in main names its two sides by these
// strings.
BENCHMARK(BM_EnemyBase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KitLoop)->Unit(benchmark::kMillisecond);
} // namespace EnemyMoveBench

int main(int argc, char** argv)
{
    BenchmarkReport report("kelto_bench_enemy_moves", "200 enemies turning and walking for 600 frames");
    // Before StartEngine, so a failure here ends the program without bringing the engine up.
    if (!report.Initialize(&argc, argv))
        return 1;
    EnemyMoveBench::StartEngine();
    report.AddComparison("600 frames of 200 enemies' TurnTowards and MoveTowards", "BM_EnemyBase", "BM_KitLoop");
    report.AddNote("Ours: EnemyBase components on engine objects with a CharacterController, each frame the player "
                   "loop's frame on the virtual clock (1/60 s) and then each enemy's TurnTowards and MoveTowards "
                   "(simple move) towards the point it walks to, turning back on arrival. Peer: a C++ loop making "
                   "the same moves (the same turning, facing and speed rule, gravity and grounding) straight on the "
                   "physics kit's capsule controllers over the same floor, without engine objects or a player "
                   "loop. Building the scene is not timed. One thread; 'arrivals' shows both sides walk alike.");
    return report.Run();
}
