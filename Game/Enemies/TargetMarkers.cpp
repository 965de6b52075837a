/*
 * Picks a marker of a group whose offset from a given origin lands inside, or outside, a screen
 * rectangle. Awake rebuilds a class-wide registry, a table of groups that each hold a table of
 * markers by id, and Pick reads it. Pick does the checks for registry, group and camera, then
 * hands over to PickFrom, which relies on them. Markers are scanned again whenever the target list
 * is found empty, as it is after ClearAll.
 */
#include "Game/Enemies/TargetMarkers.h"

#include "Game/Core/DevelopmentLog.h"
#include "Game/Enemies/EnemiesLiterals.h"
#include "Game/State/GameState.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Rendering/Camera.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/KeltoScript/KeltoScriptArray.h"
#include "Platform/Aotrun/System/Collections/ArrayList.h"
#include "Platform/Aotrun/System/Collections/Hashtable.h"

namespace Game
{
using KeltoEngine::Transform;
using KeltoEngine::Vector3;
using KeltoScript::Lang::KeltoScriptArray;
using System::Collections::Hashtable;

namespace
{
// Points below this height never pass the screen test.
constexpr float kLowestPoint = 1.0f;
} // namespace

void TargetMarkers::cctor()
{
    StaticFields& s = Statics();
    s.markerTag = EnemyLiterals::MarkerTag();
    s.onScreenGroup1 = 0;
    s.onScreenGroup2 = 1;
    s.offScreenGroup = 2;
    s.targets = New<KeltoScriptArray>();
    s.registry = New<Hashtable>();
}

void TargetMarkers::Awake() { Rebuild(); }

void TargetMarkers::Start() { EnsureCollected(); }

void TargetMarkers::Rebuild()
{
    // Collect only adds to the registry, so a fresh table is needed to drop entries of markers
    // that are gone.
    Statics().registry = New<Hashtable>();
    Collect();
}

void TargetMarkers::EnsureCollected()
{
    if (Statics().targets->get_length() == 0)
        Collect();
}

void TargetMarkers::Collect()
{
    StaticFields& s = Statics();
    s.targets = New<KeltoScriptArray>();
    for (Ref<KeltoEngine::Object> found : *KeltoEngine::Object::FindObjectsOfType(TypeObjectOf<TargetMarkers>()))
        s.targets->Push(found);
    const int32_t stage = GameState::Statics().currentStage;
    for (int32_t i = 0; i < s.targets->get_length(); ++i)
    {
        Ref<TargetMarkers> marker = Cast<TargetMarkers>(s.targets->get_Item(i));
        // A group whose markers all ask for a later stage never gets a table, and Pick then
        // returns null for it.
        if (stage < marker->minStage)
            continue;
        Ref<Hashtable> ids = As<Hashtable>(s.registry->get_Item(BoxValue(marker->group)));
        if (!ids)
        {
            // Made only when a marker is about to go in, so a registered group is never empty;
            // PickFrom counts on that for its fallback.
            ids = New<Hashtable>();
            s.registry->set_Item(BoxValue(marker->group), ids);
        }
        // Two markers with the same group and id share one slot, and the one found later replaces
        // the earlier.
        ids->set_Item(BoxValue(marker->id), marker);
    }
    if (!KeltoEngine::Debug::get_isDebugBuild())
        return;
    for (Ref<System::Object> groupKey : *s.registry->get_Keys())
        for (Ref<System::Object> marker : *Cast<Hashtable>(s.registry->get_Item(groupKey))->get_Values())
        {
            Ref<TargetMarkers> m = Cast<TargetMarkers>(marker);
            KeltoEngine::Debug::Log(System::String::Concat(m->get_name(), " group "_s, groupKey) +
                                    System::String::Concat(" id "_s, BoxValue(m->id), " path "_s) +
                                    System::String::Concat(""_s, FindTagged(m->get_transform())));
        }
}

Ref<TargetMarkers> TargetMarkers::Pick(int32_t group, Ref<Transform> origin, KeltoEngine::Rect screenRect)
{
    StaticFields& s = Statics();
    if (!s.registry)
        return nullptr;
    // Picked before any marker's Start ran, or after the registry was emptied.
    if (s.targets->get_length() == 0)
    {
        Ref<TargetMarkers> any = As<TargetMarkers>(KeltoEngine::Object::FindObjectOfType(TypeObjectOf<TargetMarkers>()));
        // Any marker will do, because the collecting works on the shared statics. If the scene has
        // none, the group test below fails and null is returned.
        if (any)
            any->EnsureCollected();
    }
    if (!As<Hashtable>(s.registry->get_Item(BoxValue(group))))
    {
        LogInDevelopment(System::String::Concat("no target markers of group "_s, BoxValue(group)));
        return nullptr;
    }
    if (!KeltoEngine::Camera::get_main())
    {
        LogInDevelopment("no main camera to pick target markers with"_s);
        return nullptr;
    }
    // Groups 0 and 1 want a point on the screen; every other number, not just 2, wants one off it.
    const bool wantOnScreen = group == s.onScreenGroup1 || group == s.onScreenGroup2;
    return PickFrom(group, origin, wantOnScreen, screenRect);
}

Ref<TargetMarkers> TargetMarkers::PickFrom(int32_t group, Ref<Transform> origin, bool wantOnScreen,
                                           KeltoEngine::Rect screenRect)
{
    Ref<Hashtable> ids = Cast<Hashtable>(Statics().registry->get_Item(BoxValue(group)));
    Ref<System::Collections::ArrayList> keys = ids->get_Keys();
    // The ids are copied into an array of their own so that they can be shuffled; the loop below
    // takes the first fit, which would otherwise favour the same markers.
    Ref<Array<int32_t>> order = Array<int32_t>::New(keys->get_Count());
    for (int32_t i = 0; i < order->Length(); ++i)
        order[i] = Unbox<int32_t>(keys->get_Item(i));
    GuiUtil::ShuffleInts(order);
    Ref<KeltoEngine::Camera> camera = KeltoEngine::Camera::get_main();
    for (int32_t i = 0; i < order->Length(); ++i)
    {
        Ref<TargetMarkers> marker = Cast<TargetMarkers>(ids->get_Item(BoxValue(order[i])));
        // The tested point is the origin moved by the marker's offset; the marker's own position
        // plays no part.
        const Vector3 point = origin->get_position() + Vector3(marker->offset.x, marker->offset.y, 0.0f);
        if (point.y < kLowestPoint)
            continue;
        const Vector3 screen = camera->WorldToScreenPoint(point);
        // The lower edges belong to the rectangle and the upper ones don't: with x from 0 to 480,
        // 0 is inside and 480 is outside.
        const bool inside = screen.x >= screenRect.get_xMin() && screen.x < screenRect.get_xMax() &&
                            screen.y >= screenRect.get_yMin() && screen.y < screenRect.get_yMax();
        if (inside == wantOnScreen)
            return marker;
    }
    // When no marker fits, the first of the shuffled order is returned anyway, even one passed
    // over for its height, so callers can't take a result as proof of a fit.
    return Cast<TargetMarkers>(ids->get_Item(BoxValue(order[0])));
}

Ref<Transform> TargetMarkers::FindTagged(Ref<Transform> t)
{
    // Tests the transform itself before its children and goes down each branch in full before the
    // next, so the first match in that order wins.
    if (System::String::Equals(t->get_tag(), Statics().markerTag))
        return t;
    for (int32_t i = 0; i < t->get_childCount(); ++i)
    {
        Ref<Transform> found = FindTagged(t->GetChild(i));
        if (found)
            return found;
    }
    return nullptr;
}

void TargetMarkers::ClearAll()
{
    Statics().targets->Clear();
    Statics().registry->Clear();
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::TargetMarkers, "Assembly-CSharp", "Game", "TargetMarkers") {}
