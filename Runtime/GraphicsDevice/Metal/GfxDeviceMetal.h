#pragma once
// GfxDeviceMetal: the graphics device of renderer 16, on the Metal layer of
// Platform/Metal. Made only when the shell has a Metal device; always driven
// on the main thread. Passes and surfaces live in module state shared with
// the shell's Metal helpers (MetalShell.h); state objects become pipeline and
// depth-stencil states through two caches; textures are records in the
// native-texture map.

#include "Platform/Metal/MetalObject.h"
#include "Runtime/Core/Geometry/RectInt.h"
#include "Runtime/GraphicsDevice/ChannelBindings.h"
#include "Runtime/GraphicsDevice/GfxThreadableDevice.h"
#include "Runtime/GraphicsDevice/Metal/FixedFunctionDeviceStateMetal.h"
#include "Runtime/GraphicsDevice/Metal/ImmediateVertexMetal.h"
#include "Runtime/GraphicsDevice/VertexBufferData.h"
#include "Runtime/GraphicsDevice/RenderStateCache.h"
#include "Runtime/GraphicsDevice/RenderStateDescriptions.h"

#include <cstdint>
#include <array>
#include <map>
#include <set>
#include <memory>
#include <vector>

namespace Mtl
{
class Buffer;
class DepthStencilState;
class Device;
class RenderPipelineState;
class SamplerState;
class Texture;
class VertexDescriptor;
}
class ConstantBufferRingMetal;
class DynamicMetalVBO;
struct DynamicRingMetal;
class GpuProgramMetal;
struct PipelineKeyMetal;
struct DepthStencilKeyMetal;
struct TextureRecordMetal;
struct UniformBlockMetal;

// A cached vertex layout (filled by the draw path).
struct VertexDescriptorEntryMetal
{
    Mtl::Strong<Mtl::VertexDescriptor> descriptor;
    bool usesDefaultAttributes = false;
};

class GfxDeviceMetal : public GfxThreadableDevice
{
public:
    explicit GfxDeviceMetal(Mtl::Device* device);
    ~GfxDeviceMetal() override;

    // --- State and pipelines (GfxDeviceMetal_States.cpp).
    void InvalidateState() override;
    void SetFlipProjectionY(bool flip) override;
    GfxBlendState* CreateBlendState(const GfxBlendDesc& desc) override;
    GfxDepthState* CreateDepthState(const GfxDepthDesc& desc) override;
    GfxStencilState* CreateStencilState(const GfxStencilDesc& desc) override;
    GfxRasterState* CreateRasterState(const GfxRasterDesc& desc) override;
    void SetBlendState(const GfxBlendState* state, float alphaRef) override;
    void SetRasterState(const GfxRasterState* state) override;
    void SetDepthState(const GfxDepthState* state) override;
    void SetStencilState(const GfxStencilState* state, int stencilRef) override;
    void SetSRGBWrite(bool) override {}
    bool GetSRGBWrite() override { return false; }
    void SetUserBackfaceMode(bool enable) override;
    void SetWireframe(bool wire) override;
    bool GetWireframe() const override { return m_Wireframe; }
    void SetNormalizationBackface(NormalizationMode mode, bool backface) override;
    // The state part of draw preparation: pipeline, depth-stencil and raster
    // state onto the open encoder. False when the pipeline state could not
    // be made (the draw is then skipped).
    bool ApplyMetalStates(GpuProgramMetal* vertexProgram, GpuProgramMetal* fragmentProgram,
                          const VertexDescriptorEntryMetal* vertexDescriptor);
    Mtl::RenderPipelineState* GetPipelineStateMetal(const PipelineKeyMetal& key);
    Mtl::DepthStencilState* GetDepthStencilStateMetal(const DepthStencilKeyMetal& key);
    size_t GetPipelineCacheSize() const { return m_PipelineCache.size(); }
    // Drops what the device keeps of a program being destroyed: the pipeline
    // states made with it (a later program at the same address must not find
    // them) and its binding as a current program.
    void ForgetProgramMetal(const GpuProgramMetal* program);
    const GfxBlendState* GetCurrentBlendState() const { return m_CurrentBlend; }
    // Whether a caller-given vertex program is bound (fog applies to it).
    void SetCallerVertexProgram(GpuProgramMetal* program) { m_CallerProgram[1] = program; }

