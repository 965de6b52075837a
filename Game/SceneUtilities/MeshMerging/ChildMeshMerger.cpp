/*
 * Merges in two passes. The first walks the mesh filters, turns every material slot of an enabled
 * renderer into a merge entry, files it under its material and switches the source renderer off.
 * The second hands each material's entries to MeshMerger::Merge and gives the result to a
 * renderer. The material list and the group list share their indices, so they must grow together.
 */
#include "Game/SceneUtilities/MeshMerging/ChildMeshMerger.h"

#include "Game/SceneUtilities/MeshMerging/MeshMerger.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Rendering/MeshFilter.h"
#include "ScriptingApi/Rendering/Renderer.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::Component;
using KeltoEngine::GameObject;
using KeltoEngine::Material;
using KeltoEngine::Matrix4x4;
using KeltoEngine::Mesh;
using KeltoEngine::MeshFilter;
using KeltoEngine::Quaternion;
using KeltoEngine::Renderer;
using KeltoEngine::Transform;
using KeltoEngine::Vector3;
using System::Collections::Generic::List;

namespace
{

Ref<Renderer> AddMeshRenderer(const Ref<GameObject>& object)
{
    return Cast<Renderer>(object->AddComponent(System::String::New(MeshMerger::MeshRendererClass)));
}
} // namespace

void ChildMeshMerger::ctor() { mergeAsStrips = true; }

void ChildMeshMerger::Start() { MergeChildren(); }

void ChildMeshMerger::MergeChildren()
{
    Ref<Array<Component>> filters = FindComponentsInChildren(TypeObjectOf<MeshFilter>());
    const Matrix4x4 toOwnSpace = get_transform()->get_worldToLocalMatrix();

    // The material table, in first-seen order; materials compare as engine
    // objects do (by instance ID).
    Ref<List<Material>> materials = New<List<Material>>();
    Ref<List<List<MeshMergeEntry>>> groups = New<List<List<MeshMergeEntry>>>();
    for (int32_t f = 0; f < filters->Length(); ++f)
    {
        Ref<MeshFilter> filter = Cast<MeshFilter>(filters[f]);
        Ref<Renderer> renderer = filter->GetComponent<Renderer>();
        Ref<Mesh> mesh = filter->get_sharedMesh();
        // A source passed over here keeps its renderer as it was. Renderers switched off by an
        // earlier call are passed over too.
        if (!renderer || !renderer->get_enabled() || !mesh)
            continue;
        MeshMergeEntry entry;
        entry.sourceMesh = mesh;
        // Takes a vertex from the source's local space to the world and then into this object's
        // space. Without turn or scale, a child at x = 7 under an object at x = 5 is placed at x =
        // 2.
        entry.toTarget = toOwnSpace * filter->get_transform()->get_localToWorldMatrix();
        Ref<Array<Material>> slots = renderer->get_sharedMaterials();
        for (int32_t k = 0; k < slots->Length(); ++k)
        {
            // With two sub-meshes and three slots, the slots take sub-meshes 0, 1 and 1.
            // Sub-meshes beyond the last slot are not merged.
            entry.sourceSubMesh = k < mesh->get_subMeshCount() - 1 ? k : mesh->get_subMeshCount() - 1;
            Ref<Material> material = slots[k];
            int32_t group = 0;
            // Ends at Count when the material is new; the two Adds below then make that index
            // valid in both lists.
            while (group < materials->Count() && materials[group] != material)
                ++group;
            if (group == materials->Count())
            {
                materials->Add(material);
                groups->Add(New<List<MeshMergeEntry>>());
            }
            groups[group]->Add(entry);
        }
        renderer->set_enabled(false);
    }

    for (int32_t group = 0; group < materials->Count(); ++group)
    {
        Ref<Array<MeshMergeEntry>> entries = groups[group]->ToArray();
        if (materials->Count() == 1)
        {
            Ref<GameObject> own = get_gameObject();
            Ref<MeshFilter> filter = GetComponent<MeshFilter>();
            if (!filter)
                filter = own->AddComponent<MeshFilter>();
            // This object may itself have been one of the sources, so an existing filter and
            // renderer are reused.
            Ref<Renderer> renderer = As<Renderer>(GetComponent(System::String::New(MeshMerger::MeshRendererClass)));
            if (!renderer)
                renderer = AddMeshRenderer(own);
            filter->set_mesh(MeshMerger::Merge(entries, mergeAsStrips));
            renderer->set_material(materials[group]);
            // Needed when this object was a source, as the first pass has then switched its
            // renderer off.
            renderer->set_enabled(true);
            continue;
        }
        Ref<GameObject> part = New<GameObject>(System::String::New(MergedPartName));
        Ref<Transform> place = part->get_transform();
        // The parent is set first, so that the local values below are relative to this object. The
        // merged vertices are already in its space, and any other placement would shift them.
        place->set_parent(get_transform());
        place->set_localScale(Vector3::get_one());
        place->set_localRotation(Quaternion::get_identity());
        place->set_localPosition(Vector3::get_zero());
        Ref<MeshFilter> filter = part->AddComponent<MeshFilter>();
        Ref<Renderer> renderer = AddMeshRenderer(part);
        renderer->set_material(materials[group]);
        filter->set_mesh(MeshMerger::Merge(entries, mergeAsStrips));
    }
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::ChildMeshMerger, "Assembly-CSharp", "Game", "ChildMeshMerger") {}
