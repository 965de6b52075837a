/*
 * Checks the size, rotation, colour and texture sheet modules of particles. The range loops are
 * compared with a reference evaluated one particle at a time, from the same seed plus the module's
 * own random offset, over a shared set of curve settings that reach the different loops. Further
 * tests pin down hand-computed values and edge cases: negative sizes, ages past the end of life,
 * empty speed ranges and wrapping frames. The helpers at the top supply the particles, curves and
 * gradients.
 */
#include "Runtime/Particles/Modules/ColorModule.h"
#include "Runtime/Particles/Modules/RotationModule.h"
#include "Runtime/Particles/Modules/SizeModule.h"
#include "Runtime/Particles/Modules/TextureSheetModule.h"
#include "Runtime/Particles/ParticleBuffer.h"
#include "Runtime/Particles/ParticleRandom.h"
#include "Runtime/Particles/ParticleSystemState.h"

#include "Runtime/Particles/Tests/ParticleTestCurves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace
{
const AnimationCurve kLinear = ParticleTestCurve({Keyframe(0, 0, 1, 1), Keyframe(1, 1, 1, 1)});

// Particles of ages spread over [0, 1] (the last one just past its life),
// varied seeds and speeds 0 to about 10.
void MakeAgedParticles(ParticleBuffer& buffer, size_t count)
{
    // A failed ASSERT returns from this helper alone; the calling test would run on with the
    // buffer as it is.
    ASSERT_TRUE(buffer.Resize(count));
    for (size_t i = 0; i < count; ++i)
    {
        const float life = 1.0f + float(i % 4);
        buffer.startLifetime[i] = life;
        // Ages rise evenly as i / (count - 1), except for the last particle, whose remaining time
        // is negative. With 48 particles that one has a life of 4 and an age of 4.1 / 4 = 1.025,
        // which tests evaluation past the end.
        buffer.lifetime[i] = i + 1 == count ? -0.1f : life * (1.0f - float(i) / float(count - 1));
        // The multiplication wraps around in unsigned arithmetic, which is well defined, and
        // spreads neighbouring indices far apart.
        buffer.randomSeed[i] = uint32_t(i) * 2654435761u + 17u;
        // The two velocities are at right angles, so the speed depends on both; a module that left
        // out the animated part would give different results.
        buffer.velocity[i] = Vector3f(float(i % 11), 0, 0);
        buffer.animatedVelocity[i] = Vector3f(0, float(i % 3) * 0.5f, 0);
        buffer.size[i] = 2.0f;
        buffer.color[i] = Color32(200, 100, 50, 255);
        buffer.position[i] = kVector3fZero;
    }
}

// Age as a fraction of the start lifetime: 3 left of 4 gives 0.25. It is not clamped, so a
// particle past its life yields more than 1 and callers clamp where they need to.
float AgeOf(const ParticleBuffer& b, size_t i)
{
    return (b.startLifetime[i] - b.lifetime[i]) / b.startLifetime[i];
}

// Adds the vectors before taking the length; adding two lengths would give another number.
float Speed(const ParticleBuffer& b, size_t i)
{
    return Magnitude(b.velocity[i] + b.animatedVelocity[i]);
}

// One curve setting per loop the curve modules choose.
struct CurveCase
{
    const char* name;
    std::function<void(MinMaxCurve&)> set;
};

// Each entry holds a setter rather than a finished curve, so a test can apply the same setting to
// the curve of whichever module it checks.
std::vector<CurveCase> CurveCases()
{
    return {
        {"constant", [](MinMaxCurve& c) { c.SetConstant(1.5f); }},
        {"curve, optimised", [](MinMaxCurve& c) { c.SetCurve(2.0f, kTestRise); }},
        {"two curves, optimised", [](MinMaxCurve& c) { c.SetTwoCurves(1.5f, kTestFall, kTestRise); }},
        {"two constants", [](MinMaxCurve& c) { c.SetTwoConstants(-1.0f, 3.0f); }},
        {"curve, general", [](MinMaxCurve& c) { c.SetCurve(1.0f, kTestLong); }},
        {"two curves, general", [](MinMaxCurve& c) { c.SetTwoCurves(1.0f, kTestRise, kTestLong); }},
        {"constant over a leftover curve", [](MinMaxCurve& c) {
             // The long curve's data may stay behind when the mode changes, so this case shows
             // that evaluation follows the mode and not what was set earlier.
             c.SetCurve(3.0f, kTestLong);
             c.SetMode(MinMaxCurveMode::Constant);
         }},
    };
}

// Sets the first two keys and leaves the rest of the gradient at its defaults. The colour tests
// rely on it running from the first colour at time 0 to the second at time 1.
Gradient TwoKeys(Color32 from, Color32 to)
{
    Gradient g;
    g.m_Keys[0] = from;
    g.m_Keys[1] = to;
    return g;
}

// Blend weight as a byte, for the reference colours. Callers add the module's random offset to the
// seed first, so lifetime and speed colours draw different weights.
uint32_t Weight(uint32_t seed)
{
    return ParticleRandom::ToByte(ParticleRandom::FirstDraw(seed));
}
} // namespace

