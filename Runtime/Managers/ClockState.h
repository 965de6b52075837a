#pragma once
// ClockState: one game clock of the time manager (the frame clock, the fixed-step
// clock, and the current clock everybody reads). Times are seconds.

struct ClockState
{
    double time = 0.0;         // the clock's current time
    double previousTime = 0.0; // the time before the last advance
    float deltaTime = 0.0f;    // last advance; for the fixed clock the step length
    float smoothDeltaTime = 0.0f;
    float smoothingWeight = 0.0f; // from 0 towards 1
    float invDeltaTime = 0.0f;    // 1 / deltaTime, or 1 for tiny deltas
};
