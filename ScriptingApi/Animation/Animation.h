#pragma once
// The legacy animation as scripts see it: KeltoEngine.Animation (play,
// cross-fade, queue and stop named states, walk them), AnimationState (a
// playing or playable clip), AnimationClip, AnimationEvent (a record a
// script makes and owns, or one the engine lends to an event handler for
// the call only), AnimationCurve (keys kept natively) and Keyframe. Playback,
// sampling and curve evaluation run natively; this side adds the default
// arguments (play mode 0, a cross-fade of 0.3 s) and the ownership rules.
//
// Thread: main thread only.

#include "ScriptingApi/Core/Behaviour.h"
#include "ScriptingApi/Core/SendMessageOptions.h"
#include "ScriptingApi/Events/NativeReference.h"

#include <cstdint>

namespace KeltoEngine
{
KELTO_ENUM(WrapMode, int32_t, Default = 0, Once = 1, Loop = 2, PingPong = 4, HoldLastFrame = 8)
KELTO_ENUM(PlayMode, int32_t, StopLayer = 0, QueuedPlay = 1, StopAllLayers = 4)
KELTO_ENUM(QueueMode, int32_t, AfterOthers = 0, Immediately = 2)

struct Keyframe
{
    KELTO_VALUE_STRUCT(Keyframe)
    KELTO_FIELD(private, float, m_Time);
    KELTO_FIELD(private, float, m_Value);
    KELTO_FIELD(private, float, m_InTangent);
    KELTO_FIELD(private, float, m_OutTangent);

    KELTO_CTOR(public, (float time, float value));
    KELTO_CTOR(public, (float time, float value, float inTangent, float outTangent));
    KELTO_METHOD(public, float, get_time, ());
    KELTO_METHOD(public, float, get_value, ());
    KELTO_METHOD(public, float, get_inTangent, ());
    KELTO_METHOD(public, float, get_outTangent, ());
};
static_assert(sizeof(Keyframe) == 16);

class AnimationClip : public Object
{
    KELTO_MANAGED_CLASS(AnimationClip, Object)

    // Seconds.
    KELTO_METHOD(public, float, get_length, ());
};

// A state's accessors raise NullReferenceException "GetRef" once its native
// state is gone (its queued clone finished, its component destroyed).
class AnimationState : public NativeReference
{
    KELTO_MANAGED_CLASS(AnimationState, NativeReference)

    KELTO_METHOD(public, void, set_wrapMode, (WrapMode value));
    KELTO_METHOD(public, float, get_time, ());
    // Also re-applies the wrap mode to the time.
    KELTO_METHOD(public, void, set_time, (float value));
    KELTO_METHOD(public, float, get_normalizedTime, ());
    KELTO_METHOD(public, void, set_speed, (float value));
    KELTO_METHOD(public, float, get_length, ());
    KELTO_METHOD(public, Ref<AnimationClip>, get_clip, ());
    KELTO_METHOD(public, Ref<System::String>, get_name, ());
};

class Animation : public Behaviour
{
    KELTO_MANAGED_CLASS(Animation, Behaviour)

    KELTO_METHOD(public, Ref<AnimationClip>, get_clip, ());
    KELTO_METHOD(public, void, set_clip, (Ref<AnimationClip> value));
    KELTO_METHOD(public, void, set_wrapMode, (WrapMode value));
    KELTO_METHOD(public, bool, get_isPlaying, ());
    KELTO_METHOD(public, bool, IsPlaying, (Ref<System::String> name));
    KELTO_METHOD(public, Ref<AnimationState>, get_Item, (Ref<System::String> name));
    KELTO_METHOD(public, Ref<AnimationState>, GetState, (Ref<System::String> name));
    KELTO_METHOD(public, void, Stop, ());
    KELTO_METHOD(public, bool, Play, ());
    KELTO_METHOD(public, bool, Play, (PlayMode mode));
    KELTO_METHOD(public, bool, PlayDefaultAnimation, (PlayMode mode));
    KELTO_METHOD(public, bool, Play, (Ref<System::String> animation));
    KELTO_METHOD(public, bool, Play, (Ref<System::String> animation, PlayMode mode));
    KELTO_METHOD(public, void, CrossFade, (Ref<System::String> animation));
    KELTO_METHOD(public, void, CrossFade, (Ref<System::String> animation, float fadeLength));
    KELTO_METHOD(public, void, CrossFade, (Ref<System::String> animation, float fadeLength, PlayMode mode));
    KELTO_METHOD(public, Ref<AnimationState>, CrossFadeQueued,
                 (Ref<System::String> animation, float fadeLength, QueueMode queue));
    KELTO_METHOD(public, Ref<AnimationState>, CrossFadeQueued,
                 (Ref<System::String> animation, float fadeLength, QueueMode queue, PlayMode mode));
    // The states in list order; the count is read at every step.
    KELTO_METHOD(public, Ref<System::Collections::IEnumerator>, GetEnumerator, ());
    KELTO_METHOD(internal, int32_t, GetStateCount, ());
    // An index outside the states raises KeltoException "Animation State out
    // of bounds!".
    KELTO_METHOD(internal, Ref<AnimationState>, GetStateAtIndex, (int32_t index));
};

class AnimationStateEnumerator : public System::Object
{
    KELTO_MANAGED_CLASS(AnimationStateEnumerator, System::Object)

