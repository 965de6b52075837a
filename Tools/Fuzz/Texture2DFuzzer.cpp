// libFuzzer target for the Texture2D read transfer and everything that reads
// what it rebuilt: the upload with its power-of-two adaptation (on a
// recording null device), mip generation, extraction and a second write.
// The first input byte picks the device's non-power-of-two support; the rest
// is the object's stream. Built by run-fuzz.sh (clang, -fsanitize=fuzzer,address).
//
// KELTO_FUZZ_WRITE_SEEDS=<folder> writes the seed corpus and exits.

#include "Tools/DataBuilder/InMemoryForm.h"
#include "Tools/Fuzz/TextureFuzzSetup.h"

#include "Runtime/Textures/PixelImage.h"
#include "Runtime/Textures/Texture2D.h"

#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/Testing/RecordingNullGfxDevice.h"

#include "Runtime/Serialization/Transfer/MemoryCacherReadBlocks.h"
#include "Runtime/Serialization/Transfer/StreamReadTransfer.h"


#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Log/Log.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
int QuietConsole(int, const char*, va_list) { return 0; }

RecordingNullGfxDevice* s_Device = nullptr;
// One texture serves every input: the read replaces its storage. (Creating
// and destroying an object per input fills the instance-ID map's hash table
// with deleted slots until a lookup asserts; see the object model.)
Texture2D* s_Texture = nullptr;

Texture2D* NewTexture()
{
    return static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kRegisterNow));
}

void WriteSeed(const std::string& path, uint8_t caps, int width, int height, int32_t format, bool mipmaps)
{
    Texture2D* texture = NewTexture();
    texture->ResetToDefaults();
    texture->SetName("seed");
    if (texture->InitStorage(width, height, format, mipmaps ? Texture2D::kStorageMipMap : 0, 1, nullptr))
    {
        uint8_t* data = texture->GetRawImageData();
        for (int i = 0; i < texture->GetCompleteImageSize(); ++i)
            data[i] = uint8_t(i * 13);
    }
    std::vector<uint8_t> bytes = WriteInMemoryForm(*texture);
    bytes.insert(bytes.begin(), caps);
    WriteBytesToFile(bytes.data(), bytes.size(), path);
    DestroySingleObject(texture);
}

void WriteSeeds(const std::string& folder)
{
    WriteSeed(folder + "/rgba32-4x4", 0, 4, 4, kTexFormatRGBA32, false);
    WriteSeed(folder + "/argb32-10x6-mips-npot1", 1, 10, 6, kTexFormatARGB32, true);
    WriteSeed(folder + "/rgb24-5x3-mips", 0, 5, 3, kTexFormatRGB24, true);
    WriteSeed(folder + "/alpha8-7x9-npot2", 2, 7, 9, kTexFormatAlpha8, true);
    WriteSeed(folder + "/dxt1-6x6", 1, 6, 6, kTexFormatDXT1, true);
    WriteSeed(folder + "/etc2-5x5", 5, 5, 5, kTexFormatETC2_RGBA8, false);
    WriteSeed(folder + "/rgb565-3x2", 0, 3, 2, kTexFormatRGB565, false);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    s_Device = StartTextureFuzzing();
    if (const char* seeds = std::getenv("KELTO_FUZZ_WRITE_SEEDS"))
    {
        WriteSeeds(seeds);
        std::exit(0);
    }
    SetConsoleOutputHook(&QuietConsole);
    s_Texture = NewTexture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    g_GraphicsCaps.npotSupport = data[0] % 3;
    g_GraphicsCaps.npotCompressedNeedsPowerOfTwo = (data[0] & 4) != 0;
    const std::vector<uint8_t> bytes(data + 1, data + size);

    const size_t blockSize = std::max<size_t>(4, (bytes.size() + 3) & ~size_t(3));
    std::vector<uint8_t> block(blockSize, 0);
    std::copy(bytes.begin(), bytes.end(), block.begin());
    uint8_t* blocks[1] = {block.data()};
    MemoryCacherReadBlocks source(blocks, bytes.size(), blockSize);

    Texture2D* texture = s_Texture;
    texture->ResetToDefaults();
    texture->SetIsReadable(true);
    {
        StreamReadTransfer transfer(kTransferNoFlags);
        transfer.GetCachedReader().InitRead(source, 0, bytes.size());
        texture->VirtualTransfer(transfer);
    }
    texture->CheckConsistency();
    WriteInMemoryForm(*texture);
    std::vector<uint8_t> small(16 * 16 * 4);
    texture->CopyToPixelImage(PixelImage(16, 16, 64, kTexFormatRGBA32, small.data()), 0);
    PixelImage level;
    if (texture->GetPixelImage(level, 0, 0))
    {
        std::vector<uint8_t> rgba(size_t(level.GetWidth()) * level.GetHeight() * 4);
        texture->ReadMipAsRGBA32(0, rgba.data());
    }
    texture->GenerateMipMapsForAllImages();
    texture->AwakeAfterLoad(kAwakeLoadedOnDemand);
    texture->UploadToDevice(true);
    texture->ReleaseFromDevice(true);
    s_Device->ClearCalls();
    return 0;
}
