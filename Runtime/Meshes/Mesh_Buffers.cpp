/*
 * Uploads the mesh's vertex and index data to a device buffer that is created when first needed
 * and then shared. Dirty flags and the record of channels already uploaded decide what is sent
 * again, so a request the buffer already meets costs no upload. The same data descriptions can
 * also fill a buffer passed in by a caller. They point into the mesh's own storage and hold only
 * until that storage is next resized.
 */
#include "Runtime/Meshes/Mesh.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/VBO.h"
#include "Runtime/GraphicsDevice/VertexBufferData.h"

#include "Runtime/Core/Math/Color32.h"

#include <cstring>

VBO* Mesh::GetSharedVBO(uint32_t requestedChannels)
{
    // Its source data may be gone: the buffer draws as it is.
    if (!m_IsReadable && !m_KeepVertices && m_VBO)
        return m_VBO;
    // Lost contents of a dynamic buffer count as a vertex edit, which forces the upload below.
    if (m_IsDynamic && m_VBO && m_VBO->VertexDataLost())
        m_VerticesDirty = true;
    if (requestedChannels == 0)
        requestedChannels = 1u << kShaderChannelVertex;
    if ((requestedChannels & ~m_ChannelsInVBO) != 0 || m_VerticesDirty || m_IndicesDirty)
        CreateOrUpdateVBO(requestedChannels);
    return m_VBO;
}

void Mesh::CreateOrUpdateVBO(uint32_t requestedChannels)
{
    GfxDevice* device = GetGfxDeviceNoCheck();
    // Indices emptied by an edit: no buffer. (Indices dropped after the first
    // upload are not an edit: the buffer keeps its own.)
    if (m_IndexBuffer.empty() && (m_IndicesDirty || !m_VBO))
    {
        if (m_VBO && device)
            device->DeleteVBO(m_VBO);
        m_VBO = nullptr;
        // A buffer made later must get every channel again, not indices alone.
        m_ChannelsInVBO = 0;
        m_VerticesDirty = true;
        m_IndicesDirty = true;
        return;
    }
    if (!device)
        return;
    if (!m_VBO)
    {
        m_VBO = device->CreateVBO();
        if (!m_VBO)
            return;
        m_VBO->SetOwnerFlag(m_VBOCreationFlag);
    }
    // Channels accumulate: if the buffer holds positions and normals and colours are now
    // requested, all three are uploaded, so earlier users keep theirs.
    const uint32_t channels = m_ChannelsInVBO | requestedChannels;
    if (m_VerticesDirty || channels != m_ChannelsInVBO)
    {
        if (m_IsDynamic)
            m_VBO->SetStreamMode(0, kStreamModeDynamic);
        VertexBufferData data;
        GetVertexBufferData(data, channels);
        m_VBO->SetVertexData(data);
    }
    if (m_IndicesDirty)
    {
        if (m_IsDynamic)
            m_VBO->SetDynamicIndices(true);
        IndexBufferData data;
        GetIndexBufferData(data);
        m_VBO->SetIndexData(data);
    }
    // Reached only after the uploads; the early returns for a missing device or buffer leave the
    // flags as they were, so a later call tries again.
    m_VerticesDirty = false;
    m_IndicesDirty = false;
    m_ChannelsInVBO = channels;
}

void Mesh::GetVertexBufferData(VertexBufferData& data, uint32_t requestedChannels)
{
    // Comes before the tables are copied, because adding colours can change the layout and move
    // the data.
    AddMissingColors(requestedChannels);
    std::memcpy(data.channels, m_VertexData.GetChannels(), sizeof(data.channels));
    std::memcpy(data.streams, m_VertexData.GetStreams(), sizeof(data.streams));
    // A missing second uv set reads the first one's bytes.
    const ChannelInfo& uv0 = data.channels[kShaderChannelTexCoord0];
    if (data.channels[kShaderChannelTexCoord1].dimension == 0 && uv0.dimension != 0)
    {
        // Only this description is changed; the mesh itself gains no second set.
        data.channels[kShaderChannelTexCoord1] = uv0;
        data.streams[uv0.stream & 3].channelMask |= 1u << kShaderChannelTexCoord1;
    }
    data.buffer = m_VertexData.GetDataPointer();
    data.bufferSize = m_VertexData.GetDataPointer() ? m_VertexData.GetDataSize() : 0;
    data.vertexCount = m_VertexData.GetVertexCount();
}

void Mesh::GetIndexBufferData(IndexBufferData& data) const
{
    data.indices = m_IndexBuffer.empty() ? nullptr : reinterpret_cast<const uint16_t*>(m_IndexBuffer.data());
    data.count = uint32_t(m_IndexBuffer.size() / 2);
    data.topologyMask = 0;
    for (const SubMesh& submesh : m_SubMeshes)
    {
        // Shifting by a negative amount or by 32 and more is undefined, so such a topology adds no
        // bit.
        if (submesh.topology >= 0 && submesh.topology < 32)
            data.topologyMask |= 1u << submesh.topology;
    }
}

// Does not touch the dirty flags or m_ChannelsInVBO, which describe the shared buffer. Returns
// false, with nothing set, when there are no indices.
bool Mesh::FillVBO(uint32_t requestedChannels, VBO& buffer)
{
    if (m_IndexBuffer.empty())
        return false;
    VertexBufferData vertices;
    GetVertexBufferData(vertices, requestedChannels);
    IndexBufferData indices;
    GetIndexBufferData(indices);
    buffer.SetVertexData(vertices);
    buffer.SetIndexData(indices);
    return true;
}

// The white colours go into the mesh's own vertex data, so they stay there and the next request
// finds the channel present.
void Mesh::AddMissingColors(uint32_t requestedChannels)
{
    const uint32_t colorBit = 1u << kShaderChannelColor;
    if (!m_VertexData.GetDataPointer() || (requestedChannels & colorBit) == 0 ||
        m_VertexData.HasChannel(kShaderChannelColor))
        return;
    ResizeVertices(m_VertexData.GetVertexCount(), m_VertexData.GetChannelMask() | colorBit);
    const StrideIterator<Color32> colors = m_VertexData.MakeColorIterator(kShaderChannelColor);
    if (!colors.pointer)
        return;
    for (uint32_t v = 0; v < m_VertexData.GetVertexCount(); ++v)
        colors[v] = Color32(255, 255, 255, 255);
}
