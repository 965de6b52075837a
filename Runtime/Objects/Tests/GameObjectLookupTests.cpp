// Game-object look-ups: by tag, the main camera, components in parents and
// children, script components by class, text forms, and one message to every
// active game object.
#include "Runtime/Objects/Tests/ComponentRulesTestFixture.h"

#include "Runtime/Objects/ComponentRules.h"
#include "Runtime/Objects/GameObjectLookups.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/TagsAndLayers.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace RulesStandIns;
using Kelto::GameObject;

using GameObjectLookups = ComponentRulesTest;

namespace
{
// Turns results into "<object>/<class>" strings, so one comparison checks the owner, the class and
// the order. A BoxCollider on B becomes "B/BoxCollider". Entries are read without a null check, so
// each component must be attached to a game object.
std::vector<std::string> OwnerNames(const std::vector<Kelto::Component*>& components)
{
    std::vector<std::string> names;
    for (Kelto::Component* component : components)
        names.push_back(std::string(component->GetGameObjectPtr()->GetName()) + "/" + component->GetClassName());
    return names;
}
} // namespace

TEST_F(GameObjectLookups, TagsAndTheMainCameraSkipInactiveObjectsAndDisabledCameras)
{
    GameObject& hidden = MakeObject("Hidden");
    GameObject& off = MakeObject("Off");
    GameObject& on = MakeObject("On");
    GameObject& later = MakeObject("Later");
    // The four objects get the same tag and a camera each, so the later results can differ only
    // through the active state, the camera's enabled state and the order.
    for (GameObject* each : {&hidden, &off, &on, &later})
    {
        each->SetTag(Kelto::kMainCameraTag);
        ASSERT_NE(Kelto::AddComponent(*each, Camera::kClassID, nullptr), nullptr);
    }
    hidden.SetActive(false);
    // Off stays active and loses only its camera. It therefore still leads the tag results below,
    // while the main camera search passes over it and settles on the camera of On.
    static_cast<Camera*>(off.QueryComponentExactClass(Camera::kClassID))->SetEnabledForTest(false);

    std::vector<GameObject*> tagged;
    Kelto::FindGameObjectsWithTag(Kelto::kMainCameraTag, tagged);
    EXPECT_EQ(tagged, (std::vector<GameObject*>{&off, &on, &later}));
    EXPECT_EQ(Kelto::FindGameObjectWithTag(Kelto::kMainCameraTag), &off);
    EXPECT_EQ(Kelto::FindMainCamera(), on.QueryComponentExactClass(Camera::kClassID));
    // The objects of this scene carry the camera tag by now, so a search for tag 0 has to come
    // back null.
    EXPECT_EQ(Kelto::FindGameObjectWithTag(0), nullptr);
}

TEST_F(GameObjectLookups, ParentAndChildSearches)
{
    // Root > A (inactive) > A1; Root > B.
    GameObject& root = MakeObject("Root");
    Transform& a = MakeChild("A", *root.GetTransform());
    Transform& a1 = MakeChild("A1", a);
    Transform& b = MakeChild("B", *root.GetTransform());
    for (GameObject* each : {&root, a.GetGameObjectPtr(), a1.GetGameObjectPtr(), b.GetGameObjectPtr()})
        ASSERT_NE(Kelto::AddComponent(*each, BoxCollider::kClassID, nullptr), nullptr);
    // Only the root has a Rigidbody, so the search that starts at A1 has to climb two levels, past
    // A, to find it.
    ASSERT_NE(Kelto::AddComponent(root, Rigidbody::kClassID, nullptr), nullptr);
    // A1 keeps its own active flag but is no longer active in the hierarchy, because its parent is
    // off.
    a.GetGameObjectPtr()->SetActive(false);

    // The object itself first, exact classes only, active state ignored.
    EXPECT_EQ(Kelto::GetComponentInParents(*a1.GetGameObjectPtr(), BoxCollider::kClassID),
              a1.GetGameObjectPtr()->QueryComponentExactClass(BoxCollider::kClassID));
    EXPECT_EQ(Kelto::GetComponentInParents(*a1.GetGameObjectPtr(), Rigidbody::kClassID),
              root.QueryComponentExactClass(Rigidbody::kClassID));
    EXPECT_EQ(Kelto::GetComponentInParents(*a1.GetGameObjectPtr(), Collider::kClassID), nullptr);

    // Unlike the parent search, this one accepts derived classes: asking for Collider yields
    // BoxColliders. With false, A and A1 are both left out. With true they are included, and A1
    // comes before B because a child's own subtree is walked before its next sibling.
    std::vector<Kelto::Component*> found;
    Kelto::GetComponentsInChildren(root, false, Collider::kClassID, found);
    EXPECT_EQ(OwnerNames(found), (std::vector<std::string>{"Root/BoxCollider", "B/BoxCollider"}));
    found.clear();
    Kelto::GetComponentsInChildren(root, true, Collider::kClassID, found);
    EXPECT_EQ(OwnerNames(found),
              (std::vector<std::string>{"Root/BoxCollider", "A/BoxCollider", "A1/BoxCollider", "B/BoxCollider"}));
    found.clear();
    // Collecting by exact class takes inactive objects too, hence 4 for Root, A, A1 and B. The
    // base class Collider matches none of them.
    Kelto::CollectComponentsOfExactClassInHierarchy(root, BoxCollider::kClassID, found);
    EXPECT_EQ(found.size(), 4u);
    found.clear();
    Kelto::CollectComponentsOfExactClassInHierarchy(root, Collider::kClassID, found);
    EXPECT_TRUE(found.empty());
}

