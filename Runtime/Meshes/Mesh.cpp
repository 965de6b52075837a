/*
 * Keeps a mesh's CPU-side vertex and index data, its sub-mesh ranges, boxes and skin caches
 * consistent, and tells dependants when they change. Edits that resize or replace data wait for
 * the pending device fence, change the data, then go through SetChannelsDirty, which raises the
 * dirty flags, drops derived data and messages the object users. Bounds changes take a separate
 * path that also reaches the intermediate users. Loading ends in AwakeAfterLoad, which fits the
 * vertex formats to the device, uploads, and may then free the CPU copies. Sub-mesh indices are
 * read through GetSubMeshIndexPointer, which checks the range before any index is touched.
 */
#include "Runtime/Meshes/Mesh.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GfxDeviceStats.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/VBO.h"

#include "Runtime/Objects/MessageHandlerTable.h"
#include "Runtime/Objects/MessageIdentifiers.h"

#include "Runtime/Core/Geometry/IndexPool.h"
#include "Runtime/Core/Math/Color32.h"
#include "Runtime/Core/Math/Matrix3x3f.h"
#include "Runtime/Core/Memory/Memory.h"

#include <algorithm>
#include <cstring>

KELTO_IMPLEMENT_OBJECT(Mesh)

namespace
{
// Identifiers of live meshes: 1 up, the last freed reused first.
IndexPool* s_MeshIDPool = nullptr;

// An index read from a sub-mesh range (little-endian 16-bit).
inline uint16_t ReadIndex(const uint8_t* bytes, size_t index)
{
    // Copied bytewise because the buffer holds plain bytes and a range's start need not be
    // 2-aligned. Index 3 comes from bytes 6 and 7 of the range.
    uint16_t value;
    std::memcpy(&value, bytes + index * 2, sizeof(value));
    return value;
}

// The empty flag matters because a box that has encapsulated nothing has no meaningful centre or
// extent; such a box becomes a zero box at the origin.
AABB BoxOf(const MinMaxAABB& box, bool empty)
{
    return empty ? AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)) : AABB(box.GetCenter(), box.GetExtent());
}
} // namespace

Mesh::Mesh(MemLabel label, ObjectCreationMode mode) : NamedObject(label, mode)
{
    m_SubMeshes.resize(1);
    m_CollisionMesh.Clear();
}

Mesh::~Mesh()
{
    // The call is qualified since virtual dispatch no longer reaches derived classes in a
    // destructor. The flag keeps a mesh already cleaned up from notifying its users twice.
    if (!m_CleanedUp)
        Mesh::CleanupBeforeDestroy();
    // Nodes belong to the users, so they must be unlinked before the list heads in this mesh
    // disappear.
    m_ObjectUsers.UnlinkAll();
    m_IntermediateUsers.UnlinkAll();
}

void Mesh::InitializeClass()
{
    // Safe to repeat: an existing pool is kept, which lets AwakeAfterLoad call this before every
    // first allocation.
    if (!s_MeshIDPool)
        s_MeshIDPool = KELTO_NEW(IndexPool, kMemDefault)();
}

void Mesh::CleanupClass()
{
    KELTO_DELETE(s_MeshIDPool, kMemDefault);
    // The null pointer tells meshes destroyed later that there is no pool to return their
    // identifier to.
    s_MeshIDPool = nullptr;
}

bool Mesh::CleanupBeforeDestroy()
{
    m_CleanedUp = true;
    // The device may still be reading this mesh's data, so the wait comes before anything is
    // released.
    WaitForPendingFence();
    MessageData data = MessageData::ForObject(this, ClassID::Mesh);
    for (ListNode<Object>* node = m_ObjectUsers.First(); node != m_ObjectUsers.End();)
    {
        // Taken before the message goes out, because the receiver may unlink its own node while
        // handling it.
        ListNode<Object>* next = node->next;
        SendMessageToObject(*node->owner, kOnDidModifyMeshDelete, data);
        node = next;
    }
    m_IntermediateUsers.NotifyAll(MeshUserList::kDeleted);
    m_CollisionMesh.Release();
    if (m_VBO)
    {
        // At shutdown the device can be gone before the mesh, hence the lookup that tolerates a
        // missing one.
        if (GfxDevice* device = GetGfxDeviceNoCheck())
            device->DeleteVBO(m_VBO);
        m_VBO = nullptr;
    }
    if (m_InternalMeshID != 0 && s_MeshIDPool)
        s_MeshIDPool->Release(m_InternalMeshID);
    m_InternalMeshID = 0;
    return true;
}

