// The CPU skin job: copies, blend shapes, the scalar kernels and the
// vectorised routines.

#include "Runtime/Meshes/MeshTypes.h"
#include "Runtime/Meshes/SkinMesh.h"

#include "Runtime/GraphicsDevice/SkinMeshInfo.h"

#include "Runtime/Core/Kernels/SkinKernels.h"
#include "Runtime/Core/Math/Matrix4x4f.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace
{
// Vertices of floats: position, normal (at 12), tangent (at 24) as far as
// floatsPerVertex reaches, plus any padding floats after them.
struct SkinFixture
{
    // Must stay declared before destination, whose initialiser reads source.size(); members are
    // initialised in the order of their declaration.
    std::vector<float> source;
    // Starts as -7 in every float, so a float that still holds -7 after a run counts as not
    // written.
    std::vector<float> destination;
    std::vector<Matrix4x4f> bones;
    std::vector<BoneInfluence4> influences4;
    std::vector<BoneInfluence2> influences2;
    std::vector<int32_t> influences1;
    SkinMeshInfo info;

    // Points info at this fixture's own vectors, so source and destination must keep their size
    // afterwards, and a copied fixture would still point into the first one. The memset leaves the
    // bone count, the blend shape count and both skin flags at zero: a test turns on just what it
    // needs. The offsets are set even for short vertices, where the flags stay off.
    SkinFixture(int vertexCount, int floatsPerVertex)
        : source(size_t(vertexCount * floatsPerVertex)), destination(source.size(), -7.0f)
    {
        std::memset(&info, 0, sizeof info);
        info.vertexCount = vertexCount;
        info.sourceStride = info.destinationStride = floatsPerVertex * 4;
        info.source = source.data();
        info.destination = destination.data();
        info.normalOffset = 12;
        info.tangentOffset = 24;
    }

    // Stores raw pointers into bones and one influence vector, so call it after those are filled;
    // a later resize could leave info pointing at freed memory. A bonesPerVertex other than 4 or 2
    // selects influences1.
    void UseBones(int bonesPerVertex, int boneCount)
    {
        info.bonesPerVertex = bonesPerVertex;
        info.boneCount = boneCount;
        info.skinMatrices = bones.data();
        // The casts give the arms of the conditional one common type, since the three vectors hold
        // different elements.
        info.boneInfluences = bonesPerVertex == 4   ? static_cast<const void*>(influences4.data())
                              : bonesPerVertex == 2 ? static_cast<const void*>(influences2.data())
                                                    : static_cast<const void*>(influences1.data());
    }
};

// Fills all three influence formats, so that one fixture can then be used with 1, 2 or 4 bones per
// vertex. The weights are drawn independently and need not add up to 1. The generator comes by
// reference, so fixtures filled in turn get different data.
void FillRandom(SkinFixture& f, int boneCount, std::mt19937& random)
{
    std::uniform_real_distribution<float> value(-2.0f, 2.0f);
    std::uniform_real_distribution<float> weight(0.0f, 1.0f);
    // Both bounds are inclusive, hence the minus one; boneCount must be at least 1 for the range
    // to be valid.
    std::uniform_int_distribution<int> bone(0, boneCount - 1);
    for (float& x : f.source)
        x = value(random);
    f.bones.resize(size_t(boneCount));
    for (Matrix4x4f& m : f.bones)
    {
        // The bottom row is random as well, so these are not proper affine matrices; the tests
        // that use them compare two runs or look only at which floats were written.
        for (int k = 0; k < 16; ++k)
            m[k] = value(random);
    }
    const size_t n = size_t(f.info.vertexCount);
    f.influences4.resize(n);
    f.influences2.resize(n);
    f.influences1.resize(n);
    for (size_t v = 0; v < n; ++v)
    {
        for (int k = 0; k < 4; ++k)
        {
            f.influences4[v].weight[k] = weight(random);
            f.influences4[v].boneIndex[k] = bone(random);
        }
        f.influences2[v] = {{weight(random), weight(random)}, {bone(random), bone(random)}};
        f.influences1[v] = bone(random);
    }
}

// Skins the same input once with SkinVertices and once with SkinVerticesOptimized by swapping only
// the destination pointer. With 37 vertices, a routine that works in blocks of 2, 4 or 8 is left
// with a remainder to handle too.
TEST(SkinMeshTest, VectorisedRoutinesEqualTheScalarKernels)
{
    std::mt19937 random(1234);
    for (int bones : {1, 2, 4})
    {
        for (int channels = 0; channels < 3; ++channels)
        {
            // 3 floats hold a position, 6 add the normal and 10 add a four-float tangent, which
            // gives strides of 12, 24 and 40 bytes.
            const int floats = channels == 0 ? 3 : channels == 1 ? 6 : 10;
            SkinFixture f(37, floats);
            FillRandom(f, 9, random);
            f.UseBones(bones, 9);
            f.info.skinNormals = channels >= 1;
            f.info.skinTangents = channels >= 2;
            // Has the same -7 fill as f.destination, so a float that just one of the two routines
            // writes shows up as a difference.
            std::vector<float> scalar(f.destination.size(), -7.0f);
            f.info.destination = scalar.data();
            SkinVertices(f.info);
            f.info.destination = f.destination.data();
            ASSERT_TRUE(SkinVerticesOptimized(f.info)) << bones << " bones, channels " << channels;
            // Compares bits, not values: a result of -0.0 against 0.0 fails here although the two
            // compare equal as floats.
            EXPECT_EQ(0, std::memcmp(scalar.data(), f.destination.data(), scalar.size() * 4))
                << bones << " bones, channels " << channels;
        }
    }
}

// UseBones is not called, so skinMatrices stays null and the copy has to work without it. Normals
// and tangents must arrive too, although both skin flags are off.
TEST(SkinMeshTest, WithoutBonesOrShapesTheDestinationIsACopy)
{
    SkinFixture f(5, 10);
    std::mt19937 random(7);
    FillRandom(f, 1, random);
    f.info.boneCount = 0;
    DeformSkinnedMesh(f.info);
    EXPECT_EQ(f.destination, f.source);
}

// Uses one bone per vertex because that format has no weights. The random weights of the other
// formats do not add up to 1 and would scale the vertices even with identity matrices.
TEST(SkinMeshTest, IdentityBonesLeaveVerticesUnchanged)
{
    SkinFixture f(6, 10);
    std::mt19937 random(8);
    FillRandom(f, 3, random);
    for (Matrix4x4f& m : f.bones)
        m.SetIdentity();
    f.UseBones(1, 3);
    f.info.skinNormals = f.info.skinTangents = true;
    DeformSkinnedMesh(f.info);
    EXPECT_EQ(f.destination, f.source); // tangent w included
}

// Bone 0 leaves x alone and bone 1 adds 4, so x becomes 0.25 * v + 0.75 * (v + 4) = v + 3. Vertex
// 2, for example, gives 0.5 + 4.5 = 5.
TEST(SkinMeshTest, TwoBonesBlendByTheirWeights)
{
    SkinFixture f(3, 3);
    f.bones.assign(2, Matrix4x4f::Identity());
    f.bones[1].SetTranslate(Vector3f(4, 0, 0));
    f.influences2.assign(3, BoneInfluence2{{0.25f, 0.75f}, {0, 1}});
    for (int v = 0; v < 3; ++v)
        f.source[size_t(v * 3)] = float(v);
    f.UseBones(2, 2);
    DeformSkinnedMesh(f.info);
    for (int v = 0; v < 3; ++v)
        EXPECT_FLOAT_EQ(f.destination[size_t(v * 3)], float(v) + 3.0f);
}

// skinNormals stays false from the fixture's memset. The vectorised routine has to refuse this
// combination, and DeformSkinnedMesh then skins the positions but neither skins nor copies the
// rest.
TEST(SkinMeshTest, TangentsWithoutNormalsWriteOnlyPositions)
{
    SkinFixture f(4, 10);
    std::mt19937 random(9);
    FillRandom(f, 2, random);
    f.UseBones(4, 2);
    f.info.skinTangents = true;
    EXPECT_FALSE(SkinVerticesOptimized(f.info));
    DeformSkinnedMesh(f.info);
    for (int v = 0; v < 4; ++v)
    {
        EXPECT_NE(f.destination[size_t(v * 10)], -7.0f);
        // Floats 3 to 5 are the normal and 6 to 9 the tangent.
        for (int k = 3; k < 10; ++k)
            EXPECT_EQ(f.destination[size_t(v * 10 + k)], -7.0f);
    }
}

TEST(SkinMeshTest, StreamsWithOtherChannelsSkinThroughTheScalarKernels)
{
    // 12 floats per vertex: position, normal, tangent, then two floats of
    // another channel that must stay untouched (and not be overrun).
    SkinFixture padded(7, 12);
    SkinFixture packed(7, 10);
    std::mt19937 random(10);
    FillRandom(packed, 5, random);
    padded.bones = packed.bones;
    padded.influences4 = packed.influences4;
    // Copies the 10 floats (40 bytes) both layouts share, stepping 12 floats in one and 10 in the
    // other, so that both fixtures skin equal vertices.
    for (int v = 0; v < 7; ++v)
        std::memcpy(&padded.source[size_t(v * 12)], &packed.source[size_t(v * 10)], 40);
    for (SkinFixture* f : {&padded, &packed})
    {
        // Comes after the bones and influences are copied, because UseBones keeps their data
        // pointers.
        f->UseBones(4, 5);
        f->info.skinNormals = f->info.skinTangents = true;
    }
    EXPECT_FALSE(SkinVerticesOptimized(padded.info));
    DeformSkinnedMesh(padded.info);
    DeformSkinnedMesh(packed.info);
    for (int v = 0; v < 7; ++v)
    {
        EXPECT_EQ(0, std::memcmp(&padded.destination[size_t(v * 12)], &packed.destination[size_t(v * 10)], 40));
        EXPECT_EQ(padded.destination[size_t(v * 12 + 10)], -7.0f);
    }
}

// Blend shapes: one vertex of 10 floats; channel frames move the position by
// (1, 0, 0) (frame 0) and (0, 1, 0) (frame 1), normals and tangents by the
// same deltas where a frame has them.
struct BlendCase
{
    const char* name;
    std::vector<float> fullWeights; // one channel of these frames
    float weight;
    float x, y; // expected position
};

// The source vertex is zero and there are no bones, so the output position is the blended offset
// itself. Weight 75 lies halfway between frames 50 and 100 and takes half of each; 25 is half of
// the first frame's 50 and takes half of it alone. Weight 150 holds the last frame, where
// extending the line would give (-1, 2). The tiny weight must count as none: blended, it would
// give x = 5e-7, which EXPECT_FLOAT_EQ does not accept as 0.
TEST(SkinMeshTest, BlendShapeWeightsAndFrames)
{
    const BlendCase cases[] = {
        {"below the threshold", {100}, 0.00005f, 0, 0},
        {"half of one frame", {100}, 50, 0.5f, 0},
        {"between two frames", {50, 100}, 75, 0.5f, 0.5f},
        {"below the first frame", {50, 100}, 25, 0.5f, 0},
        {"past the last frame", {50, 100}, 150, 0, 1},
        {"at the first frame", {50, 100}, 50, 1, 0},
    };
    for (const BlendCase& c : cases)
    {
        BlendShapeData shapes;
        shapes.vertices = {{Vector3f(1, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 0, 0), 0},
                           {Vector3f(0, 1, 0), Vector3f(0, 1, 0), Vector3f(0, 1, 0), 0}};
        // Frame i owns the single entry i of the vertices above, with normals and tangents both
        // present.
        for (uint32_t i = 0; i < c.fullWeights.size(); ++i)
            shapes.shapes.push_back({i, 1, true, true});
        shapes.fullWeights = c.fullWeights;
        shapes.channels = {{"shape", 0, 0, int32_t(c.fullWeights.size())}};
        SkinFixture f(1, 10);
        // A mutable copy, since c is const and info.blendShapeWeights points to non-const floats.
        float weight = c.weight;
        f.info.blendShapeChannelCount = 1;
        f.info.blendShapeWeights = &weight;
        f.info.blendShapes = &shapes;
        DeformSkinnedMesh(f.info);
        EXPECT_FLOAT_EQ(f.destination[0], c.x) << c.name;
        EXPECT_FLOAT_EQ(f.destination[1], c.y) << c.name;
    }
}

// The shape data holds deltas for all three channels, but only those its frame flags announce may
// be applied. At weight 100 of 100 a delta counts in full, so an applied one turns 0 into 1. Where
// no normal delta applies, the zero normal must come out as 0 and not as NaN.
TEST(SkinMeshTest, BlendShapeChannelsDeformWhatTheFrameHas)
{
    struct FrameCase
    {
        bool hasNormals, hasTangents;
        float normalX, tangentX;
    };
    const FrameCase cases[] = {{false, false, 0, 0}, {true, false, 1, 0}, {true, true, 1, 1}};
    for (const FrameCase& c : cases)
    {
        BlendShapeData shapes;
        shapes.vertices = {{Vector3f(1, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 0, 0), 0}};
        shapes.shapes = {{0, 1, c.hasNormals, c.hasTangents}};
        shapes.fullWeights = {100};
        shapes.channels = {{"shape", 0, 0, 1}};
        SkinFixture f(1, 10);
        // A delta has three components, so w must pass through unchanged.
        f.source[9] = -1.0f; // tangent w
        float weight = 100;
        f.info.skinNormals = f.info.skinTangents = true;
        f.info.blendShapeChannelCount = 1;
        f.info.blendShapeWeights = &weight;
        f.info.blendShapes = &shapes;
        DeformSkinnedMesh(f.info);
        EXPECT_EQ(f.destination[0], 1.0f);
        EXPECT_EQ(f.destination[3], c.normalX);
        EXPECT_EQ(f.destination[6], c.tangentX);
        EXPECT_EQ(f.destination[9], -1.0f);
    }
}

// With no bones and no channels there is nothing to allocate and the block stays null. Otherwise
// one block serves both arrays.
TEST(SkinMeshTest, BufferBlockHoldsMatricesThenWeights)
{
    SkinMeshInfo info;
    std::memset(&info, 0, sizeof info);
    AllocateSkinMeshBuffers(info);
    EXPECT_EQ(info.bufferBlock, nullptr);
    info.boneCount = 3;
    info.blendShapeChannelCount = 2;
    AllocateSkinMeshBuffers(info);
    ASSERT_NE(info.bufferBlock, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(info.bufferBlock) % 64, 0u);
    EXPECT_EQ(static_cast<void*>(info.skinMatrices), info.bufferBlock);
    // The pointer arithmetic counts whole matrices: the weights begin directly after the third
    // one, without a gap.
    EXPECT_EQ(static_cast<void*>(info.blendShapeWeights), static_cast<void*>(info.skinMatrices + 3));
    FreeSkinMeshBuffers(info);
    EXPECT_EQ(info.bufferBlock, nullptr);
}
} // namespace
