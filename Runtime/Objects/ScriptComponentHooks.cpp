/*
 * Holds the process's own copy of the hook table and answers questions about script components
 * through it. Each helper tests the one entry it is about to call, so a partly filled table works
 * as well as an empty one.
 */
#include "Runtime/Objects/ScriptComponentHooks.h"

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/Component.h"

namespace
{
ScriptComponentHooks s_ScriptHooks{};
} // namespace

void SetScriptComponentHooks(const ScriptComponentHooks* hooks) { s_ScriptHooks = hooks ? *hooks : ScriptComponentHooks{}; }

const ScriptComponentHooks& GetScriptComponentHooks() { return s_ScriptHooks; }

ScriptingClass* GetComponentScriptClass(Kelto::Component& component)
{
    if (component.GetClassID() != ClassID::ScriptBehaviour || !s_ScriptHooks.getScriptClass)
        return nullptr;
    return s_ScriptHooks.getScriptClass(component);
}

System::Object* GetComponentScriptInstance(Kelto::Component& component)
{
    if (component.GetClassID() != ClassID::ScriptBehaviour || !s_ScriptHooks.getScriptInstance)
        return nullptr;
    return s_ScriptHooks.getScriptInstance(component);
}

bool ScriptClassIsSubclassOf(ScriptingClass* klass, ScriptingClass* base)
{
    if (!klass || !base)
        return false;
    // Settled before the hook is asked, so a class matches itself even with an empty table.
    if (klass == base)
        return true;
    return s_ScriptHooks.isSubclassOf && s_ScriptHooks.isSubclassOf(klass, base);
}
