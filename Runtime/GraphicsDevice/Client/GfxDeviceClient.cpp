/*
 * Stands in front of a real graphics device and either forwards a call to it at once or writes it
 * as an opcode and record into a stream. m_Serializing picks the way: it is set while a worker
 * owns the device or a display list is being recorded. The worker replays the main ring on its own
 * thread or, without one, on the caller's when it waits. State such as matrices, viewport and fog
 * is mirrored here before the branch, so getters need not ask the worker. Taking and releasing
 * thread ownership must pair up, and so must beginning and ending a recording.
 */
#include "Runtime/GraphicsDevice/Client/GfxDeviceClient.h"

#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GfxThreadableDevice.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/VertexLightRecord.h"
#include "Runtime/GraphicsDevice/Threaded/ClientDeviceObjects.h"
#include "Runtime/GraphicsDevice/Threaded/DisplayListContext.h"
#include "Runtime/GraphicsDevice/Threaded/GfxCommandWriter.h"
#include "Runtime/GraphicsDevice/Threaded/GfxDeviceWorker.h"
#include "Runtime/GraphicsDevice/Threaded/ThreadedDisplayList.h"
#include "Runtime/GraphicsDevice/Client/ThreadedVBO.h"

#include "Runtime/Core/Geometry/RectInt.h"
#include "Runtime/Core/Jobs/StreamRingBuffer.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Memory/Memory.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <vector>

namespace
{
struct ClientRect
{
    int32_t x, y, width, height;
};

struct ClientClearRecord
{
    uint32_t flags;
    ColorRGBA color;
    float depth;
    int32_t stencil;
};
// 4 + 16 + 4 + 4 = 28 bytes. The record is written as raw bytes, so padding added by a new field
// would change the stream.
static_assert(sizeof(ClientClearRecord) == 28);

// The pad bytes are named so that they are written as zeros and frame sits at offset 4, for 8
// bytes in all.
struct ClientPresentRecord
{
    uint8_t signal;
    uint8_t hasTarget;
    uint8_t pad[2];
    int32_t frame;
};

// The most capability bytes one answer can carry. An answer that is shorter than this ends the
// reading.
constexpr uint32_t kClientCapsChunk = 16384;
constexpr uint32_t kClientPresentTargetSize = 40;

// Gives a flag a fixed four-byte form in the stream instead of the one byte a bool usually has.
int32_t ClientBool(bool value)
{
    return value ? 1 : 0;
}

void ClientCopyFogRecord(const GfxFogParams& fog, uint8_t* record)
{
    static_assert(sizeof(GfxFogParams) == 32);
    std::memcpy(record, &fog, sizeof(fog));
}
} // namespace

// Three outcomes depend on the flags: the real device alone, a client without worker or real
// device, or a client whose worker runs the real device. A null result means that the real device
// could not be made.
GfxDevice* CreateGfxDeviceClient(int renderer, uint32_t flags, size_t ringSize)
{
    if (flags & kGfxCreateDirect)
        return CreateRealGfxDevice(renderer);
    const bool threaded = (flags & kGfxCreateThreaded) != 0;
    ConsolePrintf("GfxDevice: creating device client; threaded=%i\n", threaded ? 1 : 0);
    // Set before the client exists, so it has to be put back to none if StartWorker fails.
    SetClientMode(threaded ? kGfxClientThreaded : kGfxClientUnthreaded);
    // 0 asks for the default. Other sizes are cut to 32 bits.
    const uint32_t size = ringSize ? static_cast<uint32_t>(ringSize) : kGfxDefaultRingSize;
    const bool noWorker = (flags & kGfxCreateClientOnly) != 0;
    GfxDeviceClient* client = KELTO_NEW(GfxDeviceClient, kMemGfxDevice)(threaded, noWorker, size, nullptr);
    if (noWorker)
        return client;
    // The 3.0 device's programs announce themselves to the current device
    // while it is made.
    if (renderer == kGfxRendererGLES30)
        SetGfxDevice(client);
    // With the worker option the client still writes to its ring, but no thread is started and the
    // worker runs on the calling thread whenever the client waits.
    const bool startThread = threaded && (flags & kGfxCreateWorkerOption) == 0;
    if (!client->StartWorker(renderer, startThread))
    {
        SetClientMode(kGfxClientNone);
        // The client may have been made the current device above, and it is about to be deleted.
        if (GetGfxDeviceNoCheck() == client)
            SetGfxDevice(nullptr);
        KELTO_DELETE(client, kMemGfxDevice);
        return nullptr;
    }
    return client;
}

void RegisterGfxDeviceClient()
{
    SetGfxDeviceClientFactory(&CreateGfxDeviceClient);
}

// Builds one context and writer per recording depth: number 0 is the main stream, the others hold
// display lists. m_Serializing starts equal to m_Threaded because an unthreaded client forwards
// everything until a recording begins.
GfxDeviceClient::GfxDeviceClient(bool threaded, bool noWorker, uint32_t ringSize, void* externalMemory)
    : m_Threaded(threaded), m_Serializing(threaded)
{
    // The bound is inclusive, as depth 0 is the main stream and recordings use 1 to
    // kMaxRecordDepth.
    for (int i = 0; i <= kMaxRecordDepth; ++i)
        m_Contexts[i] = std::make_unique<DisplayListContext>();
    if (threaded)
    {
        StreamRingBuffer& ring = m_Contexts[0]->stream;
        // Memory handed in by the creator is used in place with a spinning ring, otherwise the
        // client allocates a ring of its own.
        if (externalMemory)
            ring.CreateInMemory(StreamRingBuffer::kModeSpinning, ringSize, externalMemory);
        else
            ring.Create(StreamRingBuffer::kModeThreaded, ringSize);
    }
    m_Writers[0] = std::make_unique<GfxCommandWriter>(m_Contexts[0]->stream);
    // Lists go to growable streams: nothing replays them while they are being recorded, so a ring
    // of fixed size could fill up with no reader to empty it.
    for (int i = 1; i <= kMaxRecordDepth; ++i)
    {
        m_Contexts[i]->stream.Create(StreamRingBuffer::kModeGrowable, 0);
        m_Writers[i] = std::make_unique<GfxCommandWriter>(m_Contexts[i]->stream, true);
    }
    m_Writer = m_Writers[0].get();
    if (threaded)
        m_DynamicVBO = new ThreadedDynamicVBO(*this);

    m_World.SetIdentity();
    m_View.SetIdentity();
    m_Projection.SetIdentity();
    m_DeviceProjection.SetIdentity();
    m_ViewProjection.SetIdentity();
    m_WorldView.SetIdentity();
    // An unthreaded client still gets a worker, without a stream, because CallDisplayList needs
    // one to play lists directly.
    if (!noWorker)
        m_Worker = std::make_unique<GfxDeviceWorker>(4, threaded ? &m_Contexts[0]->stream : nullptr);
    ResetBaseState();

    m_BackBufferColorRecord = new ClientDeviceRenderSurface();
    m_BackBufferColorRecord->isColor = true;
    m_BackBufferColorRecord->isBackBuffer = true;
    m_BackBufferDepthRecord = new ClientDeviceRenderSurface();
    m_BackBufferDepthRecord->isBackBuffer = true;
    SetBackBufferColorSurface(m_BackBufferColorRecord);
    SetBackBufferDepthSurface(m_BackBufferDepthRecord);
    if (noWorker)
    {
        // With no real device to ask, these answers are fixed. StartWorker replaces them with the
        // device's own in the other case.
        m_Renderer = kGfxRendererNone;
        m_GLConventions = true;
        m_SecondConventionFlag = false;
        m_ReservedValue = 1;
        // Only a ring in memory the creator handed over has a reader that
        // can answer; the client's own ring has none, and asking would wait
        // forever.
        if (externalMemory)
            ReadCapabilities();
    }
}

