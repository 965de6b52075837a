/*
 * Registers the animator calls and keeps their names in a list. Parameters are addressed by hash:
 * the string based trigger calls hash the name exactly as StringToHash does and pass that number
 * to the Animator, so a hash computed by script agrees with one computed here.
 */
#include "Runtime/Scripting/AnimationBindings/AnimatorInternalCalls.h"

#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Binding/AnimationBindingCache.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"

#include <string>

namespace
{
// Stores pointers, so the registered names must outlive it; string literals do.
std::vector<const char*> s_AnimatorCallNames;

template<class R, class... A>
void RegisterAnimatorCall(const char* name, R (*function)(A...))
{
    RegisterInternalCall(name, function);
    s_AnimatorCallNames.push_back(name);
}

// The CRC-32 of the UTF-8 text up to its first NUL; null gives 0.
int32_t HashName(ScriptingStringPtr name)
{
    if (name == nullptr)
        return 0;
    // The cast keeps the 32 bits and changes just their reading: a CRC of 0x80000000 reaches
    // script as -2147483648.
    return int32_t(Crc32(ScriptingStringToCppString(name).c_str()));
}

ScriptingObjectPtr AnimationInfo_ClipInstanceToScriptingObject(int32_t instanceID)
{
    // ID 0 means no clip and yields null without a lookup.
    return instanceID != 0 ? InstanceIDToScriptingObject(instanceID) : nullptr;
}

ScriptingObjectPtr Animator_Get_RuntimeAnimatorController(ScriptingObjectPtr self)
{
    return GetOrCreateScriptingWrapper(ScriptingWrapperToStrict<Animator>(self)->GetRuntimeAnimatorController());
}

int32_t Animator_StringToHash(ScriptingStringPtr name) { return HashName(name); }

// A failed trigger (no such parameter, another type, driven by a curve)
// changes nothing and reports nothing.
void Animator_SetTriggerString(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    Animator& animator = *ScriptingWrapperToStrict<Animator>(self);
    animator.SetTrigger(HashName(name));
}

// Counterpart of SetTriggerString; both must use HashName, or a set trigger could not be found
// again to reset it.
void Animator_ResetTriggerString(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    Animator& animator = *ScriptingWrapperToStrict<Animator>(self);
    animator.ResetTrigger(HashName(name));
}
} // namespace

void RegisterAnimatorInternalCalls()
{
    // A repeated registration rebuilds the list instead of appending to it.
    s_AnimatorCallNames.clear();
    RegisterAnimatorCall("KeltoEngine.AnimationInfo::ClipInstanceToScriptingObject", &AnimationInfo_ClipInstanceToScriptingObject);
    RegisterAnimatorCall("KeltoEngine.Animator::get_runtimeAnimatorController", &Animator_Get_RuntimeAnimatorController);
    RegisterAnimatorCall("KeltoEngine.Animator::StringToHash", &Animator_StringToHash);
    RegisterAnimatorCall("KeltoEngine.Animator::SetTriggerString", &Animator_SetTriggerString);
    RegisterAnimatorCall("KeltoEngine.Animator::ResetTriggerString", &Animator_ResetTriggerString);
}

const std::vector<const char*>& GetAnimatorInternalCallNames() { return s_AnimatorCallNames; }
