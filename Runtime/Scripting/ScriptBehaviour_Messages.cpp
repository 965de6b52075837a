// ScriptBehaviour's calls by method: one optional argument converted to the
// parameter's type, engine message delivery, and the supported-message mask.
#include "Runtime/Scripting/ScriptBehaviour.h"

#include "Runtime/Scripting/ScriptAssetCache.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include "Platform/Aotrun/Runtime.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Objects/IPhysics.h"
#include "Runtime/Objects/ModuleInterfaces.h"
#include "Runtime/Objects/MessageHandlerTable.h"
#include "Runtime/Objects/MessageIdentifier.h"

#include <cstdint>
#include <string>

namespace
{
// ECMA-335 element kinds the argument conversion knows.
constexpr int kElementI4 = 8;
constexpr int kElementR4 = 12;
constexpr int kElementR8 = 13;
constexpr int kElementString = 14;
constexpr int kElementValueType = 17;
constexpr int kElementClass = 18;
constexpr int kElementObject = 28;

// The converted single argument of a call; value types by address.
struct CallArgument
{
    // What goes to the invocation: the address inside the argument's box, the address of i4, r4 or
    // r8 below, or the reference itself. Since it may point into this very struct, a filled
    // CallArgument must not be copied or moved, and must outlive the invocation that uses it.
    void* pointer = nullptr;
    int32_t i4 = 0;
    float r4 = 0.0f;
    double r8 = 0.0;
    ScriptingObjectPtr object = nullptr;
};

// Gives 0 for reference types and for an object without a class, so any other result means the
// object is a box whose value can be read.
int ElementKindOfObject(ScriptingObjectPtr object)
{
    ScriptingClass* klass = GetScriptingObjectClass(object);
    return klass && ScriptingClassIsValueType(klass) ? GetScriptingTypeKind(GetScriptingClassType(klass)) : 0;
}

void* BoxedValue(ScriptingObjectPtr box) { return Aotrun::UnboxAddress(box, GetScriptingObjectClass(box)); }

// Builds the argument for a parameter of element kind `kind` and class
// `parameterClass`; false when the argument does not fit.
bool BuildArgument(ScriptingObjectPtr argument, int kind, ScriptingClass* parameterClass, CallArgument& out)
{
    ScriptingClass* argumentClass = GetScriptingObjectClass(argument);
    // The primitive kinds, boolean (2) to double (13). An exact match is passed straight from the
    // box; otherwise only int, float and double convert into one another, so an int offered to a
    // boolean or long parameter is turned down.
    if (kind >= 2 && kind <= 13)
    {
        const int given = ElementKindOfObject(argument);
        if (given == kind)
        {
            out.pointer = BoxedValue(argument);
            return true;
        }
        const void* value = given ? BoxedValue(argument) : nullptr;
        // Int 3 for a double parameter becomes 3.0 in out.r8, and the pointer leads to that field
        // rather than to the box, whose four bytes would be misread as a double.
        if (kind == kElementR8 && (given == kElementR4 || given == kElementI4))
        {
            out.r8 = given == kElementR4 ? static_cast<double>(*static_cast<const float*>(value))
                                         : static_cast<double>(*static_cast<const int32_t*>(value));
            out.pointer = &out.r8;
            return true;
        }
        if (kind == kElementR4 && (given == kElementR8 || given == kElementI4))
        {
            out.r4 = given == kElementR8 ? static_cast<float>(*static_cast<const double*>(value))
                                         : static_cast<float>(*static_cast<const int32_t*>(value));
            out.pointer = &out.r4;
            return true;
        }
        if (kind == kElementI4 && (given == kElementR4 || given == kElementR8))
        {
            // Both sources are widened to double, which holds the two bounds exactly. 2.9 gives 2
            // and -2.9 gives -2; 3000000000.0 lies outside and gives INT32_MIN, as does NaN, which
            // fails both comparisons. Without the test the cast would be undefined for such
            // values.
            const double source = given == kElementR4 ? static_cast<double>(*static_cast<const float*>(value))
                                                      : *static_cast<const double*>(value);
            // Truncation toward zero; out of range gives C#'s unchecked result.
            out.i4 = source > -2147483649.0 && source < 2147483648.0 ? static_cast<int32_t>(source) : INT32_MIN;
            out.pointer = &out.i4;
            return true;
        }
        return false;
    }
    switch (kind)
    {
    case kElementString:
    {
        ScriptingManager* manager = GetScriptingManager();
        if (!manager || argumentClass != manager->GetCommonClasses().systemString)
            return false;
        out.object = argument;
        out.pointer = out.object;
        return true;
    }
    case kElementObject:
        out.object = argument;
        out.pointer = out.object;
        return true;
    case kElementValueType:
        // The classes must be identical, since the callee reads the bytes at this address with the
        // layout of its own parameter type.
        if (argumentClass != parameterClass)
            return false;
        out.pointer = BoxedValue(argument);
        return true;
    case kElementClass:
        if (!ScriptingClassIsSubclassOf(argumentClass, parameterClass))
            return false;
        out.object = argument;
        out.pointer = out.object;
        return true;
    default:
        return false;
    }
}

const char* MethodNameOf(ScriptingMethod method)
{
    const char* name = GetScriptingMethodName(method);
    return name ? name : "";
}
} // namespace

