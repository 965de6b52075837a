// The legacy animation classes over their internal calls.
#include "ScriptingApi/Animation/Animation.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "ScriptingApi/Core/EngineObjectCalls_Local.h"
#include "ScriptingApi/Core/KeltoException.h"

namespace KeltoEngine
{
namespace
{
using FloatGetter = float (*)(System::Object*);
using FloatSetter = void (*)(System::Object*, float);
using IntGetter = int32_t (*)(System::Object*);
using IntSetter = void (*)(System::Object*, int32_t);
using StringGetter = System::String* (*)(System::Object*);
using StringSetter = void (*)(System::Object*, System::String*);
using ObjectGetter = System::Object* (*)(System::Object*);
using ObjectSetter = void (*)(System::Object*, System::Object*);
using VoidCall = void (*)(System::Object*);
} // namespace

// --- Keyframe -------------------------------------------------------------

void Keyframe::ctor(float time, float value)
{
    m_Time = time;
    m_Value = value;
    // The short form leaves both tangents at zero, so the key is flat on either side unless the
    // four-argument form is used.
    m_InTangent = 0;
    m_OutTangent = 0;
}
void Keyframe::ctor(float time, float value, float inTangent, float outTangent)
{
    m_Time = time;
    m_Value = value;
    m_InTangent = inTangent;
    m_OutTangent = outTangent;
}
float Keyframe::get_time() { return m_Time; }
float Keyframe::get_value() { return m_Value; }
float Keyframe::get_inTangent() { return m_InTangent; }
float Keyframe::get_outTangent() { return m_OutTangent; }

// --- AnimationClip, AnimationState ----------------------------------------

float AnimationClip::get_length() { return KELTO_ICALL(FloatGetter, "KeltoEngine.AnimationClip::get_length()")(this); }

void AnimationState::set_wrapMode(WrapMode value)
{
    // Enums cross to the native side as plain 32-bit integers, so WrapMode::PingPong is sent as 4.
    // The numeric values in the header are therefore part of the contract with the native code and
    // can't be renumbered on this side alone.
    KELTO_ICALL(IntSetter, "KeltoEngine.AnimationState::set_wrapMode(KeltoEngine.WrapMode)")(this, int32_t(value));
}
float AnimationState::get_time() { return KELTO_ICALL(FloatGetter, "KeltoEngine.AnimationState::get_time()")(this); }
void AnimationState::set_time(float value)
{
    // The function pointer type and the signature in the string must describe the same call. The
    // compiler can't compare them, so a change to one needs the same change in the other.
    KELTO_ICALL(FloatSetter, "KeltoEngine.AnimationState::set_time(System.Single)")(this, value);
}
float AnimationState::get_normalizedTime()
{
    return KELTO_ICALL(FloatGetter, "KeltoEngine.AnimationState::get_normalizedTime()")(this);
}
void AnimationState::set_speed(float value)
{
    KELTO_ICALL(FloatSetter, "KeltoEngine.AnimationState::set_speed(System.Single)")(this, value);
}
float AnimationState::get_length() { return KELTO_ICALL(FloatGetter, "KeltoEngine.AnimationState::get_length()")(this); }
Ref<AnimationClip> AnimationState::get_clip()
{
    // The native call returns an untyped object; EngineResult turns it into a reference of the
    // class the caller expects.
    return EngineResult<AnimationClip>(KELTO_ICALL(ObjectGetter, "KeltoEngine.AnimationState::get_clip()")(this));
}
Ref<System::String> AnimationState::get_name()
{
    // A string comes back already typed, so it converts straight to a Ref and doesn't go through
    // EngineResult as engine objects do.
    return KELTO_ICALL(StringGetter, "KeltoEngine.AnimationState::get_name()")(this);
}

// --- Animation ------------------------------------------------------------

Ref<AnimationClip> Animation::get_clip()
{
    return EngineResult<AnimationClip>(KELTO_ICALL(ObjectGetter, "KeltoEngine.Animation::get_clip()")(this));
}
void Animation::set_clip(Ref<AnimationClip> value)
{
    // Passes the raw pointer held by the reference; a null reference reaches the native call as a
    // null pointer, since nothing is checked here.
    KELTO_ICALL(ObjectSetter, "KeltoEngine.Animation::set_clip(KeltoEngine.AnimationClip)")(this, value.Get());
}
void Animation::set_wrapMode(WrapMode value)
{
    KELTO_ICALL(IntSetter, "KeltoEngine.Animation::set_wrapMode(KeltoEngine.WrapMode)")(this, int32_t(value));
}
bool Animation::get_isPlaying()
{
    return KELTO_ICALL(bool (*)(System::Object*), "KeltoEngine.Animation::get_isPlaying()")(this);
}
bool Animation::IsPlaying(Ref<System::String> name)
{
    return KELTO_ICALL(bool (*)(System::Object*, System::String*), "KeltoEngine.Animation::IsPlaying(System.String)")(
        this, name.Get());
}
// The script indexer and GetState are the same lookup, so a change to GetState changes both.
Ref<AnimationState> Animation::get_Item(Ref<System::String> name) { return GetState(name); }
Ref<AnimationState> Animation::GetState(Ref<System::String> name)
{
    return EngineResult<AnimationState>(KELTO_ICALL(System::Object * (*)(System::Object*, System::String*),
                                                    "KeltoEngine.Animation::GetState(System.String)")(this, name.Get()));
}
void Animation::Stop()
{
    // Unlike its neighbours, this call is registered under an INTERNAL_CALL_ name that lists the
    // Animation as an explicit parameter. The object is still passed as the first and only
    // argument.
    KELTO_ICALL(VoidCall, "KeltoEngine.Animation::INTERNAL_CALL_Stop(KeltoEngine.Animation)")(this);
}
// The overloads without an animation name all end in PlayDefaultAnimation, while those with a name
// end in the two-argument Play below. Each shorter form only fills in StopLayer, so the returned
// bool is the native call's answer unchanged.
bool Animation::Play() { return Play(PlayMode::StopLayer); }
bool Animation::Play(PlayMode mode) { return PlayDefaultAnimation(mode); }
bool Animation::PlayDefaultAnimation(PlayMode mode)
{
    // The mode is sent by value, not by position in the enum: StopAllLayers arrives as 4, although
    // it is the third entry.
    return KELTO_ICALL(bool (*)(System::Object*, int32_t),
                       "KeltoEngine.Animation::PlayDefaultAnimation(KeltoEngine.PlayMode)")(this, int32_t(mode));
}
bool Animation::Play(Ref<System::String> animation) { return Play(animation, PlayMode::StopLayer); }
bool Animation::Play(Ref<System::String> animation, PlayMode mode)
{
    return KELTO_ICALL(bool (*)(System::Object*, System::String*, int32_t),
                       "KeltoEngine.Animation::Play(System.String,KeltoEngine.PlayMode)")(this, animation.Get(),
                                                                                        int32_t(mode));
}
// Both shorter forms go straight to the three-argument one, so the native call is made in one
// place. A call with just a name sends 0.3 as the fade length and 0 as the mode.
void Animation::CrossFade(Ref<System::String> animation) { CrossFade(animation, 0.3f, PlayMode::StopLayer); }
void Animation::CrossFade(Ref<System::String> animation, float fadeLength)
{
    CrossFade(animation, fadeLength, PlayMode::StopLayer);
}
void Animation::CrossFade(Ref<System::String> animation, float fadeLength, PlayMode mode)
{
    // The fade length is handed over as given; a zero or negative value isn't clamped on this
    // side.
    KELTO_ICALL(void (*)(System::Object*, System::String*, float, int32_t),
                "KeltoEngine.Animation::CrossFade(System.String,System.Single,KeltoEngine.PlayMode)")(
        this, animation.Get(), fadeLength, int32_t(mode));
}
// Only the play mode has a default here; callers must choose the fade length and the queue mode
// themselves.
Ref<AnimationState> Animation::CrossFadeQueued(Ref<System::String> animation, float fadeLength, QueueMode queue)
{
    return CrossFadeQueued(animation, fadeLength, queue, PlayMode::StopLayer);
}
Ref<AnimationState> Animation::CrossFadeQueued(Ref<System::String> animation, float fadeLength, QueueMode queue,
                                               PlayMode mode)
{
    // Queue and mode are both int32_t by the time they are passed, so swapping them would still
    // compile and send the wrong values. The order must stay queue, then mode: Immediately with
    // StopAllLayers is sent as 2, 4.
    return EngineResult<AnimationState>(
        KELTO_ICALL(System::Object * (*)(System::Object*, System::String*, float, int32_t, int32_t),
                    "KeltoEngine.Animation::CrossFadeQueued(System.String,System.Single,KeltoEngine.QueueMode,"
                    "KeltoEngine.PlayMode)")(this, animation.Get(), fadeLength, int32_t(queue), int32_t(mode)));
}
Ref<System::Collections::IEnumerator> Animation::GetEnumerator()
{
    // AnimationStateEnumerator derives only from System::Object in C++; its IEnumerator side is
    // declared when the class is registered at the end of the file. That is why the pointer needs
    // a reinterpret_cast, and why removing that registration would break callers without a compile
    // error here. Each call makes a new enumerator, so nested walks over one Animation keep
    // separate positions.
    return Ref<System::Collections::IEnumerator>(reinterpret_cast<System::Collections::IEnumerator*>(
        New<AnimationStateEnumerator>(Ref<Animation>(this)).Get()));
}
int32_t Animation::GetStateCount() { return KELTO_ICALL(IntGetter, "KeltoEngine.Animation::GetStateCount()")(this); }
Ref<AnimationState> Animation::GetStateAtIndex(int32_t index)
{
    // The index goes to the native call unchecked, so the range rule is enforced there and not
    // here.
    return EngineResult<AnimationState>(KELTO_ICALL(System::Object * (*)(System::Object*, int32_t),
                                                    "KeltoEngine.Animation::GetStateAtIndex(System.Int32)")(this, index));
}

void AnimationStateEnumerator::ctor(Ref<Animation> outer)
{
    m_Outer = outer;
    // Starts one before the first state, so MoveNext has to be called before get_Current. Until
    // then get_Current asks for index -1, which is outside the states.
    m_CurrentIndex = -1;
}
bool AnimationStateEnumerator::MoveNext()
{
    // Asks for the count again instead of caching it, so a state added or removed during the walk
    // moves the end. With two states the index goes 0, 1, 2 and the results are true, true, false.
    // The walk goes by position, so removing an earlier state in mid-walk can make it skip one.
    const int32_t count = m_Outer->GetStateCount();
    m_CurrentIndex = m_CurrentIndex + 1;
    return m_CurrentIndex < count;
}
// Looks the state up afresh on each read and keeps no copy. Two reads without a MoveNext between
// them can differ if the list has changed, and a read after MoveNext has returned false asks for
// an index past the end.
Ref<System::Object> AnimationStateEnumerator::get_Current() { return m_Outer->GetStateAtIndex(m_CurrentIndex); }
void AnimationStateEnumerator::Reset() { m_CurrentIndex = -1; }

// --- AnimationEvent -------------------------------------------------------

void AnimationEvent::ctor()
{
    // Finalize looks at this mark alone, not at m_Ptr, to decide whether to free the record.
    m_Source = 1;
    Create();
}
void AnimationEvent::Create() { KELTO_ICALL(VoidCall, "KeltoEngine.AnimationEvent::Create()")(this); }
void AnimationEvent::Destroy() { KELTO_ICALL(VoidCall, "KeltoEngine.AnimationEvent::Destroy()")(this); }
void AnimationEvent::Finalize()
{
    // The base finaliser runs even when freeing throws.
    try
    {
        // An explicit Destroy leaves m_Source at 1 here, so Finalize calls Destroy again
        // afterwards. This relies on the second call doing nothing. A lent event has 0 and is left
        // to its owner.
        if (m_Source != 0)
            Destroy();
    }
    catch (...)
    {
        System::Object::Finalize();
        throw;
    }
    // Kept outside the try block, so an exception from the base finaliser itself doesn't reach the
    // handler and run it a second time.
    System::Object::Finalize();
}
Ref<System::String> AnimationEvent::get_data()
{
    return KELTO_ICALL(StringGetter, "KeltoEngine.AnimationEvent::get_data()")(this);
}
void AnimationEvent::set_data(Ref<System::String> value)
{
    KELTO_ICALL(StringSetter, "KeltoEngine.AnimationEvent::set_data(System.String)")(this, value.Get());
}
Ref<System::String> AnimationEvent::get_stringParameter()
{
    return KELTO_ICALL(StringGetter, "KeltoEngine.AnimationEvent::get_stringParameter()")(this);
}
void AnimationEvent::set_stringParameter(Ref<System::String> value)
{
    KELTO_ICALL(StringSetter, "KeltoEngine.AnimationEvent::set_stringParameter(System.String)")(this, value.Get());
}
float AnimationEvent::get_floatParameter()
{
    return KELTO_ICALL(FloatGetter, "KeltoEngine.AnimationEvent::get_floatParameter()")(this);
}
void AnimationEvent::set_floatParameter(float value)
{
    KELTO_ICALL(FloatSetter, "KeltoEngine.AnimationEvent::set_floatParameter(System.Single)")(this, value);
}
int32_t AnimationEvent::get_intParameter()
{
    return KELTO_ICALL(IntGetter, "KeltoEngine.AnimationEvent::get_intParameter()")(this);
}
void AnimationEvent::set_intParameter(int32_t value)
{
    KELTO_ICALL(IntSetter, "KeltoEngine.AnimationEvent::set_intParameter(System.Int32)")(this, value);
}
Ref<KeltoEngine::Object> AnimationEvent::get_objectReferenceParameter()
{
    return EngineResult<KeltoEngine::Object>(
        KELTO_ICALL(ObjectGetter, "KeltoEngine.AnimationEvent::get_objectReferenceParameter()")(this));
}
void AnimationEvent::set_objectReferenceParameter(Ref<KeltoEngine::Object> value)
{
    KELTO_ICALL(ObjectSetter, "KeltoEngine.AnimationEvent::set_objectReferenceParameter(KeltoEngine.Object)")(
        this, value.Get());
}
Ref<System::String> AnimationEvent::get_functionName()
{
    return KELTO_ICALL(StringGetter, "KeltoEngine.AnimationEvent::get_functionName()")(this);
}
void AnimationEvent::set_functionName(Ref<System::String> value)
{
    KELTO_ICALL(StringSetter, "KeltoEngine.AnimationEvent::set_functionName(System.String)")(this, value.Get());
}
float AnimationEvent::get_time() { return KELTO_ICALL(FloatGetter, "KeltoEngine.AnimationEvent::get_time()")(this); }
void AnimationEvent::set_time(float value)
{
    KELTO_ICALL(FloatSetter, "KeltoEngine.AnimationEvent::set_time(System.Single)")(this, value);
}
SendMessageOptions AnimationEvent::get_messageOptions()
{
    // The integer is cast back without a range check, so a value that SendMessageOptions doesn't
    // name passes through to the caller.
    return SendMessageOptions(KELTO_ICALL(IntGetter, "KeltoEngine.AnimationEvent::get_messageOptions()")(this));
}
void AnimationEvent::set_messageOptions(SendMessageOptions value)
{
    KELTO_ICALL(IntSetter, "KeltoEngine.AnimationEvent::set_messageOptions(KeltoEngine.SendMessageOptions)")(
        this, int32_t(value));
}
Ref<AnimationState> AnimationEvent::get_animationState()
{
    return EngineResult<AnimationState>(
        KELTO_ICALL(ObjectGetter, "KeltoEngine.AnimationEvent::get_animationState()")(this));
}

// --- AnimationCurve -------------------------------------------------------

void AnimationCurve::ctor() { Init(Ref<Aotrun::Array<Keyframe>>()); }
void AnimationCurve::ctor(Ref<Aotrun::Array<Keyframe>> keys) { Init(keys); }
// Both constructors end here. The one without arguments passes a null array reference, not an
// empty array, so the native Init has to accept null.
void AnimationCurve::Init(Ref<Aotrun::Array<Keyframe>> keys)
{
    // The cast drops the element type, leaving only the Keyframe[] in the signature to say what
    // the array holds. Changing the fields of Keyframe therefore affects this call as well.
    KELTO_ICALL(void (*)(System::Object*, System::Array*), "KeltoEngine.AnimationCurve::Init(KeltoEngine.Keyframe[])")(
        this, reinterpret_cast<System::Array*>(keys.Get()));
}
void AnimationCurve::Cleanup() { KELTO_ICALL(VoidCall, "KeltoEngine.AnimationCurve::Cleanup()")(this); }
void AnimationCurve::Finalize()
{
    try
    {
        // There is no ownership mark as in AnimationEvent: a curve always cleans up its own native
        // side. The handler follows the same pattern, so the base finaliser runs and the exception
        // still goes on to the caller.
        Cleanup();
    }
    catch (...)
    {
        System::Object::Finalize();
        throw;
    }
    System::Object::Finalize();
}
} // namespace KeltoEngine

