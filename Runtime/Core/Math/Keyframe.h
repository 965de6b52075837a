#pragma once
// A curve key: time, value, in and out slopes. A slope of +∞ marks a step:
// the segment it touches holds the left key's value until the right key.
// Keyframe (float) is the serialized "Keyframe" (time, value, inSlope,
// outSlope, 16 bytes); the Vector3f and Quaternionf forms widen the value and
// both slopes.

#include "Runtime/Core/Math/Quaternionf.h"

template<class T>
struct KeyframeTpl
{
    float time;
    T value;
    T inSlope;
    T outSlope;

    KeyframeTpl() = default;
    // Both slopes zero.
    KeyframeTpl(float inTime, const T& inValue) : time(inTime), value(inValue), inSlope(Zero()), outSlope(Zero()) {}
    KeyframeTpl(float inTime, const T& inValue, const T& inIn, const T& inOut)
        : time(inTime), value(inValue), inSlope(inIn), outSlope(inOut)
    {
    }

private:
    static T Zero()
    {
        T zero;
        std::memset(&zero, 0, sizeof zero);
        return zero;
    }
};

using Keyframe = KeyframeTpl<float>;
using KeyframeVector3 = KeyframeTpl<Vector3f>;
using KeyframeQuaternion = KeyframeTpl<Quaternionf>;

static_assert(sizeof(Keyframe) == 16 && offsetof(Keyframe, outSlope) == 12);
static_assert(sizeof(KeyframeVector3) == 40 && sizeof(KeyframeQuaternion) == 52);
static_assert(std::is_trivially_copyable_v<Keyframe> && std::is_standard_layout_v<Keyframe>);
