// The target-marker registry and the screen-rectangle pick over it.
#include "Game/Enemies/Tests/EnemiesTestFixture.h"

#include "Game/Enemies/TargetMarkers.h"
#include "Game/State/GameState.h"

#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Rendering/Camera.h"

#include "Platform/Aotrun/KeltoScript/KeltoScriptArray.h"
#include "Platform/Aotrun/System/Collections/Hashtable.h"

#include <set>

namespace EnemiesTest
{
namespace
{
using Game::TargetMarkers;
using KeltoEngine::GameObject;
using KeltoEngine::Rect;
using KeltoEngine::Transform;
using KeltoEngine::Vector2;
using KeltoEngine::Vector3;
using System::Collections::Hashtable;

constexpr int32_t kMarkerTag = 21;

class TargetMarkersTest : public EnemiesTest
{
protected:
    static Ref<TargetMarkers> Marker(int32_t group, int32_t id, Vector2 offset = Vector2(0, 0), int32_t minStage = 0)
    {
        Ref<GameObject> object = NewObject("marker", Vector3(0, 0, 0), {});
        object->SetActive(false); // fields first, then its Awake
        Ref<TargetMarkers> marker = object->AddComponent<TargetMarkers>();
        marker->group = group;
        marker->id = id;
        marker->offset = offset;
        marker->minStage = minStage;
        object->SetActive(true);
        return marker;
    }
    static TargetMarkers* Registered(int32_t group, int32_t id)
    {
        Ref<Hashtable> ids = As<Hashtable>(TargetMarkers::Statics().registry->get_Item(BoxValue(group)));
        return ids ? As<TargetMarkers>(ids->get_Item(BoxValue(id))).Get() : nullptr;
    }
    static void Tag(const Ref<GameObject>& object)
    {
        SetTag(object, kMarkerTag);
    }
};

TEST_F(TargetMarkersTest, RegistersByStageAndLaterDuplicatesWin)
{
    Game::GameState::Statics().currentStage = 3;
    Ref<TargetMarkers> atThree = Marker(0, 1, Vector2(0, 0), 3);
    Ref<TargetMarkers> atFour = Marker(0, 2, Vector2(0, 0), 4);
    Ref<TargetMarkers> first = Marker(1, 1);
    Ref<TargetMarkers> second = Marker(1, 1);
    Ref<KeltoScript::Lang::KeltoScriptArray> targets = TargetMarkers::Statics().targets;
    EXPECT_EQ(targets->get_length(), 4);
    EXPECT_EQ(Registered(0, 1), atThree.Get());
    EXPECT_EQ(Registered(0, 2), nullptr);
    // Of the two with group 1 and id 1, the later in the engine's list.
    const bool secondLater = targets->IndexOf(second) > targets->IndexOf(first);
    EXPECT_EQ(Registered(1, 1), secondLater ? second.Get() : first.Get());
    if (!secondLater)
        std::swap(first, second);
    // Collect alone adds to the registry; ClearAll empties it until a marker
    // collects again.
    first->id = 5;
    first->Collect();
    EXPECT_EQ(Registered(1, 1), second.Get());
    EXPECT_EQ(Registered(1, 5), first.Get());
    TargetMarkers::ClearAll();
    EXPECT_EQ(Registered(0, 1), nullptr);
    EXPECT_EQ(TargetMarkers::Statics().targets->get_length(), 0);
    atFour->EnsureCollected();
    EXPECT_EQ(Registered(0, 1), atThree.Get());
    EXPECT_EQ(TargetMarkers::Statics().targets->get_length(), 4);
    // Filled: a second EnsureCollected does not collect.
    atThree->id = 9;
    atFour->EnsureCollected();
    EXPECT_EQ(Registered(0, 9), nullptr);
}

TEST_F(TargetMarkersTest, PicksOnOrOffTheRectangle)
{
    Ref<Transform> origin = NewObject("origin", Vector3(0, 0, 0), {})->get_transform();
    // No main camera yet, and a group without markers: nothing to pick.
    Marker(0, 1, Vector2(0, 2)); // projects on the point below
    EXPECT_EQ(TargetMarkers::Pick(0, origin, Rect(0, 0, 100, 100)).Get(), nullptr);
    Ref<KeltoEngine::Camera> camera = NewMainCamera(Vector3(0, 2, -10), Vector3(0, 2, 0));
    EXPECT_EQ(TargetMarkers::Pick(7, origin, Rect(0, 0, 100, 100)).Get(), nullptr);
    const Vector3 at = camera->WorldToScreenPoint(Vector3(0, 2, 0));
    // The rectangle's smallest edges are inside, its largest outside.
    const Rect fromPoint(at.x, at.y, 10, 10), toPoint(at.x - 10, at.y - 10, 10, 10);
    Marker(0, 2, Vector2(0, 0.5f)); // below height 1
    Marker(2, 1, Vector2(0, 2));
    Marker(2, 2, Vector2(0, 0.5f));
    const struct
    {
        const char* name;
        int32_t group;
        Rect rect;
        int32_t expected; // the id picked; 0: either marker of the group
    } kCases[] = {
        {"on, smallest edges", 0, fromPoint, 1},
        // On the largest edges no point of group 0 is on the rectangle:
        // a random marker of the group.
        {"on, largest edges", 0, toPoint, 0},
        // Group 2 wants off: the marker on the largest edges; the low one
        // is never accepted.
        {"off, largest edges", 2, toPoint, 1},
        {"off, smallest edges", 2, fromPoint, 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        std::set<int32_t> picked;
        for (int i = 0; i < 30; ++i)
            picked.insert(TargetMarkers::Pick(c.group, origin, c.rect)->id);
        if (c.expected != 0)
            EXPECT_EQ(picked, std::set<int32_t>{c.expected});
        else
            EXPECT_EQ(picked.size(), 2u);
    }
}

TEST_F(TargetMarkersTest, FindsTheTaggedTransformDepthFirst)
{
    Ref<GameObject> root = NewObject("root", Vector3(0, 0, 0), {});
    Ref<GameObject> first = NewObject("first", Vector3(0, 0, 0), {});
    Ref<GameObject> grandchild = NewObject("grandchild", Vector3(0, 0, 0), {});
    Ref<GameObject> second = NewObject("second", Vector3(0, 0, 0), {});
    first->get_transform()->SetParent(root->get_transform());
    grandchild->get_transform()->SetParent(first->get_transform());
    second->get_transform()->SetParent(root->get_transform());
    EXPECT_EQ(TargetMarkers::FindTagged(root->get_transform()).Get(), nullptr);
    Tag(second);
    Tag(grandchild);
    EXPECT_EQ(TargetMarkers::FindTagged(root->get_transform()).Get(), grandchild->get_transform().Get());
    Tag(root);
    EXPECT_EQ(TargetMarkers::FindTagged(root->get_transform()).Get(), root->get_transform().Get());
}
} // namespace
} // namespace EnemiesTest
