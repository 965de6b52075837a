// The client's objects that stand for real-device objects (state objects,
// render surfaces, texture combiners, programs, skinning objects, reserved
// handles), textures, batching and the recorded property values.

#include "Runtime/GraphicsDevice/Client/GfxDeviceClient.h"

#include "Runtime/GraphicsDevice/GPUSkinningInfo.h"
#include "Runtime/GraphicsDevice/GpuProgram.h"
#include "Runtime/GraphicsDevice/GfxDeviceServices.h"
#include "Runtime/GraphicsDevice/GfxThreadableDevice.h"
#include "Runtime/GraphicsDevice/GpuProgramParameters.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/PropertyBlockEntry.h"
#include "Runtime/GraphicsDevice/SkinMeshInfo.h"
#include "Runtime/GraphicsDevice/TextureBindingRecord.h"
#include "Runtime/GraphicsDevice/Threaded/ClientDeviceObjects.h"
#include "Runtime/GraphicsDevice/Threaded/ClientReservedHandles.h"
#include "Runtime/GraphicsDevice/Threaded/DisplayListContext.h"
#include "Runtime/GraphicsDevice/Threaded/GfxBatchCommands.h"
#include "Runtime/GraphicsDevice/Threaded/GfxBatchCommands_Local.h"
#include "Runtime/GraphicsDevice/Threaded/GfxCommandWriter.h"
#include "Runtime/GraphicsDevice/Threaded/GfxDeviceWorker.h"
#include "Runtime/GraphicsDevice/Client/ThreadedVBO.h"
#include "Runtime/Shaders/PassStateApplication.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/GraphicsDevice/ShaderValues.h"
#include "Runtime/GraphicsDevice/SubProgram.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/GraphicsDevice/TextureStage.h"

#include "Runtime/Core/Jobs/StreamRingBuffer.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Vector4f.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace
{
// The client's stand-in for a real skinning object: the accessors reach the
// real object; the destination buffer is the client's ThreadedVBO.
class ClientGPUSkinningInfo : public GPUSkinningInfo
{
public:
    // The pointer is borrowed: this class has no destructor, and the real object is released by
    // DeleteGPUSkinningInfo, either directly or through a command, separately from the wrapper.
    explicit ClientGPUSkinningInfo(GPUSkinningInfo* real) : m_Real(real) {}
    GPUSkinningInfo* GetReal() const { return m_Real; }

    // These accessors call the real object straight away on the calling thread, even with a render
    // thread running. They do not pass through the command stream, so a change made here can be
    // seen by the worker before commands that were queued earlier have run.
    int GetVertexCount() const override { return m_Real->GetVertexCount(); }
    uint32_t GetChannelMask() const override { return m_Real->GetChannelMask(); }
    int GetSourceStride() const override { return m_Real->GetSourceStride(); }
    int GetBonesPerVertex() const override { return m_Real->GetBonesPerVertex(); }
    void SetVertexCount(int count) override { m_Real->SetVertexCount(count); }
    void SetChannelMask(uint32_t mask) override { m_Real->SetChannelMask(mask); }
    void SetSourceStride(int stride) override { m_Real->SetSourceStride(stride); }
    void SetBonesPerVertex(int bones) override { m_Real->SetBonesPerVertex(bones); }
    // The three work methods do nothing on the wrapper. Skinning data reaches the real object
    // through the device calls UpdateSkinSourceData, UpdateSkinBonePoses and SkinOnGPU, which
    // unwrap it with GetReal and can queue the work for the worker.
    void UpdateSourceData(const void*, const void*, bool) override {}
    void UpdateSourceBones(int, const Matrix4x4f*) override {}
    void SkinToDestination(bool) override {}

private:
    GPUSkinningInfo* m_Real;
};

// The cast is unchecked, so the handle must hold an object made by this client and not a surface
// of the real device. An empty handle gives null, which callers test for or pass on as null.
ClientDeviceRenderSurface* ClientSurfaceOf(RenderSurfaceHandle handle)
{
    return static_cast<ClientDeviceRenderSurface*>(handle.object);
}

// Used on the direct paths, where realSurface is filled in as soon as the surface is created.
// While serializing, realSurface may still be empty on this thread, so those paths write the
// client object into the command instead.
RenderSurfaceHandle ClientRealSurfaceOf(RenderSurfaceHandle handle)
{
    const ClientDeviceRenderSurface* surface = ClientSurfaceOf(handle);
    return surface ? surface->realSurface : RenderSurfaceHandle();
}

template<size_t N, class Desc>
std::array<uint8_t, N> ClientStateKey(const Desc& desc)
{
    // The key is the first N bytes of the descriptor, padding included, so two descriptors share a
    // state only when those bytes are identical. The assertion keeps the copy from reading past
    // the end of a descriptor that is smaller than the key.
    static_assert(sizeof(Desc) >= N);
    std::array<uint8_t, N> key{};
    std::memcpy(key.data(), &desc, N);
    return key;
}

// A value of a property reference as the client writes it; while recording,
// a value that is not the material's own becomes a patch at position.
float ClientResolveFloat(const Shadewright::FloatValue& value, const Shadewright::PropertySheet* sheet,
                         GfxPatchRecorder* recorder, int64_t position)
{
    // A fixed value is the same on every replay, so it leaves before any patch is recorded.
    if (value.IsFixed())
        return value.val;
    // Starting from 4 means that a missing service counts as a value that was not found: the
    // recorder then gets a patch with a null pointer, and the value comes from the reference's own
    // Resolve.
    int source = 4;
    const GfxDeviceServices& services = GetGfxDeviceServices();
    const float* found = services.getFloatValue ? services.getFloatValue(sheet, value.nameID, source) : nullptr;
    // Sources 1, 2 and 4 leave a patch behind; for any other source the bytes written now stay as
    // they are in the recorded list. For source 4 the pointer is dropped, so the patch identifies
    // the value by its nameID alone.
    if (recorder && (source == 1 || source == 2 || source == 4))
        recorder->floats.push_back({value.nameID, source == 4 ? nullptr : found, position});
    return found ? *found : value.Resolve(sheet);
}

ColorRGBA ClientResolveVector(const Shadewright::VectorValue& value, const Shadewright::PropertySheet* sheet,
                              GfxPatchRecorder* recorder, int64_t position)
{
    // A nameID of -1 means that there is no single named vector and that the four channels are
    // separate float references. Each one is resolved alone and may leave its own float patch:
    // with position 100 the channels sit at 100, 104, 108 and 112.
    if (value.nameID == -1)
    {
        ColorRGBA color;
        // Indexing from r relies on the four channels being consecutive floats, the same layout
        // that callers rely on when they copy 16 bytes out of the result.
        float* channels = &color.r;
        for (int i = 0; i < 4; ++i)
            channels[i] = ClientResolveFloat(value.val[i], sheet, recorder, position + 4 * i);
        return color;
    }
    // A named vector is looked up as a whole, so it leaves at most one vector patch, placed at the
    // first of its 16 bytes, with the same source rules as for floats.
    int source = 4;
    const GfxDeviceServices& services = GetGfxDeviceServices();
    const float* found = services.getVectorValue ? services.getVectorValue(sheet, value.nameID, source) : nullptr;
    if (recorder && (source == 1 || source == 2 || source == 4))
        recorder->vectors.push_back({value.nameID, source == 4 ? nullptr : found, position});
    return found ? ColorRGBA(found[0], found[1], found[2], found[3]) : value.Resolve(sheet);
}
} // namespace

// --- State objects.

template<class Map, class Desc, class State>
State* GfxDeviceClient::FindOrCreateState(Map& map, const Desc& desc, int32_t opcode)
{
    using Client = typename Map::mapped_type;
    using ClientState = std::remove_pointer_t<Client>;
    // The length of the key is taken from the map's own key type, so a map and its key cannot
    // disagree about how many bytes are compared. Equal descriptors end up sharing one client
    // object.
    auto key = ClientStateKey<std::tuple_size_v<typename Map::key_type>>(desc);
    auto found = map.find(key);
    // A hit creates nothing and writes no command. The pointer handed out is the client's object
    // under the device's type name; the Set methods cast it back, so it must not be given to the
    // real device as it is.
    if (found != map.end())
        return reinterpret_cast<State*>(found->second);
    // The description has to be complete before the command is written, because the command
    // carries the object's address and no copy of the descriptor.
    auto* object = new ClientState();
    object->description = desc;
    map.emplace(key, object);
    // While serializing, this thread leaves realState alone and returns at once. Later commands
    // name the client object, so callers need not wait for the real state to exist. Without
    // serializing, the real state is made here, before the object is returned.
    if (m_Serializing)
        Write(opcode, object);
    else
        object->realState = CreateRealState(desc);
    return reinterpret_cast<State*>(object);
}

// The four creators differ in their map, their types and the opcode. The opcode matters only while
// serializing; on the direct path the descriptor's type picks the matching CreateRealState
// overload.
GfxBlendState* GfxDeviceClient::CreateBlendState(const GfxBlendDesc& desc)
{
    return FindOrCreateState<decltype(m_BlendStates), GfxBlendDesc, GfxBlendState>(m_BlendStates, desc,
                                                                                   kGfxCmdCreateBlendState);
}

