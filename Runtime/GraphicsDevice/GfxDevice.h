#pragma once
// GfxDevice: the one abstract graphics device. Every renderer talks to the GPU
// through it and never names a back end. The virtual operations are declared
// in a fixed order; pure ones have no base body and every concrete device
// implements them, the others say what the base does (back ends that do
// nothing for such an operation simply keep the base). The base also owns the
// state every back end shares: built-in shader values, frame statistics, the
// frame and recording flags and the back-buffer surfaces.
//
// GfxThreadableDevice (the real back ends) and the recording client derive
// from it. A device is driven from one thread at a time: the main thread, or
// the render thread that owns it in threaded mode. CreateTextureID and
// CreateRenderBufferID may be called from any thread.

#include "Runtime/Core/Utilities/IntrusiveList.h"
#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsDevice/GfxDeviceStats.h"
#include "Runtime/GraphicsDevice/GfxPreparedDraw.h"
#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/GraphicsDevice/GraphicsDeviceFwd.h"
#include "Runtime/GraphicsDevice/NativeTextureMap.h"
#include "Runtime/GraphicsDevice/RenderSurface.h"

#include <cstddef>
#include <cstdint>

// Bits of ReloadResourcesAfterContextLoss.
enum GfxReloadFlags : uint32_t
{
    kGfxReloadRenderTextures = 1 << 0, // render textures release their GPU surfaces
    kGfxReloadShaders = 1 << 1,        // every shader is parsed again
    kGfxReloadTextures = 1 << 2,       // every other texture is uploaded again
};

class RenderTexture;

// The render textures the device renders into, as the texture area records
// them (RenderTexture::SetActiveMRT); null entries mean the back buffer.
struct ActiveRenderTextureRecord
{
    static constexpr int kMaxCount = 4;
    RenderTexture* textures[kMaxCount] = {};
    int count = 1;
};

class GfxDevice
{
public:
    GfxDevice();
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;

    // Detaches every VBO from the device's list (they stay alive), frees the
    // static batch index buffer, the pending property block and the built-in
    // texture environments.
    virtual ~GfxDevice();

    // Forgets every cached GPU state so that the next Set* call applies it again.
    virtual void InvalidateState() = 0;
    // Around each native rendering plugin callback; the base invalidates state.
    virtual void BeginPluginEvent();
    virtual void EndPluginEvent();
    // Stored and never read.
    virtual void SetReservedDeviceValue(int value);
    // Clears the current target; clearFlags are GfxClearFlags bits.
    virtual void Clear(uint32_t clearFlags, const ColorRGBA& color, float depth, int stencil) = 0;
    // Base: when the flag changes, stores it, sets "_ProjectionParams".x to -1
    // (flipped) or +1 and negates elements 5 and 13 of the stored projection.
    virtual void SetFlipProjectionY(bool flip);

    // --- Render state (see RenderStateDescriptions.h). Create* returns the
    // device's one object for an equal description, owned by the device.
    virtual GfxBlendState* CreateBlendState(const GfxBlendDesc& desc) = 0;
    virtual GfxDepthState* CreateDepthState(const GfxDepthDesc& desc) = 0;
    virtual GfxStencilState* CreateStencilState(const GfxStencilDesc& desc) = 0;
    virtual GfxRasterState* CreateRasterState(const GfxRasterDesc& desc) = 0;
    // Display-list form of SetBlendState; every device but the recording
    // client logs "GfxDevice does not support recording" and does nothing.
    virtual void RecordSetBlendState(const GfxBlendState* state, const Shadewright::FloatValue& alphaRef,
                                     const Shadewright::PropertySheet* sheet);
    // alphaRef is used when the state's alpha test is on.
    virtual void SetBlendState(const GfxBlendState* state, float alphaRef) = 0;
    virtual void SetRasterState(const GfxRasterState* state) = 0;
    virtual void SetDepthState(const GfxDepthState* state) = 0;
    virtual void SetStencilState(const GfxStencilState* state, int stencilRef) = 0;
    // Linear-to-sRGB conversion of colour writes; the base ignores it.
    virtual void SetSRGBWrite(bool enable);
    virtual bool GetSRGBWrite();
    // Inverts the front-face winding of everything drawn (mirror cameras).
    virtual void SetUserBackfaceMode(bool enable) = 0;
    // The base ignores wireframe and reports it off.
    virtual void SetWireframe(bool wire);
    virtual bool GetWireframe() const;

