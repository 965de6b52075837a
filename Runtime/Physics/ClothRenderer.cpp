/*
 * Draws a cloth by pulling data from the InteractiveCloth when Render runs. A nonzero reported
 * vertex count means that new simulation data waits: Render then calls UpdateClothData, which
 * absorbs it, zeroes the count and recomputes m_Bounds, and UploadVertices, which refills the
 * buffer. AwakeAfterLoad has to run first with a graphics device, since it creates the buffer that
 * Render and UploadVertices need. m_UploadedChannels remembers what the buffer holds, so an
 * unchanged cloth can be redrawn without an upload. The visibility callbacks work apart from this
 * path, through the cloth's pause count.
 */
#include "Runtime/Physics/ClothRenderer.h"

#include "Runtime/Physics/InteractiveCloth.h"

#include "Runtime/Shaders/CustomPropertyBlock.h"

#include "Runtime/GraphicsDevice/ChannelBindings.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/VBO.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/AABBUtility.h"
#include "Runtime/Core/Math/MinMaxAABB.h"

#include <algorithm>
#include <cstring>

namespace
{
// Rows are indexed by channel bit number. The size is what a channel adds to the stride, so it has
// to equal the byte count UploadVertices copies for that channel: three floats take 12 bytes, a
// four-byte colour takes 4.
struct ChannelFormat
{
    uint8_t format;
    uint8_t dimension;
    uint8_t size;
};
// Default format, dimension and size per vertex channel.
constexpr ChannelFormat kChannelFormats[kShaderChannelCount] = {
    {kChannelFormatFloat, 3, 12}, {kChannelFormatFloat, 3, 12}, {kChannelFormatColor, 4, 4},
    {kChannelFormatFloat, 2, 8},  {kChannelFormatFloat, 2, 8},  {kChannelFormatFloat, 4, 16},
};
} // namespace

KELTO_IMPLEMENT_OBJECT(ClothRenderer)

ClothRenderer::ClothRenderer(MemLabel label, ObjectCreationMode mode) : Renderer(kRendererCloth, label, mode) {}

ClothRenderer::~ClothRenderer()
{
    // When the device is already gone there is nothing to hand the buffer back to, and the pointer
    // is just dropped.
    if (m_VBO)
        if (GfxDevice* device = GetGfxDeviceNoCheck())
            device->DeleteVBO(m_VBO);
    m_VBO = nullptr;
}

template<class TransferFunction>
void ClothRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_PauseWhenNotVisible, "m_PauseWhenNotVisible");
}

void ClothRenderer::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_PauseWhenNotVisible = true;
}

void ClothRenderer::AwakeAfterLoad(AwakeMode mode)
{
    Super::AwakeAfterLoad(mode);
    GfxDevice* device = GetGfxDeviceNoCheck();
    if (!device)
        return;
    if (m_VBO)
        device->DeleteVBO(m_VBO);
    m_VBO = device->CreateVBO();
    if (m_VBO)
    {
        m_VBO->SetStreamMode(0, kStreamModeDynamic);
        m_VBO->SetDynamicIndices(true);
    }
    // The new buffer holds no vertices yet, so clearing the mask makes the next Render that asks
    // for a channel upload again.
    m_UploadedChannels = 0;
}

Kelto::InteractiveCloth* ClothRenderer::GetCloth()
{
    Kelto::GameObject* gameObject = GetGameObjectPtr();
    auto* cloth = gameObject ? gameObject->QueryComponent<Kelto::InteractiveCloth>() : nullptr;
    // The flag limits the log to one message, since drawing and visibility changes look the cloth
    // up again and again. Without a game object the result is null and nothing is logged.
    if (!cloth && gameObject && !m_ReportedMissingCloth)
    {
        m_ReportedMissingCloth = true;
        ErrorStringObject("ClothRenderer requires an InteractiveCloth component on the same game object",
                          GetInstanceID());
    }
    return cloth;
}

