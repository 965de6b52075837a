#pragma once
// AnimationState: the playback of one legacy clip inside one Animation
// component: time, speed, weight, wrap mode, layer and fade, the table of
// the clip's curves per bound property of the component, and the cursor into
// the clip's events. A plain record owned by its component (not an engine
// object, never serialized); scripts reach it through a managed wrapper whose
// handle the state keeps.
//
// Main thread only.

#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Utilities/IntrusiveList.h"

#include <cstdint>
#include <string>

class AnimationClip;
class Object;

enum WrapMode : int32_t
{
    kWrapDefault = 0,
    kWrapOnce = 1,
    kWrapLoop = 2,
    kWrapPingPong = 4,
    kWrapHoldLastFrame = 8,
};

// One entry of a state's curve table: the clip curve driving a bound
// property (exactly one pointer is set; both null: not driven).
struct LegacyStateCurve
{
    AnimationCurveQuaternion* rotation = nullptr;
    AnimationCurveVector3* vector = nullptr; // position or scale
    AnimationCurve* value = nullptr;         // float property
    bool IsSet() const { return rotation || vector || value; }
};

class AnimationState
{
public:
    enum DirtyBits : uint32_t
    {
        kRebindCurves = 1,
        kResortStates = 2,
    };
    enum EventCursorMode : uint8_t
    {
        kCursorValid,
        kCursorSeek,
        kCursorExhausted,
        kCursorParked,
    };
    // Handles and frees a managed wrapper's link to the state (installed by
    // the script bindings; without them states have no wrappers).
    using ReleaseWrapper = void (*)(AnimationState& state);
    static void SetReleaseWrapper(ReleaseWrapper release);

    AnimationState();
    // Unlinks from the clip, frees an owned curve table, releases the wrapper.
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    void Init(const std::string& name, AnimationClip* clip, int32_t wrapMode, bool isClone, double time);

    // Enabling a disabled state starts its time step at the current time.
    void SetEnabled(bool enabled);
    void SetTime(double seconds);
    void SetSpeed(float speed);
    void SetWrapMode(int32_t mode);
    // Disables and rewinds; a queued clone stopped while enabled is marked
    // for destruction. The weight stays.
    void Stop();
    void FadeTo(bool stopWhenFaded, float target, float length);
    void SetWeightImmediate(float weight);
    void SetFadeOutLength(float length) { m_FadeOutLength = length; }
    void SetLayer(int32_t layer);

    // Advances to globalTime, fires the events passed (delivered to the game
    // object of component) and steps the fades. True when the state stopped
    // during this call.
    bool UpdateAnimationState(double globalTime, Object& component);

    // The clip range wrap of t under the state's mode.
    float WrapTime(double t) const;

    void AllocateCurveTable(int32_t count);
    void ReleaseCurveTable();
    void ShareCurveTable(AnimationState& other);
    LegacyStateCurve* GetCurveTable() { return m_CurveTable; }

    // Around the last sample of a state that stopped by itself.
    void SetupFinalSample();
    void CleanupFinalSample();

    // The clip changed (range, events) or went away (clip null).
    void ClipChanged(AnimationClip* clip);

    // Accessors.
    const std::string& GetName() const { return m_Name; }
    const std::string& GetParentName() const { return m_ParentName; }
    void SetParentName(const std::string& name) { m_ParentName = name; }
    AnimationClip* GetClip() const { return m_Clip; }
    double GetTime() const { return m_Time; }
    float GetWrappedTime() const { return m_WrappedTime; }
    float GetLength() const { return m_RangeStop; }
    float GetWeight() const { return m_Weight; }
    float GetSpeed() const { return m_Speed; }
    int32_t GetWrapMode() const { return m_WrapMode; }
    int32_t GetLayer() const { return m_Layer; }
    float GetStopTime() const { return m_StopTime; }
    bool GetEnabled() const { return m_Enabled; }
    bool IsFading() const { return m_Fading; }
    float GetFadeTarget() const { return m_FadeTarget; }
    bool IsClone() const { return m_IsClone; }
    bool IsMarkedForDestroy() const { return m_MarkedForDestroy; }
    void SetAutoCleanup() { m_AutoCleanup = true; }
    void MarkForDestroy() { m_MarkedForDestroy = true; }
    uint32_t TakeDirtyMask()
    {
        const uint32_t mask = m_DirtyMask;
        m_DirtyMask = 0;
        return mask;
    }
    uint32_t GetScriptingHandle() const { return m_ScriptingHandle; }
    void SetScriptingHandle(uint32_t handle) { m_ScriptingHandle = handle; }

    // Fires the events towards targetTime; false when a handler changed the
    // playback and firing stops for this update. mirrored, base and offset
    // map a wrapped time back to the unwrapped time (unwrapped = (±(t −
    // base)) + offset).
    bool FireEvents(bool forward, float targetTime, bool mirrored, double base, double offset, Object& component);

private:
    void UpdateStopTime();
    bool StepFade(bool instant, float dt);
    bool UpdateFading(float dt);
    int32_t EventCount() const;
    void FireEventsOfAdvance(float oldWrapped, float delta, Object& component);

    uint32_t m_ScriptingHandle = 0;
    LegacyStateCurve* m_CurveTable = nullptr;
    float m_Weight = 0.0f;
    float m_WrappedTime = 0.0f;
    double m_Time = 0.0;
    double m_LastGlobalTime = 0.0;
    int32_t m_Layer = 0;
    float m_Speed = 1.0f;
    float m_StopTime = 0.0f;
    float m_FadeOutLength = 0.0f;
    float m_FadeTarget = 0.0f;
    bool m_Fading = false;
    bool m_Enabled = false;
    bool m_StopWhenFaded = false;
    bool m_AutoCleanup = false;
    bool m_OwnsCurveTable = false;
    bool m_AutoFadeOutStarted = false;
    bool m_MarkedForDestroy = false;
    bool m_HasEvents = false;
    bool m_IsClone = false;
    EventCursorMode m_CursorMode = kCursorSeek;
    int32_t m_EventIndex = -1;
    uint32_t m_DirtyMask = 0;
    int32_t m_WrapMode = kWrapDefault;
    float m_FadeSpeed = 0.0f;
    float m_TimeAtStop = 0.0f;
    float m_SavedWeight = 0.0f;
    float m_RangeStart = 0.0f;
    float m_RangeStop = 0.0f;
    AnimationClip* m_Clip = nullptr;
    ListNode<AnimationState> m_ClipNode{this};
    std::string m_Name;
    std::string m_ParentName;
};

// The clip-changed callback of the legacy animation (installed by the
// Animation class's initialise hook).
void LegacyClipChangedCallback(AnimationClip* clip, IntrusiveList<AnimationState>& states);
