// Laying out a 2,000-character paragraph wrapped at 400 pixels, against
// libraqm shaping the same text with the same font file and size, then
// breaking it greedily at spaces from the shaped advances. Glyphs are in the
// font's texture (and FreeType's face is open) before timing on both sides;
// ratios read ours / peer.
#include "Runtime/Text/Font.h"
#include "Runtime/Text/Testing/TextTestSupport.h"
#include "Runtime/Text/TextLayoutGenerator.h"

#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include "Runtime/Core/Benchmarks/BenchmarkReport.h"

#include <benchmark/benchmark.h>
#include <raqm.h>

#include <string>
#include <vector>

namespace
{
constexpr int kLayoutFontSize = 16;
constexpr float kWrapWidth = 400;

std::string LayoutParagraph()
{
    const std::string sentence = "The quick brown fox jumps over the lazy dog; 12,345 pixels & 67.8% glyphs (SHIPPED!) ";
    std::string text;
    while (text.size() < 2000)
        text += sentence;
    text.resize(2000);
    return text;
}

void LayoutKelto(benchmark::State& state)
{
    const std::string text = LayoutParagraph();
    Font* font = NewDynamicFont(kLiberationSansRegularPath, kLayoutFontSize);
    TextLayoutSettings settings;
    settings.text = UTF16String(text);
    settings.font = font;
    settings.wrapWidth = kWrapWidth;
    settings.pixelCorrect = true;
    DynamicArray<TextVertex> vertices;
    vertices.resize_initialized(text.size() * 4 + 4, TextVertex());
    settings.vertexBuffer = &vertices;
    int32_t lines = 0;
    for (auto _ : state)
    {
        TextLayoutGenerator generator(settings);
        generator.Prepare();
        generator.Layout();
        lines = int32_t(generator.GetLineStarts().size());
        benchmark::DoNotOptimize(vertices.data());
    }
    state.counters["lines"] = lines;
    state.SetItemsProcessed(state.iterations() * int64_t(text.size()));
    DestroyAllTextTestObjects();
}

void LayoutRaqm(benchmark::State& state)
{
    const std::string text = LayoutParagraph();
    const std::vector<uint8_t> bytes = ReadFontFile(kLiberationSansRegularPath);
    FT_Library library;
    FT_Init_FreeType(&library);
    FT_Face face;
    FT_New_Memory_Face(library, bytes.data(), FT_Long(bytes.size()), 0, &face);
    FT_Set_Pixel_Sizes(face, 0, kLayoutFontSize);
    std::vector<float> penX(text.size());
    std::vector<int32_t> lineStarts;
    for (auto _ : state)
    {
        raqm_t* rq = raqm_create();
        raqm_set_text_utf8(rq, text.data(), text.size());
        raqm_set_freetype_face(rq, face);
        raqm_set_par_direction(rq, RAQM_DIRECTION_LTR);
        raqm_layout(rq);
        size_t count = 0;
        raqm_glyph_t* glyphs = raqm_get_glyphs(rq, &count);
        // Greedy breaking at spaces: a word that crosses the width starts a new line.
        lineStarts.assign(1, 0);
        float x = 0, wordStartX = 0;
        size_t wordStart = 0;
        for (size_t i = 0; i < count; ++i)
        {
            const size_t cluster = glyphs[i].cluster;
            const float advance = float(glyphs[i].x_advance) / 64.0f;
            if (text[cluster] == ' ')
            {
                x += advance;
                wordStart = cluster + 1;
                wordStartX = x;
                continue;
            }
            if (x + advance > kWrapWidth && wordStart > size_t(lineStarts.back()))
            {
                lineStarts.push_back(int32_t(wordStart));
                x -= wordStartX;
                wordStartX = 0;
            }
            penX[cluster] = x;
            x += advance;
        }
        raqm_destroy(rq);
        benchmark::DoNotOptimize(penX.data());
    }
    state.counters["lines"] = double(lineStarts.size());
    state.SetItemsProcessed(state.iterations() * int64_t(text.size()));
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
} // namespace

int main(int argc, char** argv)
{
    SubUploadCapturingDevice device;
    StartTextEngine(&device);
    g_GraphicsCaps.updateFontTexturesOnCPU = true;
    benchmark::RegisterBenchmark("TextLayout/Kelto", LayoutKelto);
    benchmark::RegisterBenchmark("TextLayout/Raqm", LayoutRaqm);
    BenchmarkReport report("kelto_bench_text_layout", "laying out a wrapped paragraph against libraqm");
    if (!report.Initialize(&argc, argv))
    {
        StopTextEngine();
        return 1;
    }
    report.AddComparison("2,000-character paragraph, Liberation Sans 16 px, wrapped at 400 px", "TextLayout/Kelto",
                         "TextLayout/Raqm");
    report.AddNote("Ours: one TextLayoutGenerator pass (Prepare: glyph request to the dynamic font, all glyphs "
                   "already in its texture; Layout: quads, cursor positions, wrapping, 16-bit indices), pixel-correct.");
    report.AddNote("Peer: raqm_create/set_text_utf8/set_freetype_face/layout over the same FreeType face (HarfBuzz "
                   "shaping, BiDi), then a greedy break at spaces from the shaped advances. The peer builds no "
                   "vertices; ours does.");
    const int result = report.Run();
    StopTextEngine();
    return result;
}