void ClothRenderer::UpdateClothData()
{
    Kelto::InteractiveCloth* cloth = GetCloth();
    if (!cloth)
        return;
    cloth->AbsorbNewVertices();
    // Render takes a nonzero count as new data, so without this reset each draw would absorb and
    // upload again.
    cloth->SetReportedVertexCount(0);
    RecomputeBounds();
}

void ClothRenderer::RecomputeBounds()
{
    Kelto::InteractiveCloth* cloth = GetCloth();
    const uint32_t count = cloth ? cloth->GetVertexCount() : 0;
    const std::vector<Vector3f>* positions = cloth ? &cloth->GetRendererPositions() : nullptr;
    // A missing or empty cloth gets a zero-size box at the origin.
    if (count != 0 && positions && !positions->empty())
    {
        // The renderer's own positions follow the simulation ones when there
        // are render arrays; the simulated ones bound them both.
        const std::vector<Vector3f>& simulated = cloth->GetPositions();
        MinMaxAABB box;
        box.Init();
        const Vector3f& first = (*positions)[0];
        // Starting from one renderer position gives the box a real point even if the simulated
        // array is empty.
        box.Encapsulate(first);
        for (uint32_t i = 0; i < count && i < simulated.size(); ++i)
            box.Encapsulate(simulated[i]);
        m_Bounds = AABB(box);
    }
    else
        m_Bounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    MarkSceneNodeDirty();
    m_ClothBoundsDirty = false;
}

void ClothRenderer::UploadVertices(uint32_t requestedChannels)
{
    Kelto::InteractiveCloth* cloth = GetCloth();
    if (!cloth || !m_VBO)
        return;
    const std::vector<Vector3f>& positions = cloth->GetRendererPositions();
    const std::vector<Vector3f>& normals = cloth->GetRendererNormals();
    const size_t n = positions.size();
    std::vector<Color32>& colors = cloth->GetColors();
    // The reference is to the cloth's own array, so this resize changes the cloth: added entries
    // are white, and those already there keep their colour.
    if (colors.size() != n)
        colors.resize(n, Color32(255, 255, 255, 255));
    // Colours were just sized to n, and the copy loop tests the index for normals. The optional
    // arrays count only with exactly n entries, because the loop indexes them without a check.
    uint32_t available = kClothChannelPosition | kClothChannelNormal | kClothChannelColor;
    if (cloth->GetUV0().size() == n)
        available |= kClothChannelTexCoord0;
    if (cloth->GetUV1().size() == n)
        available |= kClothChannelTexCoord1;
    if (cloth->GetTangents().size() == n)
        available |= kClothChannelTangent;
    const uint32_t channels = requestedChannels & available;

    VertexBufferData data;
    uint32_t stride = 0;
    // Offsets are packed in ascending bit order. For position, normal and first texture coordinate
    // (mask 11) they are 0, 12 and 24, and the stride ends at 32.
    for (int c = 0; c < int(kShaderChannelCount); ++c)
    {
        if (!(channels & (1u << c)))
            continue;
        data.channels[c] = ChannelInfo{0, uint8_t(stride), kChannelFormats[c].format, kChannelFormats[c].dimension};
        stride += kChannelFormats[c].size;
    }
    const uint32_t count = std::min<uint32_t>(cloth->GetRenderVertexCount(), uint32_t(n));
    data.streams[0].channelMask = channels;
    data.streams[0].stride = uint8_t(stride);
    data.vertexCount = count;
    data.bufferSize = stride * count;
    m_VBO->SetStreamMode(0, kStreamModeWritePersist);
    m_VBO->SetVertexData(data);
    MappedStream mapped;
    if (count && stride && m_VBO->MapVertexStream(mapped, 0))
    {
        uint8_t* out = static_cast<uint8_t*>(mapped.pointer);
        for (uint32_t i = 0; i < count; ++i)
        {
            auto put = [&out](const void* value, size_t size) {
                std::memcpy(out, value, size);
                out += size;
            };
            // These writes must follow the same ascending order as the offsets above, since out
            // moves on only by what was written before.
            if (channels & kClothChannelPosition)
                put(&positions[i], 12);
            if (channels & kClothChannelNormal)
                put(i < normals.size() ? &normals[i] : &positions[i], 12);
            if (channels & kClothChannelColor)
                put(&colors[i], 4);
            if (channels & kClothChannelTexCoord0)
                put(&cloth->GetUV0()[i], 8);
            if (channels & kClothChannelTexCoord1)
                put(&cloth->GetUV1()[i], 8);
            if (channels & kClothChannelTangent)
                put(&cloth->GetTangents()[i], 16);
        }
        m_VBO->UnmapVertexStream(0);
    }
    // Replaces the old mask instead of adding to it, because the buffer was laid out anew with
    // just these channels.
    m_UploadedChannels = channels;
    IndexBufferData indices;
    indices.indices = cloth->GetRendererIndices().data();
    indices.count = std::min<uint32_t>(cloth->GetRenderIndexCount(), uint32_t(cloth->GetRendererIndices().size()));
    indices.topologyMask = 1u << kPrimitiveTriangles;
    m_VBO->SetIndexData(indices);
}