// Makes the real device, copies the answers that getters need later, and hands the device to the
// worker. If the device cannot be made it returns false before changing anything, so the caller
// can simply delete the client.
bool GfxDeviceClient::StartWorker(int renderer, bool startThread)
{
    GfxDevice* device = CreateRealGfxDevice(renderer);
    if (!device)
        return false;
    m_RealDevice = device;
    SetRealGfxDevice(device);
    m_BackBufferColorRecord->realSurface = device->GetBackBufferColorSurface();
    m_BackBufferDepthRecord->realSurface = device->GetBackBufferDepthSurface();
    // Copied while no worker runs yet. Later the device may be busy on the render thread, and
    // these members are read instead.
    m_Renderer = device->GetRenderer();
    m_GLConventions = device->UsesGLConventions();
    m_SecondConventionFlag = device->GetSecondConventionFlag();
    m_ReservedValue = device->GetReservedDeviceValue();
    m_BackBufferDepthFormat = device->GetBackBufferDepthFormat();
    m_DisplayColorFormat = device->GetCurrentTargetFormat();
    // Has to come before the ownership call below, which writes a command and waits for the worker
    // to answer it.
    m_Worker->Start(device, startThread);
    AcquireThreadOwnership();
    // The hook runs while this thread owns the device, then the release returns it to the worker.
    // For an unthreaded client both ownership calls do nothing.
    if (device->IsThreadable())
        static_cast<GfxThreadableDevice*>(device)->OnThreadableDeviceCreated(false);
    ReleaseThreadOwnership();
    return true;
}

GfxDeviceClient::~GfxDeviceClient()
{
    // All three are needed for a reply: a ring to write to, a device, and a worker. After a failed
    // StartWorker there is no real device, so this step is skipped.
    if (m_Threaded && m_RealDevice && m_Worker)
    {
        WriteMainCommand(kGfxCmdQuit, nullptr);
        WaitForWorker();
    }
    delete m_DynamicVBO;
    m_DynamicVBO = nullptr;
    // The worker goes before the device it replays on, and after it has answered the quit command.
    m_Worker.reset();
    if (m_RealDevice)
    {
        // The surfaces of the back-buffer records belong to the real device.
        m_RealDevice = nullptr;
        DestroyRealGfxDevice();
    }
    // The client owns the state objects in these maps, so the pointers handed out to callers end
    // with it.
    for (auto& entry : m_BlendStates)
        delete entry.second;
    for (auto& entry : m_DepthStates)
        delete entry.second;
    for (auto& entry : m_StencilStates)
        delete entry.second;
    for (auto& entry : m_RasterStates)
        delete entry.second;
    delete m_BackBufferColorRecord;
    delete m_BackBufferDepthRecord;
    m_Writer = nullptr;
}

// Looks up the opcode's layout, which says how the values are written and whether the reader must
// see them at once. An opcode without a layout writes nothing.
void GfxDeviceClient::WriteCommand(int32_t opcode, const void* const* values)
{
    const GfxCommandLayout* layout = GetGfxCommandLayout(opcode);
    if (!layout)
        return;
    m_Writer->WriteCommandValues(opcode, values);
    // Submitting per command would cost too much for frequent state changes, so just the opcodes
    // flagged for it push the stream out here.
    if (layout->flags & kGfxCmdFlagSubmit)
        m_Writer->Submit();
}

// Writes to the main ring even during a recording by swapping m_Writer for one call. Quit, fences
// and ownership changes use it, since they concern the worker now and not when a list is played.
void GfxDeviceClient::WriteMainCommand(int32_t opcode, const void* const* values)
{
    GfxCommandWriter* current = m_Writer;
    m_Writer = m_Writers[0].get();
    WriteCommand(opcode, values);
    m_Writer = current;
}

// Blocks until the worker has answered a command. The caller must have written one that the worker
// replies to, or the wait has nothing to end it. Without a worker it returns at once.
void GfxDeviceClient::WaitForWorker()
{
    if (!m_Worker)
        return;
    if (m_Worker->IsRunningThread())
    {
        m_Worker->WaitForReply();
        return;
    }
    // No render thread replays the ring (the worker option of creation):
    // the worker catches up on this thread.
    m_Worker->RunUntilReply();
}

