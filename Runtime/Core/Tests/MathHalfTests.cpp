/*
 * Checks that float to half conversion truncates toward zero, using two separate authorities: a
 * scalar reference function and a bracket test built on Imath's half values. CoveringFloatBits
 * feeds one large input set through the array conversion, and the results are compared index by
 * index with both. Smaller tests pin edge values, NaN payloads, non-positive counts and the first
 * build of a table raced by eight threads.
 */
#include "Runtime/Core/Math/HalfConversionReference_Local.h"
#include "Runtime/Core/Math/HalfConversionTable.h"
#include "Runtime/Core/Threads/Thread.h"

#include <Imath/half.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
float HalfValue(uint16_t bits)
{
    // setBits takes the pattern as it is; constructing a half from the number would convert its
    // numeric value instead.
    Imath::half h;
    h.setBits(bits);
    return float(h);
}

// Independent check through Imath's exact half values: h is |value| rounded
// toward zero onto the half grid.
bool TruncatesTowardZero(float value, uint16_t h)
{
    const uint16_t magnitudeBits = h & 0x7FFF;
    const float magnitude = std::fabs(value);
    // The shift binds before the mask, so float bit 31 lands on half bit 15. Zeros are held to
    // this too: -1e-8f has to become 0x8000.
    if ((h & 0x8000) != (FloatAsBits(value) >> 16 & 0x8000))
        return false;
    // Infinity is expected from 65536 up, although plain truncation would stop at 65504.
    if (magnitude >= 65536.0f)
        return magnitudeBits == 0x7C00;
    if (magnitudeBits >= 0x7C00)
        return false;
    // The next pattern up must lie strictly above the value. For 65519, 0x7BFF reads as 65504 and
    // 0x7C00 as infinity, so the bracket also closes at the top of the range.
    return HalfValue(magnitudeBits) <= magnitude && magnitude < HalfValue(uint16_t(magnitudeBits + 1));
}

// Every exponent, both signs, all 1024 top mantissa bit patterns with the
// truncated low bits at their edges, plus a stride through all mantissas.
std::vector<uint32_t> CoveringFloatBits()
{
    std::vector<uint32_t> bits;
    // A half keeps 10 of the 23 mantissa bits, so 13 are dropped. 0x1000 is the midpoint of those,
    // where rounding to nearest would start to differ from truncation.
    const uint32_t lowPatterns[] = {0, 1, 0x0FFF, 0x1000, 0x1FFF};
    for (uint32_t sign = 0; sign < 2; ++sign)
        for (uint32_t exponent = 0; exponent < 256; ++exponent)
        {
            const uint32_t head = (sign << 31) | (exponent << 23);
            for (uint32_t top = 0; top < 1024; ++top)
                for (uint32_t low : lowPatterns)
                    bits.push_back(head | (top << 13) | low);
            // The stride is odd, so successive steps also vary the low bits instead of repeating
            // one pattern.
            for (uint32_t mantissa = 0; mantissa < 0x800000; mantissa += 251)
                bits.push_back(head | mantissa);
        }
    return bits;
}
} // namespace

