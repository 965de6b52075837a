/*
 * Computes logarithms to a given base, inverse interpolation and damped motion. The short damping
 * forms add no speed limit and the script's frame time, then call the full forms. The angle form
 * first finds the shortest turn and then damps like a plain number. The caller must keep velocity
 * between calls, since each step reads and rewrites it.
 */
#include "ScriptingApi/Math/Mathf.h"

#include "ScriptingApi/Math/TimeStep_Local.h"

namespace KeltoEngine
{
float Mathf::Log(float f, float p)
{
    // For f = 1 and p = 0.5 this is 0 divided by a negative number, which is -0.
    const double quotient = std::log(static_cast<double>(f)) / std::log(static_cast<double>(p));
    return quotient == 0.0 ? 0.0f : static_cast<float>(quotient); // -0 is reported as +0
}

float Mathf::InverseLerp(float from, float to, float value)
{
    if (from < to)
    {
        if (value < from)
            return 0.0f;
        if (value > to)
            return 1.0f;
        return (value - from) / (to - from);
    }
    if (from > to)
    {
        if (value < to)
            return 1.0f;
        if (value > from)
            return 0.0f;
        // Descending range: from 10 to 0, the value 8 gives 1 - 8/10 = 0.2.
        return 1.0f - (value - to) / (from - to);
    }
    // Equal ends, or a NaN end, would leave no usable divisor.
    return 0.0f;
}

float Mathf::DampTowards(float current, float target, float& velocity, float smoothTime)
{
    return DampTowards(current, target, velocity, smoothTime, kInfinity, ScriptDeltaTime());
}

float Mathf::DampTowards(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                         float deltaTime)
{
    // Keeps the division below finite for a zero or negative time.
    smoothTime = Max(kMinSmoothTime, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float decay = DampingDecay(omega * deltaTime);
    float change = current - target;
    const float goal = target;
    const float maxChange = maxSpeed * smoothTime;
    // Limits the speed by pulling the target closer: with maxSpeed 10 and smoothTime 0.5, going
    // from 0 to 100 aims at 5 for this step. The real target stays in goal.
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // True when the step passed the goal: from 0 towards 10, an output of 10.2 is set back to 10.
    if ((goal - current > 0.0f) == (output > goal))
    {
        output = goal;
        velocity = (output - goal) / deltaTime;
    }
    return output;
}

float Mathf::DampAngleTowards(float current, float target, float& velocity, float smoothTime)
{
    return DampAngleTowards(current, target, velocity, smoothTime, kInfinity, ScriptDeltaTime());
}

float Mathf::DampAngleTowards(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                              float deltaTime)
{
    // The target is restated near current: from 350 to 10 it becomes 370, so the result may leave
    // 0 to 360.
    return DampTowards(current, current + AngleDifference(current, target), velocity, smoothTime, maxSpeed, deltaTime);
}

float Mathf::AngleDifference(float current, float target)
{
    float d = Wrap(target - current, 360.0f);
    // Going from 10 to 350 wraps to 340 and becomes -20.
    if (d > 180.0f)
        d = d - 360.0f;
    return d;
}
} // namespace KeltoEngine