    // --- Transforms (matrices column-major).
    // Base: SetWorldMatrix, then SetNormalizationBackface(type & 3, type bit 2).
    virtual void SetWorldMatrixAndType(const Matrix4x4f& matrix, int transformType);
    virtual void SetWorldMatrix(const Matrix4x4f& matrix) = 0;
    virtual void SetViewMatrix(const Matrix4x4f& matrix) = 0;
    virtual void SetProjectionMatrix(const Matrix4x4f& matrix) = 0;
    virtual void GetWorldViewMatrix(Matrix4x4f& out) const = 0;
    virtual const Matrix4x4f& GetWorldMatrix() const = 0;
    virtual const Matrix4x4f& GetViewMatrix() const = 0;
    // The matrix last given to SetProjectionMatrix.
    virtual const Matrix4x4f& GetProjectionMatrix() const = 0;
    // The projection as the GPU receives it.
    virtual const Matrix4x4f& GetDeviceProjectionMatrix() const = 0;
    // Base: the object-scale instance vector := (0, 0, 0, scale).
    virtual void SetInverseScale(float scale);
    virtual void SetNormalizationBackface(NormalizationMode mode, bool backface) = 0;

    // --- Fixed-function state.
    virtual void SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial) = 0;
    virtual void RecordSetMaterial(const Shadewright::VectorValue& ambient, const Shadewright::VectorValue& diffuse,
                                   const Shadewright::VectorValue& specular, const Shadewright::VectorValue& emissive,
                                   const Shadewright::FloatValue& shininess, const Shadewright::PropertySheet* sheet);
    virtual void SetMaterial(const ColorRGBA& ambient, const ColorRGBA& diffuse, const ColorRGBA& specular,
                             const ColorRGBA& emissive, float shininess) = 0;
    virtual void RecordSetColor(const Shadewright::VectorValue& color, const Shadewright::PropertySheet* sheet);
    virtual void SetColor(const ColorRGBA& color) = 0;

    // --- Viewport and scissor, in pixels of the current target.
    virtual void SetViewport(int x, int y, int width, int height) = 0;
    virtual void GetViewport(RectInt& out) const = 0;
    // Enables scissoring.
    virtual void SetScissorRect(int x, int y, int width, int height) = 0;
    virtual void DisableScissor() = 0;
    virtual bool IsScissorEnabled() const = 0;
    virtual void GetScissorRect(RectInt& out) const = 0;

    // --- Textures. Null when the stages cannot be realised.
    virtual TextureCombinersHandle CreateTextureCombiners(int count, const Shadewright::TextureStage* stages,
                                                          const Shadewright::PropertySheet* sheet,
                                                          bool hasVertexColorOrLighting, bool usesAddSpecular) = 0;
    // Frees the object and clears the handle.
    virtual void DeleteTextureCombiners(TextureCombinersHandle& combiners) = 0;
    // Resolves textures and colours from the sheet and binds the stages.
    virtual void SetTextureCombiners(TextureCombinersHandle combiners, const Shadewright::PropertySheet* sheet) = 0;
    virtual void SetTexture(ShaderType stage, int unit, int samplerUnit, TextureID texture, TextureDimension dim,
                            float mipBias) = 0;
    // Sampler state of a texture. colorSpace is accepted and not read.
    virtual void SetTextureParams(TextureID texture, TextureDimension dim, int filter, int wrap, int anisoLevel,
                                  bool hasMipMap, int colorSpace) = 0;
    // Fixed-function texture matrix of a unit (16 floats, column-major).
    virtual void SetTextureTransform(int unit, TextureDimension dim, int texGenMode, bool identity,
                                     const float matrix[16]) = 0;
    // Debug name of a texture; the base ignores it.
    virtual void SetTextureName(TextureID texture, const char* name);

    // Replaces the pending property block with a copy of block's entries and
    // values; back ends apply it before the next draw and empty it.
    virtual void SetMaterialProperties(const PropertyBlockView& block);

    // --- GPU programs.
    // Null when the text is not a program this device can make (see
    // CreateGpuProgram.h; the base uses the real device's renderer code).
    virtual GpuProgram* CreateGpuProgram(const char* source, GpuProgramCreateOutput& output);
    // Binds the stages' programs with values from the sheet. Threadable
    // devices refuse it (they are fed through SetShadersThreadable).
    virtual void SetShadersMainThread(Shadewright::SubProgram* const programs[kShaderTypeCount],
                                      const Shadewright::PropertySheet* sheet) = 0;
    virtual bool IsShaderActive(ShaderType stage) const = 0;
    virtual void DestroyGpuProgramParameters(GpuProgramParameters* parameters) = 0;
    // Deletes the program; null is ignored.
    virtual void DestroyGpuProgram(GpuProgram* program);
    // A constant buffer's name id and byte size; the base ignores it.
    virtual void RegisterConstantBuffer(int nameID, int size);

    // --- Fixed-function lights and fog.
    virtual void DisableLights(int startLight) = 0;
    virtual void SetLight(int light, const VertexLightRecord& data) = 0;
    virtual void SetAmbient(const ColorRGBA& ambient) = 0;
    virtual void RecordEnableFog(FogMode mode, const Shadewright::FloatValue& start, const Shadewright::FloatValue& end,
                                 const Shadewright::FloatValue& density, const Shadewright::VectorValue& color,
                                 const Shadewright::PropertySheet* sheet);
    virtual void EnableFog(const GfxFogParams& fog) = 0;
    virtual void DisableFog() = 0;

    // --- Vertex buffers.
    virtual VBO* CreateVBO() = 0;
    virtual void DeleteVBO(VBO* vbo) = 0;
    // The device's streamed buffer for immediate and dynamic geometry.
    virtual DynamicVBO* GetDynamicVBO() = 0;

    // --- CPU skinning jobs and batching (the base runs them through the
    // other operations). Batching and skinning state is process-wide: one
    // batch of each kind and one skinning bracket at a time, on the thread
    // that drives the device.
    // Skinning: BeginSkinning (jobs expected), SkinMesh per mesh, EndSkinning
    // (waits for the jobs, unmaps the targets, releases every job).
    virtual void BeginSkinning(int expectedCount);
    // Maps stream 0 of destination (when given) and runs the meshes' skinning
    // function on the job scheduler into it, else into the job's own
    // destination. False when the target cannot be mapped; the job is then
    // released unrun.
    virtual bool SkinMesh(SkinMeshInfo& skin, VBO* destination);
    virtual void EndSkinning();
    // Static batching: the indices of several meshes of one VBO, drawn in one
    // DrawWithIndices. At most GetStaticBatchIndexCapacity() indices per batch
    // (a triangle-strip piece needs up to 3 more for stitching); a mesh that
    // does not fit is refused with an error and the batch still draws.
    virtual void BeginStaticBatching(const ChannelBindings& channels, GfxPrimitiveType topology);
    // indexCount indices of indices from the byte offset firstIndexByte.
    virtual void StaticBatchMesh(uint32_t firstVertex, uint32_t vertexCount, const IndexBufferData& indices,
                                 uint32_t firstIndexByte, uint32_t indexCount);
    // transformType: TransformType bits; the fourth argument is not read.
    virtual void EndStaticBatching(VBO& vbo, const Matrix4x4f& matrix, int transformType, int unused);
    // Dynamic batching: meshes transformed on the CPU into one chunk of the
    // dynamic VBO. False when the chunk could not be locked (then nothing is
    // batched or drawn). A mesh beyond the capacities asked for is refused
    // with an error and the batch still draws.
    virtual bool BeginDynamicBatching(const ChannelBindings& channels, uint32_t channelMask, uint32_t vertexCapacity,
                                      uint32_t indexCapacity, GfxPrimitiveType topology);
    // vertexCount vertices from firstVertex, transformed by matrix (positions
    // as points, normals and tangents as directions), and indexCount indices
    // from the byte offset firstIndexByte.
    virtual void DynamicBatchMesh(const Matrix4x4f& matrix, const VertexBufferData& vertices, uint32_t firstVertex,
                                  uint32_t vertexCount, const IndexBufferData& indices, uint32_t firstIndexByte,
                                  uint32_t indexCount);
    virtual void EndDynamicBatching(int transformType);
    // Sprite vertices (20 bytes each: position, one texture coordinate) with
    // one colour (color: packed RGBA bytes); the batch's channel mask must be
    // position, colour and texture coordinate, with normal and tangent as it
    // wants them.
    virtual void DynamicBatchVertices(const Matrix4x4f& matrix, const void* vertices, uint32_t vertexCount,
                                      const uint16_t* indices, uint32_t indexCount, int color);
    // Base: one batch of batchedDrawCalls meshes into the frame statistics.
    virtual void AddBatchingStats(int triangles, int vertices, int batchedDrawCalls);

    // --- GPU skinning. The base has none: creation answers null and the
    // other operations do nothing.
    virtual GPUSkinningInfo* CreateGPUSkinningInfo();
    virtual void DeleteGPUSkinningInfo(GPUSkinningInfo* info);
    virtual void SkinOnGPU(GPUSkinningInfo* info, bool lastThisFrame);
    virtual void UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertices, const BoneInfluence* influences,
                                      bool dirty);
    virtual void UpdateSkinBonePoses(GPUSkinningInfo* info, int boneCount, const Matrix4x4f* poses);

    // --- Render surfaces and targets. format is a render-texture format
    // code, depthFormat 0 none, 1 16-bit, 2 deeper; flags SurfaceCreateFlags.
    virtual RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int width, int height, int samples,
                                                         int volumeDepth, TextureDimension dim, int format,
                                                         uint32_t flags) = 0;
    virtual RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                         TextureDimension dim, int depthFormat, uint32_t flags) = 0;
    // Frees the surface and clears the handle.
    virtual void DestroyRenderSurface(RenderSurfaceHandle& surface) = 0;
    virtual void SetRenderTargets(int count, const RenderSurfaceHandle* colors, RenderSurfaceHandle depth,
                                  int mipLevel, CubemapFace face) = 0;
    // Base: SetRenderTargets without the flags.
    virtual void SetRenderTargetsWithFlags(int count, const RenderSurfaceHandle* colors, RenderSurfaceHandle depth,
                                           int mipLevel, CubemapFace face, uint32_t flags);
    // Multisample resolve.
    virtual void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) = 0;
    virtual void DiscardContents(RenderSurfaceHandle& surface) = 0;
    // The base does nothing for these three.
    virtual void ClearActiveSurfacesResolveFlag();
    virtual void ClearSurfaceResolveFlag(RenderSurfaceHandle surface);
    virtual void ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth);
    virtual RenderSurfaceHandle GetActiveRenderColorSurface(int index) const = 0;
    virtual RenderSurfaceHandle GetActiveRenderDepthSurface() const = 0;
    virtual RenderSurfaceHandle GetBackBufferColorSurface() const;
    virtual RenderSurfaceHandle GetBackBufferDepthSurface() const;
    virtual void SetBackBufferColorSurface(RenderSurfaceHandle surface);
    virtual void SetBackBufferDepthSurface(RenderSurfaceHandle surface);
    // True when both sides are at most the capabilities' render-texture size.
    virtual bool SupportsRenderTextureSize(int width, int height) const;
    // Surface hints (bits to set, mask of bits kept); the base ignores them.
    virtual void SetSurfaceFlags(RenderSurfaceHandle surface, uint32_t flags, uint32_t keepMask);

    // --- Texture IDs and uploads. IDs come from process-wide counters and
    // are never reused; any thread.
    virtual TextureID CreateTextureID();
    virtual void FreeTextureID(TextureID texture);
    // The handle texture code stores for a texture made outside the engine;
    // the base returns the pointer unchanged.
    virtual NativeTextureHandle WrapNativeTexture(void* nativeTexture);
    // Base: the native-texture map's entry for texture := handle.
    virtual void RegisterNativeTexture(TextureID texture, NativeTextureHandle handle);
    // format is a texture format code; uploadFlags bit 0: first (full) upload.
    virtual void UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data, int dataSize,
                                 int width, int height, int format, int mipCount, uint32_t uploadFlags,
                                 int skipMipLevels, int usageMode, int colorSpace) = 0;
    virtual void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mipLevel, int x,
                                        int y, int width, int height, int format, int colorSpace) = 0;
    virtual void UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize, int size,
                                   int format, int mipCount, uint32_t uploadFlags, int colorSpace) = 0;
    virtual void UploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width, int height,
                                 int depth, int format, int mipCount, uint32_t uploadFlags) = 0;
    virtual void DeleteTexture(TextureID texture) = 0;
    // Reserved: the base answers (1, 1) and does nothing; no caller.
    virtual void QueryReservedTexturePair(int a, int b, int c, int d, int e, int f, int& out0, int& out1);
    virtual void UploadReservedTextureBlock(TextureID texture, int a, int b, int c, const void* data, int size,
                                            int d);

    // --- Frames. BeginFrame sets the inside-frame flag, EndFrame clears it.
    virtual bool IsReadyToBeginFrame() = 0;
    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
    virtual void PresentFrame() = 0;
    // Base: PresentFrame.
    virtual void PresentFrameToTarget(const PresentTargetDescription* target);
    // False while the device is lost.
    virtual bool IsValidState() = 0;
    // Tries to recover a lost device; the base answers true.
    virtual bool HandleInvalidState();
    virtual void ResetDynamicResources();
    // Waits for the GPU.
    virtual void FinishRendering() = 0;
    // CPU fences; the base has none (0) and never waits.
    virtual uint32_t InsertCPUFence();
    virtual uint32_t GetNextCPUFence();
    virtual void WaitOnCPUFence(uint32_t fence);
    // Makes the context current on the calling thread and releases it; the
    // base does nothing.
    virtual void AcquireThreadOwnership();
    virtual void ReleaseThreadOwnership();

    // --- Immediate geometry. Shape 0 cube, 1 sphere.
    virtual void DrawImmediateShape(int shape, float x, float y, float z, float size);
    virtual void ImmediateVertex(float x, float y, float z) = 0;
    virtual void ImmediateNormal(float x, float y, float z) = 0;
    virtual void ImmediateColor(float r, float g, float b, float a) = 0;
    virtual void ImmediateTexCoordAll(float x, float y, float z) = 0;
    virtual void ImmediateTexCoord(int unit, float x, float y, float z) = 0;
    virtual void ImmediateBegin(GfxPrimitiveType type) = 0;
    virtual void ImmediateEnd() = 0;

    // --- Readback. RGBA bytes, bottom row first, width x 4 bytes per row.
    virtual bool ReadbackPixels(int x, int y, int width, int height, uint8_t* destination) = 0;
    // Into image at (destinationX, destinationY), converted to its format.
    virtual bool ReadbackImage(ImageReference& image, int x, int y, int width, int height, int destinationX,
                               int destinationY) = 0;
    virtual void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                                       int height) = 0;

    // --- Draw preparation: applies pending programs, built-in values and
    // textures just before a draw.
    virtual void BeforeDrawCall(bool immediateMode) = 0;
    virtual void AfterDrawCall();
    virtual bool IsPositionRequiredForTexGen(int unit) const = 0;
    virtual bool IsNormalRequiredForTexGen(int unit) const = 0;
    virtual bool IsPositionRequiredForAnyTexGen() const = 0;
    virtual bool IsNormalRequiredForAnyTexGen() const = 0;
    virtual void ReservedSyncCommand(uint64_t value);

    // --- Statistics (see GfxDeviceStats).
    // Zeroes the draw part of the current record.
    virtual void ResetFrameStats();
    virtual void BeginFrameStats();
    virtual void EndFrameStats();
    // Copy the draw part and frame times to the saved record and back.
    virtual void SaveDrawStats();
    virtual void RestoreDrawStats();
    virtual void SynchronizeStats();

    // --- Queries; the base answers 0, 0, format 0 and HDR format 2.
    virtual int GetCurrentTargetWidth() const;
    virtual int GetCurrentTargetHeight() const;
    virtual void ReservedHookA();
    virtual void ReservedHookB();
    // Rebuilds what a lost context took (the back end calls
    // ReloadResourcesAfterContextLoss for the neighbours' part).
    virtual void RecreateResourcesAfterContextLoss() = 0;
    virtual int GetCurrentTargetFormat() const;
    virtual int GetDefaultHDRTargetFormat() const;
    virtual void* GetNativeGfxDevice();
    virtual void* GetNativeTexture(TextureID texture);
    // The native-texture map's entry for texture; 0 when absent.
    virtual uint32_t GetNativeTextureName(TextureID texture);
    // Hands the event to every registered native rendering plugin.
    virtual void IssuePluginEvent(int eventID);
    virtual uint32_t CreateRenderBufferID();
    virtual void FreeRenderBufferID(uint32_t id);

    // --- Reserved operations: no caller; the base does nothing.
    virtual void SetReservedBufferData(uintptr_t handle, const void* data, int size);
    virtual void GetReservedBufferData(uintptr_t handle, void* destination, int size);
    virtual void CopyReservedBufferValue(uintptr_t source, uintptr_t destination, int offset);
    virtual void ReservedIntOpA(int a, uint64_t value);
    virtual void ReservedIntOpB(int a, uint64_t value);
    virtual void ReservedNoArgOp();
    virtual uintptr_t CreateReservedProgram(const void* data, int size);
    virtual void DestroyReservedProgram(uintptr_t handle);
    virtual void CreateReservedBuffers(int count, const int* sizes, uintptr_t* handles);
    virtual void DestroyReservedBuffers(int count, const uintptr_t* handles);
    virtual void ReservedFourIntOp(int a, int b, int c, int d);
    virtual void ReservedPointerOp(uint64_t value);
    virtual void SetReservedProgramParams(int count, const uintptr_t* handles, int a, int b, const void* data,
                                          const int* c, const int* d, const int* e);
    virtual void SetReservedProgramResources(uintptr_t handle, int countA, const int* a, int countB, const int* b);
    virtual void DispatchReservedProgram(uintptr_t handle, int x, int y, int z);
    virtual void ReservedTripleOpA(uintptr_t a, uintptr_t b, uintptr_t c);
    virtual void ReservedTripleOpB(uintptr_t a, uintptr_t b, uintptr_t c);

    // --- Stereo and displays; the base has one display and ignores eyes.
    virtual void SetStereoTarget(int eye);
    virtual int GetDisplayTarget() const;
    virtual void SetDisplayTarget(int display);

    // --- Prepared draws (GfxPreparedDraw.h).
    // The device's one block for an equal description, owned by the device;
    // null for a description without blend or depth state, with a stage
    // count outside 0..kMaxStages, or with stages on a device that is not
    // threadable (devices that know their combiners also refuse fewer
    // stages than the combiners have).
    virtual const GfxDrawStateBlock* CreateDrawStateBlock(const GfxDrawStateDesc& desc);
    // Draws the records in order, each as ApplyDrawStateBlock (when its
    // block differs from the previous record's), SetWorldMatrix and the
    // mesh's Draw would; records without block, mesh or matrix are skipped.
    // Leaves the last record's state and world matrix current.
    virtual void DrawPrepared(const GfxPreparedDraw* draws, size_t count);
    // Applies a block through the state setters (no program, the stages
    // from no property sheet, blend, depth).
    virtual void ApplyDrawStateBlock(const GfxDrawStateBlock& block);

    // --- Shared state.
    bool GetFlipProjectionY() const { return m_FlipProjectionY; }
    bool IsInsideFrame() const { return m_InsideFrame; }
    // True while a display list is recorded; renderers then call Record*.
    bool IsRecording() const { return m_IsRecording; }
    bool IsThreadable() const { return m_IsThreadable; }
    // kGfxRenderer* code.
    int GetRenderer() const { return m_Renderer; }
    // Clip-space depth -1..1 and textures starting at the bottom row (GLES).
    bool UsesGLConventions() const { return m_GLConventions; }
    bool GetSecondConventionFlag() const { return m_SecondConventionFlag; }
    int GetReservedDeviceValue() const { return m_ReservedValue; }
    // 0 no depth buffer, 1 16-bit, 2 deeper.
    int GetBackBufferDepthFormat() const { return m_BackBufferDepthFormat; }

    BuiltinShaderParamValues& GetBuiltinParamValues() { return m_BuiltinParamValues; }
    const BuiltinShaderParamValues& GetBuiltinParamValues() const { return m_BuiltinParamValues; }
    // The instance-value indices of the program bound to stage; the empty
    // default block when none is bound.
    const BuiltinShaderParamIndices& GetBuiltinParamIndices(ShaderType stage) const
    {
        return *m_BuiltinParamIndices[stage];
    }
    const BuiltinShaderParamIndices& GetDefaultBuiltinParamIndices() const { return m_DefaultBuiltinParamIndices; }

    GfxDeviceStats& GetFrameStats() { return m_Stats; }
    const GfxDeviceStats& GetFrameStats() const { return m_Stats; }
    const GfxDeviceStats& GetSavedStats() const { return m_SavedStats; }

    // --- Render-texture bookkeeping (main thread; the texture area writes it).
    ActiveRenderTextureRecord& GetActiveRenderTextures() { return m_ActiveRenderTextures; }
    const ActiveRenderTextureRecord& GetActiveRenderTextures() const { return m_ActiveRenderTextures; }
    // Bytes of every created render texture's surfaces.
    int64_t GetRenderTextureMemory() const { return m_RenderTextureMemory; }
    void AddRenderTextureMemory(int64_t bytes) { m_RenderTextureMemory += bytes; }
    // Copies of the target into render textures (GrabPixels).
    int GetGrabCount() const { return m_GrabCount; }
    void CountGrab() { ++m_GrabCount; }
    // Set by a back end whose render targets already have the back buffer's
    // orientation: render textures then need no flipped projection. False here.
    bool RendersToFlippedTargets() const { return m_RendersToFlippedTargets; }
    void SetRendersToFlippedTargets(bool flipped) { m_RendersToFlippedTargets = flipped; }

    // The pending property block of SetMaterialProperties.
    const PropertyBlockEntry* GetPendingPropertyEntries(size_t& count) const;
    const float* GetPendingPropertyValues(size_t& count) const;
    void ClearPendingProperties();

    // Indices a static batch holds: 0xc000.
    static uint32_t GetStaticBatchIndexCapacity();

    // --- The device's VBO list (context loss reaches every buffer through it).
    // Appends vbo at the end, first taking it out of any list.
    void LinkVBO(VBO& vbo);
    void UnlinkVBO(VBO& vbo);
    // Every listed VBO's RecreateGpuBuffers, oldest first, then the dynamic
    // VBO's FreeChunkBuffers.
    void RebuildVBOs();
    // Every listed VBO's ForgetLostBuffers, oldest first.
    void NotifyVBOsOfContextLoss();

    // Asks the neighbouring areas (through the device services) to reload
    // what a lost context took, in this order: kGfxReloadTextures,
    // kGfxReloadShaders, kGfxReloadRenderTextures. Absent services are skipped.
    void ReloadResourcesAfterContextLoss(uint32_t flags);

