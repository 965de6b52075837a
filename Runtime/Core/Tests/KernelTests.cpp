/*
 * Compares fast vertex, quad, skinning and matrix kernels with their scalar references on random
 * data. Each test builds source bytes, runs both versions into separate guarded buffers, compares
 * the results and checks that nothing was written past the end. Further tests use inputs with
 * known answers, such as identity, translation, a single scaled bone and empty ranges, because
 * agreement alone would miss an error that both versions share. The lookup functions are checked
 * against the tables, including sizes and bone counts that have no kernel.
 */
#include "Runtime/Core/Kernels/MatrixKernels.h"
#include "Runtime/Core/Kernels/SkinKernels.h"
#include "Runtime/Core/Kernels/VertexTransformKernels.h"
#include "Runtime/Core/Math/Matrix4x4f.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

// The vector kernels add the same terms in the same order as the scalar
// references, so every comparison here is bit for bit (memcmp).

namespace
{
// Fills the whole output buffer at first, not just the guard, so output bytes that only one of two
// compared kernels leaves unwritten normally show up as a difference.
constexpr uint8_t kGuardByte = 0xCD;
constexpr size_t kGuardBytes = 64;

// Each test seeds its own engine with a constant, so a failing case comes back on the next run
// with the same standard library.
class KernelRandom
{
public:
    explicit KernelRandom(uint32_t seed) : m_Engine(seed) {}
    float Float(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(m_Engine); }
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_Engine); }
    void Fill(std::vector<uint8_t>& bytes, float lo, float hi)
    {
        // Writes whole floats only; up to three bytes at the end of an odd-sized buffer would stay
        // as they were. Random raw bytes could form NaNs or infinities, which this avoids.
        for (size_t i = 0; i + 4 <= bytes.size(); i += 4)
        {
            const float f = Float(lo, hi);
            std::memcpy(&bytes[i], &f, 4);
        }
    }
    Matrix4x4f Matrix()
    {
        Matrix4x4f m;
        for (float& f : m.m_Data)
            f = Float(-3.0f, 3.0f);
        return m;
    }

private:
    std::mt19937 m_Engine;
};

// An output buffer of exactly `size` bytes followed by guard bytes.
struct GuardedOutput
{
    explicit GuardedOutput(size_t size) : size(size), bytes(size + kGuardBytes, kGuardByte) {}
    uint8_t* Data() { return bytes.data(); }
    bool GuardIntact() const
    {
        for (size_t i = size; i < bytes.size(); ++i)
            if (bytes[i] != kGuardByte)
                return false;
        return true;
    }
    // Compares bits, not float values: 0.0 and -0.0 count as different. The guard bytes are left
    // out and have their own check.
    bool SameOutput(const GuardedOutput& other) const { return std::memcmp(bytes.data(), other.bytes.data(), size) == 0; }
    float FloatAt(size_t offset) const
    {
        float f;
        // Copied out rather than read through a float pointer, since the buffer holds bytes and
        // the offset need not be aligned.
        std::memcpy(&f, &bytes[offset], 4);
        return f;
    }

    size_t size;
    std::vector<uint8_t> bytes;
};

// Groups add channels in steps: 0 has the position, 1 adds a 12-byte normal, 2 adds a 16-byte
// tangent as well.
int NormalBytes(int group) { return group >= 1 ? 12 : 0; }
int TangentBytes(int group) { return group >= 2 ? 16 : 0; }

