#pragma once
// Inside the immediate-mode GUI: what the clip stack, the styles and the
// controls need of the graphics device. Every entry does nothing without a
// device, so the logic runs headless in tests.

#include "Runtime/IMGUI/GUIDrawRecorder.h" // the draw recorder the drawing feeds

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Math/Rectf.h"

struct GUIClipRecord;
namespace Kelto
{
class Material;
}
using Kelto::Material;
class Texture;

// Programs viewport, projection and view so that clip coordinates of the
// record land in the right pixels, then sets the clip rectangle (repaint).
void ApplyGUIClipToDevice(const Matrix4x4f& guiMatrix, const GUIClipRecord& record, const Rectf& visibleRect);
// The device's GUI clip texture matrix.
void SetDeviceGUIClipTextureMatrix(const Matrix4x4f& matrix);

// The three GUI materials, made once from the built-in shaders and fitted
// with the clip texture; null when the shader is missing or without device.
Material* GetGUIBlitMaterial();
Material* GetGUIBlendMaterial();
Material* GetGUITextMaterial();
// Binds the clip texture (built on first use) to the material.
void FitClipTexture(Material& material);
// Frees the materials and the clip texture (shutdown).
void ReleaseGUIDrawingResources();

// texture drawn in rect (clip coordinates) as a nine-slice with the given
// borders (pixels), tinted by color, through the GUI blend material.
void DrawGUITextureClipped(const Rectf& rect, Texture& texture, const ColorRGBA& color, int left, int right, int top,
                           int bottom);