GfxDepthState* GfxDeviceClient::CreateDepthState(const GfxDepthDesc& desc)
{
    return FindOrCreateState<decltype(m_DepthStates), GfxDepthDesc, GfxDepthState>(m_DepthStates, desc,
                                                                                   kGfxCmdCreateDepthState);
}

GfxStencilState* GfxDeviceClient::CreateStencilState(const GfxStencilDesc& desc)
{
    return FindOrCreateState<decltype(m_StencilStates), GfxStencilDesc, GfxStencilState>(m_StencilStates, desc,
                                                                                         kGfxCmdCreateStencilState);
}

GfxRasterState* GfxDeviceClient::CreateRasterState(const GfxRasterDesc& desc)
{
    return FindOrCreateState<decltype(m_RasterStates), GfxRasterDesc, GfxRasterState>(m_RasterStates, desc,
                                                                                      kGfxCmdCreateRasterState);
}

// Overloading on the descriptor lets the shared template reach the right creator of the real
// device through one name. These run on the direct path only, so m_RealDevice must be usable from
// the calling thread.
const GfxBlendState* GfxDeviceClient::CreateRealState(const GfxBlendDesc& desc)
{
    return m_RealDevice->CreateBlendState(desc);
}
const GfxDepthState* GfxDeviceClient::CreateRealState(const GfxDepthDesc& desc)
{
    return m_RealDevice->CreateDepthState(desc);
}
const GfxStencilState* GfxDeviceClient::CreateRealState(const GfxStencilDesc& desc)
{
    return m_RealDevice->CreateStencilState(desc);
}
const GfxRasterState* GfxDeviceClient::CreateRealState(const GfxRasterDesc& desc)
{
    return m_RealDevice->CreateRasterState(desc);
}

// The direct path unwraps the client object to its real state and passes a null state on as null.
// The serialized path writes the client object itself, since realState may not have been filled in
// when this call is made.
void GfxDeviceClient::SetBlendState(const GfxBlendState* state, float alphaRef)
{
    auto* object = reinterpret_cast<const ClientDeviceBlendState*>(state);
    if (!m_Serializing)
        return m_RealDevice->SetBlendState(object ? object->realState : nullptr, alphaRef);
    Write(kGfxCmdSetBlendState, object, alphaRef);
}

void GfxDeviceClient::RecordSetBlendState(const GfxBlendState* state, const Shadewright::FloatValue& alphaRef,
                                          const Shadewright::PropertySheet* sheet)
{
    // The command is written piece by piece, instead of with Write, so that the place of alphaRef
    // in the stream is known and can be given to the patch recorder. There is no direct path: the
    // caller must already be writing commands.
    auto* object = reinterpret_cast<const ClientDeviceBlendState*>(state);
    m_Writer->WriteCommand(kGfxCmdSetBlendState);
    // The object's address is written as 8 bytes, which assumes 64-bit pointers, as do the other
    // raw pointer writes with this size.
    m_Writer->WriteValue(&object, 8, 8);
    auto* slot = static_cast<float*>(m_Writer->GetStream().GetWriteDataPointer(4, 4));
    // Patch positions are byte offsets from the start of the stream's buffer, not addresses.
    const int64_t position = reinterpret_cast<uint8_t*>(slot) - m_Writer->GetStream().GetBuffer();
    const float value = ClientResolveFloat(alphaRef, sheet, CurrentRecorder(), position);
    if (slot)
        std::memcpy(slot, &value, 4);
}

void GfxDeviceClient::SetRasterState(const GfxRasterState* state)
{
    auto* object = reinterpret_cast<const ClientDeviceRasterState*>(state);
    if (!m_Serializing)
        return m_RealDevice->SetRasterState(object ? object->realState : nullptr);
    Write(kGfxCmdSetRasterState, object);
}

void GfxDeviceClient::SetDepthState(const GfxDepthState* state)
{
    auto* object = reinterpret_cast<const ClientDeviceDepthState*>(state);
    if (!m_Serializing)
        return m_RealDevice->SetDepthState(object ? object->realState : nullptr);
    Write(kGfxCmdSetDepthState, object);
}

// The reference value is not part of the cached state object and travels beside it, so one stencil
// state serves any number of reference values.
void GfxDeviceClient::SetStencilState(const GfxStencilState* state, int stencilRef)
{
    auto* object = reinterpret_cast<const ClientDeviceStencilState*>(state);
    if (!m_Serializing)
        return m_RealDevice->SetStencilState(object ? object->realState : nullptr, stencilRef);
    Write(kGfxCmdSetStencilState, object, int32_t(stencilRef));
}

// --- Recorded property values.

void GfxDeviceClient::RecordSetMaterial(const Shadewright::VectorValue& ambient,
                                        const Shadewright::VectorValue& diffuse,
                                        const Shadewright::VectorValue& specular,
                                        const Shadewright::VectorValue& emissive,
                                        const Shadewright::FloatValue& shininess,
                                        const Shadewright::PropertySheet* sheet)
{
    // The payload is 68 bytes: four colours of 16 bytes in the order ambient, diffuse, specular,
    // emissive, then the shininess float at offset 64. The order of the array below fixes that
    // layout.
    m_Writer->WriteCommand(kGfxCmdSetMaterial);
    auto* record = static_cast<uint8_t*>(m_Writer->GetStream().GetWriteDataPointer(68, 4));
    // Leaving here also skips resolving, so no patch is recorded for bytes that were never
    // reserved.
    if (!record)
        return;
    // Patches need offsets within the whole buffer. If the record starts at 200, specular begins
    // at 232 and shininess lies at 264; a specular made of separate floats would patch its blue
    // channel at 240.
    const int64_t base = record - m_Writer->GetStream().GetBuffer();
    const Shadewright::VectorValue* colors[4] = {&ambient, &diffuse, &specular, &emissive};
    for (int i = 0; i < 4; ++i)
    {
        const ColorRGBA color = ClientResolveVector(*colors[i], sheet, CurrentRecorder(), base + 16 * i);
        std::memcpy(record + 16 * i, &color, 16);
    }
    const float value = ClientResolveFloat(shininess, sheet, CurrentRecorder(), base + 64);
    std::memcpy(record + 64, &value, 4);
}

void GfxDeviceClient::RecordSetColor(const Shadewright::VectorValue& color, const Shadewright::PropertySheet* sheet)
{
    // The payload is one colour of 16 bytes, so the patch position is simply the offset of the
    // record itself.
    m_Writer->WriteCommand(kGfxCmdSetColor);
    auto* record = static_cast<uint8_t*>(m_Writer->GetStream().GetWriteDataPointer(16, 4));
    if (!record)
        return;
    const ColorRGBA value =
        ClientResolveVector(color, sheet, CurrentRecorder(), record - m_Writer->GetStream().GetBuffer());
    std::memcpy(record, &value, 16);
}

void GfxDeviceClient::RecordEnableFog(FogMode mode, const Shadewright::FloatValue& start,
                                      const Shadewright::FloatValue& end, const Shadewright::FloatValue& density,
                                      const Shadewright::VectorValue& color, const Shadewright::PropertySheet* sheet)
{
    m_Writer->WriteCommand(kGfxCmdEnableFog);
    StreamRingBuffer& stream = m_Writer->GetStream();
    // The offset is taken after the command has been written and before the payload is reserved,
    // so it marks where the fog parameters begin in the current context's stream.
    CurrentContext().fogParamsOffset = static_cast<int32_t>(stream.GetCurrentSize());
    auto* record = static_cast<uint8_t*>(stream.GetWriteDataPointer(32, 4));
    if (!record)
        return;
    // The offsets added below mirror GfxFogParams: mode at 0, colour at 4, start at 20, end at 24
    // and density at 28, 32 bytes together. A change to that struct has to be matched here, or
    // patches will land on the wrong field.
    const int64_t base = record - stream.GetBuffer();
    GfxFogParams fog;
    fog.mode = mode;
    const ColorRGBA resolved = ClientResolveVector(color, sheet, CurrentRecorder(), base + 4);
    std::memcpy(fog.color, &resolved, 16);
    fog.start = ClientResolveFloat(start, sheet, CurrentRecorder(), base + 20);
    fog.end = ClientResolveFloat(end, sheet, CurrentRecorder(), base + 24);
    fog.density = ClientResolveFloat(density, sheet, CurrentRecorder(), base + 28);
    std::memcpy(record, &fog, 32);
    // The resolved parameters are also kept on the client, because SetShadersMainThread takes the
    // fog mode from m_Fog to choose the parameter variant. When no space could be reserved, the
    // method has already returned and m_Fog keeps its former value.
    m_Fog = fog;
}

// --- Render surfaces.

RenderSurfaceHandle GfxDeviceClient::CreateRenderColorSurface(TextureID texture, int width, int height, int samples,
                                                              int volumeDepth, TextureDimension dim, int format,
                                                              uint32_t flags)
{
    // The client object is made on both paths and is what the returned handle holds. Its width and
    // height let SetTargets compare colour and depth sizes without asking the real device.
    auto* surface = new ClientDeviceRenderSurface();
    surface->width = width;
    surface->height = height;
    surface->samples = 1;
    surface->format = format;
    if (!m_Serializing)
    {
        surface->realSurface =
            m_RealDevice->CreateRenderColorSurface(texture, width, height, samples, volumeDepth, dim, format, flags);
        return surface;
    }
    // This is the payload as it lies in the stream: 8 bytes of texture, six ints, the flags and a
    // filler int make 40. The assertion stops a changed field from silently altering the size of
    // the command.
    struct
    {
        uint64_t texture;
        int32_t width, height, samples, volumeDepth, dimension, format;
        uint32_t flags;
        int32_t pad;
    } record = {texture.m_ID, width, height, samples, volumeDepth, int32_t(dim), format, flags, 0};
    static_assert(sizeof(record) == 40);
    Write(kGfxCmdCreateRenderColorSurface, surface, record);
    return surface;
}