TEST(MathHalf, EdgeCases)
{
    struct Case
    {
        float value;
        uint16_t half;
    };
    // 0x1.ffep-15 is 1023.75 steps of 2^-24, the smallest half. Truncation gives 1023, or 0x03FF,
    // where rounding to nearest would give 0x0400.
    const Case cases[] = {
        {1.0f, 0x3C00},           {-2.0f, 0xC000},         {65504.0f, 0x7BFF},  {65536.0f, 0x7C00},
        {1e-8f, 0x0000},          {-1e-8f, 0x8000},        {0x1p-24f, 0x0001},  {0x1p-15f, 0x0200},
        {65519.0f, 0x7BFF},       {0.0f, 0x0000},          {-0.0f, 0x8000},     {kInfinity, 0x7C00},
        {-kInfinity, 0xFC00},     {0x1p-14f, 0x0400},      {1e30f, 0x7C00},     {0x1.ffep-15f, 0x03FF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatToHalf(c.value), c.half) << c.value;
}

TEST(MathHalf, NaNsStayNaNs)
{
    struct Case
    {
        uint32_t bits;
        uint16_t half;
    };
    // The payload moves down 13 bits: 0x200000 becomes 0x100, hence 0x7D00. If nothing is left,
    // bit 9 is expected to be set, because an empty mantissa would mean infinity.
    const Case cases[] = {
        {0x7FC00000, 0x7E00}, // quiet NaN, top mantissa bit only
        {0x7F800001, 0x7E00}, // lowest payload bit only: would truncate to infinity
        {0xFF800001, 0xFE00},
        {0x7F801FFF, 0x7E00}, // nothing of the payload reaches the half
        {0x7FA00000, 0x7D00}, // payload kept
        {0xFFFFFFFF, 0xFFFF},
    };
    for (const Case& c : cases)
    {
        const uint16_t h = FloatToHalf(BitsAsFloat(c.bits));
        EXPECT_EQ(h, c.half) << std::hex << c.bits;
        EXPECT_TRUE(std::isnan(HalfValue(h))) << std::hex << c.bits;
    }
}

TEST(MathHalf, TableMatchesTheScalarReferenceOverEveryExponent)
{
    const std::vector<uint32_t> bits = CoveringFloatBits();
    std::vector<float> values(bits.size());
    for (size_t i = 0; i < bits.size(); ++i)
        values[i] = BitsAsFloat(bits[i]);
    std::vector<uint16_t> halves(values.size());
    FloatArrayToHalf(GetHalfConversionTable(), int(values.size()), values.data(), halves.data());

    size_t mismatches = 0, bracketFailures = 0;
    for (size_t i = 0; i < values.size(); ++i)
    {
        const uint16_t expected = ReferenceFloatToHalf(values[i]);
        if (halves[i] != expected || FloatToHalf(values[i]) != expected)
        {
            // Printing stops after nine mismatches, while the counter runs on so that the final
            // check reports the total.
            if (++mismatches < 10)
                ADD_FAILURE() << std::hex << "float 0x" << bits[i] << ": table 0x" << halves[i] << ", reference 0x"
                              << expected;
        }
        // NaN has no place on the number line, so the bracket test can't apply to it.
        if (!std::isnan(values[i]) && !TruncatesTowardZero(values[i], halves[i]))
        {
            if (++bracketFailures < 10)
                ADD_FAILURE() << std::hex << "float 0x" << bits[i] << " gave 0x" << halves[i];
        }
    }
    EXPECT_EQ(mismatches, 0u);
    EXPECT_EQ(bracketFailures, 0u);
    EXPECT_GT(values.size(), 4000000u);
}

TEST(MathHalf, ArrayConversionIgnoresEmptyCounts)
{
    const float source[2] = {1.0f, 2.0f};
    // The 7s are sentinels that show whether a count of 0 or -4 wrote anything.
    uint16_t destination[2] = {7, 7};
    FloatArrayToHalf(GetHalfConversionTable(), 0, source, destination);
    FloatArrayToHalf(GetHalfConversionTable(), -4, source, destination);
    EXPECT_EQ(destination[0], 7);
    FloatArrayToHalf(GetHalfConversionTable(), 2, source, destination);
    EXPECT_EQ(destination[1], 0x4000);
}

TEST(MathHalf, FirstUseFromManyThreadsBuildsOneCompleteTable)
{
    for (int round = 0; round < 20; ++round)
    {
        // Each round needs a fresh table, since the race exists only before the first build.
        auto table = std::make_unique<HalfConversionTable>();
        ASSERT_FALSE(table->IsBuilt());

        struct Worker
        {
            HalfConversionTable* table;
            std::atomic<int>* ready;
            // Written by its own thread alone and read after the join, so it needs no atomic.
            int failures;
        };
        std::atomic<int> ready{0};
        constexpr int kThreads = 8;
        Worker workers[kThreads];
        Thread threads[kThreads];
        for (int i = 0; i < kThreads; ++i)
        {
            workers[i] = {table.get(), &ready, 0};
            threads[i].Run(
                [](void* data) -> void* {
                    Worker& worker = *static_cast<Worker*>(data);
                    worker.ready->fetch_add(1);
                    // Spins until all eight threads have arrived, so that their first lookups
                    // collide as closely as possible.
                    while (worker.ready->load() < kThreads)
                    {
                    }
                    // Visits every exponent, so an entry read before it was filled would show as a
                    // wrong result.
                    for (uint32_t e = 0; e < 256; ++e)
                    {
                        const float value = BitsAsFloat((e << 23) | 0x2AAAAA);
                        if (FloatToHalf(*worker.table, value) != ReferenceFloatToHalf(value))
                            ++worker.failures;
                    }
                    return nullptr;
                },
                &workers[i]);
        }
        for (Thread& thread : threads)
            thread.WaitForExit();
        for (const Worker& worker : workers)
            EXPECT_EQ(worker.failures, 0) << "round " << round;
        EXPECT_TRUE(table->IsBuilt());
    }
}
