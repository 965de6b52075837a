// The dynamic font's glyph texture: glyph requests, packing, rebuilds.
#include "Runtime/Text/Font.h"

#include "Runtime/Text/FontServices.h"
#include "Runtime/Text/GlyphRendering.h"
#include "Runtime/Text/RichText.h"
#include "Runtime/Text/TextFormatStack.h"

#include "Runtime/Image/PixelImage.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Textures/TextureServices.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include "Runtime/Objects/ClassRegistry.h"

#include "Runtime/Core/Log/Log.h"

#include <algorithm>
#include <cstring>

namespace
{
// Nesting of rebuild notifications: only the outermost notifies scripts.
int32_t s_RebuildNotificationDepth = 0;

// Limit for either side of the texture; a smaller device limit lowers it further.
constexpr uint32_t kMaxDynamicFontTextureSize = 4096;

// The smallest power of two not below n; 0 for 0.
uint32_t NextPowerOfTwoOrZero(int64_t n)
{
    if (n <= 0)
        return 0;
    uint64_t p = 1;
    // The second test stops at 1 << 31, the largest power of two the 32-bit result can hold.
    while (p < uint64_t(n) && p < (uint64_t(1) << 31))
        p <<= 1;
    return uint32_t(p);
}

// The texture's colour space while the active one is linear, else 0.
int DeviceColorSpace(const Texture2D& texture) { return QueryActiveColorSpace() == 1 ? texture.GetColorSpace() : 0; }

// The pitch also serves as the width, so rows must come without padding bytes. The device route
// uploads at once; the CPU route only writes the texture's image, and CacheFontForText uploads it
// once after all glyphs are in.
void UploadGlyphPixels(Texture2D& texture, const uint8_t* pixels, int32_t pitch, int32_t rows, int32_t x, int32_t y)
{
    if (!g_GraphicsCaps.updateFontTexturesOnCPU)
    {
        if (GfxDevice* device = GetGfxDeviceNoCheck())
            device->UploadTextureSubData2D(texture.GetTextureID(), pixels, pitch * rows, 0, x, y, pitch, rows,
                                           kTexFormatAlpha8, DeviceColorSpace(texture));
        return;
    }
    PixelImage image;
    if (!texture.GetPixelImage(image, 0, 0))
        return;
    // Clipped to the image, as a sub-image blit would be.
    const int32_t x0 = std::max(x, 0), y0 = std::max(y, 0);
    // For x -2 and pitch 10 the copy covers columns 0 to 7 and skips the first two source bytes of
    // each row.
    const int32_t x1 = std::min(x + pitch, image.GetWidth()), y1 = std::min(y + rows, image.GetHeight());
    for (int32_t row = y0; row < y1 && x0 < x1; ++row)
        std::memcpy(image.GetPixels() + size_t(row) * image.GetRowBytes() + x0,
                    pixels + size_t(row - y) * pitch + (x0 - x), size_t(x1 - x0));
}
} // namespace

// m_Texture may refer to any kind of texture; one that is not a Texture2D counts as absent.
Texture2D* Font::GetTexture2D() const
{
    Texture* texture = m_Texture.Dereference();
    return texture && IsDerivedFrom(texture->GetClassID(), ClassID::Texture2D) ? static_cast<Texture2D*>(texture) : nullptr;
}

// Starts an empty square whose one free corner is its origin. The cells of the square before are
// forgotten, so packing never returns to it.
void Font::ResetPackingState()
{
    m_PackCandidates.clear();
    m_PackCandidates.insert(PackPosition{0, 0});
    m_PackUsedRects.clear();
    // Clearing the set invalidated the cursor, so it has to be set anew.
    m_PackCursor = m_PackCandidates.begin();
}