TEST(AppearanceModuleTests, EverySizeAndRotationLoopEqualsTheGeneralEvaluation)
{
    constexpr size_t n = 48;
    for (const CurveCase& c : CurveCases())
    {
        SCOPED_TRACE(c.name);
        ParticleBuffer buffer;
        MakeAgedParticles(buffer, n);
        // UpdateRotation changes nothing in a buffer without rotational speeds, as RotationCases
        // shows.
        buffer.SetUsesRotationalSpeed();

        SizeModule size;
        c.set(size.m_Curve);
        SizeBySpeedModule bySpeed;
        c.set(bySpeed.m_Curve);
        bySpeed.m_Range[0] = 1.0f;
        bySpeed.m_Range[1] = 9.0f;
        // Both modules multiply into arrays of their own that start at 2, so neither result
        // affects the other.
        std::vector<float> sizes(n, 2.0f), speedSizes(n, 2.0f);
        // Starting at 4 instead of 0 checks that the loops respect the beginning of their range
        // and index the particle data and the output alike.
        ApplySizeOverLifetime(size, buffer, sizes.data(), 4, n);
        ApplySizeBySpeed(bySpeed, buffer, speedSizes.data(), 4, n);

        RotationModule rotation;
        c.set(rotation.m_Curve);
        UpdateRotation(rotation, ParticleSystemSettings(), ParticleSystemState(), buffer, 4, n);

        for (size_t i = 0; i < n; ++i)
        {
            if (i < 4)
            {
                // Compared exactly, because particles before the range must not be written at all.
                EXPECT_EQ(sizes[i], 2.0f);
                EXPECT_EQ(buffer.rotationalSpeed[i], 0.0f);
                continue;
            }
            const float t = AgeOf(buffer, i);
            // The reference uses the general Evaluate with the random number the module should
            // draw: the particle's seed plus the module's constant.
            const float v = Evaluate(size.m_Curve, t, ParticleRandom::FirstFloat(buffer.randomSeed[i] + kParticleRandomSize));
            // Some settings give negative values, such as two constants from -1 to 3; sizes stop
            // at 0 there.
            EXPECT_NEAR(sizes[i], 2.0f * std::max(v, 0.0f), 2e-4f) << i;
            // Maps the speed range 1 to 9 onto 0 to 1 and clamps outside it: speed 5 gives 4 / 8 =
            // 0.5.
            const float s = std::clamp((Speed(buffer, i) - 1.0f) / 8.0f, 0.0f, 1.0f);
            const float vs = Evaluate(bySpeed.m_Curve, s,
                                      ParticleRandom::FirstFloat(buffer.randomSeed[i] + kParticleRandomSizeBySpeed));
            EXPECT_NEAR(speedSizes[i], 2.0f * std::max(vs, 0.0f), 2e-4f) << i;
            // Unlike sizes, rotation keeps negative values, so there is no max here.
            const float vr = Evaluate(rotation.m_Curve, t,
                                      ParticleRandom::FirstFloat(buffer.randomSeed[i] + kParticleRandomRotation));
            EXPECT_NEAR(buffer.rotationalSpeed[i], vr, 1e-4f) << i;
        }
    }
}