// One interleaved source buffer of exactly count·stride bytes: position,
// [normal], extra bytes, then [tangent] last so that the final vertex ends
// where the allocation ends (an over-read shows under AddressSanitizer).
struct VertexSource
{
    // Group 2 with 8 extra bytes and 4 of padding gives a stride of 12 + 12 + 8 + 16 + 4 = 52,
    // extra bytes at 24 and the tangent at 52 - 16 = 36. The padding sits at 32 to 35, before the
    // tangent. Below group 2 the tangent offset equals the stride, and padding ends the vertex.
    VertexSource(int group, int extra, int count, int padding)
        : stride(12 + NormalBytes(group) + extra + TangentBytes(group) + padding),
          extraOffset(12 + NormalBytes(group)),
          tangentOffset(stride - TangentBytes(group)),
          count(count),
          bytes(size_t(stride) * count)
    {
    }
    const uint8_t* Begin() const { return bytes.data(); }
    const uint8_t* End() const { return bytes.data() + bytes.size(); }

    // Members are initialised in declaration order, so stride must stay ahead of tangentOffset and
    // bytes, which are computed from it.
    int stride, extraOffset, tangentOffset, count;
    std::vector<uint8_t> bytes;
};

// Output vertices are tightly packed: source padding is not carried over.
size_t OutputVertexSize(int group, int extra) { return 12 + NormalBytes(group) + extra + TangentBytes(group); }

void RunVertexKernel(VertexTransformKernel kernel, const VertexSource& s, const Matrix4x4f& m, uint8_t* out)
{
    // The extra and tangent pointers refer to the first vertex; the one stride passed serves all
    // three source pointers.
    kernel(s.Begin(), s.End(), s.Begin() + s.extraOffset, m, out, s.stride, s.Begin() + s.tangentOffset);
}
} // namespace

TEST(VertexTransformKernels, EveryKernelMatchesItsReferenceAndStaysInsideItsOutput)
{
    KernelRandom random(1234);
    for (int round = 0; round < 20; ++round)
    {
        for (int index = 0; index < kVertexTransformKernelCount; ++index)
        {
            // The table is ordered by group, then by extra size in steps of 4 bytes, so index 2 is
            // position only with 8 extra bytes.
            const int group = index / kVertexTransformExtraSizeCount;
            const int extra = (index % kVertexTransformExtraSizeCount) * 4;
            // Counts from 1 to 41 give kernels that work on several vertices at a time both full
            // batches and leftovers. Padding is 0, 4, 8 or 12 bytes.
            VertexSource source(group, extra, random.Int(1, 41), random.Int(0, 3) * 4);
            random.Fill(source.bytes, -100.0f, 100.0f);
            const Matrix4x4f m = random.Matrix();

            const size_t size = OutputVertexSize(group, extra) * source.count;
            GuardedOutput fast(size), reference(size);
            RunVertexKernel(VertexTransformKernelTable[index], source, m, fast.Data());
            RunVertexKernel(VertexTransformKernelTableReference[index], source, m, reference.Data());
            ASSERT_TRUE(fast.SameOutput(reference)) << "kernel " << index << ", " << source.count << " vertices";
            ASSERT_TRUE(fast.GuardIntact()) << "kernel " << index;
            ASSERT_TRUE(reference.GuardIntact()) << "reference " << index;
            ASSERT_EQ(GetVertexTransformKernel(VertexTransformGroup(group), extra), VertexTransformKernelTable[index]);
        }
    }
    // Neither size has a kernel: 6 is not a multiple of 4, and 24 is past the largest supported
    // size.
    EXPECT_EQ(GetVertexTransformKernel(VertexTransformGroup::Position, 6), nullptr);
    EXPECT_EQ(GetVertexTransformKernel(VertexTransformGroup::Position, 24), nullptr);
}

