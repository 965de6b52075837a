// The 32 easing equations through the selection, bit for bit.
#include "Game/Tweening/Tests/TweeningTestFixture.h"

#include <cmath>
#include <cstring>

using namespace TweeningTest;
using Game::EaseKind;

namespace
{
// Each test gets one Tweener made directly from its class, with no game object. Ease picks the
// curve anew on every call, so the order of the calls within a test does not matter.
class EasingTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Tween = Handle<Tweener>(Ref<Tweener>(static_cast<Tweener*>(CreateInstance(Tweener::GetClass())))); }
    float Ease(EaseKind kind, float start, float end, float value)
    {
        Ref<Tweener> tween = m_Tween.Get();
        tween->easing = kind;
        // Cleared first because SelectEasing leaves the old function in place for a kind it does
        // not know; a curve missing from the selection would otherwise pass on the previous one's
        // values.
        tween->easeFunction = nullptr;
        tween->SelectEasing();
        return tween->easeFunction->Invoke(start, end, value);
    }
    Handle<Tweener> m_Tween;
};

// Comparing bit patterns tells 0.0 from -0.0, which compare equal as floats, and shows a
// difference of a single ulp.
uint32_t Bits(float value)
{
    uint32_t bits;
    // A byte copy is the defined way to read the representation; a pointer cast would break the
    // aliasing rules.
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// A macro, so that a failure names the line of the test and callers can stream more text after it.
// On failure the arguments are evaluated a second time for the message.
#define EXPECT_SAME_FLOAT(actual, expected) EXPECT_EQ(Bits(actual), Bits(expected)) << (actual) << " vs " << (expected)
} // namespace

TEST_F(EasingTest, EveryCurveRunsFromStartToEndSaveTheExponentialOnes)
{
    for (int32_t k = 0; k < 32; ++k)
    {
        const EaseKind kind = EaseKind(k);
        float atZero = 0, atOne = 1;
        // The exponential curves never quite reach their ends: 2^(10 * (0 - 1)) is 2^-10 =
        // 0.0009765625, and the out-curve ends at 1 - 2^-10. The in-out curve halves the gap to
        // 2^-11 at either end.
        if (kind == EaseKind::ExponentialIn)
            atZero = 0.0009765625f;
        if (kind == EaseKind::ExponentialOut)
            atOne = 0.9990234375f;
        if (kind == EaseKind::ExponentialInOut)
            atZero = 0.00048828125f, atOne = 0.99951171875f;
        EXPECT_SAME_FLOAT(Ease(kind, 0, 1, 0), atZero) << "curve " << k;
        EXPECT_SAME_FLOAT(Ease(kind, 0, 1, 1), atOne) << "curve " << k;
    }
}

