// The physics kit against Bullet used directly: 1,000 bodies falling into a
// pile (through the kit with and without reports, and on a Bullet world set
// up alike), and 10,000 ray casts into a field of 1,000 boxes (the kit's
// closest-shape cast against btCollisionWorld::rayTest). Same shapes, masses,
// friction, damping, solver iterations and sleep; ratios read kit / Bullet.
#include "Platform/PhysicsKit/Actor.h"
#include "Platform/PhysicsKit/Material.h"
#include "Platform/PhysicsKit/PhysicsSdk.h"
#include "Platform/PhysicsKit/Scene.h"
#include "Platform/PhysicsKit/Shape.h"

#include "Runtime/Core/Benchmarks/BenchmarkReport.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace
{
// Two workloads each run through the kit and through a BulletWorld. BodyPosition and kWalls feed
// both pile benchmarks, FieldBox and RayStart both ray benchmarks, so the two sides see identical
// geometry. The pile loops create, step and destroy their world in every timed iteration, because
// a settled pile cannot be reused. The ray loops build their static field once before timing and
// only query it. Body layout, friction and solver values have to be changed on both sides together
// for the ratios to keep their meaning.
constexpr int kSide = 10;           // 10 x 10 x 10 bodies
constexpr int kPileSteps = 120;     // 2 s at 60 Hz
constexpr float kStep = 1.0f / 60;
// Bodies are 0.8 m across on a 1 m grid, so they start 0.2 m apart and do not overlap.
constexpr float kHalf = 0.4f;       // box half extent and sphere radius
constexpr float kFriction = 0.5f;   // combined friction of every contact
constexpr int kIterations = 10;     // solver iterations (Bullet's default)
constexpr int kRays = 10000;

// Body i: alternately boxes and spheres on a grid above the floor.
btVector3 BodyPosition(int i)
{
    // x runs fastest, then z, then the layer y. Body 234 gives x = 4, z = 3, y = 2 and lands at
    // (-0.9, 3, -2).
    const int x = i % kSide, z = (i / kSide) % kSide, y = i / (kSide * kSide);
    // The 0.05 terms shift layers and alternate columns slightly, so bodies do not drop exactly
    // centre on centre.
    return btVector3((float(x) - kSide / 2.0f) * 1.0f + 0.05f * float(y % 3), 1.0f + 1.0f * float(y),
                     (float(z) - kSide / 2.0f) * 1.0f + 0.05f * float(x % 2));
}

// The floor and four walls of a 12 x 12 bin.
struct Wall
{
    btVector3 center, half;
};
// The floor's top is at y = 0. The side walls have inner faces at 6.5 - 0.5 = 6 on each side and
// rise to 10, while the bodies start within about 5.4 of the middle.
const Wall kWalls[] = {{{0, -0.5f, 0}, {8, 0.5f, 8}},  {{-6.5f, 5, 0}, {0.5f, 5, 7}}, {{6.5f, 5, 0}, {0.5f, 5, 7}},
                       {{0, 5, -6.5f}, {7, 5, 0.5f}}, {{0, 5, 6.5f}, {7, 5, 0.5f}}};

// The handler does next to nothing, so the cost measured with reports on is that of the kit
// gathering and delivering them.
struct NoOp : PhysicsKit::UserContactReport
{
    void onContactNotify(const PhysicsKit::ContactPair& pair, uint32_t) override { benchmark::DoNotOptimize(pair.actors[0]); }
};

void PileKit(benchmark::State& state, bool reports)
{
    using namespace PhysicsKit;
    NoOp report;
    for (auto _ : state)
    {
        Sdk* sdk = createSdk(nullptr);
        Scene* scene = sdk->createScene(SceneDesc{});
        MaterialDesc material;
        material.dynamicFriction = material.staticFriction = kFriction;
        // Friction is set on material 0 before any shape exists; the shape descriptors below name
        // no other material.
        scene->getMaterialFromIndex(0)->loadFromDesc(material);
        if (reports)
        {
            // The receiver and the pair flags go together: the flags choose which touches are
            // reported for group 0 against itself, and no actor here is given another group.
            scene->setUserContactReport(&report);
            scene->setActorGroupPairFlags(0, 0, kNotifyOnStartTouch | kNotifyOnEndTouch | kNotifyOnTouch);
        }
        for (const Wall& wall : kWalls)
        {
            BoxShapeDesc box;
            box.dimensions = Vec3{wall.half.x(), wall.half.y(), wall.half.z()};
            ActorDesc desc;
            desc.globalPose.position = Vec3{wall.center.x(), wall.center.y(), wall.center.z()};
            desc.shapes.push_back(&box);
            scene->createActor(desc);
        }
        // These descriptors are shared by all the bodies through pointers, so they stay outside
        // the loop and unchanged during it.
        BoxShapeDesc box;
        box.dimensions = Vec3{kHalf, kHalf, kHalf};
        SphereShapeDesc sphere;
        sphere.radius = kHalf;
        BodyDesc body;
        body.mass = 1;
        body.solverIterationCount = kIterations;
        for (int i = 0; i < kSide * kSide * kSide; ++i)
        {
            const btVector3 p = BodyPosition(i);
            ActorDesc desc;
            desc.globalPose.position = Vec3{p.x(), p.y(), p.z()};
            desc.body = &body;
            // Odd bodies are spheres and even ones boxes, as on the Bullet side. The cast gives
            // both branches of the conditional a common pointer type.
            desc.shapes.push_back(i % 2 ? static_cast<const ShapeDesc*>(&sphere) : &box);
            scene->createActor(desc);
        }
        for (int step = 0; step < kPileSteps; ++step)
        {
            scene->simulate(kStep);
            scene->fetchResults();
        }
        benchmark::DoNotOptimize(scene->getActors()[5]->getGlobalPosition());
        sdk->release();
    }
    // An item is one step of the whole pile, not one body.
    state.SetItemsProcessed(state.iterations() * kPileSteps);
}

// A Bullet world as the kit sets one up.
struct BulletWorld
{
    // Order matters in this struct: world is built from the addresses of the members above it, so
    // they must be constructed before it and destroyed after it.
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    // Owned here because Bullet keeps raw pointers only. Both vectors are destroyed before world,
    // which is why the destructor empties the world first.
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;

    BulletWorld()
    {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.getSolverInfo().m_numIterations = kIterations;
        // This comes to 0.02, the penetration the solver leaves uncorrected.
        world.getSolverInfo().m_linearSlop = 0.8f * 0.025f;
        // Contacts closing slower than this do not bounce.
        world.getSolverInfo().m_restitutionVelocityThreshold = 2;
    }
    ~BulletWorld()
    {
        // Removal moves the last entry into the freed place and shortens the array. Walking down
        // from the end keeps each index valid and skips nothing. The dynamics world passes rigid
        // bodies on to removeRigidBody, so one loop covers both kinds.
        for (int i = world.getNumCollisionObjects() - 1; i >= 0; --i)
            world.removeCollisionObject(world.getCollisionObjectArray()[i]);
    }
    void AddStatic(const btVector3& center, const btVector3& half)
    {
        shapes.push_back(std::make_unique<btBoxShape>(half));
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(shapes.back().get());
        object->setWorldTransform(btTransform(btMatrix3x3::getIdentity(), center));
        // Products of sqrt(0.5) make the kit's average of 0.5.
        object->setFriction(0.70710678f);
        world.addCollisionObject(object.get());
        // Moving the unique_ptr leaves the object at the same address, so the pointer the world
        // already holds stays good.
        objects.push_back(std::move(object));
    }
};

void PileBullet(benchmark::State& state)
{
    for (auto _ : state)
    {
        BulletWorld bullet;
        for (const Wall& wall : kWalls)
            bullet.AddStatic(wall.center, wall.half);
        btBoxShape box(btVector3(kHalf, kHalf, kHalf));
        btSphereShape sphere(kHalf);
        btVector3 boxInertia, sphereInertia;
        // Each shape's inertia for 1 kg is worked out once and reused: about 0.107 per axis for
        // the box and 0.4 * 0.16 = 0.064 for the sphere. Left at zero, the bodies would not
        // rotate.
        box.calculateLocalInertia(1, boxInertia);
        sphere.calculateLocalInertia(1, sphereInertia);
        for (int i = 0; i < kSide * kSide * kSide; ++i)
        {
            btCollisionShape* shape = i % 2 ? static_cast<btCollisionShape*>(&sphere) : &box;
            // With no motion state Bullet starts the body from m_startWorldTransform, set on the
            // next line.
            btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, shape, i % 2 ? sphereInertia : boxInertia);
            info.m_startWorldTransform.setOrigin(BodyPosition(i));
            info.m_friction = 0.70710678f;
            info.m_angularDamping = 0.05f;
            info.m_linearSleepingThreshold = 0.15f;
            info.m_angularSleepingThreshold = 0.14f;
            auto body = std::make_unique<btRigidBody>(info);
            // Bullet copies the world's gravity to a body as it is added, so gravity has to be set
            // before this; the BulletWorld constructor has done that.
            bullet.world.addRigidBody(body.get());
            bullet.objects.push_back(std::move(body));
        }
        // Zero substeps makes each call one step of exactly kStep, with no time carried over to
        // the next.
        for (int step = 0; step < kPileSteps; ++step)
            bullet.world.stepSimulation(kStep, 0, kStep);
        benchmark::DoNotOptimize(bullet.objects[10]->getWorldTransform().getOrigin());
    }
    state.SetItemsProcessed(state.iterations() * kPileSteps);
}

