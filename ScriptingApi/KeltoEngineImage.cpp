#include "ScriptingApi/KeltoEngineImage.h"

#include "Platform/Aotrun/Aotrun.h"
#include "ScriptingApi/ScriptingApiClasses.h"

#include <mutex>

void RegisterKeltoEngineImage()
{
    static std::once_flag s_Once;
    std::call_once(s_Once, [] { aotrun_add_image("KeltoEngine", &RegisterScriptingApiClasses); });
}
