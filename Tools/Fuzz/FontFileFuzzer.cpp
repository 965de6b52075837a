// libFuzzer target for raw font files through FreeType: the input bytes are a
// dynamic font's data (as a TrueType, OpenType or collection file a bundle
// may carry), opened and asked for a short text in two sizes and styles:
// glyphs rendered into the font texture, widths, kerning and render rects.
// Built by run-fuzz.sh (clang, -fsanitize=fuzzer,address,undefined).
//
// KELTO_FUZZ_WRITE_SEEDS=<folder> writes the seed corpus (the installed
// Liberation and DejaVu files, cut to the fuzzer's length) and exits.

#include "Runtime/Text/Font.h"
#include "Runtime/Text/RichText.h"
#include "Runtime/Text/Testing/TextTestSupport.h"

#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Log/Log.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
int QuietFontFileConsole(int, const char*, va_list) { return 0; }

SubUploadCapturingDevice* s_FontFileDevice = nullptr;

void WriteFontFileSeeds(const std::string& folder)
{
    const struct
    {
        const char* path;
        const char* name;
    } kSeeds[] = {{kLiberationSansRegularPath, "liberation-regular"}, {kDejaVuSansPath, "dejavu"}};
    for (const auto& seed : kSeeds)
    {
        std::vector<uint8_t> bytes = ReadFontFile(seed.path);
        WriteBytesToFile(bytes.data(), bytes.size(), folder + "/" + seed.name);
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    s_FontFileDevice = new SubUploadCapturingDevice();
    StartTextEngine(s_FontFileDevice);
    if (const char* seeds = std::getenv("KELTO_FUZZ_WRITE_SEEDS"))
    {
        WriteFontFileSeeds(seeds);
        std::exit(0);
    }
    SetConsoleOutputHook(&QuietFontFileConsole);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Font* font = NewDynamicFontFromData(std::vector<uint8_t>(data, data + size), 16);
    const uint16_t text[] = {'A', 'V', 'g', ' ', 0xE9, 0x2603, 0xFFFD};
    for (const int32_t style : {0, 3})
        font->CacheFontForText(text, 7, 24, style, {});
    font->CacheFontForText(text, 7, 0, 0, {});
    Rectf vert, uv;
    bool flipped = false;
    for (const uint16_t character : text)
    {
        font->GetCharacterWidth(character, 0, 0);
        font->GetCharacterRenderInfo(character, 24, 3, vert, uv, flipped);
    }
    DestroyAllTextTestObjects();
    s_FontFileDevice->ClearCalls();
    s_FontFileDevice->subUploads.clear();
    return 0;
}
