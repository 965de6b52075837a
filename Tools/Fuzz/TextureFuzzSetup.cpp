/*
 * Brings the engine state up in a fixed order (object model, capability record, device) and
 * returns the heap-allocated device after making it current.
 */
#include "Tools/Fuzz/TextureFuzzSetup.h"

#include "Runtime/Textures/Testing/TextureTestSupport.h"

#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/Testing/RecordingNullGfxDevice.h"


RecordingNullGfxDevice* StartTextureFuzzing()
{
    StartTextureTestObjectModel();
    InitGraphicsCaps();
    auto* device = new RecordingNullGfxDevice();
    SetGfxDevice(device);
    return device;
}
