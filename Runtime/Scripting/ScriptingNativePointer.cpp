#include "Runtime/Scripting/ScriptingNativePointer.h"

#include "Runtime/Scripting/ScriptingRuntime.h"

void** GetScriptingNativePointerField(ScriptingObjectPtr object)
{
    if (!object)
        return nullptr;
    ScriptingField* field = GetScriptingClassFieldByName(GetScriptingObjectClass(object), "m_Ptr");
    if (!field)
        return nullptr;
    return reinterpret_cast<void**>(reinterpret_cast<char*>(object) + GetScriptingFieldOffset(field));
}

void* GetScriptingNativePointer(ScriptingObjectPtr object)
{
    void** field = GetScriptingNativePointerField(object);
    return field ? *field : nullptr;
}
