/*
 * Checks how changes to a transform travel through its tree: which listeners hear which messages,
 * in what order and with which mask, and what happens to cached matrices and poses. A typical test
 * builds a small tree from Listening and Silent transforms, clears the shared message log, makes a
 * change and compares the log with the expected entries. Building a tree with listeners also logs
 * messages, so the log has to be cleared before the checked step. Other tests cover refused moves,
 * world poses and lookups by path.
 */
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Tests/GameObjectTestFixture.h"

#include "Runtime/Core/Math/Rotations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using Kelto::GameObject;

namespace
{
using Log = std::vector<std::string>;

// The labels of the recorders that heard a parent's move.
std::vector<std::string> HeardFromAncestor()
{
    std::vector<std::string> heard;
    for (const std::string& entry : MessageLog())
    {
        // Keeps entries with mask 0x101: the position bit 0x1 and the bit 0x100 that marks a
        // change from an ancestor. A transform that is itself moved to another parent gets a
        // different mask and is left out.
        if (entry.find("OnTransformChanged 0x101") != std::string::npos)
            heard.push_back(entry.substr(0, entry.find(' ')));
    }
    return heard;
}

class TransformHierarchy : public GameObjectTest
{
protected:
    // A game object with a recorder labelled like it, placed under parent.
    Transform& Listening(const char* name, Transform* parent = nullptr)
    {
        GameObject& gameObject = MakeObject(name);
        AddRecorder(gameObject, name);
        Transform& transform = *gameObject.GetTransform();
        if (parent)
        {
            EXPECT_TRUE(transform.SetParent(parent, Transform::kKeepLocalValues));
        }
        return transform;
    }
    Transform& Silent(const char* name, Transform* parent = nullptr)
    {
        Transform& transform = *MakeObject(name).GetTransform();
        if (parent)
        {
            EXPECT_TRUE(transform.SetParent(parent, Transform::kKeepLocalValues));
        }
        return transform;
    }
};
} // namespace

TEST_F(TransformHierarchy, ChangesReachTheSubtreeWithAncestorMasks)
{
    Transform& parent = Listening("parent");
    Transform& child = Listening("child", &parent);
    Transform& grandchild = Silent("grandchild", &child);
    Transform& deferred = Listening("deferred", &parent);
    // Fills the cached matrix, so that the check after the move can see it being dropped. The
    // deferred rotation leaves bit 0x2 pending and goes out with the parent's change.
    grandchild.GetLocalToWorldMatrix();
    deferred.SetLocalRotationDeferred(Quaternionf(0, 1, 0, 0));
    MessageLog().clear();

    parent.SetLocalPosition(Vector3f(1, 0, 0));
    EXPECT_EQ(MessageLog(), (Log{"parent OnTransformChanged 0x1", "child OnTransformChanged 0x101",
                                 "deferred OnTransformChanged 0x3"}));
    EXPECT_FALSE(grandchild.IsCachedMatrixValid());
    EXPECT_EQ(deferred.GetPendingChangeMask(), 0);

    // Without a listener nothing is sent, but the caches still go.
    grandchild.GetLocalToWorldMatrix();
    MessageLog().clear();
    grandchild.SetLocalPosition(Vector3f(0, 1, 0));
    EXPECT_TRUE(MessageLog().empty());
    EXPECT_FALSE(grandchild.IsCachedMatrixValid());

    // Bit 0x1 is position, 0x2 rotation and 0x8 scale; setting the scale sends 0xb, which is those
    // three together. An unchanged value can still be sent: ResetToDefaults follows steps that
    // already left the default pose in place, and it sends 0xb all the same.
    const struct
    {
        void (*change)(Transform&);
        const char* heard;
    } setters[] = {
        {[](Transform& t) { t.SetLocalRotation(Quaternionf(0, 0, 1, 0)); }, "parent OnTransformChanged 0x2"},
        {[](Transform& t) { t.SetLocalScale(Vector3f(2, 2, 2)); }, "parent OnTransformChanged 0xb"},
        {[](Transform& t) { t.SetLocalTRS(kVector3fZero, kQuaternionfIdentity, kVector3fOne); },
         "parent OnTransformChanged 0xb"},
        {[](Transform& t) { t.SetPosition(Vector3f(3, 0, 0)); }, "parent OnTransformChanged 0x1"},
        {[](Transform& t) { t.SetRotationAndNotify(kQuaternionfIdentity); }, "parent OnTransformChanged 0x2"},
        {[](Transform& t) { t.SetPositionAndRotation(kVector3fZero, kQuaternionfIdentity); },
         "parent OnTransformChanged 0x3"},
        {[](Transform& t) { t.ResetToDefaults(); }, "parent OnTransformChanged 0xb"},
        {[](Transform& t) { t.SendTransformChanged(0x1000); }, "parent OnTransformChanged 0x1000"},
    };
    for (const auto& setter : setters)
    {
        MessageLog().clear();
        setter.change(parent);
        ASSERT_FALSE(MessageLog().empty());
        EXPECT_EQ(MessageLog().front(), setter.heard);
    }
}