// 1,000 static boxes on a 40 x 25 field; rays straight down at scattered points.
btVector3 FieldBox(int i) { return btVector3(float(i % 40) * 2.0f, float(i % 7) * 0.3f, float(i / 40) * 2.0f); }
btVector3 RayStart(int i)
{
    // A ray's start depends on its index alone, so both benchmarks cast the same rays in every
    // iteration. The unsigned arithmetic wraps by definition. For i = 0 the seed is 12345, and
    // 12345 >> 8 = 48 gives u = 48 / 65536 and x of about -0.94.
    uint32_t seed = uint32_t(i) * 2654435761u + 12345u;
    const float u = float((seed >> 8) & 0xFFFF) / 65536.0f;
    // A second scramble of the seed gives v other bits than u, so the points spread over the area
    // and do not fall on a line.
    seed = seed * 1664525u + 1013904223u;
    const float v = float((seed >> 8) & 0xFFFF) / 65536.0f;
    // x covers -1 to 79 and z covers -1 to 49, one metre round the outermost box centres. Boxes
    // 1.2 m wide at 2 m spacing fill 1.44 / 4 = 36 percent of that area, so many rays miss and
    // both outcomes are timed. The highest box top is 1.8 + 0.6 = 2.4, well below the start at 20.
    return btVector3(u * 80.0f - 1.0f, 20.0f, v * 50.0f - 1.0f);
}

