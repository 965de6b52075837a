// The kit's controllers and joints against Bullet used directly: 100 capsule
// controllers walking a stepped course (the kit's sweep-and-slide against
// btKinematicCharacterController, same capsules, step height and moves), and
// a 50-link hinge chain swinging for 2 s (kit revolute joints against the
// same btGeneric6DofSpring2Constraint chain built on a Bullet world). Ratios
// read kit / Bullet.
#include "Platform/PhysicsKit/Actor.h"
#include "Platform/PhysicsKit/Controller.h"
#include "Platform/PhysicsKit/Joint.h"
#include "Platform/PhysicsKit/PhysicsSdk.h"
#include "Platform/PhysicsKit/Scene.h"
#include "Platform/PhysicsKit/Shape.h"

#include "Runtime/Core/Benchmarks/BenchmarkReport.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace
{
// Two pairs of benchmarks run the same layout through the kit and through plain Bullet. Course and
// LaneZ place the obstacles and capsules for the controller pair, LinkCenter the bars for the
// chain pair, so a change there reaches both sides alike. Each iteration builds its world with the
// timer paused and then resumes it for kMoves rounds of moves or steps. The controller loops move
// the capsules directly and never step the world; the chain loops are all stepping.
constexpr int kControllers = 100;
constexpr int kMoves = 120;       // 2 s at 60 Hz
constexpr float kStep = 1.0f / 60;
constexpr float kSpeed = 3;       // metres per second along x
// The capsule's full height is the cylinder plus two radii, 1.4 + 0.6 = 2 m. The step height of
// 0.3 must stay above the 0.2 m rise of a stair for the walkers to climb.
constexpr float kRadius = 0.3f, kCylinder = 1.4f, kStepHeight = 0.3f;
constexpr int kStairs = 8;        // 0.2 m steps, 1 m deep
constexpr int kLinks = 50;

// Controller i starts on its own lane.
float LaneZ(int i) { return float(i) * 0.8f - kControllers * 0.4f; }

struct Box
{
    // Half extents, as btBoxShape takes them and as the kit's box dimensions are filled below.
    btVector3 center, half;
};
// The floor and the stairs, across every lane.
std::vector<Box> Course()
{
    // The floor spans x from -10 to 30 with its top at y = 0, and z from -50 to 50, which holds
    // every lane: LaneZ runs from -40 to 39.2. Lanes are 0.8 m apart and capsules 0.6 m wide,
    // leaving 0.2 m between neighbours.
    std::vector<Box> boxes{{{10, -0.5f, 0}, {20, 0.5f, kControllers * 0.5f}}};
    // Each stair is a solid block standing on the floor, as its centre height equals its half
    // height. Stair 3 covers x from 4.5 to 5.5 with its top at 0.6, and stair 4 begins where it
    // ends, so there are no gaps to fall into.
    for (int s = 1; s <= kStairs; ++s)
        boxes.push_back({{2.0f + float(s), 0.1f * float(s), 0}, {0.5f, 0.1f * float(s), kControllers * 0.5f}});
    return boxes;
}

void ControllersKit(benchmark::State& state)
{
    using namespace PhysicsKit;
    for (auto _ : state)
    {
        state.PauseTiming();
        Sdk* sdk = createSdk(nullptr);
        Scene* scene = sdk->createScene(SceneDesc{});
        for (const Box& box : Course())
        {
            BoxShapeDesc shape;
            shape.dimensions = Vec3{box.half.x(), box.half.y(), box.half.z()};
            ActorDesc actor;
            actor.globalPose.position = Vec3{box.center.x(), box.center.y(), box.center.z()};
            // The descriptor keeps the address of shape, so shape must live until createActor is
            // done. No body is set, which makes the box a static actor.
            actor.shapes.push_back(&shape);
            scene->createActor(actor);
        }
        ControllerManager* manager = CreateControllerManager(nullptr);
        std::vector<Controller*> controllers;
        for (int i = 0; i < kControllers; ++i)
        {
            CapsuleControllerDesc desc;
            // Half of the 2 m capsule is 1 m, so a centre at 1.1 starts it 0.1 m above the floor.
            // The first stair's face is at x = 2.5, so the walk begins on flat ground.
            desc.position = ExtendedVec3{0, 1.1, LaneZ(i)};
            desc.radius = kRadius;
            desc.height = kCylinder;
            desc.stepOffset = kStepHeight;
            desc.skinWidth = 0.04f;
            controllers.push_back(manager->createController(*scene, desc));
        }
        state.ResumeTiming();
        // All controllers advance once per round, as they would in a frame. At 0.05 m a move, 120
        // unhindered moves reach x = 6, which is on the fourth stair.
        for (int m = 0; m < kMoves; ++m)
            for (Controller* controller : controllers)
            {
                uint32_t flags = 0;
                // The vector is a displacement for this move and not a velocity: 3 / 60 = 0.05 m
                // forward and about 0.027 m down. The downward part is the same every move, so no
                // falling speed builds up here.
                controller->move(Vec3{kSpeed * kStep, -9.81f * kStep * kStep * 10, 0}, 0xFFFFFFFFu, 0, flags);
            }
        benchmark::DoNotOptimize(controllers[0]->getPosition().x);
        state.PauseTiming();
        // The manager goes first, while the scene its controllers were created in still exists.
        ReleaseControllerManager(manager);
        sdk->releaseScene(*scene);
        sdk->release();
        state.ResumeTiming();
    }
    // One item is one move of one controller, 12,000 per iteration.
    state.SetItemsProcessed(state.iterations() * kControllers * kMoves);
}

void ControllersBullet(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        btDefaultCollisionConfiguration configuration;
        btCollisionDispatcher dispatcher(&configuration);
        btDbvtBroadphase broadphase;
        btGhostPairCallback ghostPairs;
        // Without this callback the pair-caching ghosts are never told what they overlap. The
        // character controller sweeps against its ghost's own list, so it would find neither floor
        // nor stairs.
        broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostPairs);
        btSequentialImpulseConstraintSolver solver;
        btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
        std::vector<std::unique_ptr<btBoxShape>> shapes;
        std::vector<std::unique_ptr<btCollisionObject>> statics;
        for (const Box& box : Course())
        {
            shapes.push_back(std::make_unique<btBoxShape>(box.half));
            statics.push_back(std::make_unique<btCollisionObject>());
            // The world and the objects keep raw pointers. The unique_ptrs own the memory, and
            // their targets stay put when the vectors grow.
            statics.back()->setCollisionShape(shapes.back().get());
            statics.back()->setWorldTransform(btTransform(btQuaternion::getIdentity(), box.center));
            world.addCollisionObject(statics.back().get(), btBroadphaseProxy::StaticFilter,
                                     btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        }
        // One capsule serves every ghost, since it holds the size and not a position.
        btCapsuleShape capsule(kRadius, kCylinder);
        std::vector<std::unique_ptr<btPairCachingGhostObject>> ghosts;
        std::vector<std::unique_ptr<btKinematicCharacterController>> controllers;
        for (int i = 0; i < kControllers; ++i)
        {
            ghosts.push_back(std::make_unique<btPairCachingGhostObject>());
            // The transform and shape are set before the ghost is added, because Bullet computes
            // the broad-phase box from them on insertion.
            ghosts.back()->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, 1.1f, LaneZ(i))));
            ghosts.back()->setCollisionShape(&capsule);
            ghosts.back()->setCollisionFlags(btCollisionObject::CF_CHARACTER_OBJECT);
            // The mask leaves out CharacterFilter, so the capsules never pair with each other.
            world.addCollisionObject(ghosts.back().get(), btBroadphaseProxy::CharacterFilter,
                                     btBroadphaseProxy::StaticFilter | btBroadphaseProxy::DefaultFilter);
            controllers.push_back(
                std::make_unique<btKinematicCharacterController>(ghosts.back().get(), &capsule, kStepHeight));
            // Bullet also takes the controller's up direction from here, as the opposite of
            // gravity.
            controllers.back()->setGravity(btVector3(0, -9.81f, 0));
        }
        state.ResumeTiming();
        for (int m = 0; m < kMoves; ++m)
            for (const auto& controller : controllers)
            {
                // Bullet reads the walk direction as the displacement per step, so this is the
                // same 0.05 m as the kit's move.
                controller->setWalkDirection(btVector3(kSpeed * kStep, 0, 0));
                // preStep picks up the ghost's current position and playerStep sweeps from it, so
                // the order matters. They are called by hand because the controller is not added
                // to the world as an action and the world is never stepped.
                controller->preStep(&world);
                controller->playerStep(&world, kStep);
            }
        benchmark::DoNotOptimize(ghosts[0]->getWorldTransform().getOrigin().x());
        state.PauseTiming();
        // Ghosts and statics are declared after the world, so they are destroyed before it. The
        // world's destructor walks the objects it still lists and would reach freed memory if they
        // were not removed first.
        for (const auto& ghost : ghosts)
            world.removeCollisionObject(ghost.get());
        for (const auto& object : statics)
            world.removeCollisionObject(object.get());
        controllers.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kControllers * kMoves);
}

