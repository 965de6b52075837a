// Internal calls of KeltoEngine.ScriptableObject: instances made by class
// name, by type, and the engine object of an instance made with `new`.
#include "Runtime/Scripting/Bindings/InternalCallRegistrations.h"
#include "Runtime/Scripting/ScriptableObjectCreation.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingStartup.h"

namespace
{
// Takes an instance that scripts have already made and hands it on for its engine object. The two
// calls below work the other way round: they make the instance themselves and return it.
void ScriptableObject_CUSTOM_Internal_CreateScriptableObject(ScriptingObjectPtr self)
{
    AttachScriptableObject(self);
}

ScriptingObjectPtr ScriptableObject_CUSTOM_CreateInstance(ScriptingStringPtr className)
{
    // The name is converted to native text first, since the creation code looks the class up by a
    // C++ string.
    return CreateScriptableObjectFromName(ScriptingStringToCppString(className));
}

ScriptingObjectPtr ScriptableObject_CUSTOM_CreateInstanceFromType(ScriptingObjectPtr type)
{
    return CreateScriptableObjectFromType(type);
}
} // namespace

void Register_KeltoEngine_ScriptableObject_Internal_CreateScriptableObject()
{
    // The name is plain text, so the compiler cannot check it against the managed declaration: a
    // rename on either side has to be made on both.
    RegisterInternalCall("KeltoEngine.ScriptableObject::Internal_CreateScriptableObject",
                         &ScriptableObject_CUSTOM_Internal_CreateScriptableObject);
}

void Register_KeltoEngine_ScriptableObject_CreateInstance()
{
    RegisterInternalCall("KeltoEngine.ScriptableObject::CreateInstance", &ScriptableObject_CUSTOM_CreateInstance);
}

void Register_KeltoEngine_ScriptableObject_CreateInstanceFromType()
{
    RegisterInternalCall("KeltoEngine.ScriptableObject::CreateInstanceFromType",
                         &ScriptableObject_CUSTOM_CreateInstanceFromType);
}
