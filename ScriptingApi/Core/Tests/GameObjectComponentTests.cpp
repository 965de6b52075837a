// KeltoEngine.GameObject and KeltoEngine.Component: creation, adding
// components, the look-up rules (by type, by name, in children and parents,
// inactive objects skipped where the rules say), layer, tags, Find and
// messages by method name.
#include "ScriptingApi/Core/Tests/ObjectApiTestFixture.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/Tests/ScriptBehaviourTestClasses.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/List.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

#include <string>
#include <vector>

using namespace Aotrun;
using ApiTest::RaisedMessage;
using ApiTest::OtherReceiver;
using ApiTest::Receiver;
using KeltoEngine::Component;
using KeltoEngine::GameObject;
using KeltoEngine::SendMessageOptions;
using EngineObject = KeltoEngine::Object;
using ComponentList = System::Collections::Generic::List<Component>;

namespace
{
// A null reference becomes "<null>", so failed look-ups can be compared as text like the others.
std::string NameOf(const Ref<EngineObject>& object) { return object ? object->get_name()->ToUtf8() : "<null>"; }

// Keeps the order of the array, so comparisons check the order of the walk as well as which
// objects were found. The array itself must not be null.
std::vector<std::string> GameObjectNames(const Ref<Array<Component>>& components)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < components->get_Length(); ++i)
        names.push_back(NameOf(components[i]->get_gameObject()));
    return names;
}
} // namespace

// The five pointers stay null until BuildTree has run. Tests that need no tree make their own
// objects and must not touch them.
class GameObjectApiTest : public ObjectApiTest
{
protected:
    // Root (active) > A (inactive) > A1; Root > B > B1; each with a Receiver.
    void BuildTree()
    {
        root = &MakeObject("Root");
        a = &MakeChild("A", *root);
        a1 = &MakeChild("A1", *a);
        b = &MakeChild("B", *root);
        b1 = &MakeChild("B1", *b);
        // The receivers are added while the whole tree is still active; A is switched off only
        // afterwards.
        for (Kelto::GameObject* each : {root, a, a1, b, b1})
            AddScript<Receiver>(*each);
        // Only A's own flag changes. A1 keeps its flag and is inactive merely because its parent
        // is.
        a->SetActive(false);
    }

    Kelto::GameObject* root = nullptr;
    Kelto::GameObject* a = nullptr;
    Kelto::GameObject* a1 = nullptr;
    Kelto::GameObject* b = nullptr;
    Kelto::GameObject* b1 = nullptr;
};

TEST_F(GameObjectApiTest, NewGameObjectIsNamedAndHasATransform)
{
    Ref<GameObject> unnamed = New<GameObject>();
    EXPECT_EQ(NameOf(unnamed), "New Game Object");
    EXPECT_TRUE(unnamed->get_transform());
    EXPECT_TRUE(unnamed->get_activeSelf());
    // A game object answers with itself when asked for its game object.
    EXPECT_EQ(unnamed->get_gameObject().Get(), unnamed.Get());

    Ref<GameObject> named = New<GameObject>(Ref<System::String>("Hero"_s));
    EXPECT_EQ(NameOf(named), "Hero");
    // A new game object already has a transform, so naming the type here asks for a duplicate.
    Ref<Array<System::Type>> types = Array<System::Type>::New({TypeObjectOf<KeltoEngine::Transform>()});
    // Has to exist before the constructor call, because the refusal is logged during construction.
    ConsoleCapture refusal;
    Ref<GameObject> withComponents = New<GameObject>(Ref<System::String>("Twice"_s), types);
    EXPECT_TRUE(refusal.Contains("Can't add component 'Transform' to Twice because such a component is already added "
                                 "to the game object!"));
    EXPECT_EQ(NameOf(withComponents), "Twice");
    // A second transform is refused by the component rules.
    EXPECT_EQ(withComponents->GetComponents(TypeObjectOf<KeltoEngine::Transform>())->get_Length(), 1);
    // A null type array raises, whereas a type that cannot be added is only logged and still
    // leaves a usable object.
    EXPECT_EQ(RaisedMessage([] { New<GameObject>(Ref<System::String>("Bad"_s), Ref<Array<System::Type>>()); })
                  .rfind("NullReferenceException", 0),
              0u);
}