// Fetches the capabilities in chunks from the reader of the ring. Each round reserves a slot
// inside the stream, a four-byte count followed by room for the data, and waits for the reader to
// fill it.
void GfxDeviceClient::ReadCapabilities()
{
    // Another party reads this stream; it answers into the slot in place.
    if (!m_Threaded)
        return;
    std::vector<uint8_t> received;
    for (;;)
    {
        Write(kGfxCmdReadCapabilities, kClientCapsChunk);
        // The count plus the chunk, rounded to 4 bytes: (16384 + 7) & ~3 = 16388 = 4 + 16384.
        const uint32_t slotSize = (kClientCapsChunk + 7u) & ~3u;
        auto* slot = static_cast<uint8_t*>(m_Contexts[0]->stream.GetWriteDataPointer(slotSize, 4));
        // Without a slot the global capabilities stay as they were, and chunks received earlier
        // are dropped.
        if (!slot)
            return;
        // The marker has to be in place before the command is submitted, otherwise it could
        // overwrite an answer that had already arrived.
        __atomic_store_n(reinterpret_cast<int32_t*>(slot), -1, __ATOMIC_RELEASE);
        m_Writer->Submit();
        int32_t copied = -1;
        // The count is the signal that the data behind it is complete, and the acquire load makes
        // that data visible here. Without a worker the loop spins.
        while ((copied = __atomic_load_n(reinterpret_cast<int32_t*>(slot), __ATOMIC_ACQUIRE)) == -1)
        {
            if (m_Worker)
                m_Worker->WaitForReply();
        }
        received.insert(received.end(), slot + 4, slot + 4 + copied);
        // A full chunk may have more behind it. 20000 bytes arrive as 16384 and 3616; exactly
        // 16384 take a second round that answers 0.
        if (static_cast<uint32_t>(copied) < kClientCapsChunk)
            break;
    }
    // Fields in front of shaderCapabilityLevel keep their local values. The smaller of the two
    // sizes is copied, so a longer answer cannot run past the struct and a shorter one leaves the
    // tail alone.
    const size_t start = offsetof(GraphicsCaps, shaderCapabilityLevel);
    const size_t size = std::min(received.size(), sizeof(GraphicsCaps) - start);
    std::memcpy(reinterpret_cast<uint8_t*>(&g_GraphicsCaps) + start, received.data(), size);
}

// Null outside a recording, which tells the caller that there are no patches to note.
GfxPatchRecorder* GfxDeviceClient::CurrentRecorder()
{
    return m_RecordDepth > 0 ? &m_Recorder : nullptr;
}

// The recording goes on after this. EndRecording reads the flag and then hands out no list.
void GfxDeviceClient::MarkRecordFailed()
{
    CurrentContext().recordFailed = true;
}

// Kept per context, so shaders set inside a recording do not change what the enclosing context
// reports.
void GfxDeviceClient::SetShadersActive(const uint8_t stages[kShaderTypeCount])
{
    std::memcpy(CurrentContext().shadersActive, stages, kShaderTypeCount);
}

// --- State and transforms.

void GfxDeviceClient::InvalidateState()
{
    // Resets the client's mirrors as well as the device, otherwise the getters would go on
    // answering with state from before.
    m_WorldView.SetIdentity();
    m_View.SetIdentity();
    m_World.SetIdentity();
    m_DeviceProjection.SetIdentity();
    m_ViewProjection.SetIdentity();
    m_Projection.SetIdentity();
    // Bit 1 stands for the world matrix, 2 for the view and 4 for the projection, so 7 marks all
    // three as changed.
    m_MatrixDirty = 7;
    m_Fog.mode = -1;
    std::fill(std::begin(m_Fog.color), std::end(m_Fog.color), -1.0f);
    m_Fog.start = m_Fog.end = m_Fog.density = -1.0f;
    if (!m_Serializing)
        return m_RealDevice->InvalidateState();
    Write(kGfxCmdInvalidateState);
}

void GfxDeviceClient::SetReservedDeviceValue(int value)
{
    m_ReservedValue = value;
    if (!m_Serializing)
        return m_RealDevice->SetReservedDeviceValue(value);
    Write(kGfxCmdSetReservedDeviceValue, int32_t(value));
}

void GfxDeviceClient::Clear(uint32_t clearFlags, const ColorRGBA& color, float depth, int stencil)
{
    // Done on the client side in both modes, and just inside a statistics frame. A clear passes 1
    // where BeforeDrawCall passes 2.
    if (m_Stats.inFrame)
        MarkActiveSurfaces((clearFlags & kGfxClearColor) != 0, (clearFlags & kGfxClearDepthStencil) != 0, 1);
    if (!m_Serializing)
        return m_RealDevice->Clear(clearFlags, color, depth, stencil);
    const ClientClearRecord record = {clearFlags, color, depth, stencil};
    Write(kGfxCmdClear, record);
}

void GfxDeviceClient::SetFlipProjectionY(bool flip)
{
    // An unchanged value writes no command. The base class is updated next, because this
    // comparison reads the member on the following call.
    if (flip == m_FlipProjectionY)
        return;
    GfxDevice::SetFlipProjectionY(flip);
    if (!m_Serializing)
        return m_RealDevice->SetFlipProjectionY(flip);
    Write(kGfxCmdSetFlipProjectionY, ClientBool(flip));
}

void GfxDeviceClient::SetSRGBWrite(bool enable)
{
    m_SRGBWrite = enable;
    if (!m_Serializing)
        return m_RealDevice->SetSRGBWrite(enable);
    Write(kGfxCmdSetSRGBWrite, ClientBool(enable));
}

void GfxDeviceClient::SetUserBackfaceMode(bool enable)
{
    if (!m_Serializing)
        return m_RealDevice->SetUserBackfaceMode(enable);
    Write(kGfxCmdSetUserBackfaceMode, ClientBool(enable));
}

void GfxDeviceClient::SetWireframe(bool wire)
{
    m_Wireframe = wire;
    if (!m_Serializing)
        return m_RealDevice->SetWireframe(wire);
    Write(kGfxCmdSetWireframe, ClientBool(wire));
}

void GfxDeviceClient::SetWorldMatrix(const Matrix4x4f& matrix)
{
    m_MatrixDirty |= 1;
    m_World = matrix;
    if (!m_Serializing)
        return m_RealDevice->SetWorldMatrix(matrix);
    Write(kGfxCmdSetWorldMatrix, matrix);
}

// Sets the view and resets the world matrix to identity, so a caller sets world matrices after it.
// The view-projection product is computed here from the device projection of that moment, so the
// projection has to be set before the view to be part of it.
void GfxDeviceClient::SetViewMatrix(const Matrix4x4f& matrix)
{
    // 1 + 2: the world matrix changes too, as it is reset below.
    m_MatrixDirty |= 3;
    m_View = matrix;
    m_BuiltinParamValues.matrices[kShaderMatView] = matrix;
    MultiplyMatrices4x4(m_DeviceProjection, m_View, m_ViewProjection);
    m_BuiltinParamValues.matrices[kShaderMatViewProj] = m_ViewProjection;
    m_World.SetIdentity();
    if (!m_Serializing)
        return m_RealDevice->SetViewMatrix(matrix);
    Write(kGfxCmdSetViewMatrix, matrix);
}

