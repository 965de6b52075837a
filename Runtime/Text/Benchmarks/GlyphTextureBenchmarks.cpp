// Filling a dynamic font's glyph texture for a 2,000-character paragraph,
// against the code a user would write instead: FreeType rendering each
// distinct glyph of the same face at the same size, packed online with
// stb_rect_pack into an Alpha8 buffer of the same size. Both start from an
// empty texture every iteration; ratios read ours / peer.
#include "Runtime/Text/Font.h"
#include "Runtime/Text/RichText.h"
#include "Runtime/Text/Testing/TextTestSupport.h"

#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include "Runtime/Core/Benchmarks/BenchmarkReport.h"

#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr int kFontSize = 16;
constexpr int kTextureSize = 256;
// Points to main's local device and is set before the benchmarks run; FillKelto clears the
// captured uploads through it.
SubUploadCapturingDevice* s_Device = nullptr;

// The sentence is 85 characters long, so 24 copies make 2,040 and the cut leaves 2,000. All of it
// is ASCII, so each byte widens to one UTF-16 unit.
std::vector<uint16_t> Paragraph()
{
    const std::string sentence = "The quick brown fox jumps over the lazy dog; 12,345 pixels & 67.8% glyphs (SHIPPED!) ";
    std::string text;
    while (text.size() < 2000)
        text += sentence;
    text.resize(2000);
    return std::vector<uint16_t>(text.begin(), text.end());
}

void FillKelto(benchmark::State& state)
{
    const std::vector<uint16_t> text = Paragraph();
    Font* font = NewDynamicFont(kLiberationSansRegularPath, kFontSize);
    for (auto _ : state)
    {
        // The reset is inside the timed loop, so every iteration pays for rendering and packing
        // the distinct glyphs again; without it later iterations would measure little but lookups.
        font->ResetCachedTexture();
        const bool cached = font->CacheFontForText(text.data(), int32_t(text.size()), 0, 0, {});
        benchmark::DoNotOptimize(cached);
        s_Device->subUploads.clear(); // the captured uploads would grow without end
    }
    state.counters["glyphs"] = double(font->GetCharacterRects().size());
    // Items are characters, not distinct glyphs, in both benchmarks, so their rates compare
    // directly.
    state.SetItemsProcessed(state.iterations() * int64_t(text.size()));
    DestroyAllTextTestObjects();
}

void FillFreeTypeStb(benchmark::State& state)
{
    const std::vector<uint16_t> text = Paragraph();
    // FT_New_Memory_Face does not copy the file, so these bytes must outlive the face.
    const std::vector<uint8_t> bytes = ReadFontFile(kLiberationSansRegularPath);
    FT_Library library;
    FT_Init_FreeType(&library);
    FT_Face face;
    FT_New_Memory_Face(library, bytes.data(), FT_Long(bytes.size()), 0, &face);
    // Sizes are in 1/64 point: 16 * 64 = 1,024 at 72 dpi, where a point is a pixel, gives 16
    // pixels per em.
    FT_Set_Char_Size(face, 0, kFontSize * 64, 72, 72);
    std::vector<uint8_t> texture(kTextureSize * kTextureSize);
    // One node per texel of width lets stb_rect_pack place rectangles without rounding their
    // widths up.
    std::vector<stbrp_node> nodes(kTextureSize);
    struct Glyph
    {
        bool present = false;
        int x = 0, y = 0, width = 0, height = 0;
        float advance = 0;
    };
    // One entry per uint16_t value, so a character can index the table without a range check.
    std::vector<Glyph> glyphs(65536);
    std::vector<uint16_t> cached; // the entries to forget for the next iteration
    size_t count = 0;
    for (auto _ : state)
    {
        std::memset(texture.data(), 0, texture.size());
        for (uint16_t c : cached)
            glyphs[c] = Glyph();
        cached.clear();
        stbrp_context context;
        stbrp_init_target(&context, kTextureSize, kTextureSize, nodes.data(), int(nodes.size()));
        count = 0;
        for (uint16_t c : text)
        {
            // Control characters are skipped, but a space is not: its empty bitmap still takes a 1
            // x 1 rectangle and counts as a glyph.
            if (c < 32 || glyphs[c].present)
                continue;
            if (FT_Load_Char(face, c, FT_LOAD_NO_HINTING | FT_LOAD_RENDER) != 0)
                continue;
            const FT_Bitmap& bitmap = face->glyph->bitmap;
            stbrp_rect rect{};
            rect.w = int(bitmap.width) + 1; // one texel of spacing, as the font keeps
            rect.h = int(bitmap.rows) + 1;
            // Once a glyph finds no room the rest of the paragraph is dropped, and count shows how
            // many were placed.
            if (!stbrp_pack_rects(&context, &rect, 1))
                break;
            // Rows are copied one at a time because bitmap.pitch may differ from bitmap.width and
            // the target stride is 256: a glyph at (10, 3) puts its row 2 at 5 * 256 + 10 = 1,290.
            for (unsigned row = 0; row < bitmap.rows; ++row)
                std::memcpy(texture.data() + (rect.y + row) * kTextureSize + rect.x, bitmap.buffer + row * bitmap.pitch,
                            bitmap.width);
            // The advance is in 1/64 pixel and rounds to the nearest whole one: 600 gives (600 +
            // 32) >> 6 = 9, 610 gives 10.
            glyphs[c] = Glyph{true, rect.x, rect.y, int(bitmap.width), int(bitmap.rows),
                              float((face->glyph->metrics.horiAdvance + 32) >> 6)};
            cached.push_back(c);
            ++count;
        }
        benchmark::DoNotOptimize(texture.data());
    }
    state.counters["glyphs"] = double(count);
    state.SetItemsProcessed(state.iterations() * int64_t(text.size()));
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
} // namespace

int main(int argc, char** argv)
{
    SubUploadCapturingDevice device;
    device.SetRecording(false); // a null device: no call formatted or logged
    s_Device = &device;
    StartTextEngine(&device);
    // Glyphs go into the texture's CPU copy, as the peer writes its buffer.
    g_GraphicsCaps.updateFontTexturesOnCPU = true;
    // The names registered here must match the ones given to AddComparison below.
    benchmark::RegisterBenchmark("GlyphTexture/Kelto", FillKelto);
    benchmark::RegisterBenchmark("GlyphTexture/FreeTypeStb", FillFreeTypeStb);
    BenchmarkReport report("kelto_bench_text", "filling a dynamic font's glyph texture against FreeType + stb_rect_pack");
    if (!report.Initialize(&argc, argv))
    {
        StopTextEngine();
        return 1;
    }
    report.AddComparison("2,000-character paragraph, Liberation Sans 16 px, 256 x 256 Alpha8, from empty",
                         "GlyphTexture/Kelto", "GlyphTexture/FreeTypeStb");
    report.AddNote("Ours: Font::ResetCachedTexture, then Font::CacheFontForText over the paragraph (per character: "
                   "lookup; per new glyph: face resolution, FreeType render without hinting, packing, copy into the "
                   "texture's CPU pixels), then the texture's upload to a null device.");
    report.AddNote("Peer: the same face from memory, FT_Load_Char (no hinting, render) per new glyph, a 64k-entry "
                   "glyph table (only its used entries reset), stbrp_pack_rects per glyph (online, one texel spacing), copy into an Alpha8 buffer "
                   "cleared each iteration. Both -O2, one FreeType (Debian's).");
    // The result is held so that the engine stops while the device, a local of this function,
    // still exists.
    const int result = report.Run();
    StopTextEngine();
    return result;
}
