/*
 * Draws a mesh from pooled GL buffers, one current buffer per vertex stream plus one for the
 * indices. Each stream has three slots, and a map or skinning pass moves to the next slot when the
 * current buffer is still in use. Draws go through DrawIndexBuffer, which prepares the device,
 * binds the inputs, draws and then marks the buffers used; those marks drive the slot changes. The
 * attribute set-up can be kept in a vertex array object, so whatever replaces a buffer or the
 * layout must call InvalidateVertexArray. CPU shadows and m_Indices serve the re-upload after a
 * lost context.
 */
#include "GLES3VBO.h"

#include "DataBufferGLES30.h"
#include "DataBufferPoolGLES30.h"
#include "DeviceStateGLES30.h"
#include "DrawPreparationGLES.h"
#include "GfxDeviceGLES30.h"
#include "VertexAttributesGLES20.h"
#include "Runtime/GraphicsDevice/GLES/PreparedDrawGLES.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/GraphicsDevice/ChannelBindings.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/VertexBufferUtility.h"

#include "Platform/Gles/GlesContext.h"
#include "Platform/Gles/GlesFunctions.h"

#include <cstring>

namespace
{
// Attribute location i carries component kComponentOfLocation[i].
constexpr int kComponentOfLocationGLES3VBO[11] = {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12};

// Formats other than the three named ones are read as signed bytes.
GLenum ChannelTypeGLES3VBO(uint8_t format)
{
    switch (format)
    {
    case kChannelFormatFloat: return GL_FLOAT;
    case kChannelFormatFloat16: return GL_HALF_FLOAT;
    case kChannelFormatColor: return GL_UNSIGNED_BYTE;
    default: return GL_BYTE;
    }
}

DataBufferGLES30* AcquireGLES3VBO(uint32_t size, uint32_t kind)
{
    return GetDataBufferPoolGLES30().Acquire(int32_t(size), kind);
}

// Takes the pointer by reference and nulls it, so the owner cannot draw from or release the same
// buffer again. Null is accepted.
void ReleaseGLES3VBO(DataBufferGLES30*& buffer)
{
    if (buffer)
        buffer->Release();
    buffer = nullptr;
}
} // namespace

GLES3VBO::GLES3VBO(GfxDeviceGLES30& device) : m_Device(device) {}

GLES3VBO::~GLES3VBO()
{
    ReleaseGpuBuffers();
    // Vertex arrays are not shared between contexts, so the serial of the context that made this
    // one goes along with its name.
    GlesContext::DeleteVertexArray(m_VertexArray.context, m_VertexArray.name);
}

uint32_t GLES3VBO::StreamSize(int stream) const
{
    // An absent stream has stride 0 and so size 0. A stride of 32 with 100 vertices gives 3200
    // bytes.
    return m_StreamBuffers[stream].stride * m_VertexCount;
}

uint32_t GLES3VBO::StreamKind(int stream) const
{
    return m_StreamModes[stream] == kStreamModeDynamic ? kDataBufferDynamicVertex : kDataBufferStaticVertex;
}

// Empties all three slots but leaves the slot number alone, so SetVertexData puts its new buffer
// wherever the rotation stood. The shadow's memory is given back as well as its contents.
void GLES3VBO::ReleaseStreamBuffers(StreamBuffersGLES30& stream)
{
    for (DataBufferGLES30*& buffer : stream.buffers)
        ReleaseGLES3VBO(buffer);
    stream.shadow.clear();
    stream.shadow.shrink_to_fit();
}

// The shadows go with the buffers while m_Indices stays, so the mesh needs its vertex data set
// again before it can be drawn.
void GLES3VBO::ReleaseGpuBuffers()
{
    InvalidateVertexArray();
    ReleaseGLES3VBO(m_IndexBuffer);
    for (StreamBuffersGLES30& stream : m_StreamBuffers)
        ReleaseStreamBuffers(stream);
}

