/*
 * Moves a scaled frame clock and a fixed-step clock, and copies the one in force into the current
 * clock that readers see. AdvanceFrame moves the frame clock, then NextFixedStep brings the fixed
 * clock after it in equal steps until less than one step is left. Resets, level starts and pause
 * changes leave one-shot flags that later calls consume, which keeps loading and paused time out
 * of the frame clock. As the current clock is a copy, a change to either source shows there after
 * the next copy.
 */
#include "Runtime/Managers/TimeManager.h"

#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/WindSources.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Time/MonotonicClock.h"

#include <algorithm>
#include <cmath>

namespace
{
// Meta flag of the stored settings; the player does not interpret it.
constexpr uint32_t kMetaTimeSetting = 0x800;

constexpr float kDefaultFixedDeltaTime = 0.02f;
constexpr float kMinFixedDeltaTime = 0.0001f;
constexpr float kMaxFixedDeltaTime = 10.0f;
constexpr float kNominalStep = 0.02f;
constexpr float kMinFrameStep = 0.00001f;

float ClampFixedDeltaTime(float value)
{
    // std::clamp would let a NaN through, since both of its comparisons are false, and a NaN step
    // would then never be due.
    if (std::isnan(value))
        return kDefaultFixedDeltaTime;
    return std::clamp(value, kMinFixedDeltaTime, kMaxFixedDeltaTime);
}

double TimeManagerGameTime()
{
    const TimeManager* manager = GetTimeManager();
    return manager ? manager->GetCurTime() : 0.0;
}

int32_t TimeManagerFrameCount()
{
    const TimeManager* manager = GetTimeManager();
    return manager ? manager->GetFrameCount() : 0;
}
} // namespace

// With a time scale of 0 the frame delta is 0, and the inverse is then 1 instead of infinity; a
// delta of 0.02 gives 50.
float InverseDeltaOrOne(float x) { return x > kMinFrameStep ? 1.0f / x : 1.0f; }

KELTO_IMPLEMENT_OBJECT(TimeManager)

TimeManager* GetTimeManager()
{
    return static_cast<TimeManager*>(GetManagerFromContext(ManagerContext::kTimeManager));
}

TimeManager::TimeManager(MemLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    // Must come before ResetClocks, which divides by this step but does not set it.
    m_FixedClock.deltaTime = kDefaultFixedDeltaTime;
    ResetClocks();
}

TimeManager::~TimeManager() = default;

void TimeManager::InitializeClass()
{
    SetDelayedCallTimeSource(&TimeManagerGameTime, &TimeManagerFrameCount);
    SetWindGameTimeFunction(&TimeManagerGameTime);
}

void TimeManager::CleanupClass()
{
    SetDelayedCallTimeSource(nullptr, nullptr);
    SetWindGameTimeFunction(nullptr);
}

void TimeManager::CheckConsistency()
{
    Super::CheckConsistency();
    m_FixedClock.deltaTime = ClampFixedDeltaTime(m_FixedClock.deltaTime);
    // Uses the step clamped just above: a step of 0.5 with a limit of 0.333 raises the limit to
    // 0.5.
    m_MaxAllowedTimestep = std::max(m_MaxAllowedTimestep, m_FixedClock.deltaTime);
}

void TimeManager::AwakeAfterLoad(AwakeMode mode)
{
    Super::AwakeAfterLoad(mode);
    CheckConsistency();
    m_FixedClock.invDeltaTime = 1.0f / m_FixedClock.deltaTime;
    m_FixedClock.smoothDeltaTime = m_FixedClock.deltaTime;
}

template<class TransferFunction>
void TimeManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_FixedClock.deltaTime, "Fixed Timestep", kMetaTimeSetting);
    transfer.Transfer(m_MaxAllowedTimestep, "Maximum Allowed Timestep", kMetaTimeSetting);
    transfer.Transfer(m_TimeScale, "m_TimeScale", kMetaTimeSetting);
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(TimeManager)

void TimeManager::UpdateFrameDerivedValues()
{
    ClockState& clock = m_FrameClock;
    clock.invDeltaTime = InverseDeltaOrOne(clock.deltaTime);
    // From a weight of 0 the first smoothed value is the delta itself; the
    // weight then tends to 1 and the new delta's share to 0.2.
    clock.smoothingWeight = clock.smoothingWeight * 0.8f + 0.2f;
    // The weight runs 0.2, 0.36, 0.488, so the share runs 1, 0.56, 0.41.
    const float share = 0.2f / clock.smoothingWeight;
    clock.smoothDeltaTime = (1.0f - share) * clock.smoothDeltaTime + share * clock.deltaTime;
    m_CurrentClock = m_FrameClock;
}

void TimeManager::SetFrameTime(double time)
{
    m_FrameClock.previousTime = m_FrameClock.time;
    m_FrameClock.time = time;
    m_FrameClock.deltaTime = static_cast<float>(time - m_FrameClock.previousTime);
    UpdateFrameDerivedValues();
    // With the frame clock at 5 and the monotonic clock at 105 the origin becomes 100; at 105.25
    // the next advance finds 5.25 - 5 = 0.25 elapsed.
    m_ClockOrigin = GetTimeSinceStartup() - m_FrameClock.time;
}