bool Font::ResetCachedTexture()
{
    if (!IsDynamic())
        return true;
    // The records go first, since their texture coordinates describe pixels about to be cleared.
    m_CharacterRects.clear();
    RebuildCharacterLookup();
    const uint32_t limit = std::min<uint32_t>(uint32_t(std::max(g_GraphicsCaps.maxTextureSize, 0)),
                                              kMaxDynamicFontTextureSize);
    if (m_TexWidth > limit || m_TexHeight > limit)
    {
        ErrorString("Failed to generate dynamic font texture, because all the needed characters do not fit onto a "
                    "single texture. Try using less text or a smaller font size.");
        // Leaves the largest permitted size behind, so a later attempt with less text starts from
        // there instead of failing on the size again.
        m_TexWidth = m_TexHeight = limit;
        return false;
    }
    Texture2D* texture = GetTexture2D();
    if (!texture)
        return false;
    const bool onCPU = g_GraphicsCaps.updateFontTexturesOnCPU;
    if (onCPU)
        texture->SetIsReadable(true);
    else
        texture->SetIsUnreloadable(true);
    const int32_t width = int32_t(m_TexWidth), height = int32_t(m_TexHeight);
    // Storage is made anew only when the size changed or nothing was uploaded; otherwise the same
    // texture is cleared and reused.
    if (texture->GetImageWidth() != width || texture->GetImageHeight() != height || !texture->IsUploaded())
    {
        if (!texture->InitStorage(width, height, kTexFormatAlpha8, 0, 1, nullptr))
            return false;
        texture->RegenerateMipsAndUpload();
    }
    if (!onCPU)
    {
        // Glyph uploads do not write the padding and spacing around a glyph, so texels left from
        // older glyphs would show up there unless the whole texture is zeroed.
        std::vector<uint8_t> zeros(size_t(width) * size_t(height), 0);
        if (GfxDevice* device = GetGfxDeviceNoCheck())
            device->UploadTextureSubData2D(texture->GetTextureID(), zeros.data(), int(zeros.size()), 0, 0, 0, width,
                                           height, kTexFormatAlpha8, DeviceColorSpace(*texture));
    }
    else
    {
        PixelImage image;
        if (texture->GetPixelImage(image, 0, 0))
            for (int32_t row = 0; row < image.GetHeight(); ++row)
                std::memset(image.GetPixels() + size_t(row) * image.GetRowBytes(), 0, size_t(image.GetWidth()));
        texture->RegenerateMipsAndUpload();
    }
    ResetPackingState();
    m_PackSquareIndex = 0;
    // Squares hold about eight glyphs of the font's size per side: size 16 gives 128, size 20
    // gives 160 rounded up to 256. The square never shrinks below its earlier size, which keeps
    // what GrowTexture chose, except to fit the texture's width.
    m_PackSquareSize = std::min(m_TexWidth, std::max(m_PackSquareSize, NextPowerOfTwoOrZero(8 * int64_t(m_FontSize))));
    return true;
}

// Doubles the height when the sides are equal and otherwise the shorter width, so 256x256 goes to
// 256x512 and then 512x512. Only the numbers change here; ResetCachedTexture must follow to make
// the texture match.
void Font::GrowTexture(int32_t largest)
{
    // Never stuck at 0 (a device without a texture limit reported).
    if (m_TexWidth < m_TexHeight)
        m_TexWidth = std::max(m_TexWidth * 2, 1u);
    else
        m_TexHeight = std::max(m_TexHeight * 2, 1u);
    // For a largest size of 100 the square should be 512, but a 256 wide texture holds it at 256
    // until the width has doubled.
    m_PackSquareSize = std::min(m_TexWidth, std::max(m_PackSquareSize, NextPowerOfTwoOrZero(4 * int64_t(largest))));
}

bool Font::IsRectFree(int32_t x, int32_t y, int32_t width, int32_t height) const
{
    // The sums are taken in 64 bits so that a large cell cannot overflow and appear to fit.
    const int64_t square = m_PackSquareSize;
    if (x < 0 || y < 0 || int64_t(x) + width > square || int64_t(y) + height > square)
        return false;
    // Newest first: a candidate corner usually touches the cells placed last.
    for (auto it = m_PackUsedRects.rbegin(); it != m_PackUsedRects.rend(); ++it)
    {
        // Edges that only touch do not overlap: a cell covering x 0 to 9 leaves a rectangle at x
        // 10 free.
        if (x < it->x + it->width && y < it->y + it->height && it->x < x + width && it->y < y + height)
            return false;
    }
    return true;
}

// Tries the free corners from the cursor to the end, then once more from the start, and moves to
// the next square when none fits. Resuming at the cursor avoids testing again the corners that
// have just failed.
bool Font::FindPackedCell(int32_t width, int32_t height, PackRect& cell)
{
    for (;;)
    {
        for (bool fromStart = m_PackCursor == m_PackCandidates.begin();; fromStart = true)
        {
            for (auto it = m_PackCursor; it != m_PackCandidates.end(); ++it)
            {
                if (!IsRectFree(it->x, it->y, width, height))
                    continue;
                cell = PackRect{it->x, it->y, width, height};
                // The corner is used up. erase returns the one after it, which keeps the cursor
                // valid.
                m_PackCursor = m_PackCandidates.erase(it);
                return true;
            }
            if (fromStart)
                break;
            m_PackCursor = m_PackCandidates.begin();
        }
        const uint32_t square = std::max<uint32_t>(m_PackSquareSize, 1);
        const uint64_t squares = uint64_t(m_TexHeight / square) * uint64_t(m_TexWidth / square);
        // A 256x512 texture with squares of 128 has 2 * 4 = 8 of them, so index 7 is the last and
        // a failure there means the texture is full.
        if (uint64_t(m_PackSquareIndex) + 1 >= squares)
            return false;
        ++m_PackSquareIndex;
        ResetPackingState();
    }
}

