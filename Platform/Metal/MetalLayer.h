#pragma once
// The fake CAMetalLayer: a shell layer whose drawables are BGRA textures of
// the layer's pixel size from its device. Tests can limit how many drawables
// it hands out (the system runs out when the GPU holds them all).

#include "Platform/Metal/MetalCommands.h"
#include "Platform/ShellKit/Layer.h"

namespace Mtl
{
class Device;

class MetalLayer : public ShellKit::Layer
{
public:
    using Layer::Layer;

    Device* device = nullptr; // not owned
    int pixelFormat = 80;
    bool framebufferOnly = true;
    bool presentsWithTransaction = false;
    bool drawsAsynchronously = false;
    double backgroundColor[4] = {0, 0, 0, 0};

    // "nextDrawable": null without a device, at a size of 0, or when the
    // test's limit is used up.
    Drawable* NextDrawable();
    // -1: no limit.
    void SetDrawableLimit(int limit) { m_DrawableLimit = limit; }
    int GetDrawablesHandedOut() const { return m_HandedOut; }

private:
    int m_DrawableLimit = -1;
    int m_HandedOut = 0;
};
} // namespace Mtl
