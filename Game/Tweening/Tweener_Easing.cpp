// The 32 easing equations and their selection. All arithmetic is single
// precision, step by step (the build keeps floating contraction off), so the
// curves give the same bits everywhere; only Linear and SpringSettle clamp.
#include "Game/Tweening/Tweener.h"

#include <cmath>

namespace Game
{
namespace
{
// Turns a start, an end and a progress value into an eased value, one equation per curve. Each
// works on the distance `c` = end - start and adds start back last, so falling ranges work like
// rising ones. In the InOut forms progress is doubled to `w`, the first half ends at the midpoint
// and the second carries on from there. SelectEasing binds the equation chosen by `easing` to
// `easeFunction`, which the appliers call, as ApplyColourTargets does once per channel.
constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kBack = 1.70158f;
// Length of one sine cycle in units of progress, so a little over three cycles fit between 0 and
// 1.
constexpr float kElasticPeriod = 0.3f;

float Clamp01(float value) { return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value); }

// Four parabolas joined at 1/2.75, 2/2.75 and 2.5/2.75. As 7.5625 is 2.75 squared, the first arc
// reaches exactly the end at 1/2.75, and each later arc touches the end at its joins.
float BounceOutCurve(float start, float end, float value)
{
    const float c = end - start;
    if (value < 1.0f / 2.75f)
        return c * (7.5625f * value * value) + start;
    if (value < 2.0f / 2.75f)
    {
        // Centres the arc on its lowest point: at u = 0 the value has fallen back to 0.75 of the
        // way. The next two arcs fall back only to 0.9375 and 0.984375.
        const float u = value - 1.5f / 2.75f;
        return c * (7.5625f * u * u + 0.75f) + start;
    }
    // Compared at double precision; the outcome matches the float bound.
    if (double(value) < 2.5 / 2.75)
    {
        const float u = value - 2.25f / 2.75f;
        return c * (7.5625f * u * u + 0.9375f) + start;
    }
    const float u = value - 2.625f / 2.75f;
    return c * (7.5625f * u * u + 0.984375f) + start;
}

float BounceInCurve(float start, float end, float value)
{
    const float c = end - start;
    // BounceOut played backwards and upside down. The inner call runs from 0 to `c`, so that start
    // is added only once.
    return c - BounceOutCurve(0.0f, c, 1.0f - value) + start;
}
} // namespace

// From 0 to 10, progress 0.5 gives 2.5. Progress is not limited: 1.5 would give 22.5.
float Tweener::QuadraticIn(float start, float end, float value)
{
    const float c = end - start;
    return c * value * value + start;
}

// From 0 to 10, progress 0.5 gives 7.5, the mirror of QuadraticIn.
float Tweener::QuadraticOut(float start, float end, float value)
{
    const float c = end - start;
    return -c * value * (value - 2.0f) + start;
}

float Tweener::QuadraticInOut(float start, float end, float value)
{
    const float c = end - start;
    const float w = value / 0.5f;
    if (w < 1.0f)
        return c / 2.0f * w * w + start;
    // Here `u` runs from 0 to 1. At the join u = 0 gives c / 2, just where the first half ends;
    // progress 0.75 gives u = 0.5 and 0.875 of the way.
    const float u = w - 1.0f;
    return -c / 2.0f * (u * (u - 2.0f) - 1.0f) + start;
}

float Tweener::CubicIn(float start, float end, float value)
{
    const float c = end - start;
    return c * value * value * value + start;
}

float Tweener::CubicOut(float start, float end, float value)
{
    const float c = end - start;
    // Shifts progress to -1..0. The odd power keeps the sign, so the cube plus 1 rises from 0 to
    // 1.
    const float u = value - 1.0f;
    return c * (u * u * u + 1.0f) + start;
}

float Tweener::CubicInOut(float start, float end, float value)
{
    const float c = end - start;
    const float w = value / 0.5f;
    if (w < 1.0f)
        return c / 2.0f * w * w * w + start;
    // Shifts the second half to -1..0, so the bracket rises from 1 to 2 and the result from the
    // midpoint to the end.
    const float u = w - 2.0f;
    return c / 2.0f * (u * u * u + 2.0f) + start;
}