void GLES3VBO::SetVertexData(const VertexBufferData& data)
{
    // Must be set before the loop, as StreamSize multiplies by it.
    m_VertexCount = data.vertexCount;
    for (int s = 0; s < int(kMaxVertexStreams); ++s)
    {
        StreamBuffersGLES30& stream = m_StreamBuffers[s];
        ReleaseStreamBuffers(stream);
        const StreamInfo& info = data.streams[s];
        stream.channelMask = info.channelMask;
        stream.stride = info.channelMask ? info.stride : 0;
        if (!info.channelMask)
            continue;
        const uint32_t size = StreamSize(s);
        // The stream must lie wholly inside the source: offset 1200 plus 800 bytes fits a
        // 2000-byte buffer but not one of 1999. A null source is accepted without a message and
        // leaves the contents to be written later.
        const uint8_t* bytes = data.buffer && info.offset + size <= data.bufferSize ? data.buffer + info.offset : nullptr;
        if (data.buffer && !bytes)
            ErrorString("Vertex stream lies outside the vertex data");
        DataBufferGLES30* buffer = AcquireGLES3VBO(size, StreamKind(s));
        buffer->Upload(int32_t(size), bytes);
        stream.buffers[stream.slot] = buffer;
        // The shadow was emptied above, so without source bytes it is filled with zeros.
        stream.shadow.resize(size);
        if (bytes)
            std::memcpy(stream.shadow.data(), bytes, size);
    }
    std::memcpy(m_Channels, data.channels, sizeof(m_Channels));
    InvalidateVertexArray(); // a new layout and new buffers: the attributes are pointed again
    for (int s = 0; s < int(kMaxVertexStreams); ++s)
        m_Streams[s] = data.streams[s];
}

void GLES3VBO::SetIndexData(const IndexBufferData& data)
{
    const uint32_t count = data.indices ? data.count : 0;
    const uint32_t kind = m_DynamicIndices ? kDataBufferDynamicIndex : kDataBufferStaticIndex;
    // The buffer is written again only if no draw still uses it and its kind matches the current
    // index mode; otherwise another one is acquired below.
    if (m_IndexBuffer && (m_IndexBuffer->IsInUse() || m_IndexBuffer->GetKind() != kind))
        ReleaseGLES3VBO(m_IndexBuffer);
    if (!m_IndexBuffer)
    {
        m_IndexBuffer = AcquireGLES3VBO(count * 2, kind);
        InvalidateVertexArray(); // the object's element buffer is another
    }
    m_IndexBuffer->Upload(int32_t(count * 2), data.indices);
    // Quad conversion in Draw and the upload in RecreateGpuBuffers read this copy. Its size is
    // also the limit for Draw's range check.
    m_Indices.assign(data.indices, data.indices + count);
    m_IndexCount = count;
}

void GLES3VBO::Draw(const ChannelBindings& channels, uint32_t firstIndexByte, uint32_t indexCount,
                    GfxPrimitiveType topology, uint32_t, uint32_t vertexCount)
{
    if (topology < 0 || topology >= kPrimitiveTypeCount || !m_IndexBuffer ||
        size_t(firstIndexByte / 2) + indexCount > m_Indices.size())
        return;
    if (topology != kPrimitiveQuads)
    {
        // The mesh's own index buffer lasts from draw to draw, so the vertex array may record it
        // along with the attributes.
        DrawIndexBuffer(channels, *m_IndexBuffer, firstIndexByte, indexCount, topology, vertexCount, true);
        return;
    }
    const uint32_t quads = indexCount / 4;
    std::vector<uint16_t> triangles(size_t(quads) * 6);
    ConvertQuadIndicesToTriangles(triangles.data(), triangles.size() * sizeof(uint16_t),
                                  m_Indices.data() + firstIndexByte / 2, quads);
    // Six 16-bit indices make 12 bytes per quad: 8 source indices are 2 quads, 12 triangle indices
    // and 24 bytes. DrawIndexBuffer marks this temporary buffer used before it is released below.
    DataBufferGLES30* buffer = AcquireGLES3VBO(quads * 12, kDataBufferDynamicIndex);
    buffer->Upload(int32_t(quads * 12), triangles.data());
    DrawIndexBuffer(channels, *buffer, 0, quads * 6, kPrimitiveTriangles, vertexCount);
    buffer->Release();
}

