/*
 * Prepares scene renderers in place before a build writes them. CombineStaticMeshes first checks
 * every renderer and the vertex total, then gathers transformed vertices and shifted triangles
 * into arrays, creates the mesh, and only at the end points filters and renderers at it. That
 * order is what leaves the scene untouched on an error. BakeOcclusionData is separate and rewrites
 * only the settings' object list and occlusion data.
 */
#include "Tools/DataBuilder/StaticBatching.h"

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/MeshRenderer.h"

#include "Runtime/Rendering/SceneSettings.h"

#include "Platform/Occlusion/OcclusionRuntime.h"

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Matrix3x3f.h"
#include "Runtime/Core/Math/Vector2f.h"
#include "Runtime/Core/Math/Vector4f.h"

#include <algorithm>

namespace
{
// At this limit the highest vertex index is 65534, which fits in 16 bits.
const uint32_t kCombinedMeshMaxVertices = 65535;

// One renderer's input, gathered during the checks so the later steps need no further tests. The
// mesh pointer is the source mesh, noted before the filter is given the combined one.
struct CombinePart
{
    MeshRenderer* renderer;
    MeshFilter* filter;
    Mesh* mesh;
    Matrix4x4f toRoot;
};

uint32_t ChannelBit(int channel)
{
    return 1u << channel;
}
} // namespace

