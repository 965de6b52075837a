#pragma once
// Build-time scene preparation for the rendering core: static meshes combined
// into one static-batch mesh, and the occlusion data of a level.
//
// Main thread (objects are changed in place before the build writes them).

#include <string>
#include <vector>

class Mesh;
class MeshRenderer;
class SceneSettings;
class Transform;

// Combines the sub-meshes the renderers draw into one new mesh (positions,
// normals and tangents carried into root's space, or world space without a
// root; the other channels the meshes all share copied), one sub-mesh per
// material slot in renderer order. Each renderer's filter then shows the
// combined mesh, its material slots are remapped onto their sub-meshes and
// root becomes its static batch root. Null with error set (nothing changed)
// when a renderer has no mesh, no filter, or the result would pass 65535
// vertices. The caller owns the mesh (place it in a file of the build).
Mesh* CombineStaticMeshes(const std::vector<MeshRenderer*>& renderers, Transform* root, std::string& error);

// Occlusion data naming the renderers as the level's occlusion objects (user
// ID i = renderer i) and fills the settings' object list; no gates.
void BakeOcclusionData(SceneSettings& settings, const std::vector<MeshRenderer*>& renderers);