bool Font::PackCell(int32_t width, int32_t height, PackRect& cell)
{
    if (!FindPackedCell(width, height, cell))
        return false;
    // Settle towards the square's corner, never onto coordinate 0.
    while (cell.x - 1 >= 1 && IsRectFree(cell.x - 1, cell.y, cell.width, cell.height))
        --cell.x;
    while (cell.y - 1 >= 1 && IsRectFree(cell.x, cell.y - 1, cell.width, cell.height))
        --cell.y;
    m_PackUsedRects.push_back(cell);
    // Offers the corners right of and below the cell: one of 10x14 at the origin adds (10, 0) and
    // (0, 14). Inserting into a set leaves the cursor valid, and corners sorted before it are
    // reached when the search wraps.
    m_PackCandidates.insert(PackPosition{cell.x + cell.width, cell.y});
    m_PackCandidates.insert(PackPosition{cell.x, cell.y + cell.height});
    return true;
}

bool Font::AddCharacterToTexture(uint32_t character, int32_t size, int32_t style)
{
    RenderedGlyph glyph;
    // The default style affects only the rendering. The record below keeps the requested style,
    // because lookups ask for that one.
    const uint8_t* bitmap = RenderGlyph(*this, character, size, style | int32_t(m_DefaultStyle), glyph);
    int32_t w = int32_t(glyph.width), h = int32_t(glyph.rows), pitch = int32_t(glyph.pitch);
    Rectf vert = glyph.vert;
    float advance = glyph.advance;
    if (!bitmap && w * h != 0)
    {
        // A glyph that should have pixels but could not be rendered becomes an empty one with no
        // advance. It still gets a record, so it is not rendered again for each request.
        w = h = 0;
        advance = 0;
    }

    std::vector<uint8_t> reordered;
    const uint8_t* pixels = bitmap;
    bool flipped = false;
    if (w > h)
    {
        // Stored turned, so cells stay taller than wide.
        reordered.resize(size_t(w) * size_t(h));
        // Turns the glyph so that its w columns become rows. For a 3x2 glyph the first stored
        // texel comes from source row 1, column 2, and the last from row 0, column 0.
        for (int32_t r = 0; r < w; ++r)
            for (int32_t q = 0; q < h; ++q)
                reordered[size_t(r) * h + q] = bitmap ? bitmap[size_t(h - 1 - q) * pitch + (w - 1 - r)] : 0;
        std::swap(w, h);
        pitch = w;
        flipped = true;
        pixels = reordered.data();
    }
    else if (pitch > w && bitmap)
    {
        // Drops the padding at the row ends, since the upload would take it for part of the
        // glyph's width.
        reordered.resize(size_t(w) * size_t(h));
        for (int32_t r = 0; r < h; ++r)
            std::memcpy(reordered.data() + size_t(r) * w, bitmap + size_t(r) * pitch, size_t(w));
        pitch = w;
        pixels = reordered.data();
    }

    // Widens the quad by the padding on each side. Its height runs negative from the top edge:
    // with padding 1, y 10 and height -8 become 11 and -10.
    const int32_t d = m_CharacterPadding;
    vert.x -= float(d);
    vert.y += float(d);
    vert.width += float(2 * d);
    vert.height -= float(2 * d);

    PackRect cell;
    // Spacing counts once and padding twice: a 10x14 glyph with spacing 1 and padding 2 takes a
    // 15x19 cell. On failure no record is added, and CacheFontForText rebuilds the texture.
    if (!PackCell(w + m_CharacterSpacing + 2 * d, h + m_CharacterSpacing + 2 * d, cell))
        return false;

    const uint32_t square = m_PackSquareSize;
    // Squares run left to right, then down. With width 512 and squares of 128, index 5 lies 640
    // texels along, giving an x offset of 128 and, one row down, a y offset of 128.
    const int32_t X = cell.x + int32_t((uint64_t(m_PackSquareIndex) * square) % m_TexWidth);
    const int32_t Y = cell.y + int32_t(square * ((uint64_t(m_PackSquareIndex) * square) / m_TexWidth));
    if (bitmap)
    {
        if (Texture2D* texture = GetTexture2D())
            UploadGlyphPixels(*texture, pixels, pitch, h, X + d, Y + d);
    }
    const float W = float(m_TexWidth), H = float(m_TexHeight);
    // Covers glyph and padding but not the spacing, and starts at the far edge with a negative
    // height to match the quad.
    const Rectf uv(float(X) / W, float(Y + h + 2 * d) / H, float(w + 2 * d) / W, -float(h + 2 * d) / H);
    AddCharacterInfo(uv, vert, character, flipped, size, style, advance);
    return true;
}

