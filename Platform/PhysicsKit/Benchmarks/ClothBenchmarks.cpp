// The kit's cloth solver against Bullet's soft-body cloth: a 32 × 32 patch
// of one metre, pinned at two corners, stepped 100 times at 60 Hz with 5
// solver iterations and full stretching stiffness on both sides; no bending
// constraints, nothing to collide with. Ratios read kit / Bullet.
#include "Platform/PhysicsKit/Cloth.h"
#include "Platform/PhysicsKit/PhysicsSdk.h"
#include "Platform/PhysicsKit/Scene.h"
#include "Platform/PhysicsKit/Stream.h"

#include "Runtime/Core/Benchmarks/BenchmarkReport.h"

#include <BulletSoftBody/btSoftBodyHelpers.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cstring>
#include <vector>

namespace
{
// Both benchmarks build a fresh world, step it and tear it down inside the timed loop, so setup
// and release count on either side. ClothKit sends the grid from Patch through the cooker into a
// BytesStream in memory, and the SDK reads that same stream back to make the mesh; ClothBullet
// lets Bullet's helper lay out the matching grid. The constants are shared, which keeps vertex
// count, step length and iterations equal. main registers the two under the names that
// AddComparison repeats.
constexpr int kSide = 32;
constexpr int kSteps = 100;
constexpr float kStep = 1.0f / 60;
constexpr int kIterations = 5;

// One vector serves writing and reading: stores append at the end while reads advance position
// from the front, so cooked bytes can be read straight back without a rewind. Values are copied in
// the machine's own byte order.
struct BytesStream : PhysicsKit::Stream
{
    uint8_t readByte() override { return Read<uint8_t>(); }
    uint16_t readWord() override { return Read<uint16_t>(); }
    uint32_t readDword() override { return Read<uint32_t>(); }
    float readFloat() override { return Read<float>(); }
    double readDouble() override { return Read<double>(); }
    bool readBuffer(void* destination, uint32_t size) override
    {
        // position moves only after this test has passed, so it never exceeds the size and the
        // subtraction cannot wrap. With 10 bytes held and position at 8, a request for 4 finds 2
        // left and fails, leaving destination and position as they were.
        if (bytes.size() - position < size)
            return false;
        std::memcpy(destination, bytes.data() + position, size);
        position += size;
        return true;
    }
    Stream& storeByte(uint8_t value) override { return storeBuffer(&value, 1); }
    Stream& storeWord(uint16_t value) override { return storeBuffer(&value, 2); }
    Stream& storeDword(uint32_t value) override { return storeBuffer(&value, 4); }
    Stream& storeFloat(float value) override { return storeBuffer(&value, 4); }
    Stream& storeDouble(double value) override { return storeBuffer(&value, 8); }
    Stream& storeBuffer(const void* data, uint32_t size) override
    {
        bytes.insert(bytes.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        return *this;
    }
    template<class T>
    T Read()
    {
        // The result of readBuffer is dropped, so this zero is what a read past the end returns.
        T value{};
        readBuffer(&value, sizeof(T));
        return value;
    }
    std::vector<uint8_t> bytes;
    size_t position = 0;
};

// The patch as Bullet's CreatePatch lays it out: rows along z, two triangles
// per cell split along the same diagonal.
void Patch(std::vector<PhysicsKit::Vec3>& points, std::vector<uint16_t>& triangles)
{
    // x runs fastest, so a vertex's index is z * kSide + x. Dividing by kSide - 1 puts the last
    // column exactly on the edge: 31 / 31 - 0.5 = 0.5.
    for (int z = 0; z < kSide; ++z)
        for (int x = 0; x < kSide; ++x)
            points.push_back(PhysicsKit::Vec3{float(x) / (kSide - 1) - 0.5f, 0, float(z) / (kSide - 1) - 0.5f});
    for (int z = 0; z + 1 < kSide; ++z)
        for (int x = 0; x + 1 < kSide; ++x)
        {
            // For z = 1, x = 2 the corners are 34, 35, 66 and 67, giving triangles 34, 35, 67 and
            // 34, 67, 66. The highest index is 1023; 16 bits would hold out up to a kSide of 256.
            const uint16_t a = uint16_t(z * kSide + x), b = uint16_t(a + 1), c = uint16_t(a + kSide),
                           d = uint16_t(c + 1);
            triangles.insert(triangles.end(), {a, b, d, a, d, c});
        }
}

void ClothKit(benchmark::State& state)
{
    using namespace PhysicsKit;
    std::vector<Vec3> points;
    std::vector<uint16_t> triangles;
    Patch(points, triangles);
    std::vector<Vec3> positions(points.size()), normals(points.size());
    uint32_t vertexCount = 0;
    for (auto _ : state)
    {
        Sdk* sdk = createSdk(nullptr);
        Scene* scene = sdk->createScene(SceneDesc{});
        ClothMeshDesc meshDesc;
        meshDesc.numVertices = uint32_t(points.size());
        meshDesc.numTriangles = uint32_t(triangles.size() / 3);
        meshDesc.points = points.data();
        meshDesc.triangles = triangles.data();
        // Three 16-bit indices make 6 bytes per triangle; this has to agree with the index flag
        // below.
        meshDesc.triangleStrideBytes = 6;
        meshDesc.flags = kClothMesh16BitIndices;
        // A new stream each time round, because a reused one would keep the earlier mesh's bytes
        // and its read position.
        BytesStream stream;
        cookClothMesh(meshDesc, stream, nullptr);
        ClothDesc desc;
        desc.clothMesh = sdk->createClothMesh(stream);
        desc.solverIterations = kIterations;
        desc.sleepLinearVelocity = 0;
        desc.meshData.verticesPosBegin = positions.data();
        desc.meshData.verticesNormalBegin = normals.data();
        desc.meshData.maxVertices = uint32_t(positions.size());
        desc.meshData.numVerticesPtr = &vertexCount;
        Cloth* cloth = scene->createCloth(desc);
        // Vertices 0 and kSide - 1 are the two ends of the row at z = -0.5, the same corners
        // Bullet's patch pins.
        cloth->attachVertexToGlobalPosition(0, points[0]);
        cloth->attachVertexToGlobalPosition(kSide - 1, points[kSide - 1]);
        for (int step = 0; step < kSteps; ++step)
        {
            scene->simulate(kStep);
            scene->fetchResults();
        }
        benchmark::DoNotOptimize(positions[kSide * kSide - 1]);
        sdk->release();
    }
}

void ClothBullet(benchmark::State& state)
{
    for (auto _ : state)
    {
        btSoftBodyRigidBodyCollisionConfiguration configuration;
        btCollisionDispatcher dispatcher(&configuration);
        btDbvtBroadphase broadphase;
        btSequentialImpulseConstraintSolver solver;
        btSoftRigidDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
        world.setGravity(btVector3(0, -9.81f, 0));
        btSoftBodyWorldInfo& info = world.getWorldInfo();
        // Soft bodies take gravity from this info and not from the world, so without the copy the
        // patch would fall under the info's own default.
        info.m_gravity = world.getGravity();
        info.m_sparsesdf.Initialize();
        // Flags 1 + 2 pin the first two corners passed, both at z = -0.5, and the final true adds
        // links along the cell diagonals.
        btSoftBody* patch = btSoftBodyHelpers::CreatePatch(info, btVector3(-0.5f, 0, -0.5f), btVector3(0.5f, 0, -0.5f),
                                                           btVector3(-0.5f, 0, 0.5f), btVector3(0.5f, 0, 0.5f), kSide,
                                                           kSide, 1 + 2, true);
        patch->m_cfg.piterations = kIterations;
        patch->m_materials[0]->m_kLST = 1;
        // Pinned nodes have an inverse mass of zero, which this scaling leaves at zero, so they
        // stay pinned.
        patch->setTotalMass(1.0f);
        world.addSoftBody(patch);
        // With maxSubSteps at 0 Bullet takes one step of exactly the time passed, so 100 calls are
        // 100 steps.
        for (int step = 0; step < kSteps; ++step)
            world.stepSimulation(kStep, 0, kStep);
        benchmark::DoNotOptimize(patch->m_nodes[kSide * kSide - 1].m_x);
        // The world holds only a raw pointer, so the patch has to leave it before being deleted
        // here.
        world.removeSoftBody(patch);
        delete patch;
    }
}
} // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("Cloth/Kit", ClothKit)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Cloth/Bullet", ClothBullet)->Unit(benchmark::kMillisecond);
    BenchmarkReport report("kelto_bench_physicskit_cloth", "the kit's cloth solver against Bullet's soft-body cloth");
    if (!report.Initialize(&argc, argv))
        return 1;
    report.AddComparison("a 32 x 32 cloth pinned at two corners, 100 steps of 1/60 s, 5 iterations", "Cloth/Kit",
                         "Cloth/Bullet");
    report.AddNote("Peer: Bullet 3.24 (Debian's libbullet, single precision): btSoftBodyHelpers::CreatePatch "
                   "(diagonals on) in a btSoftRigidDynamicsWorld, 5 position iterations, linear stiffness 1, no "
                   "bending constraints. Kit: the same patch cooked and created in a kit scene with 5 solver "
                   "iterations, stretching stiffness 1, bending off, receive buffers written after every step; "
                   "both include creating and releasing the world. Same process, -O2 on both sides.");
    return report.Run();
}
