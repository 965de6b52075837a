// Each member resolves its internal call once, by full signature.
#include "ScriptingApi/Core/SystemInfo.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace KeltoEngine
{
namespace
{
using SystemInfoText = System::String* (*)();
using SystemInfoNumber = int32_t (*)();
} // namespace

Aotrun::Ref<System::String> SystemInfo::get_operatingSystem()
{
    return KELTO_ICALL(SystemInfoText, "KeltoEngine.SystemInfo::get_operatingSystem()")();
}

int32_t SystemInfo::get_systemMemorySize()
{
    return KELTO_ICALL(SystemInfoNumber, "KeltoEngine.SystemInfo::get_systemMemorySize()")();
}

int32_t SystemInfo::get_graphicsMemorySize()
{
    return KELTO_ICALL(SystemInfoNumber, "KeltoEngine.SystemInfo::get_graphicsMemorySize()")();
}

Aotrun::Ref<System::String> SystemInfo::get_deviceModel()
{
    return KELTO_ICALL(SystemInfoText, "KeltoEngine.SystemInfo::get_deviceModel()")();
}
} // namespace KeltoEngine

// A C# static class: abstract and sealed.
KELTO_REGISTER_CLASS(KeltoEngine::SystemInfo, "KeltoEngine", "KeltoEngine", "SystemInfo")
{
    c.Abstract().Sealed();
}
