/*
 * Draws a pattern and stores it in a 2D or volume texture of the requested format. PatternColor
 * yields the colour of one pixel, DrawPattern collects a slice of them in an RGBA32 buffer, and
 * the two fill functions blit that buffer into the texture's own storage. They check the
 * description before asking for storage, and build the mip levels last, since those derive from
 * the finished top level.
 */
#include "Tools/DataBuilder/GeneratedTexture.h"

#include "Runtime/Image/PixelFormat.h"
#include "Runtime/Image/PixelImageBuffer.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture3D.h"

#include "Runtime/Core/Strings/StringUtility.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// The result points either into d.colors or into the caller's scratch, so it has to be copied
// before scratch is reused or goes away.
const uint8_t* PatternColor(const GeneratedTextureDescription& d, int x, int y, int z, uint8_t (&scratch)[4])
{
    switch (d.pattern)
    {
    case GeneratedTextureDescription::Pattern::Checkerboard:
        // The parity of the cell numbers picks the colour: with cell 4, pixel (5, 2) is in cell
        // (1, 0) and takes colors[1]. A cell of 0 would divide by zero, which is why both fill
        // functions demand at least 1.
        return d.colors[((x / d.cell) + (y / d.cell)) & 1];
    case GeneratedTextureDescription::Pattern::Gradient:
        // Integer division rounds down: x = 2 of width 5 gives 510 / 4 = 127. A size of 1 would
        // divide by zero, so it gives 0.
        scratch[0] = uint8_t(d.width > 1 ? x * 255 / (d.width - 1) : 0);
        scratch[1] = uint8_t(d.height > 1 ? y * 255 / (d.height - 1) : 0);
        scratch[2] = uint8_t(d.depth > 1 ? z * 255 / (d.depth - 1) : 0);
        scratch[3] = 255;
        return scratch;
    case GeneratedTextureDescription::Pattern::SoftSpot:
    {
        const float cx = 0.5f * float(d.width - 1), cy = 0.5f * float(d.height - 1);
        // Distances are relative to the half size, so a spot on a non-square texture is an
        // ellipse. Along a side of one pixel the distance is 0.
        const float dx = cx > 0 ? (float(x) - cx) / cx : 0, dy = cy > 0 ? (float(y) - cy) / cy : 0;
        const float t = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
        // A smoothstep curve, flat at both ends: t = 0.5 gives 127.5, rounded to 128.
        const uint8_t value = uint8_t(std::lround(255.0f * t * t * (3.0f - 2.0f * t)));
        scratch[0] = scratch[1] = scratch[2] = scratch[3] = value;
        return scratch;
    }
    case GeneratedTextureDescription::Pattern::Panel:
        // With width 8 and cell 3 only columns 3 and 4 can be inside; a side of at most two cells
        // is all border.
        return d.colors[x < d.cell || y < d.cell || x >= d.width - d.cell || y >= d.height - d.cell ? 1 : 0];
    case GeneratedTextureDescription::Pattern::Solid:
    default:
        return d.colors[0];
    }
}

// Slice z of the pattern in RGBA32.
void DrawPattern(const GeneratedTextureDescription& description, int z, PixelImageBuffer& drawn)
{
    for (int y = 0; y < description.height; ++y)
        for (int x = 0; x < description.width; ++x)
        {
            uint8_t scratch[4];
            // Rows are stepped by the buffer's own row size, not by width * 4, so padding at the
            // end of a row does no harm.
            std::memcpy(drawn.GetPixels() + y * drawn.GetRowBytes() + x * 4,
                        PatternColor(description, x, y, z, scratch), 4);
        }
}
} // namespace

bool FillGeneratedTexture(Texture2D& texture, const GeneratedTextureDescription& description, std::string& error)
{
    if (!HasPixelFormat(description.format))
    {
        error = FormatString("generated pixels need an uncompressed format, not %d", description.format);
        return false;
    }
    if (description.cell < 1)
    {
        error = "\"cell\" must be at least 1";
        return false;
    }
    if (!texture.InitStorage(description.width, description.height, description.format,
                             description.mipmaps ? Texture2D::kStorageMipMap : 0, 1, nullptr))
    {
        error = FormatString("Texture2D refused %d x %d pixels of format %d", description.width, description.height,
                             description.format);
        return false;
    }
    // Drawn once and reused, because the pattern is the same for each image.
    PixelImageBuffer drawn(description.width, description.height, kTexFormatRGBA32);
    DrawPattern(description, 0, drawn);
    // A cube map's storage holds six images: each face shows the pattern.
    for (int image = 0; image < texture.GetImageCount(); ++image)
    {
        PixelImage level0;
        if (texture.GetPixelImage(level0, image, 0))
            level0.BlitFrom(drawn, 0);
    }
    texture.GenerateMipMapsForAllImages();
    return true;
}

bool FillGeneratedVolume(Texture3D& texture, const GeneratedTextureDescription& description, std::string& error)
{
    if (description.cell < 1 || description.depth < 1)
    {
        error = "\"cell\" and \"depth\" must be at least 1";
        return false;
    }
    if (!texture.InitStorage(description.width, description.height, description.depth, description.format,
                             description.mipmaps))
    {
        error = FormatString("Texture3D refused %d x %d x %d pixels of format %d", description.width,
                             description.height, description.depth, description.format);
        return false;
    }
    // One buffer serves all slices, as DrawPattern overwrites each of its pixels.
    PixelImageBuffer drawn(description.width, description.height, kTexFormatRGBA32);
    const int rowBytes = GetRowBytes(description.width, description.format);
    for (int z = 0; z < description.depth; ++z)
    {
        DrawPattern(description, z, drawn);
        // Slices lie one after another: with rows of 16 bytes and height 4, slice 2 starts at byte
        // 2 * 16 * 4 = 128. The factors are widened to size_t first so that large volumes do not
        // overflow int.
        PixelImage(description.width, description.height, rowBytes, description.format,
                   texture.GetImageData() + size_t(z) * size_t(rowBytes) * size_t(description.height))
            .BlitFrom(drawn, 0);
    }
    texture.GenerateMipMaps();
    return true;
}