void GLES3VBO::DrawWithIndices(const ChannelBindings& channels, const uint16_t* indices, uint32_t indexCount,
                               GfxPrimitiveType topology, uint32_t rangeBegin, uint32_t rangeEnd, uint32_t)
{
    if (!indices || indexCount == 0 || topology < 0 || topology >= kPrimitiveTypeCount)
        return;
    DataBufferGLES30* buffer = AcquireGLES3VBO(indexCount * 2, kDataBufferDynamicIndex);
    buffer->Upload(int32_t(indexCount * 2), indices);
    // The vertex count for the statistics is the width of the range: 10 to 34 counts 24, and an
    // empty or reversed range counts 0.
    DrawIndexBuffer(channels, *buffer, 0, indexCount, topology, rangeEnd > rangeBegin ? rangeEnd - rangeBegin : 0);
    buffer->Release();
}

// Points the attributes at the stream buffers and binds the index buffer. Returns true if the
// mesh's vertex array is left bound, in which case the caller must bind 0 afterwards. Without a
// current context or the vertex array functions it sets up the default object and returns false.
bool GLES3VBO::BindVertexInputs(const ChannelBindings& channels, DataBufferGLES30& indexBuffer, bool useVertexArray)
{
    GlesFunctions& gl = Gl();
    VertexArrayGLES30& vertexArray = m_VertexArray;
    VertexArrayKeyGLES30& key = vertexArray.key;
    const GlesContext* context = GlesContext::GetCurrent();
    if (useVertexArray && context && gl.glGenVertexArrays && gl.glBindVertexArray)
    {
        // The key of this draw, compared in place with the object's (whose
        // buffers are the mesh's while it is valid).
        const uint64_t contextSerial = context->GetSerial();
        // The texgen inputs the shared set-up adds (see GfxDeviceGLES's
        // IsPositionRequiredForTexGen).
        uint32_t texGenPosition = 0, texGenNormal = 0;
        const DeviceStateGLES30& state = m_Device.GetState();
        if (!state.program && state.activeUnitCount > 0)
        {
            // Shifting a 32-bit value by 32 is undefined, so a full set of units is handled apart.
            // Three active units give the mask 7.
            const uint32_t units =
                state.activeUnitCount >= 32 ? 0xFFFFFFFFu : (1u << state.activeUnitCount) - 1u;
            texGenPosition = state.texGenPositionMask & units;
            texGenNormal = state.texGenNormalMask & units;
        }
        // A valid object has a name, made on vertexArray.context.
        if (vertexArray.valid && vertexArray.context == contextSerial &&
            key.bindings.targetMask == channels.targetMask && key.bindings.sourceMask == channels.sourceMask &&
            std::memcmp(key.bindings.sourceOf, channels.sourceOf, sizeof(channels.sourceOf)) == 0 &&
            key.texGenPosition == texGenPosition && key.texGenNormal == texGenNormal)
        {
            // The object already holds the attribute pointers and the element buffer, so
            // indexBuffer is not looked at here. This works only because SetIndexData invalidates
            // the object when it acquires another buffer.
            gl.glBindVertexArray(vertexArray.name);
            return true;
        }
        // The object stays invalid while its key and attributes are rewritten; valid is set again
        // only at the end of the set-up.
        InvalidateVertexArray();
        key.bindings = channels;
        key.texGenPosition = texGenPosition;
        key.texGenNormal = texGenNormal;
        if (vertexArray.name && vertexArray.context != contextSerial)
        {
            // Made on another context, which alone can delete it.
            GlesContext::DeleteVertexArray(vertexArray.context, vertexArray.name);
            vertexArray.name = 0;
        }
        if (!vertexArray.name)
        {
            gl.glGenVertexArrays(1, &vertexArray.name);
            vertexArray.context = contextSerial;
            // A new vertex array starts with every attribute disabled, and the mask has to agree
            // with that.
            vertexArray.enabledMask = 0;
        }
        useVertexArray = vertexArray.name != 0;
    }
    else
        useVertexArray = false;
    if (useVertexArray)
        gl.glBindVertexArray(vertexArray.name);

    // Channel pointers are byte offsets into their stream's buffer. The
    // shared set-up points every attribute at one bound buffer; attributes
    // of the other streams are pointed again at their own.
    uint32_t present = 0;
    ChannelArraysGLES20 arrays;
    GLuint names[kShaderChannelCount] = {};
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        const ChannelInfo& channel = m_Channels[c];
        const int s = channel.stream & 3;
        const StreamBuffersGLES30& stream = m_StreamBuffers[s];
        // A channel counts as present only if it has components, its stream lists it and that
        // stream has a current buffer. The others end up in the missing mask given to the shared
        // set-up.
        if (channel.dimension == 0 || !(stream.channelMask & (1u << c)) || !stream.buffers[stream.slot])
            continue;
        present |= 1u << c;
        names[c] = stream.buffers[stream.slot]->GetName();
        arrays.pointers[c] = reinterpret_cast<const uint8_t*>(uintptr_t(channel.offset));
        arrays.strides[c] = int(stream.stride);
        arrays.types[c] = ChannelTypeGLES3VBO(channel.format);
        arrays.counts[c] = channel.format == kChannelFormatColor ? 4 : channel.dimension;
    }
    const GLuint first = names[kShaderChannelVertex] ? names[kShaderChannelVertex] : names[0];
    gl.glBindBuffer(GL_ARRAY_BUFFER, first);
    uint32_t enabled = 0;
    if (useVertexArray)
    {
        // Enabled attributes are part of a vertex array's state, so this object has its own mask,
        // apart from the one used for the default object.
        SetVertexAttributesGLES20(m_Device, channels, arrays, channels.sourceMask & ~present, vertexArray.enabledMask);
        enabled = vertexArray.enabledMask;
    }
    else
    {
        SetVertexAttributesGLES20(m_Device, channels, arrays, channels.sourceMask & ~present);
        enabled = GetVertexAttribMaskGLES20();
    }
    GLuint bound = first;
    for (int location = 0; location < 11; ++location)
    {
        const int component = kComponentOfLocationGLES3VBO[location];
        const int c = channels.sourceOf[component];
        // Skips attributes that are disabled, have no channel in this mesh, or already read the
        // first buffer.
        if (!(enabled & (1u << component)) || c < 0 || c >= kShaderChannelCount || names[c] == first ||
            !(present & (1u << c)))
            continue;
        if (bound != names[c])
            gl.glBindBuffer(GL_ARRAY_BUFFER, bound = names[c]);
        // GL records the array buffer bound at this call for the attribute, so the bind has to
        // come first. Location 1 is always normalized, location 0 never, and the rest only for
        // signed bytes, where 127 reads as 1.0.
        gl.glVertexAttribPointer(GLuint(location), arrays.counts[c], arrays.types[c],
                                 location == 1 || (location != 0 && arrays.types[c] == GL_BYTE) ? GL_TRUE : GL_FALSE,
                                 arrays.strides[c], arrays.pointers[c]);
    }
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    // The element buffer binding belongs to the bound vertex array, so it must be made while that
    // object is still bound.
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer.GetName());
    if (useVertexArray)
        vertexArray.valid = true;
    return useVertexArray;
}