RenderSurfaceHandle GfxDeviceClient::CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                              TextureDimension dim, int depthFormat, uint32_t flags)
{
    // Works like the colour version: on the serialized path the caller gets its handle at once,
    // while realSurface stays empty on this thread until the command has been carried out.
    auto* surface = new ClientDeviceRenderSurface();
    surface->width = width;
    surface->height = height;
    surface->samples = 1;
    surface->format = depthFormat;
    if (!m_Serializing)
    {
        surface->realSurface =
            m_RealDevice->CreateRenderDepthSurface(texture, width, height, samples, dim, depthFormat, flags);
        return surface;
    }
    // No filler is needed here: 8 bytes of texture, five ints and the flags come to 32, already a
    // multiple of 8.
    struct
    {
        uint64_t texture;
        int32_t width, height, samples, dimension, depthFormat;
        uint32_t flags;
    } record = {texture.m_ID, width, height, samples, int32_t(dim), depthFormat, flags};
    static_assert(sizeof(record) == 32);
    Write(kGfxCmdCreateRenderDepthSurface, surface, record);
    return surface;
}

void GfxDeviceClient::DestroyRenderSurface(RenderSurfaceHandle& handle)
{
    ClientDeviceRenderSurface* surface = ClientSurfaceOf(handle);
    if (!surface)
        return;
    // Clearing the caller's handle first means it cannot be used again through this variable.
    // Other copies of the handle are not touched and must no longer be used.
    handle.Reset();
    // An active slot that kept this pointer would later be read by SetTargets and
    // MarkActiveSurfaces, after the object is gone. A surface may be bound in several slots, so
    // all of them are checked.
    for (auto*& active : m_ActiveColors)
        if (active == surface)
            active = nullptr;
    if (m_ActiveDepth == surface)
        m_ActiveDepth = nullptr;
    // Commands queued earlier may still name the client object, so it is not deleted on this
    // thread. Its address goes along with the destroy command, which comes after them in the
    // stream.
    if (m_Serializing)
    {
        Write(kGfxCmdDestroyRenderSurface, surface);
        return;
    }
    // A surface without a real counterpart has nothing to destroy on the device; the client object
    // is deleted in either case.
    if (surface->realSurface.IsValid())
        m_RealDevice->DestroyRenderSurface(surface->realSurface);
    delete surface;
}

void GfxDeviceClient::DiscardContents(RenderSurfaceHandle& handle)
{
    ClientDeviceRenderSurface* surface = ClientSurfaceOf(handle);
    if (!surface)
        return;
    // The state is set at once, not when the command runs, since it is the client that reads it: a
    // surface in state 0 is passed over when SetTargets moves replaced targets to state 3.
    surface->surfaceState = 0;
    if (m_Serializing)
    {
        Write(kGfxCmdDiscardContents, surface);
        return;
    }
    if (surface->realSurface.IsValid())
        m_RealDevice->DiscardContents(surface->realSurface);
}

// Changes the client's own bookkeeping and writes no command. Empty slots are skipped, and colours
// and depth can be marked independently.
void GfxDeviceClient::MarkActiveSurfaces(bool colors, bool depth, int state)
{
    if (colors)
        for (ClientDeviceRenderSurface* surface : m_ActiveColors)
            if (surface)
                surface->surfaceState = state;
    if (depth && m_ActiveDepth)
        m_ActiveDepth->surfaceState = state;
}

void GfxDeviceClient::SetRenderTargets(int count, const RenderSurfaceHandle* colors, RenderSurfaceHandle depth,
                                       int mipLevel, CubemapFace face)
{
    SetTargets(count, colors, depth, mipLevel, face, false, 0);
}

void GfxDeviceClient::SetRenderTargetsWithFlags(int count, const RenderSurfaceHandle* colors, RenderSurfaceHandle depth,
                                                int mipLevel, CubemapFace face, uint32_t flags)
{
    SetTargets(count, colors, depth, mipLevel, face, true, flags);
}

void GfxDeviceClient::SetTargets(int count, const RenderSurfaceHandle* colors, RenderSurfaceHandle depth,
                                 int mipLevel, CubemapFace face, bool withFlags, uint32_t flags)
{
    // At most four colours are kept. Slots from count upwards stay null, so a call with fewer
    // targets also unbinds those left from the previous call. A null colours array gives null
    // slots, although count itself is kept.
    count = std::clamp(count, 0, 4);
    ClientDeviceRenderSurface* newColors[4] = {};
    for (int i = 0; i < count && colors; ++i)
        newColors[i] = ClientSurfaceOf(colors[i]);
    ClientDeviceRenderSurface* newDepth = ClientSurfaceOf(depth);
    // Only within a frame are replaced targets moved to state 3, and then only from a state other
    // than 0. For example, a surface in state 2 that gives way to another in slot 0 goes to 3,
    // while one in state 0 stays at 0.
    if (m_Stats.inFrame)
    {
        for (int i = 0; i < 4; ++i)
            if (m_ActiveColors[i] && m_ActiveColors[i] != newColors[i] && m_ActiveColors[i]->surfaceState != 0)
                m_ActiveColors[i]->surfaceState = 3;
        if (m_ActiveDepth && m_ActiveDepth != newDepth && m_ActiveDepth->surfaceState != 0)
            m_ActiveDepth->surfaceState = 3;
    }
    // The old bindings are needed for the comparison above, so they are overwritten only now.
    std::copy(std::begin(newColors), std::end(newColors), std::begin(m_ActiveColors));
    m_ActiveDepth = newDepth;
    // A mismatch is reported but does not stop the binding. The check is skipped when slot 0 is
    // empty or is a back buffer, and when there is no depth surface.
    const ClientDeviceRenderSurface* first = m_ActiveColors[0];
    if (first && !first->isBackBuffer && newDepth &&
        (first->width != newDepth->width || first->height != newDepth->height))
        ErrorString("Dimensions of color surface does not match dimensions of depth surface");

    if (m_Serializing)
    {
        // Five pointers and four ints make 56 bytes. The flags are not part of the record: the
        // variant with flags has its own opcode and writes them as a further value after the same
        // record.
        struct
        {
            ClientDeviceRenderSurface* colors[4];
            ClientDeviceRenderSurface* depth;
            int32_t count, mipLevel, face, pad;
        } record = {{m_ActiveColors[0], m_ActiveColors[1], m_ActiveColors[2], m_ActiveColors[3]},
                    m_ActiveDepth, count, mipLevel, int32_t(face), 0};
        static_assert(sizeof(record) == 56);
        if (withFlags)
            Write(kGfxCmdSetRenderTargetsWithFlags, record, flags);
        else
            Write(kGfxCmdSetRenderTargets, record);
        return;
    }
    // A target that has no valid real surface, including an empty slot below count, is replaced by
    // the real device's back buffer colour, so the device gets a concrete surface for each of the
    // count entries.
    RenderSurfaceHandle realColors[4];
    for (int i = 0; i < count; ++i)
    {
        realColors[i] = m_ActiveColors[i] ? m_ActiveColors[i]->realSurface : RenderSurfaceHandle();
        if (!realColors[i].IsValid())
            realColors[i] = m_RealDevice->GetBackBufferColorSurface();
    }
    // Depth falls back in the same way, even when the caller passed no depth handle at all.
    RenderSurfaceHandle realDepth = m_ActiveDepth ? m_ActiveDepth->realSurface : RenderSurfaceHandle();
    if (!realDepth.IsValid())
        realDepth = m_RealDevice->GetBackBufferDepthSurface();
    if (withFlags)
        m_RealDevice->SetRenderTargetsWithFlags(count, realColors, realDepth, mipLevel, face, flags);
    else
        m_RealDevice->SetRenderTargets(count, realColors, realDepth, mipLevel, face);
}

// The serialized command carries the two client objects, whose real surfaces may not exist yet at
// this point; the direct path can unwrap them immediately.
void GfxDeviceClient::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    if (m_Serializing)
        return Write(kGfxCmdResolveColorSurface, ClientSurfaceOf(source), ClientSurfaceOf(destination));
    m_RealDevice->ResolveColorSurface(ClientRealSurfaceOf(source), ClientRealSurfaceOf(destination));
}

// Puts the bound surfaces back to state 0, so replacing them later in the frame does not move them
// to state 3.
void GfxDeviceClient::ClearActiveSurfacesResolveFlag()
{
    MarkActiveSurfaces(true, true, 0);
}

// Client bookkeeping only, with no command written. An empty handle is accepted and ignored.
void GfxDeviceClient::ClearSurfaceResolveFlag(RenderSurfaceHandle surface)
{
    if (ClientDeviceRenderSurface* client = ClientSurfaceOf(surface))
        client->surfaceState = 0;
}

