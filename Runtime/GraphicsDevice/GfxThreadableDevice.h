#pragma once
// GfxThreadableDevice: the base of the real back ends (GLES 2.0, GLES 3.0,
// Metal). Besides the GfxDevice interface they take the calls a render thread
// replays with every property lookup already done, so they refuse
// SetShadersMainThread.

#include "Runtime/GraphicsDevice/GfxDevice.h"

class GfxThreadableDevice : public GfxDevice
{
public:
    // Marks the device threadable.
    GfxThreadableDevice();

    // Logs "Don't call SetShadersMainThread on threadable device! Use
    // GraphicsHelper instead" and binds nothing.
    void SetShadersMainThread(Shadewright::SubProgram* const programs[kShaderTypeCount],
                              const Shadewright::PropertySheet* sheet) override;

    // Called with false by whoever creates the device for a recording client,
    // and with true on the render thread once it owns the device.
    virtual void OnThreadableDeviceCreated(bool onRenderThread) = 0;
    // Whether the device can run a texture combiner (a texture environment's
    // colour combiner code).
    virtual bool IsCombinerSupported(uint32_t combinerCode) const = 0;
    // SetTextureCombiners with the per-unit texture bindings and constant
    // colours already resolved (one of each per stage of the object).
    virtual void SetTextureCombinersThreadable(TextureCombinersHandle combiners,
                                               const TextureBindingRecord* bindings, const Vector4f* colors) = 0;
    // Binds programs whose parameter values the caller gathered: per stage a
    // program (or null), its parameter list and its value buffer. channels
    // may be null.
    virtual void SetShadersThreadable(const ChannelBindings* channels, GpuProgram* const programs[kShaderTypeCount],
                                      const GpuProgramParameters* const parameters[kShaderTypeCount],
                                      const uint8_t* const valueBuffers[kShaderTypeCount]) = 0;
    // Creates or refreshes a program's parameter list for a fog mode.
    virtual void CreateShaderParameters(Shadewright::SubProgram* program, FogMode fogMode) = 0;
    // Binds a native texture to an ID on devices that keep their own records.
    virtual void RegisterNativeTextureThreadable(TextureID texture, NativeTextureHandle handle) = 0;
    // Through SetShadersThreadable (no program) and
    // SetTextureCombinersThreadable (no bindings) instead of the main-thread
    // forms.
    void ApplyDrawStateBlock(const GfxDrawStateBlock& block) override;
};