TEST_F(TransformHierarchy, DeferredSettersRecordRealChangesOnly)
{
    Transform& root = Silent("root");
    Transform& child = Silent("child", &root);
    Transform& grandchild = Listening("grandchild", &child);
    Transform& leaf = Listening("leaf", &grandchild);
    MessageLog().clear();

    // q and -q are the same rotation, and the scale and position differences of about 1e-6 are too
    // small to count, so nothing is recorded.
    const Quaternionf current = grandchild.GetLocalRotation();
    grandchild.SetLocalRotationDeferred(Quaternionf(-current.x, -current.y, -current.z, -current.w));
    grandchild.SetLocalScaleDeferred(Vector3f(1, 1, 1.000001f));
    grandchild.SetLocalPositionDeferred(Vector3f(0, 0, 0.000001f));
    EXPECT_EQ(grandchild.GetPendingChangeMask(), 0);
    grandchild.SetLocalScaleDeferred(Vector3f(1, 1, 1.1f));
    EXPECT_EQ(grandchild.GetPendingChangeMask(), Transform::kScaleChanged);
    EXPECT_EQ(grandchild.GetScaleKind(), Transform::kNonUniformScale);
    EXPECT_TRUE(MessageLog().empty());

    // Going back from 1.1 to 1 is itself a change, so the scale bit is still pending and has to be
    // flushed before the rotation is tested alone.
    grandchild.SetLocalScaleDeferred(kVector3fOne);
    root.SendPendingChanges(); // clears the recorded scale change
    MessageLog().clear();
    grandchild.SetLocalRotationDeferred(Quaternionf(0, 0, 1, 0));
    EXPECT_EQ(grandchild.GetPendingChangeMask(), Transform::kRotationChanged);
    // The call starts at root, which has nothing pending, and finds the change two levels down.
    // The leaf gets 0x103: the rotation bit 0x2, the ancestor bit 0x100, and 0x1 because turning a
    // parent also moves what is below it.
    root.SendPendingChanges();
    EXPECT_EQ(MessageLog(), (Log{"grandchild OnTransformChanged 0x2", "leaf OnTransformChanged 0x103"}));
    MessageLog().clear();
    root.SendPendingChanges();
    EXPECT_TRUE(MessageLog().empty());
    (void)leaf;
}