void GfxDeviceClient::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_MatrixDirty |= 4;
    // Two copies are kept: the matrix as passed in, and one converted for the device's conventions
    // and the current flip. The real device receives the unconverted one.
    m_Projection = matrix;
    m_DeviceProjection = matrix;
    CalculateDeviceProjectionMatrix(m_DeviceProjection, m_GLConventions, m_FlipProjectionY);
    m_BuiltinParamValues.matrices[kShaderMatProj] = m_DeviceProjection;
    if (!m_Serializing)
        return m_RealDevice->SetProjectionMatrix(matrix);
    Write(kGfxCmdSetProjectionMatrix, matrix);
}

void GfxDeviceClient::GetWorldViewMatrix(Matrix4x4f& out) const
{
    // The product is computed on demand, so many world changes between two reads cost one
    // multiplication. Bit 4 is left set, as the projection plays no part in it.
    if (m_MatrixDirty & 3)
    {
        MultiplyMatrices4x4(m_View, m_World, m_WorldView);
        m_MatrixDirty &= ~3u;
    }
    out = m_WorldView;
}

void GfxDeviceClient::SetInverseScale(float scale)
{
    GfxDevice::SetInverseScale(scale);
    if (!m_Serializing)
        return m_RealDevice->SetInverseScale(scale);
    Write(kGfxCmdSetInverseScale, scale);
}

void GfxDeviceClient::SetNormalizationBackface(NormalizationMode mode, bool backface)
{
    if (!m_Serializing)
        return m_RealDevice->SetNormalizationBackface(mode, backface);
    const int32_t record[2] = {int32_t(mode), ClientBool(backface)};
    Write(kGfxCmdSetNormalizationBackface, record);
}

void GfxDeviceClient::SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial)
{
    if (!m_Serializing)
        return m_RealDevice->SetFFLighting(on, separateSpecular, colorMaterial);
    // The two flags take a byte each and the zeroed padding fills the word, so the record is 8
    // bytes with no undefined ones.
    struct
    {
        uint8_t on, separateSpecular, pad[2];
        int32_t colorMaterial;
    } record = {uint8_t(on ? 1 : 0), uint8_t(separateSpecular ? 1 : 0), {0, 0}, int32_t(colorMaterial)};
    Write(kGfxCmdSetFFLighting, record);
}

void GfxDeviceClient::SetMaterial(const ColorRGBA& ambient, const ColorRGBA& diffuse, const ColorRGBA& specular,
                                  const ColorRGBA& emissive, float shininess)
{
    if (!m_Serializing)
        return m_RealDevice->SetMaterial(ambient, diffuse, specular, emissive, shininess);
    struct
    {
        ColorRGBA colors[4];
        float shininess;
    } record = {{ambient, diffuse, specular, emissive}, shininess};
    // Four colours of 16 bytes and one float: 4 * 16 + 4 = 68.
    static_assert(sizeof(record) == 68);
    Write(kGfxCmdSetMaterial, record);
}

void GfxDeviceClient::SetColor(const ColorRGBA& color)
{
    if (!m_Serializing)
        return m_RealDevice->SetColor(color);
    Write(kGfxCmdSetColor, color);
}

void GfxDeviceClient::SetViewport(int x, int y, int width, int height)
{
    // Remembered for GetViewport, which can then answer while the worker is still behind.
    m_Viewport[0] = x;
    m_Viewport[1] = y;
    m_Viewport[2] = width;
    m_Viewport[3] = height;
    if (!m_Serializing)
        return m_RealDevice->SetViewport(x, y, width, height);
    const ClientRect rect = {x, y, width, height};
    Write(kGfxCmdSetViewport, rect);
}

void GfxDeviceClient::GetViewport(RectInt& out) const
{
    out = {m_Viewport[0], m_Viewport[1], m_Viewport[2], m_Viewport[3]};
}

void GfxDeviceClient::SetScissorRect(int x, int y, int width, int height)
{
    m_Scissor[0] = x;
    m_Scissor[1] = y;
    m_Scissor[2] = width;
    m_Scissor[3] = height;
    // Setting a rectangle also switches the scissor on. DisableScissor clears just this flag, so
    // GetScissorRect keeps returning the last rectangle.
    m_ScissorState = 1;
    if (!m_Serializing)
        return m_RealDevice->SetScissorRect(x, y, width, height);
    const ClientRect rect = {x, y, width, height};
    Write(kGfxCmdSetScissorRect, rect);
}

void GfxDeviceClient::DisableScissor()
{
    m_ScissorState = 0;
    if (!m_Serializing)
        return m_RealDevice->DisableScissor();
    Write(kGfxCmdDisableScissor);
}

void GfxDeviceClient::GetScissorRect(RectInt& out) const
{
    out = {m_Scissor[0], m_Scissor[1], m_Scissor[2], m_Scissor[3]};
}

void GfxDeviceClient::SetTextureTransform(int unit, TextureDimension dim, int texGenMode, bool identity,
                                          const float matrix[16])
{
    SetTexGenBits(unit, texGenMode);
    if (!m_Serializing)
        return m_RealDevice->SetTextureTransform(unit, dim, texGenMode, identity, matrix);
    struct
    {
        int32_t unit, dimension, texGenMode, identity;
        float matrix[16];
    } record = {unit, int32_t(dim), texGenMode, ClientBool(identity), {}};
    // The matrix may be null. The record then carries the zeros it was initialised with, so its
    // size stays the same.
    if (matrix)
        std::memcpy(record.matrix, matrix, sizeof(record.matrix));
    Write(kGfxCmdSetTextureTransform, record);
}

// Keeps one bit per texture unit for whether its texgen mode needs positions or normals. Unit 3
// with mode 2 sets bit 8 in the position mask and clears it in the normal mask; mode 0 clears it
// in both.
void GfxDeviceClient::SetTexGenBits(int unit, int texGenMode)
{
    // Shifting a 32-bit value by 32 or more is undefined, so units outside the masks are ignored.
    if (unit < 0 || unit >= 32)
        return;
    const uint32_t bit = 1u << unit;
    const bool position = texGenMode == 2 || texGenMode == 3;
    const bool normal = texGenMode == 1 || texGenMode == 4 || texGenMode == 5;
    m_TexGenPositionMask = position ? (m_TexGenPositionMask | bit) : (m_TexGenPositionMask & ~bit);
    m_TexGenNormalMask = normal ? (m_TexGenNormalMask | bit) : (m_TexGenNormalMask & ~bit);
}

// The range is checked before the array is read. The answer belongs to the current context, so
// during a recording it is that of the list.
bool GfxDeviceClient::IsShaderActive(ShaderType stage) const
{
    return stage >= 0 && stage < kShaderTypeCount && CurrentContext().shadersActive[stage] != 0;
}

