#pragma once
// GfxDeviceGLES30: the graphics device of renderer 11 (OpenGL ES 3.0), the
// default API choice. It runs on the thread whose GL context is current (the
// shell's context, made current before creation), never through a render
// thread. Every state call compares with the value last sent to GL
// (DeviceStateGLES30) and issues nothing when it is already in place;
// InvalidateState forgets them all.
//
// Render targets are framebuffer objects from its framebuffer cache
// (FramebufferCacheGLES30.h) over the surfaces of RenderSurfaceGLES30.h; GL
// buffers come from the process-wide pool (DataBufferPoolGLES30.h). One
// device exists at a time: construction makes its state record the active
// one and registers the display-surface functions the shell calls (API 3)
// until the device goes.
//
// Vertex buffers are GLES3VBO, streamed geometry DynamicGLES3VBO. Draw
// preparation, texture combiners and immediate geometry are shared with
// the 2.0 device (DrawPreparationGLES.h, TextureCombinersGLES.h); the
// generated fixed-function shaders are GLSL ES 3.00 and keep their matrices
// in uniform blocks.

#include "Runtime/GraphicsDevice/GLES/GfxDeviceGLES.h"

#include <memory>

struct DeviceStateGLES30;
class DynamicGLES3VBO;
struct FramebufferCacheGLES30;
struct FramebufferGLES30;
struct ImmediateGeometryGLES30;
class RenderSurfaceGLES30;

class GfxDeviceGLES30 final : public GfxDeviceGLES
{
public:
    // The caller fills the capability record first (InitCapsGLES30).
    GfxDeviceGLES30();
    ~GfxDeviceGLES30() override;

    DeviceStateGLES30& GetState() { return *m_State; }
    const ImmediateGeometryGLES30& GetImmediateGeometry() const { return *m_Immediate; }
    // The framebuffer cache, made on first use.
    FramebufferCacheGLES30& GetFramebufferCache();
    // The display framebuffer record (from the shell's surfaces); null until set.
    void SetDisplayFramebuffer(FramebufferGLES30* framebuffer);
    // Makes the display framebuffer current, binding it only when another
    // one was current (or always with force).
    void MakeDisplayCurrent(bool force);

