/*
 * Transforms small hand-made vertex sets and checks the packed bytes that come out. The first test
 * selects channels with Sources, runs each selection once with kernels allowed and once with the
 * general loop forced, compares both buffers and then unpacks one vertex in the order the channels
 * are written. The second takes sprite records through the four combinations of normal and
 * tangent. Both prefill the output with 0xcd and keep four bytes beyond the end, so that a write
 * past the last vertex shows.
 */
#include "Runtime/Meshes/TransformVertices.h"

#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Math/Quaternionf.h"
#include "Runtime/Core/Math/Vector3f.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Interleaved source vertices in the default layout: position, normal,
// colour, uv0, uv1, tangent (60 bytes).
struct SourceVertex
{
    float position[3];
    float normal[3];
    uint8_t color[4];
    float uv0[2];
    float uv1[2];
    float tangent[4];
};
// Guards against padding: 12 + 12 + 4 + 8 + 8 + 16 = 60. The struct's size serves as the stride of
// every channel.
static_assert(sizeof(SourceVertex) == 60);

enum : uint32_t
{
    kPos = 1,
    kNormal = 2,
    kColor = 4,
    kUv0 = 8,
    kUv1 = 16,
    kTangent = 32,
};

// The result points into the vector's storage, so the vector must outlive it, must not be resized
// and must hold at least one vertex. Position is set whatever the mask says.
TransformVertexSources Sources(const std::vector<SourceVertex>& vertices, uint32_t which)
{
    const size_t stride = sizeof(SourceVertex);
    const SourceVertex& v = vertices[0];
    // Channels the mask leaves out keep their initial state, which has to have null data, as that
    // is how the transform recognises an absent channel.
    TransformVertexSources s;
    s.position = {v.position, stride};
    if (which & kNormal)
        s.normal = {v.normal, stride};
    if (which & kColor)
        s.color = {v.color, stride};
    if (which & kUv0)
        s.uv0 = {v.uv0, stride};
    if (which & kUv1)
        s.uv1 = {v.uv1, stride};
    if (which & kTangent)
        s.tangent = {v.tangent, stride};
    return s;
}

TEST(TransformVerticesTest, KernelsAndTheGeneralLoopAgreeAndPackEveryChannel)
{
    std::vector<SourceVertex> vertices(7);
    for (size_t i = 0; i < vertices.size(); ++i)
    {
        const float f = float(i);
        // The normal (0, 0.6, 0.8) has length 1, which the length check further down relies on.
        // Tangent w alternates between -1 for even and 1 for odd vertices.
        vertices[i] = {{f, 2 * f, -f}, {0, 0.6f, 0.8f}, {uint8_t(i), 2, 3, 4}, {f, 0.5f}, {0.25f, f},
                       {1, 0, 0, i % 2 ? 1.0f : -1.0f}};
    }
    Matrix4x4f rotation; // unit first column: the kernels serve it
    rotation.SetTRS(Vector3f(1, 2, 3), Normalize(Quaternionf(0.1f, 0.7f, 0.1f, 0.7f)), Vector3f(1, 1, 1));
    Matrix4x4f scaled; // first column of length 2: directions scaled by 1/2
    scaled.SetTRS(Vector3f(-1, 0, 4), Quaternionf(0, 0, 0, 1), Vector3f(2, 2, 2));

    // Mixes sets whose layout PickKernel accepts with three it turns down: two uvs together, a
    // tangent without a normal, and all six channels at once.
    const uint32_t kCombinations[] = {kPos, kPos | kNormal, kPos | kNormal | kUv0, kPos | kNormal | kColor | kTangent,
                                      kPos | kUv0 | kUv1, kPos | kTangent, kPos | kNormal | kColor | kUv0 | kUv1 | kTangent};
    for (const Matrix4x4f* matrix : {&rotation, &scaled})
    {
        // The factor the directions should get: the reciprocal of the first column's length, here
        // 1/2 for the matrix that scales by 2.
        const float scale = matrix == &scaled ? 0.5f : 1.0f;
        for (uint32_t which : kCombinations)
        {
            SCOPED_TRACE(testing::Message() << "channels 0x" << std::hex << which << ", scale " << scale);
            const TransformVertexSources sources = Sources(vertices, which);
            const size_t size = GetTransformedVertexSize(sources);
            const size_t bytes = size * vertices.size();
            std::vector<uint8_t> fast(bytes + 4, 0xcd), general(bytes + 4, 0xcd);
            TransformVertices(sources, fast.data(), *matrix, uint32_t(vertices.size()));
            TransformVertices(sources, general.data(), *matrix, uint32_t(vertices.size()), true);
            // Includes the four spare bytes, so the check of fast below speaks for both buffers.
            EXPECT_EQ(fast, general);
            EXPECT_EQ(fast[bytes], 0xcd) << "written past the last vertex";

            // Vertex 3, field by field.
            const SourceVertex& in = vertices[3];
            const uint8_t* out = general.data() + 3 * size;
            float f[4];
            std::memcpy(f, out, 12);
            // Vertex 3 is at (3, 6, -3); the scaling matrix takes it to (2 * 3 - 1, 2 * 6, 2 * -3
            // + 4) = (5, 12, -2).
            const Vector3f p = matrix->MultiplyPoint3(Vector3f(in.position[0], in.position[1], in.position[2]));
            EXPECT_FLOAT_EQ(f[0], p.x);
            EXPECT_FLOAT_EQ(f[2], p.z);
            out += 12;
            if (which & kNormal)
            {
                std::memcpy(f, out, 12);
                // Scaling by 2 and then by 1/2 brings the normal back to unit length; the rotation
                // keeps that length with a factor of 1.
                const Vector3f n = matrix->MultiplyVector3(Vector3f(0, 0.6f, 0.8f)) * scale;
                EXPECT_FLOAT_EQ(f[1], n.y);
                EXPECT_NEAR(std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]), 1.0f, 1e-5f);
                out += 12;
            }
            if (which & kColor)
            {
                EXPECT_EQ(std::memcmp(out, in.color, 4), 0);
                out += 4;
            }
            if (which & kUv0)
            {
                EXPECT_EQ(std::memcmp(out, in.uv0, 8), 0);
                out += 8;
            }
            if (which & kUv1)
            {
                EXPECT_EQ(std::memcmp(out, in.uv1, 8), 0);
                out += 8;
            }
            if (which & kTangent)
            {
                std::memcpy(f, out, 16);
                const Vector3f t = matrix->MultiplyVector3(Vector3f(1, 0, 0)) * scale;
                EXPECT_FLOAT_EQ(f[0], t.x);
                EXPECT_EQ(f[3], 1.0f); // vertex 3 is odd: w = 1, copied
                out += 16;
            }
            // out has moved past each channel present, so this ties the reported vertex size to
            // the fields really unpacked.
            EXPECT_EQ(size_t(out - (general.data() + 3 * size)), size);
        }
    }
}

