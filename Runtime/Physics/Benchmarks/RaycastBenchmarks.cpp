// A particle system's batch of 10,000 short segments through the ray-cast
// service (one candidate query for the whole batch, then each segment
// against the candidates its box touches) against Bullet used directly, one
// rayTest of the collision world per segment. Both scenes hold the same
// ground and 64 crates; the segments fall in a field over them, and both
// find the same hits (the counter "hits").
#include "Runtime/Physics/Tests/PhysicsTestEngine.h"

#include "Runtime/Physics/BoxCollider.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/IRaycast.h"
#include "Runtime/Objects/ModuleInterfaces.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Benchmarks/BenchmarkReport.h"
#include "Runtime/Core/Time/VirtualClock.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace
{
constexpr int kSegments = 10000;
constexpr int kCrates = 64;

btVector3 CratePosition(int i) { return btVector3(float(i % 8) * 3.0f - 12, 0.5f, float(i / 8) * 3.0f - 12); }

// Segments of 1.25 m falling over a 30 m square, each a little slanted. None
// starts inside a crate (the kit's shape ray cast hits there at distance 0,
// Bullet's rayTest passes out) or ends exactly on a surface (the shape ray
// cast counts a touch at its full length, Bullet's does not).
std::vector<BatchedRaycast> MakeSegments()
{
    std::vector<BatchedRaycast> segments(kSegments);
    for (int i = 0; i < kSegments; ++i)
    {
        const float x = float(i % 100) * 0.3f - 15, z = float(i / 100) * 0.3f - 15;
        const float y = 1.1f + float(i % 7) * 0.1f;
        segments[i] = BatchedRaycast{i, Vector3f(x, y, z), Vector3f(x + 0.05f, y - 1.25f, z - 0.05f)};
    }
    return segments;
}

void ThroughTheService(benchmark::State& state)
{
    VirtualClock clock;
    ScopedMonotonicClock clockScope(clock);
    StartPhysicsTestEngine();
    Kelto::GameObject* ground = Kelto::CreateGameObject("ground", {"Transform", "BoxCollider"});
    ground->GetTransform()->SetPosition(Vector3f(0, -0.5f, 0));
    ground->QueryComponent<BoxCollider>()->SetSize(Vector3f(40, 1, 40));
    for (int i = 0; i < kCrates; ++i)
    {
        Kelto::GameObject* crate = Kelto::CreateGameObject("crate", {"Transform", "BoxCollider"});
        const btVector3 p = CratePosition(i);
        crate->GetTransform()->SetPosition(Vector3f(p.x(), p.y(), p.z()));
    }
    DynamicArray<BatchedRaycast> segments;
    for (const BatchedRaycast& segment : MakeSegments())
        segments.push_back(segment);
    std::vector<BatchedRaycastResult> results(kSegments);
    IRaycast& service = *GetRaycastInterface();
    size_t hits = 0;
    for (auto _ : state)
        hits = service.BatchRaycast(segments, results.data(), -1, false);
    benchmark::DoNotOptimize(results.data());
    state.counters["hits"] = double(hits);
    state.SetItemsProcessed(state.iterations() * kSegments);
    StopPhysicsTestEngine();
}

void OnBullet(benchmark::State& state)
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &configuration);
    btBoxShape groundShape(btVector3(20, 0.5f, 20));
    btBoxShape crateShape(btVector3(0.5f, 0.5f, 0.5f));
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    auto add = [&](btCollisionShape& shape, const btVector3& position) {
        objects.push_back(std::make_unique<btCollisionObject>());
        objects.back()->setCollisionShape(&shape);
        objects.back()->setWorldTransform(btTransform(btMatrix3x3::getIdentity(), position));
        world.addCollisionObject(objects.back().get());
    };
    add(groundShape, btVector3(0, -0.5f, 0));
    for (int i = 0; i < kCrates; ++i)
        add(crateShape, CratePosition(i));
    world.updateAabbs();
    const std::vector<BatchedRaycast> segments = MakeSegments();
    std::vector<btVector3> points(kSegments);
    size_t hits = 0;
    for (auto _ : state)
    {
        hits = 0;
        for (const BatchedRaycast& segment : segments)
        {
            const btVector3 from(segment.start.x, segment.start.y, segment.start.z);
            const btVector3 to(segment.end.x, segment.end.y, segment.end.z);
            btCollisionWorld::ClosestRayResultCallback callback(from, to);
            world.rayTest(from, to, callback);
            if (callback.hasHit())
                points[hits++] = callback.m_hitPointWorld;
        }
    }
    benchmark::DoNotOptimize(points.data());
    state.counters["hits"] = double(hits);
    state.SetItemsProcessed(state.iterations() * kSegments);
    for (auto& object : objects)
        world.removeCollisionObject(object.get());
}
} // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("BatchRaycast/Service", ThroughTheService)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BatchRaycast/Bullet", OnBullet)->Unit(benchmark::kMicrosecond);

    BenchmarkReport report("kelto_bench_raycast", "a batch of segments through the ray-cast service");
    if (!report.Initialize(&argc, argv))
        return 1;
    report.AddComparison("10,000 segments against a ground and 64 crates", "BatchRaycast/Service",
                         "BatchRaycast/Bullet");
    report.AddNote("Peer: Bullet 3.24 (Debian's libbullet) used directly, a btCollisionWorld with the default "
                   "collision configuration and dbvt broad phase, one rayTest with a ClosestRayResultCallback per "
                   "segment. Ours: PhysXRaycast::BatchRaycast over the same static boxes (one candidate query for "
                   "the batch, the segments' own box tests, the shapes' ray casts under the service's lock), every "
                   "layer, static and dynamic shapes. Same process, -O2 on both sides; both find the same hits.");
    return report.Run();
}