// Link i: a 1 m bar along x hanging from the previous one (or the world).
btVector3 LinkCenter(int i) { return btVector3(0.5f + float(i), 60, 0); }

// The bars start in a straight horizontal line from the anchor at (0, 60, 0), with centres from x
// = 0.5 to 49.5, and swing down under gravity. The chain is 50 m long, so hanging straight it
// would still end 10 m above y = 0.
void ChainKit(benchmark::State& state)
{
    using namespace PhysicsKit;
    for (auto _ : state)
    {
        state.PauseTiming();
        Sdk* sdk = createSdk(nullptr);
        Scene* scene = sdk->createScene(SceneDesc{});
        Actor* previous = nullptr;
        for (int i = 0; i < kLinks; ++i)
        {
            BoxShapeDesc shape;
            shape.dimensions = Vec3{0.5f, 0.1f, 0.1f};
            BodyDesc body;
            body.mass = 1;
            ActorDesc actor;
            actor.body = &body;
            actor.globalPose.position = Vec3{LinkCenter(i).x(), LinkCenter(i).y(), 0};
            actor.shapes.push_back(&shape);
            Actor* link = scene->createActor(actor);
            RevoluteJointDesc joint;
            // The new link comes first and the one before it second; for link 0 the second is
            // null, which ties the joint to the world.
            joint.actor[0] = link;
            joint.actor[1] = previous;
            joint.localAnchor[0] = Vec3{-0.5f, 0, 0};
            // Both anchors name the same point. For link 3 the centre is 3.5, so its left end is
            // 3.0, and link 2's right end is 2.5 + 0.5 = 3.0. With no previous link the anchor is
            // in world coordinates, where link 0's left end is (0, 60, 0).
            joint.localAnchor[1] = previous ? Vec3{0.5f, 0, 0} : Vec3{0, 60, 0};
            // All bars share one orientation, so the same local axis and normal on both sides
            // describe the same world directions and the hinge starts unturned.
            joint.localAxis[0] = joint.localAxis[1] = Vec3{0, 0, 1};
            joint.localNormal[0] = joint.localNormal[1] = Vec3{1, 0, 0};
            scene->createJoint(joint);
            previous = link;
        }
        state.ResumeTiming();
        for (int s = 0; s < kMoves; ++s)
        {
            scene->simulate(kStep);
            scene->fetchResults();
        }
        benchmark::DoNotOptimize(previous->getGlobalPosition().y);
        state.PauseTiming();
        sdk->releaseScene(*scene);
        sdk->release();
        state.ResumeTiming();
    }
    // Here an item is one step of the whole chain, not one link.
    state.SetItemsProcessed(state.iterations() * kMoves);
}