void GfxDeviceClient::ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
    if (m_Serializing)
    {
        // Both addresses go into the stream as one value of two pointers, colour first, so their
        // order is part of the command's format.
        ClientDeviceRenderSurface* pair[2] = {ClientSurfaceOf(color), ClientSurfaceOf(depth)};
        return Write(kGfxCmdResolveDepthIntoTexture, pair);
    }
    m_RealDevice->ResolveDepthIntoTexture(ClientRealSurfaceOf(color), ClientRealSurfaceOf(depth));
}

// The handle returned wraps the client's object and can be passed back to this device's methods.
// An index outside 0 to 3 and an unused slot both give an empty handle.
RenderSurfaceHandle GfxDeviceClient::GetActiveRenderColorSurface(int index) const
{
    return index >= 0 && index < 4 ? RenderSurfaceHandle(m_ActiveColors[index]) : RenderSurfaceHandle();
}

RenderSurfaceHandle GfxDeviceClient::GetActiveRenderDepthSurface() const
{
    return m_ActiveDepth;
}

// The question can be asked while there is no real device; the base class then answers. With one,
// it is asked directly on the calling thread and no command is written.
bool GfxDeviceClient::SupportsRenderTextureSize(int width, int height) const
{
    return m_RealDevice ? m_RealDevice->SupportsRenderTextureSize(width, height)
                        : GfxDevice::SupportsRenderTextureSize(width, height);
}

void GfxDeviceClient::SetSurfaceFlags(RenderSurfaceHandle surface, uint32_t flags, uint32_t keepMask)
{
    if (m_Serializing)
    {
        // An empty handle is written as a null pointer, not filtered out here, so the command is
        // sent in any case.
        struct
        {
            ClientDeviceRenderSurface* surface;
            uint32_t flags, keepMask;
        } record = {ClientSurfaceOf(surface), flags, keepMask};
        return Write(kGfxCmdSetSurfaceFlags, record);
    }
    m_RealDevice->SetSurfaceFlags(ClientRealSurfaceOf(surface), flags, keepMask);
}

void GfxDeviceClient::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y,
                                            int width, int height)
{
    if (m_Serializing)
    {
        struct
        {
            ClientDeviceRenderSurface* color;
            ClientDeviceRenderSurface* depth;
            int32_t x, y, width, height;
        } record = {ClientSurfaceOf(color), ClientSurfaceOf(depth), x, y, width, height};
        static_assert(sizeof(record) == 32);
        return Write(kGfxCmdGrabIntoRenderTexture, record);
    }
    m_RealDevice->GrabIntoRenderTexture(ClientRealSurfaceOf(color), ClientRealSurfaceOf(depth), x, y, width, height);
}

// --- Texture combiners.

TextureCombinersHandle GfxDeviceClient::CreateTextureCombiners(int count, const Shadewright::TextureStage* stages,
                                                               const Shadewright::PropertySheet* sheet,
                                                               bool hasVertexColorOrLighting, bool usesAddSpecular)
{
    // Zero stages are allowed, even with a null array. A null result means failure, and nothing
    // has been allocated or written by then.
    if (count < 0 || count > g_GraphicsCaps.maxTexUnits || (count > 0 && !stages))
        return nullptr;
    // The checks are made here because the serialized path returns an object without waiting for
    // the real device's verdict. Only a threadable device can be asked about combiner support in
    // this way; with any other device that test is left out.
    auto* threadable = m_RealDevice && m_RealDevice->IsThreadable()
                           ? static_cast<GfxThreadableDevice*>(m_RealDevice)
                           : nullptr;
    for (int i = 0; i < count; ++i)
    {
        if (threadable && !threadable->IsCombinerSupported(stages[i].colorCombiner))
            return nullptr;
        int dimension = 0;
        int texGen = 0;
        // The dimension depends on the texture that the sheet currently holds under this name, so
        // the result of this check reflects the sheet at the time of creation.
        Shadewright::GetTexEnvDimensionAndTexGen(sheet, stages[i].textureName, dimension, texGen);
        if (dimension == kTexDim3D && !g_GraphicsCaps.has3DTextures)
            return nullptr;
    }
    // The stages are copied, since SetTextureCombiners reads them again on later calls, when the
    // caller's array may be gone. It is a plain byte copy, so anything a stage points to is shared
    // and not duplicated.
    auto* object = new ClientDeviceCombiners();
    object->count = count;
    if (count > 0)
    {
        const size_t bytes = size_t(count) * sizeof(Shadewright::TextureStage);
        object->stages = new uint8_t[bytes];
        std::memcpy(object->stages, stages, bytes);
    }
    if (!m_Serializing)
    {
        object->realCombiners =
            m_RealDevice->CreateTextureCombiners(count, stages, sheet, hasVertexColorOrLighting, usesAddSpecular);
        return object;
    }
    // Creating an object is a one-time act, so a list that is being recorded is marked as failed
    // rather than kept for replay.
    MarkRecordFailed();
    struct
    {
        int32_t count;
        uint8_t hasVertexColorOrLighting, usesAddSpecular, pad[2];
    } record = {count, uint8_t(hasVertexColorOrLighting ? 1 : 0), uint8_t(usesAddSpecular ? 1 : 0), {0, 0}};
    Write(kGfxCmdCreateTextureCombiners, object, record);
    return object;
}

void GfxDeviceClient::DeleteTextureCombiners(TextureCombinersHandle& handle)
{
    auto* object = static_cast<ClientDeviceCombiners*>(handle);
    if (!object)
        return;
    // The caller's handle is cleared on both paths. While serializing, the object itself has to
    // outlive this call, because commands already queued may name it.
    handle = nullptr;
    if (m_Serializing)
        return Write(kGfxCmdDeleteTextureCombiners, object);
    m_RealDevice->DeleteTextureCombiners(object->realCombiners);
    delete object;
}

void GfxDeviceClient::SetTextureCombiners(TextureCombinersHandle handle, const Shadewright::PropertySheet* sheet)
{
    auto* object = static_cast<ClientDeviceCombiners*>(handle);
    if (!object)
        return;
    const auto* stages = reinterpret_cast<const Shadewright::TextureStage*>(object->stages);
    // The texture generation bits are kept on the client, so they are brought up to date on both
    // paths, before the path is chosen.
    for (int i = 0; i < object->count; ++i)
    {
        int dimension = 0;
        int texGen = 0;
        Shadewright::GetTexEnvDimensionAndTexGen(sheet, stages[i].textureName, dimension, texGen);
        SetTexGenBits(i, texGen);
    }
    // Units beyond this combiner must not keep bits from an earlier one. With three stages the
    // mask is (1 << 3) - 1 = 7, which keeps units 0 to 2. Shifting a 32-bit value by 32 is
    // undefined, so 32 or more stages keep everything.
    const uint32_t keep = object->count >= 32 ? ~0u : (1u << object->count) - 1u;
    m_TexGenPositionMask &= keep;
    m_TexGenNormalMask &= keep;
    if (!m_Serializing)
        return m_RealDevice->SetTextureCombiners(object->realCombiners, sheet);

    // Behind the object's address follow two arrays with one entry for each stage: first all the
    // texture bindings, then all the constant colours. With no stages neither array is present.
    Write(kGfxCmdSetTextureCombiners, object);
    StreamRingBuffer& stream = m_Writer->GetStream();
    const GfxDeviceServices& services = GetGfxDeviceServices();
    GfxPatchRecorder* recorder = CurrentRecorder();
    if (object->count > 0)
    {
        auto* bindings = static_cast<TextureBindingRecord*>(
            stream.GetWriteDataPointer(uint32_t(object->count) * sizeof(TextureBindingRecord), 8));
        for (int i = 0; bindings && i < object->count; ++i)
        {
            TextureBindingRecord& binding = bindings[i];
            // The reserved bytes are reset first, so a stage without a texture environment still
            // has defined contents in the stream.
            binding = TextureBindingRecord();
            // As with floats, 4 is the starting value and so also stands for the case where no
            // lookup service is available.
            int source = 4;
            Shadewright::TexEnv* texEnv = services.getTexEnv
                                              ? services.getTexEnv(sheet, stages[i].textureName, kTexDimAny, source)
                                              : nullptr;
            if (texEnv && services.prepareTexEnvData)
                services.prepareTexEnvData(texEnv, stages[i].textureName, stages[i].matrixName, sheet, binding);
            // Source 0 needs no patch. For the others the recorder keeps the texture and matrix
            // names with the binding's offset, so that both parts of the binding can be rewritten.
            // Unlike a float or vector, a texture with source 4 makes the whole recording fail.
            if (recorder && source != 0)
            {
                recorder->textures.push_back({stages[i].textureName, stages[i].matrixName, texEnv, kTexDimAny,
                                              reinterpret_cast<uint8_t*>(&binding) - stream.GetBuffer(),
                                              TexturePatchRecord::kPatchBinding | TexturePatchRecord::kPatchMatrix});
                if (source == 4)
                    MarkRecordFailed();
            }
        }
        // A constant colour is 16 bytes for each stage, so that of stage 2 starts 32 bytes into
        // this block. A colour that is not fixed leaves its own patch, apart from the texture
        // patch of the same stage.
        auto* colors = static_cast<float*>(stream.GetWriteDataPointer(uint32_t(object->count) * 16, 4));
        for (int i = 0; colors && i < object->count; ++i)
        {
            const int64_t position = reinterpret_cast<uint8_t*>(colors + 4 * i) - stream.GetBuffer();
            const ColorRGBA color = ClientResolveVector(stages[i].constantColor, sheet, recorder, position);
            std::memcpy(colors + 4 * i, &color, 16);
        }
    }
    // The arrays are filled in place after their space has been reserved, so the command is
    // submitted only when the last value has been written.
    m_Writer->Submit();
}

