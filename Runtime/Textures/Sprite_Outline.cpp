// Sprite outlines: the sprite's pixel block traced into paths around its pivot.
#include "Runtime/Textures/Sprite.h"

#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Image/TextureFormat.h"

#include "Runtime/Core/Geometry/SpriteOutlineGenerator.h"
#include "Runtime/Core/Log/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr int kMaxOutlineExtrude = 32;
// Cost-based decimation, never cutting into the shape.
constexpr int32_t kOutlineSimplifyMode = 1;
// Outlines sit one pixel outside the opaque region.
constexpr float kOutlineOffset = 1.0f;

// A pixel coordinate in [0, limit]; NaN gives 0.
int ClampSpritePixel(float value, int limit)
{
    if (!(value > 0.0f))
        return 0;
    return value >= float(limit) ? limit : int(value);
}
} // namespace

bool ReadSpritePixelBlock(Texture2D& texture, const Rectf& rect, SpritePixelBlock& out)
{
    const int textureWidth = texture.GetImageWidth(), textureHeight = texture.GetImageHeight();
    // Clamped as floats: a rectangle from data may lie anywhere (or be NaN),
    // and the block must stay inside the image.
    out.x0 = ClampSpritePixel(std::floor(rect.x), textureWidth);
    out.y0 = ClampSpritePixel(std::floor(rect.y), textureHeight);
    out.width = std::max(0, ClampSpritePixel(std::ceil(rect.x + rect.width), textureWidth) - out.x0);
    out.height = std::max(0, ClampSpritePixel(std::ceil(rect.y + rect.height), textureHeight) - out.y0);
    if (!texture.IsReadable() || textureWidth <= 0 || textureHeight <= 0)
        return false;
    // The whole top level once (compressed levels raised to whole blocks),
    // then only the block is kept.
    const int minimum = std::max(1, GetMinimumTextureSize(texture.GetTextureFormat()));
    const int stride = std::max(textureWidth, minimum);
    std::vector<uint8_t> image(size_t(stride) * size_t(std::max(textureHeight, minimum)) * 4);
    if (!texture.ReadMipAsRGBA32(0, image.data()))
        return false;
    out.pixels.resize(size_t(out.width) * size_t(out.height));
    if (out.pixels.empty())
        return true;
    for (int row = 0; row < out.height; ++row)
        std::memcpy(out.pixels.data() + size_t(row) * size_t(out.width),
                    image.data() + (size_t(out.y0 + row) * size_t(stride) + size_t(out.x0)) * 4, size_t(out.width) * 4);
    return true;
}

void Sprite::GenerateOutline(int alphaThreshold, bool keepHoles, SpritePathList& paths, int extrude,
                             float detail) const
{
    Texture2D* texture = m_RD.texture.Dereference();
    if (!texture)
        return;
    SpritePixelBlock block;
    if (!ReadSpritePixelBlock(*texture, m_Rect, block))
    {
        ErrorStringObject(kSpriteOutlineReadFailed, GetInstanceID());
        return;
    }
    const int x0 = block.x0, y0 = block.y0, w = block.width, h = block.height;

    if (extrude < 0)
        extrude = int(std::min<uint32_t>(m_Extrude, uint32_t(kMaxOutlineExtrude)));
    const int32_t traceExtrude = extrude == 0 ? 1 : std::min(extrude, kMaxOutlineExtrude);
    const float tolerance = detail >= 0.0f ? 1.0f - std::clamp(detail, 0.0f, 1.0f) : detail;

    SpriteOutlineGenerator generator;
    generator.Generate(block.pixels.data(), w, h, alphaThreshold, keepHoles ? 1 : 0, traceExtrude, kOutlineSimplifyMode,
                       tolerance, kOutlineOffset);

    const float pivotX = float(w) / 2.0f + m_Offset.x - (m_Rect.x - float(x0));
    const float pivotY = float(h) / 2.0f + m_Offset.y - (m_Rect.y - float(y0));
    const float p = m_PixelsToUnits;
    const int32_t count = generator.GetPathCount();
    paths.resize(size_t(count));
    for (int32_t i = 0; i < count; ++i)
    {
        const OutlinePath traced = generator.GetPath(i);
        SpritePath& path = paths[size_t(i)];
        path.clear();
        path.reserve(traced.points.size());
        for (const OutlineVertex& point : traced.points)
            path.push_back(Vector2f((point.x - pivotX) / p, (point.y - pivotY) / p));
    }
}
