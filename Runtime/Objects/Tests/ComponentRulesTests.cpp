// The component rules: requirements added first, refusals with their texts,
// removal of depended-on components, and immediate destruction of
// hierarchies in order.
#include "Runtime/Objects/Tests/ComponentRulesTestFixture.h"

#include "Runtime/Objects/ComponentRequirements.h"
#include "Runtime/Objects/ComponentRules.h"
#include "Runtime/Objects/GameObjectUtility.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace RulesStandIns;
using Kelto::GameObject;

using ComponentRules = ComponentRulesTest;

// Queries the rule tables directly, without a game object.
TEST_F(ComponentRules, TablesApplyRowsToDerivedClassesAndListMultiplesExactly)
{
    EXPECT_EQ(GetRequiredComponentClasses(MeshRenderer::kClassID), std::vector<int32_t>{ClassID::Transform});
    EXPECT_EQ(GetRequiredComponentClasses(TextMesh::kClassID),
              (std::vector<int32_t>{ClassID::Transform, MeshRenderer::kClassID}));
    // HingeJoint2D is reached through its base Joint2D, as rows apply to derived classes.
    EXPECT_EQ(GetRequiredComponentClasses(HingeJoint2D::kClassID),
              (std::vector<int32_t>{ClassID::Transform, Rigidbody2D::kClassID}));
    // Both directions, ascending; rows naming classes this registry lacks add nothing.
    EXPECT_EQ(GetConflictingComponentClasses(BoxCollider::kClassID),
              (std::vector<int32_t>{Rigidbody2D::kClassID, Collider2D::kClassID, Joint2D::kClassID}));
    // Ascending goes by class ID: 54, 56, 57 here, and 50, 53, 230 for BoxCollider above. The
    // lists name the abstract bases, which stand for all classes derived from them.
    EXPECT_EQ(GetConflictingComponentClasses(Rigidbody2D::kClassID),
              (std::vector<int32_t>{Rigidbody::kClassID, Collider::kClassID, Joint::kClassID}));
    EXPECT_TRUE(GetConflictingComponentClasses(MeshRenderer::kClassID).empty());
    EXPECT_TRUE(IsComponentClassAllowedMultipleTimes(HingeJoint::kClassID));
    EXPECT_TRUE(IsComponentClassAllowedMultipleTimes(ScriptBehaviour::kClassID));
    // HingeJoint may occur several times while its own base Joint may not: this list is matched by
    // exact class, unlike the requirement and conflict rows.
    EXPECT_FALSE(IsComponentClassAllowedMultipleTimes(Joint::kClassID));
    EXPECT_FALSE(IsComponentClassAllowedMultipleTimes(MeshRenderer::kClassID));
}

TEST_F(ComponentRules, RequiredComponentsAreAddedFirstAndOnlyOnce)
{
    struct Case
    {
        const char* added;
        std::vector<std::string> expected;
    };
    // The third name carries a namespace prefix, which the lookup by name accepts. BoxCollider
    // shows a class that needs nothing beyond the Transform.
    const Case cases[] = {
        {"TextMesh", {"Transform", "MeshRenderer", "TextMesh"}},
        {"HingeJoint", {"Transform", "Rigidbody", "HingeJoint"}},
        {"KeltoEngine.HingeJoint2D", {"Transform", "Rigidbody2D", "HingeJoint2D"}},
        {"BoxCollider", {"Transform", "BoxCollider"}},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.added);
        GameObject& gameObject = MakeObject("G");
        std::string error;
        Kelto::Component* added = Kelto::AddComponentByName(gameObject, each.added, &error);
        ASSERT_NE(added, nullptr) << error;
        EXPECT_EQ(error, "");
        // Requirements go in first, so the component asked for, which is the one returned, has to
        // be the last in the list.
        EXPECT_EQ(added, gameObject.GetComponentPtrAtIndex(gameObject.GetComponentCount() - 1));
        EXPECT_EQ(ClassNames(gameObject), each.expected);
    }
    // A requirement already there is not added again.
    GameObject& withBody = MakeObject("Body");
    ASSERT_NE(Kelto::AddComponent(withBody, Rigidbody::kClassID, nullptr), nullptr);
    ASSERT_NE(Kelto::AddComponent(withBody, HingeJoint::kClassID, nullptr), nullptr);
    // Both joints need a Rigidbody, and the one added by hand serves them both. That leaves four
    // components, not five or six.
    ASSERT_NE(Kelto::AddComponent(withBody, FixedJoint::kClassID, nullptr), nullptr);
    EXPECT_EQ(ClassNames(withBody), (std::vector<std::string>{"Transform", "Rigidbody", "HingeJoint", "FixedJoint"}));
}

