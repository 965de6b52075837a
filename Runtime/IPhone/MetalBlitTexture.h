#pragma once
// The Metal present step's way to the screen manager's reduced-resolution
// blit texture. The Metal entry points are a library of their own (the
// shell's tests link them without the engine), so the platform layer hands
// them a binder while a screen manager exists.

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"

// Sizes the blit texture to a frame rendered at width x height and gives its
// texture ID, under which the present step registers the shell's texture;
// an invalid ID when there is no blit texture.
using MetalBlitTextureBinder = TextureID (*)(int width, int height);

// null: the present step draws through a texture ID of its own.
void SetMetalBlitTextureBinder(MetalBlitTextureBinder binder);