const VertexStreamsLayout& Mesh::GetStreamsLayout() const
{
    // Either skin or blend-shape channels alone select the skinned layout. Changing them can
    // therefore change the layout the next short ResizeVertices call asks for.
    return !m_Skin.empty() || !m_Shapes.channels.empty() ? SkinnedVertexStreamsLayout : DefaultVertexStreamsLayout;
}

const VertexChannelsLayout& Mesh::GetChannelsLayout() const
{
    // Both compressed layouts depend on half-float support. Without it, or with a mode other than
    // 1 or 2, the default layout is used.
    if (g_GraphicsCaps.hasVertexHalfFloat)
    {
        if (m_StreamCompression == 1)
            return HalfVertexChannelsLayout;
        if (m_StreamCompression == 2)
            return ByteVertexChannelsLayout;
    }
    return DefaultVertexChannelsLayout;
}

uint32_t Mesh::ResizeVertices(uint32_t count, uint32_t channels, const VertexStreamsLayout& streams,
                              const VertexChannelsLayout& layout)
{
    // Read before the resize, since the result is the difference between the two masks: old 0011
    // and new 0111 return 0100.
    const uint32_t oldChannels = m_VertexData.GetChannelMask();
    // Storage is rebuilt if the count, channels, stream split or formats differ. A call that
    // matches on all four neither waits for the fence nor touches the data.
    if (count != m_VertexData.GetVertexCount() || channels != oldChannels || !m_VertexData.HasStreamMasksWithin(streams) ||
        !m_VertexData.HasChannelFormats(layout))
    {
        WaitForPendingFence();
        m_VertexData.Resize(count, channels, streams, layout);
        // A skin holds one influence per vertex, so it follows the vertex count; added vertices
        // get a value-initialised influence.
        if (!m_Skin.empty())
            m_Skin.resize(count, BoneInfluence{});
    }
    return m_VertexData.GetChannelMask() & ~oldChannels;
}

uint32_t Mesh::ResizeVertices(uint32_t count, uint32_t channels)
{
    return ResizeVertices(count, channels, GetStreamsLayout(), GetChannelsLayout());
}

void Mesh::InitChannelsToDefault(uint32_t first, uint32_t count, uint32_t channels)
{
    const uint32_t vertexCount = m_VertexData.GetVertexCount();
    if (first >= vertexCount)
        return;
    // Clamping against the remainder avoids overflow in first + count. With 100 vertices, first 90
    // and count 0xFFFFFFFF, ten vertices are written.
    count = std::min(count, vertexCount - first);
    static const uint8_t kWhite[4] = {255, 255, 255, 255};
    static const uint8_t kZero[16] = {};
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if ((channels & (1u << c)) == 0 || !m_VertexData.HasChannel(c))
            continue;
        size_t stride = 0;
        uint8_t* begin = m_VertexData.GetChannelPointer(c, stride);
        const ChannelInfo& info = m_VertexData.GetChannel(c);
        // Never more than the channel's own bytes, whatever its format.
        const size_t size = std::min<size_t>(GetChannelFormatSize(info.format) * info.dimension, 16);
        size_t uvStride = 0;
        const uint8_t* uv0 = c == kShaderChannelTexCoord1 ? m_VertexData.GetChannelPointer(kShaderChannelTexCoord0, uvStride)
                                                          : nullptr;
        const ChannelInfo& uv0Info = m_VertexData.GetChannel(kShaderChannelTexCoord0);
        const size_t uvSize = std::min<size_t>(GetChannelFormatSize(uv0Info.format) * uv0Info.dimension, size);
        // Raw bytes can be copied from uv0 only if both channels store the same component format;
        // otherwise, or without uv0, uv1 becomes zero.
        const bool sameUvFormat = uv0 && uv0Info.format == info.format;
        for (uint32_t v = first; v < first + count; ++v)
        {
            uint8_t* element = begin + size_t(v) * stride;
            if (c == kShaderChannelColor)
                std::memcpy(element, kWhite, std::min<size_t>(size, 4));
            else if (sameUvFormat)
            {
                // Zeroed first because uv0 may have fewer components. If uv1 has four floats and
                // uv0 two, the copy fills 8 bytes and the other 8 stay zero.
                std::memcpy(element, kZero, size);
                std::memcpy(element, uv0 + size_t(v) * uvStride, uvSize);
            }
            else
                std::memcpy(element, kZero, size);
        }
    }
}

