#pragma once
// GfxDeviceGLES20: the graphics device of renderer 8 (OpenGL ES 2.0). It
// runs on the thread whose GL context is current (the shell's context, made
// current before creation), never through a render thread. Every state call
// compares with the value last sent to GL (DeviceStateGLES20) and issues
// nothing when it is already in place; InvalidateState forgets them all.
//
// Render targets, framebuffers and display surfaces live in the render
// surface module (RenderSurfaceGLES20.h); the device's surface slots call it.
// There is one device at a time: construction makes its state record the
// active one, takes over the module and registers the display-surface
// functions the shell calls (API 2) until the device goes.

#include "Runtime/GraphicsDevice/GLES/GfxDeviceGLES.h"

#include <memory>

struct DeviceStateGLES20;
struct ImmediateGeometryGLES20;
struct UniformValueCache;
class GpuProgramParameters;
class DynamicGLES2VBO;

class GfxDeviceGLES20 final : public GfxDeviceGLES
{
public:
    // The caller fills the capability record first (InitCapsGLES20).
    GfxDeviceGLES20();
    ~GfxDeviceGLES20() override;

    DeviceStateGLES20& GetState() { return *m_State; }
    const ImmediateGeometryGLES20& GetImmediateGeometry() const { return *m_Immediate; }
    // Takes the display's depth format from GL_DEPTH_BITS (0 none, 16 -> 1,
    // anything else 2).
    void ReadBackBufferDepthFormat();

    // --- GfxDevice.
    void InvalidateState() override;
    void Clear(uint32_t clearFlags, const ColorRGBA& color, float depth, int stencil) override;
    GfxDepthState* CreateDepthState(const GfxDepthDesc& desc) override;
    GfxStencilState* CreateStencilState(const GfxStencilDesc& desc) override;
    void SetBlendState(const GfxBlendState* state, float alphaRef) override;
    void SetSRGBWrite(bool) override {}
    bool GetSRGBWrite() override { return false; }
    void SetWireframe(bool) override {}
    bool GetWireframe() const override { return false; }
    void SetViewport(int x, int y, int width, int height) override;
    void SetScissorRect(int x, int y, int width, int height) override;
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
    VBO* CreateVBO() override;
    void DeleteVBO(VBO* vbo) override;
    DynamicVBO* GetDynamicVBO() override;
    RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int width, int height, int samples,
                                                 int volumeDepth, TextureDimension dim, int format,
                                                 uint32_t flags) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                 TextureDimension dim, int depthFormat, uint32_t flags) override;
    // Display surfaces are left alone; afterwards the device invalidates its state.
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override;
    void SetRenderTargets(int count, const RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int mipLevel,
                          CubemapFace face) override;
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void DiscardContents(RenderSurfaceHandle& surface) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) const override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() const override;
    int GetCurrentTargetFormat() const override;
    int GetDefaultHDRTargetFormat() const override;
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
    bool IsReadyToBeginFrame() override { return true; }
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    bool IsValidState() override { return true; }
    void FinishRendering() override;
    // The shell's context becomes current on (leaves) the calling thread,
    // through the platform layer's context hooks.
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;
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
    // Records of one block and topology in a row prepare the first alone.
    void DrawPrepared(const GfxPreparedDraw* draws, size_t count) override;
    void BeforeFullPreparedDraw() {}
    // Asks the platform (checkGraphicsContext service) about the context;
    // a recreated one rebuilds the device's resources first.
    bool HandleInvalidState() override;
    void RecreateResourcesAfterContextLoss() override;

    // --- GfxThreadableDevice.
    void OnThreadableDeviceCreated(bool) override {}
    bool IsCombinerSupported(uint32_t) const override { return true; }
    void SetTextureCombinersThreadable(TextureCombinersHandle combiners, const TextureBindingRecord* bindings,
                                       const Vector4f* colors) override;
    void CreateShaderParameters(Shadewright::SubProgram* program, FogMode fogMode) override;
    void RegisterNativeTextureThreadable(TextureID, NativeTextureHandle) override {}

private:
    std::unique_ptr<DeviceStateGLES20> m_State;
    std::unique_ptr<DynamicGLES2VBO> m_DynamicVBO; // made on first use
    std::unique_ptr<ImmediateGeometryGLES20> m_Immediate;
    // One glFinish per frame before the first update of a live texture
    // (finishBeforeTextureUpdate drivers); cleared at EndFrame.
    bool m_FinishedBeforeTextureUpdate = false;

    void FinishBeforeTextureUpdate(TextureID texture);
};

// Fills the capability record (InitCapsGLES20, then the switches of renderer
// 8) and makes the device, on the thread whose GL ES context is current.
// Allocated under kMemGfxDevice.
GfxDevice* CreateGfxDeviceGLES20();
// Registers CreateGfxDeviceGLES20 for renderer 8 (start-up list).
void RegisterGfxDeviceGLES20();