void ChainBullet(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        btDefaultCollisionConfiguration configuration;
        btCollisionDispatcher dispatcher(&configuration);
        btDbvtBroadphase broadphase;
        btSequentialImpulseConstraintSolver solver;
        btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
        world.getSolverInfo().m_numIterations = 4;  // the kit's default per body
        btBoxShape bar(btVector3(0.5f, 0.1f, 0.1f));
        btVector3 inertia;
        // Bullet turns a zero inertia into a zero inverse, so without this the bars could not
        // rotate.
        bar.calculateLocalInertia(1, inertia);
        std::vector<std::unique_ptr<btDefaultMotionState>> states;
        std::vector<std::unique_ptr<btRigidBody>> bodies;
        std::vector<std::unique_ptr<btTypedConstraint>> joints;
        // Frames as the kit builds them: x along the hinge axis z.
        const btMatrix3x3 basis(0, 1, 0, 0, 0, 1, 1, 0, 0);
        btRigidBody* previous = nullptr;
        for (int i = 0; i < kLinks; ++i)
        {
            states.push_back(std::make_unique<btDefaultMotionState>(
                btTransform(btQuaternion::getIdentity(), LinkCenter(i))));
            bodies.push_back(std::make_unique<btRigidBody>(1, states.back().get(), &bar, inertia));
            world.addRigidBody(bodies.back().get());
            // The fixed body has no mass and sits at the origin, so a frame given in its space is
            // in world coordinates.
            btRigidBody& a = previous ? *previous : btTypedConstraint::getFixedBody();
            // The columns of basis are the frame's axes in the body: x points along z, y along x
            // and z along y. Both frames use it, so the joint starts at angle zero.
            const btTransform frameA(basis, previous ? btVector3(0.5f, 0, 0) : btVector3(0, 60, 0));
            const btTransform frameB(basis, btVector3(-0.5f, 0, 0));
            auto joint = std::make_unique<btGeneric6DofSpring2Constraint>(a, *bodies.back(), frameA, frameB, RO_XYZ);
            // Equal lower and upper limits lock an axis. Indices 0 to 2 are the translations, 3 to
            // 5 the rotations.
            for (int d = 0; d < 6; ++d)
                joint->setLimit(d, 0, 0);
            // Bullet treats a lower limit above the upper one as no limit. Index 3 turns about the
            // frame's x, which basis maps to z, so this must follow the loop that locked it.
            joint->setLimit(3, 1, -1);  // free about the hinge axis
            // The true turns off collision between the two linked bars, whose ends touch from the
            // start.
            world.addConstraint(joint.get(), true);
            joints.push_back(std::move(joint));
            previous = bodies.back().get();
        }
        state.ResumeTiming();
        for (int s = 0; s < kMoves; ++s)
            world.stepSimulation(kStep, 0, kStep);
        benchmark::DoNotOptimize(previous->getWorldTransform().getOrigin().y());
        state.PauseTiming();
        // Constraints refer to the bodies, so they leave the world before the bodies do.
        for (const auto& joint : joints)
            world.removeConstraint(joint.get());
        for (const auto& body : bodies)
            world.removeRigidBody(body.get());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kMoves);
}
} // namespace