void GLES3VBO::DrawIndexBuffer(const ChannelBindings& channels, DataBufferGLES30& indexBuffer, uint32_t firstIndexByte,
                               uint32_t indexCount, GfxPrimitiveType topology, uint32_t vertexCount,
                               bool useVertexArray)
{
    DeviceStateGLES30& state = m_Device.GetState();
    state.hasVertexColor = channels.sourceOf[kVertexCompColor] == kShaderChannelColor;
    state.primitiveType = topology; // the device's own record, read by the preparation
    m_Device.BeforeDrawCall(false);

    const bool vertexArrayBound = BindVertexInputs(channels, indexBuffer, useVertexArray);
    GlesFunctions& gl = Gl();
    gl.glDrawElements(kDrawModesGLES[topology], GLsizei(indexCount), GL_UNSIGNED_SHORT,
                      reinterpret_cast<const void*>(uintptr_t(firstIndexByte)));
    // Nothing else draws through the mesh's object: the default one (and
    // its element buffer binding) comes back.
    if (vertexArrayBound)
        gl.glBindVertexArray(0);
    else
        gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    m_Device.GetFrameStats().AddDrawCall(CountTrianglesGLES20(topology, int(indexCount)), int(vertexCount));
    for (StreamBuffersGLES30& stream : m_StreamBuffers)
    {
        // From here on IsInUse can tell that GL may still read these buffers, which is what makes
        // MapVertexStream and GetSkinningOutputBuffer change slots.
        if (DataBufferGLES30* buffer = stream.buffers[stream.slot])
            buffer->MarkUsed();
    }
    indexBuffer.MarkUsed();
}

