#pragma once
// The Metal device's render surface record: the shared surface part, then
// the storage texture (multisampled when samples > 1) and the resolve
// texture (colour: single-sample resolve target; depth: the stencil texture).

#include "Platform/Metal/MetalObject.h"
#include "Runtime/GraphicsDevice/RenderSurface.h"

namespace Mtl
{
class Texture;
}

struct RenderSurfaceMetal : RenderSurfaceBase
{
    Mtl::Strong<Mtl::Texture> texture;
    Mtl::Strong<Mtl::Texture> resolveTexture;
};

// Values of RenderSurfaceBase::loadAction / storeAction on this device.
enum : uint8_t
{
    kSurfaceLoadNormal = 0,
    kSurfaceLoadNotNeeded = 2,
    kSurfaceStoreNormal = 0,
    kSurfaceStoreNotNeeded = 1,
};