TEST_F(TransformHierarchy, ReparentingSendsItsMessagesInOrder)
{
    Transform& oldParent = Listening("old");
    Transform& newParent = Listening("new");
    Transform& moved = Listening("moved", &oldParent);
    Listening("inner", &moved);
    // 0x20 marks the new parent. With the world pose kept, the moved transform gets just that;
    // with local values kept its pose changes, so 0xb is added: 0x20 + 0xb = 0x2b. The child gets
    // the ancestor bit 0x100 on top, and in the first mode also 0x1, hence 0x121.
    const struct
    {
        Transform::SetParentMode mode;
        const char* ownMask;
        const char* childMask;
    } cases[] = {
        {Transform::kWorldPositionStays, "0x20", "0x121"},
        {Transform::kKeepLocalValues, "0x2b", "0x12b"},
    };
    // from and to swap after each pass, so the second case moves the transform back and the part
    // after the loop finds it under the old parent.
    Transform* from = &oldParent;
    Transform* to = &newParent;
    for (const auto& c : cases)
    {
        MessageLog().clear();
        ASSERT_TRUE(moved.SetParent(to, c.mode));
        const std::string fromName = from == &oldParent ? "old" : "new";
        const std::string toName = to == &oldParent ? "old" : "new";
        // The "before" message goes through the whole subtree ahead of the others. Then moved gets
        // its change and its parent message before inner gets its pair, and the parents hear last,
        // the old one first.
        EXPECT_EQ(MessageLog(), (Log{"moved OnBeforeTransformParentChanged", "inner OnBeforeTransformParentChanged",
                                     std::string("moved OnTransformChanged ") + c.ownMask,
                                     "moved OnTransformParentChanged",
                                     std::string("inner OnTransformChanged ") + c.childMask,
                                     "inner OnTransformParentChanged", fromName + " OnTransformChildrenChanged",
                                     toName + " OnTransformChildrenChanged"}));
        EXPECT_EQ(to->GetChild(to->GetChildCount() - 1), &moved);
        EXPECT_EQ(from->FindChild(&moved), -1);
        std::swap(from, to);
    }

    // Under the current parent: moved to the last place, everything sent, the
    // parent hears of its children twice.
    Transform& sibling = Silent("sibling", &oldParent);
    ASSERT_EQ(oldParent.GetChild(0), &moved);
    MessageLog().clear();
    EXPECT_TRUE(moved.SetParent(&oldParent, Transform::kKeepLocalValues));
    EXPECT_EQ(oldParent.GetChild(0), &sibling);
    EXPECT_EQ(oldParent.GetChild(1), &moved);
    // Six messages for moved and inner plus two for the parent, which is left and joined in one
    // step; sibling has no recorder.
    EXPECT_EQ(MessageLog().size(), 8u);
    EXPECT_EQ(MessageLog()[6], "old OnTransformChildrenChanged");
    EXPECT_EQ(MessageLog()[7], "old OnTransformChildrenChanged");

    // Detaching for destruction keeps the transform's own parent reference.
    MessageLog().clear();
    moved.RemoveFromParent();
    EXPECT_EQ(oldParent.FindChild(&moved), -1);
    EXPECT_EQ(moved.GetParent(), &oldParent);
    EXPECT_EQ(MessageLog(), (Log{"moved OnBeforeTransformParentChanged", "inner OnBeforeTransformParentChanged",
                                 "moved OnTransformChanged 0x20", "moved OnTransformParentChanged",
                                 "inner OnTransformChanged 0x121", "inner OnTransformParentChanged",
                                 "old OnTransformChildrenChanged"}));
}

// Moving to the front sends messages to the moved transform alone: its listening parent hears
// nothing. The others keep their relative order, so first, quiet, loud becomes quiet, first, loud
// and then loud, quiet, first.
TEST_F(TransformHierarchy, FirstSiblingSendsOnlyToListeners)
{
    Transform& parent = Listening("parent");
    Transform& first = Silent("first", &parent);
    Transform& quiet = Silent("quiet", &parent);
    Transform& loud = Listening("loud", &parent);
    MessageLog().clear();
    quiet.SetAsFirstSibling();
    EXPECT_EQ(parent.GetChild(0), &quiet);
    EXPECT_EQ(parent.GetChild(1), &first);
    EXPECT_TRUE(MessageLog().empty());

    loud.SetAsFirstSibling();
    EXPECT_EQ(parent.GetChild(0), &loud);
    EXPECT_EQ(parent.GetChild(1), &quiet);
    EXPECT_EQ(MessageLog(), (Log{"loud OnTransformChanged 0x80", "loud OnTransformParentChanged"}));
    MessageLog().clear();
    loud.SetAsFirstSibling(); // already first
    parent.SetAsFirstSibling(); // a root
    EXPECT_TRUE(MessageLog().empty());
}

