#pragma once
// GfxDeviceClient: the device the engine calls in the threaded rendering
// mode. It mirrors the state the engine reads back (transforms, viewport,
// scissor, flags, fog, render targets) and turns every call with an effect
// into a command of the command stream (GfxCommands.h) that the render worker
// performs on the real device on the thread "KeltoGfxDeviceWorker".
//
// Modes: serializing to a render thread (threaded, not owning the device);
// owning the device on the client's thread between AcquireThreadOwnership and
// its release (calls go straight to the real device); forwarding (created
// without a render thread); recording a display list (BeginRecording ..
// EndRecording) in any of them.
//
// Made by CreateGfxDeviceClient (the factory device creation calls when a
// client is asked for); used from the thread that created it, never locked.

#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxPatchRecorder.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>

class GfxCommandWriter;
class GfxDeviceWorker;
class StreamRingBuffer;
class ThreadedDisplayList;
class ThreadedDynamicVBO;
struct ClientDeviceCombiners;
struct ClientDeviceRenderSurface;
struct DisplayListContext;
template<class Description, class RealState>
struct ClientDeviceState;

// The factory of GfxDeviceSetup's client slot: renderer, creation flags
// (GfxDeviceCreationFlags), ring size in bytes (0x800000 when 0). Null when
// the real device cannot be made.
GfxDevice* CreateGfxDeviceClient(int renderer, uint32_t flags, size_t ringSize);
// Registers CreateGfxDeviceClient with device creation.
void RegisterGfxDeviceClient();

class GfxDeviceClient : public GfxDevice
{
public:
    // threaded: a render thread owns the real device; noWorker: the stream is
    // read by another party (no worker, no real device). externalMemory:
    // caller memory for the ring (null: the client allocates ringSize bytes).
    GfxDeviceClient(bool threaded, bool noWorker, uint32_t ringSize, void* externalMemory);
    // Sends the quit command and waits for it, then stops the worker, which
    // hands the device context back; the real device is destroyed.
    ~GfxDeviceClient() override;

    // Creation path: makes the real device of renderer and starts the worker
    // on it (startThread: on the render thread). False when no real device
    // can be made.
    bool StartWorker(int renderer, bool startThread);

    // --- Display-list recording. Every call between the two is recorded;
    // EndRecording replays the list once and hands it out (one reference,
    // the caller's), or null (false) when a call could not be recorded.
    bool BeginRecording();
    bool EndRecording(ThreadedDisplayList** outList);
    // Replays list: at once on this thread when not serializing, else through
    // the stream (or nested into the list being recorded).
    void CallDisplayList(ThreadedDisplayList* list);

    GfxDevice* GetRealDevice() const { return m_RealDevice; }
    GfxDeviceWorker* GetWorker() const { return m_Worker.get(); }
    bool IsThreaded() const { return m_Threaded; }
    bool IsSerializing() const { return m_Serializing; }
    // Writes a command with the layout's fixed values (values[i] points at
    // value i); submits when the layout says so. For the client's buffers.
    void WriteCommand(int32_t opcode, const void* const* values);
    // The same into the main ring, also while a display list is recorded
    // (what must happen exactly once: buffer creation and deletion).
    void WriteMainCommand(int32_t opcode, const void* const* values);
    GfxCommandWriter& GetWriter() { return *m_Writer; }
    // The recording context records failure (a call that cannot be replayed).
    void MarkRecordFailed();
    // Mirror updates a called display list makes.
    void DisableMirroredFog() { m_Fog.mode = kFogDisabled; }
    void SetMirroredFog(const GfxFogParams& fog) { m_Fog = fog; }
    void SetShadersActive(const uint8_t stages[kShaderTypeCount]);
    const GfxFogParams& GetMirroredFog() const { return m_Fog; }

