/*
 * Checks how game objects are created, queried, changed and listed, and how messages travel
 * through their components. The tests build scenes with the fixture's helpers, trigger a change
 * such as a new layer or an added component, and compare the resulting state or the shared message
 * log with what is expected. Adding a recorder writes to that log too, so tests that look at a
 * later message clear it first. Component indices matter throughout: an object from MakeObject has
 * its Transform at index 0, and a bare one starts empty.
 */
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/MessageHandlerTable.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Tests/GameObjectTestFixture.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Kelto::Component;
using Kelto::GameObject;

namespace
{
// Follows the links from the first node to the list's end marker, which is a node position and not
// null, and returns the owners in link order. The list must not change during the walk.
std::vector<const GameObject*> ListMembers(GameObjectList& list)
{
    std::vector<const GameObject*> members;
    for (GameObjectListNode* node = list.First(); node != list.End(); node = node->next)
        members.push_back(node->owner);
    return members;
}
} // namespace

using GameObjects = GameObjectTest;

TEST_F(GameObjects, CreatedFromCodeWithTransformFirstAndActive)
{
    // A null name is accepted and replaced by the default one.
    GameObject* unnamed = Kelto::CreateGameObjectWithName(nullptr);
    ASSERT_NE(unnamed, nullptr);
    EXPECT_STREQ(unnamed->GetName(), "New Game Object");
    EXPECT_EQ(unnamed->GetComponentClassIDAtIndex(0), ClassID::Transform);
    EXPECT_TRUE(unnamed->IsActive());
    EXPECT_TRUE(unnamed->IsActiveInHierarchy());

    ConsoleCapture capture;
    // A class that cannot be added is logged and skipped; the game object stays.
    GameObject* broken = Kelto::CreateGameObject("Broken", {"Transform", "NoSuchClass"});
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->GetComponentCount(), 1);
    EXPECT_TRUE(capture.Contains("Can't add component because class 'NoSuchClass' doesn't exist!"));
    // Three refusals follow: a second Transform, an abstract class and a class that is no
    // component. Each returns null and replaces the error text, and the count at the end shows
    // that nothing was attached.
    std::string error;
    EXPECT_EQ(Kelto::AddComponent(*unnamed, ClassID::Transform, &error), nullptr);
    EXPECT_EQ(error, "Can't add component 'Transform' to New Game Object because such a component is already added "
                     "to the game object!");
    EXPECT_EQ(Kelto::AddComponent(*unnamed, ClassID::Behaviour, &error), nullptr);
    EXPECT_EQ(error, "Cannot add component of type 'Behaviour' because it is abstract. Add component of type that is "
                     "derived from 'Behaviour' instead.");
    EXPECT_EQ(Kelto::AddComponent(*unnamed, TestAsset::kClassID, &error), nullptr);
    EXPECT_EQ(error, "Can't add component because 'TestAsset' is not derived from Component.");
    EXPECT_EQ(unnamed->GetComponentCount(), 1);
}