float Tweener::QuarticIn(float start, float end, float value)
{
    const float c = end - start;
    return c * value * value * value * value + start;
}

float Tweener::QuarticOut(float start, float end, float value)
{
    const float c = end - start;
    const float u = value - 1.0f;
    // An even power loses the sign of `u`, so the fourth power falls from 1 to 0; hence the
    // leading minus and the -1 where CubicOut adds 1.
    return -c * (u * u * u * u - 1.0f) + start;
}

float Tweener::QuarticInOut(float start, float end, float value)
{
    const float c = end - start;
    const float w = value / 0.5f;
    if (w < 1.0f)
        return c / 2.0f * w * w * w * w + start;
    const float u = w - 2.0f;
    return -c / 2.0f * (u * u * u * u - 2.0f) + start;
}

float Tweener::QuinticIn(float start, float end, float value)
{
    const float c = end - start;
    return c * value * value * value * value * value + start;
}

float Tweener::QuinticOut(float start, float end, float value)
{
    const float c = end - start;
    const float u = value - 1.0f;
    // The odd power allows the same form as CubicOut, only steeper at the start.
    return c * (u * u * u * u * u + 1.0f) + start;
}

float Tweener::QuinticInOut(float start, float end, float value)
{
    const float c = end - start;
    const float w = value / 0.5f;
    if (w < 1.0f)
        return c / 2.0f * w * w * w * w * w + start;
    const float u = w - 2.0f;
    return c / 2.0f * (u * u * u * u * u + 2.0f) + start;
}

float Tweener::SineIn(float start, float end, float value)
{
    const float c = end - start;
    // The cosine falls from 1 to 0 over the quarter turn, so the extra `c` is needed to begin at
    // start; halfway gives about 0.29 of the distance.
    return -c * std::cos(value * kHalfPi) + c + start;
}

float Tweener::SineOut(float start, float end, float value)
{
    const float c = end - start;
    return c * std::sin(value * kHalfPi) + start;
}

float Tweener::SineInOut(float start, float end, float value)
{
    const float c = end - start;
    // Half a turn takes the cosine from 1 to -1, so the bracket goes from 0 to -2 and needs the
    // factor -c / 2.
    return -c / 2.0f * (std::cos(kPi * value) - 1.0f) + start;
}

float Tweener::ExponentialIn(float start, float end, float value)
{
    const float c = end - start;
    // Does not begin exactly at start: at progress 0 the power is 2^-10, which leaves c / 1024.
    // Progress 1 gives the end.
    return c * std::pow(2.0f, 10.0f * (value - 1.0f)) + start;
}

float Tweener::ExponentialOut(float start, float end, float value)
{
    const float c = end - start;
    // Stops c / 1024 short of the end at progress 1. ApplyColourTargets avoids showing that gap by
    // taking the stored end colour there.
    return c * (1.0f - std::pow(2.0f, -10.0f * value)) + start;
}

// The gap at either end is half that of the single forms, c / 2048.
float Tweener::ExponentialInOut(float start, float end, float value)
{
    const float c = end - start;
    const float w = value / 0.5f;
    if (w < 1.0f)
        return c / 2.0f * std::pow(2.0f, 10.0f * (w - 1.0f)) + start;
    const float u = w - 1.0f;
    return c / 2.0f * (2.0f - std::pow(2.0f, -10.0f * u)) + start;
}

float Tweener::CircularIn(float start, float end, float value)
{
    const float c = end - start;
    // Needs progress within -1..1; beyond that the root is of a negative number and the result is
    // NaN.
    return -c * (std::sqrt(1.0f - value * value) - 1.0f) + start;
}

float Tweener::CircularOut(float start, float end, float value)
{
    const float c = end - start;
    const float u = value - 1.0f;
    // With `u` in -1..0 this is the other quarter of the circle; the root stays real for progress
    // from 0 to 2.
    return c * std::sqrt(1.0f - u * u) + start;
}

float Tweener::CircularInOut(float start, float end, float value)
{
    const float c = end - start;
    const float w = value / 0.5f;
    if (w < 1.0f)
        return -c / 2.0f * (std::sqrt(1.0f - w * w) - 1.0f) + start;
    const float u = w - 2.0f;
    return c / 2.0f * (std::sqrt(1.0f - u * u) + 1.0f) + start;
}

