#include "Runtime/Textures/Tests/TexturesTestFixture.h"

#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/TextureClasses.h"

#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include "Runtime/Serialization/SerializationClassList.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/EventManager.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/ObjectsStartup.h"

#include "Runtime/Core/Threads/Thread.h"

void UploadCapturingDevice::UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data,
                                            int dataSize, int width, int height, int format, int mipCount,
                                            uint32_t uploadFlags, int skipMipLevels, int usageMode, int colorSpace)
{
    RecordingNullGfxDevice::UploadTexture2D(texture, dim, data, dataSize, width, height, format, mipCount, uploadFlags,
                                            skipMipLevels, usageMode, colorSpace);
    uploads.push_back({texture.m_ID, int(dim), std::vector<uint8_t>(data, data + dataSize), width, height, format,
                       mipCount, uploadFlags, skipMipLevels, usageMode, colorSpace});
}

void DestroyAllTestObjects()
{
    std::vector<int32_t> remaining;
    GetInstanceIDMap()->ForEach([&](int32_t instanceID, Object*) { remaining.push_back(instanceID); });
    for (int32_t instanceID : remaining)
        DestroySingleObject(Object::FindByInstanceID(instanceID));
}

void TexturesTest::SetUp()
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
    Texture::ResetGlobalSettings();
    m_Device = std::make_unique<UploadCapturingDevice>();
    SetGfxDevice(m_Device.get());
}

void TexturesTest::TearDown()
{
    CleanupBuiltinTextures();
    SetBuiltinTextureKindMakers(BuiltinTextureKindMakers());
    DestroyAllTestObjects();
    SetGfxDevice(nullptr);
    m_Device.reset();
    RunClassCleanupHooks();
    DestroyEventManager();
    ObjectStaticCleanup();
    InitGraphicsCaps();
}

Texture2D* TexturesTest::NewTexture() { return NewTexture2DFromCode(AwakeMode(4), kMemBaseObject); }

void TexturesTest::UseRestrictedNPOTCaps()
{
    g_GraphicsCaps.npotSupport = 1;
    g_GraphicsCaps.npotCompressedNeedsPowerOfTwo = true;
}
