// Internal calls of KeltoEngine.iPhone: the device generation code.
#include "Runtime/Scripting/Bindings/InternalCallRegistrations.h"
#include "Runtime/Scripting/ScriptingStartup.h"

#include "Runtime/PlatformServices/DeviceServices.h"

#include <cstdint>

namespace
{
int32_t IPhone_Get_Custom_PropGeneration() { return GetDeviceGeneration(); }
} // namespace

KELTO_REGISTER_ICALL(iPhone, get_generation, IPhone_Get_Custom_PropGeneration)