// --- Textures.

void GfxDeviceClient::WriteTextureUpload(int32_t opcode, const void* record, uint32_t, const void* data,
                                         uint32_t dataSize)
{
    // Shared by the texture uploads. An upload inside a recording marks the recording as failed,
    // so the pixel data is not kept in a list for replay.
    MarkRecordFailed();
    const void* values[1] = {record};
    m_Writer->WriteCommandValues(opcode, values);
    // The pixels follow the fixed record. Null data is written with length 0, which agrees with
    // the dataSize of 0 that the callers put into their records in that case.
    m_Writer->WriteBufferData(data, data ? dataSize : 0);
}

void GfxDeviceClient::SetTexture(ShaderType stage, int unit, int samplerUnit, TextureID texture, TextureDimension dim,
                                 float mipBias)
{
    if (!m_Serializing)
        return m_RealDevice->SetTexture(stage, unit, samplerUnit, texture, dim, mipBias);
    // The filler after the three ints moves the 64-bit texture to offset 16, where it is naturally
    // aligned; dimension and bias then complete the 32 bytes.
    struct
    {
        int32_t stage, unit, samplerUnit, pad;
        uint64_t texture;
        int32_t dimension;
        float mipBias;
    } record = {int32_t(stage), unit, samplerUnit, 0, texture.m_ID, int32_t(dim), mipBias};
    static_assert(sizeof(record) == 32);
    Write(kGfxCmdSetTexture, record);
}

void GfxDeviceClient::SetTextureParams(TextureID texture, TextureDimension dim, int filter, int wrap, int anisoLevel,
                                       bool hasMipMap, int colorSpace)
{
    if (!m_Serializing)
        return m_RealDevice->SetTextureParams(texture, dim, filter, wrap, anisoLevel, hasMipMap, colorSpace);
    // The flag takes one byte and three bytes of filler, which keeps colorSpace on a 4-byte
    // boundary: 8 + 16 + 4 + 4 = 32.
    struct
    {
        uint64_t texture;
        int32_t dimension, filter, wrap, anisotropy;
        uint8_t hasMips, pad[3];
        int32_t colorSpace;
    } record = {texture.m_ID, int32_t(dim), filter, wrap, anisoLevel, uint8_t(hasMipMap ? 1 : 0), {}, colorSpace};
    static_assert(sizeof(record) == 32);
    Write(kGfxCmdSetTextureParams, record);
}

void GfxDeviceClient::SetTextureName(TextureID texture, const char* name)
{
    if (!m_Serializing)
        return m_RealDevice->SetTextureName(texture, name);
    m_Writer->WriteSetTextureName(texture.m_ID, name);
}

void GfxDeviceClient::SetMaterialProperties(const PropertyBlockView& block)
{
    if (!m_Serializing)
        return m_RealDevice->SetMaterialProperties(block);
    // A missing array counts as empty whatever count the view claims, so the two writes below
    // carry zero bytes for it. The counts come first because they determine how long the two
    // arrays after them are.
    const int32_t counts[2] = {block.entries ? int32_t(block.entryCount) : 0,
                               block.values ? int32_t(block.valueCount) : 0};
    Write(kGfxCmdSetMaterialProperties, counts);
    m_Writer->WriteValue(block.entries, uint32_t(counts[0]) * sizeof(PropertyBlockEntry), 4);
    m_Writer->WriteValue(block.values, uint32_t(counts[1]) * sizeof(float), 4);
}

void GfxDeviceClient::UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data, int dataSize,
                                      int width, int height, int format, int mipCount, uint32_t uploadFlags,
                                      int skipMipLevels, int usageMode, int colorSpace)
{
    if (!m_Serializing)
        return m_RealDevice->UploadTexture2D(texture, dim, data, dataSize, width, height, format, mipCount,
                                             uploadFlags, skipMipLevels, usageMode, colorSpace);
    // The size in the record is forced to 0 when there is no data, so the record and the pixel
    // block behind it cannot disagree. The texture and ten 4-byte fields make 48 bytes.
    struct
    {
        uint64_t texture;
        int32_t dimension, dataSize, width, height, format, mipCount;
        uint32_t uploadFlags;
        int32_t skipMipLevels, usageMode, colorSpace;
    } record = {texture.m_ID, int32_t(dim), data ? dataSize : 0, width, height, format, mipCount, uploadFlags,
                skipMipLevels, usageMode, colorSpace};
    static_assert(sizeof(record) == 48);
    WriteTextureUpload(kGfxCmdUploadTexture2D, &record, sizeof(record), data, uint32_t(record.dataSize));
}

void GfxDeviceClient::UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mipLevel, int x,
                                             int y, int width, int height, int format, int colorSpace)
{
    if (!m_Serializing)
        return m_RealDevice->UploadTextureSubData2D(texture, data, dataSize, mipLevel, x, y, width, height, format,
                                                    colorSpace);
    // The rectangle and the mip level are passed on without checks. The eight ints after the
    // texture bring the record to 40 bytes without filler.
    struct
    {
        uint64_t texture;
        int32_t dataSize, mipLevel, x, y, width, height, format, colorSpace;
    } record = {texture.m_ID, data ? dataSize : 0, mipLevel, x, y, width, height, format, colorSpace};
    static_assert(sizeof(record) == 40);
    WriteTextureUpload(kGfxCmdUploadTextureSubData2D, &record, sizeof(record), data, uint32_t(record.dataSize));
}

void GfxDeviceClient::UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize,
                                        int size, int format, int mipCount, uint32_t uploadFlags, int colorSpace)
{
    if (!m_Serializing)
        return m_RealDevice->UploadTextureCube(texture, data, dataSize, faceDataSize, size, format, mipCount,
                                               uploadFlags, colorSpace);
    // faceDataSize is written as given, even when there is no data and dataSize becomes 0.
    struct
    {
        uint64_t texture;
        int32_t dataSize, faceDataSize, size, format, mipCount;
        uint32_t uploadFlags;
        int32_t colorSpace, pad;
    } record = {texture.m_ID, data ? dataSize : 0, faceDataSize, size, format, mipCount, uploadFlags, colorSpace, 0};
    static_assert(sizeof(record) == 40);
    WriteTextureUpload(kGfxCmdUploadTextureCube, &record, sizeof(record), data, uint32_t(record.dataSize));
}

void GfxDeviceClient::UploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width, int height,
                                      int depth, int format, int mipCount, uint32_t uploadFlags)
{
    if (!m_Serializing)
        return m_RealDevice->UploadTexture3D(texture, data, dataSize, width, height, depth, format, mipCount,
                                             uploadFlags);
    // Six ints and the flags would leave the record at 36 bytes; the filler int rounds it up to
    // 40, a multiple of the texture's 8-byte alignment.
    struct
    {
        uint64_t texture;
        int32_t dataSize, width, height, depth, format, mipCount;
        uint32_t uploadFlags;
        int32_t pad;
    } record = {texture.m_ID, data ? dataSize : 0, width, height, depth, format, mipCount, uploadFlags, 0};
    static_assert(sizeof(record) == 40);
    WriteTextureUpload(kGfxCmdUploadTexture3D, &record, sizeof(record), data, uint32_t(record.dataSize));
}

void GfxDeviceClient::DeleteTexture(TextureID texture)
{
    if (!m_Serializing)
        return m_RealDevice->DeleteTexture(texture);
    // The deletion takes its place in the stream behind commands already written, so uses of the
    // texture queued earlier still come first.
    Write(kGfxCmdDeleteTexture, uint64_t(texture.m_ID));
}

// --- Programs.

GpuProgram* GfxDeviceClient::CreateGpuProgram(const char* source, GpuProgramCreateOutput& output)
{
    // The test is on m_Threaded, not on m_Serializing: the caller needs the finished program now,
    // so the command goes to the main ring even while a list is being recorded.
    if (!m_Threaded)
        return m_RealDevice->CreateGpuProgram(source, output);
    GpuProgram* program = nullptr;
    // The record holds addresses of the caller's source and output and of a local variable. That
    // is valid only because this method does not return before the worker is done with the
    // command.
    struct
    {
        const char* source;
        GpuProgramCreateOutput* output;
        GpuProgram** reply;
    } record = {source, &output, &program};
    const void* values[] = {&record};
    WriteMainCommand(kGfxCmdCreateGpuProgram, values);
    WaitForWorker();
    // Makes what the worker wrote into program and output visible to this thread before it is
    // read. If the worker stored nothing, program is still null.
    std::atomic_thread_fence(std::memory_order_acquire);
    return program;
}

