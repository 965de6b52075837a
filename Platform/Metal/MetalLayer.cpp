/*
 * Makes a fresh texture on the layer's device for each drawable, counting those handed out against
 * an optional limit.
 */
#include "Platform/Metal/MetalLayer.h"

#include "Platform/Metal/MetalDevice.h"

namespace Mtl
{
Drawable* MetalLayer::NextDrawable()
{
    LogCall("nextDrawable");
    const int width = GetPixelWidth(), height = GetPixelHeight();
    if (!device || width <= 0 || height <= 0 || (m_DrawableLimit >= 0 && m_HandedOut >= m_DrawableLimit))
        return nullptr;
    auto descriptor = Strong<TextureDescriptor>::Adopt(TextureDescriptor::Texture2D(pixelFormat, width, height, false));
    auto texture = Strong<Texture>::Adopt(device->NewTextureWithDescriptor(*descriptor.get()));
    if (!texture)
        return nullptr;
    // Counts successes only and is not lowered again, so a limit of 2 stays used up after two
    // drawables.
    ++m_HandedOut;
    return new Drawable(texture.get(), this);
}
} // namespace Mtl
