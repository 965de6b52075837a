#pragma once
// A graphics device for tests: it draws nothing and writes every call of an
// operation a back end must implement into a call log, one line per call,
// "Name(arg, arg, ...)", with stable spellings (state objects, surfaces and
// combiner objects by creation number, textures by ID, floats with %g), so
// two runs that make the same calls give equal logs. Queries (Get*, Is*) are
// answered, not logged.
//
// Beyond the log it keeps what tests of other areas rely on: the state-object
// contract (one object per description; a Set* of the current object applies
// nothing until InvalidateState), transforms and the built-in values they feed
// (view, projection, lights), viewport, scissor, render targets and surfaces,
// the frame flag, and the pending property block (emptied by BeforeDrawCall).
// Vertex buffers are RecordingNullVBOs (CPU copies; see RecordingNullBuffers.h)
// and the dynamic VBO a RecordingNullDynamicVBO, which log their calls too.
// Renderer code 4, GL conventions, threadable. Not thread-safe.

#include "Runtime/Core/Geometry/RectInt.h"
#include "Runtime/GraphicsDevice/GfxThreadableDevice.h"
#include "Runtime/GraphicsDevice/RenderStateCache.h"
#include "Runtime/GraphicsDevice/RenderStateDescriptions.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class RecordingNullVBO;
class RecordingNullDynamicVBO;

// The null device's state objects: the description and a creation number.
struct NullBlendState : GfxBlendState
{
    int number = 0;
};
struct NullDepthState : GfxDepthState
{
    int number = 0;
};
struct NullStencilState : GfxStencilState
{
    int number = 0;
};
struct NullRasterState : GfxRasterState
{
    int number = 0;
};

class RecordingNullGfxDevice : public GfxThreadableDevice
{
public:
    RecordingNullGfxDevice();
    ~RecordingNullGfxDevice() override;

    // --- The call log.
    const std::vector<std::string>& GetCalls() const { return m_Calls; }
    // Every line joined with "\n".
    std::string GetCallsText() const;
    // Lines whose operation is name ("Name(...)").
    int CountCalls(const char* name) const;
    void ClearCalls() { m_Calls.clear(); }
    // Off: calls are applied but neither formatted nor logged (a null device
    // for benchmarks, whose timing must not include the log). On by default.
    void SetRecording(bool recording) { m_Recording = recording; }

    // --- What the device has applied, for the state-object contract.
    // Grows by one for every state object actually applied.
    uint64_t GetStateApplyCount() const { return m_StateApplyCount; }
    bool IsDepthTestEnabled() const { return m_DepthTestEnabled; }
    const GfxBlendState* GetCurrentBlendState() const { return m_CurrentBlend; }
    const GfxDepthState* GetCurrentDepthState() const { return m_CurrentDepth; }
    const GfxStencilState* GetCurrentStencilState() const { return m_CurrentStencil; }
    const GfxRasterState* GetCurrentRasterState() const { return m_CurrentRaster; }
    size_t GetLiveSurfaceCount() const;

    // --- Scripted answers and settings.
    void SetValidState(bool valid) { m_ValidState = valid; }
    void SetReadyToBeginFrame(bool ready) { m_ReadyToBeginFrame = ready; }
    void SetRenderer(int renderer) { m_Renderer = renderer; }
    void SetGLConventions(bool glConventions) { m_GLConventions = glConventions; }
    // The answer of every readback.
    void SetReadbackResult(bool result) { m_ReadbackResult = result; }
    // The device's dynamic VBO (made on first use).
    RecordingNullDynamicVBO& GetNullDynamicVBO();