// Picks the route by parameter count: with none, a given argument is dropped; with one, it is
// converted here or else the call goes late-bound; other combinations are logged as a mismatch. An
// exception goes to the caller through *exception and is not logged here. A null result alone says
// little: a missing instance and a mismatched count both give it with *exception null.
ScriptingObjectPtr ScriptBehaviour::CallMethod(ScriptingMethod method, ScriptingObjectPtr argument,
                                               ScriptingExceptionPtr* exception)
{
    *exception = nullptr;
    ScriptingObjectPtr instance = GetInstance();
    if (method.IsNull() || !instance)
        return nullptr;
    const int32_t count = GetScriptingMethodParamCount(method);
    if (count == 0)
    {
        ScriptingInvocationNoArgs invocation(method);
        invocation.object = instance;
        // Off because the exception is handed to the caller; CallMethodOrCoroutine logs it there,
        // and logging here too would report it twice.
        invocation.logException = false;
        invocation.objectInstanceIDContextForException = GetInstanceID();
        return invocation.InvokeCatching(exception);
    }
    if (argument && count == 1)
    {
        ScriptingType* parameterType = GetScriptingMethodParamType(method, 0);
        CallArgument built;
        if (BuildArgument(argument, GetScriptingTypeKind(parameterType), ScriptingClassFromType(parameterType), built))
        {
            ScriptingInvocation invocation(method);
            invocation.object = instance;
            invocation.logException = false;
            invocation.objectInstanceIDContextForException = GetInstanceID();
            // Values by address, references as themselves: the list entry is
            // the pointer either way.
            invocation.AddStruct(built.pointer);
            return invocation.InvokeCatching(exception);
        }
        // The managed side converts late-bound what the engine cannot.
        ScriptingManager* manager = GetScriptingManager();
        const ScriptingMethod invokeMember =
            manager ? manager->GetCommonClasses().setupCoroutine_InvokeMember : ScriptingMethod{};
        if (invokeMember.IsNull())
            return nullptr;
        ScriptingInvocation invocation(invokeMember);
        invocation.logException = false;
        invocation.objectInstanceIDContextForException = GetInstanceID();
        invocation.AddObject(instance);
        invocation.AddString(MethodNameOf(method));
        invocation.AddObject(argument);
        return invocation.InvokeCatching(exception);
    }
    // Reached with no argument for a method that has parameters, or with one for a method that has
    // two or more. A method of 2 parameters given one argument reports "with 1 parameter but the
    // function requires 2".
    const std::string head =
        FormatString("Failed to call function %s of class %s\n", MethodNameOf(method), GetScriptClassName().c_str());
    if (argument)
        ErrorStringObject(head + FormatString("Calling function %s with 1 parameter but the function requires %d.",
                                             MethodNameOf(method), count),
                          GetInstanceID());
    else
        ErrorStringObject(head + FormatString("Calling function %s with no parameters but the function requires %d.",
                                             MethodNameOf(method), count),
                          GetInstanceID());
    return nullptr;
}

