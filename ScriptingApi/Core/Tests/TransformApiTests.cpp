// KeltoEngine.ApiTransform against the engine's own transform: values in both
// spaces, the hierarchy calls and their refusals, look-ups by path, the
// script-side conveniences, and a rect transform seen as a Transform.
#include "ScriptingApi/Core/Tests/ObjectApiTestFixture.h"

#include "ScriptingApi/Math/EngineMath_Local.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Objects/GameObjectUtility.h"

#include <cmath>
#include <string>

using namespace Aotrun;
using ApiTest::RaisedMessage;
using KeltoEngine::Quaternion;
using KeltoEngine::Space;
using ApiTransform = KeltoEngine::Transform;
using KeltoEngine::Vector3;

namespace
{
::testing::AssertionResult Near(Vector3 actual, Vector3 expected, float epsilon = 1e-4f)
{
    // The tolerance is absolute and applies to each axis. A NaN fails, as each comparison with it
    // is false.
    if (std::fabs(actual.x - expected.x) <= epsilon && std::fabs(actual.y - expected.y) <= epsilon &&
        std::fabs(actual.z - expected.z) <= epsilon)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") vs ("
                                         << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

::testing::AssertionResult SameRotation(Quaternion a, Quaternion b, float epsilon = 1e-4f)
{
    // A quaternion and its negation are the same rotation, hence the absolute value: (0, 0, 0, 1)
    // and (0, 0, 0, -1) give a dot of -1 and pass. Both must have unit length. The dot is the
    // cosine of half the angle between them, so the default tolerance accepts rotations up to
    // about 1.6 degrees apart.
    const float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    if (std::fabs(std::fabs(dot) - 1.0f) <= epsilon)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "dot " << dot;
}

// Bring the engine's values into the script types, so that both sides of a comparison go through
// Near or SameRotation.
Vector3 V(const Vector3f& v) { return KeltoEngine::FromEngine(v); }
Quaternion Q(const Quaternionf& q) { return KeltoEngine::FromEngine(q); }
} // namespace

// Holds each transform twice, as the native object and as its script wrapper, so a test can set a
// value through one and read it through the other.
class TransformApiTest : public ObjectApiTest
{
protected:
    // parent at (1, 2, 3) turned 90 degrees about y and scaled 2; child under it.
    void SetUp() override
    {
        ObjectApiTest::SetUp();
        parentNative = MakeObject("Parent").GetTransform();
        childNative = MakeChild("Child", *parentNative->GetGameObjectPtr()).GetTransform();
        parent = Wrap<ApiTransform>(parentNative);
        child = Wrap<ApiTransform>(childNative);
        parent->set_position(Vector3(1, 2, 3));
        parent->set_rotation(Quaternion::Euler(0, 90, 0));
        parent->set_localScale(Vector3(2, 2, 2));
        // Worked out in world space: (0, 0, 1) scaled by 2 is (0, 0, 2), turned 90 degrees about y
        // it is (2, 0, 0), and moved by the parent it ends at (3, 2, 3). The tests below rely on
        // this position.
        child->set_localPosition(Vector3(0, 0, 1));
    }