// Enums are registered as value types under their script names. An empty body means there is
// nothing to add, such as an interface.
KELTO_REGISTER_VALUE_TYPE(KeltoEngine::WrapMode, "KeltoEngine", "KeltoEngine", "WrapMode") {}
KELTO_REGISTER_VALUE_TYPE(KeltoEngine::PlayMode, "KeltoEngine", "KeltoEngine", "PlayMode") {}
KELTO_REGISTER_VALUE_TYPE(KeltoEngine::QueueMode, "KeltoEngine", "KeltoEngine", "QueueMode") {}
KELTO_REGISTER_CLASS(KeltoEngine::Keyframe, "KeltoEngine", "KeltoEngine", "Keyframe") {}
KELTO_REGISTER_CLASS(KeltoEngine::AnimationClip, "KeltoEngine", "KeltoEngine", "AnimationClip") {}
KELTO_REGISTER_CLASS(KeltoEngine::AnimationState, "KeltoEngine", "KeltoEngine", "AnimationState") {}
KELTO_REGISTER_CLASS(KeltoEngine::Animation, "KeltoEngine", "KeltoEngine", "Animation")
{
    // The C++ class derives from Behaviour only, so this line is what makes it enumerable to
    // scripts through GetEnumerator.
    c.Implements<System::Collections::IEnumerable>();
}
// Registered as a type nested in Animation, so its script name differs from the C++ class name.
KELTO_REGISTER_CLASS(KeltoEngine::AnimationStateEnumerator, "KeltoEngine", "KeltoEngine", "Animation/Enumerator")
{
    c.Implements<System::Collections::IEnumerator>();
}
KELTO_REGISTER_CLASS(KeltoEngine::AnimationEvent, "KeltoEngine", "KeltoEngine", "AnimationEvent") {}
KELTO_REGISTER_CLASS(KeltoEngine::AnimationCurve, "KeltoEngine", "KeltoEngine", "AnimationCurve") {}