// Texgen belongs to fixed function: with a vertex shader active the answer is false, whatever the
// mask holds.
bool GfxDeviceClient::IsPositionRequiredForTexGen(int unit) const
{
    if (IsShaderActive(kShaderVertex) || unit < 0 || unit >= 32)
        return false;
    return (m_TexGenPositionMask >> unit) & 1;
}

bool GfxDeviceClient::IsNormalRequiredForTexGen(int unit) const
{
    if (IsShaderActive(kShaderVertex) || unit < 0 || unit >= 32)
        return false;
    return (m_TexGenNormalMask >> unit) & 1;
}

bool GfxDeviceClient::IsPositionRequiredForAnyTexGen() const
{
    return !IsShaderActive(kShaderVertex) && m_TexGenPositionMask != 0;
}

bool GfxDeviceClient::IsNormalRequiredForAnyTexGen() const
{
    return !IsShaderActive(kShaderVertex) && m_TexGenNormalMask != 0;
}

void GfxDeviceClient::RegisterConstantBuffer(int nameID, int size)
{
    if (!m_Serializing)
        return m_RealDevice->RegisterConstantBuffer(nameID, size);
    Write(kGfxCmdRegisterConstantBuffer, int32_t(nameID), int32_t(size));
}

void GfxDeviceClient::DisableLights(int startLight)
{
    // A start of 6 blacks out lights 6 and 7, and a negative one clears all eight. The clamp is
    // for this loop; the command carries the value as given.
    for (int i = std::max(startLight, 0); i < 8; ++i)
        m_BuiltinParamValues.vectors[kShaderVecLightColor0 + i] = Vector4f(0, 0, 0, 0);
    if (!m_Serializing)
        return m_RealDevice->DisableLights(startLight);
    Write(kGfxCmdDisableLights, int32_t(startLight));
}

void GfxDeviceClient::SetLight(int light, const VertexLightRecord& data)
{
    if (light < 0 || light > 7)
        return;
    // Fills the built-in shader parameters on the client side, so they are current before the
    // worker sees the light.
    SetupVertexLight(m_BuiltinParamValues, light, data);
    if (!m_Serializing)
        return m_RealDevice->SetLight(light, data);
    // The stream carries 64 bytes per light. A smaller struct leaves zeros at the end and a larger
    // one is cut there, so the copy stays within both.
    uint8_t record[64] = {};
    std::memcpy(record, &data, std::min(sizeof(record), sizeof(data)));
    Write(kGfxCmdSetLight, int32_t(light), record);
}

void GfxDeviceClient::SetAmbient(const ColorRGBA& ambient)
{
    m_BuiltinParamValues.vectors[kShaderVecLightModelAmbient] = Vector4f(ambient.r, ambient.g, ambient.b, ambient.a);
    if (!m_Serializing)
        return m_RealDevice->SetAmbient(ambient);
    Write(kGfxCmdSetAmbient, ambient);
}

void GfxDeviceClient::EnableFog(const GfxFogParams& fog)
{
    m_Fog = fog;
    if (!m_Serializing)
        return m_RealDevice->EnableFog(fog);
    // Opcode and record are written separately so that the position between them can be noted.
    m_Writer->WriteCommand(kGfxCmdEnableFog);
    uint8_t record[32];
    ClientCopyFogRecord(fog, record);
    // The byte offset of the fog record within the list being recorded. It must be read after the
    // opcode and before the record, or it would point elsewhere.
    if (m_IsRecording)
        CurrentContext().fogParamsOffset = static_cast<int32_t>(m_Writer->GetStream().GetCurrentSize());
    m_Writer->WriteValue(record, sizeof(record), 4);
}

void GfxDeviceClient::DisableFog()
{
    m_Fog.mode = kFogDisabled;
    // Marks that the list's last fog change switched fog off. A negative number cannot be mistaken
    // for an offset into the stream.
    if (m_IsRecording)
        CurrentContext().fogParamsOffset = -2;
    if (!m_Serializing)
        return m_RealDevice->DisableFog();
    Write(kGfxCmdDisableFog);
}

// --- Frames, fences, ownership.

bool GfxDeviceClient::IsReadyToBeginFrame()
{
    // A threaded client can take commands at once. Its wait for the previous present is in
    // BeginFrame.
    if (m_Threaded)
        return true;
    return m_RealDevice->IsReadyToBeginFrame();
}

void GfxDeviceClient::BeginFrame()
{
    m_InsideFrame = true;
    if (!m_Serializing)
        return m_RealDevice->BeginFrame();
    // Holds the main thread until the worker has performed the pending present, so the client does
    // not run further and further ahead of it.
    if (m_PresentPending && m_Worker)
    {
        if (m_Worker->IsRunningThread())
            m_Worker->WaitForPresent(0);
        else
            m_Worker->RunUntilPresent();
        m_PresentPending = false;
    }
    Write(kGfxCmdBeginFrame);
}

void GfxDeviceClient::EndFrame()
{
    // An EndFrame without a BeginFrame is ignored, so the device sees matching pairs.
    if (!m_InsideFrame)
        return;
    m_InsideFrame = false;
    if (!m_Serializing)
        return m_RealDevice->EndFrame();
    Write(kGfxCmdEndFrame);
}

void GfxDeviceClient::PresentFrame()
{
    PresentFrameToTarget(nullptr);
}

void GfxDeviceClient::PresentFrameToTarget(const PresentTargetDescription* target)
{
    m_BackBufferColorRecord->surfaceState = 0;
    m_BackBufferDepthRecord->surfaceState = 0;
    if (!m_Serializing)
    {
        if (target)
            return m_RealDevice->PresentFrameToTarget(target);
        return m_RealDevice->PresentFrame();
    }
    // Only the first present since the last wait asks for a signal. Two presents without a
    // BeginFrame between them carry signal 1 and then 0, which matches the single wait that
    // follows.
    const bool wasPending = m_PresentPending;
    m_PresentPending = true;
    ++m_PresentCounter;
    const ClientPresentRecord record = {uint8_t(wasPending ? 0 : 1), uint8_t(target ? 1 : 0), {0, 0},
                                        m_PresentCounter};
    m_Writer->WriteCommand(kGfxCmdPresentFrame);
    m_Writer->WriteValue(&record, sizeof(record), 4);
    // The description is copied into the stream, so the caller's need not outlive the call.
    if (target)
        m_Writer->WriteValue(target, kClientPresentTargetSize, 4);
    // These writes go to the writer directly and pass by the flag check in WriteCommand, so the
    // submit is made here.
    m_Writer->Submit();
}