    ::Transform* parentNative = nullptr;
    ::Transform* childNative = nullptr;
    Ref<ApiTransform> parent;
    Ref<ApiTransform> child;
};

TEST_F(TransformApiTest, ValuesAreTheEnginesOwn)
{
    EXPECT_TRUE(Near(child->get_position(), V(childNative->GetPosition())));
    // The fixed numbers back up the comparison with the engine, which would also hold if both
    // sides were wrong in the same way.
    EXPECT_TRUE(Near(child->get_position(), Vector3(3, 2, 3)));
    EXPECT_TRUE(SameRotation(child->get_rotation(), Q(childNative->GetRotation())));
    EXPECT_TRUE(Near(child->get_lossyScale(), V(childNative->GetWorldScaleLossy())));
    EXPECT_TRUE(Near(child->TransformPoint(Vector3(0, 0, 1)), V(childNative->TransformPoint(Vector3f(0, 0, 1)))));
    EXPECT_TRUE(Near(child->InverseTransformPoint(Vector3(3, 2, 3)), Vector3(0, 0, 0)));
    // Directions take the rotation but not the scale: the result has length 1 although the parent
    // is scaled by 2.
    EXPECT_TRUE(Near(child->TransformDirection(Vector3(0, 0, 1)), Vector3(1, 0, 0)));
    EXPECT_TRUE(Near(child->InverseTransformDirection(Vector3(1, 0, 0)), Vector3(0, 0, 1)));
    // The bit cast compiles only if the script matrix has the same size as the engine's, and the
    // elements are then compared in storage order.
    EXPECT_EQ(std::bit_cast<Matrix4x4f>(child->get_localToWorldMatrix()).m_Data[12],
              childNative->GetLocalToWorldMatrix().m_Data[12]);
    const Matrix4x4f worldToLocal = std::bit_cast<Matrix4x4f>(child->get_worldToLocalMatrix());
    const Matrix4x4f expected = childNative->GetWorldToLocalMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(worldToLocal.m_Data[i], expected.m_Data[i]) << i;

    // The way back: (5, 2, 3) less the parent's position is (4, 0, 0), turned back it is (0, 0,
    // 4), and divided by the scale of 2 it gives (0, 0, 2).
    child->set_position(Vector3(5, 2, 3));
    EXPECT_TRUE(Near(child->get_localPosition(), V(childNative->GetLocalPosition())));
    EXPECT_TRUE(Near(child->get_localPosition(), Vector3(0, 0, 2)));
    // The child has no rotation of its own, so its axes are the parent's: 90 degrees about y takes
    // x to -z and z to x.
    EXPECT_TRUE(Near(child->get_right(), Vector3(0, 0, -1)));
    EXPECT_TRUE(Near(child->get_forward(), Vector3(1, 0, 0)));
    EXPECT_TRUE(Near(child->get_up(), Vector3(0, 1, 0)));
}

TEST_F(TransformApiTest, EulerAnglesReadBackInTheirRangeAndZeroRotationsBecomeIdentity)
{
    // Angles read back between 0 and 360, so -30 becomes 330. The tolerance is wider because the
    // value goes through a quaternion and back.
    child->set_localEulerAngles(Vector3(-30, 0, 0));
    EXPECT_TRUE(Near(child->get_localEulerAngles(), Vector3(330, 0, 0), 1e-3f));
    child->set_localRotation(Quaternion(0, 0, 0, 0));
    EXPECT_TRUE(SameRotation(child->get_localRotation(), Quaternion::get_identity()));
    // Set in world space, yet it is the local rotation that becomes identity. A world identity
    // would leave a local turn of -90 degrees under this parent, and the check would fail.
    child->set_rotation(Quaternion(0, 0, 0, 0));
    EXPECT_TRUE(SameRotation(child->get_localRotation(), Quaternion::get_identity()));
    child->set_eulerAngles(Vector3(0, 180, 0));
    EXPECT_TRUE(Near(child->get_eulerAngles(), Vector3(0, 180, 0), 1e-3f));
    // The parent already supplies 90 of the 180 degrees.
    EXPECT_TRUE(Near(child->get_localEulerAngles(), Vector3(0, 90, 0), 1e-3f));
}

TEST_F(TransformApiTest, ReparentingKeepsWorldOrLocalValuesAndRefusesOwnDescendants)
{
    Ref<ApiTransform> other = New<KeltoEngine::GameObject>()->get_transform();
    // Read before the move, since this is the value that set_parent has to keep.
    const Vector3 world = child->get_position();
    child->set_parent(other);
    EXPECT_EQ(child->get_parent().Get(), other.Get());
    EXPECT_TRUE(Near(child->get_position(), world));
    child->SetParent(parent, false);
    EXPECT_TRUE(Near(child->get_localPosition(), V(childNative->GetLocalPosition())));
    EXPECT_EQ(child->get_root().Get(), parent.Get());

    // Into its own child: nothing changes, nothing is logged.
    ConsoleCapture capture;
    // Either call would close a loop in the hierarchy, the first through the child and the second
    // directly, so both leave the parent at the top.
    parent->set_parent(child);
    parent->SetParent(parent);
    EXPECT_FALSE(parent->get_parent());
    EXPECT_EQ(child->get_parent().Get(), parent.Get());
    EXPECT_EQ(capture.WriteCount(), 0u);
    // Into its grandparent's other branch: allowed.
    Ref<ApiTransform> grandchild = New<KeltoEngine::GameObject>()->get_transform();
    grandchild->SetParent(child);
    // The new parent is an ancestor, not a descendant, so the loop check must let it through.
    grandchild->set_parent(parent);
    EXPECT_EQ(grandchild->get_parent().Get(), parent.Get());

    // A destroyed parent means none.
    Ref<KeltoEngine::GameObject> gone = New<KeltoEngine::GameObject>();
    Ref<ApiTransform> goneTransform = gone->get_transform();
    // The wrapper reference is still set after this, but its native object is gone. Passing it on
    // must detach the grandchild, not leave it under its old parent.
    KeltoEngine::Object::DestroyImmediate(gone);
    grandchild->set_parent(goneTransform);
    EXPECT_FALSE(grandchild->get_parent());
}

TEST_F(TransformApiTest, ChildrenAreCountedEnumeratedAndFoundByPath)
{
    // Has the same name as the fixture's child on purpose, so that a look-up by path meets two
    // candidates.
    Ref<ApiTransform> second = New<KeltoEngine::GameObject>(Ref<System::String>("Child"_s))->get_transform();
    second->SetParent(parent);
    Ref<ApiTransform> inner = New<KeltoEngine::GameObject>(Ref<System::String>("Inner"_s))->get_transform();
    inner->SetParent(second);
    EXPECT_EQ(parent->get_childCount(), 2);
    EXPECT_EQ(parent->GetChild(1).Get(), second.Get());
    // With two children, 2 is the first index past the end; it and -1 cover both sides of the
    // range.
    EXPECT_EQ(RaisedMessage([&] { parent->GetChild(2); }), "KeltoException: Transform child out of bounds");
    EXPECT_EQ(RaisedMessage([&] { parent->GetChild(-1); }), "KeltoException: Transform child out of bounds");

    // The first "Child" has no "Inner": the search goes on to the second.
    EXPECT_EQ(parent->Find("Child/Inner"_s).Get(), inner.Get());
    // An empty path is the transform itself, ".." is its parent, and a name that nothing matches
    // gives null without raising.
    EXPECT_EQ(parent->Find(""_s).Get(), parent.Get());
    EXPECT_EQ(inner->Find(".."_s).Get(), second.Get());
    EXPECT_FALSE(parent->Find("Nobody"_s));

    second->SetAsFirstSibling();
    EXPECT_EQ(parent->GetChild(0).Get(), second.Get());

    // The count is read at every step: removing children ends the walk early.
    Ref<System::Collections::IEnumerator> children = parent->GetEnumerator();
    // The enumerator starts in front of the first child, so reading it before MoveNext fails just
    // like GetChild with a bad index.
    EXPECT_EQ(RaisedMessage([&] { children->get_Current(); }), "KeltoException: Transform child out of bounds");
    int visited = 0;
    while (children->MoveNext())
    {
        // The first step finds two children, then both are detached. The next MoveNext compares
        // against a count of 0 and stops, so the body runs once.
        ++visited;
        parent->DetachChildren();
    }
    EXPECT_EQ(visited, 1);
    EXPECT_EQ(parent->get_childCount(), 0);
    EXPECT_FALSE(second->get_parent());
}

TEST_F(TransformApiTest, TranslateRotateAndLookAtFollowTheirSpaces)
{
    Ref<ApiTransform> mover = New<KeltoEngine::GameObject>()->get_transform();
    mover->set_rotation(Quaternion::Euler(0, 90, 0));
    // Facing along x after the turn, one unit of its own z moves it to (1, 0, 0); the same vector
    // in world space then adds to z. LookAt uses the resulting (1, 0, 1) further down.
    mover->Translate(Vector3(0, 0, 1), Space::Self);
    EXPECT_TRUE(Near(mover->get_position(), Vector3(1, 0, 0)));
    mover->Translate(Vector3(0, 0, 1), Space::World);
    EXPECT_TRUE(Near(mover->get_position(), Vector3(1, 0, 1)));

    Ref<ApiTransform> a = New<KeltoEngine::GameObject>()->get_transform();
    Ref<ApiTransform> b = New<KeltoEngine::GameObject>()->get_transform();
    // Both start from the same tilted rotation, so the two overloads must agree on order and
    // space, not merely on the angles.
    a->set_rotation(Quaternion::Euler(10, 20, 30));
    b->set_rotation(Quaternion::Euler(10, 20, 30));
    a->Rotate(Vector3(5, 6, 7));
    b->Rotate(5, 6, 7);
    EXPECT_TRUE(SameRotation(a->get_localRotation(), b->get_localRotation()));
    Ref<ApiTransform> identity = New<KeltoEngine::GameObject>()->get_transform();
    // From identity, a turn in world space is the Euler rotation itself, which gives a value to
    // compare with.
    identity->Rotate(Vector3(5, 6, 7), Space::World);
    EXPECT_TRUE(SameRotation(identity->get_rotation(), Quaternion::Euler(5, 6, 7)));

    Ref<ApiTransform> looker = New<KeltoEngine::GameObject>()->get_transform();
    looker->set_position(Vector3(1, 1, 1));
    looker->set_rotation(Quaternion::Euler(0, 45, 0));
    // The target is the looker's own position, which gives no direction, so the rotation stays.
    looker->LookAt(Vector3(1, 1, 1));
    EXPECT_TRUE(SameRotation(looker->get_rotation(), Quaternion::Euler(0, 45, 0)));
    // Straight up runs along the usual up vector, where the look rotation has no unique roll; the
    // forward axis is still defined and is what gets checked.
    looker->LookAt(Vector3(1, 5, 1));
    EXPECT_TRUE(Near(looker->get_forward(), Vector3(0, 1, 0)));
    // A null target is ignored, and the forward axis from the call before remains.
    looker->LookAt(Ref<ApiTransform>());
    EXPECT_TRUE(Near(looker->get_forward(), Vector3(0, 1, 0)));
    // The mover ended at (1, 0, 1), right below the looker at (1, 1, 1), so the direction is
    // straight down.
    looker->LookAt(mover);
    EXPECT_TRUE(Near(looker->get_forward(), Vector3(0, -1, 0)));
    looker->set_forward(Vector3(0, 0, -1));
    EXPECT_TRUE(Near(looker->get_forward(), Vector3(0, 0, -1)));
}

TEST_F(TransformApiTest, ZeroScaleInvertsToZeroOnThatAxis)
{
    // Inverting a scale of 0 would divide by zero. That axis must give exactly 0, not infinity or
    // NaN, whatever point goes in.
    child->set_localScale(Vector3(1, 0, 1));
    const Vector3 local = child->InverseTransformPoint(Vector3(9, 9, 9));
    EXPECT_TRUE(std::isfinite(local.y));
    EXPECT_EQ(local.y, 0.0f);
}

TEST_F(TransformApiTest, ARectTransformIsUnwrappedAsATransform)
{
    Kelto::GameObject& canvas = MakeObject("Panel");
    // A game object with a rect transform in place of its transform.
    Kelto::GameObject* panel = Kelto::CreateGameObject("Rect", {"ApiTestRectTransform"});
    ASSERT_NE(panel, nullptr);
    Ref<ApiTransform> wrapper = Wrap<KeltoEngine::GameObject>(panel)->get_transform();
    ASSERT_TRUE(wrapper);
    // Scripts see the plain Transform class here, although the native object is a rect transform.
    EXPECT_STREQ(wrapper->GetRtClass()->name, "Transform");
    wrapper->set_position(Vector3(4, 5, 6));
    EXPECT_TRUE(Near(wrapper->get_position(), Vector3(4, 5, 6)));
    wrapper->SetParent(Wrap<ApiTransform>(canvas.GetTransform()), true);
    // Comparing pointers works because wrapping the same native transform again gives the same
    // wrapper.
    EXPECT_EQ(wrapper->get_parent().Get(), Wrap<ApiTransform>(canvas.GetTransform()).Get());
}