    // --- GfxDevice.
    void InvalidateState() override;
    void EndPluginEvent() override;
    void Clear(uint32_t clearFlags, const ColorRGBA& color, float depth, int stencil) override;
    GfxDepthState* CreateDepthState(const GfxDepthDesc& desc) override;
    GfxStencilState* CreateStencilState(const GfxStencilDesc& desc) override;
    void SetBlendState(const GfxBlendState* state, float alphaRef) override;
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
    // A uniform buffer for the block (made once per name and size).
    void RegisterConstantBuffer(int nameID, int size) override;
    // Transform-feedback skinning (TransformFeedbackSkinningGLES30.h); null
    // without the capability.
    GPUSkinningInfo* CreateGPUSkinningInfo() override;
    void DeleteGPUSkinningInfo(GPUSkinningInfo* info) override;
    void SkinOnGPU(GPUSkinningInfo* info, bool lastThisFrame) override;
    void UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertices, const BoneInfluence* influences,
                              bool dirty) override;
    void UpdateSkinBonePoses(GPUSkinningInfo* info, int boneCount, const Matrix4x4f* poses) override;
    VBO* CreateVBO() override;
    void DeleteVBO(VBO* vbo) override;
    DynamicVBO* GetDynamicVBO() override;
    // flags 0x40: a placeholder; 4: sRGB. A TextureID with fewer than 2
    // samples makes a texture (2D or cube), anything else a renderbuffer
    // with samples clamped to 1..maxSamples. Null for other dimensions.
    RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int width, int height, int samples,
                                                 int volumeDepth, TextureDimension dim, int format,
                                                 uint32_t flags) override;
    // Depth format 0 or flag 0x40: a placeholder; flag 8: a shadow map
    // (comparison sampling) when made as a texture.
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                 TextureDimension dim, int depthFormat, uint32_t flags) override;
    // Drops every cached framebuffer holding the surface (the display
    // becomes current first when the current one does).
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override;
    void SetRenderTargets(int count, const RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int mipLevel,
                          CubemapFace face) override;
    // Blits the source (from the current framebuffer when it holds it) into
    // the destination, whole, nearest.
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    // Blits the current framebuffer's depth into the framebuffer of (color,
    // depth); needs a render target current.
    void ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth) override;
    void SetSurfaceFlags(RenderSurfaceHandle surface, uint32_t flags, uint32_t keepMask) override;
    // Invalidates the surface's attachments of the current framebuffer at
    // once, else marks it for the next bind of a framebuffer holding it.
    void DiscardContents(RenderSurfaceHandle& surface) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) const override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() const override;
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
    // Clears the whole display (colour, depth, stencil) before the frame.
    void BeginFrame() override;
    // Invalidates the display's depth while the display is bound, then
    // advances the buffer pool's frame.
    void EndFrame() override;
    void PresentFrame() override;
    bool IsValidState() override { return true; }
    void FinishRendering() override;
    // Through the platform's context hooks (GfxDeviceServices).
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;
    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int unit, float x, float y, float z) override;
    void ImmediateBegin(GfxPrimitiveType type) override;
    void ImmediateEnd() override;
    // RGBA bytes of the current target: a render target must have a colour
    // surface 0 of an 8-bit-or-less format (else "Active FBO is not
    // compatible with screenshots" and false); multisampled sources are
    // resolved through a scratch framebuffer first.
    bool ReadbackPixels(int x, int y, int width, int height, uint8_t* destination) override;
    bool ReadbackImage(ImageReference& image, int x, int y, int width, int height, int destinationX,
                       int destinationY) override;
    // Copies (x, y, width, height) of the current target to (0, 0) of color:
    // glCopyTexSubImage2D from a single-sample display into a 2D texture of
    // no more channels, else a blit. Integer and non-integer formats do not
    // mix; multisampled destinations are refused (both logged).
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                               int height) override;
    void BeforeDrawCall(bool immediateMode) override;
    // Records of one block and topology in a row prepare the first alone.
    void DrawPrepared(const GfxPreparedDraw* draws, size_t count) override;
    // Binds the default vertex array object back after prepared draws.
    void BeforeFullPreparedDraw();
    // Asks the platform (checkGraphicsContext service) about the context;
    // a recreated one rebuilds the device's resources first.
    bool HandleInvalidState() override;
    // Pooled buffers and cached framebuffers are forgotten without GL calls,
    // VBOs rebuilt, textures and shaders reloaded, fixed-function programs
    // dropped; then InvalidateState.
    void RecreateResourcesAfterContextLoss() override;

    // --- GfxThreadableDevice.
    void OnThreadableDeviceCreated(bool) override {}
    bool IsCombinerSupported(uint32_t) const override { return true; }
    void SetTextureCombinersThreadable(TextureCombinersHandle combiners, const TextureBindingRecord* bindings,
                                       const Vector4f* colors) override;
    void CreateShaderParameters(Shadewright::SubProgram* program, FogMode fogMode) override;
    void RegisterNativeTextureThreadable(TextureID, NativeTextureHandle) override {}

private:
    std::unique_ptr<DeviceStateGLES30> m_State;
    std::unique_ptr<FramebufferCacheGLES30> m_FramebufferCache;
    std::unique_ptr<DynamicGLES3VBO> m_DynamicVBO; // made on first GetDynamicVBO
    std::unique_ptr<ImmediateGeometryGLES30> m_Immediate;

    void BindCurrentFramebuffer(FramebufferGLES30* framebuffer);
};

// Prepares the shell's context (initGraphicsContext service; null with an
// error when there is none), fills the capability record (InitCapsGLES30,
// then the switches of renderer 11) and makes the device. Allocated under
// kMemGfxDevice.
GfxDevice* CreateGfxDeviceGLES30();
// Registers CreateGfxDeviceGLES30 for renderer 11 (start-up list).
void RegisterGfxDeviceGLES30();