void GfxDeviceClient::SetShadersMainThread(Shadewright::SubProgram* const programs[kShaderTypeCount],
                                           const Shadewright::PropertySheet* sheet)
{
    // A negative fog mode is treated as 0, since the value also serves as the index of the
    // parameter variant.
    const FogMode fogMode = FogMode(std::max(m_Fog.mode, 0));
    const int variant = fogMode;
    DisplayListContext& context = CurrentContext();
    // The flags are cleared before the loop, so a stage left without a program in this call does
    // not remain active from the previous one.
    std::memset(context.shadersActive, 0, sizeof(context.shadersActive));
    struct
    {
        GpuProgram* programs[kShaderTypeCount];
        const GpuProgramParameters* lists[kShaderTypeCount];
        int32_t sizes[kShaderTypeCount];
    } record = {};
    // Each stage takes two pointers and an int, 20 bytes, so 120 bytes correspond to six shader
    // stages. A change in the number of stages trips this assertion.
    static_assert(sizeof(record) == 120);
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        Shadewright::SubProgram* entry = programs ? programs[stage] : nullptr;
        // The record was zeroed, so a skipped stage keeps null pointers and size 0, and no values
        // are written for it below.
        if (!entry)
            continue;
        GpuProgramParameters& list = entry->GetParams(variant);
        // The parameter list for a fog variant is built on first use and then kept in the
        // sub-program. Later calls with the same variant find it finalized and skip the wait for
        // the worker.
        if (list.GetState() != GpuProgramParameters::kStateFinalized)
        {
            if (m_Threaded)
            {
                struct
                {
                    Shadewright::SubProgram* program;
                    int32_t fogMode, pad;
                } request = {entry, int32_t(fogMode), 0};
                const void* values[] = {&request};
                WriteMainCommand(kGfxCmdCreateShaderParameters, values);
                // The request lies on this thread's stack and the list is used right after, so the
                // worker has to finish first. The command goes through the main ring, not through
                // a list that may be recording.
                WaitForWorker();
            }
            else if (m_RealDevice && m_RealDevice->IsThreadable())
                static_cast<GfxThreadableDevice*>(m_RealDevice)->CreateShaderParameters(entry, fogMode);
            // Finalizing has to follow the creation of the parameters and come before
            // GetValuesSize, since the size read below decides how many bytes are reserved for the
            // stage.
            list.FinalizeIfNeeded();
        }
        record.programs[stage] = entry->GetGpuProgram();
        record.lists[stage] = &list;
        record.sizes[stage] = list.GetValuesSize();
        const GpuProgram* program = record.programs[stage];
        // A program of type 6 makes both the vertex and the fragment stage active, whichever stage
        // it was passed for. Other programs count only when their type matches their slot, and an
        // empty program gives -1, which matches nothing.
        const int kind = program ? program->GetProgramType() : -1;
        if (kind == 6)
            context.shadersActive[kShaderVertex] = context.shadersActive[kShaderFragment] = 1;
        else if (kind == stage)
            context.shadersActive[stage] = 1;
    }
    context.hasSetShaders = true;
    if (!m_Serializing)
    {
        // A device that is not threadable sets the shaders in its own way. For a threadable one
        // the shared SetShaders does the work with the real device as its target.
        if (!m_RealDevice->IsThreadable())
            return m_RealDevice->SetShadersMainThread(programs, sheet);
        // Only the renderers listed here receive the current fog mode; for the others fog is
        // passed as disabled.
        const int renderer = m_RealDevice->GetRenderer();
        const bool fogVariants = renderer == kGfxRendererNone || renderer == kGfxRendererGLES20 ||
                                 renderer == kGfxRendererGLES20Alt || renderer == kGfxRendererGLES30;
        Shadewright::SetShaders(*m_RealDevice, programs, sheet, fogVariants ? FogMode(m_Fog.mode) : kFogDisabled);
        return;
    }
    // The fixed record comes first and holds the size of each stage's values. The value blocks
    // follow in stage order, so a reader can step through them by those sizes; a stage of size 0
    // has no block.
    Write(kGfxCmdSetShaders, record);
    StreamRingBuffer& stream = m_Writer->GetStream();
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        if (record.sizes[stage] < 1)
            continue;
        auto* values = static_cast<uint8_t*>(stream.GetWriteDataPointer(uint32_t(record.sizes[stage]), 1));
        if (!values)
            continue;
        bool unresolved = false;
        // The values are written directly into the reserved bytes. The start of the buffer is
        // passed along so that patches can be expressed as offsets, as in the other recorded
        // values.
        const_cast<GpuProgramParameters*>(record.lists[stage])
            ->PrepareValues(sheet, values, stream.GetBuffer(), CurrentRecorder(), &unresolved);
        // An unresolved value spoils only a list that is being recorded. In direct streaming the
        // values are used once, so there is nothing to mark.
        if (unresolved && m_RecordDepth > 0)
            MarkRecordFailed();
    }
}

void GfxDeviceClient::DestroyGpuProgramParameters(GpuProgramParameters* parameters)
{
    if (!m_Serializing)
        return m_RealDevice->DestroyGpuProgramParameters(parameters);
    Write(kGfxCmdDestroyGpuProgramParameters, parameters);
}

void GfxDeviceClient::DestroyGpuProgram(GpuProgram* program)
{
    if (!program)
        return;
    // Commands already in the ring may still name the program: it goes only
    // once the worker has passed a fence written behind them.
    if (m_Threaded && m_OwnershipCount == 0 && m_Worker)
    {
        // The base class below destroys the program on this thread without going through the
        // stream, which is why the wait has to come first. It is skipped without a render thread
        // or worker, and also while m_OwnershipCount is not 0.
        WaitOnCPUFence(InsertCPUFence());
    }
    GfxDevice::DestroyGpuProgram(program);
}

// --- Buffers, batching and skinning.

VBO* GfxDeviceClient::CreateVBO()
{
    // The buffer is linked to this device on creation, and DeleteVBO undoes that. The caller gets
    // the client's ThreadedVBO, which the skinning and batching methods later cast back to without
    // a check.
    auto* vbo = new ThreadedVBO(*this);
    LinkVBO(*vbo);
    return vbo;
}

void GfxDeviceClient::DeleteVBO(VBO* vbo)
{
    if (!vbo)
        return;
    // Unlinking must come before the delete, or the device would keep a link to freed memory.
    UnlinkVBO(*vbo);
    delete vbo;
}

DynamicVBO* GfxDeviceClient::GetDynamicVBO()
{
    // The client's own dynamic buffer takes precedence. The real device's buffer is the fallback,
    // and the result is null when there is neither.
    if (m_DynamicVBO)
        return m_DynamicVBO;
    return m_RealDevice ? m_RealDevice->GetDynamicVBO() : nullptr;
}

// With a render thread the whole skinning bracket runs on the worker: the
// jobs' bookkeeping is process-wide and must stay on one thread.
void GfxDeviceClient::BeginSkinning(int expectedCount)
{
    if (!m_Threaded)
        return GfxDevice::BeginSkinning(expectedCount);
    Write(kGfxCmdBeginSkinning, int32_t(expectedCount));
}

bool GfxDeviceClient::SkinMesh(SkinMeshInfo& skin, VBO* destination)
{
    if (!m_Threaded)
        return GfxDevice::SkinMesh(skin, destination);
    auto* threaded = static_cast<ThreadedVBO*>(destination);
    // The command carries the address of the cell that refers to the real buffer and not the
    // buffer itself, so this thread does not need to know the real buffer.
    ThreadedVBOCell* cell = threaded ? threaded->GetRealVBOCell() : nullptr;
    // A job that writes into the caller's memory must be done when the
    // bracket ends.
    if (!cell)
        m_SkinIntoCallerMemory = true;
    WriteSkinMesh(*m_Writer, skin, reinterpret_cast<void**>(cell));
    // True means that the mesh was queued. The worker's result is not known here and is not
    // reported back.
    return true;
}

void GfxDeviceClient::EndSkinning()
{
    if (!m_Threaded)
        return GfxDevice::EndSkinning();
    // The end command is written before the fence, so waiting on the fence covers the whole
    // bracket, including jobs that write to the caller's memory. Brackets that write only to
    // buffers skip the wait.
    Write(kGfxCmdEndSkinning);
    if (m_SkinIntoCallerMemory)
        WaitOnCPUFence(InsertCPUFence());
    // The flag belongs to one bracket; left set, it would make later ones wait for nothing.
    m_SkinIntoCallerMemory = false;
}

void GfxDeviceClient::BeginStaticBatching(const ChannelBindings& channels, GfxPrimitiveType topology)
{
    if (!m_Threaded)
        return m_RealDevice->BeginStaticBatching(channels, topology);
    // The channel bindings are copied into the record by value, so the caller's object is not
    // referenced once the method returns.
    const BeginStaticBatchingCommand record = {channels, int32_t(topology)};
    Write(kGfxCmdBeginStaticBatching, record);
}

void GfxDeviceClient::StaticBatchMesh(uint32_t firstVertex, uint32_t vertexCount, const IndexBufferData& indices,
                                      uint32_t firstIndexByte, uint32_t indexCount)
{
    if (!m_Threaded)
        return m_RealDevice->StaticBatchMesh(firstVertex, vertexCount, indices, firstIndexByte, indexCount);
    WriteStaticBatchMesh(*m_Writer, firstVertex, vertexCount, indices, firstIndexByte, indexCount);
}

void GfxDeviceClient::EndStaticBatching(VBO& vbo, const Matrix4x4f& matrix, int transformType, int unused)
{
    // The buffer must have come from this device's CreateVBO, as the cast is unchecked. The direct
    // path unwraps it to the real buffer, while the command carries the cell.
    auto& threaded = static_cast<ThreadedVBO&>(vbo);
    if (!m_Threaded)
        return m_RealDevice->EndStaticBatching(*threaded.GetRealVBO(), matrix, transformType, unused);
    EndStaticBatchingCommand record = {threaded.GetRealVBOCell(), {}, transformType, unused};
    std::memcpy(record.matrix, &matrix, sizeof(record.matrix));
    Write(kGfxCmdEndStaticBatching, record);
}

