/*
 * Binds managed animation calls to small functions that unwrap the managed self, convert strings
 * and objects, and forward to the native object. Event and curve wrappers made by script own their
 * native record through the native pointer field, while a state's wrapper merely points at the
 * state and is found again through a GC handle stored on it. Registration also installs the hooks
 * for event delivery, script fields and wrapper release. A fired event then enters
 * DeliverAnimationEvent, which offers it to the script behaviours of the target's game object,
 * where the handler's parameter type decides which event field is passed.
 */
#include "Runtime/Scripting/AnimationBindings/AnimationBindings.h"
#include "Runtime/Scripting/AnimationBindings/ScriptFieldAnimation.h"

#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingNativePointer.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/Animation/AnimationState.h"

#include "Runtime/Objects/GameObject.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Strings/StringUtility.h"

#include <algorithm>

namespace
{
// Element kinds of parameter types.
constexpr int kKindI4 = 8;
constexpr int kKindR4 = 12;
constexpr int kKindString = 14;
// Structs share this kind with enums, so delivery also asks the class whether it is an enum before
// passing an int.
constexpr int kKindValueType = 17;
// Covers AnimationEvent and engine object parameters alike; delivery tells them apart by class.
constexpr int kKindClass = 18;

// Holds the pointers and not copies of the text, so a registered name must outlive the list, as
// the string literals used below do.
std::vector<const char*> s_Names;

// Deduces the signature from the function pointer, so one helper takes functions of different
// shapes. Registering and recording in one place keeps the name list in step with the calls.
template<class R, class... A>
void Register(const char* name, R (*function)(A...))
{
    RegisterInternalCall(name, function);
    s_Names.push_back(name);
}

// Null while there is no scripting manager; callers test for that, and also test the single class
// they need.
const CommonScriptingClasses* CommonClasses()
{
    const ScriptingManager* manager = GetScriptingManager();
    return manager ? &manager->GetCommonClasses() : nullptr;
}

// --- Wrappers -------------------------------------------------------------

Animation& SelfAnimation(ScriptingObjectPtr self) { return *ScriptingWrapperToStrict<Animation>(self); }

// The pointer is null once ReleaseStateWrapper has cleared it, so a script that still holds the
// wrapper of a deleted state gets an exception instead of reaching freed memory.
AnimationState& SelfState(ScriptingObjectPtr self)
{
    auto* state = static_cast<AnimationState*>(GetScriptingNativePointer(self));
    // The dereference below depends on the raise leaving this function.
    if (state == nullptr)
        RaiseNullException("GetRef");
    return *state;
}

// Two paths leave a wrapper without its event: Destroy on an event made by script, and the end of
// the handler call for an event lent by DeliverToBehaviour. Both end in this exception.
AnimationEvent& SelfEvent(ScriptingObjectPtr self)
{
    auto* event = static_cast<AnimationEvent*>(GetScriptingNativePointer(self));
    if (event == nullptr)
        RaiseNullException("Animation Event is out of scope");
    return *event;
}

// The state's one wrapper while both live.
ScriptingObjectPtr StateWrapper(AnimationState* state)
{
    if (state == nullptr)
        return nullptr;
    // The handle is what makes repeated lookups return the same managed object, so script can
    // compare states by reference.
    if (const uint32_t handle = state->GetScriptingHandle())
    {
        if (ScriptingObjectPtr alive = ScriptingGCHandleGetTarget(handle))
            return alive;
        // The handle has outlived its wrapper. It is freed and zeroed before a new one is made, so
        // it does not leak and the state holds no stale handle if the creation below is skipped.
        ScriptingGCHandleFree(handle);
        state->SetScriptingHandle(0);
    }
    const CommonScriptingClasses* classes = CommonClasses();
    if (classes == nullptr || classes->animationState == nullptr)
        return nullptr;
    // The wrapper gets the state's address but no ownership: nothing here deletes a state through
    // it.
    ScriptingObjectPtr wrapper = CreateScriptingObject(classes->animationState);
    if (void** field = GetScriptingNativePointerField(wrapper))
        *field = state;
    // Recording the handle serves the next StateWrapper call and lets ReleaseStateWrapper find
    // this wrapper when the state goes.
    state->SetScriptingHandle(ScriptingGCHandleNew(wrapper));
    return wrapper;
}

// Cuts the link between a state and its wrapper; installed as the release hook of AnimationState.
// The wrapper may live on in script, so its pointer is cleared rather than the wrapper destroyed.
// A state that was not wrapped has handle 0 and needs nothing.
void ReleaseStateWrapper(AnimationState& state)
{
    const uint32_t handle = state.GetScriptingHandle();
    if (handle == 0)
        return;
    // Has to come before the handle is freed, because the handle is the way from the state to its
    // wrapper. A null target means the wrapper is gone already and just the handle remains.
    if (ScriptingObjectPtr wrapper = ScriptingGCHandleGetTarget(handle))
        if (void** field = GetScriptingNativePointerField(wrapper))
            *field = nullptr;
    ScriptingGCHandleFree(handle);
    state.SetScriptingHandle(0);
}

ScriptingStringPtr NewString(const std::string& text) { return CreateScriptingString(text); }

// --- AnimationEvent -----------------------------------------------------

void AnimationEvent_Create(ScriptingObjectPtr self)
{
    if (void** field = GetScriptingNativePointerField(self))
        *field = new AnimationEvent();
}

// Unbinds the wrapper: a second Destroy does nothing and later use raises
// "Animation Event is out of scope" instead of reaching freed memory.
void AnimationEvent_Destroy(ScriptingObjectPtr self)
{
    void** field = GetScriptingNativePointerField(self);
    if (field == nullptr || *field == nullptr)
        return;
    delete static_cast<AnimationEvent*>(*field);
    *field = nullptr;
}

// Serves both the data and the stringParameter property, so the two names read the same field; the
// setter below is shared in the same way.
ScriptingStringPtr AnimationEvent_Get_Data(ScriptingObjectPtr self) { return NewString(SelfEvent(self).data); }
void AnimationEvent_Set_Data(ScriptingObjectPtr self, ScriptingStringPtr value)
{
    SelfEvent(self).data = ScriptingStringToCppString(value);
}
float AnimationEvent_Get_Float(ScriptingObjectPtr self) { return SelfEvent(self).floatParameter; }
void AnimationEvent_Set_Float(ScriptingObjectPtr self, float value) { SelfEvent(self).floatParameter = value; }
int32_t AnimationEvent_Get_Int(ScriptingObjectPtr self) { return SelfEvent(self).intParameter; }
void AnimationEvent_Set_Int(ScriptingObjectPtr self, int32_t value) { SelfEvent(self).intParameter = value; }
ScriptingObjectPtr AnimationEvent_Get_Object(ScriptingObjectPtr self)
{
    // The event stores an instance ID, not a pointer, so the object is looked up at the time of
    // the read.
    return InstanceIDToScriptingObject(SelfEvent(self).objectReferenceParameter.GetInstanceID());
}
void AnimationEvent_Set_Object(ScriptingObjectPtr self, ScriptingObjectPtr value)
{
    AnimationEvent& event = SelfEvent(self);
    // Null from script and a wrapper without a native object both end as ID 0, which clears the
    // reference.
    Object* object = value ? ScriptingWrapperToObject(value, ClassID::Object) : nullptr;
    event.objectReferenceParameter.SetInstanceID(object ? object->GetInstanceID() : 0);
}
ScriptingStringPtr AnimationEvent_Get_FunctionName(ScriptingObjectPtr self)
{
    return NewString(SelfEvent(self).functionName);
}
void AnimationEvent_Set_FunctionName(ScriptingObjectPtr self, ScriptingStringPtr value)
{
    SelfEvent(self).functionName = ScriptingStringToCppString(value);
}
float AnimationEvent_Get_Time(ScriptingObjectPtr self) { return SelfEvent(self).time; }
void AnimationEvent_Set_Time(ScriptingObjectPtr self, float value) { SelfEvent(self).time = value; }
int32_t AnimationEvent_Get_MessageOptions(ScriptingObjectPtr self) { return SelfEvent(self).messageOptions; }
void AnimationEvent_Set_MessageOptions(ScriptingObjectPtr self, int32_t value)
{
    SelfEvent(self).messageOptions = value;
}
ScriptingObjectPtr AnimationEvent_Get_AnimationState(ScriptingObjectPtr self)
{
    // DeliverToBehaviour sets the state just before the handler runs and clears it right after, so
    // a later read of a surviving event finds null and StateWrapper returns null.
    return StateWrapper(SelfEvent(self).animationState);
}

// --- AnimationClip, AnimationCurve ----------------------------------------

float AnimationClip_Get_Length(ScriptingObjectPtr self) { return ScriptingWrapperToStrict<AnimationClip>(self)->GetLength(); }

// The managed Keyframe: time, value, in slope, out slope.
struct ScriptKeyframe
{
    // The order and types must match the managed struct, because elements are read straight from
    // the memory of the managed array.
    float time, value, inSlope, outSlope;
};
// Four floats of 4 bytes make 16. With another size, the element stride would no longer match the
// array and keys after the first would be read from the wrong place.
static_assert(sizeof(ScriptKeyframe) == 16 && sizeof(Keyframe) == 16);

// Builds the native curve from the managed keys and stores it in the wrapper, which then owns it
// until Cleanup. Null keys give a curve with nothing assigned. A second Init replaces the first
// curve.
void AnimationCurve_Init(ScriptingObjectPtr self, ScriptingArrayPtr keys)
{
    void** field = GetScriptingNativePointerField(self);
    if (field == nullptr)
        return;
    auto* curve = new AnimationCurve();
    if (keys != nullptr)
    {
        const int32_t count = GetScriptingArrayLength(keys);
        // Keys are sorted in a copy, so the script's own array keeps its order.
        std::vector<Keyframe> copied;
        copied.reserve(size_t(count));
        for (int32_t i = 0; i < count; ++i)
        {
            const ScriptKeyframe& key = *GetScriptingArrayElementPtr<ScriptKeyframe>(keys, i);
            copied.emplace_back(key.time, key.value, key.inSlope, key.outSlope);
        }
        // Keys given at times 1, 0 and 0.5 are assigned as 0, 0.5 and 1. The sort is not stable,
        // so keys with equal times may end up in either order.
        std::sort(copied.begin(), copied.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
        curve->Assign(copied.data(), copied.data() + copied.size());
    }
    // On a first Init the field is expected to be null, and deleting null does nothing; on a
    // repeated one this frees the curve being replaced.
    delete static_cast<AnimationCurve*>(*field);
    *field = curve;
}

// Tolerates a null self, an unbound wrapper and a repeated call. Clearing the field after the
// delete is what makes the repeat harmless.
void AnimationCurve_Cleanup(ScriptingObjectPtr self)
{
    void** field = self ? GetScriptingNativePointerField(self) : nullptr;
    if (field == nullptr || *field == nullptr)
        return;
    delete static_cast<AnimationCurve*>(*field);
    *field = nullptr;
}

// --- Animation ----------------------------------------------------------

ScriptingObjectPtr Animation_Get_Clip(ScriptingObjectPtr self)
{
    return GetOrCreateScriptingWrapper(SelfAnimation(self).GetClip());
}
void Animation_Set_Clip(ScriptingObjectPtr self, ScriptingObjectPtr clip)
{
    // The clip is handed over by instance ID, with 0 standing for no clip when script passes null.
    SelfAnimation(self).SetDefaultClipID(clip ? GetInstanceIDFromScriptingObject(clip) : 0);
}
void Animation_Set_WrapMode(ScriptingObjectPtr self, int32_t mode) { SelfAnimation(self).SetWrapMode(mode); }
void Animation_Stop(ScriptingObjectPtr self) { SelfAnimation(self).Stop(); }
bool Animation_Get_IsPlaying(ScriptingObjectPtr self) { return SelfAnimation(self).IsAnyStatePlaying(); }
bool Animation_IsPlaying(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    return SelfAnimation(self).IsPlaying(ScriptingStringToCppString(name));
}
bool Animation_Play(ScriptingObjectPtr self, ScriptingStringPtr name, int32_t mode)
{
    return SelfAnimation(self).Play(ScriptingStringToCppString(name), mode);
}
void Animation_CrossFade(ScriptingObjectPtr self, ScriptingStringPtr name, float fadeLength, int32_t mode)
{
    SelfAnimation(self).CrossFade(ScriptingStringToCppString(name), fadeLength, mode);
}
ScriptingObjectPtr Animation_CrossFadeQueued(ScriptingObjectPtr self, ScriptingStringPtr name, float fadeLength,
                                             int32_t queue, int32_t mode)
{
    // The queued state comes back through StateWrapper, so script gets the same object as GetState
    // would give for it, or null when no state was returned.
    return StateWrapper(SelfAnimation(self).CrossFadeQueued(ScriptingStringToCppString(name), fadeLength, queue, mode));
}
bool Animation_PlayDefaultAnimation(ScriptingObjectPtr self, int32_t mode)
{
    return SelfAnimation(self).PlayDefaultAnimation(mode);
}
ScriptingObjectPtr Animation_GetState(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    // An unknown name is no error: a null state becomes a null wrapper. GetStateAtIndex, in
    // contrast, raises on a bad index.
    return StateWrapper(SelfAnimation(self).FindState(ScriptingStringToCppString(name)));
}
ScriptingObjectPtr Animation_GetStateAtIndex(ScriptingObjectPtr self, int32_t index)
{
    Animation& animation = SelfAnimation(self);
    // With 3 states, indices 0 to 2 pass, while -1 and 3 raise. The check precedes the lookup,
    // which gets no other validation here.
    if (index < 0 || index >= animation.GetStateCount())
        RaiseKeltoException("Animation State out of bounds!");
    return StateWrapper(animation.GetStateAtIndex(index));
}
int32_t Animation_GetStateCount(ScriptingObjectPtr self) { return SelfAnimation(self).GetStateCount(); }

// --- AnimationState -----------------------------------------------------

void AnimationState_Set_WrapMode(ScriptingObjectPtr self, int32_t mode) { SelfState(self).SetWrapMode(mode); }
// Script sees time as a float, so the native value is narrowed on the way out.
float AnimationState_Get_Time(ScriptingObjectPtr self) { return float(SelfState(self).GetTime()); }
void AnimationState_Set_Time(ScriptingObjectPtr self, float time) { SelfState(self).SetTime(time); }
float AnimationState_Get_NormalizedTime(ScriptingObjectPtr self)
{
    const AnimationState& state = SelfState(self);
    // Divides in double and narrows once at the end. The quotient is not wrapped or clamped here:
    // time 3 with length 2 gives 1.5.
    return float(state.GetTime() / double(state.GetLength()));
}
void AnimationState_Set_Speed(ScriptingObjectPtr self, float speed) { SelfState(self).SetSpeed(speed); }
float AnimationState_Get_Length(ScriptingObjectPtr self) { return SelfState(self).GetLength(); }
ScriptingObjectPtr AnimationState_Get_Clip(ScriptingObjectPtr self)
{
    return GetOrCreateScriptingWrapper(SelfState(self).GetClip());
}
ScriptingStringPtr AnimationState_Get_Name(ScriptingObjectPtr self) { return NewString(SelfState(self).GetName()); }

// --- Event delivery -----------------------------------------------------

void ReportUnsupportedHandler(const AnimationEvent& event, ScriptBehaviour& behaviour)
{
    // Logged rather than raised, so delivery goes on to the next behaviour. The instance ID ties
    // the message to the behaviour whose handler does not fit.
    ErrorStringObject(FormatString("Failed to call AnimationEvent %s of class %s.\nThe function must have either 0 "
                                   "or 1 parameters and the parameter can only be: string, float, int, enum, Object "
                                   "and AnimationEvent.",
                                   event.functionName.c_str(), behaviour.GetScriptClassName().c_str()),
                      behaviour.GetInstanceID());
}

// Calls the handler named by the event on one behaviour. A behaviour without a managed instance or
// without such a method is passed over silently, because the event is offered to the script
// behaviours in turn and need not concern each of them. A handler whose signature does not fit is
// logged and not called.
void DeliverToBehaviour(AnimationEvent& event, AnimationState* state, ScriptBehaviour& behaviour)
{
    ScriptingObjectPtr instance = behaviour.GetInstance();
    if (instance == nullptr)
        return;
    const ScriptingMethod method = behaviour.FindMethod(event.functionName.c_str());
    if (method.IsNull())
        return;
    const CommonScriptingClasses* classes = CommonClasses();
    ScriptingInvocation invocation(method);
    invocation.object = instance;
    // Names the behaviour as the context for an exception thrown by the handler.
    invocation.objectInstanceIDContextForException = behaviour.GetInstanceID();
    // Stays null unless the handler takes an AnimationEvent; the cleanup after the call keys on
    // that.
    ScriptingObjectPtr lent = nullptr;
    const int32_t parameters = GetScriptingMethodParamCount(method);
    // Rejected before the type lookup below, which examines parameter 0 alone. Handlers with no
    // parameter skip that block and are invoked without arguments.
    if (parameters > 1)
    {
        ReportUnsupportedHandler(event, behaviour);
        return;
    }
    if (parameters == 1)
    {
        ScriptingType* type = GetScriptingMethodParamType(method, 0);
        ScriptingClass* klass = ScriptingClassFromType(type);
        const int kind = GetScriptingTypeKind(type);
        // The parameter type selects the field: with floatParameter 0.5 and intParameter 3, a
        // float handler receives 0.5, and an int or enum handler receives 3. Other value types,
        // such as structs, fall through to the error.
        if (kind == kKindR4)
            invocation.AddFloat(event.floatParameter);
        else if (kind == kKindI4 || (kind == kKindValueType && klass && ScriptingClassIsEnum(klass)))
            invocation.AddInt(event.intParameter);
        else if (kind == kKindString)
            invocation.AddString(event.data.c_str());
        else if (kind == kKindClass && classes && classes->animationEvent &&
                 ScriptingClassIsSubclassOf(klass, classes->animationEvent))
        {
            // Lent for the call only: no constructor, so the wrapper does not
            // own the record and is unbound afterwards.
            lent = CreateScriptingObject(classes->animationEvent);
            // Points at the event record itself, not at a copy, so what a handler writes to it is
            // seen by the behaviours served after this one.
            if (void** field = GetScriptingNativePointerField(lent))
                *field = &event;
            invocation.AddObject(lent);
        }
        else if (kind == kKindClass && classes && classes->engineObject &&
                 ScriptingClassIsSubclassOf(klass, classes->engineObject))
            invocation.AddObject(InstanceIDToScriptingObject(event.objectReferenceParameter.GetInstanceID()));
        else
        {
            ReportUnsupportedHandler(event, behaviour);
            return;
        }
    }
    // The old value is saved and put back instead of being reset to false, so a delivery nested
    // inside another handler leaves the outer ban in force.
    const bool forbidden = IsImmediateDestroyForbidden();
    SetImmediateDestroyForbidden(true);
    // Set for the duration of the call, so a handler can read animationState from its event.
    // Cleared again because the record may outlive the state, and a stale pointer would then reach
    // StateWrapper.
    event.animationState = state;
    ScriptingObjectPtr result = invocation.Invoke();
    event.animationState = nullptr;
    SetImmediateDestroyForbidden(forbidden);
    // The handler may have stored the event. With its pointer cleared, later use raises the out of
    // scope exception instead of touching the caller's record.
    if (lent != nullptr)
        if (void** field = GetScriptingNativePointerField(lent))
            *field = nullptr;
    // A handler may be an iterator; its returned object is offered to the behaviour to run as a
    // coroutine.
    if (result != nullptr)
        behaviour.TryStartCoroutine(method, result);
}

// Entry point for fired events, installed by RegisterAnimationInternalCalls. The target must be a
// component, as the cast does not check it. Nothing is delivered without a game object or while
// that object is inactive in the hierarchy; this is tested once, before the first handler.
void DeliverAnimationEvent(AnimationEvent& event, AnimationState* state, Object& target)
{
    Kelto::GameObject* gameObject = static_cast<Kelto::Component&>(target).GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    // Handlers may add or remove components: index afresh each time.
    for (int32_t i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        // Compares for the exact class ID, which makes the cast to ScriptBehaviour below valid.
        if (gameObject->GetComponentClassIDAtIndex(i) != ClassID::ScriptBehaviour)
            continue;
        // The component is resolved through a reference, and one that resolves to null is skipped.
        const PPtr<Object> behaviour(gameObject->GetComponentPtrAtIndex(i));
        if (auto* script = static_cast<ScriptBehaviour*>(behaviour.Dereference()))
            DeliverToBehaviour(event, state, *script);
    }
}
} // namespace

// Publishes the calls and then installs the hooks. The strings must match the managed declarations
// exactly, since they are the sole link between the two sides, and each function's parameters must
// match the managed signature.
void RegisterAnimationInternalCalls()
{
    // Starting from an empty list keeps a repeated registration from listing names twice.
    s_Names.clear();
    Register("KeltoEngine.AnimationEvent::Create", &AnimationEvent_Create);
    Register("KeltoEngine.AnimationEvent::Destroy", &AnimationEvent_Destroy);
    Register("KeltoEngine.AnimationEvent::get_data", &AnimationEvent_Get_Data);
    Register("KeltoEngine.AnimationEvent::set_data", &AnimationEvent_Set_Data);
    Register("KeltoEngine.AnimationEvent::get_stringParameter", &AnimationEvent_Get_Data);
    Register("KeltoEngine.AnimationEvent::set_stringParameter", &AnimationEvent_Set_Data);
    Register("KeltoEngine.AnimationEvent::get_floatParameter", &AnimationEvent_Get_Float);
    Register("KeltoEngine.AnimationEvent::set_floatParameter", &AnimationEvent_Set_Float);
    Register("KeltoEngine.AnimationEvent::get_intParameter", &AnimationEvent_Get_Int);
    Register("KeltoEngine.AnimationEvent::set_intParameter", &AnimationEvent_Set_Int);
    Register("KeltoEngine.AnimationEvent::get_objectReferenceParameter", &AnimationEvent_Get_Object);
    Register("KeltoEngine.AnimationEvent::set_objectReferenceParameter", &AnimationEvent_Set_Object);
    Register("KeltoEngine.AnimationEvent::get_functionName", &AnimationEvent_Get_FunctionName);
    Register("KeltoEngine.AnimationEvent::set_functionName", &AnimationEvent_Set_FunctionName);
    Register("KeltoEngine.AnimationEvent::get_time", &AnimationEvent_Get_Time);
    Register("KeltoEngine.AnimationEvent::set_time", &AnimationEvent_Set_Time);
    Register("KeltoEngine.AnimationEvent::get_messageOptions", &AnimationEvent_Get_MessageOptions);
    Register("KeltoEngine.AnimationEvent::set_messageOptions", &AnimationEvent_Set_MessageOptions);
    Register("KeltoEngine.AnimationEvent::get_animationState", &AnimationEvent_Get_AnimationState);
    Register("KeltoEngine.AnimationClip::get_length", &AnimationClip_Get_Length);
    Register("KeltoEngine.AnimationCurve::Init", &AnimationCurve_Init);
    Register("KeltoEngine.AnimationCurve::Cleanup", &AnimationCurve_Cleanup);
    Register("KeltoEngine.Animation::get_clip", &Animation_Get_Clip);
    Register("KeltoEngine.Animation::set_clip", &Animation_Set_Clip);
    Register("KeltoEngine.Animation::set_wrapMode", &Animation_Set_WrapMode);
    Register("KeltoEngine.Animation::INTERNAL_CALL_Stop", &Animation_Stop);
    Register("KeltoEngine.Animation::get_isPlaying", &Animation_Get_IsPlaying);
    Register("KeltoEngine.Animation::IsPlaying", &Animation_IsPlaying);
    Register("KeltoEngine.Animation::Play", &Animation_Play);
    Register("KeltoEngine.Animation::CrossFade", &Animation_CrossFade);
    Register("KeltoEngine.Animation::CrossFadeQueued", &Animation_CrossFadeQueued);
    Register("KeltoEngine.Animation::PlayDefaultAnimation", &Animation_PlayDefaultAnimation);
    Register("KeltoEngine.Animation::GetState", &Animation_GetState);
    Register("KeltoEngine.Animation::GetStateAtIndex", &Animation_GetStateAtIndex);
    Register("KeltoEngine.Animation::GetStateCount", &Animation_GetStateCount);
    Register("KeltoEngine.AnimationState::set_wrapMode", &AnimationState_Set_WrapMode);
    Register("KeltoEngine.AnimationState::get_time", &AnimationState_Get_Time);
    Register("KeltoEngine.AnimationState::set_time", &AnimationState_Set_Time);
    Register("KeltoEngine.AnimationState::get_normalizedTime", &AnimationState_Get_NormalizedTime);
    Register("KeltoEngine.AnimationState::set_speed", &AnimationState_Set_Speed);
    Register("KeltoEngine.AnimationState::get_length", &AnimationState_Get_Length);
    Register("KeltoEngine.AnimationState::get_clip", &AnimationState_Get_Clip);
    Register("KeltoEngine.AnimationState::get_name", &AnimationState_Get_Name);
    // From here on, fired animation events reach script behaviours.
    SetAnimationEventDelivery(&DeliverAnimationEvent);
    InstallScriptFieldAnimationHooks();
    // Without this hook, a wrapper held by script would keep the address of a state after its
    // deletion.
    AnimationState::SetReleaseWrapper(&ReleaseStateWrapper);
}

// Returns the live list, not a copy: it is empty before registration and is refilled by a repeated
// one.
const std::vector<const char*>& GetAnimationInternalCallNames() { return s_Names; }