TEST_F(GameObjectLookups, ScriptComponentsByClassAndTextForms)
{
    FakeScriptClass base{"Weapon"};
    // Laser derives from Weapon and Shield stands apart, so a search by script class must follow
    // the base link to find the laser for Weapon and must find nothing for Shield.
    FakeScriptClass derived{"Laser", &base};
    FakeScriptClass unrelated{"Shield"};
    GameObject& gameObject = MakeObject("Main Camera");
    ASSERT_NE(Kelto::AddComponent(gameObject, Camera::kClassID, nullptr), nullptr);
    Kelto::Component* laser = AddScript(gameObject, derived, nullptr);
    ASSERT_NE(laser, nullptr);

    EXPECT_EQ(Kelto::GetComponentOfClassOrScript(gameObject, ScriptBehaviour::kClassID, AsScriptingClass(base)), laser);
    EXPECT_EQ(Kelto::GetComponentOfClassOrScript(gameObject, ScriptBehaviour::kClassID, AsScriptingClass(unrelated)),
              nullptr);
    // A null script class finds no script, although one is attached. For Behaviour the search goes
    // by the native class alone and returns the Camera, which derives from it and was added before
    // the script.
    EXPECT_EQ(Kelto::GetComponentOfClassOrScript(gameObject, ScriptBehaviour::kClassID, nullptr), nullptr);
    EXPECT_EQ(Kelto::GetComponentOfClassOrScript(gameObject, ClassID::Behaviour, nullptr),
              gameObject.QueryComponentExactClass(Camera::kClassID));
    // The cast checks the object's type: a script comes back as the same pointer, a game object as
    // null.
    EXPECT_EQ(Kelto::CastToScriptBehaviour(laser), laser);
    EXPECT_EQ(Kelto::CastToScriptBehaviour(&gameObject), nullptr);

    // The text is the name followed by the class in brackets. A script component shows its game
    // object's name and its script class, here Laser, and a null pointer gives "null".
    EXPECT_EQ(Kelto::ObjectToString(&gameObject), "Main Camera (KeltoEngine.GameObject)");
    EXPECT_EQ(Kelto::ObjectToString(laser), "Main Camera (Laser)");
    EXPECT_EQ(Kelto::ObjectToString(nullptr), "null");
}

TEST_F(GameObjectLookups, AMessageToAllActiveObjectsGoesInInstanceIDOrderAndSkipsTheDestroyed)
{
    std::vector<GameObject*> objects;
    for (const char* name : {"One", "Two", "Three", "Four"})
    {
        GameObject& gameObject = MakeObject(name);
        AddRecorder(gameObject, name);
        objects.push_back(&gameObject);
    }
    // Four is switched off before the message goes out, so the expected receivers are the first
    // three objects only.
    objects[3]->SetActive(false);
    std::vector<GameObject*> active(objects.begin(), objects.begin() + 3);
    // The expected order is worked out from the instance IDs instead of being taken from the order
    // of creation.
    std::sort(active.begin(), active.end(),
              [](GameObject* x, GameObject* y) { return x->GetInstanceID() < y->GetInstanceID(); });
    // The first receiver destroys the last one in the walk.
    auto& first = *static_cast<RecordingComponent*>(active.front()->QueryComponentExactClass(RecordingComponent::kClassID));
    GameObject* doomed = active.back();
    // The recorder writes its log entry before it runs this action, so the first receiver still
    // appears in the log. The doomed object is last in ID order and has not been reached yet, so
    // it must leave no entry.
    first.onMessage = [doomed](int32_t) { Kelto::DestroyObjectChecked(doomed, false); };
    const std::string firstName = active.front()->GetName();
    const std::string middleName = active[1]->GetName();

    // Drops the entries that adding the recorders produced.
    MessageLog().clear();
    // The log prints an int argument in hexadecimal, so the value 1 shows up as " 0x1".
    MessageData data = MessageData::Int(1);
    Kelto::SendMessageToAllActiveGameObjects(kOnLayersChanged, data);
    EXPECT_EQ(MessageLog(), (std::vector<std::string>{firstName + " OnLayersChanged 0x1",
                                                      middleName + " OnLayersChanged 0x1"}));
}