TEST_F(TransformHierarchy, HandlersThatChangeTheHierarchyDoNotBreakTheWalk)
{
    // A handler of the first child moves that child away while its parent's
    // change is delivered: the siblings after it still hear the change.
    Transform& parent = Silent("parent");
    Transform& a = Listening("a", &parent);
    Transform& b = Listening("b", &parent);
    Transform& c = Listening("c", &parent);
    Transform& elsewhere = Silent("elsewhere");
    RecordingComponent& aRecorder = *a.GetGameObjectPtr()->QueryComponent<RecordingComponent>();
    // SetParent sends messages of its own to this recorder, so without the flag the handler would
    // start the move again from inside it.
    bool moved = false;
    aRecorder.onMessage = [&](int32_t) {
        if (!moved)
        {
            moved = true;
            a.SetParent(&elsewhere, Transform::kKeepLocalValues);
        }
    };
    MessageLog().clear();
    parent.SetLocalPosition(Vector3f(0, 1, 0));
    EXPECT_EQ(HeardFromAncestor(), (std::vector<std::string>{"a", "b", "c"}));
    aRecorder.onMessage = nullptr;

    // A handler that destroys a later sibling: that sibling is skipped, the rest is reached.
    Listening("d", &parent);
    RecordingComponent& bRecorder = *b.GetGameObjectPtr()->QueryComponent<RecordingComponent>();
    // After the first call c no longer exists, so the flag keeps later messages to b from using
    // the reference again.
    bool destroyed = false;
    bRecorder.onMessage = [&](int32_t) {
        if (!destroyed)
        {
            destroyed = true;
            Kelto::DestroyGameObjectHierarchy(*c.GetGameObjectPtr());
        }
    };
    MessageLog().clear();
    parent.SetLocalPosition(Vector3f(0, 2, 0));
    EXPECT_EQ(HeardFromAncestor(), (std::vector<std::string>{"b", "d"}));
    EXPECT_EQ(parent.GetChildCount(), 2);
    bRecorder.onMessage = nullptr;

    // A handler that destroys its own game object, with a child below it and
    // a second listener after it: the walk goes on with the next sibling.
    Listening("below", &b);
    AddRecorder(*b.GetGameObjectPtr(), "b2");
    // Acts on OnTransformChanged alone, so other messages to b do not start the destruction. The
    // reference b must not be used once this has run.
    bRecorder.onMessage = [&b](int32_t index) {
        if (index == kOnTransformChanged.messageIndex)
            Kelto::DestroyGameObjectHierarchy(*b.GetGameObjectPtr());
    };
    MessageLog().clear();
    parent.SetLocalPosition(Vector3f(0, 3, 0));
    // Neither the second recorder b2 nor the child below is in the list, as both went with b
    // before the change reached them.
    EXPECT_EQ(HeardFromAncestor(), (std::vector<std::string>{"b", "d"}));
    EXPECT_EQ(parent.GetChildCount(), 1);
}

TEST_F(TransformHierarchy, RefusedReparentingChangesNothing)
{
    Transform& root = Listening("root");
    Transform& child = Listening("child", &root);
    Transform& grandchild = Listening("grandchild", &child);
    MessageLog().clear();
    // A transform may not go under itself, a direct child or a deeper descendant: the parent chain
    // would become a loop, and a walk up to the root would not end.
    EXPECT_FALSE(root.SetParent(&root));
    EXPECT_FALSE(root.SetParent(&grandchild));
    EXPECT_FALSE(child.SetParent(&grandchild, Transform::kKeepLocalValues));
    EXPECT_TRUE(MessageLog().empty());
    EXPECT_EQ(child.GetParent(), &root);

    // Game objects being destroyed: refused silently.
    Transform& doomed = Silent("doomed");
    // Once marked for destruction, the object is refused both as the child and as the new parent.
    doomed.GetGameObjectPtr()->WillDestroyGameObject();
    EXPECT_FALSE(doomed.SetParent(&root));
    EXPECT_FALSE(grandchild.SetParent(&doomed));

    // While the parent's game object is deactivating, its children cannot leave.
    RecordingComponent& recorder = *grandchild.GetGameObjectPtr()->QueryComponent<RecordingComponent>();
    bool refused = false;
    // The handler runs while child is being deactivated, and grandchild, which goes down with it,
    // tries to leave. The handler returns nothing, so refused carries the result out.
    recorder.onDeactivate = [&] { refused = !grandchild.SetParent(nullptr); };
    ConsoleCapture capture;
    child.GetGameObjectPtr()->SetActive(false);
    EXPECT_TRUE(refused);
    EXPECT_EQ(CountLogged(capture, "Cannot change GameObject hierarchy while activating or deactivating the parent."), 1);
    EXPECT_EQ(grandchild.GetParent(), &child);
    EXPECT_EQ(recorder.deactivations, 1);
}

