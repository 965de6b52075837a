#pragma once
// The rendering API tests' engine on a recording null device: graphics caps,
// the device, the engine's classes (StartRenderingApiEngine, with
// moreClasses) and the built-in textures. Once per process, main thread;
// the device lives as long as the process.
#include "ScriptingApi/Rendering/Tests/RenderingTestStartup.h"

#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/Testing/RecordingNullGfxDevice.h"
#include "Runtime/Textures/BuiltinTextures.h"

inline RecordingNullGfxDevice* StartRenderingApiEngineOnNullDevice(void (*moreClasses)() = nullptr)
{
    InitGraphicsCaps();
    auto* device = new RecordingNullGfxDevice();
    device->SetRenderer(kGfxRendererNull);
    SetGfxDevice(device);
    StartRenderingApiEngine(moreClasses);
    InitBuiltinTextures();
    return device;
}