TEST(AppearanceModuleTests, EveryColourLoopEqualsTheMergedEvaluation)
{
    constexpr size_t n = 40;
    const Gradient warm = TwoKeys(Color32(255, 0, 0, 255), Color32(0, 0, 255, 128));
    const Gradient cool = TwoKeys(Color32(0, 255, 0, 0), Color32(255, 255, 255, 255));
    for (MinMaxGradientMode mode : {MinMaxGradientMode::Color, MinMaxGradientMode::Gradient,
                                    MinMaxGradientMode::TwoColors, MinMaxGradientMode::TwoGradients})
    {
        SCOPED_TRACE(int(mode));
        ParticleBuffer buffer;
        MakeAgedParticles(buffer, n);
        ColorModule life;
        life.m_Gradient = {warm, cool, Color32(10, 20, 30, 40), Color32(250, 128, 0, 255), mode};
        ColorBySpeedModule speed;
        // Both modules share one gradient, which lets the single merged pair prepared below serve
        // as reference for both.
        speed.m_Gradient = life.m_Gradient;
        speed.m_Range[0] = 2.0f;
        speed.m_Range[1] = 6.0f;
        // Copies of the start colours: the modules multiply into a and b while buffer.color keeps
        // the originals for the comparison.
        std::vector<Color32> a(buffer.color.begin(), buffer.color.end()), b = a;
        ApplyColorOverLifetime(life, buffer, a.data(), 0, n);
        ApplyColorBySpeed(speed, buffer, b.data(), 0, n);

        MergedGradient max, min;
        PrepareOptimized(life.m_Gradient, max, min);
        for (size_t i = 0; i < n; ++i)
        {
            const uint32_t start = buffer.color[i].AsUInt32();
            // The last particle is past its life, so its time is clamped to the gradient's end.
            const float t = std::clamp(AgeOf(buffer, i), 0.0f, 1.0f);
            const uint32_t g =
                EvaluateWithMerged(life.m_Gradient, max, min, t, Weight(buffer.randomSeed[i] + kParticleRandomColor));
            // Colours are compared bit for bit as packed integers, so the module must use the same
            // rounding as the reference, with no tolerance.
            EXPECT_EQ(a[i].AsUInt32(), MultiplyColor(start, g)) << i;
            // Speeds 2 to 6 map onto 0 to 1, so speed 5 gives 0.75.
            const float s = std::clamp((Speed(buffer, i) - 2.0f) / 4.0f, 0.0f, 1.0f);
            const uint32_t gs = EvaluateWithMerged(speed.m_Gradient, max, min, s,
                                                   Weight(buffer.randomSeed[i] + kParticleRandomColorBySpeed));
            EXPECT_EQ(b[i].AsUInt32(), MultiplyColor(start, gs)) << i;
        }
    }
}

