#pragma once
// Handing a pass's resolved state to the graphics device. On a device that
// records commands for a render thread the fixed-function values go unresolved
// (Record* operations, re-read when a display list is replayed); otherwise
// each value is resolved against the sheet (a colour: its vector property, or
// each component's float property or number) and set directly.
//
// Main thread only; the device must exist.

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/GraphicsDevice/GraphicsDeviceFwd.h"
#include "Runtime/Shaders/ShadersFwd.h"

namespace Shadewright
{
void ApplyBlendState(GfxDevice& device, const GfxBlendState* state, const FloatValue& alphaRef,
                     const PropertySheet* sheet);
void ApplyMaterialColors(GfxDevice& device, const VectorValue& ambient, const VectorValue& diffuse,
                         const VectorValue& specular, const VectorValue& emission, const FloatValue& shininess,
                         const PropertySheet* sheet);
void ApplyConstantColor(GfxDevice& device, const VectorValue& color, const PropertySheet* sheet);
void ApplyFog(GfxDevice& device, FogMode mode, const FloatValue& start, const FloatValue& end,
              const FloatValue& density, const VectorValue& color, const PropertySheet* sheet);

// Binds one selected sub-program per stage (null entries for stages without
// one) with parameter values from sheet. A device that is not threadable takes
// them through SetShadersMainThread; a threadable back end gets each list made
// current for the fog mode (renderers 8, 10 and 11; 0 elsewhere), its values
// prepared into a temporary buffer, and SetShadersThreadable.
void SetShaders(GfxDevice& device, SubProgram* const subPrograms[kShaderTypeCount], const PropertySheet* sheet,
                FogMode fogMode);
} // namespace Shadewright