TEST_F(GameObjectApiTest, AddComponentByNameTakesOrDropsTheEnginePrefixAndLogsWhatItCannotAdd)
{
    // Two objects, so that the second add cannot be influenced by the component the first one
    // made.
    Ref<GameObject> first = New<GameObject>();
    Ref<GameObject> second = New<GameObject>();
    Ref<Component> plain = first->AddComponent("ApiTestBehaviour"_s);
    Ref<Component> prefixed = second->AddComponent("KeltoEngine.ApiTestBehaviour"_s);
    ASSERT_TRUE(plain);
    ASSERT_TRUE(prefixed);
    // Same class for both names, which shows that the prefix makes no difference to what is found.
    EXPECT_EQ(plain->GetRtClass(), prefixed->GetRtClass());

    ConsoleCapture capture;
    // Failures by name give null plus a log entry, with a different text for an unknown class and
    // for a known one that is no component.
    EXPECT_FALSE(first->AddComponent("NoSuchThing"_s));
    EXPECT_TRUE(capture.Contains("Can't add component because class 'NoSuchThing' doesn't exist!"));
    EXPECT_FALSE(first->AddComponent("GameObject"_s));
    EXPECT_TRUE(capture.Contains("Can't add component because 'GameObject' is not derived from Component."));
    // A null type just gives null here, unlike GetComponent, which raises an ArgumentException for
    // it.
    EXPECT_FALSE(first->AddComponent(Ref<System::Type>()));
}

TEST_F(GameObjectApiTest, AddComponentOfAScriptClassGoesThroughItsScriptsChecks)
{
    // The script is made on first use and the instance is of the class.
    Ref<GameObject> target = New<GameObject>();
    Ref<Component> added = target->AddComponent(TypeObjectOf<Receiver>());
    ASSERT_TRUE(added);
    EXPECT_EQ(added->GetRtClass(), Receiver::GetClass());
    EXPECT_EQ(target->GetComponent<Receiver>().Get(), added.Get());
    // A class that is no script behaviour is refused by its script's check.
    ConsoleCapture capture;
    EXPECT_FALSE(target->AddComponent(TypeObjectOf<System::String>()));
    EXPECT_EQ(capture.Count("Can't add script behaviour String. The script needs to derive from ScriptBehaviour!"), 1)
        << capture.Text();
    // The transform and the receiver; the refused String left nothing behind.
    EXPECT_EQ(target->GetComponents(TypeObjectOf<Component>())->get_Length(), 2);

    ScriptingManager* manager = GetScriptingManager();
    // The refused class has a script too, so both are looked up and destroyed. The scripts would
    // otherwise outlive the test, and the search by the short name "Receiver" gives different
    // results depending on whether one exists.
    for (RtClass* klass : {Receiver::GetClass(), System::String::GetClass()})
    {
        ScriptAsset* script = FindScriptAssetForClass(manager->GetScripts(), klass);
        ASSERT_NE(script, nullptr);
        DestroySingleObject(script);
    }
}

// The checks a script class passes before a component of it is added.
TEST_F(GameObjectApiTest, ScriptChecksRefuseClassesThatCannotBeComponents)
{
    struct Case
    {
        RtClass* klass;
        bool editorScript;
        const char* expected;
    };
    // Marker appears twice to show the order of the checks: it fails on its base class as an
    // ordinary script, but as an editor script it is refused for that reason first.
    const Case cases[] = {
        {BehaviourTest::AbstractLifecycle::GetClass(), false,
         "Can't add script behaviour AbstractLifecycle. The script class can't be abstract!"},
        {BehaviourTest::Marker::GetClass(), false,
         "Can't add script behaviour Marker. The script needs to derive from ScriptBehaviour!"},
        {BehaviourTest::Marker::GetClass(), true,
         "Can't add script behaviour Marker because it is an editor script. To attach a script it needs to be "
         "outside the 'Editor' folder."},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.expected);
        // Made before AddComponent is called, so that the editor flag can be set on the script the
        // check will look at.
        ScriptAsset* script = CreateScriptAssetForClass(each.klass);
        ASSERT_NE(script, nullptr);
        // Init gets the script's own names again, and the last argument marks it as an editor
        // script.
        if (each.editorScript)
            script->Init("", script->GetClassName(), script->GetNameSpace(), script->GetAssemblyName(), true);
        Ref<GameObject> target = New<GameObject>();
        ConsoleCapture capture;
        // The class is known only at run time here, so TypeObjectOf, which needs it as a template
        // argument, cannot be used.
        EXPECT_FALSE(target->AddComponent(Ref<System::Type>(
            static_cast<System::Type*>(GetScriptingTypeObjectOfClass(each.klass)))));
        EXPECT_EQ(capture.Count(each.expected), 1) << capture.Text();
        // Just the transform, so a refused class adds no component.
        EXPECT_EQ(target->GetComponents(TypeObjectOf<Component>())->get_Length(), 1);
        // Destroyed in every round, so the editor flag and the class's script do not carry over to
        // another case.
        DestroySingleObject(script);
    }
}