    // --- GfxDevice.
    void InvalidateState() override;
    void Clear(uint32_t clearFlags, const ColorRGBA& color, float depth, int stencil) override;
    GfxBlendState* CreateBlendState(const GfxBlendDesc& desc) override;
    GfxDepthState* CreateDepthState(const GfxDepthDesc& desc) override;
    GfxStencilState* CreateStencilState(const GfxStencilDesc& desc) override;
    GfxRasterState* CreateRasterState(const GfxRasterDesc& desc) override;
    void SetBlendState(const GfxBlendState* state, float alphaRef) override;
    void SetRasterState(const GfxRasterState* state) override;
    void SetDepthState(const GfxDepthState* state) override;
    void SetStencilState(const GfxStencilState* state, int stencilRef) override;
    void SetUserBackfaceMode(bool enable) override;
    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    void GetWorldViewMatrix(Matrix4x4f& out) const override;
    const Matrix4x4f& GetWorldMatrix() const override { return m_World; }
    const Matrix4x4f& GetViewMatrix() const override { return m_View; }
    const Matrix4x4f& GetProjectionMatrix() const override { return m_Projection; }
    const Matrix4x4f& GetDeviceProjectionMatrix() const override { return m_DeviceProjection; }
    void SetFlipProjectionY(bool flip) override;
    void SetNormalizationBackface(NormalizationMode mode, bool backface) override;
    void SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial) override;
    void SetMaterial(const ColorRGBA& ambient, const ColorRGBA& diffuse, const ColorRGBA& specular,
                     const ColorRGBA& emissive, float shininess) override;
    void SetColor(const ColorRGBA& color) override;
    void SetViewport(int x, int y, int width, int height) override;
    void GetViewport(RectInt& out) const override { out = m_Viewport; }
    void SetScissorRect(int x, int y, int width, int height) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return m_ScissorEnabled; }
    void GetScissorRect(RectInt& out) const override { out = m_Scissor; }
    TextureCombinersHandle CreateTextureCombiners(int count, const Shadewright::TextureStage* stages,
                                                  const Shadewright::PropertySheet* sheet,
                                                  bool hasVertexColorOrLighting, bool usesAddSpecular) override;
    void DeleteTextureCombiners(TextureCombinersHandle& combiners) override;
    void SetTextureCombiners(TextureCombinersHandle combiners, const Shadewright::PropertySheet* sheet) override;
    void SetTexture(ShaderType stage, int unit, int samplerUnit, TextureID texture, TextureDimension dim,
                    float mipBias) override;
    void SetTextureParams(TextureID texture, TextureDimension dim, int filter, int wrap, int anisoLevel,
                          bool hasMipMap, int colorSpace) override;
    void SetTextureTransform(int unit, TextureDimension dim, int texGenMode, bool identity,
                             const float matrix[16]) override;
    bool IsShaderActive(ShaderType) const override { return false; }
    void DestroyGpuProgramParameters(GpuProgramParameters* parameters) override;
    void DisableLights(int startLight) override;
    void SetLight(int light, const VertexLightRecord& data) override;
    void SetAmbient(const ColorRGBA& ambient) override;
    void EnableFog(const GfxFogParams& fog) override;
    void DisableFog() override;
    VBO* CreateVBO() override;
    void DeleteVBO(VBO* vbo) override;
    DynamicVBO* GetDynamicVBO() override;
    RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int width, int height, int samples,
                                                 int volumeDepth, TextureDimension dim, int format,
                                                 uint32_t flags) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                 TextureDimension dim, int depthFormat, uint32_t flags) override;
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override;
    void SetRenderTargets(int count, const RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int mipLevel,
                          CubemapFace face) override;
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void DiscardContents(RenderSurfaceHandle& surface) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) const override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() const override { return m_ActiveDepth; }
    void UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data, int dataSize, int width,
                         int height, int format, int mipCount, uint32_t uploadFlags, int skipMipLevels,
                         int usageMode, int colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mipLevel, int x, int y,
                                int width, int height, int format, int colorSpace) override;
    void UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize, int size,
                           int format, int mipCount, uint32_t uploadFlags, int colorSpace) override;
    void UploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width, int height, int depth,
                         int format, int mipCount, uint32_t uploadFlags) override;
    void DeleteTexture(TextureID texture) override;
    bool IsReadyToBeginFrame() override { return m_ReadyToBeginFrame; }
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    bool IsValidState() override { return m_ValidState; }
    void FinishRendering() override;
    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int unit, float x, float y, float z) override;
    void ImmediateBegin(GfxPrimitiveType type) override;
    void ImmediateEnd() override;
    bool ReadbackPixels(int x, int y, int width, int height, uint8_t* destination) override;
    bool ReadbackImage(ImageReference& image, int x, int y, int width, int height, int destinationX,
                       int destinationY) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                               int height) override;
    void BeforeDrawCall(bool immediateMode) override;
    bool IsPositionRequiredForTexGen(int) const override { return false; }
    bool IsNormalRequiredForTexGen(int) const override { return false; }
    bool IsPositionRequiredForAnyTexGen() const override { return false; }
    bool IsNormalRequiredForAnyTexGen() const override { return false; }
    void RecreateResourcesAfterContextLoss() override;

    // --- GfxThreadableDevice.
    void OnThreadableDeviceCreated(bool onRenderThread) override;
    bool IsCombinerSupported(uint32_t) const override { return true; }
    void SetTextureCombinersThreadable(TextureCombinersHandle combiners, const TextureBindingRecord* bindings,
                                       const Vector4f* colors) override;
    void SetShadersThreadable(const ChannelBindings* channels, GpuProgram* const programs[kShaderTypeCount],
                              const GpuProgramParameters* const parameters[kShaderTypeCount],
                              const uint8_t* const valueBuffers[kShaderTypeCount]) override;
    void CreateShaderParameters(Shadewright::SubProgram* program, FogMode fogMode) override;
    void RegisterNativeTextureThreadable(TextureID texture, NativeTextureHandle handle) override;