// Every refusal text of adding and removing components, each leaving the
// game object as it was.
TEST_F(ComponentRules, RefusalsLeaveTheGameObjectUnchangedAndSayWhy)
{
    struct Case
    {
        // Added through the rules as well, so these must not conflict with each other.
        std::vector<int32_t> present; // added before, after the Transform
        const char* added;            // by name
        const char* expected;
    };
    // The audio filter is refused where TextMesh would get its requirement added: it needs the
    // abstract AudioBehaviour, which has two concrete classes, and the text leaves the choice to
    // the caller. "Component" gets the duplicate text although nothing of that exact class was
    // added. The last text drops the namespace prefix from the name.
    const Case cases[] = {
        {{}, "AudioLowPassFilter",
         "Adding component failed. Add required component of type 'AudioListener' or 'AudioSource' to the game "
         "object 'G' first."},
        {{Rigidbody::kClassID}, "BoxCollider2D",
         "Can't add component 'BoxCollider2D' to G because it conflicts with the existing 'Rigidbody' derived "
         "component!"},
        {{MeshRenderer::kClassID}, "MeshRenderer",
         "Can't add component 'MeshRenderer' to G because such a component is already added to the game object!"},
        {{}, "Transform",
         "Can't add component 'Transform' to G because such a component is already added to the game object!"},
        {{}, "Component",
         "Can't add component 'Component' to G because such a component is already added to the game object!"},
        {{}, "Collider",
         "Cannot add component of type 'Collider' because it is abstract. Add component of type that is derived from "
         "'Collider' instead."},
        {{}, "Texture2D", "Can't add component because 'Texture2D' is not derived from Component."},
        {{}, "KeltoEngine.NoSuchThing", "Can't add component because class 'NoSuchThing' doesn't exist!"},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.added);
        GameObject& gameObject = MakeObject("G");
        for (int32_t classID : each.present)
            ASSERT_NE(Kelto::AddComponent(gameObject, classID, nullptr), nullptr);
        // Taken once the components of the case are in place, so that the comparison below catches
        // a requirement left behind by a refused add.
        const std::vector<std::string> before = ClassNames(gameObject);
        std::string error;
        EXPECT_EQ(Kelto::AddComponentByName(gameObject, each.added, &error), nullptr);
        EXPECT_EQ(error, each.expected);
        EXPECT_EQ(ClassNames(gameObject), before);
    }

    GameObject& gameObject = MakeObject("G");
    std::string error;
    // ProduceComponent has its own wording for a second Transform, different from the one
    // AddComponentByName gives above.
    EXPECT_EQ(Kelto::ProduceComponent(gameObject, ClassID::Transform, nullptr, &error), nullptr);
    EXPECT_EQ(error, "Can't add a Transform component because one is already added.");

    GameObject& prefab = MakeObject("Prefab");
    // The refusal below is for a game object that is persistent and has hide flags 8; the
    // persistent mark is taken back after the check.
    prefab.SetIsPersistent(true);
    prefab.SetHideFlags(8);
    EXPECT_EQ(Kelto::AddComponent(prefab, Rigidbody::kClassID, &error), nullptr);
    EXPECT_EQ(error, "Can't add component 'Rigidbody' to Prefab because the game object is a generated prefab and can "
                     "only be modified through an AssetPostprocessor.");
    prefab.SetIsPersistent(false);

    // Classes allowed more than once.
    GameObject& colliders = MakeObject("Colliders");
    EXPECT_NE(Kelto::AddComponent(colliders, BoxCollider::kClassID, nullptr), nullptr);
    EXPECT_NE(Kelto::AddComponent(colliders, BoxCollider::kClassID, nullptr), nullptr);
    // The Transform and both colliders.
    EXPECT_EQ(colliders.GetComponentCount(), 3);
}

