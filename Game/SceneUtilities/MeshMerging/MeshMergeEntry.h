#pragma once
// Game.MeshMergeEntry: one source of a mesh merge: the mesh, the sub-mesh
// whose indices it brings, and the matrix placing the mesh's local space in
// the merged mesh's space. An entry always brings every vertex of its mesh;
// a null or destroyed mesh makes the whole entry count for nothing.

#include "ScriptingApi/Math/Matrix4x4.h"
#include "ScriptingApi/Rendering/Mesh.h"

namespace Game
{
using namespace Aotrun;

struct MeshMergeEntry
{
    KELTO_VALUE_STRUCT(MeshMergeEntry)
    KELTO_FIELD(public, Ref<KeltoEngine::Mesh>, sourceMesh);
    KELTO_FIELD(public, int32_t, sourceSubMesh);
    KELTO_FIELD(public, KeltoEngine::Matrix4x4, toTarget);
};
} // namespace Game
