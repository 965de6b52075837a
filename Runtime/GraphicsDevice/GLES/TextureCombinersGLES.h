#pragma once
// Texture combiners of both GLES devices: the device's combiner object keeps
// a copy of a pass's texture stages; applying it binds each stage's texture
// and texture transform and stores the stage's combiner words and constant
// colour in the unit records the fixed-function key is built from.
//
// GL thread only.

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"

class GfxDevice;
class GfxThreadableDevice;
struct Vector4f;
struct DeviceStateGLES20;
struct TextureBindingRecord;
namespace Shadewright
{
class PropertySheet;
struct TextureStage;
} // namespace Shadewright

// Null when count is negative, stages are missing, or the stages need more
// texture coordinate attributes (3 + i) than the GPU has.
TextureCombinersHandle CreateTextureCombinersGLES(int count, const Shadewright::TextureStage* stages);
// Frees the object and nulls the handle; null does nothing.
void DeleteTextureCombinersGLES(TextureCombinersHandle& combiners);
// Resolves each stage's texture and constant colour from sheet and hands
// them to the device's SetTextureCombinersThreadable.
void SetTextureCombinersGLES(GfxThreadableDevice& device, TextureCombinersHandle handle,
                             const Shadewright::PropertySheet* sheet);
// The threadable half: binds the stages' textures on units 0..n-1, keeps the
// combiner words and colours in state, drops texgen inputs of units beyond
// and switches the next draw to fixed function.
void ApplyTextureCombinersGLES(GfxDevice& device, DeviceStateGLES20& state, TextureCombinersHandle handle,
                               const TextureBindingRecord* bindings, const Vector4f* colours);
// The stages of combiners (0 for null).
int TextureCombinerStageCountGLES(TextureCombinersHandle handle);