TEST_F(TransformHierarchy, WorldPositionStaysKeepsTheWorldPose)
{
    Transform& scaledParent = Silent("scaledParent");
    scaledParent.SetLocalTRS(Vector3f(10, 0, 0), kQuaternionfIdentity, Vector3f(2, 2, 2));
    Transform& origin = Silent("origin");
    // The parent at x = 10 with scale 2 turns world (1, 2, 3) into local ((1 - 10) / 2, 2 / 2, 3 /
    // 2) = (-4.5, 1, 1.5). Under origin, local and world agree, so keeping the world pose gives
    // (1, 2, 3) with local scale 2, and keeping local values leaves (-4.5, 1, 1.5) with scale 1.
    const struct
    {
        Transform::SetParentMode mode;
        Vector3f local;
        Vector3f world;
        Vector3f localScale;
    } cases[] = {
        {Transform::kWorldPositionStays, {1, 2, 3}, {1, 2, 3}, {2, 2, 2}},
        {Transform::kKeepLocalValues, {-4.5f, 1, 1.5f}, {-4.5f, 1, 1.5f}, {1, 1, 1}},
    };
    for (const auto& c : cases)
    {
        Transform& child = Silent("child", &scaledParent);
        child.SetPosition(Vector3f(1, 2, 3));
        EXPECT_TRUE(VectorsNear(child.GetLocalPosition(), Vector3f(-4.5f, 1, 1.5f)));
        ASSERT_TRUE(child.SetParent(&origin, c.mode));
        EXPECT_TRUE(VectorsNear(child.GetLocalPosition(), c.local)) << c.mode;
        EXPECT_TRUE(VectorsNear(child.GetPosition(), c.world)) << c.mode;
        EXPECT_TRUE(VectorsNear(child.GetLocalScale(), c.localScale)) << c.mode;
    }

    // A rotated, scaled, moved pose survives a move between two rotated parents.
    Transform& from = Silent("from");
    // The scales are uniform, so the rotations cause no skew and the pose can be rebuilt up to
    // rounding. The world scale is 3; under a parent scaled by 0.5 that takes a local scale of 6.
    from.SetLocalTRS(Vector3f(1, -2, 3), EulerToQuaternion(Vector3f(0.3f, 1.2f, -0.4f)), Vector3f(3, 3, 3));
    Transform& to = Silent("to");
    to.SetLocalTRS(Vector3f(-5, 0, 2), EulerToQuaternion(Vector3f(-0.7f, 0.1f, 0.9f)), Vector3f(0.5f, 0.5f, 0.5f));
    Transform& traveller = Silent("traveller", &from);
    traveller.SetLocalTRS(Vector3f(0.5f, 0.25f, -1), EulerToQuaternion(Vector3f(1, 0.5f, 0)), kVector3fOne);
    const Vector3f position = traveller.GetPosition();
    const Quaternionf rotation = traveller.GetRotation();
    const Vector3f lossy = traveller.GetWorldScaleLossy();
    ASSERT_TRUE(traveller.SetParent(&to));
    EXPECT_TRUE(VectorsNear(traveller.GetPosition(), position, 1e-4f));
    EXPECT_TRUE(SameRotation(traveller.GetRotation(), rotation, 1e-5f));
    EXPECT_TRUE(VectorsNear(traveller.GetWorldScaleLossy(), lossy, 1e-4f));
    EXPECT_TRUE(MatricesNear(traveller.GetLocalToWorldMatrix(),
                             Matrix4x4f().SetTRS(position, rotation, Vector3f(3, 3, 3)), 1e-4f));

    // A layout transform keeps its rectangle across the move.
    GameObject& ui = MakeBareObject("ui");
    TestRectTransform& rect = MakeLoose<TestRectTransform>();
    ui.AddComponentInternal(rect);
    ASSERT_TRUE(rect.SetParent(&to));
    ASSERT_TRUE(rect.SetParent(&from, Transform::kKeepLocalValues));
    // Both moves save the rectangle, but one of them alone restores it.
    EXPECT_EQ(rect.savedRects, 2);
    EXPECT_EQ(rect.restoredRects, 1);
}

