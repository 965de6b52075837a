#pragma once
// GfxDeviceMetal: the graphics device of renderer 16, on the Metal layer of
// Platform/Metal. Made only when the shell has a Metal device; always driven
// on the main thread. Passes and surfaces live in module state shared with
// the shell's Metal helpers (MetalShell.h); state objects become pipeline and
// depth-stencil states through two caches; textures are records in the
// native-texture map.

#include "Platform/Metal/MetalObject.h"
#include "Runtime/Core/Geometry/RectInt.h"
#include "Runtime/GraphicsDevice/GfxThreadableDevice.h"
#include "Runtime/GraphicsDevice/RenderStateCache.h"
#include "Runtime/GraphicsDevice/RenderStateDescriptions.h"

#include <cstdint>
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
class GpuProgramMetal;
struct PipelineKeyMetal;
struct DepthStencilKeyMetal;
struct TextureRecordMetal;

// A cached vertex layout (filled by the draw path).
struct VertexDescriptorEntryMetal
{
    Mtl::Strong<Mtl::VertexDescriptor> descriptor;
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
    const Matrix4x4f& GetDeviceProjectionMatrix() const override { return m_Projection; }
    void SetFFLighting(bool, bool, ColorMaterialMode) override {}
    void SetMaterial(const ColorRGBA&, const ColorRGBA&, const ColorRGBA&, const ColorRGBA&, float) override {}
    void SetColor(const ColorRGBA&) override {}
    TextureCombinersHandle CreateTextureCombiners(int, const Shadewright::TextureStage*,
                                                  const Shadewright::PropertySheet*, bool, bool) override;
    void DeleteTextureCombiners(TextureCombinersHandle& combiners) override;
    void SetTextureCombiners(TextureCombinersHandle, const Shadewright::PropertySheet*) override {}
    void SetTextureTransform(int, TextureDimension, int, bool, const float[16]) override {}
    bool IsShaderActive(ShaderType stage) const override;
    void DestroyGpuProgramParameters(GpuProgramParameters* parameters) override;
    void DisableLights(int) override {}
    void SetLight(int, const VertexLightRecord&) override {}
    void SetAmbient(const ColorRGBA&) override {}
    void EnableFog(const GfxFogParams& fog) override;
    void DisableFog() override;
    VBO* CreateVBO() override { return nullptr; }
    void DeleteVBO(VBO*) override {}
    DynamicVBO* GetDynamicVBO() override { return nullptr; }
    GPUSkinningInfo* CreateGPUSkinningInfo() override { return nullptr; }
    bool IsReadyToBeginFrame() override { return true; }
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    bool IsValidState() override { return true; }
    void FinishRendering() override {}
    void ImmediateVertex(float, float, float) override {}
    void ImmediateNormal(float, float, float) override {}
    void ImmediateColor(float, float, float, float) override {}
    void ImmediateTexCoordAll(float, float, float) override {}
    void ImmediateTexCoord(int, float, float, float) override {}
    void ImmediateBegin(GfxPrimitiveType) override {}
    void ImmediateEnd() override {}
    bool ReadbackPixels(int, int, int, int, uint8_t*) override { return false; }
    bool ReadbackImage(ImageReference&, int, int, int, int, int, int) override { return false; }
    void GrabIntoRenderTexture(RenderSurfaceHandle, RenderSurfaceHandle, int, int, int, int) override {}
    void BeforeDrawCall(bool) override {}
    bool IsPositionRequiredForTexGen(int) const override { return false; }
    bool IsNormalRequiredForTexGen(int) const override { return false; }
    bool IsPositionRequiredForAnyTexGen() const override { return false; }
    bool IsNormalRequiredForAnyTexGen() const override { return false; }
    void RecreateResourcesAfterContextLoss() override {}
    int GetCurrentTargetFormat() const override { return 0; }
    int GetDefaultHDRTargetFormat() const override { return 2; }
    void* GetNativeGfxDevice() override;
    int GetDisplayTarget() const override { return 0; }
    void SetDisplayTarget(int) override {}

    // --- GfxThreadableDevice.
    void OnThreadableDeviceCreated(bool) override {}
    bool IsCombinerSupported(uint32_t) const override { return true; }
    void SetTextureCombinersThreadable(TextureCombinersHandle, const TextureBindingRecord*, const Vector4f*) override
    {
    }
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
    TextureID m_BoundTextures[6][32];
    std::set<uint32_t> m_RegisteredTextures;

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
};

// The current Metal device (null when none exists).
GfxDeviceMetal* GetGfxDeviceMetal();
