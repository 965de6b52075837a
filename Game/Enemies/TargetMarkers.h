#pragma once
// Game.TargetMarkers: a scene-placed path template (an animated object with
// a tagged child) that an enemy clones and rides. A class-wide registry,
// group -> id -> marker, holds the markers admitted at the current stage;
// Pick chooses a random marker of a group whose offset point, seen from an
// origin, projects inside the screen rectangle (groups 0 and 1) or outside
// it (group 2), falling back to a random one. Awake rebuilds the registry,
// Start collects again once it was emptied. Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Math/Rect.h"
#include "ScriptingApi/Math/Vector2.h"

namespace KeltoScript::Lang
{
class KeltoScriptArray;
}

namespace System::Collections
{
class Hashtable;
}

namespace KeltoEngine
{
class Transform;
}

namespace Game
{
using namespace Aotrun;

class TargetMarkers : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(TargetMarkers, KeltoEngine::ScriptBehaviour)

    KELTO_FIELD(public, int32_t, group);
    // A later marker with the same group and id replaces an earlier one.
    KELTO_FIELD(public, int32_t, id);
    // Added as (x, y, 0) to the origin's position for the screen test.
    KELTO_FIELD(public, KeltoEngine::Vector2, offset);
    KELTO_FIELD(public, int32_t, minStage);

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(public, Ref<System::String>, markerTag);
        KELTO_FIELD(public, int32_t, onScreenGroup1);
        KELTO_FIELD(public, int32_t, onScreenGroup2);
        KELTO_FIELD(public, int32_t, offScreenGroup);
        KELTO_FIELD(public, Ref<KeltoScript::Lang::KeltoScriptArray>, targets);
        // group -> (id -> marker)
        KELTO_FIELD(public, Ref<System::Collections::Hashtable>, registry);
    };
    KELTO_STATICS(StaticFields)

    static void cctor();

    KELTO_METHOD(public_virtual, void, Rebuild, ());
    KELTO_METHOD(public_virtual, void, EnsureCollected, ());
    KELTO_METHOD(public_virtual, void, Collect, ());

    // Null for a group without markers or without a main camera.
    KELTO_METHOD(public_static, Ref<TargetMarkers>, Pick,
                 (int32_t group, Ref<KeltoEngine::Transform> origin, KeltoEngine::Rect screenRect));
    KELTO_METHOD(public_static, Ref<TargetMarkers>, PickFrom,
                 (int32_t group, Ref<KeltoEngine::Transform> origin, bool wantOnScreen, KeltoEngine::Rect screenRect));
    // Depth first, earlier children first.
    KELTO_METHOD(public_static, Ref<KeltoEngine::Transform>, FindTagged, (Ref<KeltoEngine::Transform> t));
    KELTO_METHOD(public_static, void, ClearAll, ());

private:
    void Awake();
    void Start();
};
} // namespace Game