Coroutine* ScriptBehaviour::CallMethodOrCoroutine(ScriptingMethod method, ScriptingObjectPtr argument)
{
    // Read before the call: the script may destroy this behaviour.
    const int32_t instanceID = GetInstanceID();
    ScriptingObjectPtr instance = GetInstance();
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = CallMethod(method, argument, &exception);
    if (exception)
    {
        LogScriptingException(exception, instanceID, nullptr);
        return nullptr;
    }
    // After the call `this` may be freed memory, so it is only compared, not used, until the
    // managed object is seen to still point back at it. Without this test TryStartCoroutine could
    // run on a dead behaviour.
    if (!result || !instance || GetCachedPtrFromScriptingObject(instance) != this)
        return nullptr;
    return TryStartCoroutine(method, result);
}

Coroutine* ScriptBehaviour::TryStartCoroutine(ScriptingMethod method, ScriptingObjectPtr result)
{
    ScriptingManager* manager = GetScriptingManager();
    ScriptingClass* enumerator = manager ? manager->GetCommonClasses().iEnumerator : nullptr;
    ScriptingClass* returned = ScriptingClassFromType(GetScriptingMethodReturnType(method));
    // The declared return type decides, not the class of the result: a method declared to return
    // object starts nothing even if it hands back an enumerator. Testing enumerator for null first
    // keeps two null classes from passing as equal.
    if (!enumerator || returned != enumerator)
        return nullptr;
    return CreateCoroutine(result, method);
}

// For calls whose result does not matter: the invocation logs the exception itself, the caller
// learns only whether there was one, and a returned enumerator is dropped without starting a
// coroutine.
bool ScriptBehaviour::CallMethodNoArgs(ScriptingMethod method)
{
    ScriptingInvocationNoArgs invocation(method);
    invocation.object = GetInstance();
    invocation.logException = true;
    invocation.objectInstanceIDContextForException = GetInstanceID();
    invocation.Invoke();
    return invocation.lastException == nullptr;
}

ScriptingMethod ScriptBehaviour::FindMethod(const char* name) const
{
    ScriptingObjectPtr instance = GetInstance();
    if (!instance || !name)
        return ScriptingMethod{};
    ScriptingClass* klass = GetScriptingObjectClass(instance);
    // The cache answers only if it belongs to the instance's own class; otherwise its methods
    // could be those of another class, so the class is searched directly.
    if (m_Cache && m_Cache->GetClass() == klass)
        return m_Cache->SearchMethod(name);
    return FindScriptingMethodWithFlags(klass, name, -1, kScriptingSearchInstanceOnly);
}

bool ScriptBehaviour::CanHandleMessage(Object* receiver, int32_t messageIndex, MessageData&)
{
    // The cast is unchecked, so receiver must be a ScriptBehaviour. The enabled state plays no
    // part here: a disabled behaviour with the method answers true, and HandleMessage decides
    // whether to drop the message.
    const ScriptBehaviour* behaviour = static_cast<const ScriptBehaviour*>(receiver);
    return behaviour->m_Cache && behaviour->GetInstance() &&
           !behaviour->m_Cache->GetMessageMethod(messageIndex).IsNull();
}

