/*
 * Checks how engine messages are numbered, matched to class handlers and delivered. The calls have
 * a fixed order: InitializeMessageHandlers numbers the registered identifiers by name, handlers
 * are then registered per class, and BuildMessageHandlers works out inheritance and parameter
 * types into the table that sends consult. The handlers here do nothing but append a line to
 * s_Calls, which the tests compare with the expected calls.
 */
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/MessageHandlerTable.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Tests/GameObjectTestFixture.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// With DerivedTwice below it this forms a chain of two levels under RecordingComponent, used to
// see how handlers are inherited. Class IDs 4003 to 4005 must not clash with those of the shared
// test classes, such as 4002.
class DerivedRecorder : public RecordingComponent
{
    KELTO_DECLARE_OBJECT_WITH_ID(DerivedRecorder, RecordingComponent, 4003, false)
    DerivedRecorder(MemLabel label, ObjectCreationMode mode) : RecordingComponent(label, mode) {}
};
KELTO_IMPLEMENT_OBJECT(DerivedRecorder)

class DerivedTwice : public DerivedRecorder
{
    KELTO_DECLARE_OBJECT_WITH_ID(DerivedTwice, DerivedRecorder, 4004, false)
    DerivedTwice(MemLabel label, ObjectCreationMode mode) : DerivedRecorder(label, mode) {}
};
KELTO_IMPLEMENT_OBJECT(DerivedTwice)

// Stands in for a script behaviour: one generic handler for every message.
class ScriptLikeComponent : public Kelto::Component
{
    KELTO_DECLARE_OBJECT_WITH_ID(ScriptLikeComponent, Component, 4005, false)
    ScriptLikeComponent(MemLabel label, ObjectCreationMode mode) : Component(label, mode) {}
};
KELTO_IMPLEMENT_OBJECT(ScriptLikeComponent)

std::vector<std::string> s_Calls;

// Writes the prefix, the message name and the integer argument: OnTransformChanged sent with 7
// becomes "base OnTransformChanged 7".
void BaseHandler(Object*, int32_t index, MessageData& data)
{
    s_Calls.push_back(std::string("base ") + GetMessageName(index) + " " + std::to_string(data.GetInt()));
}
// Differs from BaseHandler in the prefix alone, so the recorded line tells which registration was
// chosen.
void OwnHandler(Object*, int32_t index, MessageData& data)
{
    s_Calls.push_back(std::string("own ") + GetMessageName(index) + " " + std::to_string(data.GetInt()));
}
// Leaves the data unread, because one generic handler receives messages whatever their parameter
// type.
void GenericHandler(Object*, int32_t index, MessageData&) { s_Calls.push_back(std::string("script ") + GetMessageName(index)); }
// The script has a method for "OnBecameVisible" only.
bool ScriptHasMethod(Object*, int32_t index, MessageData&) { return index == kOnBecameVisible.messageIndex; }

// The numbered messages in index order.
const char* const kNumberedMessages[] = {
    "ForceRecreateCollider", "OnAnimatorIK", "OnAnimatorMove", "OnAnimatorMoveBuiltin", "OnApplicationFocus",
    "OnApplicationPause", "OnApplicationQuit", "OnBecameInvisible", "OnBecameVisible",
    "OnBeforeTransformParentChanged", "OnCanvasGroupChanged", "OnCanvasHierarchyChanged", "OnCollisionEnter",
    "OnCollisionEnter2D", "OnCollisionExit", "OnCollisionExit2D", "OnCollisionStay", "OnCollisionStay2D",
    "OnConnectedToServer", "OnControllerColliderHit", "OnDidAddComponent", "OnDidModifyAnimatorController",
    "OnDidModifyAvatar", "OnDidModifyMesh", "OnDidModifyMeshBounds", "OnDidModifyMeshDelete",
    "OnDidModifyMeshValidity", "OnDidModifyMotion", "OnDidVelocityChange", "OnDisconnectedFromMasterServer",
    "OnDisconnectedFromServer", "OnFailedToConnect", "OnFailedToConnectToMasterServer", "OnJointBreak",
    "OnLayersChanged", "OnLevelWasLoaded", "OnMasterServerEvent", "OnParticleCollision", "OnPlayerConnected",
    "OnPlayerDisconnected", "OnPostRender", "OnPreCull", "OnPreRender", "OnRectTransformDimensionsChange",
    "OnRectTransformRemoved", "OnServerInitialized", "OnTerrainChanged", "OnTransformChanged",
    "OnTransformChildrenChanged", "OnTransformParentChanged", "OnTriggerEnter", "OnTriggerEnter2D", "OnTriggerExit",
    "OnTriggerExit2D", "OnTriggerStay", "OnTriggerStay2D", "OnWillRenderObject", "RecreateRigidBodyDependencies2D",
    "SetLightmapIndex", "ShiftLightmapIndex"};

