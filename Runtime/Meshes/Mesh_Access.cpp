/*
 * Moves mesh geometry between plain arrays and the mesh's own vertex and index storage. Setters
 * check their input before they change stored geometry, then mark what changed so that the buffer
 * code uploads it again. Positions decide the vertex count: set them first, since the other
 * channels must match that count and indices must stay below it. Getters turn the stored data back
 * into floats, or expand strips and quads into triangle lists.
 */
#include "Runtime/Meshes/Mesh.h"

#include "Runtime/Meshes/TriangleStripConversion.h"

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include "Runtime/Objects/MessageIdentifiers.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/Color32.h"
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Vector2f.h"
#include "Runtime/Core/Math/Vector4f.h"
#include "Runtime/Core/Strings/StringUtility.h"

#include <algorithm>
#include <cstring>

namespace
{
Color32 ConvertColorToColor32(const ColorRGBA& color)
{
    // Clamping comes first because a float outside the range of uint8_t has no defined conversion.
    // Adding 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, and 1.0 gives 255.5, which is cut
    // to 255.
    const auto toByte = [](float value) { return uint8_t(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return Color32(toByte(color.r), toByte(color.g), toByte(color.b), toByte(color.a));
}

void LogIndexError(const char* message)
{
    LogMessage(message, 0, "", 0, kModeError);
}
} // namespace

// Replaces all positions and with them the vertex count; the other channels are resized along. A
// mesh with stream compression is left unchanged, without a message.
void Mesh::SetVertices(const Vector3f* vertices, uint32_t count)
{
    if (m_StreamCompression != 0)
        return;
    // Indices are stored in 16 bits; with 65535 vertices the largest index is 65534, which still
    // fits.
    if (count > 65535)
    {
        LogIndexError("Mesh.vertices is too large. A mesh may not have more than 65000 vertices.");
        return;
    }
    const uint32_t oldCount = m_VertexData.GetVertexCount();
    // Only a shrinking mesh can leave stored indices without a vertex. Going from 100 to 50
    // vertices is refused if an index is 50 or more.
    if (count < oldCount)
    {
        for (size_t i = 0; i + 1 < m_IndexBuffer.size(); i += 2)
        {
            uint16_t index;
            std::memcpy(&index, m_IndexBuffer.data() + i, 2);
            if (index >= count)
            {
                LogIndexError("Mesh.vertices is too small. The supplied vertex array has less vertices than are "
                              "referenced by the triangles array.");
                return;
            }
        }
    }
    WaitForPendingFence();
    const uint32_t channels = m_VertexData.GetChannelMask() | (1u << kShaderChannelVertex);
    if (count != oldCount || channels != m_VertexData.GetChannelMask())
    {
        ResizeVertices(count, channels);
        // Growing from 4 to 6 vertices fills vertices 4 and 5 of the other channels with defaults;
        // positions are excluded because the loop below writes them all.
        const uint32_t others = m_VertexData.GetChannelMask() & ~(1u << kShaderChannelVertex);
        if (oldCount != 0 && count > oldCount && others != 0)
            InitChannelsToDefault(oldCount, count - oldCount, others);
    }
    const StrideIterator<Vector3f> positions = m_VertexData.MakeVector3Iterator(kShaderChannelVertex);
    if (positions.pointer)
    {
        for (uint32_t v = 0; v < count; ++v)
            positions[v] = vertices[v];
    }
    SetChannelsDirty(1u << kShaderChannelVertex, false);
    if (count != oldCount)
        RecalculateBounds();
}

// Shared by the setters for normals, tangents, uvs and colours. A null source or a zero count
// removes the channel; otherwise the source must hold count tightly packed elements of elementSize
// bytes.
void Mesh::SetChannel(int channel, const void* source, uint32_t count, size_t elementSize, const char* name)
{
    if (m_StreamCompression != 0)
        return;
    WaitForPendingFence();
    const uint32_t bit = 1u << channel;
    const uint32_t vertexCount = m_VertexData.GetVertexCount();
    if (source && count != 0)
    {
        if (count != vertexCount)
        {
            LogIndexError(FormatString("Mesh.%s is out of bounds. The supplied array needs to be the same size as "
                                       "the Mesh.vertices array.",
                                       name)
                              .c_str());
            return;
        }
        // Also brings stored compact formats to this mesh's own layout.
        ResizeVertices(vertexCount, m_VertexData.GetChannelMask() | bit);
        size_t stride = 0;
        uint8_t* destination = m_VertexData.GetChannelPointer(channel, stride);
        const ChannelInfo& info = m_VertexData.GetChannel(channel);
        // The copy is raw bytes, so the stored element must be as large as the source element:
        // three 4-byte floats match the 12 bytes of a Vector3f. On a mismatch nothing is copied.
        if (destination && size_t(GetChannelFormatSize(info.format)) * info.dimension == elementSize)
        {
            const uint8_t* from = static_cast<const uint8_t*>(source);
            for (uint32_t v = 0; v < count; ++v)
                std::memcpy(destination + size_t(v) * stride, from + size_t(v) * elementSize, elementSize);
        }
    }
    else
    {
        ResizeVertices(vertexCount, m_VertexData.GetChannelMask() & ~bit);
    }
    if (channel == kShaderChannelTexCoord0 || channel == kShaderChannelTexCoord1)
        SetChannelsDirty(bit, false);
    else
    {
        m_VerticesDirty = true;
        SendMessageToUsers(kOnDidModifyMesh);
    }
}

void Mesh::SetNormals(const Vector3f* normals, uint32_t count)
{
    SetChannel(kShaderChannelNormal, normals, count, sizeof(Vector3f), "normals");
}

void Mesh::SetTangents(const Vector4f* tangents, uint32_t count)
{
    SetChannel(kShaderChannelTangent, tangents, count, sizeof(Vector4f), "tangents");
}

void Mesh::SetUv(int uvIndex, const Vector2f* uvs, uint32_t count)
{
    SetChannel(uvIndex == 0 ? kShaderChannelTexCoord0 : kShaderChannelTexCoord1, uvs, count, sizeof(Vector2f),
               uvIndex == 0 ? "uv" : "uv2");
}

void Mesh::SetColors(const ColorRGBA* colors, uint32_t count)
{
    // Converted first, because SetChannel copies bytes and compares the stored element with
    // sizeof(Color32). Without input the vector stays empty and null is passed on, which drops the
    // colour channel.
    std::vector<Color32> converted;
    if (colors && count != 0)
    {
        converted.resize(count);
        for (uint32_t i = 0; i < count; ++i)
            converted[i] = ConvertColorToColor32(colors[i]);
        // Vertex colours of this platform are stored in device order as they are.
        m_ColorsInDeviceOrder = g_GraphicsCaps.needsToSwizzleVertexColors;
    }
    SetChannel(kShaderChannelColor, converted.empty() ? nullptr : converted.data(), count, sizeof(Color32), "colors");
}

void Mesh::GetVertices(Vector3f* destination) const
{
    // No member access: a mesh without vertices may be handed no storage.
    m_VertexData.ReadChannelAsFloats(kShaderChannelVertex, 3, reinterpret_cast<float*>(destination));
}

void Mesh::GetUv(int uvIndex, Vector2f* destination) const
{
    m_VertexData.ReadChannelAsFloats(uvIndex == 0 ? kShaderChannelTexCoord0 : kShaderChannelTexCoord1, 2,
                                     reinterpret_cast<float*>(destination));
}

void Mesh::GetColors(ColorRGBA* destination) const
{
    const StrideIterator<Color32> colors = m_VertexData.MakeColorIterator(kShaderChannelColor);
    for (uint32_t v = 0; v < m_VertexData.GetVertexCount(); ++v)
    {
        // A mesh without colours reads as transparent black, while AddMissingColors fills in white
        // for drawing. Bytes limit the precision: 0.5 was stored as 128 and comes back as about
        // 0.502.
        const Color32 c = colors.pointer ? colors[v] : Color32(0, 0, 0, 0);
        destination[v] = ColorRGBA(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
    }
}

void Mesh::GetTriangles(std::vector<int32_t>& triangles) const
{
    triangles.clear();
    // Sub-meshes are appended in order. One made of lines or points logs an error and adds
    // nothing, and the loop goes on.
    for (uint32_t s = 0; s < m_SubMeshes.size(); ++s)
    {
        std::vector<int32_t> one;
        GetTriangles(one, s);
        triangles.insert(triangles.end(), one.begin(), one.end());
    }
}

// The result replaces the contents of triangles and is a plain triangle list whatever the stored
// topology; on an error it is left empty.
void Mesh::GetTriangles(std::vector<int32_t>& triangles, uint32_t submesh) const
{
    triangles.clear();
    if (submesh >= m_SubMeshes.size())
    {
        LogIndexError("Failed getting triangles. Submesh index is out of bounds.");
        return;
    }
    const SubMesh& range = m_SubMeshes[submesh];
    const uint16_t* indices = GetSubMeshIndexPointer(submesh);
    if (range.topology == kPrimitiveLines || range.topology == kPrimitiveLineStrip ||
        range.topology == kPrimitivePoints)
    {
        LogIndexError("Failed getting triangles. Submesh topology is lines or points.");
        return;
    }
    if (!indices || range.indexCount == 0)
        return;
    // Sub-mesh ranges start on any even byte: read through a copy.
    std::vector<uint16_t> copy(range.indexCount);
    std::memcpy(copy.data(), indices, copy.size() * 2);
    if (range.topology == kPrimitiveTriangles)
        triangles.assign(copy.begin(), copy.end());
    else if (range.topology == kPrimitiveTriangleStrip)
        ConvertStripToTriangles(copy.data(), range.indexCount, triangles);
    else if (range.topology == kPrimitiveQuads)
    {
        // Only complete quads; trailing indices are left out.
        for (uint32_t q = 0; q + 4 <= range.indexCount; q += 4)
        {
            const uint16_t* quad = copy.data() + q;
            // A quad 4, 5, 6, 7 becomes the triangles 4, 5, 6 and 4, 6, 7, which share a diagonal
            // and keep the winding.
            triangles.insert(triangles.end(), {quad[0], quad[1], quad[2], quad[0], quad[2], quad[3]});
        }
    }
}

bool Mesh::SetTriangles(const int32_t* indices, uint32_t count, uint32_t submesh, int topology)
{
    return SetIndices(indices, count, submesh, topology, kSetIndicesDirtyCollision);
}

// Makes all checks first, so a false return leaves the geometry as it was. Then it resizes the
// sub-mesh's stretch of the index buffer in place, moves the ranges behind it, writes the indices
// and refreshes the vertex range and box. With kSetIndicesResizeOnly the source is not read and
// may be null.
bool Mesh::SetIndices(const void* indices, uint32_t count, uint32_t submesh, int topology, uint32_t options)
{
    WaitForPendingFence();
    const bool resizeOnly = (options & kSetIndicesResizeOnly) != 0;
    const bool source16 = (options & kSetIndices16Bit) != 0;
    if (!indices && count != 0 && !resizeOnly)
    {
        LogIndexError("failed setting triangles. triangles is NULL");
        return false;
    }
    if (submesh >= m_SubMeshes.size())
    {
        LogIndexError("Failed setting triangles. Submesh index is out of bounds.");
        return false;
    }
    if (topology == kPrimitiveTriangles && count % 3 != 0)
    {
        LogIndexError("Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.");
        return false;
    }
    const auto indexAt = [&](uint32_t i) -> uint32_t {
        return source16 ? static_cast<const uint16_t*>(indices)[i] : static_cast<const uint32_t*>(indices)[i];
    };
    if (!resizeOnly)
    {
        const uint32_t vertexCount = m_VertexData.GetVertexCount();
        for (uint32_t i = 0; i < count; ++i)
        {
            // Values are compared as unsigned, so a negative index given to SetTriangles, such as
            // -1, turns into 4294967295 and is refused here too.
            if (indexAt(i) >= vertexCount)
            {
                LogIndexError("Failed setting triangles. Some indices are referencing out of bounds vertices.");
                return false;
            }
        }
    }

    SubMesh& range = m_SubMeshes[submesh];
    // A range that no longer lies in the buffer (damaged data) starts at its end.
    const size_t first = std::min<size_t>(range.firstByte & ~1u, m_IndexBuffer.size());
    const size_t oldBytes = std::min<size_t>(size_t(range.indexCount) * 2, m_IndexBuffer.size() - first);
    const size_t newBytes = size_t(count) * 2;
    // With first at 0, going from 6 to 3 indices erases bytes 6 to 11; going from 3 to 6 inserts 6
    // zero bytes after byte 5, in front of the next sub-mesh's indices.
    if (newBytes < oldBytes)
        m_IndexBuffer.erase(m_IndexBuffer.begin() + first + newBytes, m_IndexBuffer.begin() + first + oldBytes);
    else if (newBytes > oldBytes)
        m_IndexBuffer.insert(m_IndexBuffer.begin() + first + oldBytes, newBytes - oldBytes, uint8_t(0));
    range.firstByte = uint32_t(first);
    range.indexCount = count;
    range.topology = topology;
    // Later ranges are laid back to back in sub-mesh order. If sub-mesh 0 shrinks from 12 to 6
    // bytes, sub-mesh 1 moves from byte 12 to byte 6 and the rest follow.
    for (size_t s = submesh + 1; s < m_SubMeshes.size(); ++s)
        m_SubMeshes[s].firstByte = m_SubMeshes[s - 1].firstByte + 2 * m_SubMeshes[s - 1].indexCount;

    if (!resizeOnly)
    {
        // Taken after the resize, since an insertion can reallocate the buffer.
        uint8_t* destination = m_IndexBuffer.data() + first;
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint16_t index = uint16_t(indexAt(i));
            std::memcpy(destination + size_t(i) * 2, &index, 2);
        }
    }

    if (options & kSetIndicesWholeMeshRange)
    {
        SubMesh& whole = m_SubMeshes[0];
        whole.firstVertex = 0;
        whole.vertexCount = m_VertexData.GetVertexCount();
        whole.localAABB = m_LocalAABB;
    }
    else
    {
        UpdateSubMeshVertexRange(submesh);
        if ((options & kSetIndicesNoBounds) == 0)
        {
            const StrideIterator<Vector3f> positions = m_VertexData.MakeVector3Iterator(kShaderChannelVertex);
            MinMaxAABB box = MinMaxAABB::Empty();
            // Indices are read back from the buffer because the source may be null when only
            // resizing. The test against the vertex count serves that case too, as the earlier
            // check was skipped.
            const uint8_t* bytes = m_IndexBuffer.data() + first;
            for (uint32_t i = 0; i < count && positions.pointer; ++i)
            {
                uint16_t index;
                std::memcpy(&index, bytes + size_t(i) * 2, 2);
                if (index < m_VertexData.GetVertexCount())
                    box.Encapsulate(positions[index]);
            }
            // Without indices or positions the box was never extended, so a zero box is stored
            // instead.
            range.localAABB = count == 0 || !positions.pointer ? AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0))
                                                               : AABB(box.GetCenter(), box.GetExtent());
            NotifyBoundsChanged();
        }
    }
    if (options & kSetIndicesDirtyCollision)
        m_CollisionMesh.MarkDirty();
    SetChannelsDirty(0, true);
    return true;
}
