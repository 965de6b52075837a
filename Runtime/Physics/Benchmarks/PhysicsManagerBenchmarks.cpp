// One fixed step of 1,000 interpolated bodies through the physics manager
// (the kit's step, the write-back to the transforms parents first, the
// interpolated poses of the frame) against the same scene on Bullet used
// directly, whose motion states write the interpolated poses into an array.
// Every body drifts at the same speed and spins, so all stay awake and none
// touch: the cost is the per-body work of a step.
#include "Runtime/Physics/Tests/PhysicsTestEngine.h"

#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"

#include "Runtime/Managers/PlayerLoopCallbacks.h"
#include "Runtime/Managers/TimeManager.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Benchmarks/BenchmarkReport.h"
#include "Runtime/Core/Time/VirtualClock.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace
{
constexpr int kBodies = 1000;
constexpr float kStep = 0.02f;

btVector3 BodyPosition(int i) { return btVector3(float(i % 10) * 2.0f, float((i / 10) % 10) * 2.0f, float(i / 100) * 2.0f); }
btVector3 BodySpin(int i) { return btVector3(0.5f + float(i % 3), 1.0f, float(i % 5) * 0.25f); }
const btVector3 kDrift(0.5f, 0, 0);

void ThroughTheManager(benchmark::State& state)
{
    VirtualClock clock;
    ScopedMonotonicClock clockScope(clock);
    StartPhysicsTestEngine();
    PhysicsManager& manager = *GetPhysicsManagerPtr();
    manager.SetGravity(Vector3f(0, 0, 0));
    for (int i = 0; i < kBodies; ++i)
    {
        Kelto::GameObject* object =
            Kelto::CreateGameObject("body", {"Transform", i % 2 ? "SphereCollider" : "BoxCollider", "Rigidbody"});
        const btVector3 p = BodyPosition(i);
        object->GetTransform()->SetPosition(Vector3f(p.x(), p.y(), p.z()));
        Rigidbody& body = *object->QueryComponent<Rigidbody>();
        body.SetInterpolation(Rigidbody::kInterpolate);
        body.SetVelocity(Vector3f(kDrift.x(), kDrift.y(), kDrift.z()));
        const btVector3 spin = BodySpin(i);
        body.SetAngularVelocity(Vector3f(spin.x(), spin.y(), spin.z()));
    }
    TimeManager& time = *GetTimeManager();
    const PlayerLoopCallbacks& hooks = GetPlayerLoopCallbacks();
    double now = 0;
    for (auto _ : state)
    {
        // A frame half a step past its one fixed step.
        now += kStep;
        time.SetFrameTime(now);
        while (time.NextFixedStep())
        {
            hooks.PhysicsRestoreInterpolatedTransforms();
            hooks.PhysicsFixedUpdate();
        }
        time.SetFrameTime(now + kStep * 0.5);
        hooks.PhysicsInterpolate();
    }
    state.SetItemsProcessed(state.iterations() * kBodies);
    StopPhysicsTestEngine();
}

// Writes each body's interpolated pose into the array, as the engine writes
// transforms.
struct ArrayMotionState : btMotionState
{
    btTransform start;
    btTransform* out;
    void getWorldTransform(btTransform& transform) const override { transform = start; }
    void setWorldTransform(const btTransform& transform) override { *out = transform; }
};

void OnBullet(benchmark::State& state)
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    world.setGravity(btVector3(0, 0, 0));
    world.getSolverInfo().m_numIterations = 6;
    btBoxShape box(btVector3(0.5f, 0.5f, 0.5f)); // the engine's default box, 1 m
    btSphereShape sphere(0.5f);
    std::vector<btTransform> poses(kBodies);
    std::vector<ArrayMotionState> states(kBodies);
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    for (int i = 0; i < kBodies; ++i)
    {
        btCollisionShape* shape = i % 2 ? static_cast<btCollisionShape*>(&sphere) : &box;
        btVector3 inertia;
        shape->calculateLocalInertia(1, inertia);
        states[i].start = btTransform(btMatrix3x3::getIdentity(), BodyPosition(i));
        states[i].out = &poses[i];
        btRigidBody::btRigidBodyConstructionInfo info(1, &states[i], shape, inertia);
        info.m_angularDamping = 0.05f;
        bodies.push_back(std::make_unique<btRigidBody>(info));
        bodies.back()->setLinearVelocity(kDrift);
        bodies.back()->setAngularVelocity(BodySpin(i));
        world.addRigidBody(bodies.back().get());
    }
    // Half a step of time left over after each step: the motion states get
    // the interpolated pose, as the engine's transforms do.
    world.stepSimulation(kStep * 0.5f, 1, kStep);
    for (auto _ : state)
        world.stepSimulation(kStep, 1, kStep);
    benchmark::DoNotOptimize(poses[7].getOrigin());
    state.SetItemsProcessed(state.iterations() * kBodies);
    for (auto& body : bodies)
        world.removeRigidBody(body.get());
}
} // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("Step/Manager", ThroughTheManager)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Step/Bullet", OnBullet)->Unit(benchmark::kMicrosecond);

    BenchmarkReport report("kelto_bench_physics", "a fixed step of interpolated bodies through the physics manager");
    if (!report.Initialize(&argc, argv))
        return 1;
    report.AddComparison("1,000 interpolated bodies: one fixed step, write-back and interpolation", "Step/Manager",
                         "Step/Bullet");
    report.AddNote("Peer: Bullet 3.24 (Debian's libbullet) used directly, a btDiscreteDynamicsWorld with the default "
                   "collision configuration, dbvt broad phase and sequential-impulse solver, 6 solver iterations, "
                   "stepSimulation(0.02, 1, 0.02) with motion states that write the interpolated pose of every body "
                   "into an array. Ours: the manager's restore, fixed step (kit step, write-back of 1,000 transforms "
                   "parents first, reports) and interpolation of 1,000 transforms, on game objects with a collider "
                   "and an interpolated Rigidbody. Same bodies, velocities and spins, no gravity, no contacts. Same "
                   "process, -O2 on both sides.");
    return report.Run();
}