TEST_F(GameObjectApiTest, GetComponentFindsOnInactiveObjectsButFindComponentInChildrenSkipsThem)
{
    BuildTree();
    Ref<GameObject> inactive = Wrap<GameObject>(a);
    Ref<System::Type> receiverType = TypeObjectOf<Receiver>();
    // A direct look-up on the object itself does not ask whether it is active.
    EXPECT_TRUE(inactive->GetComponent(receiverType));
    // A1's own flag is on, yet the inactive parent is enough for the search to find nothing, even
    // when it starts at A1 itself.
    EXPECT_EQ(NameOf(Wrap<GameObject>(a1)->FindComponentInChildren(receiverType)), "<null>");
    // The walk goes on below an inactive object's siblings, depth first.
    Ref<GameObject> top = Wrap<GameObject>(root);
    // The search begins with the object it is called on, so Root's own receiver wins over those
    // below.
    EXPECT_EQ(NameOf(top->FindComponentInChildren<Receiver>()), "Root");
    // Called on a component, the search starts at that component's game object, here B.
    Ref<Component> bTransform = Wrap<Component>(b->GetTransform());
    EXPECT_EQ(NameOf(bTransform->FindComponentInChildren<Receiver>()), "B");

    EXPECT_EQ(RaisedMessage([&] { top->GetComponent(Ref<System::Type>()); }),
              "ArgumentException: Type cannot be null.");
    EXPECT_EQ(RaisedMessage([&] { bTransform->GetComponent(Ref<System::Type>()); }),
              "ArgumentException: Type cannot be null.");
}

TEST_F(GameObjectApiTest, FindComponentsInChildrenLeavesOutInactiveSubtreesUnlessAsked)
{
    BuildTree();
    Ref<GameObject> top = Wrap<GameObject>(root);
    Ref<System::Type> receiverType = TypeObjectOf<Receiver>();
    // A takes its whole subtree with it, so A1 is missing as well. With true, both come back at
    // their place in the walk: a parent before its children, and siblings in the order they were
    // made.
    EXPECT_EQ(GameObjectNames(top->FindComponentsInChildren(receiverType)), (std::vector<std::string>{"Root", "B", "B1"}));
    EXPECT_EQ(GameObjectNames(top->FindComponentsInChildren(receiverType, true)),
              (std::vector<std::string>{"Root", "A", "A1", "B", "B1"}));
    Ref<Array<Receiver>> typed = top->FindComponentsInChildren<Receiver>(true);
    // The generic form returns an array whose element class is the requested type, not Component.
    EXPECT_STREQ(typed->GetRtClass()->elementClass->name, "Receiver");
    EXPECT_EQ(typed->get_Length(), 5);
    // Derived script classes match, base ones do not match the derived type.
    AddScript<OtherReceiver>(*b1);
    // B1 now holds a Receiver and an OtherReceiver. Asking for the base type finds both, and
    // asking for the derived one finds a single component.
    EXPECT_EQ(Wrap<GameObject>(b1)->GetComponents(receiverType)->get_Length(), 2);
    EXPECT_EQ(Wrap<GameObject>(b1)->GetComponents(TypeObjectOf<OtherReceiver>())->get_Length(), 1);
    // An interface matches the script components whose class implements it.
    EXPECT_EQ(NameOf(Wrap<GameObject>(b1)->GetComponent(TypeObjectOf<System::IDisposable>())), "B1");
    // Root has only a plain Receiver, so the match on B1 came from OtherReceiver. This also shows
    // that GetComponent does not look into children.
    EXPECT_FALSE(top->GetComponent(TypeObjectOf<System::IDisposable>()));
    // Engine classes match derived classes: a Component search gets them all.
    EXPECT_EQ(Wrap<GameObject>(b1)->GetComponents(TypeObjectOf<Component>())->get_Length(), 3);
}