TEST(VertexTransformKernels, PositionWithEightExtraBytesWritesExactlyItsVertices)
{
    // 3 vertices of stride 32: 12 + 8 bytes each, 60 in all.
    std::vector<uint8_t> source(3 * 32);
    // The 96 bytes all get different values, so an extra byte copied from the wrong place can't
    // match by chance.
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = uint8_t(i);
    for (int v = 0; v < 3; ++v)
    {
        const float position[3] = {float(v), float(v) + 0.5f, -1.0f - float(v)};
        std::memcpy(&source[v * 32], position, 12);
    }
    const Matrix4x4f identity = Matrix4x4f::Identity();
    for (const VertexTransformKernel* table : {VertexTransformKernelTable, VertexTransformKernelTableReference})
    {
        GuardedOutput out(60);
        // Entry 2 copies 8 extra bytes, here from offset 20 of each vertex. Bytes 12 to 19 and 28
        // to 31 belong to no output channel and must be skipped. The tangent pointer can be null
        // because this group has no tangent.
        table[2](source.data(), source.data() + source.size(), source.data() + 20, identity, out.Data(), 32, nullptr);
        EXPECT_TRUE(out.GuardIntact());
        for (int v = 0; v < 3; ++v)
        {
            // Output vertices are 20 bytes apart and source vertices 32, so vertex 2 goes from
            // byte 64 to byte 40.
            EXPECT_EQ(std::memcmp(&out.bytes[v * 20], &source[v * 32], 12), 0) << v;
            EXPECT_EQ(std::memcmp(&out.bytes[v * 20 + 12], &source[v * 32 + 20], 8), 0) << v;
        }
    }
}

TEST(VertexTransformKernels, IdentityKeepsChannelsAndTranslationMovesOnlyPositions)
{
    KernelRandom random(99);
    const Matrix4x4f identity = Matrix4x4f::Identity();
    Matrix4x4f translation;
    translation.SetTranslate(Vector3f(10.0f, -20.0f, 30.0f));
    const float offset[3] = {10.0f, -20.0f, 30.0f};
    for (int index = 0; index < kVertexTransformKernelCount; ++index)
    {
        const int group = index / kVertexTransformExtraSizeCount;
        const int extra = (index % kVertexTransformExtraSizeCount) * 4;
        VertexSource source(group, extra, 5, 4);
        // Small integers: the translated positions are exact.
        for (size_t i = 0; i + 4 <= source.bytes.size(); i += 4)
        {
            // A converted integer is also never -0.0. Adding a zero term could turn -0.0 into 0.0
            // and break the bitwise checks of normals and tangents below.
            const float f = float(random.Int(-50, 50));
            std::memcpy(&source.bytes[i], &f, 4);
        }
        const size_t vertexSize = OutputVertexSize(group, extra);
        const Matrix4x4f* matrices[] = {&identity, &translation};
        for (const Matrix4x4f* m : matrices)
        {
            const bool translated = m == &translation;
            for (const VertexTransformKernel* table : {VertexTransformKernelTable, VertexTransformKernelTableReference})
            {
                GuardedOutput out(vertexSize * source.count);
                RunVertexKernel(table[index], source, *m, out.Data());
                EXPECT_TRUE(out.GuardIntact());
                for (int v = 0; v < source.count; ++v)
                {
                    const uint8_t* in = &source.bytes[size_t(v) * source.stride];
                    // Start of the packed output vertex. In group 2 with 8 extra bytes, the normal
                    // follows at 12, the extra bytes at 24 and the tangent at 32, 48 bytes in all.
                    const size_t o = v * vertexSize;
                    for (int c = 0; c < 3; ++c)
                    {
                        float p;
                        std::memcpy(&p, in + c * 4, 4);
                        EXPECT_EQ(out.FloatAt(o + c * 4), p + (translated ? offset[c] : 0.0f));
                    }
                    // Normal, then the extra bytes, then the tangent with its handedness.
                    if (group >= 1)
                    {
                        EXPECT_EQ(std::memcmp(&out.bytes[o + 12], in + 12, 12), 0);
                    }
                    EXPECT_EQ(std::memcmp(&out.bytes[o + 12 + NormalBytes(group)], in + source.extraOffset, extra), 0);
                    if (group >= 2)
                    {
                        // 24 is the position plus the normal. All 16 bytes must match under both
                        // matrices, since translation must not affect directions.
                        EXPECT_EQ(std::memcmp(&out.bytes[o + 24 + extra], in + source.tangentOffset, 16), 0);
                    }
                }
            }
        }
    }
}

