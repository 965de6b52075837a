// The rules a script class's methods must follow to be called by the engine.
#include "Runtime/Scripting/ScriptAssetCache.h"

#include "Runtime/Scripting/ScriptAssetCache_Local.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Objects/Object.h"

#include "Runtime/Core/Log/Log.h"

#include <initializer_list>
#include <string>

namespace
{
constexpr const char* kScriptCacheSourceFile = "Runtime/Scripting/ScriptAssetCache";
constexpr int kScriptCacheLogMode = kModeScriptCacheError | kModeLog; // 0x804

// The caller passes its own __LINE__, so the entry names the check that refused the method and not
// this helper.
void LogScriptError(const std::string& text, int line, int32_t contextInstanceID, int32_t managerInstanceID)
{
    LogMessage(text.c_str(), 0, kScriptCacheSourceFile, line, kScriptCacheLogMode, contextInstanceID,
               managerInstanceID);
}

// A null name becomes an empty string: building a std::string from a null pointer is undefined,
// and the error texts below concatenate the result directly.
std::string PlainClassName(ScriptingClass* klass)
{
    const char* name = GetScriptingClassName(klass);
    return name ? name : "";
}

std::string MethodName(ScriptingMethod method)
{
    const char* name = GetScriptingMethodName(method);
    return name ? name : "";
}

ScriptingClass* ParameterClass(ScriptingMethod method, int32_t index)
{
    return ScriptingClassFromType(GetScriptingMethodParamType(method, index));
}

// Compares for the exact IEnumerator class, so a method declared to return a type that implements
// it does not count as a coroutine. Without a manager the class is unknown and every method counts
// as a plain one.
bool ReturnsEnumerator(const ScriptMethodCheck& check, ScriptingMethod method)
{
    ScriptingClass* returned = ScriptingClassFromType(GetScriptingMethodReturnType(method));
    ScriptingClass* enumerator = check.manager ? check.manager->GetCommonClasses().iEnumerator : nullptr;
    return returned && enumerator && returned == enumerator;
}

bool ValidateAgainst(const ScriptMethodCheck& check, ScriptingMethod method,
                     std::initializer_list<ScriptingClass*> expected)
{
    return ValidateMethodParameters(method, check.klass, expected.begin(), static_cast<int32_t>(expected.size()),
                                    check.context);
}

// Whether a message method's one parameter, of class parameter, can take the
// message's argument.
bool AcceptsMessageArgument(const ScriptMethodCheck& check, ScriptingClass* parameter, const MessageIdentifier& message)
{
    // Without the common classes there is nothing to compare with, so even a
    // kMessageParameterScriptObject message, which otherwise takes any parameter, is refused.
    if (!check.manager)
        return false;
    const CommonScriptingClasses& common = check.manager->GetCommonClasses();
    const int32_t kind = message.parameterType;
    if (message.scriptParameterClass && parameter &&
        parameter == check.manager->GetEngineScriptingClass(message.scriptParameterClass, "KeltoEngine", true))
        return true;
    if (parameter && parameter == common.systemObject)
        return true;
    // Apart from kMessageParameterScriptObject, these cases need the exact class: a message of
    // kind kMessageParameterFloat refuses an int parameter, since nothing here allows for a
    // conversion.
    switch (kind)
    {
    case kMessageParameterCollision2D:
        return parameter && parameter == common.collision2D;
    case kMessageParameterCollision:
        return parameter && parameter == common.collision;
    case kMessageParameterScriptObject:
        return true;
    case kMessageParameterBool:
        return parameter && parameter == common.boolean;
    case kMessageParameterInt:
        return parameter && parameter == common.int32;
    case kMessageParameterFloat:
        return parameter && parameter == common.floatSingle;
    default:
        break;
    }
    // Any other kind in range is read as an engine class ID, and the parameter's own class ID is
    // tested against it. A negative ID is refused before IsDerivedFrom is asked.
    if (kind >= 0 && kind < GetDerivationClassCount() && parameter)
    {
        const int32_t parameterClassID = check.manager->GetClassIDFromScriptingClass(parameter);
        return parameterClassID >= 0 && IsDerivedFrom(parameterClassID, kind);
    }
    return false;
}

// Serves only the error text. FindClassInfo filters out IDs that are in range but have no class;
// the result is empty when nothing names a type.
std::string ExpectedMessageTypeName(const MessageIdentifier& message)
{
    const int32_t kind = message.parameterType;
    if (kind == kMessageParameterCollision2D)
        return "Collision2D";
    if (kind == kMessageParameterCollision)
        return "Collision";
    if (kind >= 0 && kind < GetDerivationClassCount() && FindClassInfo(kind))
        return ClassIDToName(kind);
    return message.scriptParameterClass ? message.scriptParameterClass : "";
}
} // namespace

