#pragma once
// KeltoEngine.SystemInfo: facts about the device - its system, memory,
// graphics memory and model - each an internal call into the device
// profile and the graphics capabilities.
//
// Thread: main thread.

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace KeltoEngine
{
class SystemInfo : public System::Object
{
    KELTO_MANAGED_CLASS(SystemInfo, System::Object)

    // "<system name> <system version>".
    KELTO_METHOD(public_static, Aotrun::Ref<System::String>, get_operatingSystem, ());
    // Physical memory in MiB (0 when unknown).
    KELTO_METHOD(public_static, int32_t, get_systemMemorySize, ());
    // The graphics device's video memory in MiB, truncated.
    KELTO_METHOD(public_static, int32_t, get_graphicsMemorySize, ());
    // The hardware model identifier.
    KELTO_METHOD(public_static, Aotrun::Ref<System::String>, get_deviceModel, ());
};
} // namespace KeltoEngine
