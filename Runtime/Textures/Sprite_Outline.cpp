// Sprite outlines: the sprite's pixel block traced into paths around its pivot.
#include "Runtime/Textures/Sprite.h"

#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"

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
} // namespace

void Sprite::GenerateOutline(int alphaThreshold, bool keepHoles, SpritePathList& paths, int extrude,
                             float detail) const
{
    Texture2D* texture = m_RD.texture.Dereference();
    if (!texture)
        return;

    const int textureWidth = texture->GetImageWidth(), textureHeight = texture->GetImageHeight();
    const int x0 = std::max(0, int(std::floor(m_Rect.x)));
    const int y0 = std::max(0, int(std::floor(m_Rect.y)));
    const int x1 = std::min(textureWidth, int(std::ceil(m_Rect.x + m_Rect.width)));
    const int y1 = std::min(textureHeight, int(std::ceil(m_Rect.y + m_Rect.height)));
    const int w = std::max(0, x1 - x0), h = std::max(0, y1 - y0);

    // The whole top level once, then only the sprite's block is kept.
    const int minimum = std::max(1, GetMinimumTextureSize(texture->GetTextureFormat()));
    const int stride = std::max(textureWidth, minimum);
    std::vector<uint8_t> image(size_t(stride) * size_t(std::max(textureHeight, minimum)) * 4);
    if (!texture->IsReadable() || textureWidth <= 0 || textureHeight <= 0 ||
        !texture->ReadMipAsRGBA32(0, image.data()))
    {
        ErrorStringObject(kSpriteOutlineReadFailed, GetInstanceID());
        return;
    }
    std::vector<Color32> block(size_t(w) * size_t(h));
    for (int row = 0; row < h; ++row)
        std::memcpy(&block[size_t(row) * size_t(w)], &image[(size_t(y0 + row) * size_t(stride) + size_t(x0)) * 4],
                    size_t(w) * 4);
    std::vector<uint8_t>().swap(image);

    if (extrude < 0)
        extrude = int(std::min<uint32_t>(m_Extrude, uint32_t(kMaxOutlineExtrude)));
    const int32_t traceExtrude = extrude == 0 ? 1 : std::min(extrude, kMaxOutlineExtrude);
    const float tolerance = detail >= 0.0f ? 1.0f - std::clamp(detail, 0.0f, 1.0f) : detail;

    SpriteOutlineGenerator generator;
    generator.Generate(block.data(), w, h, alphaThreshold, keepHoles ? 1 : 0, traceExtrude, kOutlineSimplifyMode,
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