void TimeManager::AdvanceFrame()
{
    ++m_FrameCount;
    ++m_RenderFrameCount;
    // Tested before the nominal step, so when both flags are set they take effect on two
    // successive frames.
    if (m_SkipAdvanceOnce)
    {
        m_SkipAdvanceOnce = false;
        return;
    }
    if (m_NominalStepOnce)
    {
        m_NominalStepOnce = false;
        SetFrameTime(m_FrameClock.time + static_cast<double>(m_TimeScale * kNominalStep));
        // A weight of 0 makes the next measured delta replace the smoothed value instead of
        // blending with the nominal step. SetFrameTime has already copied the clock, so the copy
        // needs the same change.
        m_FrameClock.smoothingWeight = 0.0f;
        m_CurrentClock.smoothingWeight = 0.0f;
        return;
    }

    const double now = GetTimeSinceStartup();
    const double real = now - m_StartupOrigin;
    // Neither scaled nor limited. The early returns above take no sample, so the first one after
    // them also spans their real time.
    m_UnscaledDeltaTime = real - m_UnscaledTime;
    m_UnscaledTime = real;

    // Every scaled or limited advance rebases the origin, so this is always the
    // real time since the previous advance.
    const double elapsed = (now - m_ClockOrigin) - m_FrameClock.time;
    // The limit applies to real seconds, before scaling: a stall of 2 s with a limit of 1/3 and a
    // scale of 0.5 advances the clock by about 0.167.
    if (elapsed > static_cast<double>(m_MaxAllowedTimestep))
        SetFrameTime(m_FrameClock.time + static_cast<double>(m_MaxAllowedTimestep * m_TimeScale));
    else if (elapsed < static_cast<double>(kMinFrameStep))
        SetFrameTime(m_FrameClock.time + static_cast<double>(m_TimeScale * kMinFrameStep));
    else if (std::fabs(m_TimeScale - 1.0f) < 0.000001f)
    {
        // Unscaled: the frame clock follows the monotonic clock exactly.
        m_FrameClock.previousTime = m_FrameClock.time;
        // The origin stays put here. SetFrameTime would rebase it from a second, later clock
        // reading and lose the time between the two readings.
        m_FrameClock.time = now - m_ClockOrigin;
        m_FrameClock.deltaTime = static_cast<float>(elapsed);
        UpdateFrameDerivedValues();
    }
    else
        SetFrameTime(m_FrameClock.time + static_cast<double>(static_cast<float>(elapsed) * m_TimeScale));
}

bool TimeManager::NextFixedStep()
{
    // With a step of 0.02 and the frame clock at 0.05, a fixed clock at 0 steps to 0.02 and 0.04;
    // the remaining 0.01 waits for later frames. Since the frame clock is scaled, a lower time
    // scale makes steps rarer, not shorter.
    const bool due = m_FixedClock.time + static_cast<double>(m_FixedClock.deltaTime) <= m_FrameClock.time;
    if (!due && !m_FixedStepInPlaceOnce)
    {
        m_CurrentClock = m_FrameClock;
        m_InsideFixedStep = false;
        return false;
    }
    m_FixedClock.previousTime = m_FixedClock.time;
    // The step after a reset runs where the fixed clock stands.
    if (due && !m_FixedStepInPlaceOnce)
        m_FixedClock.time += static_cast<double>(m_FixedClock.deltaTime);
    m_CurrentClock = m_FixedClock;
    m_InsideFixedStep = true;
    // Cleared after the tests above have read it. A step that was also due is not lost, because
    // the next call still finds it due.
    m_FixedStepInPlaceOnce = false;
    return true;
}

void TimeManager::SetFixedDeltaTime(float value)
{
    value = ClampFixedDeltaTime(value);
    m_FixedClock.deltaTime = value;
    m_FixedClock.smoothDeltaTime = value;
    m_FixedClock.invDeltaTime = 1.0f / value;
    m_MaxAllowedTimestep = std::max(m_MaxAllowedTimestep, value);
}

void TimeManager::SetTimeScale(float value)
{
    if (value >= 0.0f && value <= 100.0f)
        m_TimeScale = value;
    else
        ErrorString("Time.timeScale is out of range. Needs to be between 0 and 100.");
}

// Reads the clock on each call, so two calls in one frame can differ, unlike GetUnscaledTime.
double TimeManager::GetRealtimeSinceStartup() const { return GetTimeSinceStartup() - m_StartupOrigin; }

void TimeManager::ResetClocks()
{
    const bool playing = GetIsPlaying();
    m_FrameClock.time = 0.0;
    m_FrameClock.previousTime = 0.0;
    m_FrameClock.deltaTime = playing ? kNominalStep : 0.0f;
    // 50 is 1 / kNominalStep, so the two must change together.
    m_FrameClock.invDeltaTime = playing ? 50.0f : 0.0f;
    m_FrameClock.smoothDeltaTime = 0.0f;
    m_FrameClock.smoothingWeight = 0.0f;

    m_FixedClock.time = 0.0;
    m_FixedClock.previousTime = 0.0;
    // The step length itself survives a reset.
    m_FixedClock.invDeltaTime = 1.0f / m_FixedClock.deltaTime;

    m_CurrentClock = m_FrameClock;
    m_SkipAdvanceOnce = true;
    m_NominalStepOnce = true;
    m_FixedStepInPlaceOnce = true;
    m_FrameCount = 0;
    m_RenderFrameCount = 0;

    m_StartupOrigin = GetTimeSinceStartup();
    m_ClockOrigin = m_StartupOrigin;
    m_UnscaledTime = 0.0;
    m_UnscaledDeltaTime = 0.0;
    m_LevelTimeOffset = 0.0;
}

void TimeManager::RestartAfterPause() { m_NominalStepOnce = true; }

void TimeManager::MarkLevelStart()
{
    // A frame clock at 42 gives an offset of -42, so the time since level load reads 0 while the
    // clocks themselves run on.
    m_LevelTimeOffset = -m_FrameClock.time;
    m_SkipAdvanceOnce = true;
    m_NominalStepOnce = true;
}