void Mesh::SetChannelsDirty(uint32_t changedChannels, bool indicesChanged)
{
    // The flags are only ever raised here, so several edits before an upload add up.
    m_VerticesDirty |= changedChannels != 0;
    m_IndicesDirty |= indicesChanged;
    // Collision data and bone boxes are derived from geometry. A change to normals, colours or uvs
    // alone leaves them valid and avoids an expensive rebuild.
    if ((changedChannels & (1u << kShaderChannelVertex)) || indicesChanged)
    {
        m_CollisionMesh.MarkDirty();
        m_CachedBonesAABB.clear();
    }
    SendMessageToUsers(kOnDidModifyMesh);
}

void Mesh::SendMessageToUsers(const MessageIdentifier& message)
{
    MessageData data;
    // The mesh is attached only for messages declared to carry one; others go out with empty data.
    if (message.parameterType == ClassID::Mesh)
        data = MessageData::ForObject(this, ClassID::Mesh);
    for (ListNode<Object>* node = m_ObjectUsers.First(); node != m_ObjectUsers.End();)
    {
        ListNode<Object>* next = node->next;
        SendMessageToObject(*node->owner, message, data);
        node = next;
    }
}

void Mesh::NotifyBoundsChanged()
{
    SendMessageToUsers(kOnDidModifyMeshBounds);
    m_IntermediateUsers.NotifyAll(MeshUserList::kChanged);
}

// Computes the whole box from every vertex, indexed or not, and each sub-mesh box from the
// vertices its indices reach. Both need CPU positions; without them the boxes become zero.
void Mesh::RecalculateBounds()
{
    const uint32_t vertexCount = m_VertexData.GetVertexCount();
    const StrideIterator<Vector3f> positions = m_VertexData.MakeVector3Iterator(kShaderChannelVertex);
    MinMaxAABB box = MinMaxAABB::Empty();
    if (positions.pointer)
    {
        for (uint32_t v = 0; v < vertexCount; ++v)
            box.Encapsulate(positions[v]);
        for (const BlendShapeVertex& shape : m_Shapes.vertices)
        {
            // Blend-shape entries are offsets from their base vertex, so the box also covers each
            // target position: base (1,0,0) with offset (0,2,0) adds (1,2,0). These targets widen
            // the mesh box but not the sub-mesh boxes.
            if (shape.index < vertexCount)
                box.Encapsulate(positions[shape.index] + shape.vertex);
        }
    }
    m_LocalAABB = BoxOf(box, vertexCount == 0 || !positions.pointer);

    for (uint32_t s = 0; s < m_SubMeshes.size(); ++s)
    {
        SubMesh& submesh = m_SubMeshes[s];
        const uint16_t* indices = GetSubMeshIndexPointer(s);
        MinMaxAABB subBox = MinMaxAABB::Empty();
        bool any = false;
        if (indices && positions.pointer)
        {
            const uint8_t* bytes = reinterpret_cast<const uint8_t*>(indices);
            for (uint32_t i = 0; i < submesh.indexCount; ++i)
            {
                const uint16_t index = ReadIndex(bytes, i);
                // Indices past the vertex data are skipped rather than read. If none remain, the
                // sub-mesh gets a zero box.
                if (index < vertexCount)
                {
                    subBox.Encapsulate(positions[index]);
                    any = true;
                }
            }
        }
        submesh.localAABB = BoxOf(subBox, !any);
    }
    NotifyBoundsChanged();
}