    KELTO_FIELD(private, Ref<Animation>, m_Outer);
    KELTO_FIELD(private, int32_t, m_CurrentIndex);

    KELTO_CTOR(internal, (Ref<Animation> outer));
    KELTO_METHOD(public, bool, MoveNext, ());
    KELTO_METHOD(public, Ref<System::Object>, get_Current, ());
    KELTO_METHOD(public, void, Reset, ());
};

// A script-made event owns its native record (m_Source 1) and frees it when
// finalized; one lent to a handler (m_Source 0) is unbound after the call,
// and reading it then raises NullReferenceException "Animation Event is out
// of scope".
class AnimationEvent : public System::Object
{
    KELTO_MANAGED_CLASS(AnimationEvent, System::Object)

    KELTO_FIELD(internal, void*, m_Ptr);
    KELTO_FIELD(internal, int32_t, m_Source);

    void ctor();
    KELTO_METHOD(public, Ref<System::String>, get_data, ());
    KELTO_METHOD(public, void, set_data, (Ref<System::String> value));
    KELTO_METHOD(public, Ref<System::String>, get_stringParameter, ());
    KELTO_METHOD(public, void, set_stringParameter, (Ref<System::String> value));
    KELTO_METHOD(public, float, get_floatParameter, ());
    KELTO_METHOD(public, void, set_floatParameter, (float value));
    KELTO_METHOD(public, int32_t, get_intParameter, ());
    KELTO_METHOD(public, void, set_intParameter, (int32_t value));
    KELTO_METHOD(public, Ref<KeltoEngine::Object>, get_objectReferenceParameter, ());
    KELTO_METHOD(public, void, set_objectReferenceParameter, (Ref<KeltoEngine::Object> value));
    KELTO_METHOD(public, Ref<System::String>, get_functionName, ());
    KELTO_METHOD(public, void, set_functionName, (Ref<System::String> value));
    KELTO_METHOD(public, float, get_time, ());
    KELTO_METHOD(public, void, set_time, (float value));
    KELTO_METHOD(public, SendMessageOptions, get_messageOptions, ());
    KELTO_METHOD(public, void, set_messageOptions, (SendMessageOptions value));
    // The firing state while the event is delivered, else null.
    KELTO_METHOD(public, Ref<AnimationState>, get_animationState, ());
    // Frees the native record now (a second call does nothing).
    KELTO_METHOD(internal, void, Destroy, ());

protected:
    void Finalize() override;

private:
    void Create();
};

// The keys are sorted by time when set; outside them the curve holds the
// first or last key's value.
class AnimationCurve : public System::Object
{
    KELTO_MANAGED_CLASS(AnimationCurve, System::Object)

    KELTO_FIELD(internal, void*, m_Ptr);

    void ctor();
    KELTO_CTOR(public, (Ref<Aotrun::Array<Keyframe>> keys));

protected:
    void Finalize() override;

private:
    void Init(Ref<Aotrun::Array<Keyframe>> keys);
    void Cleanup();
};
} // namespace KeltoEngine

KELTO_VALUE_TYPE(KeltoEngine::WrapMode)
KELTO_VALUE_TYPE(KeltoEngine::PlayMode)
KELTO_VALUE_TYPE(KeltoEngine::QueueMode)