void GLES3VBO::BeginPreparedList(PreparedListGLES& list)
{
    const GlesContext* context = GlesContext::GetCurrent();
    list.contextSerial = context ? context->GetSerial() : 0;
    list.poolFrame = GetDataBufferPoolGLES30().GetFrame(); // every mesh buffer's pool
}

// Drops the name without any GL call, because the object is already gone with its context.
void GLES3VBO::ForgetVertexArray()
{
    m_VertexArray.name = 0;
    m_VertexArray.valid = false;
    m_VertexArray.block = nullptr;
}

void GLES3VBO::RecreateGpuBuffers()
{
    ForgetVertexArray(); // went with the lost context
    if (m_IndexBuffer)
    {
        // The buffer's name is dropped before the object is destroyed, as it belongs to the lost
        // context. The object is deleted here instead of released, and another is acquired in its
        // place.
        m_IndexBuffer->ForgetName();
        KELTO_DELETE(m_IndexBuffer, kMemGfxDevice);
        m_IndexBuffer = AcquireGLES3VBO(uint32_t(m_Indices.size() * 2),
                                        m_DynamicIndices ? kDataBufferDynamicIndex : kDataBufferStaticIndex);
        m_IndexBuffer->Upload(int32_t(m_Indices.size() * 2), m_Indices.data());
    }
    for (int s = 0; s < int(kMaxVertexStreams); ++s)
    {
        StreamBuffersGLES30& stream = m_StreamBuffers[s];
        for (DataBufferGLES30*& buffer : stream.buffers)
        {
            if (!buffer)
                continue;
            buffer->ForgetName();
            KELTO_DELETE(buffer, kMemGfxDevice);
            buffer = nullptr;
        }
        // Only slot 0 is filled again; the other two are acquired when MapVertexStream next has to
        // move on.
        stream.slot = 0;
        const uint32_t size = StreamSize(s);
        if (size > 0 && stream.channelMask)
        {
            stream.buffers[0] = AcquireGLES3VBO(size, StreamKind(s));
            stream.buffers[0]->Upload(int32_t(size), stream.shadow.data());
        }
    }
}

