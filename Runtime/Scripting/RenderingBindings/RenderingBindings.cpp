/*
 * Registers the rendering internal calls group by group and keeps a list of their names. Each
 * group's register function passes through RegisterRenderingCall, which adds the name to the list
 * here, so the list is complete only after RegisterRenderingInternalCalls has run. The helpers
 * between them find engine classes, create arrays of them and wrap native objects for the binding
 * files.
 */
#include "Runtime/Scripting/RenderingBindings/RenderingBindings.h"

#include "Runtime/Scripting/RenderingBindings/RenderingBindings_Local.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include <cstring>
#include <vector>

namespace
{
// A function-local static, so the list exists by the first registration, whenever that comes.
std::vector<const char*>& RenderingCallNames()
{
    static std::vector<const char*> s_Names;
    return s_Names;
}
} // namespace

// Stores the pointer and not a copy, so the name must stay alive, as the string literals of the
// binding files do. Names are compared by text, since equal literals may have different addresses.
void NoteRenderingInternalCall(const char* name)
{
    std::vector<const char*>& names = RenderingCallNames();
    for (const char* known : names)
        if (std::strcmp(known, name) == 0)
            return;
    names.push_back(name);
}

ScriptingClass* RenderingEngineClass(const char* name)
{
    const ScriptingManager* manager = GetScriptingManager();
    return manager ? manager->FindScriptingClass("KeltoEngine.dll", "KeltoEngine", name) : nullptr;
}

ScriptingArrayPtr NewEngineValueArray(const char* className, int32_t elementSize, int32_t count)
{
    return CreateScriptingArray(RenderingEngineClass(className), elementSize, count);
}

ScriptingObjectPtr WrapperOrNull(Object* object) { return object ? GetOrCreateScriptingWrapper(object) : nullptr; }

void RegisterRenderingInternalCalls()
{
    RegisterCameraBindings();
    RegisterMeshBindings();
    RegisterMaterialBindings();
    RegisterTextureBindings();
    RegisterSpriteTextBindings();
    RegisterTextGeneratorBindings();
    RegisterGUIElementBindings();
    RegisterGradientBindings();
}

// The returned pointer is the vector's own storage; a later registration may move it.
const char* const* GetRenderingInternalCallNames(int32_t& count)
{
    count = static_cast<int32_t>(RenderingCallNames().size());
    return RenderingCallNames().data();
}
