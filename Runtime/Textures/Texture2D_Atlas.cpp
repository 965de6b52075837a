// Texture2D's atlas packing: a binary-tree rectangle packer that grows the
// atlas, then shrinks the textures, until they fit; texels go in by block
// copies when every input is DXT with the same mip layout, by blits otherwise.
#include "Runtime/Textures/Texture2D.h"

#include "Runtime/Image/Blit.h"
#include "Runtime/Image/PixelImage.h"
#include "Runtime/Image/PixelImageBuffer.h"
#include "Runtime/Textures/Texture2D_Local.h"

#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/Rectf.h"
#include "Runtime/Core/Strings/StringUtility.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numeric>
#include <vector>

namespace
{
// Packs a set of textures into one atlas and reports each one's place as fractions of the atlas
// size. PackIntoAtlas drops null and repeated pointers, then BuildAtlas picks sizes and a format,
// searches for a layout with the AtlasNode tree, allocates the atlas and fills it. One value,
// blockMode, ties the stages together: it makes the tree align its cuts to 4 texels, selects the
// atlas format, and decides between CopyAtlasBlocks and BlitIntoAtlas.
constexpr int kAtlasShrinkRounds = 100;

// One rectangle of the packing tree: a leaf, used or free, or a node split
// into two children.
struct AtlasNode
{
    // Both children are created together, so a test of left alone tells a split node from a leaf.
    // A node owns its children, and the plain pointers that Insert returns die with the root.
    std::unique_ptr<AtlasNode> left;
    std::unique_ptr<AtlasNode> right;
    float x = 0, y = 0, width = 0, height = 0;
    bool used = false;

    AtlasNode(float inX, float inY, float inWidth, float inHeight) : x(inX), y(inY), width(inWidth), height(inHeight)
    {
    }

