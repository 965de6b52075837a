#pragma once
// GfxDeviceGLES: what the OpenGL ES 2.0 and 3.0 devices do alike, written
// once: the state objects applied through RenderStateGLES, the viewport and
// scissor queries, transforms, the fixed-function values the draw
// preparation sends, lights, fog and the texgen input queries. Each device
// owns its state record (DeviceStateGLES30 extends DeviceStateGLES20) and
// hands it over at construction; the setters only record values, the draw
// preparation sends them.
//
// GL thread only.

#include "Runtime/Core/Geometry/RectInt.h"
#include "Runtime/GraphicsDevice/GfxThreadableDevice.h"

struct DeviceStateGLES20;

class GfxDeviceGLES : public GfxThreadableDevice
{
public:
    GfxBlendState* CreateBlendState(const GfxBlendDesc& desc) override;
    GfxRasterState* CreateRasterState(const GfxRasterDesc& desc) override;
    void SetRasterState(const GfxRasterState* state) override;
    void SetDepthState(const GfxDepthState* state) override;
    void SetStencilState(const GfxStencilState* state, int stencilRef) override;
    void SetUserBackfaceMode(bool enable) override;
    void SetNormalizationBackface(NormalizationMode mode, bool backface) override;
    void GetViewport(RectInt& out) const override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override;
    void GetScissorRect(RectInt& out) const override;

    // The view matrix lives in the built-in values (with view x projection
    // kept current by both setters); the projection is used unchanged.
    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    // view x world, recomputed when either changed.
    void GetWorldViewMatrix(Matrix4x4f& out) const override;
    const Matrix4x4f& GetWorldMatrix() const override;
    const Matrix4x4f& GetViewMatrix() const override;
    const Matrix4x4f& GetProjectionMatrix() const override;
    // Never flipped, no depth adjustment on these devices.
    const Matrix4x4f& GetDeviceProjectionMatrix() const override;

    void SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial) override;
    // Only the diffuse alpha is kept; shininess clamped to 0..1, times 128.
    void SetMaterial(const ColorRGBA& ambient, const ColorRGBA& diffuse, const ColorRGBA& specular,
                     const ColorRGBA& emissive, float shininess) override;
    // Also the immediate colour.
    void SetColor(const ColorRGBA& color) override;
    bool IsShaderActive(ShaderType stage) const override;
    void DestroyGpuProgramParameters(GpuProgramParameters* parameters) override;
    // Keeps min(startLight, maxLights) lights; the fixed-function lights
    // from there on read black at (0, 0, 1, 0).
    void DisableLights(int startLight) override;
    // Lights 0..3 (what the fixed-function programs light with); others ignored.
    void SetLight(int light, const VertexLightRecord& data) override;
    void SetAmbient(const ColorRGBA& ambient) override;
    void EnableFog(const GfxFogParams& fog) override;
    // Mode and density 0.
    void DisableFog() override;
    // For a unit below the active count, while no program is bound.
    bool IsPositionRequiredForTexGen(int unit) const override;
    bool IsNormalRequiredForTexGen(int unit) const override;
    bool IsPositionRequiredForAnyTexGen() const override;
    bool IsNormalRequiredForAnyTexGen() const override;
    // Records the vertex stage's program for the next draws (SetShadersGLES).
    void SetShadersThreadable(const ChannelBindings* channels, GpuProgram* const programs[kShaderTypeCount],
                              const GpuProgramParameters* const parameters[kShaderTypeCount],
                              const uint8_t* const valueBuffers[kShaderTypeCount]) override;

    // Also null when the combiners have more stages than the description
    // resolves.
    const GfxDrawStateBlock* CreateDrawStateBlock(const GfxDrawStateDesc& desc) override;

protected:
    // state: the device's record, which outlives every call through this
    // class; matrices start as identity.
    void AttachSharedStateGLES(DeviceStateGLES20& state);

private:
    DeviceStateGLES20* m_SharedState = nullptr;
};