void Mesh::SetBounds(const AABB& bounds)
{
    // Taken as given; the sub-mesh boxes keep their values.
    m_LocalAABB = bounds;
    NotifyBoundsChanged();
}

int Mesh::GetPrimitiveCount() const
{
    int count = 0;
    // The leading :: picks the free function, which the member of the same name would otherwise
    // hide.
    for (const SubMesh& submesh : m_SubMeshes)
        count += ::GetPrimitiveCount(int(submesh.indexCount), submesh.topology);
    return count;
}

const uint16_t* Mesh::GetSubMeshIndexPointer(uint32_t submesh) const
{
    if (submesh >= m_SubMeshes.size() || m_IndexBuffer.empty())
        return nullptr;
    const SubMesh& range = m_SubMeshes[submesh];
    // The sum is 64-bit because indexCount * 2 could wrap in 32 bits and pass. In a 12-byte
    // buffer, a start of 6 with 3 indices ends at 12 and fits; 4 indices end at 14 and give null.
    // A range starting at the very end gives null even when it is empty.
    if (range.firstByte >= m_IndexBuffer.size() ||
        uint64_t(range.firstByte) + uint64_t(range.indexCount) * 2 > m_IndexBuffer.size())
        return nullptr;
    return reinterpret_cast<const uint16_t*>(m_IndexBuffer.data() + range.firstByte);
}

void Mesh::SetSubMeshCount(uint32_t count, bool recalculateBounds)
{
    WaitForPendingFence();
    const uint32_t current = uint32_t(m_SubMeshes.size());
    const size_t indexBytes = m_IndexBuffer.size();
    if (count == 0)
    {
        m_IndexBuffer.clear();
        m_SubMeshes.clear();
    }
    else if (count < current)
    {
        // Cuts the buffer where the first removed sub-mesh begins, which relies on ranges lying in
        // sub-mesh order. With starts 0, 12 and 30, a count of 1 keeps 12 bytes.
        m_IndexBuffer.resize(std::min<size_t>(m_SubMeshes[count].firstByte, m_IndexBuffer.size()));
        m_SubMeshes.resize(count);
    }
    else if (count > current)
    {
        SubMesh added;
        // New ranges start at the end of the current indices, so they overlap no existing one. The
        // buffer keeps its size, and growth therefore does not mark the indices dirty.
        added.firstByte = uint32_t(m_IndexBuffer.size());
        m_SubMeshes.resize(count, added);
        if (recalculateBounds)
            RecalculateBounds();
    }
    // Cut indices must not stay in the device buffer (nor keep it alive).
    if (m_IndexBuffer.size() != indexBytes)
        SetChannelsDirty(0, true);
}

void Mesh::UpdateSubMeshVertexRange(uint32_t submesh)
{
    // The caller must pass an existing sub-mesh, as the element is accessed before any range
    // check.
    SubMesh& range = m_SubMeshes[submesh];
    const uint16_t* indices = GetSubMeshIndexPointer(submesh);
    // Without this exit the loop would not run, and the starting values 0xFFFF and 0 would produce
    // a wrapped vertex count.
    if (!indices || range.indexCount == 0)
    {
        range.firstVertex = 0;
        range.vertexCount = 0;
        return;
    }
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(indices);
    uint32_t lowest = 0xFFFF, highest = 0;
    for (uint32_t i = 0; i < range.indexCount; ++i)
    {
        const uint32_t index = ReadIndex(bytes, i);
        lowest = std::min(lowest, index);
        highest = std::max(highest, index);
    }
    range.firstVertex = lowest;
    // Both ends are included: indices 4, 7 and 5 give first vertex 4 and count 4, although vertex
    // 6 is unused.
    range.vertexCount = highest - lowest + 1;
}

// Must run whenever the skin is replaced, since the reduced weights and bone limits are derived
// from it. Pointers obtained from GetBoneWeights end here.
void Mesh::ClearSkinCaches()
{
    m_CachedBonesAABB.clear();
    m_CachedSkin2 = {};
    m_CachedSkin1 = {};
    m_MaxBoneIndex = -1;
    m_HasNegativeBoneIndex = false;
}