bool GfxDeviceClient::IsValidState()
{
    return m_RealDevice ? m_RealDevice->IsValidState() : true;
}

// Returns true at once if the state is valid. Otherwise it announces the loss, closes an open
// frame, lets the real device recover while this thread owns it, and reports whether that worked.
bool GfxDeviceClient::HandleInvalidState()
{
    if (IsValidState())
        return true;
    if (m_Renderer == kGfxRendererGLES20 || m_Renderer == kGfxRendererGLES20Alt)
        NotifyVBOsOfContextLoss();
    ReloadResourcesAfterContextLoss(kGfxReloadRenderTextures);
    const bool inside = m_InsideFrame;
    // The frame is ended before ownership is taken, so the worker has performed the end when the
    // device changes hands.
    if (inside)
        EndFrame();
    AcquireThreadOwnership();
    const bool answer = m_RealDevice ? m_RealDevice->HandleInvalidState() : true;
    ReleaseThreadOwnership();
    // The frame is opened again just when recovery succeeded. After a failure the client stays
    // outside a frame.
    if (inside && answer)
        BeginFrame();
    return answer;
}

void GfxDeviceClient::ResetDynamicResources()
{
    GetRealGfxDevice().ResetDynamicResources();
}

void GfxDeviceClient::FinishRendering()
{
    if (!m_Serializing)
        return m_RealDevice->FinishRendering();
    Write(kGfxCmdFinishRendering);
    WaitForWorker();
}

uint32_t GfxDeviceClient::InsertCPUFence()
{
    if (!m_Threaded)
        return 0;
    // Into the main ring also while recording: a fence in a list would be
    // passed once per replay, and the counts would no longer match.
    WriteMainCommand(kGfxCmdInsertCPUFence, nullptr);
    // The number is returned to the caller for WaitOnCPUFence. It counts the fence commands
    // written, so it must rise exactly once per command.
    return ++m_FenceCounter;
}

uint32_t GfxDeviceClient::GetNextCPUFence()
{
    return m_Threaded ? m_FenceCounter + 1 : 0;
}

void GfxDeviceClient::WaitOnCPUFence(uint32_t fence)
{
    if (!m_Threaded || !m_Worker)
        return;
    // The signed difference keeps the order right when the counter wraps: with the counter at 2,
    // fence 0xFFFFFFFF gives -3 and is accepted. With the counter at 4, fence 5 gives 1 and is
    // refused, since no such fence has been written and the wait would not end.
    if (static_cast<int32_t>(fence - m_FenceCounter) >= 1)
    {
        ErrorString("CPU fence is invalid or very old!");
        return;
    }
    if (m_Worker->IsRunningThread())
        m_Worker->WaitForFence(fence);
    else
        m_Worker->RunUntilFence(fence);
}

// Moves the real device to the calling thread. Calls may nest: the count goes up each time, and
// just the outermost call does the handover.
void GfxDeviceClient::AcquireThreadOwnership()
{
    if (!m_Threaded)
        return;
    if (m_OwnershipCount++ > 0)
        return;
    // The worker has to let go first. The wait makes sure that earlier commands in the ring are
    // done and the device is free before this thread takes it.
    WriteMainCommand(kGfxCmdWorkerReleaseOwnership, nullptr);
    WaitForWorker();
    m_RealDevice->AcquireThreadOwnership();
    SetRenderThread();
    // Calls now go straight to the device, unless a recording is open, which must keep collecting
    // commands.
    m_Serializing = m_RecordDepth > 0;
}

// Undoes one AcquireThreadOwnership and returns the device to the worker at the outermost one.
void GfxDeviceClient::ReleaseThreadOwnership()
{
    if (!m_Threaded)
        return;
    // Tests the count before lowering it: going from 2 to 1 stays owned here, going from 1 to 0
    // hands the device back.
    if (m_OwnershipCount-- >= 2)
        return;
    // The reverse of the acquire: this thread lets go, calls are serialized again, and then the
    // worker is told to take over. Waiting for its answer means the handover is complete on
    // return.
    m_RealDevice->ReleaseThreadOwnership();
    m_Serializing = true;
    WriteMainCommand(kGfxCmdWorkerAcquireOwnership, nullptr);
    WaitForWorker();
}

// --- Immediate geometry and readback.

void GfxDeviceClient::ImmediateVertex(float x, float y, float z)
{
    if (!m_Serializing)
        return m_RealDevice->ImmediateVertex(x, y, z);
    const float v[3] = {x, y, z};
    Write(kGfxCmdImmediateVertex, v);
}

void GfxDeviceClient::ImmediateNormal(float x, float y, float z)
{
    if (!m_Serializing)
        return m_RealDevice->ImmediateNormal(x, y, z);
    const float v[3] = {x, y, z};
    Write(kGfxCmdImmediateNormal, v);
}

void GfxDeviceClient::ImmediateColor(float r, float g, float b, float a)
{
    if (!m_Serializing)
        return m_RealDevice->ImmediateColor(r, g, b, a);
    const float v[4] = {r, g, b, a};
    Write(kGfxCmdImmediateColor, v);
}

void GfxDeviceClient::ImmediateTexCoordAll(float x, float y, float z)
{
    if (!m_Serializing)
        return m_RealDevice->ImmediateTexCoordAll(x, y, z);
    const float v[3] = {x, y, z};
    Write(kGfxCmdImmediateTexCoordAll, v);
}

void GfxDeviceClient::ImmediateTexCoord(int unit, float x, float y, float z)
{
    if (!m_Serializing)
        return m_RealDevice->ImmediateTexCoord(unit, x, y, z);
    struct
    {
        int32_t unit;
        float v[3];
    } record = {unit, {x, y, z}};
    Write(kGfxCmdImmediateTexCoord, record);
}

void GfxDeviceClient::ImmediateBegin(GfxPrimitiveType type)
{
    if (!m_Serializing)
        return m_RealDevice->ImmediateBegin(type);
    Write(kGfxCmdImmediateBegin, int32_t(type));
}

void GfxDeviceClient::ImmediateEnd()
{
    // The end of an immediate batch is where it becomes a draw, so the surfaces are marked here
    // and not per vertex.
    BeforeDrawCall(true);
    if (!m_Serializing)
        return m_RealDevice->ImmediateEnd();
    Write(kGfxCmdImmediateEnd);
}