// Other texts may already use these glyphs in this frame, so a rebuild has to bring them back. The
// given text comes first and keeps its positions; its -1 entries mean that size and style come
// from the format stack.
void Font::CollectCharactersUsedThisFrame(std::vector<uint16_t>& characters, std::vector<int32_t>& sizes,
                                          std::vector<int32_t>& styles) const
{
    sizes.assign(characters.size(), -1);
    styles.assign(characters.size(), -1);
    const int32_t frame = GetFontFrameCounter();
    for (const CharacterInfo& info : m_CharacterRects)
    {
        if (info.lastUsedFrame != frame)
            continue;
        characters.push_back(uint16_t(info.index));
        sizes.push_back(info.size);
        styles.push_back(info.style);
    }
}

// Walks the text and adds missing glyphs. When one does not fit, the texture is cleared and the
// walk starts over: the first time at the same size, which drops glyphs not used this frame, and
// afterwards with a larger texture. The loop ends with a pass that fits everything or when the
// reset fails, as it does beyond the size limit.
bool Font::CacheFontForText(const uint16_t* text, int32_t count, int32_t size, int32_t style,
                            const std::vector<FormatChange>& changes)
{
    if (!IsDynamic())
        return true;
    if (!GetTexture2D() && !ResetCachedTexture())
        return false;

    std::vector<uint16_t> characters;
    std::vector<int32_t> sizes, styles;
    bool rebuilt = false, added = false;
    int32_t largest = 0;
    const uint16_t* chars = text;
    TextFormatStack stack;
    bool complete = false;
    while (!complete)
    {
        // Each pass starts at the first character, so the formats applied in the pass before must
        // be undone.
        stack.Init(Color32(255, 255, 255, 255), size, style);
        size_t k = 0;
        int32_t e = 0;
        complete = true;
        while (e < count)
        {
            // Skips markup and applies its effect. A tag at 3 with length 3 moves e to 6, and the
            // loop then catches another tag starting right there. The changes must be ordered by
            // start.
            while (k < changes.size() && e >= changes[k].start)
            {
                stack.Apply(changes[k]);
                e += changes[k].length;
                ++k;
            }
            if (e >= count)
                break;
            int32_t s = stack.Top().size, t = stack.Top().style;
            if (rebuilt && sizes[e] != -1)
            {
                s = sizes[e];
                t = styles[e];
            }
            // Resolved before the maximum is taken, or text in the font's own size would not count
            // towards the square size.
            if (s == 0)
                s = m_FontSize;
            largest = std::max(largest, s);
            const uint16_t c = chars[e];
            // The lookup also stamps a glyph it finds, so characters passed so far are collected
            // if a rebuild follows.
            if (IsPrintableCharacter(c) && !HasCharacterInTexture(c, s, t))
            {
                if (AddCharacterToTexture(c, s, t))
                    added = true;
                else
                {
                    if (rebuilt)
                        GrowTexture(largest);
                    else
                    {
                        characters.assign(text, text + count);
                        // Must run before ResetCachedTexture, which clears the records it reads.
                        CollectCharactersUsedThisFrame(characters, sizes, styles);
                        chars = characters.data();
                        count = int32_t(characters.size());
                        rebuilt = true;
                    }
                    if (!ResetCachedTexture())
                        return false;
                    complete = false;
                    break;
                }
            }
            ++e;
        }
    }

    // On the CPU route the new glyphs are so far only in the texture's image; one upload sends
    // them all.
    if (g_GraphicsCaps.updateFontTexturesOnCPU && added)
    {
        if (Texture2D* texture = GetTexture2D())
            texture->RegenerateMipsAndUpload();
    }
    if (rebuilt)
    {
        // A rebuild moves glyphs, so meshes built on old coordinates are refreshed, the cache
        // first so that stale ones are not reused. If the refresh leads back here and rebuilds
        // again, the inner call leaves the depth at 1 and stays silent, and the outer one notifies
        // once at 0.
        ++s_RebuildNotificationDepth;
        const FontServices& services = GetFontServices();
        if (services.flushTextMeshCache)
            services.flushTextMeshCache();
        if (services.updateAllTextMeshes)
            services.updateAllTextMeshes();
        --s_RebuildNotificationDepth;
        if (s_RebuildNotificationDepth == 0)
            InvokeTextureRebuilt();
    }
    return true;
}