// A source record is 5 floats, position then uv, and colour comes as one argument for all. The
// sizes are 12 + 4 + 8 = 24, plus 12 for a normal and 16 for a tangent; a tangent asked for
// without a normal adds nothing.
TEST(TransformVerticesTest, SpriteRecords)
{
    const float source[2][5] = {{1, 2, 3, 0.25f, 0.75f}, {4, 5, 6, 1, 0}};
    Matrix4x4f matrix;
    matrix.SetTRS(Vector3f(10, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1));
    const Color32 color(9, 8, 7, 6);
    const struct
    {
        bool normal;
        bool tangent;
        size_t size;
    } kForms[] = {{false, false, 24}, {false, true, 24}, {true, false, 36}, {true, true, 52}};
    for (const auto& form : kForms)
    {
        SCOPED_TRACE(form.size);
        // A partial third record is not read.
        std::vector<uint8_t> out(form.size * 2 + 4, 0xcd);
        // Passes 47 bytes, of which only the 40 of two whole records may be used.
        TransformSpriteVertices(source, sizeof(source) + 7, out.data(), matrix, color, form.normal, form.tangent);
        EXPECT_EQ(out[form.size * 2], 0xcd);
        const uint8_t* second = out.data() + form.size;
        float f[4];
        std::memcpy(f, second, 12);
        // The second record has x = 4, moved by the translation of 10.
        EXPECT_EQ(f[0], 14.0f);
        size_t at = 12;
        if (form.normal)
        {
            std::memcpy(f, second + at, 12);
            EXPECT_EQ(f[2], -1.0f); // the negated third column
            at += 12;
        }
        Color32 written;
        std::memcpy(&written, second + at, 4);
        EXPECT_EQ(written, color);
        std::memcpy(f, second + at + 4, 8);
        EXPECT_EQ(f[0], 1.0f);
        // Steps over the colour and the uv together, 4 + 8 bytes.
        at += 12;
        if (form.normal && form.tangent)
        {
            std::memcpy(f, second + at, 16);
            EXPECT_EQ(f[0], 1.0f);
            EXPECT_EQ(f[3], -1.0f);
        }
    }
}
} // namespace