TEST_F(ComponentRules, ScriptAttributesAddRequirementsAndRefuseASecondSingleInstance)
{
    FakeScriptClass body{"BodyDriver"};
    // With an engine class ID set, the record resolves to a Rigidbody without a script class, so
    // the name "BodyDriver" does not appear in the results.
    body.engineClassID = Rigidbody::kClassID;
    FakeScriptClass single{"SingleBase"};
    FakeScriptClass unit{"Unit", &single};
    // Names the base as the single-instance class, so any script derived from SingleBase stands in
    // the way of a Unit, not just another Unit.
    unit.disallowMultiple = &single;
    FakeScriptClass pilot{"Pilot"};
    // The null in the middle has to be skipped without stopping the walk: SingleBase after it is
    // still added.
    pilot.required = {&body, nullptr, &single};
    pilot.disallowMultiple = nullptr;

    GameObject& gameObject = MakeObject("Ship");
    std::string error;
    Kelto::Component* added = AddScript(gameObject, pilot, &error);
    ASSERT_NE(added, nullptr) << error;
    // The engine class first, then the script class it requires, then the script itself.
    EXPECT_EQ(ClassNames(gameObject),
              (std::vector<std::string>{"Transform", "Rigidbody", "ScriptBehaviour", "ScriptBehaviour"}));
    // Index 0 is the Transform, 1 the Rigidbody, 2 the required SingleBase and 3 the Pilot. The
    // list of names shows both scripts as ScriptBehaviour, so their classes are compared here.
    EXPECT_EQ(GetComponentScriptClass(*gameObject.GetComponentPtrAtIndex(2)), AsScriptingClass(single));
    EXPECT_EQ(GetComponentScriptClass(*added), AsScriptingClass(pilot));

    // A Unit allows one SingleBase-derived script: refused next to a SingleBase, and
    // next to another Unit with the second line naming the single-instance class.
    EXPECT_EQ(AddScript(gameObject, unit, &error), nullptr);
    // The script in the way is the SingleBase itself, so the second line that names it is left
    // out.
    EXPECT_EQ(error, "Can't add 'Unit' to Ship because a 'SingleBase' is already added to the game object!");
    GameObject& other = MakeObject("Other");
    ASSERT_NE(AddScript(other, unit, &error), nullptr);
    EXPECT_EQ(AddScript(other, unit, &error), nullptr);
    EXPECT_EQ(error, "Can't add 'Unit' to Other because a 'Unit' is already added to the game object!\n"
                     "A GameObject can only contain one 'SingleBase' component");
    // The Transform and the first Unit; the refused one left nothing behind.
    EXPECT_EQ(other.GetComponentCount(), 2);
}

TEST_F(ComponentRules, DependedOnComponentsAreNotRemoved)
{
    struct Case
    {
        std::vector<int32_t> classes; // after the Transform
        int32_t destroyed;            // the first component of this class
        bool skipCheck;
        const char* expected; // empty: destroyed
    };
    // TextMesh needs MeshRenderer, and both joints need Rigidbody, which gives one message with
    // the dependents joined by a comma. The last two cases repeat refused removals with the check
    // skipped, and there even the Transform goes.
    const Case cases[] = {
        {{MeshRenderer::kClassID, TextMesh::kClassID}, MeshRenderer::kClassID, false,
         "Can't remove MeshRenderer because TextMesh depends on it"},
        {{Rigidbody::kClassID, HingeJoint::kClassID, FixedJoint::kClassID}, Rigidbody::kClassID, false,
         "Can't remove Rigidbody because HingeJoint, FixedJoint depends on it"},
        // The filter requires the abstract AudioBehaviour: only exact classes count.
        {{AudioSource::kClassID, AudioLowPassFilter::kClassID}, AudioSource::kClassID, false, ""},
        {{}, ClassID::Transform, false,
         "Can't destroy Transform component of 'G'. If you want to destroy the game object, please call 'Destroy' "
         "on the game object instead. Destroying the transform component is not allowed."},
        {{}, ClassID::Transform, true, ""},
        {{MeshRenderer::kClassID, TextMesh::kClassID}, MeshRenderer::kClassID, true, ""},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(ClassIDToName(each.destroyed) + (each.skipCheck ? " skipping the check" : ""));
        GameObject& gameObject = MakeObject("G");
        for (int32_t classID : each.classes)
            ASSERT_NE(Kelto::AddComponent(gameObject, classID, nullptr), nullptr);
        // Counted after the adds, so it includes the Transform: 3 for MeshRenderer with TextMesh,
        // 4 for the body with two joints.
        const int32_t count = gameObject.GetComponentCount();
        // Opened after the adds, so that only output from the destroy call is counted.
        ConsoleCapture capture;
        Kelto::DestroyObjectChecked(gameObject.QueryComponentExactClass(each.destroyed), each.skipCheck);
        if (*each.expected)
        {
            EXPECT_EQ(CountLogged(capture, each.expected), 1) << capture.Text();
            EXPECT_EQ(gameObject.GetComponentCount(), count);
        }
        else
        {
            EXPECT_EQ(capture.WriteCount(), 0u) << capture.Text();
            // Exactly one component goes. When MeshRenderer is destroyed with the check skipped,
            // TextMesh stays although it needs it: 3 becomes 2.
            EXPECT_EQ(gameObject.GetComponentCount(), count - 1);
        }
    }

    // Script requirement attributes are checked when adding, not when removing.
    FakeScriptClass needed{"Needed"};
    FakeScriptClass user{"User"};
    user.required = {&needed};
    GameObject& scripted = MakeObject("S");
    ASSERT_NE(AddScript(scripted, user, nullptr), nullptr);
    std::string text;
    // Index 1 is the Needed script that was added on behalf of User. It may be removed although
    // User still names it.
    EXPECT_TRUE(Kelto::CanRemoveComponent(*scripted.GetComponentPtrAtIndex(1), &text));
    // Scripts are displayed under their script class name with a suffix, not as ScriptBehaviour.
    EXPECT_EQ(Kelto::GetComponentDisplayName(*scripted.GetComponentPtrAtIndex(1)), "Needed (Script)");
}