private:
    friend class RecordingNullVBO;
    friend class RecordingNullDynamicVBO;
    struct NullSurface;
    struct NullCombiners;

    // Nothing is kept while recording is off; callers whose arguments build
    // text (matrices, colours, surface names) test m_Recording first, so that
    // the null device formats nothing in benchmarks.
    void Record(const char* name);
    void Record(const char* name, const char* format, ...) __attribute__((format(printf, 3, 4)));
    std::string SurfaceName(RenderSurfaceHandle surface) const;
    RenderSurfaceHandle AddSurface(TextureID texture, int width, int height, int samples, uint32_t flags,
                                   bool isColor);
    void UpdateDeviceProjection();

    std::vector<std::string> m_Calls;
    bool m_Recording = true;

    RenderStateCache<GfxBlendDesc, NullBlendState> m_BlendStates;
    RenderStateCache<GfxDepthDesc, NullDepthState> m_DepthStates;
    RenderStateCache<GfxStencilDesc, NullStencilState> m_StencilStates;
    RenderStateCache<GfxRasterDesc, NullRasterState> m_RasterStates;
    const GfxBlendState* m_CurrentBlend = nullptr;
    const GfxDepthState* m_CurrentDepth = nullptr;
    const GfxStencilState* m_CurrentStencil = nullptr;
    const GfxRasterState* m_CurrentRaster = nullptr;
    float m_CurrentAlphaRef = 0;
    int m_CurrentStencilRef = 0;
    uint64_t m_StateApplyCount = 0;
    bool m_DepthTestEnabled = false;

    Matrix4x4f m_World;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
    Matrix4x4f m_DeviceProjection;
    RectInt m_Viewport;
    RectInt m_Scissor;
    bool m_ScissorEnabled = false;

    std::vector<std::unique_ptr<NullSurface>> m_Surfaces;
    int m_SurfaceCount = 0;
    RenderSurfaceHandle m_ActiveColor[4];
    RenderSurfaceHandle m_ActiveDepth;
    int m_CombinerCount = 0;
    std::unique_ptr<RecordingNullDynamicVBO> m_DynamicVBO;

    bool m_ValidState = true;
    bool m_ReadyToBeginFrame = true;
    bool m_ReadbackResult = false;
};
