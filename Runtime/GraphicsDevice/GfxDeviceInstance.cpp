/*
 * Keeps one borrowed pointer; installing a device overwrites it and deletes nothing.
 */
#include "Runtime/GraphicsDevice/GfxDeviceInstance.h"

namespace
{
GfxDevice* s_Device = nullptr;
} // namespace

GfxDevice* GetGfxDevice() { return s_Device; }
bool IsGfxDeviceCreated() { return s_Device != nullptr; }
void SetGfxDevice(GfxDevice* device) { s_Device = device; }
