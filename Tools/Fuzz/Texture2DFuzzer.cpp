// libFuzzer target for the read transfers of Texture2D, Cubemap and Texture3D
// and everything that reads what they rebuilt: the upload with its
// power-of-two adaptation (on a recording null device), mip generation,
// extraction, CPU reads and a second write. The first input byte picks the
// device's non-power-of-two support (bits 0-2) and the class (bits 3-4: 0
// Texture2D, 1 Cubemap, 2 Texture3D); the rest is the object's stream. Built
// by run-fuzz.sh (clang, -fsanitize=fuzzer,address).
//
// KELTO_FUZZ_WRITE_SEEDS=<folder> writes the seed corpus and exits.

#include "Tools/DataBuilder/InMemoryForm.h"
#include "Tools/Fuzz/TextureFuzzSetup.h"

#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Image/PixelImage.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture3D.h"

#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/Testing/RecordingNullGfxDevice.h"

#include "Runtime/Transfer/MemoryCacherReadBlocks.h"
#include "Runtime/Transfer/StreamReadTransfer.h"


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
// One texture per class serves every input: the read replaces its storage.
// (Creating and destroying an object per input fills the instance-ID map's
// hash table with deleted slots until a lookup asserts; see the object model.)
Texture2D* s_Texture = nullptr;
Cubemap* s_Cubemap = nullptr;
Texture3D* s_Volume = nullptr;

Texture2D* NewTexture()
{
    return static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kRegisterNow));
}

// Takes over the object: it is destroyed once its bytes are written, so the caller must not use it
// afterwards.
void WriteSeedObject(const std::string& path, uint8_t first, Object& object)
{
    std::vector<uint8_t> bytes = WriteInMemoryForm(object);
    bytes.insert(bytes.begin(), first);
    WriteBytesToFile(bytes.data(), bytes.size(), path);
    DestroySingleObject(&object);
}

// Follows the same path as the 2D and cube textures, but through Texture3D's own methods. The
// consistency check comes right after the read, before anything uses the size and pixels that the
// input declared.
void FuzzVolume(Texture3D& volume, StreamReadTransfer& transfer)
{
    volume.ResetToDefaults();
    volume.VirtualTransfer(transfer);
    volume.CheckConsistency();
    WriteInMemoryForm(volume);
    // Room for 16 x 16 pixels of 4 bytes, 1024 in all; the row pitch of 64 passed below is 16 * 4.
    // The target stays this size whatever the volume's size.
    std::vector<uint8_t> small(16 * 16 * 4);
    volume.CopyToPixelImage(PixelImage(16, 16, 64, kTexFormatRGBA32, small.data()), 0);
    volume.GenerateMipMaps();
    volume.AwakeAfterLoad(kAwakeLoadedOnDemand);
    volume.UploadToDevice(true);
    volume.ReleaseFromDevice(true);
}

