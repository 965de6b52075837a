#pragma once
// Render-state objects and their application, shared by both GLES devices
// over the 2.0 device's state record: every GL call is skipped when GL
// already has the value. Device-specific parts (the 2.0 device's colour
// mask workarounds and alpha test, target checks) stay with the devices.
//
// GL thread only.

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/GraphicsDevice/RenderStateDescriptions.h"

#include <cstdint>

class GfxDevice;
struct ColorRGBA;
struct DeviceStateGLES20;

// The GL comparison of a function code; compareOff is what 0 (off)
// translates to.
uint32_t CompareFunctionGLES(int32_t function, uint32_t compareOff);
GfxBlendState* CreateBlendStateGLES(DeviceStateGLES20& state, const GfxBlendDesc& desc);
GfxDepthState* CreateDepthStateGLES(DeviceStateGLES20& state, const GfxDepthDesc& desc, uint32_t compareOff);
GfxStencilState* CreateStencilStateGLES(DeviceStateGLES20& state, const GfxStencilDesc& desc, uint32_t compareOff);
GfxRasterState* CreateRasterStateGLES(DeviceStateGLES20& state, const GfxRasterDesc& desc);

// What a blend state asks of GL: factors (source, destination, source
// alpha, destination alpha), equations (colour, alpha), whether blending is
// off (one, zero, one, zero) and the colour mask (0 without a colour target).
struct BlendRequestGLES
{
    uint32_t factors[4];
    uint32_t ops[2];
    bool blendOff;
    int mask;
};
// Records blend as current and fills request; false when nothing is to be
// done (the same state and reference, or no state).
bool BeginBlendStateGLES(DeviceStateGLES20& state, const GfxBlendState* blend, float alphaRef, bool hasColorTarget,
                         BlendRequestGLES& request);
// Sends what differs from GL's state. Without minMax, MIN and MAX equations
// are not sent (the previous equations stay).
void ApplyBlendRequestGLES(DeviceStateGLES20& state, const BlendRequestGLES& request, bool minMax);

void ApplyRasterStateGLES(DeviceStateGLES20& state, const GfxRasterState* raster);
void ApplyDepthStateGLES(DeviceStateGLES20& state, const GfxDepthState* depth);
// Both faces separately when the GPU has two-sided stencil, else the front.
void ApplyStencilStateGLES(DeviceStateGLES20& state, const GfxStencilState* stencil, int stencilRef);
void SetUserBackfaceGLES(DeviceStateGLES20& state, bool enable);
void SetNormalizationBackfaceGLES(DeviceStateGLES20& state, NormalizationMode mode, bool backface);
// Clears what flags name (colour only with a colour target), leaving depth
// writes on and the stencil test off as the clear needs them; the depth
// state comes from the device.
void ClearGLES(GfxDevice& device, DeviceStateGLES20& state, uint32_t clearFlags, const ColorRGBA& color, float depth,
               int stencil, bool hasColorTarget);
// Scissor test on with the rectangle recorded (the caller sends glScissor),
// or off.
void EnableScissorGLES(DeviceStateGLES20& state, int x, int y, int width, int height);
void DisableScissorGLES(DeviceStateGLES20& state);