bool GfxDeviceClient::BeginDynamicBatching(const ChannelBindings& channels, uint32_t channelMask,
                                           uint32_t vertexCapacity, uint32_t indexCapacity, GfxPrimitiveType topology)
{
    if (!m_Threaded)
        return m_RealDevice->BeginDynamicBatching(channels, channelMask, vertexCapacity, indexCapacity, topology);
    const BeginDynamicBatchingCommand record = {channels, channelMask, 0, vertexCapacity, indexCapacity,
                                                int32_t(topology), 0};
    Write(kGfxCmdBeginDynamicBatching, record);
    // With a render thread the answer is always true, since the real device has not seen the
    // request yet. Callers cannot learn from it whether the device accepted the batch.
    return true;
}

void GfxDeviceClient::DynamicBatchMesh(const Matrix4x4f& matrix, const VertexBufferData& vertices,
                                       uint32_t firstVertex, uint32_t vertexCount, const IndexBufferData& indices,
                                       uint32_t firstIndexByte, uint32_t indexCount)
{
    if (!m_Threaded)
        return m_RealDevice->DynamicBatchMesh(matrix, vertices, firstVertex, vertexCount, indices, firstIndexByte,
                                              indexCount);
    WriteDynamicBatchMesh(*m_Writer, matrix, vertices, firstVertex, vertexCount, indices, firstIndexByte,
                          indexCount);
}

void GfxDeviceClient::EndDynamicBatching(int transformType)
{
    if (!m_Threaded)
        return m_RealDevice->EndDynamicBatching(transformType);
    Write(kGfxCmdEndDynamicBatching, int32_t(transformType));
}

void GfxDeviceClient::DynamicBatchVertices(const Matrix4x4f& matrix, const void* vertices, uint32_t vertexCount,
                                           const uint16_t* indices, uint32_t indexCount, int color)
{
    // A vertex is three position floats and two texture floats, 12 + 8 = 20 bytes, so 100 vertices
    // give 2000 bytes to write. Vertices with any other layout must not be passed here.
    if (!m_Threaded)
        return m_RealDevice->DynamicBatchVertices(matrix, vertices, vertexCount, indices, indexCount, color);
    // Sprite vertices: position and one texture coordinate.
    WriteDynamicBatchVertices(*m_Writer, matrix, vertices, vertexCount * 20u, vertexCount, indices, indexCount,
                              color);
}

void GfxDeviceClient::AddBatchingStats(int triangles, int vertices, int batchedDrawCalls)
{
    if (!m_Threaded)
        return m_RealDevice->AddBatchingStats(triangles, vertices, batchedDrawCalls);
    // The three numbers travel as one 12-byte value, in the order of the parameters.
    const int32_t record[3] = {triangles, vertices, batchedDrawCalls};
    Write(kGfxCmdAddBatchingStats, record);
}

GPUSkinningInfo* GfxDeviceClient::CreateGPUSkinningInfo()
{
    // The real object is created immediately, on the calling thread and with no command, even when
    // a worker is running. If there is no device, or the device returns null, the caller gets null
    // and no wrapper is made.
    GPUSkinningInfo* real = m_RealDevice ? m_RealDevice->CreateGPUSkinningInfo() : nullptr;
    return real ? new ClientGPUSkinningInfo(real) : nullptr;
}

void GfxDeviceClient::DeleteGPUSkinningInfo(GPUSkinningInfo* info)
{
    auto* client = static_cast<ClientGPUSkinningInfo*>(info);
    if (!client)
        return;
    // The real object is deleted through the stream, behind skinning commands that still use it.
    // The wrapper can go at once, because the commands carry the real pointer and never the
    // wrapper.
    if (m_Threaded)
        Write(kGfxCmdDeleteGPUSkinningInfo, client->GetReal());
    else
        m_RealDevice->DeleteGPUSkinningInfo(client->GetReal());
    delete client;
}

void GfxDeviceClient::SkinOnGPU(GPUSkinningInfo* info, bool lastThisFrame)
{
    auto* client = static_cast<ClientGPUSkinningInfo*>(info);
    if (!client)
        return;
    // The destination is set on the wrapper by the caller and is always a client buffer. It has to
    // be translated on each call, because the real object knows nothing of it.
    auto* destination = static_cast<ThreadedVBO*>(client->GetDestinationVBO());
    if (m_Threaded)
    {
        void* cell = destination ? destination->GetRealVBOCell() : nullptr;
        return Write(kGfxCmdSkinOnGPU, client->GetReal(), cell, uint8_t(lastThisFrame ? 1 : 0));
    }
    // The real destination must be set before SkinOnGPU is called. A missing destination is passed
    // on as null, which also clears one left from an earlier call.
    client->GetReal()->SetDestinationVBO(destination ? destination->GetRealVBO() : nullptr);
    m_RealDevice->SkinOnGPU(client->GetReal(), lastThisFrame);
}

void GfxDeviceClient::UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertices,
                                           const BoneInfluence* influences, bool dirty)
{
    auto* client = static_cast<ClientGPUSkinningInfo*>(info);
    if (!client)
        return;
    if (!m_Threaded)
        return m_RealDevice->UpdateSkinSourceData(client->GetReal(), vertices, influences, dirty);
    // The worker reads the caller's data in place: the command goes to the
    // main ring (also while recording, where a replay would read data long
    // gone) and the call returns once the worker is past it.
    GPUSkinningInfo* real = client->GetReal();
    const uint8_t force = dirty ? 1 : 0;
    // Each entry is the address of an argument, so the command holds the pointers to vertices and
    // influences and not the data behind them. That is what makes the wait below necessary.
    const void* values[] = {&real, &vertices, &influences, &force};
    WriteMainCommand(kGfxCmdUpdateSkinSourceData, values);
    WaitOnCPUFence(InsertCPUFence());
}

void GfxDeviceClient::UpdateSkinBonePoses(GPUSkinningInfo* info, int boneCount, const Matrix4x4f* poses)
{
    auto* client = static_cast<ClientGPUSkinningInfo*>(info);
    if (!client)
        return;
    if (!m_Threaded)
        return m_RealDevice->UpdateSkinBonePoses(client->GetReal(), boneCount, poses);
    // A negative count becomes 0, so it cannot turn into a huge byte size in the unsigned
    // multiplication below.
    const int32_t count = std::max(boneCount, 0);
    m_Writer->WriteCommand(kGfxCmdUpdateSkinBonePoses);
    GPUSkinningInfo* real = client->GetReal();
    m_Writer->WriteValue(&real, 8, 8);
    m_Writer->WriteValue(&count, 4, 4);
    // The matrices are copied into the stream at 64 bytes each, 30 bones giving 1920 bytes. The
    // caller may therefore change its array after the call, and no wait is needed, unlike in
    // UpdateSkinSourceData.
    m_Writer->WriteValue(poses, uint32_t(count) * 64u, 4);
    m_Writer->Submit();
}

// --- Reserved handles.

void GfxDeviceClient::CopyReservedBufferValue(uintptr_t source, uintptr_t destination, int offset)
{
    if (!m_Serializing)
        return m_RealDevice->CopyReservedBufferValue(source, destination, offset);
    Write(kGfxCmdCopyReservedBufferValue, uint64_t(source), uint64_t(destination), int32_t(offset));
}

void GfxDeviceClient::ReservedIntOpA(int a, uint64_t value)
{
    if (!m_Serializing)
        return m_RealDevice->ReservedIntOpA(a, value);
    Write(kGfxCmdReservedIntOpA, int32_t(a), value);
}

void GfxDeviceClient::ReservedIntOpB(int a, uint64_t value)
{
    if (!m_Serializing)
        return m_RealDevice->ReservedIntOpB(a, value);
    Write(kGfxCmdReservedIntOpB, int32_t(a), value);
}

void GfxDeviceClient::ReservedNoArgOp()
{
    if (!m_Serializing)
        return m_RealDevice->ReservedNoArgOp();
    Write(kGfxCmdReservedNoArgOp);
}

void GfxDeviceClient::ReservedFourIntOp(int a, int b, int c, int d)
{
    if (!m_Serializing)
        return m_RealDevice->ReservedFourIntOp(a, b, c, d);
    // The first three values are widened with their sign to 64 bits and the fourth stays at 32, so
    // -1 arrives as all ones in either width. The widths are part of the command's format.
    Write(kGfxCmdReservedFourIntOp, uint64_t(int64_t(a)), uint64_t(int64_t(b)), uint64_t(int64_t(c)), int32_t(d));
}

void GfxDeviceClient::ReservedPointerOp(uint64_t value)
{
    if (!m_Serializing)
        return m_RealDevice->ReservedPointerOp(value);
    Write(kGfxCmdReservedPointerOp, value);
}

void GfxDeviceClient::ReservedTripleOpA(uintptr_t a, uintptr_t b, uintptr_t c)
{
    if (!m_Serializing)
        return m_RealDevice->ReservedTripleOpA(a, b, c);
    Write(kGfxCmdReservedTripleOpA, int32_t(a), int32_t(b), int32_t(c));
}

void GfxDeviceClient::ReservedTripleOpB(uintptr_t a, uintptr_t b, uintptr_t c)
{
    if (!m_Serializing)
        return m_RealDevice->ReservedTripleOpB(a, b, c);
    Write(kGfxCmdReservedTripleOpB, int32_t(a), uint64_t(b), int32_t(c));
}

