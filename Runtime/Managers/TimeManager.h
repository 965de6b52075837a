#pragma once
// TimeManager: the global manager (class 5, context slot 7) that owns the game
// clocks. Once per frame the player loop advances the frame clock from the
// installed monotonic clock (Runtime/Core/Time), scaled by the time scale and
// limited by the maximum allowed timestep; then it asks, step by step, whether a
// fixed-rate step is due, and the manager switches the current clock (what every
// reader sees as the time and delta) between the frame clock and the fixed-step
// clock. Scripts read and set its values through the Time internal calls;
// physics, animation, particles, GUI text caching, terrain, delayed calls and
// wind sources read the current clock.
//
// Stored in "mainData": "Fixed Timestep", "Maximum Allowed Timestep",
// "m_TimeScale" (32-bit floats, in that order).
//
// The frame sequence after ResetClocks: frame 1 keeps the clocks (time 0,
// delta 0.02 while playing), frame 2 advances by a nominal 0.02 x time scale,
// from frame 3 on the monotonic clock drives the time. The first NextFixedStep
// after a reset runs one fixed step at fixed time 0 without advancing.
//
// Thread: main thread only (the player loop and the script setters); no locks.

#include "Runtime/Managers/ClockState.h"

#include "Runtime/Objects/GlobalGameManager.h"

#include <cstdint>

// 1 / x when x > 0.00001, else 1: the inverse step for callers that divide by a
// delta that may be 0.
float InverseDeltaOrOne(float x);

class TimeManager : public GlobalGameManager
{
    KELTO_DECLARE_OBJECT(TimeManager, GlobalGameManager)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    // Fixed step 0.02, time scale 1, maximum allowed timestep 0.33333334 (the
    // float nearest 1/3), then ResetClocks.
    TimeManager(MemLabel label, ObjectCreationMode mode);
    ~TimeManager() override;

    // Installs the game time of the delayed calls and the wind sources: the
    // current clock's time (and frame count) of the manager in the context, 0
    // while there is none. Run by the class initialisation at start-up.
    static void InitializeClass();
    static void CleanupClass();

    // The fixed step clamped to [0.0001, 10] (a NaN becomes 0.02); the maximum
    // allowed timestep raised to at least the fixed step.
    void CheckConsistency() override;
    // After the settings are read: CheckConsistency (a file may hold a fixed
    // step of 0, which would make every fixed step due forever), then the
    // fixed clock's inverse and smoothed delta follow its step.
    void AwakeAfterLoad(AwakeMode mode) override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Per frame, first thing in the player loop: counts the frame, then keeps
    // the clocks (once after a reset or level start), or advances by a nominal
    // step (once after a reset, level start or pause change), or advances by
    // the real time since the previous advance: limited to the maximum allowed
    // timestep, at least 0.00001 s, times the time scale.
    void AdvanceFrame();
    // Called by the player loop until false; each true is one fixed step with
    // the current clock on the fixed clock. The false restores the frame clock.
    bool NextFixedStep();
    // Moves the frame clock to time (seconds) and rebases the clock origin so
    // that the next real advance measures from now.
    void SetFrameTime(double time);

    // Clamped to [0.0001, 10]; raises the maximum allowed timestep to at least
    // the value.
    void SetFixedDeltaTime(float value);
    // 0..100 inclusive is stored; anything else (NaN too) logs the error "Time.timeScale is out of range.
    // Needs to be between 0 and 100." and keeps the scale.
    void SetTimeScale(float value);
    // Seconds of the monotonic clock since the last ResetClocks.
    double GetRealtimeSinceStartup() const;

    // At construction and when the first level starts.
    void ResetClocks();
    // On every real change of the player's pause state: the next frame advances
    // by a nominal step instead of the paused real time.
    void RestartAfterPause();
    // After a level has loaded: time since level load restarts at 0; one frame
    // without advance, then a nominal step.
    void MarkLevelStart();

    const ClockState& GetCurrentClock() const { return m_CurrentClock; }
    const ClockState& GetFrameClock() const { return m_FrameClock; }
    const ClockState& GetFixedClock() const { return m_FixedClock; }
    // The current clock's time and delta: what scripts read as the time.
    double GetCurTime() const { return m_CurrentClock.time; }
    float GetDeltaTime() const { return m_CurrentClock.deltaTime; }
    double GetTimeSinceLevelLoad() const { return m_CurrentClock.time + m_LevelTimeOffset; }
    float GetFixedDeltaTime() const { return m_FixedClock.deltaTime; }
    float GetTimeScale() const { return m_TimeScale; }
    float GetMaxAllowedTimestep() const { return m_MaxAllowedTimestep; }
    int32_t GetFrameCount() const { return m_FrameCount; }
    // Advanced and reset with the frame count; caches age their entries by it.
    int32_t GetRenderFrameCount() const { return m_RenderFrameCount; }
    double GetLevelTimeOffset() const { return m_LevelTimeOffset; }
    // Monotonic time since the reset at the last real advance, and the
    // difference between the last two such samples.
    double GetUnscaledTime() const { return m_UnscaledTime; }
    double GetUnscaledDeltaTime() const { return m_UnscaledDeltaTime; }
    double GetStartupOrigin() const { return m_StartupOrigin; }
    bool IsInsideFixedStep() const { return m_InsideFixedStep; }

private:
    // The derived values of the frame clock after its delta changed; the
    // current clock becomes the frame clock.
    void UpdateFrameDerivedValues();

    ClockState m_FixedClock;
    ClockState m_FrameClock;
    ClockState m_CurrentClock;
    bool m_SkipAdvanceOnce = false;
    bool m_NominalStepOnce = false;
    bool m_FixedStepInPlaceOnce = false;
    int32_t m_FrameCount = 0;
    int32_t m_RenderFrameCount = 0;
    double m_ClockOrigin = 0.0;   // monotonic reading at which the frame clock reads 0
    double m_StartupOrigin = 0.0; // monotonic reading at the last reset
    double m_LevelTimeOffset = 0.0;
    double m_UnscaledTime = 0.0;
    double m_UnscaledDeltaTime = 0.0;
    bool m_InsideFixedStep = false;
    float m_TimeScale = 1.0f;
    float m_MaxAllowedTimestep = 1.0f / 3.0f;
};

// The time manager of context slot 7; null before the global managers exist.
TimeManager* GetTimeManager();