    // --- GfxDevice.
    void InvalidateState() override;
    void BeginPluginEvent() override {}
    void EndPluginEvent() override {}
    void SetReservedDeviceValue(int value) override;
    void Clear(uint32_t clearFlags, const ColorRGBA& color, float depth, int stencil) override;
    void SetFlipProjectionY(bool flip) override;
    GfxBlendState* CreateBlendState(const GfxBlendDesc& desc) override;
    GfxDepthState* CreateDepthState(const GfxDepthDesc& desc) override;
    GfxStencilState* CreateStencilState(const GfxStencilDesc& desc) override;
    GfxRasterState* CreateRasterState(const GfxRasterDesc& desc) override;
    void RecordSetBlendState(const GfxBlendState* state, const Shadewright::FloatValue& alphaRef,
                             const Shadewright::PropertySheet* sheet) override;
    void SetBlendState(const GfxBlendState* state, float alphaRef) override;
    void SetRasterState(const GfxRasterState* state) override;
    void SetDepthState(const GfxDepthState* state) override;
    void SetStencilState(const GfxStencilState* state, int stencilRef) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    void SetUserBackfaceMode(bool enable) override;
    void SetWireframe(bool wire) override;
    bool GetWireframe() const override { return m_Wireframe; }
    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    void GetWorldViewMatrix(Matrix4x4f& out) const override;
    const Matrix4x4f& GetWorldMatrix() const override { return m_World; }
    const Matrix4x4f& GetViewMatrix() const override { return m_View; }
    const Matrix4x4f& GetProjectionMatrix() const override { return m_Projection; }
    const Matrix4x4f& GetDeviceProjectionMatrix() const override { return m_DeviceProjection; }
    void SetInverseScale(float scale) override;
    void SetNormalizationBackface(NormalizationMode mode, bool backface) override;
    void SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial) override;
    void RecordSetMaterial(const Shadewright::VectorValue& ambient, const Shadewright::VectorValue& diffuse,
                           const Shadewright::VectorValue& specular, const Shadewright::VectorValue& emissive,
                           const Shadewright::FloatValue& shininess, const Shadewright::PropertySheet* sheet) override;
    void SetMaterial(const ColorRGBA& ambient, const ColorRGBA& diffuse, const ColorRGBA& specular,
                     const ColorRGBA& emissive, float shininess) override;
    void RecordSetColor(const Shadewright::VectorValue& color, const Shadewright::PropertySheet* sheet) override;
    void SetColor(const ColorRGBA& color) override;
    void SetViewport(int x, int y, int width, int height) override;
    void GetViewport(RectInt& out) const override;
    void SetScissorRect(int x, int y, int width, int height) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return m_ScissorState == 1; }
    void GetScissorRect(RectInt& out) const override;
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
    void SetTextureName(TextureID texture, const char* name) override;
    void SetMaterialProperties(const PropertyBlockView& block) override;
    GpuProgram* CreateGpuProgram(const char* source, GpuProgramCreateOutput& output) override;
    void SetShadersMainThread(Shadewright::SubProgram* const programs[kShaderTypeCount],
                              const Shadewright::PropertySheet* sheet) override;
    bool IsShaderActive(ShaderType stage) const override;
    void DestroyGpuProgramParameters(GpuProgramParameters* parameters) override;
    void DestroyGpuProgram(GpuProgram* program) override;
    void RegisterConstantBuffer(int nameID, int size) override;
    void DisableLights(int startLight) override;
    void SetLight(int light, const VertexLightRecord& data) override;
    void SetAmbient(const ColorRGBA& ambient) override;
    void RecordEnableFog(FogMode mode, const Shadewright::FloatValue& start, const Shadewright::FloatValue& end,
                         const Shadewright::FloatValue& density, const Shadewright::VectorValue& color,
                         const Shadewright::PropertySheet* sheet) override;
    void EnableFog(const GfxFogParams& fog) override;
    void DisableFog() override;
    VBO* CreateVBO() override;
    void DeleteVBO(VBO* vbo) override;
    DynamicVBO* GetDynamicVBO() override;
    void BeginSkinning(int expectedCount) override;
    bool SkinMesh(SkinMeshInfo& skin, VBO* destination) override;
    void EndSkinning() override;
    void BeginStaticBatching(const ChannelBindings& channels, GfxPrimitiveType topology) override;
    void StaticBatchMesh(uint32_t firstVertex, uint32_t vertexCount, const IndexBufferData& indices,
                         uint32_t firstIndexByte, uint32_t indexCount) override;
    void EndStaticBatching(VBO& vbo, const Matrix4x4f& matrix, int transformType, int unused) override;
    bool BeginDynamicBatching(const ChannelBindings& channels, uint32_t channelMask, uint32_t vertexCapacity,
                              uint32_t indexCapacity, GfxPrimitiveType topology) override;
    void DynamicBatchMesh(const Matrix4x4f& matrix, const VertexBufferData& vertices, uint32_t firstVertex,
                          uint32_t vertexCount, const IndexBufferData& indices, uint32_t firstIndexByte,
                          uint32_t indexCount) override;
    void EndDynamicBatching(int transformType) override;
    void DynamicBatchVertices(const Matrix4x4f& matrix, const void* vertices, uint32_t vertexCount,
                              const uint16_t* indices, uint32_t indexCount, int color) override;
    void AddBatchingStats(int triangles, int vertices, int batchedDrawCalls) override;
    GPUSkinningInfo* CreateGPUSkinningInfo() override;
    void DeleteGPUSkinningInfo(GPUSkinningInfo* info) override;
    void SkinOnGPU(GPUSkinningInfo* info, bool lastThisFrame) override;
    void UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertices, const BoneInfluence* influences,
                              bool dirty) override;
    void UpdateSkinBonePoses(GPUSkinningInfo* info, int boneCount, const Matrix4x4f* poses) override;
    RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int width, int height, int samples,
                                                 int volumeDepth, TextureDimension dim, int format,
                                                 uint32_t flags) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                 TextureDimension dim, int depthFormat, uint32_t flags) override;
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override;
    void SetRenderTargets(int count, const RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int mipLevel,
                          CubemapFace face) override;
    void SetRenderTargetsWithFlags(int count, const RenderSurfaceHandle* colors, RenderSurfaceHandle depth,
                                   int mipLevel, CubemapFace face, uint32_t flags) override;
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void DiscardContents(RenderSurfaceHandle& surface) override;
    void ClearActiveSurfacesResolveFlag() override;
    void ClearSurfaceResolveFlag(RenderSurfaceHandle surface) override;
    void ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) const override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() const override;
    bool SupportsRenderTextureSize(int width, int height) const override;
    void SetSurfaceFlags(RenderSurfaceHandle surface, uint32_t flags, uint32_t keepMask) override;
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
    bool IsReadyToBeginFrame() override;
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    void PresentFrameToTarget(const PresentTargetDescription* target) override;
    bool IsValidState() override;
    bool HandleInvalidState() override;
    void ResetDynamicResources() override;
    void FinishRendering() override;
    uint32_t InsertCPUFence() override;
    uint32_t GetNextCPUFence() override;
    void WaitOnCPUFence(uint32_t fence) override;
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
    void AfterDrawCall() override {}
    bool IsPositionRequiredForTexGen(int unit) const override;
    bool IsNormalRequiredForTexGen(int unit) const override;
    bool IsPositionRequiredForAnyTexGen() const override;
    bool IsNormalRequiredForAnyTexGen() const override;
    void ReservedSyncCommand(uint64_t value) override;
    void ResetFrameStats() override;
    void BeginFrameStats() override;
    void EndFrameStats() override;
    void SaveDrawStats() override;
    void RestoreDrawStats() override;
    void SynchronizeStats() override;
    void ReservedHookA() override {}
    void ReservedHookB() override {}
    void RecreateResourcesAfterContextLoss() override {}
    int GetCurrentTargetFormat() const override;
    int GetDefaultHDRTargetFormat() const override;
    void* GetNativeGfxDevice() override;
    void* GetNativeTexture(TextureID texture) override;
    void IssuePluginEvent(int eventID) override;
    void CopyReservedBufferValue(uintptr_t source, uintptr_t destination, int offset) override;
    void ReservedIntOpA(int a, uint64_t value) override;
    void ReservedIntOpB(int a, uint64_t value) override;
    void ReservedNoArgOp() override;
    void ReservedFourIntOp(int a, int b, int c, int d) override;
    void ReservedPointerOp(uint64_t value) override;
    void ReservedTripleOpA(uintptr_t a, uintptr_t b, uintptr_t c) override;
    void ReservedTripleOpB(uintptr_t a, uintptr_t b, uintptr_t c) override;
    void SetReservedBufferData(uintptr_t handle, const void* data, int size) override;
    void GetReservedBufferData(uintptr_t handle, void* destination, int size) override;
    // Answers a handle cell (ClientReservedHandles.h), which the worker fills.
    uintptr_t CreateReservedProgram(const void* data, int size) override;
    void DestroyReservedProgram(uintptr_t handle) override;
    // Answers handle records (ClientReservedHandles.h) in handles.
    void CreateReservedBuffers(int count, const int* sizes, uintptr_t* handles) override;
    void DestroyReservedBuffers(int count, const uintptr_t* handles) override;
    // handles are the cells CreateReservedProgram answered.
    void SetReservedProgramParams(int count, const uintptr_t* handles, int a, int b, const void* data, const int* c,
                                  const int* d, const int* e) override;
    void SetReservedProgramResources(uintptr_t handle, int countA, const int* a, int countB, const int* b) override;
    void DispatchReservedProgram(uintptr_t handle, int x, int y, int z) override;
    void SetStereoTarget(int eye) override;
    void SetDisplayTarget(int display) override;