    // Returns the leaf that now holds a w x h rectangle, or null when no free leaf is large
    // enough. The search is depth first, left before right, and a refused request leaves the tree
    // as it was.
    AtlasNode* Insert(bool align, int w, int h, int padding)
    {
        if (left)
        {
            if (AtlasNode* found = left->Insert(align, w, h, padding))
                return found;
            return right->Insert(align, w, h, padding);
        }
        if (used)
            return nullptr;
        const float pad = float(padding);
        // Padding is charged once per axis and half a texel of rounding is tolerated: a leaf 64
        // wide with padding 2 takes w = 62 but not 63.
        if (width - pad + 0.5f < float(w) || height - pad + 0.5f < float(h))
            return nullptr;
        const float dw = width - float(w), dh = height - float(h);
        // A leaf with little slack is taken whole instead of being cut into slivers. With padding
        // 2, a 66 x 66 leaf takes a 62 x 62 request, as the slack of 4 on both axes equals two
        // paddings.
        if ((dw <= 2 * pad && dh <= 2 * pad) || (align && dw < 4 && dh < 4))
        {
            used = true;
            return this;
        }
        // In aligned mode the second child starts at the next multiple of 4, so 33 becomes 36.
        // Every origin is then on a DXT block boundary, which CopyAtlasBlocks needs.
        const auto split = [align](float extent) {
            int p = int(extent);
            return align ? (p + 3) & ~3 : p;
        };
        // The cut goes across the axis with more slack, which keeps the larger remainder in one
        // piece. For 64 x 32 in a 256 x 256 leaf without padding the slacks are 192 and 224, so a
        // 256 x 32 strip is cut first; the recursive call then cuts 64 x 32 out of that strip.
        if (dw > dh)
        {
            const float p = float(split(float(w) + pad));
            left = std::make_unique<AtlasNode>(x, y, float(w) + pad, height);
            right = std::make_unique<AtlasNode>(x + p, y, x + width - (x + p), height);
        }
        else
        {
            const float p = float(split(float(h) + pad));
            left = std::make_unique<AtlasNode>(x, y, width, float(h) + pad);
            right = std::make_unique<AtlasNode>(x, y + p, width, y + height - (y + p));
        }
        return left->Insert(align, w, h, padding);
    }
};

// The size at which one texture is packed, without padding. It can be smaller than the texture
// itself, in which case the blit scales.
struct AtlasPackSize
{
    int width;
    int height;
};

// An edge beyond maxSize: the last half that is not above it (long edges
// stop halving at 9 and below).
int ReduceAtlasEdge(int edge, int maxSize, bool& reduced)
{
    if (edge <= maxSize || edge <= 4)
        return edge;
    // The flag is only ever set here, never cleared, so one variable collects the answer over all
    // textures.
    reduced = true;
    // With maxSize 256, an edge of 1000 is halved to 500 in the loop and returned as 250, while
    // 512 skips the loop and returns 256.
    while (edge / 2 > maxSize && edge > 9)
        edge /= 2;
    return edge / 2;
}

// Copies whole 4 x 4 blocks level by level without decoding to texels. It relies on blockMode
// being nonzero: all inputs are DXT, none was resized, and the node origins are multiples of 4.
void CopyAtlasBlocks(Texture2D& atlas, Texture2D& texture, const AtlasNode& node)
{
    const int32_t format = atlas.GetTextureFormat();
    const int blockBytes = format == kTexFormatDXT1 ? 8 : 16;
    // A texture without CPU data is skipped with a message; the pack goes on and its rectangle
    // keeps the zero fill.
    if (!texture.GetRawImageData())
    {
        ErrorString(FormatString("Could not read texture data for texture '%s'. Make sure that Read/Write access is "
                                 "enabled in the texture importer advanced settings\n",
                                 texture.GetName()));
        return;
    }
    const int levels = std::min(texture.GetImageMipCount(), atlas.GetImageMipCount());
    int x = int(node.x), y = int(node.y);
    float nodeWidth = node.width, nodeHeight = node.height;
    int tw = texture.GetImageWidth(), th = texture.GetImageHeight();
    int aw = atlas.GetImageWidth(), ah = atlas.GetImageHeight();
    const uint8_t* source = texture.GetRawImageData();
    uint8_t* destination = atlas.GetRawImageData();
    for (int level = 0; level < levels; ++level)
    {
        // Block rows above the target times blocks per row, plus the block column. With aw = 256,
        // x = 64 and y = 32 this is 256 * 8 / 4 + 16 = 528 blocks, or 4224 bytes in DXT1.
        uint8_t* target = destination + size_t((aw * (y / 4)) / 4 + x / 4) * size_t(blockBytes);
        // The formats differ only for a DXT1 texture in a DXT5 atlas, because a single DXT5 input
        // makes the whole atlas DXT5.
        if (texture.GetTextureFormat() == format)
            CopyBlockImage(format, source, tw, th, target, aw, ah, false);
        else
            ConvertDXT1ToDXT5Blocks(source, tw, th, target, aw);
        x /= 2;
        y /= 2;
        nodeWidth /= 2;
        nodeHeight /= 2;
        // Blocks can only be placed at multiples of 4, so copying ends once the next level would
        // start inside a block or its node would be under 8 texels. A node 64 wide at x = 0 gets
        // the levels of 64, 32, 16 and 8.
        if (x % 4 != 0 || y % 4 != 0 || nodeWidth < 8 || nodeHeight < 8)
            break;
        // Levels follow one another in memory, so both pointers must advance by the current
        // level's size before the sizes are halved. Edges stop at 4 because a smaller level still
        // takes a whole block.
        source += CalculateImageSize(tw, th, texture.GetTextureFormat());
        destination += CalculateImageSize(aw, ah, format);
        tw = std::max(4, tw / 2);
        th = std::max(4, th / 2);
        aw = std::max(4, aw / 2);
        ah = std::max(4, ah / 2);
    }
}

void BlitIntoAtlas(Texture2D& atlas, Texture2D& texture, const AtlasNode& node, AtlasPackSize size, int padding,
                   PixelImageBuffer& scratch)
{
    const int levels = std::min(atlas.GetImageMipCount(), texture.GetImageMipCount());
    // The node may be larger than the request, so its width less padding is capped at the packed
    // size: a node of 66 with padding 2 and a packed width of 62 gives 62.
    int cw = std::min(std::max(1, int(node.width) - padding), size.width);
    int ch = std::min(std::max(1, int(node.height) - padding), size.height);
    int x = int(node.x), y = int(node.y);
    for (int level = 0; level < levels; ++level)
    {
        PixelImage atlasLevel;
        if (!atlas.GetPixelImage(atlasLevel, 0, level))
            return;
        const PixelImage target = atlasLevel.GetSubImage(x, y, cw, ch);
        PixelImage source;
        // When the level can't be viewed directly, the texture is copied into scratch at this
        // level's packed size instead. If that fails too, the empty source makes the loop skip the
        // level.
        if (!texture.GetPixelImage(source, 0, level))
        {
            scratch.SetSize(size.width, size.height, kTexFormatRGBA32, false);
            source = texture.CopyToPixelImage(scratch, 0) ? PixelImage(scratch) : PixelImage();
        }
        if (!source.IsEmpty() && !target.IsEmpty())
        {
            const bool same = source.GetWidth() == target.GetWidth() && source.GetHeight() == target.GetHeight();
            // Scaling is needed when the packed size was reduced, such as a 512 edge packed at
            // 256.
            target.BlitFrom(source, same ? kBlitNoScale : kBlitScaleBilinear);
        }
        cw /= 2;
        ch /= 2;
        x /= 2;
        y /= 2;
        // The packed size is held at 1 or more because it also sizes scratch; cw and ch have no
        // such floor.
        size.width = std::max(1, size.width / 2);
        size.height = std::max(1, size.height / 2);
    }
}

// Places the textures, gives the atlas its storage and copies them in; the
// nodes' rectangles go to rects (one per texture). False when nothing fits.
bool BuildAtlas(Texture2D& atlas, int maxSize, const std::vector<Texture2D*>& textures, int padding, int32_t flags,
                std::vector<Rectf>& rects)
{
    maxSize = std::max(maxSize, 8);
    const size_t count = textures.size();
    std::vector<AtlasPackSize> sizes(count);
    bool reduced = false;
    // 0 means blits, 1 all DXT1, 2 DXT with at least one DXT5. Zero is final: DXT5, RGB24, DXT5
    // gives 2, 0, 0, while DXT1, DXT5, DXT1 gives 1, 2, 2.
    int blockMode = 1;
    bool anyMips = false, allMips = true, all16Bit = true;
    for (size_t i = 0; i < count; ++i)
    {
        const Texture2D& texture = *textures[i];
        sizes[i] = {ReduceAtlasEdge(texture.GetImageWidth(), maxSize, reduced),
                    ReduceAtlasEdge(texture.GetImageHeight(), maxSize, reduced)};
        const int32_t format = texture.GetTextureFormat();
        if (format == kTexFormatDXT5 && blockMode == 1)
            blockMode = 2;
        else if (format != kTexFormatDXT1 && format != kTexFormatDXT5)
            blockMode = 0;
        anyMips = anyMips || texture.HasMipMaps();
        allMips = allMips && texture.HasMipMaps();
        all16Bit = all16Bit && (format == kTexFormatARGB4444 || format == kTexFormatRGBA4444);
    }
    // Stored blocks can't be scaled, and inputs with and without mip maps don't share a level
    // layout, so either case falls back to blits.
    if (reduced || anyMips != allMips)
        blockMode = 0;

    // Indices are sorted instead of the sizes, so that sizes, nodes and rects keep matching
    // textures by position. Larger areas go first, and equal ones keep their input order.
    std::vector<size_t> order(count);
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return int64_t(sizes[a].width) * sizes[a].height > int64_t(sizes[b].width) * sizes[b].height;
    });
    // Padding isn't counted, so this area gives only a first guess that the loop below may
    // enlarge.
    int64_t area = 0;
    for (const AtlasPackSize& size : sizes)
        area += int64_t(size.width) * size.height;
    // Capping at 2^30 keeps the value within int for NextPowerOfTwo.
    const auto nextPowerOfTwo64 = [](int64_t v) {
        return v >= (int64_t(1) << 30) ? (int64_t(1) << 30) : int64_t(NextPowerOfTwo(int(v)));
    };
    // An area of 20000 has a root of about 141, so the width starts at 256; 20000 / 256 = 78 then
    // gives a height of 128.
    int width = int(std::max<int64_t>(1, std::min<int64_t>(maxSize, nextPowerOfTwo64(int64_t(std::sqrt(double(area)))))));
    int height = int(std::max<int64_t>(1, std::min<int64_t>(maxSize, nextPowerOfTwo64(area / width))));

    std::vector<AtlasNode*> nodes(count);
    std::unique_ptr<AtlasNode> root;
    int shrinks = 0;
    // Each failed attempt either grows the atlas or, once both edges are at maxSize, shrinks the
    // textures. From 256 x 128 growth goes to 256 x 256, 256 x 512, then 512 x 512.
    for (;;)
    {
        // A failed attempt leaves cuts and used leaves behind, so every attempt needs a fresh
        // tree. Replacing the root also invalidates the pointers in nodes; a successful pass has
        // rewritten all of them.
        root = std::make_unique<AtlasNode>(0.0f, 0.0f, float(width), float(height));
        bool placed = true;
        for (size_t i : order)
        {
            nodes[i] = root->Insert(blockMode != 0, sizes[i].width, sizes[i].height, padding);
            if (!nodes[i])
            {
                placed = false;
                break;
            }
        }
        if (placed)
            break;
        if (width == maxSize && height == maxSize)
        {
            for (AtlasPackSize& size : sizes)
            {
                // Sizes go to three quarters, rounded down: 100 x 60, 75 x 45, 56 x 33. A texture
                // with either edge at 4 or less keeps its size, so the round limit is what ends a
                // hopeless search.
                if (size.width > 4 && size.height > 4)
                {
                    size.width = size.width * 3 / 4;
                    size.height = size.height * 3 / 4;
                }
            }
            // Shrunken textures no longer match their stored blocks, so the next tree is built
            // unaligned and the copy will use blits.
            blockMode = 0;
            // Giving up happens before InitStorage, so the atlas still has its earlier contents.
            if (++shrinks >= kAtlasShrinkRounds)
                return false;
        }
        // Growth stops at maxSize even when it is not a power of two.
        else if (width == maxSize)
            height = std::min(height * 2, maxSize);
        else if (height == maxSize)
            width = std::min(width * 2, maxSize);
        else if (width >= height)
            height = std::min(height * 2, maxSize);
        else
            width = std::min(width * 2, maxSize);
    }

    rects.resize(count);
    const float fw = float(width), fh = float(height);
    for (size_t i = 0; i < count; ++i)
    {
        const float x = nodes[i]->x, y = nodes[i]->y;
        const float w = float(sizes[i].width), h = float(sizes[i].height);
        // The rectangle covers the packed texels only, not the padding or the node's slack. At x =
        // 64 with w = 32 in an atlas 256 wide, it starts at 0.25 and is 0.125 wide.
        rects[i] = Rectf(x / fw, y / fh, (w + x) / fw - x / fw, (h + y) / fh - y / fh);
    }

    // ARGB32 is the fallback; a 16-bit atlas needs every input to be 16-bit and the device to
    // support the format.
    int32_t format = kTexFormatARGB32;
    if (blockMode == 1)
        format = kTexFormatDXT1;
    else if (blockMode == 2)
        format = kTexFormatDXT5;
    else if (all16Bit && g_GraphicsCaps.supportsTextureFormat[kTexFormatARGB4444])
        format = kTexFormatARGB4444;
    else if (all16Bit && g_GraphicsCaps.supportsTextureFormat[kTexFormatRGBA4444])
        format = kTexFormatRGBA4444;
    if (!atlas.InitStorage(width, height, format, flags | (anyMips ? Texture2D::kStorageMipMap : 0), 1, nullptr))
        return false;
    // The copies write only inside the rectangles, so the gaps and padding between them have to be
    // cleared first.
    if (atlas.GetRawImageData())
        std::memset(atlas.GetRawImageData(), 0, size_t(atlas.GetCompleteImageSize()));

    PixelImageBuffer scratch;
    for (size_t i = 0; i < count; ++i)
    {
        if (blockMode != 0)
            CopyAtlasBlocks(atlas, *textures[i], *nodes[i]);
        else
            BlitIntoAtlas(atlas, *textures[i], *nodes[i], sizes[i], padding, scratch);
    }
    return true;
}
} // namespace