// Holds 61 names, one more than the numbered list: OnDestroyedComponent is defined but gets no
// number. A new engine message has to be added to both lists at its proper place.
const char* const kDefinitionOrder[] = {
    "OnTriggerEnter", "OnTriggerExit", "OnTriggerStay", "OnCollisionEnter", "OnCollisionExit", "OnCollisionStay",
    "OnCollisionEnter2D", "OnCollisionExit2D", "OnCollisionStay2D", "OnTriggerEnter2D", "OnTriggerExit2D",
    "OnTriggerStay2D", "OnJointBreak", "OnTransformChanged", "OnBeforeTransformParentChanged",
    "OnTransformParentChanged", "OnTransformChildrenChanged", "OnParticleCollision", "OnDidModifyMeshValidity",
    "OnDidModifyMeshDelete", "OnDidModifyMeshBounds", "OnDidModifyMesh", "OnLayersChanged", "OnDestroyedComponent",
    "OnDidAddComponent", "OnBecameVisible", "OnBecameInvisible", "OnWillRenderObject", "OnPreCull", "OnPostRender",
    "OnPreRender", "OnControllerColliderHit", "OnAnimatorMove", "OnAnimatorMoveBuiltin", "OnAnimatorIK",
    "ForceRecreateCollider", "RecreateRigidBodyDependencies2D", "OnServerInitialized", "OnPlayerConnected",
    "OnConnectedToServer", "OnPlayerDisconnected", "OnDisconnectedFromServer", "OnFailedToConnect",
    "OnFailedToConnectToMasterServer", "OnDisconnectedFromMasterServer", "OnMasterServerEvent", "OnLevelWasLoaded",
    "OnApplicationPause", "OnApplicationFocus", "OnApplicationQuit", "OnTerrainChanged", "SetLightmapIndex",
    "ShiftLightmapIndex", "OnDidModifyAnimatorController", "OnDidModifyMotion", "OnDidVelocityChange",
    "OnDidModifyAvatar", "OnRectTransformRemoved", "OnRectTransformDimensionsChange", "OnCanvasGroupChanged",
    "OnCanvasHierarchyChanged"};

// Adds the three component classes above to those of the shared fixture.
class Messages : public GameObjectTest
{
protected:
    void SetUp() override
    {
        GameObjectTest::SetUp();
        // The callbacks have to be in place before RegisterAllClasses below, which carries out the
        // registration; a class added later would be unknown to the tests.
        RegisterClassCallbacks(DerivedRecorder::kClassID, &DerivedRecorder::RegisterClass, nullptr, nullptr, nullptr);
        RegisterClassCallbacks(DerivedTwice::kClassID, &DerivedTwice::RegisterClass, nullptr, nullptr, nullptr);
        RegisterClassCallbacks(ScriptLikeComponent::kClassID, &ScriptLikeComponent::RegisterClass, nullptr, nullptr,
                               nullptr);
        RegisterAllClasses();
        // The list is a file-wide variable and outlives each test, so calls recorded by an earlier
        // test must be dropped.
        s_Calls.clear();
    }
};
} // namespace

