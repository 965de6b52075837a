// libFuzzer target for the fonts' outside inputs: the stored form of a Font
// read into a fresh font, woken (its font data opened with FreeType) and
// asked to cache a short text, written and read again; or a text parsed as
// rich-text markup and walked with the format stack. Built by run-fuzz.sh
// (clang, -fsanitize=fuzzer,address,undefined).
//
// The first input byte's bit 0 selects the font (1) or the markup (0); the
// rest is the font's stream or the text's UTF-16 units (little-endian pairs).
// KELTO_FUZZ_WRITE_SEEDS=<folder> writes the seed corpus and exits.

#include "Runtime/Text/Font.h"
#include "Runtime/Text/RichText.h"
#include "Runtime/Text/Testing/TextTestSupport.h"
#include "Runtime/Text/TextFormatStack.h"
#include "Runtime/Text/UTF16String.h"

#include "Runtime/Meshes/Testing/MeshesTestSupport.h"

#include "Runtime/Transfer/StreamReadTransfer.h"
#include "Runtime/Transfer/StreamWriteTransfer.h"

#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Log/Log.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
int QuietFontConsole(int, const char*, va_list) { return 0; }

SubUploadCapturingDevice* s_FontDevice = nullptr;

std::vector<uint8_t> WriteFontBytes(Font& font)
{
    return WriteTransferBytes(0, [&](StreamWriteTransfer& transfer) { font.VirtualTransfer(transfer); });
}

void ReadFontBytes(Font& font, const uint8_t* data, size_t size)
{
    ReadTransferBytes(data, size, 0, [&](StreamReadTransfer& transfer) { font.VirtualTransfer(transfer); });
}

void WriteFontSeed(const std::string& folder, const char* name, uint8_t mode, std::vector<uint8_t> bytes)
{
    bytes.insert(bytes.begin(), mode);
    WriteBytesToFile(bytes.data(), bytes.size(), folder + "/" + name);
}

void WriteFontSeeds(const std::string& folder)
{
    Font* font = NewStaticFont();
    CharacterInfo glyph;
    glyph.index = 65;
    glyph.width = 7;
    font->GetCharacterRects() = {glyph};
    font->GetKerningValues().Add(65, 86, -1);
    font->GetFontNames() = {"Liberation Sans"};
    WriteFontSeed(folder, "static", 1, WriteFontBytes(*font));
    font->SetConvertCase(Font::kDynamicFont);
    font->SetFontSize(16);
    WriteFontSeed(folder, "dynamic", 1, WriteFontBytes(*font));
    const std::string markup = "<b>bold</b> <color=#ff000080>red</color> <size=20>big</size> <quad material=1 x=0.5>";
    std::vector<uint8_t> units;
    for (char c : markup)
        units.insert(units.end(), {uint8_t(c), 0});
    WriteFontSeed(folder, "markup", 0, units);
    DestroyAllTextTestObjects();
}

void FuzzMarkup(const uint8_t* data, size_t size)
{
    std::vector<uint16_t> units(size / 2);
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = uint16_t(data[2 * i] | (data[2 * i + 1] << 8));
    std::vector<FormatChange> changes;
    const UTF16String text(units.data(), int32_t(units.size()));
    if (!ParseRichText(text, changes))
        return;
    TextFormatStack stack;
    stack.Init(Color32(255, 255, 255, 255), 0, 0);
    for (const FormatChange& change : changes)
        stack.Apply(change);
}

void FuzzFont(const uint8_t* data, size_t size)
{
    Font* font = NewStaticFont();
    ReadFontBytes(*font, data, size);
    // Keep glyph requests small: the size is the harness's choice, not the input's.
    if (font->GetFontSize() < 0 || font->GetFontSize() > 64)
        font->SetFontSize(16);
    font->AwakeAfterLoad(kAwakePlain);
    const uint16_t text[] = {'A', 'g', ' ', 0xE9, 0x2603};
    font->CacheFontForText(text, 5, 0, 0, {});
    font->GetCharacterWidth('A', 0, 0);
    const std::vector<uint8_t> again = WriteFontBytes(*font);
    Font* copy = NewStaticFont();
    ReadFontBytes(*copy, again.data(), again.size());
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    s_FontDevice = new SubUploadCapturingDevice();
    StartTextEngine(s_FontDevice);
    if (const char* seeds = std::getenv("KELTO_FUZZ_WRITE_SEEDS"))
    {
        WriteFontSeeds(seeds);
        std::exit(0);
    }
    SetConsoleOutputHook(&QuietFontConsole);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    if (data[0] & 1)
        FuzzFont(data + 1, size - 1);
    else
        FuzzMarkup(data + 1, size - 1);
    DestroyAllTextTestObjects();
    s_FontDevice->ClearCalls();
    s_FontDevice->subUploads.clear();
    return 0;
}