TEST(VertexTransformKernels, EmptyRangeWritesNothing)
{
    const float position[3] = {1, 2, 3};
    const Matrix4x4f identity = Matrix4x4f::Identity();
    // With size 0 the guard starts at the first byte, so any write at all is caught. The begin and
    // end pointers are equal, so the null extra and influence pointers must not be read.
    GuardedOutput out(0);
    VertexTransformKernelTable[0](position, position, nullptr, identity, out.Data(), 12, nullptr);
    SkinKernelTable[0](&identity, position, position, nullptr, out.Data());
    EXPECT_TRUE(out.GuardIntact());
}

TEST(PositionUVTransformKernels, MatchReferenceAndWriteQuadChannels)
{
    KernelRandom random(7);
    // Output vertex sizes: 12 position + 4 colour + 8 UV = 24; a 12-byte normal makes 36; a
    // 16-byte tangent makes 52.
    const size_t sizes[] = {24, 36, 52};
    for (int round = 0; round < 20; ++round)
    {
        const int count = random.Int(1, 33);
        std::vector<uint8_t> source(size_t(count) * kPositionUVSourceStride);
        random.Fill(source, -50.0f, 50.0f);
        const Matrix4x4f m = random.Matrix();
        const Color32 color(17, 34, 51, 68);
        for (int kernel = 0; kernel < kPositionUVTransformKernelCount; ++kernel)
        {
            GuardedOutput fast(sizes[kernel] * count), reference(sizes[kernel] * count);
            PositionUVTransformKernelTable[kernel](source.data(), source.data() + source.size(), m, fast.Data(), color);
            PositionUVTransformKernelTableReference[kernel](source.data(), source.data() + source.size(), m,
                                                            reference.Data(), color);
            ASSERT_TRUE(fast.SameOutput(reference)) << kernel;
            ASSERT_TRUE(fast.GuardIntact() && reference.GuardIntact()) << kernel;

            // The last vertex is the one examined, since it is the one that leftover handling is
            // most likely to get wrong.
            const size_t last = sizes[kernel] * (count - 1);
            const size_t normal = kernel >= 1 ? 12 : 0;
            if (kernel >= 1)
            {
                // The normal is the same for all vertices: matrix elements 8 to 10 negated,
                // without normalisation. The source holds just position and UV, so it can't come
                // from there.
                EXPECT_EQ(fast.FloatAt(last + 12), -m[8]);
                EXPECT_EQ(fast.FloatAt(last + 16), -m[9]);
                EXPECT_EQ(fast.FloatAt(last + 20), -m[10]);
            }
            uint32_t packed;
            // The colour comes before the UV, at byte 12 without a normal and at byte 24 with one.
            std::memcpy(&packed, &fast.bytes[last + 12 + normal], 4);
            EXPECT_EQ(packed, color.AsUInt32());
            // Source vertices are 20 bytes, with the UV after the 12-byte position; it must be
            // copied unchanged.
            EXPECT_EQ(std::memcmp(&fast.bytes[last + 16 + normal], &source[(count - 1) * 20 + 12], 8), 0);
            if (kernel == 2)
            {
                // The tangent is elements 0 to 2 of the matrix, again not normalised, with a fixed
                // fourth component of -1.
                EXPECT_EQ(fast.FloatAt(last + 36), m[0]);
                EXPECT_EQ(fast.FloatAt(last + 40), m[1]);
                EXPECT_EQ(fast.FloatAt(last + 44), m[2]);
                EXPECT_EQ(fast.FloatAt(last + 48), -1.0f);
            }
        }
    }
}

