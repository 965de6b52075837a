/*
 * Checks how a game object's component list is repaired. The tests build broken states by
 * attaching loose components silently or by changing a component's owner, then call
 * CheckConsistency or EnsureUniqueTransform and compare the list, the surviving objects and the
 * console output. A repaired object has one transform, in slot 0, which also holds the children of
 * the transforms merged into it, and its listed components point back at it. The last test starts
 * from the other side, with a component that its owner's list lacks.
 */
#include "Runtime/Objects/Tests/GameObjectTestFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Kelto::Component;
using Kelto::GameObject;

namespace
{
class GameObjectRepair : public GameObjectTest
{
protected:
    // A loaded-looking game object: the given components attached silently.
    GameObject& Loaded(std::initializer_list<Component*> components)
    {
        GameObject& gameObject = MakeBareObject("Loaded");
        for (Component* component : components)
            gameObject.AttachComponentSilently(*component);
        return gameObject;
    }
    // The position marks the transform, so a test can tell whose values survived a merge.
    Transform& LooseTransform(const Vector3f& position)
    {
        Transform& transform = MakeLoose<Transform>();
        transform.SetLocalPosition(position);
        return transform;
    }
    TestRectTransform& LooseRect(const Vector3f& position)
    {
        TestRectTransform& transform = MakeLoose<TestRectTransform>();
        transform.SetLocalPosition(position);
        return transform;
    }
    // A child game object placed under transform.
    Transform& ChildOf(Transform& transform, const char* name)
    {
        Transform& child = *MakeObject(name).GetTransform();
        EXPECT_TRUE(child.SetParent(&transform, Transform::kKeepLocalValues));
        return child;
    }
    // Returns the IDs in list order, so one comparison checks both content and position.
    static std::vector<int32_t> ClassIDs(GameObject& gameObject)
    {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < gameObject.GetComponentCount(); ++i)
            ids.push_back(gameObject.GetComponentClassIDAtIndex(i));
        return ids;
    }
    // Looks up by ID, since a pointer to a merged transform may already dangle; tests store the ID
    // before the repair.
    static bool IsAlive(int32_t instanceID) { return Object::FindByInstanceID(instanceID) != nullptr; }
};

constexpr int32_t kPlain = PlainComponent::kClassID;
constexpr int32_t kRect = TestRectTransform::kClassID;
} // namespace

TEST_F(GameObjectRepair, MissingTransformIsAddedLastThenMovedFirst)
{
    PlainComponent& plain = MakeLoose<PlainComponent>();
    GameObject& gameObject = Loaded({&plain});
    ConsoleCapture capture;
    // The new Transform lands behind plain and then trades places with the entry in slot 0.
    gameObject.CheckConsistency();
    EXPECT_EQ(CountLogged(capture, "Transform component could not be found on game object. Adding one!"), 1);
    EXPECT_EQ(ClassIDs(gameObject), (std::vector<int32_t>{ClassID::Transform, kPlain}));
    EXPECT_EQ(gameObject.GetTransform()->GetGameObjectPtr(), &gameObject);

    GameObject& empty = Loaded({});
    empty.CheckConsistency();
    EXPECT_EQ(ClassIDs(empty), (std::vector<int32_t>{ClassID::Transform}));
}

TEST_F(GameObjectRepair, TransformFoundLaterSwapsWithTheFirstEntry)
{
    Component* first = &MakeLoose<PlainComponent>();
    Component* second = &MakeLoose<RecordingComponent>();
    Component* third = &MakeLoose<PlainComponent>();
    Transform& transform = MakeLoose<Transform>();
    GameObject& gameObject = Loaded({first, second, third, &transform});
    ConsoleCapture capture;
    gameObject.CheckConsistency();
    EXPECT_EQ(capture.WriteCount(), 0u);
    // Slots 0 and 3 are exchanged and nothing shifts: first, second, third, transform becomes
    // transform, second, third, first. The order among the other components is therefore not kept.
    EXPECT_EQ(gameObject.GetComponentPtrAtIndex(0), &transform);
    EXPECT_EQ(gameObject.GetComponentPtrAtIndex(1), second);
    EXPECT_EQ(gameObject.GetComponentPtrAtIndex(2), third);
    EXPECT_EQ(gameObject.GetComponentPtrAtIndex(3), first);
}

