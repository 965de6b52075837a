#pragma once
// GlesLayer: the layer of a view that GL ES renders into. A renderbuffer
// takes its storage from the layer (GlesContext::RenderbufferStorageFromLayer)
// and presenting that renderbuffer shows its pixels on the layer's screen.
//
// Threads: main thread only.

#include "Platform/ShellKit/Layer.h"

enum class GlesDrawableColorFormat
{
    RGBA8,  // 32-bit colour
    RGB565, // 16-bit colour
};

class GlesLayer : public ShellKit::Layer
{
public:
    using Layer::Layer;

    // Drawable properties: the kit never keeps the contents after present;
    // the flag is stored for callers that set it.
    bool retainedBacking = false;
    GlesDrawableColorFormat colorFormat = GlesDrawableColorFormat::RGBA8;
};