private:
    template<class... Values>
    void Write(int32_t opcode, const Values&... values)
    {
        const void* pointers[] = {static_cast<const void*>(&values)..., nullptr};
        WriteCommand(opcode, pointers);
    }
    // Waits for the worker's answer to a synchronous command.
    void WaitForWorker();
    DisplayListContext& CurrentContext() { return *m_Contexts[m_RecordDepth]; }
    const DisplayListContext& CurrentContext() const { return *m_Contexts[m_RecordDepth]; }
    GfxPatchRecorder* CurrentRecorder();
    void SetTexGenBits(int unit, int texGenMode);
    void MarkActiveSurfaces(bool colors, bool depth, int state);
    void SetTargets(int count, const RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int mipLevel,
                    CubemapFace face, bool withFlags, uint32_t flags);
    void WriteTextureUpload(int32_t opcode, const void* record, uint32_t recordSize, const void* data,
                            uint32_t dataSize);
    void ReadCapabilities();
    template<class Map, class Desc, class State>
    State* FindOrCreateState(Map& map, const Desc& desc, int32_t opcode);
    const GfxBlendState* CreateRealState(const GfxBlendDesc& desc);
    const GfxDepthState* CreateRealState(const GfxDepthDesc& desc);
    const GfxStencilState* CreateRealState(const GfxStencilDesc& desc);
    const GfxRasterState* CreateRealState(const GfxRasterDesc& desc);

    std::unique_ptr<GfxDeviceWorker> m_Worker;
    GfxDevice* m_RealDevice = nullptr;
    bool m_Threaded;
    bool m_Serializing;
    int m_RecordDepth = 0;
    static constexpr int kMaxRecordDepth = 1;
    std::unique_ptr<DisplayListContext> m_Contexts[kMaxRecordDepth + 1];
    std::unique_ptr<GfxCommandWriter> m_Writers[kMaxRecordDepth + 1];
    GfxPatchRecorder m_Recorder; // the recording context's patches
    GfxCommandWriter* m_Writer = nullptr;
    ThreadedDynamicVBO* m_DynamicVBO = nullptr;

    std::map<std::array<uint8_t, 36>, ClientDeviceState<GfxBlendDesc, GfxBlendState>*> m_BlendStates;
    std::map<std::array<uint8_t, 8>, ClientDeviceState<GfxDepthDesc, GfxDepthState>*> m_DepthStates;
    std::map<std::array<uint8_t, 36>, ClientDeviceState<GfxStencilDesc, GfxStencilState>*> m_StencilStates;
    std::map<std::array<uint8_t, 12>, ClientDeviceState<GfxRasterDesc, GfxRasterState>*> m_RasterStates;

    Matrix4x4f m_World, m_View, m_Projection, m_DeviceProjection, m_ViewProjection;
    mutable Matrix4x4f m_WorldView;
    mutable uint32_t m_MatrixDirty = 7;
    int32_t m_Viewport[4] = {};
    int32_t m_Scissor[4] = {};
    int32_t m_ScissorState = -1;
    GfxFogParams m_Fog;
    ClientDeviceRenderSurface* m_ActiveColors[4] = {};
    // The real device's target format while its back buffer was current,
    // read once at start: the format of the display.
    int m_DisplayColorFormat = 0;
    ClientDeviceRenderSurface* m_ActiveDepth = nullptr;
    ClientDeviceRenderSurface* m_BackBufferColorRecord = nullptr;
    ClientDeviceRenderSurface* m_BackBufferDepthRecord = nullptr;
    int32_t m_OwnershipCount = 0;
    uint32_t m_FenceCounter = 0;
    int32_t m_PresentCounter = 0;
    bool m_PresentPending = false;
    bool m_Wireframe = false;
    bool m_SRGBWrite = false;
    uint32_t m_TexGenPositionMask = 0;
    uint32_t m_TexGenNormalMask = 0;
    bool m_SkinIntoCallerMemory = false;
    double m_WriterWaitAtFrameStart = 0;
};
