#pragma once
// Game.NamedPath: a list of world points stored under a name, so other
// scripts can fetch them by that name. A path is in the one static registry
// (keyed by the lower-cased name, so lookups ignore case) while it is
// enabled; of two paths with one name the first registered keeps it. Lookups
// hand out copies: neither side's later changes reach the other. The
// registry lives for the whole run, across scene loads.
// A null routeName raises NullReferenceException when it (un)registers.
// Thread: main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Math/Color.h"
#include "ScriptingApi/Math/Vector3.h"

#include "Platform/Aotrun/List.h"
#include "Platform/Aotrun/System/Collections/Generic/Dictionary.h"

namespace Game
{
using namespace Aotrun;

class NamedPath : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(NamedPath, KeltoEngine::ScriptBehaviour)

    KELTO_FIELD(public, Ref<System::String>, routeName);
    // Default cyan.
    KELTO_FIELD(public, KeltoEngine::Color, gizmoColor);
    // Default two points at the origin.
    KELTO_FIELD(public, Ref<System::Collections::Generic::List<KeltoEngine::Vector3>>, points);
    // Draw the gizmo curve (default true).
    KELTO_FIELD(public, bool, visible);

    using Registry = System::Collections::Generic::Dictionary<System::String, NamedPath>;
    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(public, Ref<Registry>, registry);
    };
    KELTO_STATICS(StaticFields)
    static void cctor();

    // Logged around the lower-cased name of a lookup that finds nothing.
    static constexpr const char* PathMissingPrefix = "No path named \"";
    static constexpr const char* PathMissingSuffix = "\" is registered";

    void ctor();

    KELTO_METHOD(public, void, Register, ());
    KELTO_METHOD(public, void, Unregister, ());
    KELTO_METHOD(public, void, DrawGizmo, ());
    // A new array of the named path's points, or null (logged).
    KELTO_METHOD(public_static, Ref<Array<KeltoEngine::Vector3>>, GetPoints, (Ref<System::String> name));
    // The same in reverse order; the path itself is not changed.
    KELTO_METHOD(public_static, Ref<Array<KeltoEngine::Vector3>>, GetPointsReversed, (Ref<System::String> name));

private:
    void OnEnable();
    void OnDisable();
    void OnDrawGizmos();
    static Ref<NamedPath> Find(const Ref<System::String>& name);
};
} // namespace Game