TEST_F(EasingTest, CurvesGiveTheirValuesBitForBit)
{
    struct Case
    {
        EaseKind kind;
        float value;
        float expected;
    };
    // Single-precision steps as the curves are defined: BackIn at 0.5 and the
    // two elastic in-curves sit an ulp or a few from the exact-arithmetic
    // figures (-0.0876975, -0.015625, -0.0078125), as (k + 1) and the sine
    // of the rounded angle are rounded.
    const Case cases[] = {
        {EaseKind::QuadraticIn, 0.5f, 0.25f},         {EaseKind::QuadraticOut, 0.5f, 0.75f},
        {EaseKind::CubicIn, 0.5f, 0.125f},            {EaseKind::CubicOut, 0.5f, 0.875f},
        {EaseKind::QuarticIn, 0.5f, 0.0625f},         {EaseKind::QuinticIn, 0.5f, 0.03125f},
        {EaseKind::SineIn, 0.5f, 0.29289323f},        {EaseKind::SineOut, 0.5f, 0.70710677f},
        {EaseKind::ExponentialIn, 0.5f, 0.03125f},    {EaseKind::ExponentialOut, 0.5f, 0.96875f},
        {EaseKind::CircularIn, 0.5f, 0.13397461f},    {EaseKind::CircularOut, 0.5f, 0.8660254f},
        {EaseKind::BounceIn, 0.5f, 0.234375f},        {EaseKind::BounceOut, 0.5f, 0.765625f},
        {EaseKind::BackIn, 0.5f, -0.087697506f},      {EaseKind::BackOut, 0.5f, 1.0876975f},
        {EaseKind::ElasticIn, 0.5f, -0.015625013f},   {EaseKind::ElasticOut, 0.5f, 1.015625f},
        {EaseKind::SpringSettle, 0.5f, 1.0510159f},   {EaseKind::BounceOut, 0.25f, 0.47265625f},
        {EaseKind::BounceInOut, 0.25f, 0.1171875f},   {EaseKind::BackInOut, 0.25f, -0.09968184f},
        {EaseKind::ElasticInOut, 0.25f, -0.0078125065f}, {EaseKind::SpringSettle, 0.25f, 0.66333675f},
        // Only Linear and SpringSettle clamp; the others extrapolate.
        {EaseKind::Linear, -0.5f, 0.0f},              {EaseKind::Linear, 1.5f, 1.0f},
        {EaseKind::SpringSettle, -0.5f, 0.0f},        {EaseKind::SpringSettle, 1.5f, 1.0f},
        {EaseKind::QuadraticIn, 1.5f, 2.25f},         {EaseKind::CubicOut, -0.5f, -2.375f},
        {EaseKind::ExponentialIn, 1.5f, 32.0f},
        // Each bound of BounceOut starts the next arc at its top.
        {EaseKind::BounceOut, 1.0f / 2.75f, 1.0f},    {EaseKind::BounceOut, 2.0f / 2.75f, 0.99999994f},
        {EaseKind::BounceOut, 2.5f / 2.75f, 1.0f},
    };
    // Running from 0 to 1 leaves the bare curve: CubicOut at -0.5 is (-1.5)^3 + 1 = -2.375, and
    // ExponentialIn at 1.5 is 2^(10 * 0.5) = 32.
    for (const Case& c : cases)
        EXPECT_SAME_FLOAT(Ease(c.kind, 0, 1, c.value), c.expected) << "curve " << int(c.kind) << " at " << c.value;
    // The two halves of an in-out curve join at 0.5, so each must give exactly half the change
    // there.
    for (EaseKind inOut : {EaseKind::QuadraticInOut, EaseKind::CubicInOut, EaseKind::QuarticInOut,
                           EaseKind::QuinticInOut, EaseKind::SineInOut, EaseKind::ExponentialInOut,
                           EaseKind::CircularInOut, EaseKind::BounceInOut, EaseKind::BackInOut,
                           EaseKind::ElasticInOut})
        EXPECT_SAME_FLOAT(Ease(inOut, 0, 1, 0.5f), 0.5f) << "curve " << int(inOut);
    // The square root of 1 - 1.5 * 1.5 is not a number. NaN has many bit patterns, so this asks
    // isnan instead of comparing bits.
    EXPECT_TRUE(std::isnan(Ease(EaseKind::CircularIn, 0, 1, 1.5f)));
}

TEST_F(EasingTest, NoChangeGivesTheStartEverywhere)
{
    // With start equal to end the change is 0, whatever the curve's factor. The steps stay within
    // 0 to 1, as the NaN of a circular curve beyond 1 would survive a product with 0.
    for (int32_t k = 0; k < 32; ++k)
        for (int step = 0; step <= 20; ++step)
            EXPECT_SAME_FLOAT(Ease(EaseKind(k), 3.5f, 3.5f, float(step) / 20.0f), 3.5f)
                << "curve " << k << " at " << step / 20.0;
}

TEST_F(EasingTest, AKindOutsideTheCurvesKeepsTheFunctionItHad)
{
    Ref<Tweener> tween = m_Tween.Get();
    tween->easing = EaseKind::Linear;
    tween->SelectEasing();
    Ref<Game::EaseFunction> linear = tween->easeFunction;
    ASSERT_TRUE(linear);
    // The first value past the last curve, one below the first, and one far outside.
    for (int32_t k : {32, -1, 1000})
    {
        tween->easing = EaseKind(k);
        tween->SelectEasing();
        // Compares the objects themselves: the very same function must still be there, not an
        // equal new one.
        EXPECT_EQ(tween->easeFunction.Get(), linear.Get()) << k;
    }
    // A new tweener has no earlier function to keep, so an unknown kind leaves it null.
    Ref<Tweener> fresh(static_cast<Tweener*>(CreateInstance(Tweener::GetClass())));
    fresh->easing = EaseKind(32);
    fresh->SelectEasing();
    EXPECT_FALSE(fresh->easeFunction);
}