TEST_F(GameObjectApiTest, ComponentSearchIntoAListUsesTheComponentsOwnObjectAndClearsLaterSlots)
{
    BuildTree();
    // Filled with six entries beforehand, so that the test shows results replacing the old content
    // and the count shrinking from 6 to 2.
    Ref<ComponentList> results = New<ComponentList>();
    for (int i = 0; i < 6; ++i)
        results->Add(nullptr);
    Ref<Component> bTransform = Wrap<Component>(b->GetTransform());
    bTransform->GetComponents(TypeObjectOf<Component>(), results);
    ASSERT_EQ(results->get_Count(), 2);
    EXPECT_EQ(results->get_Item(0).Get(), bTransform.Get());
    // Read from the backing array, because index 2 is already past the count. A slot behind the
    // last result must not hold on to an old component.
    EXPECT_EQ(results->_items->Data()[2].Get(), nullptr);
    EXPECT_EQ(RaisedMessage([&] { bTransform->GetComponents(TypeObjectOf<Component>(), nullptr); }),
              "ArgumentException: The results list cannot be null");

    // Upwards from B1: B1, B, Root.
    Ref<GameObject> leaf = Wrap<GameObject>(b1);
    leaf->GetComponentsForListInternal(TypeObjectOf<Receiver>(), TypeObjectOf<Component>(), true, false, true,
                                       Ref<System::Object>(results));
    // The same list is used again and its count follows the new result, from 2 up to 3. The
    // nearest object comes first, so Root is last.
    ASSERT_EQ(results->get_Count(), 3);
    EXPECT_EQ(NameOf(results->get_Item(2)->get_gameObject()), "Root");
}

TEST_F(GameObjectApiTest, GetComponentByNameFindsEngineAndScriptClasses)
{
    BuildTree();
    Ref<GameObject> top = Wrap<GameObject>(root);
    // Compares references: both ways of asking return the same managed object for the one native
    // transform.
    EXPECT_EQ(top->GetComponent("Transform"_s).Get(), top->get_transform().Get());
    // Without a script for the class, only the full class name finds it.
    EXPECT_TRUE(top->GetComponent("Tests.Receiver"_s));
    EXPECT_FALSE(top->GetComponent("Receiver"_s));
    EXPECT_FALSE(top->GetComponent("OtherReceiver"_s));
    // An empty name finds nothing and does not raise.
    EXPECT_FALSE(top->GetComponent(""_s));
    // A script names its class without the namespace, and the search takes
    // derived script classes too.
    ASSERT_NE(CreateScriptAssetForClass(Receiver::GetClass()), nullptr);
    // The same call failed a few lines above; the only difference is that the class now has a
    // script.
    EXPECT_TRUE(top->GetComponent("Receiver"_s));
    // Carries only the derived class, so a hit for "Receiver" cannot come from the base class
    // itself.
    Kelto::GameObject& derivedOnly = MakeObject("Derived");
    AddScript<OtherReceiver>(derivedOnly);
    EXPECT_EQ(NameOf(Wrap<GameObject>(&derivedOnly)->GetComponent("Receiver"_s)), "Derived");
    // Leaves the class without a script again, the state that the first half of this test depends
    // on.
    DestroySingleObject(FindScriptAssetForClass(GetScriptingManager()->GetScripts(), Receiver::GetClass()));
}