    // --- Passes and surfaces (GfxDeviceMetal_Passes.cpp).
    void Clear(uint32_t clearFlags, const ColorRGBA& color, float depth, int stencil) override;
    void SetViewport(int x, int y, int width, int height) override;
    void GetViewport(RectInt& out) const override { out = m_Viewport; }
    void SetScissorRect(int x, int y, int width, int height) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return false; }
    void GetScissorRect(RectInt& out) const override { out = m_Scissor; }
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
    void ResolveDepthIntoTexture(RenderSurfaceHandle, RenderSurfaceHandle) override {}
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) const override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() const override;
    void SetSurfaceFlags(RenderSurfaceHandle, uint32_t, uint32_t) override {}
    int GetCurrentTargetWidth() const override;
    int GetCurrentTargetHeight() const override;

    // --- Textures (GfxDeviceMetal_Textures.cpp).
    void SetTexture(ShaderType stage, int unit, int samplerUnit, TextureID texture, TextureDimension dim,
                    float mipBias) override;
    void SetTextureParams(TextureID texture, TextureDimension dim, int filter, int wrap, int anisoLevel,
                          bool hasMipMap, int colorSpace) override;
    void SetTextureName(TextureID texture, const char* name) override;
    NativeTextureHandle WrapNativeTexture(void* nativeTexture) override;
    void RegisterNativeTexture(TextureID texture, NativeTextureHandle handle) override;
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
    void* GetNativeTexture(TextureID texture) override;
    void RegisterNativeTextureThreadable(TextureID texture, NativeTextureHandle handle) override;
    void UnregisterNativeTexture(TextureID texture);
    // The web-camera texture when the app runs on Metal: one shared 4 x 4
    // BGRA texture, bilinear and clamped.
    void RegisterPlaceholderTextureMetal(TextureID texture);
    // The sampler for a record's sampling key (made once per key).
    Mtl::SamplerState* GetSamplerMetal(const TextureRecordMetal& record);
    size_t GetSamplerCount() const { return m_Samplers.size(); }

    // --- Frames and the rest (GfxDeviceMetal.cpp).
    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    void GetWorldViewMatrix(Matrix4x4f& out) const override;
    const Matrix4x4f& GetWorldMatrix() const override { return m_World; }
    const Matrix4x4f& GetViewMatrix() const override { return m_View; }
    const Matrix4x4f& GetProjectionMatrix() const override { return m_Projection; }
    const Matrix4x4f& GetDeviceProjectionMatrix() const override;
    TextureCombinersHandle CreateTextureCombiners(int, const Shadewright::TextureStage*,
                                                  const Shadewright::PropertySheet*, bool, bool) override;
    void DeleteTextureCombiners(TextureCombinersHandle& combiners) override;
    bool IsShaderActive(ShaderType stage) const override;
    void DestroyGpuProgramParameters(GpuProgramParameters* parameters) override;
    void EnableFog(const GfxFogParams& fog) override;
    void DisableFog() override;
    GPUSkinningInfo* CreateGPUSkinningInfo() override { return nullptr; }
    bool IsReadyToBeginFrame() override { return true; }
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    bool IsValidState() override { return true; }
    void FinishRendering() override {}
    void RecreateResourcesAfterContextLoss() override {}
    int GetCurrentTargetFormat() const override { return 0; }
    int GetDefaultHDRTargetFormat() const override { return 2; }
    void* GetNativeGfxDevice() override;
    int GetDisplayTarget() const override { return 0; }
    void SetDisplayTarget(int) override {}

    // --- Fixed function, lights, immediate geometry
    // (GfxDeviceMetal_FixedFunction.cpp).
    void SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial) override;
    void SetMaterial(const ColorRGBA& ambient, const ColorRGBA& diffuse, const ColorRGBA& specular,
                     const ColorRGBA& emissive, float shininess) override;
    void SetColor(const ColorRGBA& color) override;
    void SetTextureCombiners(TextureCombinersHandle combiners, const Shadewright::PropertySheet* sheet) override;
    void SetTextureCombinersThreadable(TextureCombinersHandle combiners, const TextureBindingRecord* textures,
                                       const Vector4f* colours) override;
    void SetTextureTransform(int unit, TextureDimension dim, int texGenMode, bool identity,
                             const float matrix[16]) override;
    void DisableLights(int startLight) override;
    void SetLight(int light, const VertexLightRecord& data) override;
    void SetAmbient(const ColorRGBA& ambient) override;
    bool IsPositionRequiredForTexGen(int unit) const override;
    bool IsNormalRequiredForTexGen(int unit) const override;
    bool IsPositionRequiredForAnyTexGen() const override;
    bool IsNormalRequiredForAnyTexGen() const override;
    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int unit, float x, float y, float z) override;
    void ImmediateBegin(GfxPrimitiveType type) override;
    void ImmediateEnd() override;
    const FixedFunctionDeviceStateMetal& GetFixedFunctionState() const { return m_FF; }
    // Chooses (making on a miss) the fixed-function programs of the current
    // state for a draw with bindings.
    void SetupFixedFunctionMetal(const ChannelBindings& bindings);
    size_t GetFixedFunctionProgramCount() const { return m_FFVertexPrograms.size() + m_FFFragmentPrograms.size(); }
    // The fog buffer offset the next fogged draw binds.
    size_t GetFogOffset() const { return m_FogOffset; }

    // --- Vertex buffers (VBOMetal.cpp).
    VBO* CreateVBO() override;
    void DeleteVBO(VBO* vbo) override;
    DynamicVBO* GetDynamicVBO() override;

    // --- Readback (GfxDeviceMetal_Readback.cpp).
    bool ReadbackPixels(int x, int y, int width, int height, uint8_t* destination) override;
    bool ReadbackImage(ImageReference& image, int x, int y, int width, int height, int destinationX,
                       int destinationY) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                               int height) override;

    // --- Draw preparation (GfxDeviceMetal_Draw.cpp).
    void BeforeDrawCall(bool immediateMode) override;
    // Binds stream to buffer at offset unless it already is.
    void SetVertexBufferMetal(int stream, Mtl::Buffer* buffer, size_t offset);
    void BindDefaultAttributesMetal();
    // The cached vertex layout of a buffer draw (channels: the buffer's six
    // channel descriptions; strides per stream).
    const VertexDescriptorEntryMetal* GetVertexDescriptorMetal(const ChannelBindings& bindings,
                                                               const ChannelInfo channels[kShaderChannelCount],
                                                               const uint32_t strides[kMaxVertexStreams]);
    const VertexDescriptorEntryMetal* GetImmediateVertexDescriptorMetal(int unitCount, uint32_t sourceMask);
    // Programs (fixed function when missing), uniforms and state of a draw;
    // false when nothing may be drawn.
    bool PrepareDrawMetal(const VertexDescriptorEntryMetal* entry, const ChannelBindings& bindings);
    void AddDrawStatsMetal(int primitives, int vertices);
    ConstantBufferRingMetal& GetConstantBufferRing() { return *m_ConstantRing; }
    // The module ring that streams converted and caller-given indices.
    DynamicRingMetal& GetDynamicIndexRing() { return *m_IndexRing; }
    // Where a stage's uniforms go in the current block, with the bytes
    // reserved for them (empty without a buffer or a reservation).
    UniformBlockMetal GetStageUniformsMetal(int stage) const;
    const ChannelBindings& GetChannelBindings() const { return m_Bindings; }
    GpuProgramMetal* GetCurrentProgram(int stage) const { return m_CurrentProgram[stage]; }
    // Called when the GPU finished frame (completion handler's number, read
    // on the main thread).
    void SyncCompletedFrameMetal();

    // --- GfxThreadableDevice.
    void OnThreadableDeviceCreated(bool) override {}
    bool IsCombinerSupported(uint32_t) const override { return true; }
    void SetShadersThreadable(const ChannelBindings* channels, GpuProgram* const programs[kShaderTypeCount],
                              const GpuProgramParameters* const parameters[kShaderTypeCount],
                              const uint8_t* const valueBuffers[kShaderTypeCount]) override;
    void CreateShaderParameters(Shadewright::SubProgram*, FogMode) override {}

    // --- Frames, driven by the shell (MetalShell.h).
    // The device's part of MetalBeginFrame.
    void StartFrame(uint32_t frameNumber);
    uint32_t GetFrameNumber() const { return m_FrameNumber; }
    Mtl::Device* GetMetalDeviceObject() const { return m_Device.get(); }
    Mtl::Buffer* GetFogBuffer() const { return m_FogBuffer.get(); }
    Mtl::Buffer* GetDefaultAttributeBuffer() const { return m_DefaultAttributes.get(); }