// Fills rects by input position: repeated pointers share one rectangle and a null gets an empty
// one. On false, the entries of non-null textures haven't been written.
bool Texture2D::PackIntoAtlas(Texture2D& atlas, int maxSize, int count, Texture2D* const* textures, Rectf* rects,
                              int padding, bool upload, bool makeNoLongerReadable)
{
    maxSize = std::min(maxSize, int(g_GraphicsCaps.maxTextureSize));
    std::vector<Texture2D*> distinct;
    std::vector<int> slot(size_t(std::max(count, 0)), -1);
    for (int i = 0; i < count; ++i)
    {
        if (!textures[i])
        {
            rects[i] = Rectf(0, 0, 0, 0);
            continue;
        }
        const auto found = std::find(distinct.begin(), distinct.end(), textures[i]);
        // The distance is taken before push_back, which may invalidate found. For a new pointer it
        // equals the index the push will give, so A, B, A yields 0, 1, 0.
        slot[size_t(i)] = int(found - distinct.begin());
        if (found == distinct.end())
            distinct.push_back(textures[i]);
    }
    if (!distinct.empty())
    {
        std::vector<Rectf> placed;
        if (!BuildAtlas(atlas, maxSize, distinct, padding, upload ? 0 : kStorageKeepPrevious, placed))
            return false;
        for (int i = 0; i < count; ++i)
        {
            if (slot[size_t(i)] >= 0)
                rects[i] = placed[size_t(slot[size_t(i)])];
        }
    }
    if (upload)
    {
        // A compressed atlas keeps the levels that were copied as blocks.
        if (!IsCompressedTextureFormat(atlas.m_TextureFormat))
            atlas.GenerateMipMapsForAllImages();
        // An atlas without a CPU copy cannot be reloaded after a lost
        // context: keep it on the device, as Apply and LoadImage do.
        if (makeNoLongerReadable)
            atlas.m_IsReadable = false;
        atlas.m_IsUnreloadable = makeNoLongerReadable;
        // This comes last so that it runs with the texels, mip levels and flags already in place.
        atlas.AwakeAfterLoad(AwakeMode(0));
    }
    return true;
}
