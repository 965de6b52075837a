/*
 * Implements the longer operations of the three-component vector and its managed overrides.
 * Movement helpers build on each other: damping limits its distance through ClampLength, which in
 * turn uses the normalisation from the header. The short damping form only supplies an unlimited
 * speed and the current frame step to the full form.
 */
#include "ScriptingApi/Math/Vector3.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "ScriptingApi/Math/MathText_Local.h"
#include "ScriptingApi/Math/TimeStep_Local.h"

namespace KeltoEngine
{
using namespace Aotrun;

float Vector3::get_Item(int32_t index) const { return CheckedComponent(&x, index, 3, "Invalid Vector3 index!"); }

void Vector3::set_Item(int32_t index, float value) { CheckedComponent(&x, index, 3, "Invalid Vector3 index!") = value; }

float Vector3::Angle(Vector3 from, Vector3 to)
{
    // Rounding can push the dot product of two unit vectors slightly past 1, where acos would
    // return NaN.
    const float c = Mathf::Clamp(Dot(from.get_normalized(), to.get_normalized()), -1.0f, 1.0f);
    return std::acos(c) * kRadiansToDegrees;
}

Vector3 Vector3::StepTowards(Vector3 current, Vector3 target, float maxDelta)
{
    const Vector3 a = target - current;
    const float m = a.get_magnitude();
    // The zero test matters when maxDelta is negative: the first test then fails for equal points,
    // and the division below would be 0 / 0.
    if (m <= maxDelta || m == 0.0f)
        return target;
    return current + a / m * maxDelta;
}

Vector3 Vector3::ClampLength(Vector3 v, float maxLength)
{
    // Comparing squares saves a square root for vectors already short enough.
    if (v.get_squaredMagnitude() > maxLength * maxLength)
        return v.get_normalized() * maxLength;
    return v;
}

Vector3 Vector3::DampTowards(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime)
{
    return DampTowards(current, target, velocity, smoothTime, Mathf::kInfinity, ScriptDeltaTime());
}

Vector3 Vector3::DampTowards(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime, float maxSpeed,
                             float deltaTime)
{
    // omega divides by the smooth time, so zero and negative values are raised to the minimum
    // first.
    smoothTime = Mathf::Max(Mathf::kMinSmoothTime, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float decay = Mathf::DampingDecay(omega * deltaTime);
    Vector3 change = current - target;
    // Keeps the real target, because target is moved below to match the limited change and the
    // overshoot test needs the original.
    const Vector3 goal = target;
    const float maxLength = maxSpeed * smoothTime;
    change = ClampLength(change, maxLength);
    target = current - change;
    const Vector3 temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    Vector3 output = target + (change + temp) * decay;
    // Positive when the output lies beyond the goal, seen from the start. From 0 to 10, an output
    // of 11 gives 10 * 1 > 0, while 9 gives -10.
    if (Dot(goal - current, output - goal) > 0.0f)
    {
        output = goal;
        // output already equals goal here, so the velocity becomes zero; swapping the two
        // assignments would leave the overshoot speed in it.
        velocity = (output - goal) / deltaTime;
    }
    return output;
}

bool Vector3::Equals(Ref<System::Object> other)
{
    if (!Is<Vector3>(other))
        return false;
    const Vector3 o = Unbox<Vector3>(other.Get());
    return FloatEquals(x, o.x) && FloatEquals(y, o.y) && FloatEquals(z, o.z);
}

int32_t Vector3::GetHashCode() { return FloatBits(x) ^ (FloatBits(y) << 2) ^ (FloatBits(z) >> 2); }

Ref<System::String> Vector3::ToString() { return FormatFloats("({0:F1}, {1:F1}, {2:F1})", {x, y, z}); }

Ref<System::String> Vector3::ToString(Ref<System::String> format)
{
    return FormatFloats("({0}, {1}, {2})", format, {x, y, z});
}
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::Vector3, "KeltoEngine", "KeltoEngine", "Vector3") {}