TEST_F(TransformHierarchy, QueriesWalkTheParentChain)
{
    Transform& root = Silent("root");
    Transform& child = Silent("child", &root);
    Transform& grandchild = Silent("grandchild", &child);
    EXPECT_EQ(grandchild.GetRoot(), &root);
    EXPECT_EQ(root.GetRoot(), &root);
    // Counts the ancestors without the transform itself, so a root gives 0, whereas
    // IsChildOrSameTransform does accept the transform itself.
    EXPECT_EQ(grandchild.CountParents(), 2);
    EXPECT_EQ(root.CountParents(), 0);
    EXPECT_TRUE(IsChildOrSameTransform(grandchild, root));
    EXPECT_TRUE(IsChildOrSameTransform(grandchild, grandchild));
    EXPECT_FALSE(IsChildOrSameTransform(root, child));
    EXPECT_EQ(root.GetChild(5), nullptr);
    EXPECT_EQ(root.FindChild(&grandchild), -1);
    root.RemoveChildEntry(&child);
    EXPECT_EQ(root.GetChildCount(), 0);
    EXPECT_EQ(child.GetParent(), &root); // the entry only
}

TEST_F(TransformHierarchy, PathLookupsFollowNamesParentsAndActiveRoots)
{
    Transform& top = Silent("top");
    // Two siblings share the name "a" and just the second has a child "b", so a lookup that gave
    // up after the first match would miss it. The root also called "b" is there for the path that
    // jumps to the active roots.
    Transform& firstA = Silent("a", &top);
    Transform& secondA = Silent("a", &top);
    Transform& b = Silent("b", &secondA);
    Transform& activeRootB = Silent("b");
    Transform& dotted = Silent("..x", &top);
    (void)firstA;

    // "../../a" from b climbs to secondA, then to top, and comes down to the first child named
    // "a", not the one it came through.
    const struct
    {
        Transform* from;
        const char* path;
        Transform* found;
    } cases[] = {
        {&top, "a/b", &b},               // through the second child named "a"
        {&top, "a", &firstA},
        {&top, "a/", &firstA},           // an empty rest is the child itself
        {&top, "", &top},
        {&top, "A", nullptr},            // case-sensitive
        {&top, "a//b", &activeRootB},    // a leading '/' searches the active roots
        {&top, "..", nullptr},           // no parent
        {&top, "../x", nullptr},
        {&b, "..", &secondA},
        {&b, "../../a", &firstA},
        {&top, "..x", &dotted},          // ".." followed by a name character is a name
        {&top, "a/b/c", nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.from->FindByPath(c.path), c.found) << c.path;
    EXPECT_EQ(top.FindByPath(nullptr), nullptr);

    // Among the active game objects.
    Transform& foo = Silent("Foo");
    // With a child named "2", the path "Foo2" would succeed if a lookup did not insist on a '/'
    // between the names.
    Silent("2", &foo);
    Transform& nested = Silent("Child", &foo);
    EXPECT_EQ(FindActiveTransformWithPath("Foo2"), nullptr);
    // A leading '/' limits the first name to roots, so the nested Child is found without it but
    // not with it.
    EXPECT_EQ(FindActiveTransformWithPath("/Child"), nullptr);
    EXPECT_EQ(FindActiveTransformWithPath("Child"), &nested);
    EXPECT_EQ(FindActiveTransformWithPath("/Foo/Child"), &nested);
    EXPECT_EQ(FindActiveTransformWithPath("top/a/b"), &b);
    EXPECT_EQ(FindActiveTransformWithPath("/"), nullptr);
    EXPECT_EQ(FindActiveTransformWithPath(""), nullptr);
    nested.GetGameObjectPtr()->SetActive(false);
    EXPECT_EQ(FindActiveTransformWithPath("Foo/Child"), nullptr);
}

TEST_F(TransformHierarchy, PathLookupStopsBelow2000Levels)
{
    Transform& top = Silent("top");
    Transform* parent = &top;
    std::string path;
    for (int i = 0; i < 2001; ++i)
    {
        parent = &Silent("n", parent);
        path += i == 0 ? "n" : "/n";
    }
    // Cutting off the last "/n" leaves 2000 names. That path still finds the 2000th object, the
    // parent of the last one, while the full path of 2001 names gives null though the object
    // exists.
    const std::string path2000 = path.substr(0, path.size() - 2);
    EXPECT_EQ(top.FindByPath(path2000.c_str()), parent->GetParent());
    EXPECT_EQ(top.FindByPath(path.c_str()), nullptr);
}