void Mesh::Clear(bool keepVertexLayout)
{
    WaitForPendingFence();
    // Remembered because the vertex data may lose its channels below, while SetChannelsDirty must
    // still report those that were there.
    const uint32_t oldChannels = m_VertexData.GetChannelMask();
    m_SubMeshes.assign(1, SubMesh());
    m_Shapes.Clear();
    m_IndexBuffer.clear();
    if (m_VertexData.GetVertexCount() > 0)
    {
        if (keepVertexLayout)
            ResizeVertices(0, oldChannels);
        else
        {
            // Swapping hands the old storage to a local that frees it at the end of this block,
            // and leaves the mesh with no channels at all. The other branch keeps the channels
            // with zero vertices, ready for refilling.
            VertexData empty;
            m_VertexData.Swap(empty);
        }
    }
    m_Skin = {};
    m_ColorsInDeviceOrder = false;
    ClearSkinCaches();
    SetChannelsDirty(oldChannels, true);
}

void Mesh::CopyTransformed(const Mesh& source, const Matrix4x4f& matrix)
{
    WaitForPendingFence();
    const VertexData& from = source.m_VertexData;
    const uint32_t count = from.GetVertexCount();
    const uint32_t channels = from.GetChannelMask();
    ResizeVertices(count, channels);

    const StrideIterator<Vector3f> sourcePositions = from.MakeVector3Iterator(kShaderChannelVertex);
    const StrideIterator<Vector3f> positions = m_VertexData.MakeVector3Iterator(kShaderChannelVertex);
    if (sourcePositions.pointer && positions.pointer)
    {
        for (uint32_t v = 0; v < count; ++v)
            positions[v] = matrix.MultiplyPoint3(sourcePositions[v]);
    }
    Matrix3x3f normalMatrix;
    normalMatrix.FromMatrix4x4(matrix);
    // The inverse transpose keeps normals perpendicular under uneven scale. Scaling x by 2 turns
    // the surface direction (1,-1,0) into (2,-1,0) and the normal (1,1,0) into (0.5,1,0), whose
    // dot product is still 0.
    normalMatrix.InvertTranspose();
    const auto transformNormal = [&](const Vector3f& normal) {
        const Vector3f n = normalMatrix.MultiplyVector3(normal);
        const float length = Magnitude(n);
        // A near-zero result becomes a zero vector, since dividing by its length would give huge
        // or invalid values.
        return length > 1e-5f ? n / length : Vector3f(0, 0, 0);
    };
    const StrideIterator<Vector3f> sourceNormals = from.MakeVector3Iterator(kShaderChannelNormal);
    const StrideIterator<Vector3f> normals = m_VertexData.MakeVector3Iterator(kShaderChannelNormal);
    // The iterators treat the bytes as floats, so both meshes must store them that way; packed
    // formats would be misread.
    const bool floatNormals = from.GetChannel(kShaderChannelNormal).format == kChannelFormatFloat &&
                              m_VertexData.GetChannel(kShaderChannelNormal).format == kChannelFormatFloat;
    if (sourceNormals.pointer && normals.pointer && floatNormals)
    {
        for (uint32_t v = 0; v < count; ++v)
            normals[v] = transformNormal(sourceNormals[v]);
    }
    const StrideIterator<Vector4f> sourceTangents = from.MakeVector4Iterator(kShaderChannelTangent);
    const StrideIterator<Vector4f> tangents = m_VertexData.MakeVector4Iterator(kShaderChannelTangent);
    const bool floatTangents = from.GetChannel(kShaderChannelTangent).format == kChannelFormatFloat &&
                               m_VertexData.GetChannel(kShaderChannelTangent).format == kChannelFormatFloat;
    if (sourceTangents.pointer && tangents.pointer && floatTangents)
    {
        for (uint32_t v = 0; v < count; ++v)
        {
            const Vector4f& t = sourceTangents[v];
            const Vector3f xyz = transformNormal(Vector3f(t.x, t.y, t.z));
            // The fourth component is not part of the direction and is carried over unchanged.
            tangents[v] = Vector4f(xyz, t.w);
        }
    }
    // Colours and uvs unchanged, whatever their formats.
    const uint32_t copied = channels & ((1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0) |
                                        (1u << kShaderChannelTexCoord1));
    // The mask limits the copy to channels present in both meshes, and missing storage on either
    // side skips it.
    if (from.GetDataPointer() && m_VertexData.GetDataPointer())
        CopyVertexChannels(count, copied & m_VertexData.GetChannelMask(), from.GetStreams(), from.GetChannels(),
                           from.GetDataPointer(), m_VertexData.GetStreams(), m_VertexData.GetChannels(),
                           m_VertexData.GetDataPointer());

    m_IndexBuffer = source.m_IndexBuffer;
    m_SubMeshes = source.m_SubMeshes;
    m_Skin = source.m_Skin;
    if (!m_Skin.empty())
        m_Skin.resize(count, BoneInfluence{});
    m_ColorsInDeviceOrder = source.m_ColorsInDeviceOrder;
    m_LocalAABB = source.m_LocalAABB;
    SetChannelsDirty(channels, true);
    ClearSkinCaches();
}

