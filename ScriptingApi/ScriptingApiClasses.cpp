#include "ScriptingApi/ScriptingApiClasses.h"

#include "ScriptingApi/Core/Random.h"
#include "ScriptingApi/Core/Time.h"

void RegisterScriptingApiClasses()
{
    // Core
    KeltoEngine::Random::GetClass();
    KeltoEngine::Time::GetClass();
}