TEST(AppearanceModuleTests, ColourCases)
{
    // Alpha stays at 255 along the whole fade, so a change in alpha would point to an error in
    // blending or multiplying.
    const Gradient fade = TwoKeys(Color32(255, 255, 255, 255), Color32(0, 0, 0, 255));
    struct Case
    {
        const char* name;
        MinMaxGradient gradient;
        float lifetime; // of a start lifetime of 1
        Color32 start;
        Color32 expected;
    } cases[] = {
        {"white colour keeps it", {}, 0.5f, Color32(12, 34, 56, 78), Color32(12, 34, 56, 78)},
        {"colour halves", {fade, fade, Color32(0, 0, 0, 0), Color32(128, 128, 128, 255), MinMaxGradientMode::Color},
         0.5f, Color32(200, 100, 50, 255), Color32(100, 50, 25, 255)},
        {"gradient start", {fade, fade, {}, {}, MinMaxGradientMode::Gradient}, 1.0f, Color32(200, 100, 50, 255),
         Color32(200, 100, 50, 255)},
        {"past its life: the end colour", {fade, fade, {}, {}, MinMaxGradientMode::Gradient}, -3.0f,
         Color32(200, 100, 50, 255), Color32(0, 0, 0, 255)},
    };
    // Channels multiply as fractions of 255: 200 * 128 / 255 is about 100.4 and gives 100. In the
    // last case -3 left of a life of 1 is an age of 4, which must read the end colour instead of
    // running past it.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleBuffer buffer;
        ASSERT_TRUE(buffer.Resize(1));
        buffer.startLifetime[0] = 1.0f;
        buffer.lifetime[0] = c.lifetime;
        buffer.randomSeed[0] = 5;
        ColorModule module;
        module.m_Gradient = c.gradient;
        Color32 color = c.start;
        ApplyColorOverLifetime(module, buffer, &color, 0, 1);
        EXPECT_EQ(color.AsUInt32(), c.expected.AsUInt32());
    }
}

// A range with equal ends has an infinite scale: a resting particle's time
// would be 0 * inf = NaN; it counts as 0, so sizes, rotations and colours
// stay finite and take the curve's start.
TEST(AppearanceModuleTests, SpeedRangeWithEqualEndsGivesNoNaN)
{
    // With both ends at 0 the resting particle lies exactly on the range, which is the 0 * inf
    // case. With both at 3 it lies below the range and the second particle lies on it.
    for (float end : {0.0f, 3.0f})
    {
        SCOPED_TRACE(end);
        ParticleBuffer buffer;
        ASSERT_TRUE(buffer.Resize(3));
        buffer.SetUsesRotationalSpeed();
        // A resting particle, one exactly at the range's speed and one faster than both tested
        // ranges.
        const Vector3f velocities[] = {kVector3fZero, Vector3f(end, 0, 0), Vector3f(9, 0, 0)};
        for (size_t i = 0; i < 3; ++i)
        {
            buffer.velocity[i] = velocities[i];
            buffer.animatedVelocity[i] = kVector3fZero;
            buffer.randomSeed[i] = uint32_t(i);
            buffer.lifetime[i] = buffer.startLifetime[i] = 1.0f;
        }
        const float range[2] = {end, end};
        SizeBySpeedModule size;
        // The values run from 1 to 3, so a size that started at 1 must end between those bounds
        // whatever time the module picked.
        size.m_Curve.SetCurve(1.0f, ParticleTestCurve({Keyframe(0, 1), Keyframe(1, 3)}));
        std::copy(range, range + 2, size.m_Range);
        float sizes[3] = {1, 1, 1};
        ApplySizeBySpeed(size, buffer, sizes, 0, 3);
        RotationBySpeedModule rotation;
        rotation.m_Curve = size.m_Curve;
        std::copy(range, range + 2, rotation.m_Range);
        UpdateRotationBySpeed(rotation, ParticleSystemSettings(), ParticleSystemState(), buffer, 0, 3);
        ColorBySpeedModule color;
        color.m_Gradient.m_Mode = MinMaxGradientMode::Gradient;
        color.m_Gradient.m_MaxGradient = TwoKeys(Color32(255, 255, 255, 255), Color32(0, 0, 0, 0));
        std::copy(range, range + 2, color.m_Range);
        Color32 colors[3] = {Color32(255, 255, 255, 255), Color32(255, 255, 255, 255), Color32(255, 255, 255, 255)};
        ApplyColorBySpeed(color, buffer, colors, 0, 3);
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_TRUE(std::isfinite(sizes[i])) << i;
            EXPECT_TRUE(std::isfinite(buffer.rotationalSpeed[i])) << i;
            // A NaN would fail these comparisons as well, while a wrong but finite time outside 0
            // to 1 could show up just here.
            EXPECT_GE(sizes[i], 1.0f - 1e-5f);
            EXPECT_LE(sizes[i], 3.0f + 1e-5f);
        }
        EXPECT_NEAR(sizes[0], 1.0f, 1e-5f); // resting: the curve's start
        // White times the gradient's white start leaves every bit set. The gradient ends in
        // transparent black, so reading any later time would change the value.
        EXPECT_EQ(colors[0].AsUInt32(), 0xFFFFFFFFu);
    }
}