TEST_F(GameObjects, QueriesFindComponentsByClassAndAnswerNullOrMinusOne)
{
    GameObject& gameObject = MakeObject("Queries");
    // With the Transform at 0, the recorder lands at index 1, the plain component at 2 and the
    // behaviour at 3. The loose component belongs to no object and serves as the one that is not
    // found.
    RecordingComponent& recorder = AddRecorder(gameObject);
    PlainComponent& plain = Add<PlainComponent>(gameObject);
    TestBehaviour& behaviour = Add<TestBehaviour>(gameObject);
    PlainComponent& loose = MakeLoose<PlainComponent>();

    EXPECT_EQ(gameObject.GetComponentCount(), 4);
    EXPECT_EQ(gameObject.GetTransform(), gameObject.GetComponentPtrAtIndex(0));
    EXPECT_EQ(gameObject.QueryComponentExactClass(PlainComponent::kClassID), &plain);
    // The exact query ignores TestBehaviour when asked for its base class, while the derived query
    // accepts it. When several components match, the first in the list wins, so asking for
    // Component gives the Transform.
    EXPECT_EQ(gameObject.QueryComponentExactClass(ClassID::Behaviour), nullptr);
    EXPECT_EQ(gameObject.QueryComponentDerivedFrom(ClassID::Behaviour), &behaviour);
    EXPECT_EQ(gameObject.QueryComponentDerivedFrom(ClassID::Component), gameObject.GetTransform());
    EXPECT_EQ(gameObject.QueryComponent<RecordingComponent>(), &recorder);
    EXPECT_EQ(gameObject.CountDerivedComponents(ClassID::Component), 4);
    EXPECT_EQ(gameObject.CountDerivedComponents(ClassID::Behaviour), 1);
    EXPECT_EQ(gameObject.GetComponentIndex(&plain), 2);
    EXPECT_EQ(gameObject.GetComponentIndex(&loose), -1);
    EXPECT_EQ(gameObject.GetComponentIndex(nullptr), -1);
    // The valid indices are 0 to 3. Outside them the pointer query answers null and the class
    // query answers -1.
    EXPECT_EQ(gameObject.GetComponentPtrAtIndex(4), nullptr);
    EXPECT_EQ(gameObject.GetComponentClassIDAtIndex(-1), -1);
    // A component of the same class is already attached, but that alone is not a conflict.
    EXPECT_EQ(gameObject.FindConflictingComponent(PlainComponent::kClassID), nullptr);

    // Component rules: a recorder conflicts with anything deriving from Behaviour.
    GameObject::SetConflictingClassesFunction([](int32_t classID, std::vector<int32_t>& conflicting) {
        if (classID == RecordingComponent::kClassID)
            conflicting.push_back(ClassID::Behaviour);
    });
    // The rule names the base class Behaviour and the check matches by derivation, so the attached
    // TestBehaviour is reported. Kelto::AddComponent consults the same rule and refuses.
    EXPECT_EQ(gameObject.FindConflictingComponent(RecordingComponent::kClassID), &behaviour);
    std::string error;
    EXPECT_EQ(Kelto::AddComponent(gameObject, RecordingComponent::kClassID, &error), nullptr);
    EXPECT_EQ(error, "Can't add component 'RecordingComponent' to Queries because it conflicts with the existing "
                     "'TestBehaviour' derived component!");
    // The function is static and so shared by all game objects. Left in place, it would go on
    // refusing recorders beside behaviours in later tests.
    GameObject::SetConflictingClassesFunction(nullptr);

    // Names: a component answers with its game object's, a detached one with its class name.
    EXPECT_STREQ(plain.GetName(), "Queries");
    // A component has no name of its own to set: renaming an attached one renames its game object,
    // and renaming a detached one does nothing.
    plain.SetName("Renamed");
    EXPECT_STREQ(gameObject.GetName(), "Renamed");
    EXPECT_STREQ(loose.GetName(), "PlainComponent");
    loose.SetName("Ignored");
    EXPECT_STREQ(loose.GetName(), "PlainComponent");
}

TEST_F(GameObjects, AddingAndRemovingComponents)
{
    // Made bare so that the object is inactive and has no Transform, which puts the first recorder
    // at index 0.
    GameObject& inactive = MakeBareObject("Inactive");
    inactive.AwakeAfterLoad(kAwakePlain);
    RecordingComponent& first = AddRecorder(inactive, "first");
    // The first addition logs one entry, from the new recorder itself. The second logs two, from
    // the first recorder and then the new one, which makes three.
    RecordingComponent& second = AddRecorder(inactive, "second");
    // Both hear of each addition (the new component too); an inactive object wakes with mode 0.
    EXPECT_EQ(MessageLog(), (std::vector<std::string>{"first OnDidAddComponent", "first OnDidAddComponent",
                                                      "second OnDidAddComponent"}));
    EXPECT_EQ(first.awakeModes, (std::vector<int32_t>{kAwakePlain}));
    EXPECT_EQ(first.GetGameObjectPtr(), &inactive);

    GameObject& active = MakeObject("Active");
    // The flags are set after both recorders were attached, so their value of 5 shows that the
    // game object passes its flags on to the components it already has. The recorder on the other
    // object keeps 0.
    inactive.SetHideFlags(5);
    RecordingComponent& third = AddRecorder(active);
    EXPECT_EQ(third.awakeModes, (std::vector<int32_t>{kAwakeActivated}));
    EXPECT_EQ(second.GetHideFlags(), 5);
    EXPECT_EQ(first.GetHideFlags(), 5);
    EXPECT_EQ(third.GetHideFlags(), 0);
    Add<PlainComponent>(inactive);
    EXPECT_EQ(inactive.GetComponentPtrAtIndex(2)->GetHideFlags(), 5); // takes the game object's flags

    // Removal detaches the component without destroying it, so it can still be asked for its
    // owner. The later ones move up: the second recorder from index 1 to 0, the plain component
    // from 2 to 1.
    inactive.RemoveComponentAtIndex(0);
    EXPECT_EQ(first.GetGameObjectPtr(), nullptr);
    EXPECT_EQ(inactive.GetComponentPtrAtIndex(0), &second);
    inactive.RemoveComponentAtIndex(7); // outside the list: nothing
    EXPECT_EQ(inactive.GetComponentCount(), 2);
}