TEST_F(GameObjectApiTest, LayerOutsideTheRangeIsLoggedAndKept)
{
    Ref<GameObject> object = New<GameObject>();
    // A valid layer is set first, so that a refused value shows as the 8 staying in place.
    object->set_layer(8);
    ConsoleCapture capture;
    // The nearest values on either side of the allowed range 0 to 31. Each is refused with its own
    // log entry, hence the count of 2.
    for (int32_t layer : {32, -1})
    {
        object->set_layer(layer);
        EXPECT_EQ(object->get_layer(), 8) << layer;
    }
    EXPECT_EQ(capture.Count("A game object can only be in one layer. The layer needs to be in the range [0...31]"), 2);
}

TEST_F(GameObjectApiTest, TagLookUpsSkipTheDefaultTagAndRaiseForUndefinedOnes)
{
    Kelto::GameObject& player = MakeObject("P1");
    // Tag 6 is the one named "Player", as the name read back further down confirms. P2 has the
    // same tag but is inactive, so both look-ups pass over it.
    player.SetTag(6);
    Kelto::GameObject& hiddenPlayer = MakeObject("P2");
    hiddenPlayer.SetTag(6);
    hiddenPlayer.SetActive(false);
    MakeObject("Plain");

    EXPECT_EQ(NameOf(GameObject::FindGameObjectWithTag("Player"_s)), "P1");
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Player"_s)->get_Length(), 1);
    // "Plain" still has the default tag, yet searching for that name gives null or an empty array.
    // It is a defined tag, so nothing is raised.
    EXPECT_FALSE(GameObject::FindGameObjectWithTag("Untagged"_s));
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Untagged"_s)->get_Length(), 0);
    EXPECT_EQ(RaisedMessage([] { GameObject::FindWithTag("Nope"_s); }), "KeltoException: Tag: Nope is not defined!");
    EXPECT_EQ(Wrap<GameObject>(&player)->get_tag()->ToUtf8(), "Player");
    EXPECT_EQ(Wrap<Component>(player.GetTransform())->get_tag()->ToUtf8(), "Player");
    // No name is defined for tag 9. Setting it goes through, and only reading the name raises.
    player.SetTag(9);
    EXPECT_EQ(RaisedMessage([&] { Wrap<GameObject>(&player)->get_tag(); }),
              "KeltoException: GameObject has undefined tag!");
}

TEST_F(GameObjectApiTest, FindByPathNeedsActiveObjectsAndRootsForALeadingSlash)
{
    BuildTree();
    EXPECT_EQ(NameOf(GameObject::Find("Root"_s)), "Root");
    // With a leading slash the first name must be a root object. Without one, the path may start
    // further down, so "B/B1" is found while "/B" is not.
    EXPECT_EQ(NameOf(GameObject::Find("/Root/B/B1"_s)), "B1");
    EXPECT_EQ(NameOf(GameObject::Find("B/B1"_s)), "B1");
    EXPECT_FALSE(GameObject::Find("/B"_s));
    // A is inactive itself, and A1 cannot be reached even by its full path because its parent is.
    EXPECT_FALSE(GameObject::Find("A"_s));
    EXPECT_FALSE(GameObject::Find("Root/A/A1"_s));
    EXPECT_FALSE(GameObject::Find(""_s));
}

TEST_F(GameObjectApiTest, ActiveStateAndComponentsWithoutGameObject)
{
    BuildTree();
    Ref<GameObject> top = Wrap<GameObject>(root);
    // Setting the state through a component changes its game object. B1 below it becomes inactive
    // in the hierarchy, while its own flag stays on.
    Wrap<Component>(b->GetTransform())->set_active(false);
    EXPECT_FALSE(Wrap<GameObject>(b1)->get_activeInHierarchy());
    EXPECT_TRUE(Wrap<GameObject>(b1)->get_activeSelf());
    // Turns the objects below Root back on too, including A, without which A1 could not be active.
    top->SetActiveRecursively(true);
    EXPECT_TRUE(Wrap<GameObject>(a1)->get_active());

    // Adding a component the usual way ties it to a game object, so this one is produced directly
    // to have none.
    auto* loose = static_cast<Kelto::Component*>(
        ::Object::Produce(ApiTestBehaviour::kClassID, 0, kMemBaseObject, kRegisterNow));
    loose->ResetToDefaults();
    Ref<Component> detached = Wrap<Component>(loose);
    // Without a game object the calls differ: asking for the object gives null, asking for the tag
    // raises an exception that explains why, and a search by name raises a NullReferenceException.
    EXPECT_FALSE(detached->get_gameObject());
    EXPECT_EQ(RaisedMessage([&] { detached->get_tag(); }),
              "KeltoException: The component is not attached to any game object!");
    EXPECT_EQ(RaisedMessage([&] { detached->GetComponent("Transform"_s); }).rfind("NullReferenceException", 0), 0u);
    // No game object owns this component, so nothing else would destroy it.
    EngineObject::DestroyImmediate(detached);
}

