// Laying out a 2,000-character paragraph wrapped at 400 pixels against two
// peers with the same font file and size:
// - like for like: the loop a user would write over advances and glyph boxes
//   cached from FreeType before timing (as our glyphs are in the font's
//   texture), a greedy break at spaces, and the same vertex fields and
//   indices written as ours;
// - HarfBuzz with its font and buffer made once, shaping the paragraph
//   (kerning and substitution: more work than ours), then the same greedy
//   break and the same quads and indices from the shaped advances;
// - libraqm, made once per paragraph (its API has no reuse), shaping with
//   HarfBuzz and BiDi, then the same greedy break, no vertices. Shown for
//   scale, not as a goal.
// Ratios read ours / peer.
#include "Runtime/Text/Font.h"
#include "Runtime/Text/Testing/TextTestSupport.h"
#include "Runtime/Text/TextLayoutGenerator.h"
#include "Runtime/Text/TextVertex.h"

#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include "Runtime/Core/Benchmarks/BenchmarkReport.h"

#include <benchmark/benchmark.h>
#include <hb-ft.h>
#include <hb.h>
#include <raqm.h>

#include <cmath>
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

// The peers' FreeType face of the benchmark's font and size.
struct PeerFace
{
    std::vector<uint8_t> bytes = ReadFontFile(kLiberationSansRegularPath);
    FT_Library library = nullptr;
    FT_Face face = nullptr;

    PeerFace()
    {
        FT_Init_FreeType(&library);
        FT_New_Memory_Face(library, bytes.data(), FT_Long(bytes.size()), 0, &face);
        FT_Set_Pixel_Sizes(face, 0, kLayoutFontSize);
    }
    ~PeerFace()
    {
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    PeerFace(const PeerFace&) = delete;
    PeerFace& operator=(const PeerFace&) = delete;
};

// What the like-for-like peer keeps per character code, read from FreeType
// before timing: the pixel advance, the glyph's box and its place in a
// notional 16 x 16 atlas.
struct CachedGlyph
{
    float advance = 0;
    float left = 0, top = 0, width = 0, height = 0;
    float u = 0, v = 0;
};

// Advances and boxes of the printable ASCII characters, read before timing.
std::vector<CachedGlyph> CacheGlyphs(FT_Face face)
{
    std::vector<CachedGlyph> glyphs(128);
    for (unsigned c = 32; c < 128; ++c)
    {
        if (FT_Load_Char(face, c, FT_LOAD_DEFAULT) != 0)
            continue;
        CachedGlyph& glyph = glyphs[c];
        glyph.advance = std::round(float(face->glyph->advance.x) / 64.0f);
        glyph.left = float(face->glyph->metrics.horiBearingX) / 64.0f;
        glyph.top = float(face->glyph->metrics.horiBearingY) / 64.0f;
        glyph.width = float(face->glyph->metrics.width) / 64.0f;
        glyph.height = float(face->glyph->metrics.height) / 64.0f;
        glyph.u = float(c % 16) / 16.0f;
        glyph.v = float(c / 16) / 16.0f;
    }
    return glyphs;
}

// What both quad-writing peers keep while breaking: the pen, the current
// word's start, and the quads and indices written so far.
struct GreedyQuads
{
    std::vector<TextVertex> vertices;
    std::vector<uint16_t> indices;
    std::vector<int32_t> lineStarts;
    float lineHeight = 0;
    float x = 0, y = 0, wordStartX = 0;
    size_t wordStart = 0, quads = 0, wordFirstQuad = 0;

    GreedyQuads(size_t characters, float height)
        : vertices(characters * 4 + 4), indices(characters * 6), lineHeight(height)
    {
    }

    void Begin()
    {
        lineStarts.assign(1, 0);
        x = y = wordStartX = 0;
        wordStart = quads = wordFirstQuad = 0;
    }