TEST_F(ComponentRules, DestroyingAComponentTwiceFromItsDestroyMessageIsRefused)
{
    FakeScriptClass klass{"SelfDestroyer"};
    GameObject& gameObject = MakeObject("G");
    auto* script = static_cast<ScriptBehaviour*>(AddScript(gameObject, klass, nullptr));
    ASSERT_NE(script, nullptr);
    ConsoleCapture capture;
    int messages = 0;
    // Runs inside the outer destroy call. By then the destroying flag is set, so the nested
    // request is refused before it can send a second message; otherwise this lambda would call
    // itself without end.
    script->onDestroy = [&](ScriptBehaviour& self) {
        ++messages;
        Kelto::DestroyObjectChecked(&self, false);
    };
    Kelto::DestroyObjectChecked(script, false);
    EXPECT_EQ(messages, 1);
    EXPECT_EQ(CountLogged(capture, "Destroying object multiple times. Don't use DestroyImmediate on the same object "
                                   "in OnDisable or OnDestroy."),
              1);
    // Only the Transform is left: the refusal stops the nested call, and the outer one still
    // completes.
    EXPECT_EQ(gameObject.GetComponentCount(), 1);
}

TEST_F(ComponentRules, HierarchyIsDeletedDeepestFirstWithObjectsAddedByDestroyMessages)
{
    GameObject& parent = MakeObject("Parent");
    Transform& first = MakeChild("First", *parent.GetTransform());
    Transform& second = MakeChild("Second", *parent.GetTransform());
    FakeScriptClass klass{"Spawner"};
    Kelto::Component* firstPart = AddScript(*first.GetGameObjectPtr(), klass, nullptr);
    Kelto::Component* secondPart = Kelto::AddComponent(*second.GetGameObjectPtr(), Rigidbody::kClassID, nullptr);
    Kelto::Component* parentPart = Kelto::AddComponent(parent, BoxCollider::kClassID, nullptr);
    // The parts are used as map keys and cast below, so a failed add has to end the test here.
    ASSERT_TRUE(firstPart && secondPart && parentPart);

    // Labels are keyed by address. The event callbacks get pointers to the strings in this map,
    // which stay valid because std::map does not move its nodes.
    std::map<Object*, std::string> labels = {
        {&first, "First/Transform"}, {firstPart, "First/Spawner"}, {first.GetGameObjectPtr(), "First"},
        {&second, "Second/Transform"}, {secondPart, "Second/Rigidbody"}, {second.GetGameObjectPtr(), "Second"},
        {parent.GetTransform(), "Parent/Transform"}, {parentPart, "Parent/BoxCollider"}, {&parent, "Parent"}};
    // Static, so that the record lambda can use it without a capture; it leads to the local vector
    // below.
    static std::vector<std::string>* s_Deleted = nullptr;
    std::vector<std::string> deleted;
    s_Deleted = &deleted;
    auto record = [](void* label, Object*, int32_t kind) {
        // Other kinds of event are ignored, so each labelled object is noted once, when it is
        // destroyed.
        if (kind == kObjectEventDestroyed)
            s_Deleted->push_back(*static_cast<std::string*>(label));
    };
    for (auto& [object, label] : labels)
        Object::AddEvent(object, record, &label);

    // The destroy message adds components to its own game object and to the
    // parent, both counted already: more objects than were counted.
    std::vector<int32_t> spawned;
    // Adds eight colliders to First and eight to Parent while the hierarchy is being torn down.
    // BoxCollider may occur several times, so the one already on Parent does not get these
    // refused, and the returned pointer can be used at once.
    static_cast<ScriptBehaviour*>(firstPart)->onDestroy = [&](ScriptBehaviour& self) {
        for (GameObject* owner : {self.GetGameObjectPtr(), &parent})
            for (int i = 0; i < 8; ++i)
                spawned.push_back(Kelto::AddComponent(*owner, BoxCollider::kClassID, nullptr)->GetInstanceID());
    };
    // Read beforehand, as the object can no longer be asked once it is gone.
    const int32_t parentID = parent.GetInstanceID();
    ConsoleCapture capture;
    Kelto::DestroyObjectChecked(&parent, false);

    EXPECT_EQ(capture.WriteCount(), 0u) << capture.Text();
    EXPECT_EQ(Object::FindByInstanceID(parentID), nullptr);
    // The sixteen late colliders must be gone too. They carry no label, so the deletion order
    // below does not mention them.
    for (int32_t instanceID : spawned)
        EXPECT_EQ(Object::FindByInstanceID(instanceID), nullptr);
    // Children come before their parent, in sibling order. Within a game object its components go
    // first, in list order from the Transform on, and the game object itself goes last.
    EXPECT_EQ(deleted, (std::vector<std::string>{"First/Transform", "First/Spawner", "First", "Second/Transform",
                                                 "Second/Rigidbody", "Second", "Parent/Transform",
                                                 "Parent/BoxCollider", "Parent"}));
    // The vector it points to ends with this test, so the static must not keep its address.
    s_Deleted = nullptr;
}

