/*
 * Enabling and disabling a path drive its entry in the shared registry, and the static getters go
 * through Find to reach an entry and copy its points. Adding, removing and finding all lower-case
 * the name first, so they meet on one key.
 */
#include "Game/SceneUtilities/Behaviours/NamedPath.h"

#include "Game/Tweening/Tweener.h"

#include "ScriptingApi/Core/Debug.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::Vector3;
using System::Collections::Generic::List;

void NamedPath::cctor() { Statics().registry = New<Registry>(); }

void NamedPath::ctor()
{
    routeName = System::String::Empty();
    gizmoColor = KeltoEngine::Color(0, 1, 1, 1);
    points = New<List<Vector3>>();
    points->Add(Vector3(0, 0, 0));
    points->Add(Vector3(0, 0, 0));
    visible = true;
}

void NamedPath::OnEnable() { Register(); }

void NamedPath::OnDisable() { Unregister(); }

void NamedPath::OnDrawGizmos() { DrawGizmo(); }

void NamedPath::Register()
{
    Ref<System::String> key = routeName->ToLower();
    Ref<Registry> registry = Statics().registry;
    // Add would raise on a key already present, so a second path of the same name is left out; it
    // is not added when the holder leaves, unless Register runs on it again.
    if (!registry->ContainsKey(key.Get()))
        registry->Add(key.Get(), this);
}

void NamedPath::Unregister()
{
    // Computed from the current routeName, so the entry is found only if the name still matches,
    // apart from case, the one used in Register.
    Ref<System::String> key = routeName->ToLower();
    Ref<Registry> registry = Statics().registry;
    // Only this path's own entry: a later path of the same name never held it.
    Ref<NamedPath> holder;
    if (registry->TryGetValue(key.Get(), holder) && holder.Get() == this)
        registry->Remove(key.Get());
}

void NamedPath::DrawGizmo()
{
    if (visible && points->get_Count() > 0)
        Tweener::DrawCurve(points->ToArray(), gizmoColor);
}

Ref<NamedPath> NamedPath::Find(const Ref<System::String>& name)
{
    Ref<System::String> key = name->ToLower();
    Ref<NamedPath> path;
    if (Statics().registry->TryGetValue(key.Get(), path))
        return path;
    KeltoEngine::Debug::Log(System::String::New(PathMissingPrefix) + key + System::String::New(PathMissingSuffix));
    return nullptr;
}

Ref<Array<Vector3>> NamedPath::GetPoints(Ref<System::String> name)
{
    Ref<NamedPath> path = Find(name);
    return path ? path->points->ToArray() : nullptr;
}

Ref<Array<Vector3>> NamedPath::GetPointsReversed(Ref<System::String> name)
{
    Ref<NamedPath> path = Find(name);
    if (!path)
        return nullptr;
    // Reverse works in place, so it runs on a copy: points A, B, C come back as C, B, A.
    Ref<List<Vector3>> copy = path->points->GetRange(0, path->points->get_Count());
    copy->Reverse();
    return copy->ToArray();
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::NamedPath, "Assembly-CSharp", "Game", "NamedPath") {}