    // A space ends the word; a word that crosses the width moves to a new
    // line, its quads shifted with it; then the character's quad.
    void Add(char character, size_t index, float advance, float xOffset, const CachedGlyph& glyph)
    {
        if (character == ' ')
        {
            x += advance;
            wordStart = index + 1;
            wordStartX = x;
            wordFirstQuad = quads;
            return;
        }
        if (x + advance > kWrapWidth && wordStart > size_t(lineStarts.back()))
        {
            lineStarts.push_back(int32_t(wordStart));
            y -= lineHeight;
            for (size_t q = wordFirstQuad * 4; q < quads * 4; ++q)
            {
                vertices[q].position.x -= wordStartX;
                vertices[q].position.y -= lineHeight;
            }
            x -= wordStartX;
            wordStartX = 0;
        }
        TextVertex* quad = &vertices[quads * 4];
        const float left = x + xOffset + glyph.left, top = y + glyph.top;
        const float right = left + glyph.width, bottom = top - glyph.height;
        const Vector2f uv(glyph.u, glyph.v);
        const Vector2f size(1.0f / 16.0f, 1.0f / 16.0f);
        // Position, colour and uv0, the fields our layout writes.
        const Vector3f corners[4] = {Vector3f(left, top, 0), Vector3f(right, top, 0), Vector3f(right, bottom, 0),
                                     Vector3f(left, bottom, 0)};
        const Vector2f uvs[4] = {uv, Vector2f(uv.x + size.x, uv.y), uv + size, Vector2f(uv.x, uv.y + size.y)};
        const Color32 white(255, 255, 255, 255);
        for (int k = 0; k < 4; ++k)
        {
            quad[k].position = corners[k];
            quad[k].color = white;
            quad[k].uv0 = uvs[k];
        }
        uint16_t* out = &indices[quads * 6];
        const uint16_t base = uint16_t(quads * 4);
        const uint16_t order[6] = {0, 1, 2, 2, 3, 0};
        for (int k = 0; k < 6; ++k)
            out[k] = uint16_t(base + order[k]);
        ++quads;
        x += advance;
    }
};

void LayoutCachedAdvances(benchmark::State& state)
{
    const std::string text = LayoutParagraph();
    const PeerFace peerFace;
    const std::vector<CachedGlyph> glyphs = CacheGlyphs(peerFace.face);
    GreedyQuads layout(text.size(), std::round(float(peerFace.face->size->metrics.height) / 64.0f));
    for (auto _ : state)
    {
        layout.Begin();
        for (size_t i = 0; i < text.size(); ++i)
        {
            const CachedGlyph& glyph = glyphs[uint8_t(text[i]) & 127];
            layout.Add(text[i], i, glyph.advance, 0.0f, glyph);
        }
        benchmark::DoNotOptimize(layout.vertices.data());
        benchmark::DoNotOptimize(layout.indices.data());
    }
    state.counters["lines"] = double(layout.lineStarts.size());
    state.SetItemsProcessed(state.iterations() * int64_t(text.size()));
}

// HarfBuzz over the same face, its font and buffer made before timing; per
// paragraph: shape, then per glyph the greedy break and the quad of the
// like-for-like peer, placed by the shaped advance.
void LayoutHarfBuzz(benchmark::State& state)
{
    const std::string text = LayoutParagraph();
    const PeerFace peerFace;
    const std::vector<CachedGlyph> boxes = CacheGlyphs(peerFace.face);
    GreedyQuads layout(text.size(), std::round(float(peerFace.face->size->metrics.height) / 64.0f));
    hb_font_t* font = hb_ft_font_create_referenced(peerFace.face);
    hb_buffer_t* buffer = hb_buffer_create();
    for (auto _ : state)
    {
        hb_buffer_clear_contents(buffer);
        hb_buffer_add_utf8(buffer, text.data(), int(text.size()), 0, int(text.size()));
        hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
        hb_buffer_set_script(buffer, HB_SCRIPT_LATIN);
        hb_buffer_set_language(buffer, hb_language_from_string("en", 2));
        hb_shape(font, buffer, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
        layout.Begin();
        for (unsigned i = 0; i < count; ++i)
        {
            const size_t cluster = infos[i].cluster;
            layout.Add(text[cluster], cluster, float(positions[i].x_advance) / 64.0f,
                       float(positions[i].x_offset) / 64.0f, boxes[uint8_t(text[cluster]) & 127]);
        }
        benchmark::DoNotOptimize(layout.vertices.data());
        benchmark::DoNotOptimize(layout.indices.data());
    }
    state.counters["lines"] = double(layout.lineStarts.size());
    state.SetItemsProcessed(state.iterations() * int64_t(text.size()));
    hb_buffer_destroy(buffer);
    hb_font_destroy(font);
}

void LayoutRaqm(benchmark::State& state)
{
    const std::string text = LayoutParagraph();
    const PeerFace peerFace;
    const FT_Face face = peerFace.face;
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
}
} // namespace

int main(int argc, char** argv)
{
    SubUploadCapturingDevice device;
    StartTextEngine(&device);
    g_GraphicsCaps.updateFontTexturesOnCPU = true;
    benchmark::RegisterBenchmark("TextLayout/Kelto", LayoutKelto);
    benchmark::RegisterBenchmark("TextLayout/CachedAdvances", LayoutCachedAdvances);
    benchmark::RegisterBenchmark("TextLayout/HarfBuzz", LayoutHarfBuzz);
    benchmark::RegisterBenchmark("TextLayout/Raqm", LayoutRaqm);
    BenchmarkReport report("kelto_bench_text_layout",
                           "laying out a wrapped paragraph against cached advances and libraqm");
    if (!report.Initialize(&argc, argv))
    {
        StopTextEngine();
        return 1;
    }
    report.AddComparison("2,000 characters, Liberation Sans 16 px, wrapped at 400 px, vs cached advances",
                         "TextLayout/Kelto", "TextLayout/CachedAdvances");
    report.AddComparison("the same vs HarfBuzz shaping, font and buffer made once, same quads", "TextLayout/Kelto",
                         "TextLayout/HarfBuzz");
    report.AddComparison("the same vs libraqm shaping (made per paragraph; for scale)", "TextLayout/Kelto",
                         "TextLayout/Raqm");
    report.AddNote("Ours: one TextLayoutGenerator pass (Prepare: glyph request to the dynamic font, all glyphs "
                   "already in its texture; Layout: quads, cursor positions, wrapping, 16-bit indices), pixel-correct.");
    report.AddNote("Like-for-like peer: advances and glyph boxes read from the same FreeType face before timing, "
                   "then per character a greedy break at spaces and one quad (position, colour and uv0 of 4 "
                   "vertices of the same layout as ours, 6 indices). libraqm: raqm_create/set_text_utf8/set_freetype_face/layout over the same "
                   "face (HarfBuzz shaping, BiDi), then the same greedy break, no vertices.");
    report.AddNote("HarfBuzz peer: hb_ft_font_create_referenced over the same face and one hb_buffer_t, both made "
                   "before timing; per paragraph clear, add the UTF-8, shape (Latin, LTR, kerning), then the same "
                   "greedy break and quads as the like-for-like peer placed by the shaped advances.");
    const int result = report.Run();
    StopTextEngine();
    return result;
}