float Tweener::Linear(float start, float end, float value) { return start + (end - start) * Clamp01(value); }

float Tweener::SpringSettle(float start, float end, float value)
{
    const float c = end - start;
    // The limit is needed by the power below: with progress above 1, a negative base with exponent
    // 2.2 would give NaN.
    const float w = Clamp01(value);
    // Gives 0 at w = 0 and 1 at w = 1, where the sine term fades out. In between it passes the
    // end: w = 0.5 gives about 1.05.
    const float r = (std::sin(w * kPi * (0.2f + 2.5f * w * w * w)) * std::pow(1.0f - w, 2.2f) + w) *
                    (1.0f + 1.2f * (1.0f - w));
    return start + c * r;
}

float Tweener::BounceIn(float start, float end, float value) { return BounceInCurve(start, end, value); }

float Tweener::BounceOut(float start, float end, float value) { return BounceOutCurve(start, end, value); }

float Tweener::BounceInOut(float start, float end, float value)
{
    const float c = end - start;
    // Both halves run from 0 to `c` and are then halved, so BounceIn fills the lower half of the
    // range and BounceOut the upper, meeting at c / 2.
    if (value < 0.5f)
        return BounceInCurve(0.0f, c, value * 2.0f) * 0.5f + start;
    return BounceOutCurve(0.0f, c, value * 2.0f - 1.0f) * 0.5f + c * 0.5f + start;
}

// Dips below start before rising: the lowest point is about a tenth of the distance, near progress
// 0.42. Do not use it for values that must stay within the range.
float Tweener::BackIn(float start, float end, float value)
{
    const float c = end - start;
    return c * value * value * ((kBack + 1.0f) * value - kBack) + start;
}

// Mirror of BackIn: it goes about a tenth of the distance past the end, near progress 0.58, then
// settles back.
float Tweener::BackOut(float start, float end, float value)
{
    const float c = end - start;
    const float u = value - 1.0f;
    return c * (u * u * ((kBack + 1.0f) * u + kBack) + 1.0f) + start;
}

float Tweener::BackInOut(float start, float end, float value)
{
    const float c = end - start;
    // Each half is scaled by 1/2, which would also halve the overshoot; the larger factor, about
    // 2.595, brings it back to roughly a tenth of the whole distance.
    const float k = kBack * 1.525f;
    const float w = value / 0.5f;
    if (w < 1.0f)
        return c / 2.0f * (w * w * ((k + 1.0f) * w - k)) + start;
    const float u = w - 2.0f;
    return c / 2.0f * (u * u * ((k + 1.0f) * u + k) + 2.0f) + start;
}

float Tweener::ElasticIn(float start, float end, float value)
{
    const float c = end - start;
    // A quarter of a cycle, 0.075, which puts the sine at an extreme where the swing must meet the
    // end value.
    const float q = kElasticPeriod / 4.0f;
    // Returned exactly, because at progress 0 the decaying power has not reached zero and would
    // leave a small offset.
    if (value == 0.0f)
        return start;
    if (value == 1.0f)
        return start + c;
    const float u = value - 1.0f;
    return -(c * std::pow(2.0f, 10.0f * u) * std::sin((u - q) * kTwoPi / kElasticPeriod)) + start;
}

float Tweener::ElasticOut(float start, float end, float value)
{
    const float c = end - start;
    const float q = kElasticPeriod / 4.0f;
    if (value == 0.0f)
        return start;
    if (value == 1.0f)
        return start + c;
    // The swing halves with every 0.1 of progress. Early on it goes far past the end: progress
    // 0.15 gives about 1.35 of the distance.
    return c * std::pow(2.0f, -10.0f * value) * std::sin((value - q) * kTwoPi / kElasticPeriod) + c + start;
}