// The identifier list keeps the order of definition, while indices follow the sorted names. A new
// name therefore shifts every index after it: one that sorts before OnTriggerEnter would move that
// message from 50 to 51, and the numbers written out here would have to follow.
TEST_F(Messages, EngineMessagesAreListedInDefinitionOrderAndNumberedByName)
{
    size_t count = 0;
    MessageIdentifier* const* list = GetMessageIdentifierList(count);
    ASSERT_EQ(count, std::size(kDefinitionOrder));
    for (size_t i = 0; i < count; ++i)
        EXPECT_STREQ(list[i]->name, kDefinitionOrder[i]) << i;

    const MessageHandlerTable* table = GetMessageHandlerTable();
    ASSERT_EQ(table->GetMessageCount(), 60);
    for (int32_t i = 0; i < 60; ++i)
        EXPECT_STREQ(GetMessageName(i), kNumberedMessages[i]) << i;
    // An identifier that is not numbered keeps -1, the same value the table gives for a name it
    // does not know.
    EXPECT_EQ(kOnDestroyedComponent.messageIndex, -1);
    EXPECT_EQ(table->GetMessageIndex("OnDestroyedComponent"), -1);
    // Valid indices run from 0 to 59. One past the end gives an empty name and not a read outside
    // the table.
    EXPECT_STREQ(GetMessageName(60), "");

    const struct
    {
        const MessageIdentifier& message;
        int32_t index, parameterType, options;
        const char* scriptClass;
    } cases[] = {
        {kOnTriggerEnter, 50, 56, 1, nullptr},
        {kOnTransformChanged, 47, 100000, 0, nullptr},
        {kOnDidAddComponent, 20, 2, 0, nullptr},
        {kOnAnimatorIK, 1, 100000, 5, nullptr},
        {kOnServerInitialized, 45, 100000, 1, "NetworkPlayer"},
        {kOnTerrainChanged, 46, 100000, 1, "TerrainChangedFlags"},
        {kOnDidVelocityChange, 28, 100005, 4, nullptr},
        {kOnDidModifyMeshDelete, 25, 43, 0, nullptr},
        {kOnParticleCollision, 37, 1, 1, nullptr},
    };
    // The parameter type is checked twice, in the identifier itself and through the table by
    // index, since the two are reached by different paths.
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.message.messageIndex, c.index) << c.message.name;
        EXPECT_EQ(c.message.parameterType, c.parameterType) << c.message.name;
        EXPECT_EQ(GetMessageParameterType(c.index), c.parameterType) << c.message.name;
        EXPECT_EQ(c.message.options, c.options) << c.message.name;
        if (c.scriptClass)
            EXPECT_STREQ(c.message.scriptParameterClass, c.scriptClass);
        else
            EXPECT_EQ(c.message.scriptParameterClass, nullptr) << c.message.name;
    }
}

TEST_F(Messages, ConflictingDefinitionsAreLoggedAndTheFirstOneWins)
{
    // Static because registration keeps the identifiers' addresses and writes messageIndex into
    // them later; locals would be gone while the list still points at them.
    static MessageIdentifier s_OtherOptions, s_OtherType, s_OtherScriptClass, s_New, s_Hidden;
    // Same type as the engine's definition, 56, but options 5 against 1, so only the options
    // message is logged for it.
    RegisterMessageIdentifier(s_OtherOptions, "OnTriggerEnter", 5, 56);
    RegisterMessageIdentifier(s_OtherType, "OnLayersChanged", 0, kMessageParameterInt);
    RegisterMessageIdentifier(s_OtherScriptClass, "OnPlayerConnected", 1, kMessageParameterInt, "NetworkDisconnection");
    // The name sorts after all engine messages, so it takes index 60 and leaves 0 to 59 as they
    // were.
    RegisterMessageIdentifier(s_New, "ZZCustomMessage", 0, kMessageParameterBool);
    // This name would sort first and push every index up by one if it were numbered. That
    // OnTriggerEnter stays at 50 shows it was left out.
    RegisterMessageIdentifier(s_Hidden, "AAHidden", MessageIdentifier::kDontNumber, 0);

    // Definitions are compared during InitializeMessageHandlers, not when they are registered, so
    // the capture has to be open before that call.
    ConsoleCapture capture;
    InitializeMessageHandlers();
    EXPECT_EQ(capture.Count("There are conflicting options of the message: OnTriggerEnter"), 1);
    const std::string definitions = ". The parameter of one message has to be the same across all definitions of "
                                    "that message.";
    EXPECT_EQ(capture.Count("There are conflicting definitions of the message: OnLayersChanged" + definitions), 1);
    EXPECT_EQ(capture.Count("There are conflicting definitions of the message: OnPlayerConnected" + definitions), 1);
    // One line for each of the three conflicts; the new message and the hidden one add none.
    EXPECT_EQ(capture.WriteCount(), 3u);

    // Every identifier of a name shares its index; the table keeps the first definition.
    EXPECT_EQ(s_OtherOptions.messageIndex, 50);
    EXPECT_EQ(kOnTriggerEnter.messageIndex, 50);
    // The options are still 1 and not 5: a later definition shares the index but does not change
    // what the table holds.
    EXPECT_EQ(GetMessageIdentifierByIndex(50).options, 1);
    EXPECT_EQ(GetMessageIdentifierByIndex(34).parameterType, 0); // OnLayersChanged
    EXPECT_EQ(s_New.messageIndex, 60);
    EXPECT_EQ(GetMessageHandlerTable()->GetMessageCount(), 61);
    EXPECT_EQ(s_Hidden.messageIndex, -1);
}

