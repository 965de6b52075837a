#pragma once
// Game.MeshMerger: merges source meshes (each with one sub-mesh and a
// placement matrix) into one new mesh of a single sub-mesh. Every merged
// mesh has all six channels (positions, normals, tangents, two UV sets,
// colours); a source lacking one leaves zeros in its vertex range. Normals
// and tangents go through the inverse transpose of the placement and come
// out unit length (a tangent keeps its w); positions are divided by the
// placement's w. Asked for a strip, the merge joins the sources' strips with
// degenerate triangles, and falls back to one triangle list for all sources
// as soon as one live source has no strip of its sub-mesh.
//
// Counted before copied: each destination array is allocated once at its
// final size. The merge does not check the vertex total: the engine refuses
// a mesh of more than 65535 vertices with its own message.
//
// Thread: main thread only.

#include "Game/SceneUtilities/MeshMerging/MeshMergeEntry.h"

namespace Game
{
using namespace Aotrun;

class MeshMerger : public System::Object
{
    KELTO_MANAGED_CLASS(MeshMerger, System::Object)

    // The name of every merged mesh.
    static constexpr const char* MergedMeshName = "Merged Mesh";
    // The class name merged meshes are drawn by (no script type of its own).
    static constexpr const char* MeshRendererClass = "MeshRenderer";

    // Never null; entries are used in array order (a null array is none).
    KELTO_METHOD(public_static, Ref<KeltoEngine::Mesh>, Merge, (Ref<Array<MeshMergeEntry>> entries, bool asStrip));

private:
    // Each writes element offset + i of destination for every element i of
    // source, then advances offset by count (the source's vertex count, so
    // a missing channel keeps the next source in place).
    static void TransformPositions(int32_t count, const Ref<Array<KeltoEngine::Vector3>>& source,
                                   const Ref<Array<KeltoEngine::Vector3>>& destination, int32_t& offset,
                                   const KeltoEngine::Matrix4x4& matrix);
    static void TransformNormals(int32_t count, const Ref<Array<KeltoEngine::Vector3>>& source,
                                 const Ref<Array<KeltoEngine::Vector3>>& destination, int32_t& offset,
                                 const KeltoEngine::Matrix4x4& matrix);
    static void TransformTangents(int32_t count, const Ref<Array<KeltoEngine::Vector4>>& source,
                                  const Ref<Array<KeltoEngine::Vector4>>& destination, int32_t& offset,
                                  const KeltoEngine::Matrix4x4& matrix);
    static void AppendUVs(int32_t count, const Ref<Array<KeltoEngine::Vector2>>& source,
                          const Ref<Array<KeltoEngine::Vector2>>& destination, int32_t& offset);
    static void AppendColours(int32_t count, const Ref<Array<KeltoEngine::Color>>& source,
                              const Ref<Array<KeltoEngine::Color>>& destination, int32_t& offset);
};
} // namespace Game