float Tweener::ElasticInOut(float start, float end, float value)
{
    const float c = end - start;
    const float q = kElasticPeriod / 4.0f;
    if (value == 0.0f)
        return start;
    const float w = value / 0.5f;
    // Doubling a float is exact, so this is true just when progress is 1.
    if (w == 2.0f)
        return start + c;
    // Runs from -1 to 1 with 0 in the middle, where both formulas below give start + c / 2.
    const float u = w - 1.0f;
    if (w < 1.0f)
        return -0.5f * (c * std::pow(2.0f, 10.0f * u) * std::sin((u - q) * kTwoPi / kElasticPeriod)) + start;
    return c * std::pow(2.0f, -10.0f * u) * std::sin((u - q) * kTwoPi / kElasticPeriod) * 0.5f + c + start;
}

void Tweener::SelectEasing()
{
    using Equation = Ref<EaseFunction> (*)(Tweener*);
    // Indexed by the number of `easing`, so the order must match EaseKind: 0 is QuadraticIn, 21
    // Linear and 31 ElasticInOut. Each entry builds a delegate bound to the tween passed in.
    static constexpr Equation kEquations[32] = {
        [](Tweener* t) { return EaseFunction::From<&Tweener::QuadraticIn>(t); },
        [](Tweener* t) { return EaseFunction::From<&Tweener::QuadraticOut>(t); },
        [](Tweener* t) { return EaseFunction::From<&Tweener::QuadraticInOut>(t); },
        [](Tweener* t) { return EaseFunction::From<&Tweener::CubicIn>(t); },
        [](Tweener* t) { return EaseFunction::From<&Tweener::CubicOut>(t); },
        [](Tweener* t) { return EaseFunction::From<&Tweener::CubicInOut>(t); },
        [](Tweener* t) { return EaseFunction::From<&Tweener::QuarticIn>(t); },
        [](Tweener* t) { return EaseFunction::From<&Tweener::QuarticOut>(t); },
        [](Tweener* t) { return EaseFunction::From<&Tweener::QuarticInOut>(t); },
        [](Tweener* t) { return EaseFunction::From<&Tweener::QuinticIn>(t); },
        [](Tweener* t) { return EaseFunction::From<&Tweener::QuinticOut>(t); },
        [](Tweener* t) { return EaseFunction::From<&Tweener::QuinticInOut>(t); },
        [](Tweener* t) { return EaseFunction::From<&Tweener::SineIn>(t); },
        [](Tweener* t) { return EaseFunction::From<&Tweener::SineOut>(t); },
        [](Tweener* t) { return EaseFunction::From<&Tweener::SineInOut>(t); },
        [](Tweener* t) { return EaseFunction::From<&Tweener::ExponentialIn>(t); },
        [](Tweener* t) { return EaseFunction::From<&Tweener::ExponentialOut>(t); },
        [](Tweener* t) { return EaseFunction::From<&Tweener::ExponentialInOut>(t); },
        [](Tweener* t) { return EaseFunction::From<&Tweener::CircularIn>(t); },
        [](Tweener* t) { return EaseFunction::From<&Tweener::CircularOut>(t); },
        [](Tweener* t) { return EaseFunction::From<&Tweener::CircularInOut>(t); },
        [](Tweener* t) { return EaseFunction::From<&Tweener::Linear>(t); },
        [](Tweener* t) { return EaseFunction::From<&Tweener::SpringSettle>(t); },
        [](Tweener* t) { return EaseFunction::From<&Tweener::BounceIn>(t); },
        [](Tweener* t) { return EaseFunction::From<&Tweener::BounceOut>(t); },
        [](Tweener* t) { return EaseFunction::From<&Tweener::BounceInOut>(t); },
        [](Tweener* t) { return EaseFunction::From<&Tweener::BackIn>(t); },
        [](Tweener* t) { return EaseFunction::From<&Tweener::BackOut>(t); },
        [](Tweener* t) { return EaseFunction::From<&Tweener::BackInOut>(t); },
        [](Tweener* t) { return EaseFunction::From<&Tweener::ElasticIn>(t); },
        [](Tweener* t) { return EaseFunction::From<&Tweener::ElasticOut>(t); },
        [](Tweener* t) { return EaseFunction::From<&Tweener::ElasticInOut>(t); },
    };
    const int32_t k = static_cast<int32_t>(easing);
    // A number outside the table leaves `easeFunction` as it was.
    if (k >= 0 && k <= 31)
        easeFunction = kEquations[k](this);
}
} // namespace Game
