// The device generation code of the running model, from the platform's
// model table (ShellKit/DeviceGeneration.h).
#include "Runtime/PlatformServices/DeviceServices.h"

#include "Platform/ShellKit/DeviceGeneration.h"

namespace
{
int s_DeviceGeneration = 0; // 0: not known yet
} // namespace

int DeviceGenerationFromModel(const std::string& model) { return ShellKit::DeviceGenerationFromModel(model); }

int GetDeviceGeneration()
{
    if (s_DeviceGeneration == 0)
        s_DeviceGeneration = DeviceGenerationFromModel(GetDeviceModel());
    return s_DeviceGeneration;
}

void ResetDeviceGenerationCache() { s_DeviceGeneration = 0; }
