/*
 * Builds and queries a class-wide registry of route points. BuildRegistry scans the scene, files
 * the admitted points under their group and the groups under enemy codes, then has each point link
 * to the others of its group. Find, FindNext and NextId only read the group table, so they find
 * nothing until a build has run. Awake builds only while the point list is empty, which is why
 * ClearAll has to empty it before another scene's points can register themselves.
 */
#include "Game/Enemies/SpawnPoint.h"

#include "Game/Data/GameData.h"
#include "Game/State/GameState.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/Gizmos.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Math/Color.h"
#include "ScriptingApi/Physics/Physics.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/KeltoScript/KeltoScriptArray.h"
#include "Platform/Aotrun/System/Collections/ArrayList.h"
#include "Platform/Aotrun/System/Collections/Hashtable.h"

namespace Game
{
using KeltoEngine::Debug;
using KeltoEngine::Gizmos;
using KeltoEngine::Vector3;
using KeltoScript::Lang::KeltoScriptArray;
using System::Collections::Hashtable;

namespace
{
// Both the upper limit for ids in the search and the answer for an unregistered group, so a point
// with id 99 or more is never returned as the next one.
constexpr int32_t kNoNextId = 99;
// Stage list: element 4 = entry count, entry j at 5 + 7j (its enemy code).
constexpr int32_t kEntryCountIndex = 4;
constexpr int32_t kFirstEntryIndex = 5;
constexpr int32_t kEntryWidth = 7;
// Enemy record column of the spawn type.
constexpr int32_t kSpawnTypeColumn = 5;

Ref<KeltoScriptArray> GroupOf(int32_t group)
{
    return As<KeltoScriptArray>(SpawnPoint::Statics().groups->get_Item(BoxValue(group)));
}

// The first point with the smallest id in (id, 99), or null.
Ref<SpawnPoint> Following(const Ref<KeltoScriptArray>& points, int32_t id)
{
    // With ids 0, 1 and 3, asking after 1 gives 3, and asking after 3 gives null, which the
    // callers turn into the wrap to 0. Of two points with the same id the first in the list wins,
    // since the comparison is strict.
    Ref<SpawnPoint> best;
    int32_t bestId = kNoNextId;
    for (int32_t i = 0; i < points->get_length(); ++i)
    {
        Ref<SpawnPoint> point = Cast<SpawnPoint>(points->get_Item(i));
        if (point->id > id && point->id < bestId)
        {
            best = point;
            bestId = point->id;
        }
    }
    return best;
}

void AppendUnder(const Ref<Hashtable>& table, int32_t key, Ref<System::Object> value)
{
    Ref<KeltoScriptArray> list = As<KeltoScriptArray>(table->get_Item(BoxValue(key)));
    // The first value under a key creates its list, so a key in the table always has at least one
    // element when it is added here.
    if (!list)
    {
        list = New<KeltoScriptArray>();
        table->set_Item(BoxValue(key), list);
    }
    list->Push(value);
}
} // namespace

void SpawnPoint::ctor()
{
    groupPoints = New<KeltoScriptArray>();
    spread = 2.0f;
}

void SpawnPoint::cctor()
{
    // Created empty rather than left null, because Awake asks for the list's length before
    // anything has been built.
    Statics().points = New<KeltoScriptArray>();
    Statics().groups = New<Hashtable>();
    Statics().groupsByCode = New<Hashtable>();
}

void SpawnPoint::UpdateWaypoints()
{
    // BuildRegistry appends to these two tables without emptying them, so they are replaced first;
    // otherwise each point would be listed twice after a second build.
    Statics().groups = New<Hashtable>();
    Statics().groupsByCode = New<Hashtable>();
    BuildRegistry();
}

void SpawnPoint::Awake()
{
    if (Statics().points->get_length() == 0)
        BuildRegistry();
}

void SpawnPoint::OnDrawGizmos() { Gizmos::DrawIcon(get_transform()->get_position(), "SpawnPoint.png"_s); }

void SpawnPoint::OnDrawGizmosSelected()
{
    if (Statics().points->get_length() == 0)
        BuildRegistry();
    const Vector3 from = get_transform()->get_position();
    for (int32_t i = 0; i < groupPoints->get_length(); ++i)
    {
        Ref<SpawnPoint> other = Cast<SpawnPoint>(groupPoints->get_Item(i));
        const Vector3 to = other->get_transform()->get_position();
        KeltoEngine::Color colour = KeltoEngine::Color::get_cyan();
        // A blocked line is red whatever the ids are. Green and yellow mean exactly one id up or
        // down, so a route that jumps from 1 to 3 shows cyan although FindNext would follow it.
        if (KeltoEngine::Physics::Linecast(from, to))
            colour = KeltoEngine::Color::get_red();
        else if (other->id == id + 1)
            colour = KeltoEngine::Color::get_green();
        else if (id == other->id + 1)
            colour = KeltoEngine::Color::get_yellow();
        Gizmos::set_color(colour);
        Gizmos::DrawLine(from, to);
    }
}

void SpawnPoint::BuildRegistry()
{
    StaticFields& s = Statics();
    s.points = New<KeltoScriptArray>();
    for (Ref<KeltoEngine::Object> found : *KeltoEngine::Object::FindObjectsOfType(TypeObjectOf<SpawnPoint>()))
        s.points->Push(found);
    const GameState::StaticFields& state = GameState::Statics();
    Ref<Array<int32_t>> stageList = GameData::GetStageList(state.stagesPerChapter);
    for (int32_t p = 0; p < s.points->get_length(); ++p)
    {
        Ref<SpawnPoint> point = Cast<SpawnPoint>(s.points->get_Item(p));
        // A point held back by its stage stays in the full list, so it still gets links and
        // appears in its neighbours' groupPoints, but Find and FindNext can't return it.
        if (point->minStage > state.currentStage)
            continue;
        AppendUnder(s.groups, point->group, point);
        for (int32_t i = 0; i < point->enemyTypes->Length(); ++i)
        {
            for (int32_t j = 0; j < stageList[kEntryCountIndex]; ++j)
            {
                // Entry 0 has its code at index 5, entry 1 at 5 + 7 = 12.
                const int32_t code = stageList[kFirstEntryIndex + kEntryWidth * j];
                Ref<Array<int32_t>> record = GameData::GetRecordByCode(code);
                if (record[kSpawnTypeColumn] == point->enemyTypes[i])
                    AppendUnder(s.groupsByCode, code, BoxValue(point->group));
            }
        }
    }
    if (Debug::get_isDebugBuild())
    {
        for (Ref<System::Object> key : *s.groups->get_Keys())
            Debug::Log(System::String::Concat(get_name(), " group "_s, key) + " : "_s +
                       s.groups->get_Item(key)->ToString());
        for (Ref<System::Object> key : *s.groupsByCode->get_Keys())
            Debug::Log(System::String::Concat("code "_s, key) + " : "_s +
                       s.groupsByCode->get_Item(key)->ToString());
    }
    // A separate pass, since linking reads the complete point list.
    for (int32_t p = 0; p < s.points->get_length(); ++p)
        Cast<SpawnPoint>(s.points->get_Item(p))->BuildGroupLinks();
}

void SpawnPoint::BuildGroupLinks()
{
    groupPoints = New<KeltoScriptArray>();
    Ref<KeltoScriptArray> points = Statics().points;
    for (int32_t i = 0; i < points->get_length(); ++i)
    {
        Ref<SpawnPoint> other = Cast<SpawnPoint>(points->get_Item(i));
        if (other.Get() != this && other->group == group)
            groupPoints->Push(other);
    }
}

Ref<SpawnPoint> SpawnPoint::Find(int32_t group, int32_t id)
{
    Ref<KeltoScriptArray> points = GroupOf(group);
    if (!points)
        return nullptr;
    for (int32_t i = 0; i < points->get_length(); ++i)
    {
        Ref<SpawnPoint> point = Cast<SpawnPoint>(points->get_Item(i));
        // If two points of a group share an id, the one registered first is returned.
        if (point->id == id)
            return point;
    }
    return nullptr;
}

Ref<SpawnPoint> SpawnPoint::FindNext(int32_t group, int32_t id)
{
    Ref<KeltoScriptArray> points = GroupOf(group);
    if (!points)
        return nullptr;
    Ref<SpawnPoint> next = Following(points, id);
    return next.Get() != nullptr ? next : Find(group, 0);
}

int32_t SpawnPoint::NextId(int32_t group, int32_t id)
{
    Ref<KeltoScriptArray> points = GroupOf(group);
    if (!points)
        return kNoNextId;
    Ref<SpawnPoint> next = Following(points, id);
    // Returns 0 without checking that the group has a point 0; FindNext gives null in that case.
    return next.Get() != nullptr ? next->id : 0;
}

void SpawnPoint::ClearAll()
{
    Statics().points->Clear();
    Statics().groups->Clear();
    Statics().groupsByCode->Clear();
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::SpawnPoint, "Assembly-CSharp", "Game", "SpawnPoint") {}