TEST(AppearanceModuleTests, SizeCases)
{
    ParticleBuffer buffer;
    ASSERT_TRUE(buffer.Resize(1));
    // Half of the life is gone, so the age is 0.5 in each lifetime case below.
    buffer.startLifetime[0] = 2.0f;
    buffer.lifetime[0] = 1.0f;
    buffer.velocity[0] = kVector3fZero;
    buffer.animatedVelocity[0] = kVector3fZero;
    buffer.randomSeed[0] = 0;

    // A negative value shrinks to 0, never below.
    SizeModule negative;
    negative.m_Curve.SetConstant(-2.0f);
    float size = 3.0f;
    ApplySizeOverLifetime(negative, buffer, &size, 0, 1);
    EXPECT_EQ(size, 0.0f);

    // A resting particle reads the curve at clamp(offset, 0, 1): range (-1, 1)
    // maps speed 0 to 0.5.
    SizeBySpeedModule bySpeed;
    bySpeed.m_Curve.SetCurve(4.0f, kLinear);
    bySpeed.m_Range[0] = -1.0f;
    bySpeed.m_Range[1] = 1.0f;
    size = 1.0f;
    ApplySizeBySpeed(bySpeed, buffer, &size, 0, 1);
    // The linear curve gives 0.5 at time 0.5, and the scale of 4 makes it 2.
    EXPECT_NEAR(size, 2.0f, 1e-5f);

    // Over lifetime first, then by speed: age 0.5 on a linear curve halves.
    SizeModule life;
    life.m_Curve.SetCurve(1.0f, kLinear);
    size = 3.0f;
    ApplySizeOverLifetime(life, buffer, &size, 0, 1);
    ApplySizeBySpeed(bySpeed, buffer, &size, 0, 1);
    // Both modules multiply the same value: 3 * 0.5 * 2 = 3. If either replaced the size instead,
    // the result would differ.
    EXPECT_NEAR(size, 3.0f, 1e-5f);
}