bool GfxDeviceClient::ReadbackPixels(int x, int y, int width, int height, uint8_t* destination)
{
    if (!m_Serializing)
        return m_RealDevice->ReadbackPixels(x, y, width, height, destination);
    uint8_t reply = 0;
    // The command carries addresses in the caller's memory and on this stack frame. They stay
    // valid because the method waits for the worker before it returns.
    struct
    {
        int32_t x, y, width, height;
        uint8_t* destination;
        uint8_t* reply;
    } record = {x, y, width, height, destination, &reply};
    static_assert(sizeof(record) == 32);
    Write(kGfxCmdReadbackPixels, record);
    WaitForWorker();
    // The worker wrote the byte from its side, so it is read with acquire order. It stays 0, a
    // failure, if nothing wrote to it.
    return __atomic_load_n(&reply, __ATOMIC_ACQUIRE) != 0;
}

bool GfxDeviceClient::ReadbackImage(ImageReference& image, int x, int y, int width, int height, int destinationX,
                                    int destinationY)
{
    if (!m_Serializing)
        return m_RealDevice->ReadbackImage(image, x, y, width, height, destinationX, destinationY);
    uint8_t reply = 0;
    struct
    {
        ImageReference* image;
        int32_t values[6];
        uint8_t* reply;
    } record = {&image, {x, y, width, height, destinationX, destinationY}, &reply};
    static_assert(sizeof(record) == 40);
    Write(kGfxCmdReadbackImage, record);
    WaitForWorker();
    return __atomic_load_n(&reply, __ATOMIC_ACQUIRE) != 0;
}

void GfxDeviceClient::BeforeDrawCall(bool)
{
    // Without an open statistics frame, draws mark nothing. Both colour and depth count as used.
    if (m_Stats.inFrame)
        MarkActiveSurfaces(true, true, 2);
}

void GfxDeviceClient::ReservedSyncCommand(uint64_t value)
{
    if (!m_Serializing)
        return m_RealDevice->ReservedSyncCommand(value);
    Write(kGfxCmdReservedSyncCommand, value);
    WaitForWorker();
}

// --- Statistics.

void GfxDeviceClient::ResetFrameStats()
{
    m_Stats.ResetClientStats();
    if (!m_Serializing)
        return m_RealDevice->ResetFrameStats();
    Write(kGfxCmdResetFrameStats);
}

void GfxDeviceClient::BeginFrameStats()
{
    m_BackBufferColorRecord->surfaceState = 0;
    m_BackBufferDepthRecord->surfaceState = 0;
    m_Stats.BeginFrameStats();
    if (!m_Serializing)
        return m_RealDevice->BeginFrameStats();
    // The stream's wait time is a running total, so its value at the start is kept for
    // EndFrameStats to take the difference.
    m_WriterWaitAtFrameStart = m_Contexts[0]->stream.GetWriterWaitTime();
    Write(kGfxCmdBeginFrameStats);
}

void GfxDeviceClient::EndFrameStats()
{
    m_Stats.EndFrameStats();
    if (!m_Serializing)
        return m_RealDevice->EndFrameStats();
    // Time blocked on a full ring is the render thread's, not this frame's.
    m_Stats.frameTime -= static_cast<float>(m_Contexts[0]->stream.GetWriterWaitTime() - m_WriterWaitAtFrameStart);
    Write(kGfxCmdEndFrameStats);
}

void GfxDeviceClient::SaveDrawStats()
{
    // Saves just the values this side measures itself. The real device is told to save its own, at
    // the matching place in the command order.
    m_SavedStats.draw.coreCounter = m_Stats.draw.coreCounter;
    m_SavedStats.draw.reservedCoreValue = m_Stats.draw.reservedCoreValue;
    m_SavedStats.draw.coreTime = m_Stats.draw.coreTime;
    m_SavedStats.frameTime = m_Stats.frameTime;
    if (!m_Serializing)
        return m_RealDevice->SaveDrawStats();
    Write(kGfxCmdSaveDrawStats);
}

void GfxDeviceClient::RestoreDrawStats()
{
    m_Stats.draw.coreCounter = m_SavedStats.draw.coreCounter;
    m_Stats.draw.reservedCoreValue = m_SavedStats.draw.reservedCoreValue;
    m_Stats.draw.coreTime = m_SavedStats.draw.coreTime;
    m_Stats.frameTime = m_SavedStats.frameTime;
    if (!m_Serializing)
        return m_RealDevice->RestoreDrawStats();
    Write(kGfxCmdRestoreDrawStats);
}

// Brings the device's draw statistics into the client's. An unthreaded client reads them from the
// device; a threaded one takes the last ones its worker has kept and does not wait, so they can
// trail the frame being built.
void GfxDeviceClient::SynchronizeStats()
{
    GfxDeviceStats source;
    if (!m_Threaded && m_RealDevice)
        source = m_RealDevice->GetFrameStats();
    else if (m_Worker)
        m_Worker->GetLastFrameStats(source);
    // The assignment of the whole draw struct below would overwrite these three client-side
    // values, so they are set aside and put back.
    const int32_t coreCounter = m_Stats.draw.coreCounter;
    const int64_t reservedCore = m_Stats.draw.reservedCoreValue;
    const int64_t coreTime = m_Stats.draw.coreTime;
    m_Stats.draw = source.draw;
    m_Stats.draw.coreCounter = coreCounter;
    m_Stats.draw.reservedCoreValue = reservedCore;
    m_Stats.draw.coreTime = coreTime;
    m_Stats.clientFrameTime = source.clientFrameTime;
    if (!m_Threaded)
        return;
    // Written after the read above, so what the worker does on this command can show up at the
    // next call at the earliest.
    Write(kGfxCmdSynchronizeStats);
}

// --- Queries and the rest.

int GfxDeviceClient::GetCurrentTargetFormat() const
{
    if (!m_RealDevice || m_RealDevice->GetRenderer() != kGfxRendererGLES20)
        return 0;
    // From the mirror: the real device may be busy with earlier commands on
    // the render thread.
    const ClientDeviceRenderSurface* first = m_ActiveColors[0];
    // A back buffer, or no colour target at all, answers with the display format that was read in
    // StartWorker.
    return first && !first->isBackBuffer ? first->format : m_DisplayColorFormat;
}

int GfxDeviceClient::GetDefaultHDRTargetFormat() const
{
    // An OpenGL ES 2.0 device without render texture format 2 falls back to the format of the
    // current target. Every other case answers 2.
    if (m_RealDevice && m_RealDevice->GetRenderer() == kGfxRendererGLES20 &&
        !g_GraphicsCaps.supportsRenderTextureFormat[2])
        return GetCurrentTargetFormat();
    return 2;
}