// Tests the count before any parameter is read, then stops at the first one that does not fit, so
// a refused method gives one log entry. With count 0 any parameterless method passes.
bool ValidateMethodParameters(ScriptingMethod method, ScriptingClass* klass, ScriptingClass* const* expected,
                              int32_t count, const Object* context)
{
    const ScriptingManager* manager = GetScriptingManager();
    const int32_t contextInstanceID = context ? context->GetInstanceID() : 0;
    const int32_t managerInstanceID = manager ? manager->GetInstanceID() : 0;
    if (GetScriptingMethodParamCount(method) != count)
    {
        LogScriptError("Script error (" + PlainClassName(klass) + "): " + MethodName(method) + ".\n" +
                           "The function must have exactly " + std::to_string(count) + " parameters.\n" +
                           "The function will be ignored.",
                       __LINE__, contextInstanceID, managerInstanceID);
        return false;
    }
    ScriptingClass* systemObject = manager ? manager->GetCommonClasses().systemObject : nullptr;
    for (int32_t i = 0; i < count; ++i)
    {
        ScriptingClass* parameter = ParameterClass(method, i);
        // The test runs from the expected class up to the declared one: a parameter of a base
        // class can hold the RenderTexture the engine passes, one of a derived class could not.
        // The null test comes first because systemObject is null without a manager, and an
        // unresolved parameter would otherwise match it.
        if (parameter && (parameter == systemObject || ScriptingClassIsSubclassOf(expected[i], parameter)))
            continue;
        std::string expectedNames;
        for (int32_t j = 0; j < count; ++j)
        {
            if (j > 0)
                expectedNames += " and ";
            expectedNames += PlainClassName(expected[j]);
        }
        LogScriptError("Script error(" + PlainClassName(klass) + "): " + MethodName(method) + ".\n" +
                           "The function parameters have to be of type: " + expectedNames + ".\n" +
                           "The function will be ignored.",
                       __LINE__, contextInstanceID, managerInstanceID);
        return false;
    }
    return true;
}

// Rules with a fixed parameter list are decided inside the switch and do not look at the return
// type. The three coroutine rules go on to the code after it, which wants no parameters and then
// weighs the return type.
bool AcceptFixedSlotMethod(const ScriptMethodCheck& check, ScriptingMethod method, ScriptSlotRule rule)
{
    const CommonScriptingClasses* common = check.manager ? &check.manager->GetCommonClasses() : nullptr;
    switch (rule)
    {
    case ScriptSlotRule::RenderImageParameters:
    {
        ScriptingClass* renderTexture = common ? common->renderTexture : nullptr;
        return ValidateAgainst(check, method, {renderTexture, renderTexture});
    }
    case ScriptSlotRule::SerializeNetworkViewParameters:
    {
        ScriptingClass* bitStream = common ? common->bitStream : nullptr;
        // Two signatures are valid, so the count picks the one to check. Every count but 1 goes to
        // the longer form, so a method with 0 or 3 parameters is refused with a text that asks for
        // exactly 2.
        if (GetScriptingMethodParamCount(method) == 1)
            return ValidateAgainst(check, method, {bitStream});
        return ValidateAgainst(check, method, {bitStream, common ? common->networkMessageInfo : nullptr});
    }
    case ScriptSlotRule::NetworkInstantiateParameters:
        return ValidateAgainst(check, method, {common ? common->networkMessageInfo : nullptr});
    case ScriptSlotRule::AudioFilterParameters:
        return ValidateAgainst(check, method, {common ? common->floatSingleArray : nullptr,
                                               common ? common->int32 : nullptr});
    default:
        break;
    }

    if (GetScriptingMethodParamCount(method) > 0)
    {
        LogScriptError("Script error (" + PlainClassName(check.klass) + "): " + MethodName(method) +
                           "() can not take parameters.",
                       __LINE__, check.contextInstanceID, check.managerInstanceID);
        return false;
    }
    // A plain method passes under all three rules, a coroutine only under CoroutineAllowed. An
    // IEnumerator Start is therefore turned down by a slot that forbids coroutines and can still
    // fill one of the same name that allows them.
    if (!ReturnsEnumerator(check, method) || rule == ScriptSlotRule::CoroutineAllowed)
        return true;
    if (rule == ScriptSlotRule::NoCoroutine)
        LogScriptError("Script error (" + PlainClassName(check.klass) + "): " + MethodName(method) +
                           "() can not be a coroutine.",
                       __LINE__, check.contextInstanceID, check.managerInstanceID);
    return false;
}

// A parameterless method is accepted for every message, even one that carries an argument; the
// later checks deal with one parameter or more.
bool AcceptMessageMethod(const ScriptMethodCheck& check, ScriptingMethod method, const MessageIdentifier& message)
{
    const int32_t parameterCount = GetScriptingMethodParamCount(method);
    if (parameterCount == 0)
        return true;
    const char* reason = nullptr;
    // Declared outside the branch because reason points into its buffer and is read after the
    // branch has ended.
    std::string typeReason;
    // Two or more parameters are refused first, so the type check reads parameter 0 of a method
    // that has exactly one.
    if (parameterCount >= 2)
        reason = "The message must have 0 or 1 parameters.\n";
    else if (message.parameterType == kMessageParameterNone)
        reason = "The message may not have any parameters.\n";
    else if (AcceptsMessageArgument(check, ParameterClass(method, 0), message))
        return true;
    else
    {
        typeReason = "This message parameter has to be of type: " + ExpectedMessageTypeName(message) + "\n";
        reason = typeReason.c_str();
    }
    LogScriptError(std::string("Script error: ") + message.name + "\n" + reason + "The message will be ignored.",
                   __LINE__, check.contextInstanceID, check.managerInstanceID);
    return false;
}
