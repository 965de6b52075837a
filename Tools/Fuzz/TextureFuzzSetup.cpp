#include "Tools/Fuzz/TextureFuzzSetup.h"

#include "Runtime/Textures/TextureClasses.h"

#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/Testing/RecordingNullGfxDevice.h"

#include "Runtime/Serialization/SerializationClassList.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/EventManager.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectsStartup.h"

#include "Runtime/Core/Threads/Thread.h"

RecordingNullGfxDevice* StartTextureFuzzing()
{
    Thread::SetMainThreadID(Thread::GetCurrentThreadID());
    ObjectStaticInitialize();
    CreateEventManager();
    RegisterObjectsClasses();
    RegisterSerializationClasses();
    RegisterTextureClasses();
    RegisterAllClasses();
    RunClassInitHooks();
    InitGraphicsCaps();
    auto* device = new RecordingNullGfxDevice();
    SetGfxDevice(device);
    return device;
}