namespace
{
// Builds packed influence records, one per vertex. One bone is a bare 4-byte index without a
// weight; two or four bones store all weights first and then all indices, 16 or 32 bytes. The
// weights are not made to sum to 1, which doesn't matter when two kernels are compared on the same
// data. boneCount must be at least 1, or the index range is empty.
std::vector<uint8_t> MakeInfluences(KernelRandom& random, int bones, int count, int boneCount)
{
    std::vector<uint8_t> records;
    for (int v = 0; v < count; ++v)
    {
        // Large enough for the biggest record: four weights and four indices of 4 bytes each.
        uint8_t record[32];
        if (bones == 1)
        {
            const int32_t index = random.Int(0, boneCount - 1);
            std::memcpy(record, &index, 4);
        }
        else
        {
            for (int b = 0; b < bones; ++b)
            {
                const float weight = random.Float(0.0f, 1.0f);
                const int32_t index = random.Int(0, boneCount - 1);
                std::memcpy(record + b * 4, &weight, 4);
                // With two bones, the second weight is at byte 4 and its index at 2 * 4 + 1 * 4 =
                // 12.
                std::memcpy(record + bones * 4 + b * 4, &index, 4);
            }
        }
        records.insert(records.end(), record, record + (bones == 1 ? 4 : bones * 8));
    }
    return records;
}
} // namespace

TEST(SkinKernels, EveryKernelMatchesItsReferenceAndStaysInsideItsOutput)
{
    KernelRandom random(4242);
    const int bonesPerVertex[] = {1, 2, 4};
    for (int round = 0; round < 20; ++round)
    {
        std::vector<Matrix4x4f> bones(random.Int(1, 24));
        for (Matrix4x4f& m : bones)
            m = random.Matrix();
        for (int index = 0; index < kSkinKernelCount; ++index)
        {
            // Three channel sets per bone count: index 5 gives 5 / 3 = 1, so two bones, and 5 % 3
            // = 2, so position, normal and tangent.
            const int boneCount = bonesPerVertex[index / 3];
            const SkinChannels channels = SkinChannels(index % 3);
            const int vertexSize = GetSkinVertexSize(channels);
            const int count = random.Int(1, 40);
            std::vector<uint8_t> source(size_t(vertexSize) * count);
            random.Fill(source, -10.0f, 10.0f);
            const std::vector<uint8_t> influences = MakeInfluences(random, boneCount, count, int(bones.size()));

            GuardedOutput fast(source.size()), reference(source.size());
            SkinKernelTable[index](bones.data(), source.data(), source.data() + source.size(), influences.data(),
                                   fast.Data());
            SkinKernelTableReference[index](bones.data(), source.data(), source.data() + source.size(),
                                            influences.data(), reference.Data());
            ASSERT_TRUE(fast.SameOutput(reference)) << "kernel " << index;
            ASSERT_TRUE(fast.GuardIntact() && reference.GuardIntact()) << "kernel " << index;
            ASSERT_EQ(GetSkinKernel(boneCount, channels), SkinKernelTable[index]);
            if (channels == SkinChannels::PositionNormalTangent)
            {
                // The last 4 bytes of the 40-byte vertex are the tangent's fourth component, which
                // skinning must pass through bit for bit.
                for (int v = 0; v < count; ++v)
                    ASSERT_EQ(std::memcmp(&fast.bytes[v * 40 + 36], &source[v * 40 + 36], 4), 0);
            }
        }
    }
    // There are kernels for 1, 2 and 4 bones only.
    EXPECT_EQ(GetSkinKernel(3, SkinChannels::Position), nullptr);
}