// The caps byte becomes the first input byte. Its class bits must be zero, since the stream behind
// it is a Texture2D's.
void WriteSeed(const std::string& path, uint8_t caps, int width, int height, int32_t format, bool mipmaps)
{
    Texture2D* texture = NewTexture();
    texture->ResetToDefaults();
    texture->SetName("seed");
    // If the storage cannot be made, the seed is still written, without the pixel pattern.
    if (texture->InitStorage(width, height, format, mipmaps ? Texture2D::kStorageMipMap : 0, 1, nullptr))
    {
        uint8_t* data = texture->GetRawImageData();
        // The product wraps to a byte, so i = 20 gives 260 - 256 = 4. As 13 is odd, the pattern
        // repeats only after 256 bytes.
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
    // Byte 5 gives non-power-of-two support 5 % 3 = 2, sets the compressed power-of-two rule
    // through bit 2 and, as 5 >> 3 is 0, stays with Texture2D.
    WriteSeed(folder + "/etc2-5x5", 5, 5, 5, kTexFormatETC2_RGBA8, false);
    WriteSeed(folder + "/rgb565-3x2", 0, 3, 2, kTexFormatRGB565, false);

    Cubemap* cube = static_cast<Cubemap*>(Object::Produce(Cubemap::kClassID, 0, kMemBaseObject, kRegisterNow));
    cube->ResetToDefaults();
    // The complete image size covers one face, so the fill spans six of them.
    if (cube->InitStorage(4, 4, kTexFormatRGBA32, Texture2D::kStorageMipMap, 6, nullptr))
        std::fill(cube->GetRawImageData(), cube->GetRawImageData() + 6 * cube->GetCompleteImageSize(), uint8_t(7));
    // The byte is 8: 8 >> 3 = 1 picks the cubemap, and 8 % 3 = 2 sets the non-power-of-two
    // support.
    WriteSeedObject(folder + "/cube-rgba32-4x4-mips", 1 << 3, *cube);
    Texture3D* volume = static_cast<Texture3D*>(Object::Produce(Texture3D::kClassID, 0, kMemBaseObject, kRegisterNow));
    volume->ResetToDefaults();
    if (volume->InitStorage(4, 2, 8, kTexFormatRGB24, true))
        std::fill(volume->GetImageData(), volume->GetImageData() + volume->GetDataSize(), uint8_t(9));
    // The byte is 16: 16 >> 3 = 2 picks the volume, and 16 % 3 = 1 sets the non-power-of-two
    // support.
    WriteSeedObject(folder + "/volume-rgb24-4x2x8-mips", 2 << 3, *volume);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    s_Device = StartTextureFuzzing();
    // The seeds produce and destroy their own objects, so this can run before the shared textures
    // exist, but not before the setup above.
    if (const char* seeds = std::getenv("KELTO_FUZZ_WRITE_SEEDS"))
    {
        WriteSeeds(seeds);
        std::exit(0);
    }
    SetConsoleOutputHook(&QuietConsole);
    s_Texture = NewTexture();
    s_Cubemap = static_cast<Cubemap*>(Object::Produce(Cubemap::kClassID, 0, kMemBaseObject, kRegisterNow));
    s_Volume = static_cast<Texture3D*>(Object::Produce(Texture3D::kClassID, 0, kMemBaseObject, kRegisterNow));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The remainder is taken of the whole byte, so the class bits count too: 3 gives 0, while 11,
    // with the same low bits, gives 2. These capabilities are global and are set anew for each
    // input.
    g_GraphicsCaps.npotSupport = data[0] % 3;
    g_GraphicsCaps.npotCompressedNeedsPowerOfTwo = (data[0] & 4) != 0;
    const std::vector<uint8_t> bytes(data + 1, data + size);

    // Rounds up to a multiple of 4 and to at least 4: 0 gives 4, 5 gives 8, 8 stays 8. The padding
    // is zero, and the reader is still told the true length.
    const size_t blockSize = std::max<size_t>(4, (bytes.size() + 3) & ~size_t(3));
    std::vector<uint8_t> block(blockSize, 0);
    std::copy(bytes.begin(), bytes.end(), block.begin());
    uint8_t* blocks[1] = {block.data()};
    // The source refers to memory owned by the local block vector, which must therefore stay alive
    // and unresized until the transfer is done.
    MemoryCacherReadBlocks source(blocks, bytes.size(), blockSize);

    // All five upper bits take part, so byte 24 gives 3 % 3 = 0, Texture2D again.
    const int kind = (data[0] >> 3) % 3;
    g_GraphicsCaps.has3DTextures = kind == 2;
    StreamReadTransfer transfer(kTransferNoFlags);
    transfer.GetCachedReader().InitRead(source, 0, bytes.size());
    if (kind == 2)
    {
        FuzzVolume(*s_Volume, transfer);
        // This branch returns early, so it needs its own clearing of the recorded calls.
        s_Device->ClearCalls();
        return 0;
    }
    // A cubemap is handled through its Texture2D base, so both classes share the steps below.
    Texture2D* texture = kind == 1 ? s_Cubemap : s_Texture;
    // Clears what the previous input left in the shared object. The readable flag is set
    // afterwards so that the reset cannot undo it.
    texture->ResetToDefaults();
    texture->SetIsReadable(true);
    texture->VirtualTransfer(transfer);
    texture->CheckConsistency();
    WriteInMemoryForm(*texture);
    std::vector<uint8_t> small(16 * 16 * 4);
    texture->CopyToPixelImage(PixelImage(16, 16, 64, kTexFormatRGBA32, small.data()), 0);
    // Compressed levels too: the read decodes their blocks.
    if (texture->GetRawImageData() && texture->GetImageWidth() > 0 && texture->GetImageHeight() > 0)
    {
        // Compressed formats decode in whole blocks, so the output needs room for at least the
        // smallest size: a 1 x 1 texture with a minimum of 4 gets 4 * 4 * 4 = 64 bytes instead of
        // 4.
        const int minimum = IsCompressedTextureFormat(texture->GetTextureFormat())
                                ? GetMinimumTextureSize(texture->GetTextureFormat())
                                : 1;
        // Each side is widened before multiplying, as 65536 * 65536 would already overflow a
        // 32-bit int.
        std::vector<uint8_t> rgba(size_t(std::max(texture->GetImageWidth(), minimum)) *
                                  size_t(std::max(texture->GetImageHeight(), minimum)) * 4);
        texture->ReadMipAsRGBA32(0, rgba.data());
    }
    texture->GenerateMipMapsForAllImages();
    texture->AwakeAfterLoad(kAwakeLoadedOnDemand);
    texture->UploadToDevice(true);
    // Released within the same input, since the next one reuses the texture object with other
    // contents.
    texture->ReleaseFromDevice(true);
    // The device records the calls made to it; without this the record would grow from input to
    // input.
    s_Device->ClearCalls();
    return 0;
}
