#pragma once
// Shared set-up of the texture tests: the object model with the texture
// classes and their hooks, a recording null device that also keeps a copy of
// every 2D upload, the capability record at its starting values, and the
// global texture settings reset.

#include "Runtime/Textures/Testing/TextureTestSupport.h"
#include "Runtime/Textures/Texture2D.h"

#include "Runtime/GraphicsDevice/Testing/RecordingNullGfxDevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// One call of UploadTexture2D with a copy of its bytes.
struct RecordedUpload
{
    uint32_t texture;
    int dimension;
    std::vector<uint8_t> data;
    int width, height, format, mipCount;
    uint32_t flags;
    int baseLevel, usage, colorSpace;
};

class UploadCapturingDevice : public RecordingNullGfxDevice
{
public:
    void UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data, int dataSize, int width,
                         int height, int format, int mipCount, uint32_t uploadFlags, int skipMipLevels, int usageMode,
                         int colorSpace) override;

    std::vector<RecordedUpload> uploads;
};

class TexturesTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A Texture2D as code makes it (runtime instance ID, reset, woken with 4).
    Texture2D* NewTexture();
    // How many recorded device calls start with prefix ("Name(arguments)").
    size_t CountDeviceCalls(const std::string& prefix) const;
    // Restricted non-power-of-two support (npot 1), as many GLES2 devices have.
    static void UseRestrictedNPOTCaps();

    std::unique_ptr<UploadCapturingDevice> m_Device;
};
