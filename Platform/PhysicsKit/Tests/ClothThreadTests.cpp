// Cloth scenes stepped on four threads at once (as the engine's cloth jobs
// step them) give the bits the same scenes give stepped one after another;
// run under ThreadSanitizer, this is the check that scenes share nothing.
#include "Platform/PhysicsKit/Tests/KitTestSupport.h"

#include "Platform/PhysicsKit/Cloth.h"

#include <cstring>
#include <thread>

namespace KitTest
{
namespace
{
constexpr int kScenes = 4;
constexpr int kSide = 12;

// Build hands the cloth raw pointers into these vectors and to count, so a built scene must
// neither move nor have its vectors resized while it is stepped. Each scene has its own buffers,
// which keeps the threads from writing to common memory.
struct ClothScene
{
    Scene* scene = nullptr;
    Cloth* cloth = nullptr;
    std::vector<Vec3> positions;
    std::vector<Vec3> anchors;
    std::vector<ClothConstrainCoefficients> limits;
    uint32_t count = 0;
};

// Skinned-cloth-like: collisions off, held within 0.2 of lifted anchors.
void Build(Sdk& sdk, ClothScene& out, int index)
{
    std::vector<Vec3> points;
    std::vector<uint16_t> triangles;
    for (int z = 0; z < kSide; ++z)
        for (int x = 0; x < kSide; ++x)
            points.push_back(Vec3{float(x) * 0.1f, float(index), float(z) * 0.1f});
    for (int z = 0; z + 1 < kSide; ++z)
        for (int x = 0; x + 1 < kSide; ++x)
        {
            // The corners of one grid cell. For x 0, z 0 they are 0, 1, 12 and 13, giving
            // triangles 0-12-1 and 1-12-13, which share the diagonal 1-12. The largest index is
            // 143, so 16 bits are enough.
            const uint16_t a = uint16_t(z * kSide + x), b = uint16_t(a + 1), c = uint16_t(a + kSide), d = uint16_t(c + 1);
            triangles.insert(triangles.end(), {a, c, b, b, c, d});
        }
    ClothMeshDesc meshDesc;
    meshDesc.numVertices = uint32_t(points.size());
    meshDesc.numTriangles = uint32_t(triangles.size() / 3);
    meshDesc.points = points.data();
    meshDesc.triangles = triangles.data();
    meshDesc.triangleStrideBytes = 6;
    meshDesc.flags = kClothMesh16BitIndices;
    BufferStream stream;
    ASSERT_TRUE(cookClothMesh(meshDesc, stream, nullptr));
    out.scene = sdk.createScene(SceneDesc{});
    // Sized before its address goes into the descriptor below; growing it later could leave that
    // address dangling.
    out.positions.assign(points.size(), Vec3{});
    ClothDesc desc;
    desc.clothMesh = sdk.createClothMesh(stream);
    desc.flags |= kClothDisableCollision | kClothBending | kClothSelfCollision;
    desc.selfCollisionThickness = 0.02f;
    desc.meshData.verticesPosBegin = out.positions.data();
    desc.meshData.maxVertices = uint32_t(out.positions.size());
    desc.meshData.numVerticesPtr = &out.count;
    out.cloth = out.scene->createCloth(desc);
    ASSERT_NE(out.cloth, nullptr);
    out.anchors = points;
    for (Vec3& p : out.anchors)
        p.y += 0.5f;
    out.limits.assign(points.size(), ClothConstrainCoefficients{0.2f, 0, 0, 0});
    // 12 is the stride in bytes of a Vec3 of three floats.
    out.cloth->setConstrainPositions(out.anchors.data(), 12);
    out.cloth->setConstrainCoefficients(out.limits.data(), sizeof(ClothConstrainCoefficients));
}

void StepScene(ClothScene& scene, int steps)
{
    for (int i = 0; i < steps; ++i)
    {
        // Depends on the step number alone and cycles through 0, 0.5 and 1, so both runs feed a
        // scene identical input.
        scene.cloth->setExternalAcceleration(Vec3{0.5f * float(i % 3), 0, 0});
        scene.scene->simulate(1.0f / 60);
        scene.scene->fetchResults();
    }
}

TEST(ClothThreads, FourClothScenesSteppedAtOnceMatchThemSteppedInTurn)
{
    std::vector<std::vector<Vec3>> results[2];
    for (int run = 0; run < 2; ++run)
    {
        // Each run has an SDK of its own, so the threaded run inherits no state from the first.
        Sdk* sdk = createSdk(nullptr);
        ClothScene scenes[kScenes];
        // Building stays on one thread in both runs; only the stepping differs.
        for (int i = 0; i < kScenes; ++i)
            Build(*sdk, scenes[i], i);
        if (run == 0)
            for (ClothScene& scene : scenes)
                StepScene(scene, 60);
        else
        {
            std::vector<std::thread> threads;
            for (ClothScene& scene : scenes)
                threads.emplace_back([&scene] { StepScene(scene, 60); });
            // All threads must end before the positions are read and the SDK is released, as they
            // work on scenes through references.
            for (std::thread& thread : threads)
                thread.join();
        }
        for (ClothScene& scene : scenes)
        {
            // Shows that the cloth reported all 144 vertices; the buffers start as zeros, and two
            // untouched ones would compare equal below.
            EXPECT_EQ(scene.count, uint32_t(kSide * kSide));
            results[run].push_back(scene.positions);
        }
        sdk->release();
    }
    // Compares bytes, not values with a tolerance, so a difference in the last bit of one
    // coordinate fails.
    for (int i = 0; i < kScenes; ++i)
        EXPECT_EQ(std::memcmp(results[0][size_t(i)].data(), results[1][size_t(i)].data(),
                              results[0][size_t(i)].size() * sizeof(Vec3)),
                  0)
            << i;
}
} // namespace
} // namespace KitTest