TEST(AppearanceModuleTests, RotationCases)
{
    ParticleBuffer buffer;
    ASSERT_TRUE(buffer.Resize(2));
    for (size_t i = 0; i < 2; ++i)
    {
        buffer.startLifetime[i] = 4.0f;
        // Two different ages with equal lifetimes let the closed form be checked at two points of
        // the same curve.
        buffer.lifetime[i] = i == 0 ? 3.0f : 1.0f; // ages 0.25 and 0.75
        buffer.randomSeed[i] = uint32_t(i) * 99u;
        buffer.rotation[i] = 0.5f;
        buffer.velocity[i] = buffer.animatedVelocity[i] = kVector3fZero;
    }
    RotationModule spin;
    spin.m_Curve.SetConstant(2.0f * float(M_PI));

    // Without rotational speeds nothing changes.
    UpdateRotation(spin, ParticleSystemSettings(), ParticleSystemState(), buffer, 0, 2);
    RotationBySpeedModule bySpeed;
    UpdateRotationBySpeed(bySpeed, ParticleSystemSettings(), ParticleSystemState(), buffer, 0, 2);
    EXPECT_FALSE(buffer.GetUsesRotationalSpeed());

    // 2 pi per second: one turn integrated over one second.
    buffer.SetUsesRotationalSpeed();
    UpdateRotation(spin, ParticleSystemSettings(), ParticleSystemState(), buffer, 0, 2);
    EXPECT_FLOAT_EQ(buffer.rotationalSpeed[0] * 1.0f, 2.0f * float(M_PI));

    // Closed form of a constant speed w: L * t * w.
    UpdateRotationProcedural(spin, buffer);
    // The time is a fraction of life, so the lifetime 4 turns it into seconds: one second at age
    // 0.25 and three at 0.75, each second adding 2 pi to the starting 0.5.
    EXPECT_NEAR(buffer.rotation[0], 0.5f + 4.0f * 0.25f * 2.0f * float(M_PI), 1e-4f);
    EXPECT_NEAR(buffer.rotation[1], 0.5f + 4.0f * 0.75f * 2.0f * float(M_PI), 1e-4f);

    // A curve: both forms of the closed form equal the numeric integral.
    for (const CurveCase& c : CurveCases())
    {
        SCOPED_TRACE(c.name);
        RotationModule module;
        c.set(module.m_Curve);
        // The closed form adds to the rotation already there, so it is cleared to leave the
        // integral alone.
        buffer.rotation[0] = buffer.rotation[1] = 0.0f;
        UpdateRotationProcedural(module, buffer);
        for (size_t i = 0; i < 2; ++i)
        {
            const float t = AgeOf(buffer, i);
            // Each particle keeps one random number for the whole integral, so a curve between two
            // limits is blended the same way at each step.
            const float r = ParticleRandom::FirstFloat(buffer.randomSeed[i] + kParticleRandomRotation);
            double sum = 0.0;
            // Midpoint rule over the particle's age, summed in double so that 4000 small additions
            // do not build up rounding error.
            constexpr int steps = 4000;
            for (int k = 0; k < steps; ++k)
                sum += Evaluate(module.m_Curve, (k + 0.5f) * t / steps, r) * (t / steps);
            // The sum is over fractions of life; multiplying by the start lifetime 4 gives the
            // integral over seconds.
            EXPECT_NEAR(buffer.rotation[i], 4.0 * sum, 2e-3) << i;
        }
    }
}

TEST(AppearanceModuleTests, TextureSheetCases)
{
    struct Case
    {
        const char* name;
        SheetAnimationType type;
        int32_t tilesX, tilesY, row;
        float cycles;
        std::function<void(MinMaxCurve&)> curve;
        float age;
        float expected;
    } cases[] = {
        {"whole sheet, middle", SheetAnimationType::WholeSheet, 4, 4, 0, 1.0f, {}, 0.5f, 0.5f},
        {"whole sheet, end wraps to 0", SheetAnimationType::WholeSheet, 4, 4, 0, 1.0f, {}, 1.0f, 0.0f},
        {"two cycles", SheetAnimationType::WholeSheet, 4, 4, 0, 2.0f, {}, 0.75f, 0.5f},
        {"negative wraps", SheetAnimationType::WholeSheet, 4, 4, 0, 1.0f,
         [](MinMaxCurve& c) { c.SetConstant(-0.25f); }, 0.3f, 0.75f},
        {"row 2 of 4, half way", SheetAnimationType::SingleRow, 3, 4, 2, 1.0f, {}, 0.5f, 0.625f},
        {"row beyond the last: beyond 1", SheetAnimationType::SingleRow, 3, 4, 5, 1.0f, {}, 0.0f, 1.25f},
        {"unknown type: untouched", SheetAnimationType(7), 3, 4, 0, 1.0f, {}, 0.5f, -9.0f},
    };
    // A frame is a fraction of the whole sheet. Age 0.75 over two cycles is 1.5 and wraps to 0.5;
    // half way along row 2 of 4 is (2 + 0.5) / 4 = 0.625. The row index is not wrapped, so row 5
    // gives 5 / 4 = 1.25.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleBuffer buffer;
        ASSERT_TRUE(buffer.Resize(1));
        buffer.startLifetime[0] = 2.0f;
        // Turns the wanted age back into remaining time for a start lifetime of 2: age 0.3 leaves
        // 1.4.
        buffer.lifetime[0] = 2.0f * (1.0f - c.age);
        buffer.randomSeed[0] = 3;
        TextureSheetModule module;
        module.m_AnimationType = c.type;
        module.m_TilesX = c.tilesX;
        module.m_TilesY = c.tilesY;
        module.m_RowIndex = c.row;
        module.m_RandomRow = false;
        module.m_Cycles = c.cycles;
        // An empty function keeps the module's default curve, which these cases expect to return
        // the age itself. Calling an empty std::function would throw.
        if (c.curve)
            c.curve(module.m_FrameOverTime);
        // No computed frame in the table has this value, so it shows that an unknown animation
        // type writes nothing.
        float frame = -9.0f;
        ComputeFrames(module, buffer, &frame, 0, 1);
        EXPECT_NEAR(frame, c.expected, 1e-5f);
        EXPECT_EQ(GetTiles(module), std::make_pair(c.tilesX, c.tilesY));
    }
}