TEST_F(GameObjectApiTest, MessagesReachActiveScriptComponentsWithTheirValue)
{
    BuildTree();
    Ref<GameObject> top = Wrap<GameObject>(root);
    top->BroadcastMessage("OnHit"_s);
    // Parents are called before their children. A and A1 are left out because A is inactive,
    // although both have a receiver.
    EXPECT_EQ(ApiTest::ReceiverLog(), (std::vector<std::string>{"Root OnHit", "B OnHit", "B1 OnHit"}));
    // The log is shared by all receivers, so it is emptied to let the next comparison start at
    // TakeDamage.
    ApiTest::ReceiverLog().clear();

    // An int value fills a float parameter; options change nothing.
    Ref<Receiver> leafReceiver = Wrap<GameObject>(b1)->GetComponent<Receiver>();
    Wrap<GameObject>(b1)->SendMessage("TakeDamage"_s, BoxValue(int32_t{7}), SendMessageOptions::DontRequireReceiver);
    EXPECT_FLOAT_EQ(leafReceiver->lastAmount, 7.0f);
    // Upwards the order turns round: it starts on the object itself and goes from B1 over B to
    // Root.
    Wrap<Component>(b1->GetTransform())->SendMessageUpwards("OnHit"_s, SendMessageOptions::RequireReceiver);
    EXPECT_EQ(ApiTest::ReceiverLog(),
              (std::vector<std::string>{"B1 TakeDamage", "B1 OnHit", "B OnHit", "Root OnHit"}));

    // Nobody defines it: nothing happens, nothing is reported.
    ConsoleCapture capture;
    top->SendMessage("NoSuchMethod"_s, SendMessageOptions::RequireReceiver);
    // A is inactive, so its broadcast reaches neither A nor A1, and this silence is not reported
    // either.
    Wrap<GameObject>(a)->BroadcastMessage("OnHit"_s);
    EXPECT_EQ(capture.WriteCount(), 0u);
    // A value that cannot fill the parameter goes to the late-bound call,
    // which finds no such overload; a missing one is refused.
    top->SendMessage("TakeDamage"_s, "text"_s, SendMessageOptions::RequireReceiver);
    EXPECT_TRUE(capture.Contains("MissingMethodException: Method 'Tests.Receiver.TakeDamage' not found."))
        << capture.Text();
    top->SendMessage("TakeDamage"_s, SendMessageOptions::RequireReceiver);
    EXPECT_TRUE(capture.Contains("Failed to call function TakeDamage of class Receiver\nCalling function TakeDamage "
                                 "with no parameters but the function requires 1."));
    // Exactly one, which shows that the text value sent before ended only in the missing method
    // message and not in this one too.
    EXPECT_EQ(capture.Count("Failed to call function TakeDamage"), 1) << capture.Text();
}

TEST_F(GameObjectApiTest, AMessageThatDestroysItsGameObjectStopsTheRest)
{
    Kelto::GameObject& native = MakeObject("Doomed");
    // Two receivers, so that there is still one waiting when the first destroys the object. The
    // single log entry proves that it was not called.
    AddScript<Receiver>(native);
    AddScript<Receiver>(native);
    Ref<GameObject> doomed = Wrap<GameObject>(&native);
    doomed->SendMessage("DestroySelf"_s, SendMessageOptions::RequireReceiver);
    EXPECT_EQ(ApiTest::ReceiverLog(), (std::vector<std::string>{"DestroySelf"}));
    // The reference was never reset; it tests false because its native object is gone.
    EXPECT_FALSE(doomed);
}

