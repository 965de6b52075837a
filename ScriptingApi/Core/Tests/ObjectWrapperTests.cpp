// KeltoEngine.Object as scripts see it: one wrapper per engine object, the
// destroyed-equals-null rule, the text form, cloning, destruction and the
// search by type.
#include "ScriptingApi/Core/Tests/ObjectApiTestFixture.h"

#include "Platform/Aotrun/Aotrun.h"

#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Objects/GameObjectUtility.h"

#include <cstdint>
#include <string>

using namespace Aotrun;
using KeltoEngine::Component;
using KeltoEngine::GameObject;
using EngineObject = KeltoEngine::Object;

namespace
{
// "<null>" keeps a null string apart from an empty one and from the text "null" that a destroyed
// object prints.
std::string Text(const Ref<System::String>& text) { return text ? text->ToUtf8() : std::string("<null>"); }

// Runs body and answers the class name of the managed exception it raised.
template<class Body>
std::string RaisedBy(Body&& body)
{
    // Managed exceptions alone are caught; another C++ exception passes through and fails the
    // test.
    try
    {
        body();
    }
    catch (const ManagedException& raised)
    {
        return raised.Get()->GetRtClass()->name;
    }
    return "nothing";
}

// The counterpart of RaisedBy for tests that look at the text: it drops the class name and gives
// just the message, or "nothing" if the body raised none.
template<class Body>
std::string MessageRaisedBy(Body&& body)
{
    try
    {
        body();
    }
    catch (const ManagedException& raised)
    {
        return Text(Cast<System::Exception>(raised.Get())->get_Message());
    }
    return "nothing";
}
} // namespace

using ObjectWrapperTest = ObjectApiTest;

TEST_F(ObjectWrapperTest, WrapperIsMadeOnceAndFoundAgainFromTheInstanceID)
{
    Kelto::GameObject& native = MakeObject("Crate");
    Ref<GameObject> first = Wrap<GameObject>(&native);
    ASSERT_TRUE(first);
    // Addresses are compared through Get() because == on the references follows the engine's rule,
    // under which two different destroyed objects are equal.
    EXPECT_EQ(first.Get(), Wrap<GameObject>(&native).Get());
    EXPECT_EQ(first.Get(), InstanceIDToScriptingObject(native.GetInstanceID()));
    EXPECT_EQ(first->GetInstanceID(), native.GetInstanceID());
    // The transform's wrapper is of the managed class of its engine class.
    Ref<KeltoEngine::Transform> transform = first->get_transform();
    EXPECT_STREQ(transform->GetRtClass()->name, "Transform");
    EXPECT_EQ(transform.Get(), first->get_transform().Get());
}

TEST_F(ObjectWrapperTest, WrapperSurvivesCollectionsWhileItsObjectLivesAndReadsAsNullOnceDestroyed)
{
    Kelto::GameObject& native = MakeObject("Keeper");
    // Noted now, since the native object can't be asked for it once it is destroyed.
    const int32_t instanceID = native.GetInstanceID();
    // Only the engine holds the wrapper: its address is kept as a number.
    const uintptr_t address = reinterpret_cast<uintptr_t>(InstanceIDToScriptingObject(instanceID));
    // No reference to the wrapper exists during these collections, so the engine's own hold on it
    // is all that can keep it alive.
    for (int i = 0; i < 3; ++i)
        ScriptingGCCollect();
    // The same address shows that the lookup found the old wrapper again and did not have to make
    // another.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(InstanceIDToScriptingObject(instanceID)), address);

    Ref<GameObject> wrapper = Wrap<GameObject>(&native);
    // From here on the native reference must not be used; the checks below go through the wrapper
    // and the saved ID.
    EngineObject::DestroyImmediate(wrapper);
    // The reference still points to a wrapper, yet tests false, because the engine object behind
    // it is gone.
    EXPECT_FALSE(wrapper);
    EXPECT_TRUE(wrapper == nullptr);
    // Shows why the wrapper reads as null: its link to the native object was cleared, while the
    // wrapper itself remains.
    EXPECT_EQ(GetCachedPtrFromScriptingObject(wrapper.Get()), nullptr);
    EXPECT_EQ(wrapper->GetInstanceID(), instanceID);
}