TEST(AppearanceModuleTests, TextureSheetLoopsAndRandomRows)
{
    constexpr size_t n = 200;
    for (const CurveCase& c : CurveCases())
    {
        SCOPED_TRACE(c.name);
        ParticleBuffer buffer;
        MakeAgedParticles(buffer, n);
        TextureSheetModule module;
        c.set(module.m_FrameOverTime);
        // One and a half cycles force a wrap inside the life for curves that rise to 1.
        module.m_Cycles = 1.5f;
        std::vector<float> frames(n);
        ComputeFrames(module, buffer, frames.data(), 0, n);
        for (size_t i = 0; i < n; ++i)
        {
            const float v = Evaluate(module.m_FrameOverTime, AgeOf(buffer, i),
                                     ParticleRandom::FirstFloat(buffer.randomSeed[i] + kParticleRandomSheetFrame));
            // Subtracting the floor also brings negative values into 0 to 1: -1.5 becomes -1.5 + 2
            // = 0.5.
            const float expected = v * 1.5f - std::floor(v * 1.5f);
            // Near a wrap a rounding step may land on the other side.
            const float d = std::fabs(frames[i] - expected);
            // A difference near 1 also passes, since 0.99999 and 0.00001 are neighbours across the
            // wrap.
            EXPECT_TRUE(d < 2e-4f || d > 1.0f - 2e-4f) << i << ": " << frames[i] << " vs " << expected;
        }
    }

    // Random rows: each particle stays in one row band for its whole life,
    // and every row of the sheet is used.
    ParticleBuffer buffer;
    MakeAgedParticles(buffer, n);
    TextureSheetModule module;
    module.m_AnimationType = SheetAnimationType::SingleRow;
    module.m_TilesX = 2;
    module.m_TilesY = 4;
    module.m_RandomRow = true;
    // -1 marks a particle whose row has not been seen; the first age sets it and the later ages
    // must agree.
    std::vector<int> row(n, -1);
    std::vector<bool> used(4, false);
    // Stops short of 1, so the ages stay within the particles' life.
    for (float age : {0.0f, 0.3f, 0.6f, 0.99f})
    {
        // Changes the ages but keeps the seeds. A row drawn from anything that varies with age
        // would move between these rounds.
        for (size_t i = 0; i < n; ++i)
            buffer.lifetime[i] = buffer.startLifetime[i] * (1.0f - age);
        std::vector<float> frames(n);
        ComputeFrames(module, buffer, frames.data(), 0, n);
        for (size_t i = 0; i < n; ++i)
        {
            ASSERT_GE(frames[i], 0.0f);
            ASSERT_LT(frames[i], 1.0f);
            // With four rows, each covers a quarter of the 0 to 1 range. The small offset keeps a
            // frame at the start of a row, such as 0.49999999 for row 2, from being rounded down
            // into row 1.
            const int r = int(std::floor(frames[i] * 4.0f + 1e-4f));
            if (row[i] < 0)
                row[i] = r;
            EXPECT_EQ(row[i], r) << i;
            used[size_t(r)] = true;
        }
    }
    // Seeds are fixed, so this outcome is repeatable: the 200 particles must reach all four rows
    // between them.
    EXPECT_EQ(used, std::vector<bool>(4, true));
}