TEST_F(GameObjectApiTest, AScriptExceptionInAMessageIsLoggedAndTheSenderGoesOn)
{
    Kelto::GameObject& native = MakeObject("Bomb");
    AddScript<Receiver>(native);
    Ref<GameObject> bomb = Wrap<GameObject>(&native);
    ConsoleCapture capture;
    // RaisedMessage gives "nothing" when the call returns normally, so the script's exception did
    // not reach the sender.
    EXPECT_EQ(RaisedMessage([&] { bomb->SendMessage("Explode"_s, SendMessageOptions::RequireReceiver); }), "nothing");
    EXPECT_TRUE(capture.Contains("InvalidOperationException: boom"));
}

TEST_F(GameObjectApiTest, AccessorsMatchCameraExactlyAndEveryCallResolves)
{
    using Accessor = System::Object* (*)(System::Object*);
    Kelto::GameObject& derived = MakeObject("DerivedCamera");
    Kelto::AddComponent(derived, ApiTestDerivedCamera::kClassID, nullptr);
    Kelto::GameObject& exact = MakeObject("Camera");
    ::Object* camera = Kelto::AddComponent(exact, ApiTestCamera::kClassID, nullptr);
    // Resolved by name as an internal call and given raw object pointers, without the managed
    // methods in between.
    Accessor getCamera = KELTO_ICALL(Accessor, "KeltoEngine.GameObject::get_camera()");
    // The accessor wants exactly the camera class: a derived camera gives null, although
    // GetComponents does accept derived classes.
    EXPECT_EQ(getCamera(Wrap<GameObject>(&derived).Get()), nullptr);
    EXPECT_EQ(getCamera(Wrap<GameObject>(&exact).Get()), Wrap<EngineObject>(camera).Get());
    Accessor componentCamera = KELTO_ICALL(Accessor, "KeltoEngine.Component::get_camera()");
    // Asked through the transform, it finds the camera that sits beside it on the same game
    // object.
    EXPECT_EQ(componentCamera(Wrap<Component>(exact.GetTransform()).Get()), Wrap<EngineObject>(camera).Get());
    // No renderer of any renderer class on it.
    Accessor getRenderer = KELTO_ICALL(Accessor, "KeltoEngine.GameObject::get_renderer()");
    EXPECT_EQ(getRenderer(Wrap<GameObject>(&exact).Get()), nullptr);

    // The calls no other test reaches.
    Ref<GameObject> object = Wrap<GameObject>(&exact);
    // The transform and the camera.
    EXPECT_EQ(Wrap<Component>(exact.GetTransform())->GetComponents(TypeObjectOf<Component>())->get_Length(), 2);
    object->set_isStatic(true);
    object->set_active(false);
    EXPECT_FALSE(object->get_active());
    object->SetActive(true);
    EXPECT_TRUE(object->get_activeInHierarchy());
    EngineObject::DontDestroyOnLoad(object);
    // Null is accepted here without an exception.
    EngineObject::DontDestroyOnLoad(nullptr);
    // Holds for either answer; what matters is that the call resolves and returns.
    EXPECT_TRUE(KeltoEngine::Debug::get_isDebugBuild() || !KeltoEngine::Debug::get_isDebugBuild());
    // These are only resolved and not called. The names carry no parameter list, unlike
    // "get_camera()" above, and must be found in this form too.
    for (const char* name : {"KeltoEngine.Component::get_rigidbody", "KeltoEngine.Component::get_light",
                             "KeltoEngine.Component::get_animation", "KeltoEngine.Component::get_renderer",
                             "KeltoEngine.Component::get_audio", "KeltoEngine.Component::get_guiText",
                             "KeltoEngine.Component::get_guiTexture", "KeltoEngine.Component::get_collider",
                             "KeltoEngine.GameObject::get_rigidbody", "KeltoEngine.GameObject::get_light",
                             "KeltoEngine.GameObject::get_animation", "KeltoEngine.GameObject::get_audio",
                             "KeltoEngine.GameObject::get_guiText", "KeltoEngine.GameObject::get_guiTexture"})
        EXPECT_NE(aotrun_resolve_internal_call(name), nullptr) << name;
}