// The refusals of immediate destruction: each is logged once and leaves the
// object where it was.
TEST_F(ComponentRules, ImmediateDestructionRefusalsLeaveObjectsInPlace)
{
    // Used after the table, for the script that destroys its own game object.
    const char* const kTwice =
        "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.";
    struct Case
    {
        const char* name;
        // Destroys something under the conditions of the case; returns the
        // instance ID that must survive.
        std::function<int32_t(GameObject&)> run;
        const char* expected;
    };
    // Each case sets up its own condition, tries to destroy something and returns the ID of what
    // has to remain. The lambdas that use fixture helpers capture this.
    const Case cases[] = {
        {"component while forbidden",
         [](GameObject& g) {
             Kelto::Component* collider = Kelto::AddComponent(g, BoxCollider::kClassID, nullptr);
             // The switch holds beyond this call, so it is set back right after the attempt;
             // otherwise the cases that follow would be refused for this reason instead of their
             // own.
             SetImmediateDestroyForbidden(true);
             Kelto::DestroyObjectChecked(collider, false);
             SetImmediateDestroyForbidden(false);
             // Reading the collider is valid here only because the refusal leaves it alive.
             return collider->GetInstanceID();
         },
         "Destroying components immediately is not permitted during physics trigger/contact, animation event "
         "callbacks or OnValidate. You must use Destroy instead."},
        {"game object while forbidden",
         [](GameObject& g) {
             SetImmediateDestroyForbidden(true);
             Kelto::DestroyObjectChecked(&g, false);
             SetImmediateDestroyForbidden(false);
             return g.GetInstanceID();
         },
         "Destroying GameObjects immediately is not permitted during physics trigger/contact, animation event "
         "callbacks or OnValidate. You must use Destroy instead."},
        {"component during deactivation",
         [this](GameObject& g) {
             RecordingComponent& recorder = AddRecorder(g);
             // SetActive(false) calls this while the game object is in the middle of deactivating,
             // which is the state the refusal is about.
             recorder.onDeactivate = [&recorder] { Kelto::DestroyObjectChecked(&recorder, false); };
             g.SetActive(false);
             // Cleared so that a later deactivation does not try to destroy the recorder again.
             recorder.onDeactivate = nullptr;
             return recorder.GetInstanceID();
         },
         "Cannot destroy Component while GameObject is being activated or deactivated."},
        {"game object during deactivation",
         [this](GameObject& g) {
             RecordingComponent& recorder = AddRecorder(g);
             // The same moment, but aimed at the whole game object, which has a text of its own.
             recorder.onDeactivate = [&g] { Kelto::DestroyObjectChecked(&g, false); };
             g.SetActive(false);
             recorder.onDeactivate = nullptr;
             return g.GetInstanceID();
         },
         "Cannot destroy GameObject while it is being activated or deactivated."},
        {"rect transform even when skipping the check",
         [this](GameObject&) {
             // Does not use the G of the loop, because that one already has a plain Transform.
             GameObject& panel = MakeBareObject("Panel");
             Kelto::Component* rect = Kelto::AddComponent(panel, TestRectTransform::kClassID, nullptr);
             // Skipping the check lets a plain Transform be destroyed, as
             // DependedOnComponentsAreNotRemoved shows, but not a rect transform.
             Kelto::DestroyObjectChecked(rect, true);
             return rect->GetInstanceID();
         },
         "Can't destroy RectTransform component of 'Panel'. If you want to destroy the game object, please call "
         "'Destroy' on the game object instead. Destroying the RectTransform component is not allowed."},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.name);
        GameObject& gameObject = MakeObject("G");
        // A fresh capture for each case, so that a count of 1 means this refusal was logged once
        // and not repeated.
        ConsoleCapture capture;
        const int32_t survivor = each.run(gameObject);
        EXPECT_EQ(CountLogged(capture, each.expected), 1) << capture.Text();
        // Looked up by ID, so the check does not depend on a pointer to an object that might be
        // gone.
        EXPECT_NE(Object::FindByInstanceID(survivor), nullptr);
    }

    // A script that destroys its own game object from its destroy message.
    FakeScriptClass klass{"Suicidal"};
    GameObject& gameObject = MakeObject("G");
    auto* script = static_cast<ScriptBehaviour*>(AddScript(gameObject, klass, nullptr));
    const int32_t gameObjectID = gameObject.GetInstanceID();
    int messages = 0;
    script->onDestroy = [&](ScriptBehaviour& self) {
        ++messages;
        Kelto::DestroyObjectChecked(self.GetGameObjectPtr(), false);
    };
    ConsoleCapture capture;
    // The outer call sends the destroy message, and the request made from within it is refused
    // with one log line. Unlike in the cases above, the game object does not survive, since the
    // outer destruction carries on to its end.
    Kelto::DestroyObjectChecked(&gameObject, false);
    EXPECT_EQ(messages, 1);
    EXPECT_EQ(CountLogged(capture, kTwice), 1) << capture.Text();
    EXPECT_EQ(Object::FindByInstanceID(gameObjectID), nullptr);
}

TEST_F(ComponentRules, GameObjectsMadeFromClassNamesLogWhatTheyCannotAdd)
{
    ConsoleCapture capture;
    // The abstract Collider is logged and passed over, and Rigidbody after it is still added. A
    // failed name does not make the whole creation fail.
    GameObject* hidden = Kelto::CreateGameObjectWithHideFlags("Hidden", false, 1, {"Transform", "Collider", "Rigidbody"});
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->IsActive());
    EXPECT_EQ(ClassNames(*hidden), (std::vector<std::string>{"Transform", "Rigidbody"}));
    // Index 1 is the Rigidbody: the hide flags given for the game object reach its components as
    // well.
    EXPECT_EQ(hidden->GetComponentPtrAtIndex(1)->GetHideFlags(), 1);
    EXPECT_EQ(CountLogged(capture, "Cannot add component of type 'Collider' because it is abstract. Add component of "
                                   "type that is derived from 'Collider' instead."),
              1)
        << capture.Text();

    // A null name is replaced by the default one, and this variant creates the object active.
    GameObject* shown = Kelto::CreateGameObject(nullptr, {"Transform"});
    EXPECT_STREQ(shown->GetName(), "New Game Object");
    EXPECT_TRUE(shown->IsActiveInHierarchy());
}
