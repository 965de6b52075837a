#pragma once
// Texture drawing in GUI coordinates (pixels, y down, inside the current GUI
// clip), for script texture drawing and the GUI's own elements.
//
// Thread: main thread; without a device nothing is drawn.

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Rectf.h"

class Texture;
namespace Kelto
{
class Material;
}

// source is the part of the texture in normalised coordinates; the borders
// (texels) make a nine-slice (all 0: one quad); color tints; a null material
// draws with the GUI's blend material.
void DrawGUITexture(const Rectf& rect, Texture& texture, const Rectf& source, int left, int right, int top, int bottom,
                    const ColorRGBA& color, Kelto::Material* material);