TEST_F(ObjectWrapperTest, DestroyedObjectEqualsNullKeepsItsIDAndPrintsNull)
{
    Ref<GameObject> live = New<GameObject>(Ref<System::String>("Live"_s));
    Ref<GameObject> doomed = New<GameObject>(Ref<System::String>("Doomed"_s));
    Ref<GameObject> alsoDoomed = New<GameObject>(Ref<System::String>("AlsoDoomed"_s));
    const int32_t doomedID = doomed->GetInstanceID();
    // The text form is the name followed by the full class name in brackets.
    EXPECT_EQ(Text(live->ToString()), "Live (KeltoEngine.GameObject)");

    EngineObject::DestroyImmediate(doomed);
    EngineObject::DestroyImmediate(alsoDoomed);
    EXPECT_TRUE(doomed == nullptr);
    EXPECT_TRUE(!doomed);
    EXPECT_EQ(doomed->GetInstanceID(), doomedID);
    // The hash code is the instance ID, so it stays the same after destruction and a hashed
    // collection can still find the key.
    EXPECT_EQ(doomed->GetHashCode(), doomedID);
    EXPECT_EQ(Text(doomed->ToString()), "null");
    // Two different wrappers with different IDs are equal here, since both count as null.
    EXPECT_TRUE(doomed == alsoDoomed);
    EXPECT_FALSE(live == nullptr);
    // Goes from the ID to the native object and back to its wrapper, which must be equal to the
    // one the test already holds.
    EXPECT_TRUE(live == Wrap<GameObject>(::Object::FindByInstanceID(live->GetInstanceID())));
    EXPECT_FALSE(live == doomed);
    // Destroying it again does nothing and raises nothing.
    EXPECT_EQ(RaisedBy([&] { EngineObject::Destroy(doomed); }), "nothing");
    // A read of the gone object raises.
    EXPECT_EQ(RaisedBy([&] { doomed->get_name(); }), "NullReferenceException");
}

TEST_F(ObjectWrapperTest, EqualsTakesANonEngineArgumentAsNull)
{
    Ref<GameObject> live = New<GameObject>();
    Ref<GameObject> doomed = New<GameObject>();
    EngineObject::DestroyImmediate(doomed);
    // A string is a managed object but no engine object, so Equals treats it as if null had been
    // passed.
    Ref<System::Object> text = "text"_s;
    // The live object is not null, so it differs from the string; the destroyed one counts as
    // null, so the next line expects them to be equal.
    EXPECT_FALSE(live->Equals(text));
    EXPECT_TRUE(doomed->Equals(text));
    EXPECT_TRUE(doomed->Equals(nullptr));
    EXPECT_TRUE(live->Equals(Ref<System::Object>(live)));
}

TEST_F(ObjectWrapperTest, InstantiateAppendsCloneEachTimeAndPlacesTheCopy)
{
    Ref<GameObject> original = New<GameObject>(Ref<System::String>("Rock"_s));
    Ref<GameObject> clone = EngineObject::Instantiate(original); // typed, as Instantiate<T>
    ASSERT_TRUE(clone);
    EXPECT_EQ(Text(clone->get_name()), "Rock(Clone)");
    // The suffix is added to whatever name the source has, so cloning "Rock(Clone)" gives
    // "Rock(Clone)(Clone)" and not a number or a single suffix.
    Ref<EngineObject> cloneOfClone = EngineObject::Instantiate(clone);
    EXPECT_EQ(Text(cloneOfClone->get_name()), "Rock(Clone)(Clone)");

    // A component's clone is the copy of the component, its game object renamed.
    Ref<KeltoEngine::Transform> placedTransform = EngineObject::Instantiate(
        original->get_transform(), KeltoEngine::Vector3(1, 2, 3), KeltoEngine::Quaternion::Euler(0, 90, 0));
    // Cloning the transform copied its whole game object. The name comes from the original,
    // "Rock", so the two clones made earlier don't affect it.
    EXPECT_EQ(Text(placedTransform->get_gameObject()->get_name()), "Rock(Clone)");
    EXPECT_FLOAT_EQ(placedTransform->get_position().y, 2.0f);
    // The angle went through a quaternion and back, so it is compared within a tolerance.
    EXPECT_NEAR(placedTransform->get_eulerAngles().y, 90.0f, 1e-3f);

    // Untyped as before when the original is held as an Object.
    Ref<EngineObject> asObject = original;
    // The variable's static type now decides the returned type, but the copy is still a
    // GameObject, which is checked at run time.
    Ref<EngineObject> untyped = EngineObject::Instantiate(asObject);
    EXPECT_TRUE(Is<GameObject>(untyped));
}

