#pragma once
// Game.ModelSwitcher: shows two models chosen from prefabs (choices are
// 1-based; 0 counts as 1 with a development-build error) as children of two
// anchors, replacing the copies shown before, and shows or hides three
// objects with all their children. A choice beyond the prefabs raises the
// index error at its step. Missing references are reported in development
// builds only; the operation then does nothing. Main thread only.

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Core/Transform.h"

namespace Game
{
using namespace Aotrun;

class ModelSwitcher : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(ModelSwitcher, KeltoEngine::ScriptBehaviour)

    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, objectA);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, objectB);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, objectC);
    KELTO_FIELD(public, int32_t, firstChoice);
    KELTO_FIELD(public, int32_t, secondChoice);
    KELTO_FIELD(public, Ref<KeltoEngine::Transform>, firstAnchor);
    KELTO_FIELD(public, Ref<KeltoEngine::Transform>, secondAnchor);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GameObject>>, prefabs);
    // The copies made by Show.
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, firstInstance);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, secondInstance);

    void ctor();

    KELTO_METHOD(public, void, Show, (int32_t first, int32_t second));
    KELTO_METHOD(public, void, HideFirst, ());
    KELTO_METHOD(public, void, HideSecond, ());
    KELTO_METHOD(public, void, HideThird, ());
    KELTO_METHOD(public, void, ShowFirst, ());
    KELTO_METHOD(public, void, ShowSecond, ());
    KELTO_METHOD(public, void, ShowThird, ());
    KELTO_METHOD(public, void, DestroySelf, ());

private:
    // A copy of the prefab of choice (1-based) at anchor, made its child.
    Ref<KeltoEngine::GameObject> Place(int32_t choice, Ref<KeltoEngine::Transform> anchor);
    static void SetShown(Ref<KeltoEngine::GameObject> target, bool shown, const char* unsetError);
};
} // namespace Game