void* GfxDeviceClient::GetNativeGfxDevice()
{
    // The real device must not be called while the worker uses it, so this query waits for the
    // worker to catch up. That makes it costly in the middle of a frame.
    AcquireThreadOwnership();
    void* result = m_RealDevice ? m_RealDevice->GetNativeGfxDevice() : nullptr;
    ReleaseThreadOwnership();
    return result;
}

void* GfxDeviceClient::GetNativeTexture(TextureID texture)
{
    AcquireThreadOwnership();
    void* result = m_RealDevice ? m_RealDevice->GetNativeTexture(texture) : nullptr;
    ReleaseThreadOwnership();
    return result;
}

NativeTextureHandle GfxDeviceClient::WrapNativeTexture(void* nativeTexture)
{
    AcquireThreadOwnership();
    NativeTextureHandle result = m_RealDevice ? m_RealDevice->WrapNativeTexture(nativeTexture) : NativeTextureHandle();
    ReleaseThreadOwnership();
    return result;
}

void GfxDeviceClient::RegisterNativeTexture(TextureID texture, NativeTextureHandle handle)
{
    AcquireThreadOwnership();
    if (m_RealDevice)
        m_RealDevice->RegisterNativeTexture(texture, handle);
    ReleaseThreadOwnership();
}

void GfxDeviceClient::IssuePluginEvent(int eventID)
{
    if (!m_Serializing)
        return m_RealDevice->IssuePluginEvent(eventID);
    Write(kGfxCmdIssuePluginEvent, int32_t(eventID));
}

void GfxDeviceClient::SetStereoTarget(int eye)
{
    if (!m_Serializing)
        return m_RealDevice->SetStereoTarget(eye);
    Write(kGfxCmdSetStereoTarget, int32_t(eye));
}

void GfxDeviceClient::SetDisplayTarget(int display)
{
    if (!m_Serializing)
        return m_RealDevice->SetDisplayTarget(display);
    Write(kGfxCmdSetDisplayTarget, int32_t(display));
}

// --- Display lists.

bool GfxDeviceClient::BeginRecording()
{
    // Depth kMaxRecordDepth is the last one with a context and writer of its own, so going deeper
    // is refused before anything changes.
    if (m_RecordDepth >= kMaxRecordDepth)
    {
        ErrorString("Display lists cannot be recorded inside a recording");
        return false;
    }
    // Taken before the depth changes. The new context starts from the parent's active shaders,
    // since a list may draw without setting any.
    DisplayListContext& parent = CurrentContext();
    ++m_RecordDepth;
    m_IsRecording = true;
    DisplayListContext& context = CurrentContext();
    std::memcpy(context.shadersActive, parent.shadersActive, sizeof(context.shadersActive));
    context.hasSetShaders = false;
    m_Recorder.Clear();
    m_Writer = m_Writers[m_RecordDepth].get();
    // Set for an unthreaded client as well, because calls during a recording have to reach the
    // list's stream.
    m_Serializing = true;
    return true;
}

bool GfxDeviceClient::EndRecording(ThreadedDisplayList** outList)
{
    // Cleared first, so that every false return leaves the caller with null.
    if (outList)
        *outList = nullptr;
    if (m_RecordDepth < 1)
        return false;
    // The end marker must be the last command in the stream, so the size read below includes it
    // and playback knows where to stop.
    m_Writer->WriteCommand(kGfxCmdEndDisplayList);
    DisplayListContext& context = CurrentContext();
    // Read before the context is reset further down.
    const bool failed = context.recordFailed;
    context.patches.Clear();
    // The recorder keeps its patches in engine arrays and the list in std vectors, so they are
    // copied record by record. Each one holds the stream position where a value is filled in
    // later.
    auto copyPatches = [](const DynamicArray<PatchRecord>& from, std::vector<DisplayListPatch>& to) {
        for (size_t i = 0; i < from.size(); ++i)
            to.push_back({from[i].nameID, from[i].source, from[i].position});
    };
    copyPatches(m_Recorder.floats, context.patches.floats);
    copyPatches(m_Recorder.vectors, context.patches.vectors);
    copyPatches(m_Recorder.matrices, context.patches.matrices);
    copyPatches(m_Recorder.buffers, context.patches.buffers);
    for (size_t i = 0; i < m_Recorder.textures.size(); ++i)
    {
        const TexturePatchRecord& patch = m_Recorder.textures[i];
        context.patches.textures.push_back({patch.nameID, patch.matrixNameID, patch.texEnv, patch.dimension,
                                            patch.position, patch.flags});
    }
    StreamRingBuffer& stream = context.stream;
    // The list is built while the context still holds the stream and the patches, and both are
    // reset straight after.
    auto* list = new ThreadedDisplayList(stream.GetBuffer(), stream.GetCurrentSize(), context);
    context.Reset();
    m_Recorder.Clear();
    // Holds the depth before it is lowered: 1 means that the outermost recording has just ended, 2
    // or more that an enclosing one is still open.
    const int oldDepth = m_RecordDepth--;
    m_IsRecording = oldDepth != 1;
    // Back at depth 0, calls are serialized if a worker owns the device. An unthreaded client, or
    // one that holds ownership, goes back to calling the device directly.
    m_Serializing = oldDepth != 1 || (m_Threaded && m_OwnershipCount == 0);
    m_Writer = m_Writers[m_RecordDepth].get();
    // The recorded calls have only been written down so far, so the list is played once now to
    // give them their effect. This comes after m_Writer is restored, so a nested list goes into
    // the enclosing stream. A failed list is played as well.
    CallDisplayList(list);
    // A failed recording had its one playback but cannot be replayed, so the reference held here
    // is dropped and the caller gets false.
    if (failed)
    {
        list->Release();
        return false;
    }
    if (outList)
        *outList = list;
    else
        list->Release();
    return true;
}

// Plays a list in the present mode: at once through the worker when this thread may use the
// device, otherwise as a command in the current stream, which can be that of another recording. A
// null list is ignored.
void GfxDeviceClient::CallDisplayList(ThreadedDisplayList* list)
{
    if (!list)
        return;
    // Lends the list the client's own fog mirror and the current context's shader flags by
    // pointer, so both must stay in place for the length of the call.
    DisplayListClientState state;
    state.fog = &m_Fog;
    state.shadersActive = CurrentContext().shadersActive;
    if (!m_Serializing && m_Worker)
        list->CallImmediate(*m_Worker, state);
    else
        list->CallSerialized(*m_Writer, state);
}