TEST_F(GameObjectRepair, TransformsOfOneClassMergeIntoTheFirstWithoutValues)
{
    Transform& a = LooseTransform(Vector3f(1, 0, 0));
    Transform& b = LooseTransform(Vector3f(2, 0, 0));
    Transform& c = LooseTransform(Vector3f(3, 0, 0));
    GameObject& gameObject = Loaded({&a, &b, &c});
    // Children below the losers must move to the survivor, the one of b ahead of the one of c, and
    // not be destroyed with their old parents.
    Transform& childOfB = ChildOf(b, "childOfB");
    Transform& childOfC = ChildOf(c, "childOfC");
    const int32_t bID = b.GetInstanceID();
    const int32_t cID = c.GetInstanceID();

    gameObject.EnsureUniqueTransform(false, false);
    EXPECT_EQ(ClassIDs(gameObject), (std::vector<int32_t>{ClassID::Transform}));
    // Between transforms of one class the first keeps its own values: (1, 0, 0) stays, and the
    // positions of b and c are dropped.
    EXPECT_EQ(a.GetLocalPosition(), Vector3f(1, 0, 0));
    EXPECT_FALSE(IsAlive(bID));
    EXPECT_FALSE(IsAlive(cID));
    ASSERT_EQ(a.GetChildCount(), 2);
    EXPECT_EQ(a.GetChild(0), &childOfB);
    EXPECT_EQ(a.GetChild(1), &childOfC);
    EXPECT_EQ(childOfB.GetParent(), &a);
    EXPECT_EQ(childOfC.GetParent(), &a);
}

TEST_F(GameObjectRepair, TransformAndRectTransformMixKeepsTheRightOne)
{
    // Which class comes first, keepLaterTransform, and which survives.
    const struct
    {
        bool rectFirst;
        bool keepLater;
        bool rectSurvives;
    } cases[] = {
        {false, false, true}, // a RectTransform after a Transform always wins
        {false, true, true},
        {true, false, true},  // a RectTransform first wins unless the later one is kept
        {true, true, false},
    };
    for (const auto& c : cases)
    {
        Transform& plainTransform = LooseTransform(Vector3f(1, 2, 3));
        TestRectTransform& rect = LooseRect(Vector3f(4, 5, 6));
        Transform* first = c.rectFirst ? static_cast<Transform*>(&rect) : &plainTransform;
        Transform* later = c.rectFirst ? &plainTransform : static_cast<Transform*>(&rect);
        // Only the first transform gets scale 2 and the later one keeps 1, so the survivor's scale
        // reveals whose values it ended up with.
        first->SetLocalScale(Vector3f(2, 2, 2));
        // Listed in front, so the survivor also has to move from a later slot to slot 0.
        PlainComponent& plain = MakeLoose<PlainComponent>();
        GameObject& gameObject = Loaded({&plain, first, later});
        Transform& childOfFirst = ChildOf(*first, "childOfFirst");
        Transform& childOfLater = ChildOf(*later, "childOfLater");
        const int32_t firstID = first->GetInstanceID();
        const int32_t laterID = later->GetInstanceID();

        gameObject.EnsureUniqueTransform(c.keepLater, false);
        // Example, rect first with keep later: the plain Transform survives, takes position (4, 5,
        // 6) and scale 2 from the rect, and the rect is destroyed.
        Transform* survivor = c.rectSurvives ? static_cast<Transform*>(&rect) : &plainTransform;
        Transform* loser = c.rectSurvives ? &plainTransform : static_cast<Transform*>(&rect);
        const std::string label = std::string(c.rectFirst ? "rect first" : "transform first") +
                                  (c.keepLater ? ", keep later" : "");
        // loser is only compared as an address from here on, never read, because its object should
        // be gone.
        EXPECT_FALSE(IsAlive(loser == first ? firstID : laterID)) << label;
        EXPECT_EQ(gameObject.GetComponentPtrAtIndex(0), survivor) << label;
        EXPECT_EQ(ClassIDs(gameObject),
                  (std::vector<int32_t>{c.rectSurvives ? kRect : ClassID::Transform, kPlain}))
            << label;
        // A mix copies the loser's values, and the survivor records them as pending.
        const Vector3f loserPosition = loser == &plainTransform ? Vector3f(1, 2, 3) : Vector3f(4, 5, 6);
        EXPECT_EQ(survivor->GetLocalPosition(), loserPosition) << label;
        // With rect first and keepLater false, the survivor itself had scale 2 and must drop to 1,
        // the loser's value.
        EXPECT_EQ(survivor->GetLocalScale(), loser == first ? Vector3f(2, 2, 2) : Vector3f(1, 1, 1)) << label;
        EXPECT_EQ(survivor->GetPendingChangeMask(), Transform::kPositionRotationScale) << label;
        if (c.rectSurvives)
        {
            // A single entry shows that the surviving rect handled the merge once, with the
            // loser's position.
            EXPECT_EQ(rect.anchoredFromMerge, std::vector<Vector3f>{loserPosition}) << label;
        }
        // One child of its own and one taken over from the loser.
        EXPECT_EQ(survivor->GetChildCount(), 2) << label;
        EXPECT_EQ(childOfFirst.GetParent(), survivor) << label;
        EXPECT_EQ(childOfLater.GetParent(), survivor) << label;
    }
}