void Mesh::SetPendingFence(uint32_t fence)
{
    // One fence is held at a time; a later call replaces the earlier value. The separate flag
    // means that no fence number has to be reserved for "none".
    m_CurrentFence = fence;
    m_HasPendingFence = true;
}

void Mesh::WaitForPendingFence()
{
    if (!m_HasPendingFence)
        return;
    if (GfxDevice* device = GetGfxDeviceNoCheck())
        device->WaitOnCPUFence(m_CurrentFence);
    // Cleared after the wait, so further edits cost nothing until a new fence is set.
    m_HasPendingFence = false;
}

void Mesh::AwakeAfterLoad(AwakeMode mode)
{
    Super::AwakeAfterLoad(mode);
    m_CollisionMesh.AwakeAfterLoad(mode);
    // Loading may have replaced the skin, so values derived from the previous one are dropped.
    ClearSkinCaches();
    // Stored formats become this device's (half floats to floats without support).
    ResizeVertices(m_VertexData.GetVertexCount(), m_VertexData.GetChannelMask());
    m_ColorsInDeviceOrder = g_GraphicsCaps.needsToSwizzleVertexColors;
    // Comes after the resize so that the device buffer is built from formats the device supports.
    UploadAfterLoad();
    // Zero means no identifier yet, which works because the pool counts from 1. A mesh awakened
    // again keeps the one it has.
    if (m_InternalMeshID == 0)
    {
        InitializeClass();
        m_InternalMeshID = s_MeshIDPool->Allocate();
    }
}

void Mesh::AwakeAfterThreadedLoad()
{
    Super::AwakeAfterThreadedLoad();
    // Builds the collision shapes on the loading thread, from the data just read.
    m_CollisionMesh.CreateFromLoadedData(*this, uint32_t(m_MeshUsageFlags));
}

void Mesh::UploadAfterLoad()
{
    // Skinned meshes leave here without an upload, so their CPU copies also stay.
    if (!GetGfxDeviceNoCheck() || !m_Skin.empty())
        return;
    const uint32_t channels = m_VertexData.GetChannelMask();
    if (m_IsReadable)
    {
        CreateOrUpdateVBO(channels);
        return;
    }
    // Colours are requested even if the mesh has none, because once the CPU vertices are dropped
    // there is nothing left to add them to later.
    CreateOrUpdateVBO(channels | (m_KeepVertices ? 0u : (1u << kShaderChannelColor)));
    if (!m_VBO)
        return;
    // The CPU copy may go only if nobody asked to keep it and the buffer does not read from the
    // mesh's own memory.
    if (!m_KeepVertices && !m_VBO->ReadsMeshVertices())
    {
        m_VertexData.Deallocate();
        m_VBO->DropVertexCopy();
    }
    // Swapping with a temporary releases the memory, whereas clear() would keep the capacity.
    if (!m_KeepIndices && !m_VBO->ReadsMeshIndices())
        IndexContainer().swap(m_IndexBuffer);
}
