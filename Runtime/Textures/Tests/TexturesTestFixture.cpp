/*
 * Builds and dismantles the surroundings of a texture test. Set-up starts the object model, resets
 * capabilities and global settings, then installs a device that logs calls and copies 2D uploads.
 * Tear-down destroys the objects while that device is still current, because textures give their
 * IDs back to it.
 */
#include "Runtime/Textures/Tests/TexturesTestFixture.h"

#include "Runtime/Textures/BuiltinTextures.h"

#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include <algorithm>

void UploadCapturingDevice::UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data,
                                            int dataSize, int width, int height, int format, int mipCount,
                                            uint32_t uploadFlags, int skipMipLevels, int usageMode, int colorSpace)
{
    RecordingNullGfxDevice::UploadTexture2D(texture, dim, data, dataSize, width, height, format, mipCount, uploadFlags,
                                            skipMipLevels, usageMode, colorSpace);
    // Copies the bytes, so tests can inspect them after the caller changes or frees its buffer;
    // data must hold dataSize bytes.
    uploads.push_back({texture.m_ID, int(dim), std::vector<uint8_t>(data, data + dataSize), width, height, format,
                       mipCount, uploadFlags, skipMipLevels, usageMode, colorSpace});
}

void TexturesTest::SetUp()
{
    StartTextureTestObjectModel();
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
    // Unset before the reset below, so the current device pointer never refers to a destroyed
    // device.
    SetGfxDevice(nullptr);
    m_Device.reset();
    StopTextureTestObjectModel();
    // Undoes capability changes such as those of UseRestrictedNPOTCaps.
    InitGraphicsCaps();
}

Texture2D* TexturesTest::NewTexture() { return NewTexture2DFromCode(AwakeMode(4), kMemBaseObject); }

size_t TexturesTest::CountDeviceCalls(const std::string& prefix) const
{
    const auto& calls = m_Device->GetCalls();
    // Searching backwards from position 0 can match only at the start of the call text; an empty
    // prefix counts all calls.
    return size_t(std::count_if(calls.begin(), calls.end(),
                                [&](const std::string& call) { return call.rfind(prefix, 0) == 0; }));
}

void TexturesTest::UseRestrictedNPOTCaps()
{
    g_GraphicsCaps.npotSupport = 1;
    g_GraphicsCaps.npotCompressedNeedsPowerOfTwo = true;
}
