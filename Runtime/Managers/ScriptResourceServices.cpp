/*
 * Holds the resource service table by value; setting replaces every entry, including those left
 * null.
 */
#include "Runtime/Managers/ScriptResourceServices.h"

namespace
{
ScriptResourceServices s_ScriptResourceServices;
} // namespace

const ScriptResourceServices& GetScriptResourceServices() { return s_ScriptResourceServices; }

void SetScriptResourceServices(const ScriptResourceServices& services) { s_ScriptResourceServices = services; }