private:
    struct BlendStateMetal;
    struct DepthStateMetal;
    struct StencilStateMetal;
    struct RasterStateMetal;
    struct KeyLess;

    Mtl::Strong<Mtl::Device> m_Device;

    RenderStateCache<GfxBlendDesc, GfxBlendState> m_BlendStates;
    RenderStateCache<GfxDepthDesc, GfxDepthState> m_DepthStates;
    RenderStateCache<GfxStencilDesc, GfxStencilState> m_StencilStates;
    RenderStateCache<GfxRasterDesc, GfxRasterState> m_RasterStates;
    const GfxBlendState* m_CurrentBlend = nullptr;
    const GfxRasterState* m_CurrentRaster = nullptr;
    const GfxDepthState* m_CurrentDepth = nullptr;
    const GfxStencilState* m_CurrentStencil = nullptr;
    int m_StencilRef = -1;
    bool m_RasterDirty = true;
    bool m_DepthStencilDirty = true;
    int m_NormalizationMode = -1;
    bool m_Backface = false;
    bool m_UserBackface = false;
    bool m_Wireframe = false;
    int m_FogMode = -1;
    GpuProgramMetal* m_CallerProgram[kShaderTypeCount] = {};
    Mtl::RenderPipelineState* m_CurrentPipeline = nullptr;
    std::map<std::vector<uint8_t>, Mtl::Strong<Mtl::RenderPipelineState>> m_PipelineCache;
    std::map<std::vector<uint8_t>, Mtl::Strong<Mtl::DepthStencilState>> m_DepthStencilCache;
    std::map<uint64_t, Mtl::Strong<Mtl::SamplerState>> m_Samplers;
    Mtl::Strong<Mtl::Texture> m_PlaceholderTexture;
    // Per-stage unit limits: the bound-texture cache and Metal's sampler slots.
    static constexpr int kTextureUnitsMetal = 32;
    static constexpr int kSamplerUnitsMetal = 16;
    TextureID m_BoundTextures[6][kTextureUnitsMetal];
    bool m_ReportedBadTextureUnit = false;
    std::set<uint32_t> m_RegisteredTextures;

    std::unique_ptr<ConstantBufferRingMetal> m_ConstantRing;
    ChannelBindings m_Bindings;
    GpuProgramMetal* m_CurrentProgram[kShaderTypeCount] = {};
    const GpuProgramParameters* m_Parameters[kShaderTypeCount] = {};
    Mtl::Buffer* m_StreamBuffers[kMaxVertexStreams] = {};
    int64_t m_StreamOffsets[kMaxVertexStreams] = {-1, -1, -1, -1};
    std::map<std::vector<uint8_t>, VertexDescriptorEntryMetal> m_VertexDescriptors;
    std::map<std::array<int32_t, 4>, VertexDescriptorEntryMetal> m_ImmediateDescriptors;
    FixedFunctionDeviceStateMetal m_FF;
    std::map<FixedFunctionStateMetal, std::unique_ptr<GpuProgramMetal>, FixedFunctionVertexLessMetal>
        m_FFVertexPrograms;
    std::map<FixedFunctionStateMetal, std::unique_ptr<GpuProgramMetal>, FixedFunctionFragmentLessMetal>
        m_FFFragmentPrograms;
    int32_t m_ImmediateTopology = 0;
    bool m_ImmediateColorGiven = false;
    ImmediateVertexMetal m_ImmediateCurrent = {};
    std::vector<ImmediateVertexMetal> m_ImmediateVertices;
    std::unique_ptr<DynamicMetalVBO> m_DynamicVBO;
    mutable Matrix4x4f m_WorldView;
    mutable bool m_WorldViewDirty = true;

    RectInt m_Viewport;
    RectInt m_Scissor;
    Matrix4x4f m_World;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;

    uint32_t m_FrameNumber = 0;
    uint32_t m_AnnouncedFrame = 0;
    bool m_HasAnnouncedFrame = false;
    Mtl::Strong<Mtl::Buffer> m_DefaultAttributes;
    Mtl::Strong<Mtl::Buffer> m_FogBuffer;
    size_t m_FogOffset = 0;
    float m_FogValues[8];
    float m_FogDensity = 0.0f;
    std::unique_ptr<DynamicRingMetal> m_IndexRing;
};

// The current Metal device (null when none exists).
GfxDeviceMetal* GetGfxDeviceMetal();
