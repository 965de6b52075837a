/*
 * Turns an Invoke request into a call held by the delayed-call manager, which hands the behaviour
 * and a private copy of the method name back to the callback here. Cancelling matches the
 * behaviour's instance ID and that callback. The managed name is copied because the call runs
 * after the script's own call has returned.
 */
#include "Runtime/Scripting/DelayedInvoke.h"

#include "Runtime/Scripting/ScriptInstanceCalls.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/Object.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
constexpr float kMinimumInvokeRepeatRate = 0.00001f;
// Invocations run in the fixed-step pass and in the passes after Update and
// after LateUpdate.
constexpr int32_t kInvokeRunMode = DelayedCallManager::kRunFixedFrameRate | DelayedCallManager::kRunDynamicFrameRate;

void FreeMethodNameCopy(void* methodName) { std::free(methodName); }
} // namespace

void InvokeDelayed(Object* behaviour, ScriptingStringPtr methodName, float delay, float repeatRate)
{
    // Phrased as what is allowed, so NaN, which fails both comparisons, is refused along with
    // negative rates.
    if (!(repeatRate > kMinimumInvokeRepeatRate || repeatRate == 0.0f))
        RaiseKeltoException("Invoke repeat rate has to be larger than 0.00001F)");
    DelayedCallManager* manager = GetDelayedCallManager();
    if (!manager)
        return;
    const std::string name = ScriptingStringToCppString(methodName);
    char* copy = static_cast<char*>(std::malloc(name.size() + 1));
    if (!copy)
        return;
    std::memcpy(copy, name.c_str(), name.size() + 1);
    // The name copy goes in with FreeMethodNameCopy, which must stay the partner of malloc.
    manager->CallDelayed(&InvokeDelayedCallback, PPtr<Object>(behaviour ? behaviour->GetInstanceID() : 0), copy,
                         &FreeMethodNameCopy, kInvokeRunMode, delay, repeatRate);
}

void CancelInvokeAll(Object* behaviour)
{
    if (DelayedCallManager* manager = GetDelayedCallManager())
        manager->CancelCallDelayed(PPtr<Object>(behaviour ? behaviour->GetInstanceID() : 0), &InvokeDelayedCallback);
}

void InvokeDelayedCallback(Object* behaviour, void* methodName)
{
    if (behaviour && methodName)
        CallScriptMethodByName(*behaviour, static_cast<const char*>(methodName));
}