TEST_F(GameObjects, LayerMustBeBelow32)
{
    GameObject& gameObject = MakeObject("Layered");
    AddRecorder(gameObject, "rec");
    // Clears the add message, so that an empty log after the loop proves that a refused layer
    // sends nothing.
    MessageLog().clear();
    ConsoleCapture capture;
    // Takes the first value past the range, a negative one and a large one. Each logs the error
    // once and leaves the layer at 0.
    for (int32_t layer : {32, -1, 1000})
        gameObject.SetLayer(layer);
    EXPECT_EQ(CountLogged(capture, "A game object can only be in one layer. The layer needs to be in the range [0...31]"),
              3);
    EXPECT_EQ(gameObject.GetLayer(), 0u);
    EXPECT_TRUE(MessageLog().empty());
    // 31 is the highest layer allowed, and this accepted change sends exactly one message.
    gameObject.SetLayer(31);
    EXPECT_EQ(gameObject.GetLayer(), 31u);
    EXPECT_EQ(MessageLog(), (std::vector<std::string>{"rec OnLayersChanged"}));
    gameObject.ResetToDefaults();
    EXPECT_EQ(gameObject.GetLayer(), 0u);
}

TEST_F(GameObjects, SupportedMessagesFollowTheComponentsThatListen)
{
    GameObject& gameObject = MakeObject("Listening");
    Transform& transform = *gameObject.GetTransform();
    Add<PlainComponent>(gameObject);
    // PlainComponent handles no message, so the mask stays empty and the Transform has no reason
    // to send change messages.
    EXPECT_EQ(gameObject.GetSupportedMessages(), 0u);
    EXPECT_FALSE(transform.GetSendsChangeMessage());

    AddRecorder(gameObject);
    // The recorder handles six messages, but only the transform change sets a bit in this mask.
    // WillHandleMessage is the way to ask about one particular message.
    EXPECT_EQ(gameObject.GetSupportedMessages(), Kelto::kSupportsTransformChanged);
    EXPECT_TRUE(transform.GetSendsChangeMessage());
    EXPECT_TRUE(gameObject.WillHandleMessage(kOnTransformChanged));
    EXPECT_FALSE(gameObject.WillHandleMessage(kOnTriggerEnter));

    // Index 2 is the recorder, after the Transform and the plain component. Removing it works out
    // the mask again and switches the Transform's change message off.
    gameObject.RemoveComponentAtIndex(2);
    EXPECT_EQ(gameObject.GetSupportedMessages(), 0u);
    EXPECT_FALSE(transform.GetSendsChangeMessage());

    // Once destruction has begun the mask stays 0.
    AddRecorder(gameObject);
    gameObject.WillDestroyGameObject();
    EXPECT_TRUE(gameObject.IsDestroying());
    // The recorder is still attached here, so an ordinary update would set the bit again. The
    // begun destruction prevents that.
    gameObject.UpdateSupportedMessages();
    EXPECT_EQ(gameObject.GetSupportedMessages(), 0u);
}

// Removal shifts the later components down while the message is being delivered. With the
// Transform at 0 and r0 to r3 at 1 to 4, r1 removing r0 moves r1 to 1 and r2 to 2. A walk that
// simply went on to index 3 would miss r2, so delivery has to allow for the shift.
TEST_F(GameObjects, RemovingComponentsDuringDeliveryReachesEveryComponentStillAttached)
{
    // Each case: which recorder acts on the message, which one it removes,
    // and who hears the message.
    const struct
    {
        int actor;
        int removed;
        std::vector<std::string> heard;
    } cases[] = {
        {0, 0, {"r0", "r1", "r2", "r3"}}, // removes itself: the next one is still called
        {1, 0, {"r0", "r1", "r2", "r3"}}, // removes one already called
        {1, 2, {"r0", "r1", "r3"}},       // removes one not yet called: it is not called
        {2, 3, {"r0", "r1", "r2"}},       // removes the last
    };
    for (const auto& c : cases)
    {
        GameObject& gameObject = MakeObject("Delivery");
        RecordingComponent* recorders[4];
        for (int i = 0; i < 4; ++i)
            recorders[i] = &AddRecorder(gameObject, "r" + std::to_string(i));
        RecordingComponent* victim = recorders[c.removed];
        const bool destroy = c.actor != c.removed; // a handler does not destroy its own component
        // Set only after the four recorders are attached, because the add messages would trigger
        // it as well. The victim's index is looked up when the action runs, and the component is
        // detached before it is destroyed.
        recorders[c.actor]->onMessage = [&gameObject, victim, destroy](int32_t) {
            gameObject.RemoveComponentAtIndex(gameObject.GetComponentIndex(victim));
            if (destroy)
                DestroySingleObject(victim);
        };
        MessageLog().clear();
        gameObject.SetLayer(4);
        std::vector<std::string> heard;
        // Keeps the text before the first space, so "r0 OnLayersChanged" becomes "r0". The labels
        // must therefore contain no space.
        for (const std::string& entry : MessageLog())
            heard.push_back(entry.substr(0, entry.find(' ')));
        EXPECT_EQ(heard, c.heard) << "actor " << c.actor << " removes " << c.removed;
        // Taken away so that a later message cannot run the removal a second time.
        recorders[c.actor]->onMessage = nullptr;
    }
}