TEST_F(ObjectWrapperTest, InstantiateRefusesNullAndDestroyedSources)
{
    // Null and destroyed sources raise different exceptions, although a destroyed object equals
    // null in comparisons: a plain null is a bad argument, a destroyed one fails as a missing
    // object.
    EXPECT_EQ(RaisedBy([] { EngineObject::Instantiate(nullptr); }), "ArgumentException");
    Ref<GameObject> doomed = New<GameObject>();
    EngineObject::DestroyImmediate(doomed);
    EXPECT_EQ(RaisedBy([&] { EngineObject::Instantiate(doomed); }), "NullReferenceException");
}

TEST_F(ObjectWrapperTest, FindObjectOfTypeSkipsInactiveObjectsAndChecksTheType)
{
    Ref<System::Type> gameObjectType = TypeObjectOf<GameObject>();
    Kelto::GameObject& hidden = MakeObject("Hidden");
    hidden.SetActive(false);
    Kelto::GameObject& shown = MakeObject("Shown");
    Ref<Array<EngineObject>> found = EngineObject::FindObjectsOfType(gameObjectType);
    bool sawShown = false;
    // Starts at the lowest value so that the first ID, even a negative one, passes the comparison
    // below.
    int32_t previousID = INT32_MIN;
    for (int32_t i = 0; i < found->get_Length(); ++i)
    {
        Ref<EngineObject> each = found[i];
        EXPECT_NE(each->GetInstanceID(), hidden.GetInstanceID());
        // Strictly greater means that the results come in ascending order of ID and that no object
        // appears twice.
        EXPECT_GT(each->GetInstanceID(), previousID);
        previousID = each->GetInstanceID();
        // Other live objects may be in the result too, so the test looks for this one and doesn't
        // count them.
        sawShown = sawShown || each->GetInstanceID() == shown.GetInstanceID();
    }
    EXPECT_TRUE(sawShown);
    // The array is typed by the class that was asked for, although the C++ signature speaks of
    // engine objects in general.
    EXPECT_STREQ(found->GetRtClass()->elementClass->name, "GameObject");

    // Components of inactive objects are skipped too.
    Ref<EngineObject> transform = EngineObject::FindObjectOfType(TypeObjectOf<KeltoEngine::Transform>());
    ASSERT_TRUE(transform);
    EXPECT_NE(transform.Get(), Wrap<EngineObject>(hidden.GetTransform()).Get());

    // No live instance: null.
    EngineObject::DestroyImmediate(Wrap<EngineObject>(&shown));
    // The fixture registers this script class, but the test attaches no instance of it.
    Ref<EngineObject> none = EngineObject::FindObjectOfType(TypeObjectOf<ApiTest::OtherReceiver>());
    EXPECT_FALSE(none);

    // Has to exist before the calls below, whose messages it collects.
    ConsoleCapture capture;
    // A null type and a type that is no engine class give a null array and a logged message,
    // without an exception. The single-object search at the end of the test raises on a null type
    // instead.
    EXPECT_FALSE(EngineObject::FindObjectsOfType(nullptr));
    EXPECT_FALSE(EngineObject::FindObjectsOfType(TypeObjectOf<System::String>()));
    EXPECT_TRUE(capture.Contains("FindAllObjectsOfType: Invalid Type"));
    EXPECT_TRUE(capture.Contains("FindAllObjectsOfType: The type has to be derived from KeltoEngine.Object. Type is "
                                 "String."));
    EXPECT_EQ(RaisedBy([] { EngineObject::FindObjectOfType(nullptr); }), "NullReferenceException");
}

TEST_F(ObjectWrapperTest, DestroyWithoutDelaySwitchesABehaviourOffAtOnceAndRemovesItAtTheNextPass)
{
    Kelto::GameObject& native = MakeObject("Guard");
    auto* behaviour = static_cast<ApiTestBehaviour*>(Kelto::AddComponent(native, ApiTestBehaviour::kClassID, nullptr));
    // Adding the component to an active game object puts it in the update list at once, which
    // gives the later check something to change.
    ASSERT_TRUE(behaviour && behaviour->inUpdateList);
    // Kept because the native pointer is no longer valid once the delayed call has run.
    const int32_t behaviourID = behaviour->GetInstanceID();
    Ref<Component> wrapper = Wrap<Component>(behaviour);

    EngineObject::Destroy(wrapper, 0.0f);
    // Destruction has two stages: the behaviour leaves the update list right away, but its memory
    // stays valid until the queue runs, so it may still be read here.
    EXPECT_FALSE(behaviour->inUpdateList);
    EXPECT_TRUE(wrapper); // still there until the queue runs
    RunDelayedCalls();
    EXPECT_EQ(::Object::FindByInstanceID(behaviourID), nullptr);
    EXPECT_FALSE(wrapper);
}

