#pragma once
// A decal projector at the origin (unit box, looking along +z) and its
// targets, for the decal tests.

#include "Game/SceneUtilities/MeshMerging/Tests/SceneMeshTestFixture.h"

#include "Game/SceneUtilities/Decals/DecalProjector.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Rendering/MeshFilter.h"

namespace SceneMeshTest
{
class DecalTestScene : public SceneMeshTest
{
protected:
    // Null entries stay null in targets.
    static Ref<Game::DecalProjector> NewProjector(std::initializer_list<Ref<KeltoEngine::GameObject>> targets)
    {
        Ref<KeltoEngine::GameObject> object = NewObject("Projector", {});
        Ref<Game::DecalProjector> projector = object->AddComponent<Game::DecalProjector>();
        projector->targets = Array<KeltoEngine::GameObject>::New(int32_t(targets.size()));
        int32_t i = 0;
        for (const Ref<KeltoEngine::GameObject>& target : targets)
            projector->targets[i++] = target;
        return projector;
    }
    static Ref<KeltoEngine::GameObject> NewTarget(const char* name, const Ref<KeltoEngine::Mesh>& mesh)
    {
        return NewDrawn(name, mesh, {NewMaterial(name)});
    }
    // The built decal's mesh, or null.
    static Ref<KeltoEngine::Mesh> Decal(const Ref<Game::DecalProjector>& projector)
    {
        Ref<KeltoEngine::MeshFilter> filter = projector->GetComponent<KeltoEngine::MeshFilter>();
        return filter ? filter->get_sharedMesh() : nullptr;
    }
    static std::vector<Vector3> DecalVertices(const Ref<Game::DecalProjector>& projector)
    {
        Ref<KeltoEngine::Mesh> mesh = Decal(projector);
        return mesh ? ToVector(mesh->get_vertices()) : std::vector<Vector3>();
    }
};
} // namespace SceneMeshTest