void RaysKit(benchmark::State& state)
{
    using namespace PhysicsKit;
    Sdk* sdk = createSdk(nullptr);
    Scene* scene = sdk->createScene(SceneDesc{});
    for (int i = 0; i < 1000; ++i)
    {
        BoxShapeDesc box;
        box.dimensions = Vec3{0.6f, 0.6f, 0.6f};
        ActorDesc desc;
        const btVector3 p = FieldBox(i);
        desc.globalPose.position = Vec3{p.x(), p.y(), p.z()};
        desc.shapes.push_back(&box);
        scene->createActor(desc);
    }
    int hits = 0;
    for (auto _ : state)
    {
        // Reset per iteration, so the counter shows the hits of one pass and not a running sum.
        // Equal hits on both sides are a quick check that they did the same work.
        hits = 0;
        for (int i = 0; i < kRays; ++i)
        {
            const btVector3 from = RayStart(i);
            RaycastHit hit;
            // The cast yields the closest shape or null, and the comparison adds 1 or 0. The last
            // argument limits the ray to 100 m, the length of Bullet's segment.
            hits += scene->raycastClosestShape(Ray{Vec3{from.x(), from.y(), from.z()}, Vec3{0, -1, 0}}, kAllShapes, hit,
                                               0xFFFFFFFF, 100) != nullptr;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = hits;
    state.SetItemsProcessed(state.iterations() * kRays);
    sdk->release();
}

void RaysBullet(benchmark::State& state)
{
    BulletWorld bullet;
    for (int i = 0; i < 1000; ++i)
        bullet.AddStatic(FieldBox(i), btVector3(0.6f, 0.6f, 0.6f));
    bullet.world.updateAabbs();
    int hits = 0;
    for (auto _ : state)
    {
        hits = 0;
        for (int i = 0; i < kRays; ++i)
        {
            const btVector3 from = RayStart(i), to = from - btVector3(0, 100, 0);
            // A new callback for each ray, because it keeps the closest hit fraction so far; one
            // reused would ignore anything farther than an earlier ray's hit.
            btCollisionWorld::ClosestRayResultCallback callback(from, to);
            bullet.world.rayTest(from, to, callback);
            hits += callback.hasHit();
        }
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = hits;
    state.SetItemsProcessed(state.iterations() * kRays);
}
} // namespace

int main(int argc, char** argv)
{
    // The kit's SDK sets Bullet's process-wide deactivation time; the same
    // for the direct world, whichever runs first.
    gDeactivationTime = 0.4f;
    // The extra argument is passed on to PileKit as reports, so one function gives two benchmarks,
    // both compared with the same Pile/Bullet run.
    benchmark::RegisterBenchmark("Pile/Kit", PileKit, true)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Pile/KitNoReports", PileKit, false)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Pile/Bullet", PileBullet)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Rays/Kit", RaysKit)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Rays/Bullet", RaysBullet)->Unit(benchmark::kMillisecond);

    BenchmarkReport report("kelto_bench_physicskit", "the physics kit against Bullet used directly");
    if (!report.Initialize(&argc, argv))
        return 1;
    report.AddComparison("1,000 bodies falling into a pile, 120 steps, reports on", "Pile/Kit", "Pile/Bullet");
    report.AddComparison("1,000 bodies falling into a pile, 120 steps, no reports", "Pile/KitNoReports", "Pile/Bullet");
    report.AddComparison("10,000 ray casts into 1,000 boxes", "Rays/Kit", "Rays/Bullet");
    report.AddNote("Peer: Bullet 3.24 (Debian's libbullet, single precision), a btDiscreteDynamicsWorld with the "
                   "default collision configuration, dbvt broad phase and sequential-impulse solver, set up as the kit "
                   "sets its own: 10 solver iterations, linear slop 0.02, restitution threshold 2, angular damping 0.05, "
                   "sleep speeds 0.15 and 0.14 with the same 0.4 s deactivation time, friction sqrt(0.5) per object "
                   "(0.5 per contact, the kit's average). Rays: btCollisionWorld::rayTest with its closest-hit "
                   "callback against the kit's raycastClosestShape, same rays. Same process, -O2 on both sides.");
    return report.Run();
}