protected:
    // Statistics cleared; frame, recording, threadable and flip flags false;
    // back-buffer depth format 0; every stage's built-in indices the default;
    // the VBO list emptied (its buffers stay alive).
    void ResetBaseState();
    // Aims a stage at a bound program's indices (null: the default block).
    void SetBuiltinParamIndices(ShaderType stage, const BuiltinShaderParamIndices* indices);

    BuiltinShaderParamValues m_BuiltinParamValues;
    BuiltinShaderParamIndices m_DefaultBuiltinParamIndices;
    const BuiltinShaderParamIndices* m_BuiltinParamIndices[kShaderTypeCount];
    GfxDeviceStats m_Stats;
    GfxDeviceStats m_SavedStats;
    bool m_InsideFrame = false;
    bool m_IsRecording = false;
    bool m_IsThreadable = false;
    bool m_FlipProjectionY = false;
    bool m_GLConventions = false;
    bool m_SecondConventionFlag = false;
    int m_Renderer = kGfxRendererNone;
    int m_ReservedValue = 0;
    int m_BackBufferDepthFormat = 0;
    RenderSurfaceHandle m_BackBufferColor;
    RenderSurfaceHandle m_BackBufferDepth;
    IntrusiveList<VBO> m_VBOList;
    ActiveRenderTextureRecord m_ActiveRenderTextures;
    int64_t m_RenderTextureMemory = 0;
    int m_GrabCount = 0;
    bool m_RendersToFlippedTargets = false;

private:
    struct PendingPropertyBlock;
    PendingPropertyBlock* m_PendingProperties;
    struct DrawStateBlocks;
    DrawStateBlocks* m_DrawStateBlocks = nullptr; // made at the first block
    void DestroyDrawStateBlocks();
};
