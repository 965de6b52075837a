#pragma once
// KeltoEngine.Texture2D: a 2D texture. Its pixels are reachable only while it
// is readable: SetPixel, SetPixels, GetPixelBilinear and Apply on a texture
// that is not raise KeltoException "Texture '<name>' is not readable, ...".
// Pixel writes change the CPU copy; Apply uploads it. A texture made by a
// constructor lives until it is destroyed.
//
// Thread: main thread only.

#include "ScriptingApi/Rendering/Texture.h"

namespace KeltoEngine
{
class Texture2D : public Texture
{
    KELTO_MANAGED_CLASS(Texture2D, Texture)

    // ARGB32 with mipmaps. An edge above 10,000 or an invalid format raises
    // KeltoException "Failed to create texture because of invalid
    // parameters." and leaves the wrapper unlinked.
    KELTO_CTOR(public, (int32_t width, int32_t height));
    KELTO_CTOR(public, (int32_t width, int32_t height, TextureFormat format, bool mipmap));

    KELTO_METHOD(public_static, Ref<Texture2D>, get_whiteTexture, ());
    // Level 0; outside coordinates wrap (repeat) or clamp.
    KELTO_METHOD(public, void, SetPixel, (int32_t x, int32_t y, Color color));
    // Normalised coordinates of level 0.
    KELTO_METHOD(public, Color, GetPixelBilinear, (float u, float v));
    // The whole of level miplevel (its size from the width and height
    // shifted by miplevel & 31, at least 1); a level outside the texture logs
    // "Invalid mip level".
    KELTO_METHOD(public, void, SetPixels, (Ref<Aotrun::Array<Color>> colors, int32_t miplevel));
    KELTO_METHOD(public, void, SetPixels, (Ref<Aotrun::Array<Color>> colors));
    KELTO_METHOD(public, void, SetPixels,
                 (int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight, Ref<Aotrun::Array<Color>> colors,
                  int32_t miplevel));
    // JPEG, else PNG; undecodable bytes give the 8 x 8 error picture. False
    // only when the result is compressed.
    KELTO_METHOD(public, bool, LoadImage, (Ref<Aotrun::Array<uint8_t>> data));
    KELTO_METHOD(public, void, Apply, (bool updateMipmaps, bool makeNoLongerReadable));
    KELTO_METHOD(public, void, Apply, (bool updateMipmaps));
    KELTO_METHOD(public, void, Apply, ());
};
} // namespace KeltoEngine