TEST_F(ObjectWrapperTest, DestroyWithDelayWaitsAndGameObjectsSwitchOffTheirChildrensBehaviours)
{
    Kelto::GameObject& parent = MakeObject("Parent");
    Kelto::GameObject& child = MakeChild("Child", parent);
    Kelto::GameObject& grandchild = MakeChild("Grandchild", child);
    auto* childBehaviour =
        static_cast<ApiTestBehaviour*>(Kelto::AddComponent(child, ApiTestBehaviour::kClassID, nullptr));
    auto* grandchildBehaviour =
        static_cast<ApiTestBehaviour*>(Kelto::AddComponent(grandchild, ApiTestBehaviour::kClassID, nullptr));
    Ref<GameObject> wrapper = Wrap<GameObject>(&parent);

    EngineObject::Destroy(wrapper);
    // At once, the call reaches the behaviours of direct children. The grandchild's behaviour
    // stays in the update list until the delayed pass destroys the whole hierarchy.
    EXPECT_FALSE(childBehaviour->inUpdateList);
    EXPECT_TRUE(grandchildBehaviour->inUpdateList);
    // The behaviour pointers above are dead after this pass, so the wrapper alone is checked.
    RunDelayedCalls();
    EXPECT_FALSE(wrapper);

    Ref<GameObject> later = New<GameObject>();
    EngineObject::DestroyObject(later, 5.0f);
    // One pass is one second, so the object with its 5 second delay survives this one. The loop
    // below adds five more, which puts the clock 6 seconds past the request, beyond the delay.
    RunDelayedCalls();
    EXPECT_TRUE(later);
    for (int i = 0; i < 5; ++i)
        RunDelayedCalls();
    EXPECT_FALSE(later);
}

TEST_F(ObjectWrapperTest, NameAndHideFlagsReachTheNativeObject)
{
    Ref<GameObject> wrapper = New<GameObject>();
    EXPECT_EQ(Text(wrapper->get_name()), "New Game Object");
    // A null name is stored as an empty string; reading it back gives "" and not the "<null>" that
    // Text writes for a null string.
    wrapper->set_name(nullptr);
    EXPECT_EQ(Text(wrapper->get_name()), "");
    wrapper->set_name("Named"_s);
    // Follows the wrapper's link to the native object, so the checks read what the engine stored
    // and not what the wrapper answers.
    auto* native = static_cast<Kelto::GameObject*>(GetCachedPtrFromScriptingObject(wrapper.Get()));
    EXPECT_STREQ(native->GetName(), "Named");
    wrapper->set_hideFlags(KeltoEngine::HideFlags::DontSave);
    EXPECT_EQ(native->GetHideFlags(), 4);
    // A hidden object is not found.
    Ref<Array<EngineObject>> found = EngineObject::FindObjectsOfType(TypeObjectOf<GameObject>());
    for (int32_t i = 0; i < found->get_Length(); ++i)
        EXPECT_NE(found[i].Get(), wrapper.Get());
}

TEST_F(ObjectWrapperTest, AnUnregisteredInternalCallRaisesMissingMethodNamingIt)
{
    const std::string message = MessageRaisedBy([] {
        // The name is looked up when the call is made, so an unknown one raises a managed
        // exception that a script could catch.
        KELTO_ICALL(void (*)(), "KeltoEngine.EngineObject::NoSuchCall()")();
    });
    // Looks for the call's name anywhere in the message, so the wording around it may change.
    EXPECT_NE(message.find("KeltoEngine.EngineObject::NoSuchCall()"), std::string::npos) << message;
    EXPECT_EQ(RaisedBy([] { KELTO_ICALL(void (*)(), "KeltoEngine.EngineObject::NoSuchCall()")(); }),
              "MissingMethodException");
}