Mesh* CombineStaticMeshes(const std::vector<MeshRenderer*>& renderers, Transform* root, std::string& error)
{
    std::vector<CombinePart> parts;
    uint32_t vertexTotal = 0;
    // Starts with all bits set, and each mesh clears the channels it lacks. One mesh without
    // colours removes colours from the whole result.
    uint32_t shared = ~0u;
    const Matrix4x4f fromWorld = root ? root->GetWorldToLocalMatrix() : Matrix4x4f::Identity();
    for (MeshRenderer* renderer : renderers)
    {
        Kelto::GameObject* gameObject = renderer ? renderer->GetGameObjectPtr() : nullptr;
        MeshFilter* filter = gameObject ? gameObject->QueryComponent<MeshFilter>() : nullptr;
        Mesh* mesh = filter ? filter->GetSharedMesh().Dereference() : nullptr;
        Transform* transform = gameObject ? gameObject->GetTransform() : nullptr;
        if (!mesh || !transform)
        {
            error = "a static renderer without a game object, transform, mesh filter or mesh cannot be combined";
            return nullptr;
        }
        vertexTotal += mesh->GetVertexCount();
        shared &= mesh->GetAvailableChannels();
        // The right-hand matrix applies first: local to world, then world to root. With plain
        // translations, a vertex at x = 1 on a renderer at 5 under a root at 2 goes to 6, then 4.
        parts.push_back({renderer, filter, mesh, fromWorld * transform->GetLocalToWorldMatrix()});
    }
    if (vertexTotal > kCombinedMeshMaxVertices)
    {
        error = "the combined static mesh would have " + std::to_string(vertexTotal) + " vertices (at most " +
                std::to_string(kCombinedMeshMaxVertices) + ")";
        return nullptr;
    }

    std::vector<Vector3f> positions, normals;
    std::vector<Vector4f> tangents;
    std::vector<Vector2f> uvs[2];
    std::vector<ColorRGBA> colors;
    std::vector<std::vector<int32_t>> subMeshes;
    std::vector<std::vector<int>> slotSubMeshes;
    for (const CombinePart& part : parts)
    {
        const Mesh& mesh = *part.mesh;
        const uint32_t count = mesh.GetVertexCount();
        // Must be read before this part's positions are appended. After a first mesh of 24
        // vertices the base is 24, and index 3 of the second mesh becomes 27.
        const uint32_t base = uint32_t(positions.size());
        std::vector<Vector3f> source(count);
        mesh.GetVertices(source.data());
        for (const Vector3f& p : source)
            positions.push_back(part.toRoot.MultiplyPoint3(p));
        const VertexData& data = mesh.GetVertexData();
        // A channel is gathered for all parts or for none. Otherwise its array would be shorter
        // than the positions and its values would belong to the wrong vertices.
        if (shared & ChannelBit(kShaderChannelNormal))
        {
            // Normals take the inverse transpose, or a non-uniform scale
            // bends them away from the surface.
            Matrix3x3f normalMatrix;
            // For a scale of (2, 1, 1), normal (1, 1, 0) becomes (0.5, 1, 0) before normalizing,
            // still at right angles to the surface direction (1, -1, 0), which becomes (2, -1, 0).
            normalMatrix.FromMatrix4x4(part.toRoot);
            normalMatrix.InvertTranspose();
            const StrideIterator<Vector3f> sourceNormals = data.MakeVector3Iterator(kShaderChannelNormal);
            for (uint32_t i = 0; i < count; ++i)
                normals.push_back(Normalize(normalMatrix.MultiplyVector3(sourceNormals[i])));
        }
        if (shared & ChannelBit(kShaderChannelTangent))
        {
            const StrideIterator<Vector4f> sourceTangents = data.MakeVector4Iterator(kShaderChannelTangent);
            for (uint32_t i = 0; i < count; ++i)
            {
                const Vector4f t = sourceTangents[i];
                // Tangents run along the surface, so they take the matrix itself and not the
                // inverse transpose. The w component is not part of the direction and is copied
                // unchanged.
                const Vector3f d = Normalize(part.toRoot.MultiplyVector3(Vector3f(t.x, t.y, t.z)));
                tangents.push_back(Vector4f(d.x, d.y, d.z, t.w));
            }
        }
        for (int set = 0; set < 2; ++set)
        {
            if (!(shared & ChannelBit(kShaderChannelTexCoord0 + set)))
                continue;
            // The old size is noted before growing, so the mesh writes its values straight behind
            // those of earlier parts.
            const size_t at = uvs[set].size();
            uvs[set].resize(at + count);
            mesh.GetUv(set, uvs[set].data() + at);
        }
        if (shared & ChannelBit(kShaderChannelColor))
        {
            const size_t at = colors.size();
            colors.resize(at + count);
            mesh.GetColors(colors.data() + at);
        }
        std::vector<int> slots;
        // A renderer without materials still counts as one slot, so its geometry is not lost.
        for (int slot = 0; slot < std::max(1, part.renderer->GetMaterialCount()); ++slot)
        {
            std::vector<int32_t> triangles;
            // An index past the end falls back to the last sub-mesh: with 3 sub-meshes, index 3
            // becomes 2. The inner max keeps the upper bound at 0 or more, as std::clamp needs
            // bounds in order. Slots that show the same sub-mesh each get their own copy of its
            // triangles.
            const int subMesh = std::clamp(part.renderer->GetSubsetIndex(slot), 0,
                                           std::max(0, int(mesh.GetSubMeshCount()) - 1));
            mesh.GetTriangles(triangles, uint32_t(subMesh));
            for (int32_t& index : triangles)
                index += int32_t(base);
            // The size before the push is the new sub-mesh's index: a first renderer with two
            // slots takes 0 and 1, the next starts at 2.
            slots.push_back(int(subMeshes.size()));
            subMeshes.push_back(std::move(triangles));
        }
        slotSubMeshes.push_back(std::move(slots));
    }

    // Created only after the last error return, so a failed call leaves no mesh behind.
    Mesh* combined = KELTO_NEW(Mesh, kMemBaseObject)(kMemBaseObject, kRegisterNow);
    Object::AssignRuntimeInstanceID(combined);
    combined->ResetToDefaults();
    combined->AwakeAfterLoad(kAwakePlain);
    combined->SetName("Combined Mesh (root scene)");
    combined->SetVertices(positions.data(), uint32_t(positions.size()));
    // Channels that were not shared have empty arrays and are not set.
    if (!normals.empty())
        combined->SetNormals(normals.data(), uint32_t(normals.size()));
    if (!tangents.empty())
        combined->SetTangents(tangents.data(), uint32_t(tangents.size()));
    for (int set = 0; set < 2; ++set)
    {
        if (!uvs[set].empty())
            combined->SetUv(set, uvs[set].data(), uint32_t(uvs[set].size()));
    }
    if (!colors.empty())
        combined->SetColors(colors.data(), uint32_t(colors.size()));
    // The count comes before the triangles, which are assigned by sub-mesh index.
    combined->SetSubMeshCount(uint32_t(subMeshes.size()), false);
    for (size_t s = 0; s < subMeshes.size(); ++s)
        combined->SetTriangles(subMeshes[s].data(), uint32_t(subMeshes[s].size()), uint32_t(s), kPrimitiveTriangles);

    // parts and slotSubMeshes were filled in the same order, one entry per renderer, so one index
    // serves both.
    for (size_t p = 0; p < parts.size(); ++p)
    {
        MeshRenderer& renderer = *parts[p].renderer;
        // The mesh first: a new mesh clears the remapping.
        parts[p].filter->SetSharedMesh(combined);
        renderer.SetMaterialCount(int(slotSubMeshes[p].size()));
        for (size_t slot = 0; slot < slotSubMeshes[p].size(); ++slot)
            renderer.SetSubsetIndex(int(slot), slotSubMeshes[p][slot]);
        renderer.SetStaticBatchRoot(PPtr<Transform>(root));
    }
    return combined;
}

void BakeOcclusionData(SceneSettings& settings, const std::vector<MeshRenderer*>& renderers)
{
    std::vector<int32_t> userIDs;
    std::vector<PPtr<Renderer>>& objects = settings.GetPVSObjectsArray();
    objects.clear();
    for (MeshRenderer* renderer : renderers)
    {
        // The list's size before the push is the position the renderer is about to take, so the
        // third one gets ID 2. The IDs are positions in this list, so changing its order
        // afterwards would make the baked data name other renderers.
        userIDs.push_back(int32_t(objects.size()));
        objects.push_back(PPtr<Renderer>(renderer));
    }
    const std::vector<uint8_t> bytes = WriteOcclusionData(userIDs, {});
    settings.SetOcclusionData(bytes.data(), bytes.size());
}
