/*
 * Asks managed helper methods about script classes and calls script methods by name, turning the
 * managed answers into native classes, lists and flags. The two queries that return an object
 * share one path, which passes the class as its type object. The yes/no query and the by-name call
 * build their own invocations, since they need a bool or the thrown exception back. Each entry
 * point tests that its helper was found before invoking it.
 */
#include "Runtime/Scripting/ScriptHelperCalls.h"

#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

namespace
{
ScriptingObjectPtr CallWithType(ScriptingMethod method, ScriptingClass* klass)
{
    if (!method)
        return nullptr;
    ScriptingInvocation invocation(method);
    invocation.AddObject(klass ? GetScriptingTypeObjectOfClass(klass) : nullptr);
    return invocation.Invoke();
}
} // namespace

std::vector<ScriptingClass*> GetScriptRequiredComponents(const CommonScriptingClasses& table, ScriptingClass* klass)
{
    std::vector<ScriptingClass*> required;
    ScriptingArrayPtr types =
        reinterpret_cast<ScriptingArrayPtr>(CallWithType(table.attributeHelperEngine_GetRequiredComponents, klass));
    // A null array, which a missing helper also yields, counts as length zero, so the result is
    // empty.
    const int32_t count = types ? GetScriptingArrayLength(types) : 0;
    for (int32_t i = 0; i < count; ++i)
    {
        // The array holds references, so an element's address is read once more to reach the type
        // object.
        ScriptingObjectPtr type =
            *static_cast<ScriptingObjectPtr*>(GetScriptingArrayElementAddress(types, i, sizeof(ScriptingObjectPtr)));
        if (type)
            required.push_back(ScriptingClassFromSystemType(type));
    }
    return required;
}

ScriptingClass* GetScriptClassDisallowingMultipleInclusion(const CommonScriptingClasses& table, ScriptingClass* klass)
{
    ScriptingObjectPtr type = CallWithType(table.attributeHelperEngine_GetParentTypeDisallowingMultipleInclusion, klass);
    return type ? ScriptingClassFromSystemType(type) : nullptr;
}

bool IsEditorScriptClass(const CommonScriptingClasses& table, ScriptingClass* klass)
{
    if (!table.attributeHelperEngine_CheckIsEditorScript)
        return false;
    ScriptingInvocation invocation(table.attributeHelperEngine_CheckIsEditorScript);
    invocation.AddObject(klass ? GetScriptingTypeObjectOfClass(klass) : nullptr);
    return invocation.InvokeReturningBool();
}

ScriptingObjectPtr InvokeScriptMethodWithValue(const CommonScriptingClasses& table, ScriptingObjectPtr target,
                                               const char* methodName, ScriptingObjectPtr value,
                                               ScriptingExceptionPtr* exception)
{
    // Cleared before the helper test, so that the early return leaves no stale exception in a
    // variable the caller reuses.
    if (exception)
        *exception = nullptr;
    if (!table.setupCoroutine_InvokeMember)
        return nullptr;
    ScriptingInvocation invocation(table.setupCoroutine_InvokeMember);
    invocation.AddObject(target);
    invocation.AddString(methodName);
    invocation.AddObject(value);
    // A local catches the exception because the caller may pass null for its own.
    ScriptingExceptionPtr thrown = nullptr;
    ScriptingObjectPtr result = invocation.InvokeCatching(&thrown);
    if (exception)
        *exception = thrown;
    return result;
}