TEST_F(GameObjectRepair, PersistentObjectWithTwoTransformsIsLeftAloneUnlessAsked)
{
    Transform& a = MakeLoose<Transform>();
    Transform& b = MakeLoose<Transform>();
    GameObject& gameObject = Loaded({&a, &b});
    gameObject.SetIsPersistent(true);
    // The second argument decides whether a persistent object may be changed; with false both
    // transforms stay.
    gameObject.EnsureUniqueTransform(false, false);
    EXPECT_EQ(gameObject.GetComponentCount(), 2);
    gameObject.EnsureUniqueTransform(false, true);
    EXPECT_EQ(ClassIDs(gameObject), (std::vector<int32_t>{ClassID::Transform}));
    EXPECT_EQ(gameObject.GetComponentPtrAtIndex(0), &a);
}

TEST_F(GameObjectRepair, ComponentsClaimedElsewhereOrWithoutOwnerAreRepaired)
{
    Transform& transform = MakeLoose<Transform>();
    PlainComponent& claimed = MakeLoose<PlainComponent>();
    RecordingComponent& orphan = MakeLoose<RecordingComponent>();
    GameObject& gameObject = Loaded({&transform, &claimed, &orphan});
    GameObject& other = MakeObject("Other");
    // The owners are changed after attaching, so the list still holds both components while their
    // back pointers disagree with it.
    claimed.SetGameObjectInternal(&other);
    orphan.SetGameObjectInternal(nullptr);

    ConsoleCapture capture;
    // The back pointer decides the repair: claimed names another game object and leaves this list,
    // while orphan names none and is adopted.
    gameObject.CheckConsistency();
    EXPECT_EQ(CountLogged(capture, "Failed to load component (PlainComponent)! Removing it!"), 1);
    EXPECT_EQ(CountLogged(capture, "Component (RecordingComponent) has a broken GameObject reference. Fixing!"), 1);
    EXPECT_EQ(capture.WriteCount(), 2u);
    EXPECT_EQ(ClassIDs(gameObject), (std::vector<int32_t>{ClassID::Transform, RecordingComponent::kClassID}));
    EXPECT_EQ(orphan.GetGameObjectPtr(), &gameObject);
    // Removed from this list, marked, not destroyed here.
    EXPECT_TRUE(IsAlive(claimed.GetInstanceID()));
    EXPECT_EQ(claimed.GetHideFlags(), Kelto::kHideFlagsOfUnclaimedComponent);
    EXPECT_EQ(claimed.GetGameObjectPtr(), &other);
}

TEST_F(GameObjectRepair, ComponentMissingFromItsGameObjectsListIsAdded)
{
    GameObject& gameObject = MakeObject("Owner");
    RecordingComponent& component = MakeLoose<RecordingComponent>();
    // Sets only the component's side of the link; the owner's list still holds just its Transform,
    // so the repair puts the component in slot 1.
    component.SetGameObjectInternal(&gameObject);
    ConsoleCapture capture;
    component.CheckConsistency();
    EXPECT_EQ(CountLogged(capture, "CheckConsistency: GameObject does not reference component RecordingComponent. Fixing."), 1);
    EXPECT_EQ(gameObject.GetComponentIndex(&component), 1);
    // A single entry shows that the component is awakened once as part of being added.
    EXPECT_EQ(component.awakeModes, (std::vector<int32_t>{kAwakeActivated}));

    // Listed already, or detached: nothing to do.
    capture.Clear();
    component.CheckConsistency();
    MakeLoose<PlainComponent>().CheckConsistency();
    EXPECT_EQ(capture.WriteCount(), 0u);
}