// Registers handlers with matching, neutral and wrong parameter types, builds the table once, and
// then checks both what it claims to support and what sends really do.
TEST_F(Messages, SupportMatrixFollowsHandlersInheritanceAndParameterTypes)
{
    InitializeMessageHandlers();
    RegisterMessageHandler(RecordingComponent::kClassID, kOnTriggerEnter, &BaseHandler, 56);
    RegisterMessageHandler(RecordingComponent::kClassID, kOnTransformChanged, &BaseHandler, kMessageParameterInt);
    // Type 0 means the handler makes no demand on the argument, so it is accepted without a log
    // line.
    RegisterMessageHandler(PlainComponent::kClassID, kOnTriggerEnter, &BaseHandler, 0);
    // The type 53 differs from the message's 56, so the build logs it and leaves the handler out.
    RegisterMessageHandler(TestBehaviour::kClassID, kOnTriggerEnter, &BaseHandler, 53);
    // DerivedRecorder in between gets no handler of its own, so a send to it must fall back to
    // RecordingComponent's.
    RegisterMessageHandler(DerivedTwice::kClassID, kOnTransformChanged, &OwnHandler, kMessageParameterInt);
    RegisterAllMessagesHandler(ScriptLikeComponent::kClassID, &GenericHandler, &ScriptHasMethod);
    // Opened around the build because that is where handler types are compared with message types.
    ConsoleCapture capture;
    BuildMessageHandlers();
    EXPECT_EQ(capture.Count("The message: OnTriggerEnter in the class with classID: 4002 uses a parameter type that "
                            "is different from the message's parameter type: 53 != 56."),
              1);
    EXPECT_EQ(capture.WriteCount(), 1u);

    const MessageHandlerTable& table = *GetMessageHandlerTable();
    EXPECT_EQ(table.GetClassCount(), 4092); // the highest registered class, TestDerivedAsset, plus one
    const struct
    {
        int32_t classID;
        const MessageIdentifier& message;
        bool supported;
    } cases[] = {
        {RecordingComponent::kClassID, kOnTriggerEnter, true},  // same type as the message
        {PlainComponent::kClassID, kOnTriggerEnter, true},      // type 0 takes any argument
        {TestBehaviour::kClassID, kOnTriggerEnter, false},      // mismatch: never called
        {DerivedRecorder::kClassID, kOnTriggerEnter, true},     // inherited
        {DerivedRecorder::kClassID, kOnTransformChanged, true}, // inherited
        {DerivedTwice::kClassID, kOnTriggerEnter, true},        // inherited over two levels
        {RecordingComponent::kClassID, kOnTriggerExit, false},
        {ClassID::Transform, kOnTransformChanged, false},
        {ScriptLikeComponent::kClassID, kOnTriggerStay, true},     // scripts hear every script message
        {ScriptLikeComponent::kClassID, kOnApplicationQuit, true},
        {ScriptLikeComponent::kClassID, kOnDidModifyMesh, false},  // an engine-only message
        {ScriptLikeComponent::kClassID, kOnTransformChanged, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(table.HasMessageCallback(c.classID, c.message.messageIndex), c.supported)
            << c.classID << " " << c.message.name;
    }
    // Both queries are out of range: class 5000 lies beyond the 4092 entries, and -1 is the index
    // of an unnumbered message, so asking with it must simply give false.
    EXPECT_FALSE(table.HasMessageCallback(5000, 0));
    EXPECT_FALSE(table.HasMessageCallback(RecordingComponent::kClassID, -1));

    // The nearest registration wins: a subclass's own handler replaces its base's.
    Object& derivedTwice = MakeLoose<DerivedTwice>();
    Object& derived = MakeLoose<DerivedRecorder>();
    // The same data goes to both objects, so the two recorded lines can differ only through the
    // handler chosen for each class.
    MessageData mask = MessageData::Int(7);
    SendMessageToObject(derivedTwice, kOnTransformChanged, mask);
    SendMessageToObject(derived, kOnTransformChanged, mask);
    // DerivedTwice uses its own handler and does not call the base one as well: there is one line
    // per send.
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"own OnTransformChanged 7", "base OnTransformChanged 7"}));

    // The generic handler takes what it supports; its test says which methods exist.
    Object& script = MakeLoose<ScriptLikeComponent>();
    // Drops the two lines recorded above so that the comparison below sees the script's calls
    // alone.
    s_Calls.clear();
    MessageData none;
    SendMessageToObject(script, kOnApplicationQuit, none);
    // The script class does not support this engine-only message, so the send ends before the
    // generic handler and leaves no line.
    SendMessageToObject(script, kOnDidModifyMesh, none);
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"script OnApplicationQuit"}));
    // WillHandleMessage asks more than HasMessageCallback: for a generic handler it also runs the
    // class's test on the object. OnApplicationQuit is supported and was delivered above, yet the
    // answer for it is false because ScriptHasMethod accepts OnBecameVisible alone.
    EXPECT_TRUE(table.WillHandleMessage(&script, ScriptLikeComponent::kClassID, kOnBecameVisible.messageIndex));
    EXPECT_FALSE(table.WillHandleMessage(&script, ScriptLikeComponent::kClassID, kOnApplicationQuit.messageIndex));
    // Here support is missing already, so the answer is false whatever the script's methods are.
    EXPECT_FALSE(table.WillHandleMessage(&script, ScriptLikeComponent::kClassID, kOnDidModifyMesh.messageIndex));
    // A class with an ordinary handler has no such test, so an inherited handler is enough for
    // true.
    EXPECT_TRUE(table.WillHandleMessage(&derived, DerivedRecorder::kClassID, kOnTriggerEnter.messageIndex));
}

// Walks through the two states without a usable table, before the build and after the clean-up.
// Sends in either one must return without calling a handler.
TEST_F(Messages, MessagesWaitForTheTable)
{
    // Before BuildMessageHandlers nothing is supported and sends do nothing.
    InitializeMessageHandlers();
    RegisterMessageHandler(RecordingComponent::kClassID, kOnLayersChanged, &BaseHandler, 0);
    Object& recorder = MakeLoose<RecordingComponent>();
    MessageData none;
    // The handler is registered, but sends consult the built table only, so nothing is recorded
    // yet.
    SendMessageToObject(recorder, kOnLayersChanged, none);
    EXPECT_TRUE(s_Calls.empty());
    // After this the table pointer is null, so the send and the name lookup below have to cope
    // with having no table at all.
    CleanupMessageHandlers();
    SendMessageToObject(recorder, kOnLayersChanged, none);
    EXPECT_EQ(GetMessageHandlerTable(), nullptr);
    // Index 3 is a valid message while the table exists, OnAnimatorMoveBuiltin; without the table
    // its name is empty and not null, so callers can still print it.
    EXPECT_STREQ(GetMessageName(3), "");
}