int main(int argc, char** argv)
{
    // This is a Bullet global, so setting it before either side runs gives both the same delay
    // before a resting body sleeps, whatever order or filter the benchmarks run with.
    gDeactivationTime = 0.4f;
    benchmark::RegisterBenchmark("Controllers/Kit", ControllersKit)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Controllers/Bullet", ControllersBullet)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("HingeChain/Kit", ChainKit)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("HingeChain/Bullet", ChainBullet)->Unit(benchmark::kMillisecond);

    BenchmarkReport report("kelto_bench_physicskit_joints", "the kit's controllers and joints against Bullet");
    if (!report.Initialize(&argc, argv))
        return 1;
    report.AddComparison("100 controllers walking a stepped course, 120 moves each", "Controllers/Kit",
                         "Controllers/Bullet");
    report.AddComparison("a 50-link hinge chain, 120 steps", "HingeChain/Kit", "HingeChain/Bullet");
    report.AddNote("Peer: Bullet 3.24 (Debian's libbullet, single precision). Controllers: "
                   "btKinematicCharacterController on btPairCachingGhostObject capsules of the same size and step "
                   "height, walking the same course at the same speed (preStep and playerStep per move); the kit's "
                   "move does three sweep passes with sliding, Bullet's its own up, forward and down passes. "
                   "Chain: btGeneric6DofSpring2Constraint links built as the kit builds its revolute joints, on a "
                   "btDiscreteDynamicsWorld with the kit's 4 solver iterations; the kit adds its actor, report "
                   "and break bookkeeping. Same process, -O2 on both sides.");
    return report.Run();
}