void GfxDeviceClient::SetReservedBufferData(uintptr_t handle, const void* data, int size)
{
    if (!m_Serializing)
        return m_RealDevice->SetReservedBufferData(handle, data, size);
    MarkRecordFailed();
    // Null data or a size that is not positive gives a length of 0. The length is written with the
    // command, ahead of the data, and the command is sent even when there is nothing to copy.
    const uint32_t bytes = data && size > 0 ? uint32_t(size) : 0u;
    Write(kGfxCmdSetReservedBufferData, uint64_t(handle), uint64_t(bytes));
    m_Writer->WriteStreamingData(data, bytes);
}

void GfxDeviceClient::GetReservedBufferData(uintptr_t handle, void* destination, int size)
{
    if (!m_Serializing)
        return m_RealDevice->GetReservedBufferData(handle, destination, size);
    // The worker reads the second and third argument swapped.
    Write(kGfxCmdGetReservedBufferData, uint64_t(handle), uint64_t(int64_t(size)), uint64_t(uintptr_t(destination)));
    // The worker writes into the caller's memory, so the call may return only when the command is
    // done. This makes it a full stall of the calling thread.
    WaitForWorker();
}

uintptr_t GfxDeviceClient::CreateReservedProgram(const void* data, int size)
{
    // The handle given to callers is the address of a cell, and the real handle is stored in the
    // cell. This lets the serialized path return a usable handle before the real program exists.
    uintptr_t* cell = CreateClientHandleCell();
    if (!m_Serializing)
    {
        *cell = m_RealDevice->CreateReservedProgram(data, size);
        return uintptr_t(cell);
    }
    // A recorded call cannot be replayed: the worker fills the cell once.
    MarkRecordFailed();
    // The same rule for empty input as in SetReservedBufferData: the length is 0 and the create
    // command is still sent, so the cell returned to the caller always has a command behind it.
    const uint32_t bytes = data && size > 0 ? uint32_t(size) : 0u;
    Write(kGfxCmdCreateReservedProgram, cell, uint64_t(bytes));
    m_Writer->WriteStreamingData(data, bytes);
    return uintptr_t(cell);
}

void GfxDeviceClient::DestroyReservedProgram(uintptr_t handle)
{
    auto* cell = reinterpret_cast<uintptr_t*>(handle);
    // A zero handle was never a cell, so it is ignored on both paths.
    if (!cell)
        return;
    if (m_Serializing)
    {
        // A replayed list would free the cell twice: it runs once.
        MarkRecordFailed();
        return Write(kGfxCmdDestroyReservedProgram, cell); // the worker frees the cell
    }
    // The real handle has to be read out of the cell before the cell is freed.
    m_RealDevice->DestroyReservedProgram(*cell);
    DestroyClientHandleCell(cell);
}

void GfxDeviceClient::CreateReservedBuffers(int count, const int* sizes, uintptr_t* handles)
{
    // The limit is also the size of the local arrays below, so clamping keeps the loops within
    // them. A count above it is cut, and the caller's remaining handles are left unwritten.
    count = std::clamp(count, 0, kClientReservedElementLimit);
    ClientHandleRecord* records[kClientReservedElementLimit] = {};
    for (int i = 0; i < count; ++i)
    {
        // The handle is the record's address and is handed out before any real buffer exists. A
        // null sizes array gives records of size 0.
        records[i] = CreateClientHandleRecord(sizes ? sizes[i] : 0);
        if (handles)
            handles[i] = uintptr_t(records[i]);
    }
    if (!m_Serializing)
    {
        uintptr_t real[kClientReservedElementLimit] = {};
        // The real device fills a plain array of handles, which is then spread over the records,
        // since callers hold the records' addresses and not the real handles.
        m_RealDevice->CreateReservedBuffers(count, sizes, real);
        for (int i = 0; i < count; ++i)
            records[i]->realHandle = real[i];
        return;
    }
    // Replaying would make the buffers again over the same records.
    MarkRecordFailed();
    // The count is followed by that many record addresses of 8 bytes each, and the command is
    // submitted after the last of them.
    Write(kGfxCmdCreateReservedBuffers, int32_t(count));
    for (int i = 0; i < count; ++i)
        m_Writer->WriteValue(&records[i], 8, 8);
    m_Writer->Submit();
}

void GfxDeviceClient::DestroyReservedBuffers(int count, const uintptr_t* handles)
{
    // A null array counts as empty whatever the count, so neither path reads through it.
    count = handles ? std::clamp(count, 0, kClientReservedElementLimit) : 0;
    if (m_Serializing)
    {
        // The worker frees the records once it has read their handles, so a
        // list holding this runs once.
        MarkRecordFailed();
        Write(kGfxCmdDestroyReservedBuffers, int32_t(count));
        for (int i = 0; i < count; ++i)
            m_Writer->WriteValue(&handles[i], 8, 8);
        m_Writer->Submit();
        return;
    }
    uintptr_t real[kClientReservedElementLimit] = {};
    for (int i = 0; i < count; ++i)
    {
        auto* record = reinterpret_cast<ClientHandleRecord*>(handles[i]);
        // The real handle is copied out before the record is freed, and the real buffers are
        // destroyed in one call at the end. A zero handle keeps its place in the array as 0.
        real[i] = record ? record->realHandle : 0;
        if (record)
            DestroyClientHandleRecord(record);
    }
    m_RealDevice->DestroyReservedBuffers(count, real);
}

void GfxDeviceClient::SetReservedProgramParams(int count, const uintptr_t* handles, int a, int b, const void* data,
                                               const int* c, const int* d, const int* e)
{
    count = std::clamp(count, 0, kClientReservedElementLimit);
    const int* columns[3] = {c, d, e};
    if (!m_Serializing)
    {
        uintptr_t real[kClientReservedElementLimit] = {};
        // A client handle is the address of the place where the real handle is stored, so it is
        // read through once here. A zero handle stays 0.
        for (int i = 0; i < count; ++i)
            real[i] = handles && handles[i] ? *reinterpret_cast<const uintptr_t*>(handles[i]) : 0;
        return m_RealDevice->SetReservedProgramParams(count, real, a, b, data, c, d, e);
    }
    // On this path b is taken as the byte length of data, and it is 0 when data is missing or b is
    // not positive.
    const uint32_t bytes = data && b > 0 ? uint32_t(b) : 0u;
    Write(kGfxCmdSetReservedProgramParams, int32_t(count), int32_t(a));
    for (int i = 0; i < count; ++i)
    {
        // For each element the stream gets the 8-byte client handle and then one int from each of
        // c, d and e, so the three arrays are interleaved. A missing array contributes 0, which
        // keeps the layout the same for all elements.
        const uint64_t cell = handles ? uint64_t(handles[i]) : 0u;
        m_Writer->WriteValue(&cell, 8, 8);
        for (const int* column : columns)
        {
            const int32_t value = column ? column[i] : 0;
            m_Writer->WriteValue(&value, 4, 4);
        }
    }
    // The length is written as 8 bytes behind the elements and directly ahead of the data. Submit
    // follows once the data has been written.
    const uint64_t size = bytes;
    m_Writer->WriteValue(&size, 8, 8);
    m_Writer->WriteStreamingData(data, bytes);
    m_Writer->Submit();
}

void GfxDeviceClient::SetReservedProgramResources(uintptr_t handle, int countA, const int* a, int countB, const int* b)
{
    if (!m_Serializing)
        return m_RealDevice->SetReservedProgramResources(handle, countA, a, countB, b);
    // Four counted lists; the handle travels with each entry of the first,
    // the last two stay empty.
    countA = a ? std::clamp(countA, 0, kClientReservedElementLimit) : 0;
    // Both counts are limited here before they are written, so the counts in the stream match the
    // number of entries that follow.
    countB = b ? std::clamp(countB, 0, kClientReservedElementLimit) : 0;
    Write(kGfxCmdSetReservedProgramResources);
    const uint64_t address = handle;
    // Each list starts with its count. With two entries in a and one in b the stream holds 2,
    // handle, a[0], handle, a[1], 1, b[0], 0, 0.
    m_Writer->WriteValue(int32_t(countA));
    for (int i = 0; i < countA; ++i)
    {
        m_Writer->WriteValue(&address, 8, 8);
        m_Writer->WriteValue(int32_t(a[i]));
    }
    m_Writer->WriteValue(int32_t(countB));
    for (int i = 0; i < countB; ++i)
        m_Writer->WriteValue(uint32_t(b[i]));
    m_Writer->WriteValue(int32_t(0));
    m_Writer->WriteValue(int32_t(0));
    m_Writer->Submit();
}

void GfxDeviceClient::DispatchReservedProgram(uintptr_t handle, int x, int y, int z)
{
    // While serializing, the cell may not have been filled yet, because CreateReservedProgram
    // returns before the worker has run. The command therefore carries the cell's address, and
    // only the direct path reads the real handle here.
    const auto* cell = reinterpret_cast<const uintptr_t*>(handle);
    if (!m_Serializing)
        return m_RealDevice->DispatchReservedProgram(cell ? *cell : 0, x, y, z);
    Write(kGfxCmdDispatchReservedProgram, cell, int32_t(x), int32_t(y), int32_t(z));
}
