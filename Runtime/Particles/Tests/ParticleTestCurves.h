#pragma once
// Curves the particle tests share: a curve from keys, and three shapes that
// exercise the loops (a three-key rise, a two-key fall, and six keys that no
// two-segment form holds).

#include "Runtime/Core/Math/AnimationCurve.h"

#include <initializer_list>

inline AnimationCurve ParticleTestCurve(std::initializer_list<Keyframe> keys)
{
    AnimationCurve curve;
    curve.Assign(keys.begin(), keys.end());
    return curve;
}

inline const AnimationCurve kTestRise =
    ParticleTestCurve({Keyframe(0, 0, 0, 2), Keyframe(0.5f, 2, 1, 1), Keyframe(1, 1, -2, 0)});
inline const AnimationCurve kTestFall = ParticleTestCurve({Keyframe(0, 1, 0, -1), Keyframe(1, -1, -1, 0)});
inline const AnimationCurve kTestLong = ParticleTestCurve(
    {Keyframe(0, 0), Keyframe(0.2f, 1), Keyframe(0.4f, 0), Keyframe(0.6f, 2), Keyframe(0.8f, 1), Keyframe(1, 3)});
