// Internal calls of KeltoEngine.SystemInfo: the device profile's answers and
// the graphics device's video memory.
#include "Runtime/Scripting/Bindings/InternalCallRegistrations.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingStartup.h"

#include "Runtime/PlatformServices/DeviceServices.h"

#include "Runtime/GraphicsDevice/GraphicsCaps.h"

namespace
{
// The text comes from the device profile as a native string, and only the conversion to a managed
// one is done here. The device model works the same way.
ScriptingStringPtr SystemInfo_CUSTOM_get_operatingSystem()
{
    return CreateScriptingString(GetOperatingSystem());
}

int32_t SystemInfo_CUSTOM_get_systemMemorySize() { return GetPhysicalMemoryMB(); }

// Truncated toward zero; a figure no int can hold answers 0 rather than an
// undefined conversion.
int32_t SystemInfo_CUSTOM_get_graphicsMemorySize()
{
    const float megabytes = g_GraphicsCaps.videoMemoryMB;
    // The negated form also catches NaN, for which both comparisons are false. The upper bound is
    // 2 to the power 31 exactly; the largest float below it is 2147483520, which still fits an
    // int32_t.
    if (!(megabytes > -2147483648.0f && megabytes < 2147483648.0f))
        return 0;
    // For example, 1023.9 becomes 1023.
    return static_cast<int32_t>(megabytes);
}

ScriptingStringPtr SystemInfo_CUSTOM_get_deviceModel() { return CreateScriptingString(GetDeviceModel()); }
} // namespace

// Outside the unnamed namespace, so start-up code in another source file can call it; the handler
// itself is reached only through the pointer passed on here.
void Register_KeltoEngine_SystemInfo_get_operatingSystem()
{
    RegisterInternalCall("KeltoEngine.SystemInfo::get_operatingSystem", &SystemInfo_CUSTOM_get_operatingSystem);
}

void Register_KeltoEngine_SystemInfo_get_systemMemorySize()
{
    RegisterInternalCall("KeltoEngine.SystemInfo::get_systemMemorySize", &SystemInfo_CUSTOM_get_systemMemorySize);
}

void Register_KeltoEngine_SystemInfo_get_graphicsMemorySize()
{
    RegisterInternalCall("KeltoEngine.SystemInfo::get_graphicsMemorySize", &SystemInfo_CUSTOM_get_graphicsMemorySize);
}

void Register_KeltoEngine_SystemInfo_get_deviceModel()
{
    RegisterInternalCall("KeltoEngine.SystemInfo::get_deviceModel", &SystemInfo_CUSTOM_get_deviceModel);
}
