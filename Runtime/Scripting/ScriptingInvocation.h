#pragma once
// ScriptingInvocation: one call of a managed method with up to ten
// arguments, the only way the engine calls into script code. See
// ScriptingInvocationNoArgs for results, exceptions and threads.
//
//   ScriptingInvocation invocation(klass, "OnHit");
//   invocation.object = scriptInstance;
//   invocation.AddInt(damage);
//   invocation.objectInstanceIDContextForException = behaviour->GetInstanceID();
//   invocation.Invoke();

#include "Runtime/Scripting/ScriptingArguments.h"
#include "Runtime/Scripting/ScriptingInvocationNoArgs.h"

class ScriptingInvocation : public ScriptingInvocationNoArgs
{
public:
    ScriptingInvocation() = default;
    explicit ScriptingInvocation(ScriptingMethod invokedMethod) : ScriptingInvocationNoArgs(invokedMethod) {}
    // The method found by name (any argument count, base classes included) in
    // the class found in the loaded assemblies; the null method when either
    // is missing. Nothing is logged.
    ScriptingInvocation(const char* assemblyName, const char* nameSpace, const char* className,
                        const char* methodName);
    ScriptingInvocation(ScriptingClass* klass, const char* methodName);

    ScriptingObjectPtr InvokeCatching(ScriptingExceptionPtr* exception) override;
    // The base check, and as many arguments as the method has parameters.
    bool Check() const override;
    // Lowers the argument count to the method's parameter count when larger.
    void AdjustArgumentCount();
    ScriptingObjectPtr InvokeImpl(ScriptingExceptionPtr* exception);

    void AddBoolean(bool value) { arguments.AddBoolean(value); }
    void AddInt(int32_t value) { arguments.AddInt(value); }
    void AddFloat(float value) { arguments.AddFloat(value); }
    void AddString(const char* utf8) { arguments.AddString(utf8); }
    void AddObject(ScriptingObjectPtr value) { arguments.AddObject(value); }
    void AddStruct(void* value) { arguments.AddStruct(value); }
    void AddArray(ScriptingArrayPtr value) { arguments.AddArray(value); }

    ScriptingArguments arguments;
};