bool GLES3VBO::MapVertexStream(MappedStream& out, int s)
{
    if (!IsValidStream(s) || !m_StreamBuffers[s].channelMask)
        return false;
    StreamBuffersGLES30& stream = m_StreamBuffers[s];
    const uint32_t size = StreamSize(s);
    const DataBufferGLES30* before = stream.buffers[stream.slot];
    if (before && before->IsInUse())
    {
        // Steps past a buffer that GL may still be reading, with slot 2 going back to 0. An empty
        // slot gets its buffer on first use, so a stream that is never mapped while in use keeps a
        // single one.
        stream.slot = (stream.slot + 1) % 3;
        if (!stream.buffers[stream.slot])
            stream.buffers[stream.slot] = AcquireGLES3VBO(size, StreamKind(s));
    }
    if (!stream.buffers[stream.slot])
        stream.buffers[stream.slot] = AcquireGLES3VBO(size, StreamKind(s));
    if (stream.buffers[stream.slot] != before)
        InvalidateVertexArray(); // the stream's attributes read another buffer
    void* pointer = stream.shadow.data();
    if (g_GraphicsCaps.useBufferMapping)
    {
        // The old contents are discarded, so the writer has to fill the whole stream. GL does not
        // wait for pending draws either, which is why a buffer in use was stepped past above.
        pointer = stream.buffers[stream.slot]->Map(
            0, int32_t(size), GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
        // The mapped flag is still false here, so an unmap after a failed map does nothing.
        if (!pointer)
            return false;
    }
    out.pointer = pointer;
    out.channelMask = stream.channelMask;
    out.stride = stream.stride;
    out.vertexCount = m_VertexCount;
    m_StreamMapped[s] = true;
    return true;
}

void GLES3VBO::UnmapVertexStream(int s)
{
    if (!IsValidStream(s) || !m_StreamMapped[s])
        return;
    StreamBuffersGLES30& stream = m_StreamBuffers[s];
    DataBufferGLES30* buffer = stream.buffers[stream.slot];
    // Has to take the same branch as the map did, so the cap must not change between the two
    // calls. Without mapping, the writer filled the shadow and it is uploaded whole.
    if (g_GraphicsCaps.useBufferMapping)
        buffer->Unmap();
    else
        buffer->Upload(int32_t(StreamSize(s)), stream.shadow.data());
    m_StreamMapped[s] = false;
}

uint32_t GLES3VBO::GetGpuMemorySize() const
{
    // Adds up every filled slot, not just the current one: three stream buffers of 3200 bytes and
    // 600 bytes of indices give 10200. The CPU copies are not counted.
    uint32_t total = m_IndexBuffer ? uint32_t(m_IndexBuffer->GetSize()) : 0;
    for (const StreamBuffersGLES30& stream : m_StreamBuffers)
    {
        for (const DataBufferGLES30* buffer : stream.buffers)
            total += buffer ? uint32_t(buffer->GetSize()) : 0;
    }
    return total;
}

// Gives the GL name of a buffer for stream 0 that skinning can write with transform feedback. The
// stream keeps ownership, and later draws read their vertices from this buffer.
uint32_t GLES3VBO::GetSkinningOutputBuffer()
{
    StreamBuffersGLES30& stream = m_StreamBuffers[0];
    const uint32_t size = StreamSize(0);
    const DataBufferGLES30* before = stream.buffers[stream.slot];
    DataBufferGLES30*& current = stream.buffers[stream.slot];
    // Buffers acquired by SetVertexData are of a vertex kind, so the first skinning pass swaps the
    // current one for a transform feedback buffer.
    if (current && current->GetKind() != kDataBufferTransformFeedback)
        ReleaseGLES3VBO(current);
    if (!current)
    {
        current = AcquireGLES3VBO(size, kDataBufferTransformFeedback);
        // Nothing is uploaded on this path, so the storage has to be made before GL can write into
        // it.
        current->EnsureStorage(int32_t(size));
    }
    // The last result may still be read by a draw, so the output moves to the next slot, which
    // goes through the same kind and storage steps.
    if (current->IsInUse())
    {
        stream.slot = (stream.slot + 1) % 3;
        DataBufferGLES30*& next = stream.buffers[stream.slot];
        if (next && next->GetKind() != kDataBufferTransformFeedback)
            ReleaseGLES3VBO(next);
        if (!next)
        {
            next = AcquireGLES3VBO(size, kDataBufferTransformFeedback);
            next->EnsureStorage(int32_t(size));
        }
    }
    DataBufferGLES30* chosen = stream.buffers[stream.slot];
    if (chosen != before)
        InvalidateVertexArray(); // the positions are read from another buffer
    chosen->MarkUpdated();
    return chosen->GetName();
}