void ScriptBehaviour::HandleMessage(Object* receiver, int32_t messageIndex, MessageData& data)
{
    ScriptBehaviour* behaviour = static_cast<ScriptBehaviour*>(receiver);
    ScriptingObjectPtr instance = behaviour->GetInstance();
    if (!instance || !behaviour->m_Cache)
        return;
    const ScriptingMethod method = behaviour->m_Cache->GetMessageMethod(messageIndex);
    if (method.IsNull())
        return;
    const MessageIdentifier& message = GetMessageIdentifierByIndex(messageIndex);
    if (!behaviour->GetEnabled() && (message.options & MessageIdentifier::kDontSendToDisabled) != 0)
        return;

    ScriptingInvocation invocation(method);
    invocation.object = instance;
    invocation.objectInstanceIDContextForException = behaviour->GetInstanceID();
    // The argument follows the message's type, not the handler's signature, so the two may differ
    // in count, as when a parameterless handler gets an int message; the count is adjusted before
    // Invoke.
    switch (data.type)
    {
    case kMessageParameterNone:
        break;
    case kMessageParameterInt:
        invocation.AddInt(data.GetInt());
        break;
    case kMessageParameterBool:
        invocation.AddBoolean(data.GetBool());
        break;
    case kMessageParameterFloat:
        invocation.AddFloat(data.GetFloat());
        break;
    case kMessageParameterScriptObject:
    {
        ScriptingObjectPtr object = data.scriptObject;
        ScriptingClass* parameter = GetScriptingMethodParamCount(method) > 0
                                        ? ScriptingClassFromType(GetScriptingMethodParamType(method, 0))
                                        : nullptr;
        // A null object or a handler without parameters passes unchecked. Otherwise a mismatch
        // ends delivery with an error, since the handler would treat the object as a class it is
        // not.
        if (object && parameter && !ScriptingClassIsSubclassOf(GetScriptingObjectClass(object), parameter))
        {
            ErrorStringObject(FormatString("%s couldn't be called because the expected parameter %s doesn't match %s.",
                                           MethodNameOf(method), GetScriptingClassName(parameter),
                                           GetScriptingClassName(GetScriptingObjectClass(object))),
                              behaviour->GetInstanceID());
            return;
        }
        invocation.AddObject(object);
        break;
    }
    case kMessageParameterCollision:
    {
        // The physics module makes the managed collision; without it the
        // message carries none.
        IPhysics* physics = GetPhysicsModule();
        invocation.AddObject(physics ? physics->ConvertCollision(reinterpret_cast<void*>(data.data)) : nullptr);
        break;
    }
    case kMessageParameterCollision2D:
        invocation.AddObject(nullptr);
        break;
    default:
        // Every other type is taken to carry an engine object, so a new message type with other
        // data needs its own case above.
        invocation.AddObject(GetOrCreateScriptingWrapper(data.GetObject()));
        break;
    }
    invocation.AdjustArgumentCount();
    ScriptingObjectPtr result = invocation.Invoke();
    // The handler may have destroyed the behaviour; as in CallMethodOrCoroutine, the pointer is
    // compared before it is used.
    if (result && !invocation.lastException && GetCachedPtrFromScriptingObject(instance) == behaviour)
        behaviour->TryStartCoroutine(method, result);
}

uint32_t ScriptBehaviour::GetSupportedMessages()
{
    if (!GetInstance() || !m_Cache)
        return 0;
    const MessageHandlerTable* table = GetMessageHandlerTable();
    if (!table)
        return 0;
    // A name the table does not know gives a negative index, which must be stopped before it
    // reaches GetMessageMethod.
    auto has = [&](const char* name) {
        const int32_t index = table->GetMessageIndex(name);
        return index >= 0 && !m_Cache->GetMessageMethod(index).IsNull();
    };
    // A bit stands for one message or a group of them, and one handler of a group is enough to set
    // it: a class with OnCollisionExit and OnAnimatorIK gets 2 + 128 = 130.
    uint32_t mask = 0;
    if (has("OnCollisionStay"))
        mask |= 1;
    if (has("OnCollisionEnter") || has("OnCollisionExit"))
        mask |= 2;
    if (has("OnWillRenderObject"))
        mask |= 16;
    if (has("OnAnimatorMove"))
        mask |= 64;
    if (has("OnAnimatorIK"))
        mask |= 128;
    if (has("OnCollisionEnter2D") || has("OnCollisionExit2D") || has("OnCollisionStay2D"))
        mask |= 256;
    return mask;
}