TEST(SkinKernels, TwoBonesWeightedOneAndZeroEqualOneBone)
{
    KernelRandom random(5);
    std::vector<Matrix4x4f> bones(6);
    for (Matrix4x4f& m : bones)
        m = random.Matrix();
    const int count = 9;
    // Sized for the largest vertex, 40 bytes; the smaller channel sets use just the front of the
    // buffer.
    std::vector<uint8_t> source(40 * count);
    random.Fill(source, -10.0f, 10.0f);
    std::vector<int32_t> single(count);
    std::vector<BoneInfluence2> pairs(count);
    for (int v = 0; v < count; ++v)
    {
        single[v] = random.Int(0, 5);
        // The second index points at a random valid bone, whose matrix must have no effect at
        // weight 0.
        pairs[v] = {{1.0f, 0.0f}, {single[v], random.Int(0, 5)}};
    }
    for (int channels = 0; channels < 3; ++channels)
    {
        const size_t size = GetSkinVertexSize(SkinChannels(channels)) * size_t(count);
        std::vector<float> one(size / 4), two(size / 4);
        GetSkinKernel(1, SkinChannels(channels))(bones.data(), source.data(), source.data() + size, single.data(),
                                                 one.data());
        GetSkinKernel(2, SkinChannels(channels))(bones.data(), source.data(), source.data() + size, pairs.data(),
                                                 two.data());
        // Compares float values, not bits, so 0.0 equals -0.0; adding the zero-weighted bone may
        // change the sign of a zero.
        EXPECT_EQ(one, two) << channels;
    }
}

TEST(SkinKernels, OneBoneAppliesTheBoneMatrix)
{
    Matrix4x4f bones[2];
    bones[0].SetIdentity();
    // Scales by 2 and moves by (1, 2, 3), so the position (1, 1, 1) becomes (2 + 1, 2 + 2, 2 + 3)
    // = (3, 4, 5).
    bones[1].SetTRS(Vector3f(1, 2, 3), Quaternionf(0, 0, 0, 1), Vector3f(2, 2, 2));
    const float vertex[10] = {1, 1, 1, 0, 0, 1, 1, 0, 0, -1};
    const int32_t index = 1;
    float out[10];
    GetSkinKernel(1, SkinChannels::PositionNormalTangent)(bones, vertex, vertex + 10, &index, out);
    // The normal and tangent are scaled to length 2 and not moved, so the kernel neither
    // normalises nor translates them. The final -1 is copied.
    const float expected[10] = {3, 4, 5, 0, 0, 2, 2, 0, 0, -1};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(out[i], expected[i]) << i;
}

TEST(MatrixKernels, ComposeMatchesReferenceInPlaceAndWritesOnlyCount)
{
    KernelRandom random(31);
    const Matrix4x4f base = random.Matrix();
    for (int count : {1, 2, 7})
    {
        // The first input and the output have one element more than count, as a guard against
        // writing too far.
        std::vector<Matrix4x4f> a(count + 1), b(count), out(count + 1), expected(count);
        for (Matrix4x4f& m : a)
            m = random.Matrix();
        for (Matrix4x4f& m : b)
            m = random.Matrix();
        Matrix4x4f guard;
        std::memset(&guard, kGuardByte, sizeof guard);
        out[count] = guard;

        // Computed from the original inputs and kept, because the in-place run below overwrites
        // the first array.
        ComposeMatrixArrayReference(base, a.data(), b.data(), expected.data(), count);
        ComposeMatrixArray(base, a.data(), b.data(), out.data(), count);
        EXPECT_EQ(std::memcmp(out.data(), expected.data(), sizeof(Matrix4x4f) * count), 0) << count;
        EXPECT_EQ(std::memcmp(&out[count], &guard, sizeof guard), 0);
        // The same products through the matrix type.
        EXPECT_EQ(out[count - 1], base * a[count - 1] * b[count - 1]);

        const Matrix4x4f untouched = a[count];
        // Output and first input are the same array here, so each element must be read before its
        // result is stored. This run comes last because it destroys the inputs.
        ComposeMatrixArray(base, a.data(), b.data(), a.data(), count);
        EXPECT_EQ(std::memcmp(a.data(), expected.data(), sizeof(Matrix4x4f) * count), 0) << count;
        EXPECT_EQ(a[count], untouched);
    }
}
