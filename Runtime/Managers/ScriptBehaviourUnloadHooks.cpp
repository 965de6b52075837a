/*
 * Keeps a copy of the hook table and a separate flag, so a table of null entries still differs
 * from no table.
 */
#include "Runtime/Managers/ScriptBehaviourUnloadHooks.h"

namespace
{
ScriptBehaviourUnloadHooks s_Hooks{};
bool s_HasHooks = false;
} // namespace

void SetScriptBehaviourUnloadHooks(const ScriptBehaviourUnloadHooks* hooks)
{
    s_HasHooks = hooks != nullptr;
    s_Hooks = hooks ? *hooks : ScriptBehaviourUnloadHooks{};
}

const ScriptBehaviourUnloadHooks* GetScriptBehaviourUnloadHooks() { return s_HasHooks ? &s_Hooks : nullptr; }