void ClothRenderer::Render(int, const ChannelBindings& channels)
{
    Kelto::InteractiveCloth* cloth = GetCloth();
    if (!cloth || !m_VBO)
        return;
    // A cloth with no vertices still goes on while a count is reported, because the waiting data
    // is taken in further down.
    if (cloth->GetVertexCount() == 0 && cloth->GetReportedVertexCount() == 0)
        return;
    const uint32_t requested = channels.sourceMask;
    // With position and normal uploaded (3), a request for 11 leaves bit 8 and forces an upload,
    // while a request for 1 leaves 0 and can reuse the buffer.
    const bool upload = (requested & ~m_UploadedChannels) != 0 || cloth->GetReportedVertexCount() != 0 ||
                        m_VBO->VertexDataLost();
    if (upload)
    {
        // This comes before the upload so that the copy sees the newly absorbed vertices.
        if (cloth->GetReportedVertexCount() != 0)
            UpdateClothData();
        UploadVertices(requested);
    }
    if (m_CustomProperties)
        GetGfxDevice().SetMaterialProperties(m_CustomProperties->GetView());
    m_VBO->Draw(channels, 0, cloth->GetTriangleIndexCount(), kPrimitiveTriangles, 0, cloth->GetRenderVertexCount());
}

void ClothRenderer::UpdateTransformInfo()
{
    TransformInfo& info = m_TransformInfo;
    info.worldMatrix.SetIdentity();
    info.invScale = 1.0f;
    info.transformType = 0;
    // The flag starts true, so the first query does not hand out the initial zero-size box.
    // Without a cloth UpdateClothData returns before the flag is cleared, and the next call tries
    // again.
    if (m_ClothBoundsDirty)
        UpdateClothData();
    info.worldAABB = m_Bounds;
    Kelto::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject ? gameObject->GetTransform() : nullptr;
    if (transform)
        TransformAABB(m_Bounds, transform->GetWorldToLocalMatrixNoScale(), info.localAABB);
    else
        info.localAABB = m_Bounds;
}

// Gives back the one pause that BecameInvisible took. It does not look at m_PauseWhenNotVisible,
// so a cloth paused before the setting was turned off still resumes.
void ClothRenderer::BecameVisible()
{
    Super::BecameVisible();
    if (!m_PausedByInvisibility)
        return;
    m_PausedByInvisibility = false;
    if (Kelto::InteractiveCloth* cloth = GetCloth())
        cloth->ChangePauseCount(-1);
}

void ClothRenderer::BecameInvisible()
{
    Super::BecameInvisible();
    if (!m_PauseWhenNotVisible || m_PausedByInvisibility)
        return;
    Kelto::InteractiveCloth* cloth = GetCloth();
    if (!cloth)
        return;
    // Set only once a cloth was found, so that each +1 is matched by one -1. A repeated call while
    // hidden stops at the test above and adds no second pause.
    m_PausedByInvisibility = true;
    cloth->ChangePauseCount(1);
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(ClothRenderer)