TEST_F(GameObjects, ComponentAddedDuringDeliveryHearsTheSameMessage)
{
    GameObject& gameObject = MakeObject("Growing");
    RecordingComponent& first = AddRecorder(gameObject, "first");
    bool added = false;
    // Adding a recorder sends OnDidAddComponent, which calls this action again while it is still
    // running. The check on the index ignores that inner call, and the flag limits the test to one
    // addition.
    first.onMessage = [this, &gameObject, &added](int32_t index) {
        if (index == kOnLayersChanged.messageIndex && !added)
        {
            added = true;
            AddRecorder(gameObject, "added");
        }
    };
    MessageLog().clear();
    gameObject.SetLayer(2);
    // The add messages are delivered in full inside the first recorder's action. Only then does
    // the layer message go on, and it reaches the new recorder at the end of the list.
    EXPECT_EQ(MessageLog(), (std::vector<std::string>{"first OnLayersChanged", "first OnDidAddComponent",
                                                      "added OnDidAddComponent", "added OnLayersChanged"}));
}

TEST_F(GameObjects, DetachedComponentSendsNothing)
{
    RecordingComponent& loose = MakeLoose<RecordingComponent>();
    MessageData none;
    // The component handles this message itself, yet hears nothing: sending goes through the game
    // object, and it has none.
    loose.SendMessage(kOnLayersChanged, none);
    EXPECT_TRUE(MessageLog().empty());
    GameObject& gameObject = MakeObject("Sender");
    AddRecorder(gameObject, "rec");
    MessageLog().clear();
    // Sent from the Transform but received by the recorder, since a component's message goes to
    // the components of its whole game object.
    gameObject.GetTransform()->SendMessage(kOnLayersChanged, none);
    EXPECT_EQ(MessageLog(), (std::vector<std::string>{"rec OnLayersChanged"}));
}

TEST_F(GameObjects, ActiveListsHoldActiveObjectsByTagInLinkOrder)
{
    // The lists are shared by all game objects, so the exact comparisons below need a start
    // without active objects from earlier tests.
    ActiveGameObjectLists& lists = *GameObject::GetActiveGameObjectLists();
    GameObject& a = MakeObject("a");
    GameObject& b = MakeObject("b");
    GameObject& c = MakeObject("c");
    EXPECT_EQ(ListMembers(lists.untagged), (std::vector<const GameObject*>{&a, &b, &c}));
    EXPECT_TRUE(lists.tagged.IsEmpty());

    // Setting a tag moves the object from the untagged list to the end of the tagged one. As b is
    // tagged before a, it comes first, whatever the order of creation.
    b.SetTag(7);
    a.SetTag(7);
    EXPECT_EQ(ListMembers(lists.tagged), (std::vector<const GameObject*>{&b, &a}));
    EXPECT_EQ(ListMembers(lists.untagged), (std::vector<const GameObject*>{&c}));

    // Switching off unlinks the object and switching on links it again at the end. When b then
    // loses its tag it joins behind c, which gives c, b.
    c.SetActive(false);
    EXPECT_FALSE(c.IsInActiveList());
    c.SetActive(true);
    b.SetTag(0);
    EXPECT_EQ(ListMembers(lists.untagged), (std::vector<const GameObject*>{&c, &b}));

    // An object owned by an asset file is never active in the hierarchy.
    GameObject& prefab = MakeBareObject("prefab");
    Add<Transform>(prefab);
    // Marked persistent before it is activated. Activate still sets the object's own flag, but the
    // object does not count as active in the hierarchy and is not linked into a list.
    prefab.SetIsPersistent(true);
    prefab.Activate();
    EXPECT_TRUE(prefab.IsActive());
    EXPECT_FALSE(prefab.IsActiveInHierarchy());
    EXPECT_FALSE(prefab.IsInActiveList());

    // A child of an inactive parent is not active in the hierarchy either.
    Transform& child = MakeChild("child", *a.GetTransform());
    // The child was active and listed until now. Switching its parent off leaves the child's own
    // flag set but takes it out of the active list.
    a.SetActive(false);
    EXPECT_TRUE(child.GetGameObjectPtr()->IsActive());
    EXPECT_FALSE(child.GetGameObjectPtr()->IsActiveInHierarchy());
    EXPECT_FALSE(child.GetGameObjectPtr()->IsInActiveList());
}
