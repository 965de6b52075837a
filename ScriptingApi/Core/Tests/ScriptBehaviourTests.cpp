// Script behaviours end to end: the lifecycle order the engine calls
// (Awake, OnEnable, the pending start, the update passes, OnDisable,
// OnDestroy), calls by method with one converted argument, engine message
// delivery, and the enabled-property animation binding.
#include "ScriptingApi/Core/Tests/ObjectApiTestFixture.h"
#include "ScriptingApi/Core/Tests/ScriptBehaviourTestFixture.h"

#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptInstanceCalls.h"
#include "Runtime/Scripting/ScriptBehaviourPropertyBinding.h"

#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Transfer/BlockMemoryCacheWriter.h"
#include "Runtime/Transfer/MemoryCacherReadBlocks.h"
#include "Runtime/Transfer/StreamReadTransfer.h"
#include "Runtime/Transfer/StreamWriteTransfer.h"
#include "Runtime/Objects/AnimationBinding.h"
#include "Runtime/Objects/CloneObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageHandlerTable.h"
#include "Runtime/Objects/MessageIdentifiers.h"

#include <algorithm>
#include <array>
#include <cstring>

using namespace BehaviourTest;
using Lines = std::vector<std::string>;

namespace
{
// Serializes the behaviour in memory and joins the writer's separate blocks into one flat byte
// vector that tests can compare or cut short.
std::vector<uint8_t> WriteBehaviour(ScriptBehaviour& behaviour)
{
    BlockMemoryCacheWriter writer(kMemTempAlloc);
    StreamWriteTransfer transfer(writer, 0);
    behaviour.VirtualTransfer(transfer);
    transfer.CompleteWriting();
    std::vector<uint8_t> bytes(writer.GetFileLength());
    // The offset i moves one whole block at a time; the last copy is limited to the bytes left,
    // since the data rarely ends at a block end.
    for (size_t i = 0; i < bytes.size(); i += BlockMemoryCacheWriter::kBlockSize)
        std::memcpy(bytes.data() + i, writer.GetCacheBlocks()[i / BlockMemoryCacheWriter::kBlockSize],
                    std::min(BlockMemoryCacheWriter::kBlockSize, bytes.size() - i));
    return bytes;
}

// Through 16-byte blocks, so that values cross block ends.
bool ReadBehaviour(ScriptBehaviour& behaviour, const std::vector<uint8_t>& bytes)
{
    // Small on purpose: even a short behaviour then spans several blocks.
    constexpr size_t kBlock = 16;
    // Rounds up, so 40 bytes give (40 + 15) / 16 = 3 blocks, the last holding 8 bytes.
    std::vector<std::array<uint8_t, kBlock>> storage((bytes.size() + kBlock - 1) / kBlock);
    // These pointers stay valid because storage gets its full size up front and is not resized
    // afterwards.
    std::vector<uint8_t*> blocks;
    for (size_t i = 0; i < storage.size(); ++i)
    {
        std::memcpy(storage[i].data(), bytes.data() + i * kBlock, std::min(kBlock, bytes.size() - i * kBlock));
        blocks.push_back(storage[i].data());
    }
    MemoryCacherReadBlocks source(blocks.data(), bytes.size(), kBlock);
    StreamReadTransfer transfer(0);
    transfer.GetCachedReader().InitRead(source, 0, bytes.size());
    behaviour.VirtualTransfer(transfer);
    // Success means no read error and a position exactly at the end, so unread bytes count as a
    // failure too.
    const bool ok = !transfer.GetCachedReader().HasError() && transfer.GetCachedReader().GetPosition() == bytes.size();
    transfer.GetCachedReader().End();
    return ok;
}

// Makes a registered behaviour with default values that belongs to no game object, so attaching
// never wakes it. The caller destroys it with DestroySingleObject.
ScriptBehaviour& ProduceBehaviour()
{
    auto* behaviour =
        static_cast<ScriptBehaviour*>(Object::Produce(ClassID::ScriptBehaviour, 0, kMemBaseObject, kRegisterNow));
    behaviour->ResetToDefaults();
    return *behaviour;
}
} // namespace

TEST_F(ScriptBehaviourTest, TransferRoundTripsTheScriptReferenceNameAndScriptFields)
{
    // The asset has to exist before SetScriptClass, which is expected to refer to it; the check on
    // the instance IDs below confirms this.
    ScriptAsset* script = CreateScriptAssetForClass(Stored::GetClass());
    ASSERT_NE(script, nullptr);
    ScriptBehaviour& source = ProduceBehaviour();
    source.SetScriptClass(Stored::GetClass());
    ASSERT_EQ(source.GetScript().GetInstanceID(), script->GetInstanceID());
    source.SetName("Saved settings");
    Ref<Stored> fields = InstanceOf<Stored>(source);
    fields->count = 7;
    fields->speed = 2.5f;
    // Ten characters, which is no multiple of four, so the text does not end on a four-byte
    // boundary.
    fields->title = "odd length"_s;
    const std::vector<uint8_t> written = WriteBehaviour(source);

    // The copy is given no script class; it has to find the class, and create its instance, from
    // the serialized reference.
    ScriptBehaviour& copy = ProduceBehaviour();
    ASSERT_TRUE(ReadBehaviour(copy, written));
    EXPECT_EQ(copy.GetScript().GetInstanceID(), script->GetInstanceID());
    EXPECT_STREQ(copy.GetName(), "Saved settings");
    Ref<Stored> read = InstanceOf<Stored>(copy);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->count, 7);
    EXPECT_EQ(read->speed, 2.5f);
    EXPECT_EQ(read->title->ToUtf8(), "odd length");
    // Writing the copy again must give identical bytes, which also covers data that the single
    // checks above do not look at.
    EXPECT_EQ(WriteBehaviour(copy), written);

    // Truncated data is refused (and reported) without reading past its end.
    ConsoleCapture reports;
    // One byte, half of the data and all but the last byte: cuts near the start, in the middle and
    // at the very end.
    for (size_t length : {size_t{1}, written.size() / 2, written.size() - 1})
    {
        ScriptBehaviour& partial = ProduceBehaviour();
        EXPECT_FALSE(ReadBehaviour(partial, std::vector<uint8_t>(written.begin(), written.begin() + length)));
        DestroySingleObject(&partial);
    }
    // Both behaviours refer to the script asset, so they go first.
    DestroySingleObject(&copy);
    DestroySingleObject(&source);
    DestroySingleObject(script);
}

// Awake and OnEnable run while a component is being attached, whereas Start waits for the startup
// pass of the next frame. That is why both Starts come after both Awakes and before the first
// Update.
TEST_F(ScriptBehaviourTest, AwakeOfEveryBehaviourRunsBeforeAnyStart)
{
    Kelto::GameObject& a = MakeObject("A");
    Kelto::GameObject& b = MakeObject("B");
    Attach<Lifecycle>(a);
    Attach<Lifecycle>(b);
    Frame();
    FixedStep();
    // Destroying A alone ends the trace with A's two messages; B is still alive when the trace is
    // taken.
    Kelto::DestroyObjectChecked(&a, false);
    EXPECT_EQ(TakeTrace(), (Lines{"A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable",          //
                                  "-- frame", "A.Start", "B.Start", "A.Update", "B.Update", //
                                  "A.LateUpdate", "B.LateUpdate", "-- end of frame",        //
                                  "-- fixed", "A.FixedUpdate", "B.FixedUpdate",             //
                                  "A.OnDisable", "A.OnDestroy"}));
}

// Attaching a disabled behaviour calls Awake but not OnEnable, and the first frame then leaves
// nothing between its markers. Enabling it calls OnEnable at once, before the next frame marker,
// while Start waits for that frame's startup pass.
TEST_F(ScriptBehaviourTest, DisabledBehaviourWakesButStartsOnlyOnceEnabled)
{
    Kelto::GameObject& c = MakeObject("C");
    ScriptBehaviour& behaviour = Attach<Lifecycle>(c, false);
    Frame();
    behaviour.SetEnabled(true);
    Frame();
    EXPECT_EQ(TakeTrace(), (Lines{"C.Awake", "-- frame", "-- end of frame", "C.OnEnable", "-- frame", "C.Start",
                                  "C.Update", "C.LateUpdate", "-- end of frame"}));
}

TEST_F(ScriptBehaviourTest, AwakeThatThrowsDisablesTheBehaviourAndLogsOnce)
{
    ConsoleCapture console;
    Kelto::GameObject& t = MakeObject("T");
    ScriptBehaviour& behaviour = Attach<ThrowingAwake>(t);
    Frame();
    // The raise switches the component off and keeps it out of the managers, which is why the
    // frame below finds nothing to call.
    EXPECT_FALSE(behaviour.GetEnabled());
    EXPECT_FALSE(behaviour.IsInManagers());
    EXPECT_EQ(console.Count("no awake"), 1);
    // No OnEnable, no Start, no updates: only the switch-off's OnDisable.
    EXPECT_EQ(TakeTrace(), (Lines{"T.Awake", "T.OnDisable", "-- frame", "-- end of frame"}));
}

TEST_F(ScriptBehaviourTest, StartThatDestroysItsObjectGetsNoUpdate)
{
    Kelto::GameObject& s = MakeObject("S");
    // The ID is kept in place of the reference, since the component no longer exists after the
    // frame. Looking the ID up is then a valid way to ask whether it is gone.
    const int32_t instanceID = Attach<SelfDestroyingStart>(s).GetInstanceID();
    Frame();
    EXPECT_EQ(Object::FindByInstanceID(instanceID), nullptr);
    // OnDisable and OnDestroy appear between Start and the end marker because they run inside
    // Start's own destroy call. No Update or LateUpdate follows in that frame.
    EXPECT_EQ(TakeTrace(), (Lines{"S.Awake", "S.OnEnable", "-- frame", "S.Start", "S.OnDisable", "S.OnDestroy",
                                  "-- end of frame"}));
}

// The update passes call scripts straight through the runtime's plain call;
// what the checked call guaranteed still holds there: a raise is logged once
// per call and the pass goes on, and a script that destroys itself during its
// own Update finishes that call on a living managed object and is not called
// again, while the others are.
TEST_F(ScriptBehaviourTest, UpdateThatThrowsIsLoggedAndThePassGoesOn)
{
    ConsoleCapture console;
    Kelto::GameObject& t = MakeObject("T");
    Kelto::GameObject& u = MakeObject("U");
    ScriptBehaviour& thrower = Attach<ThrowingUpdate>(t);
    Attach<Lifecycle>(u);
    // Drops the messages from attaching, so the expected lines begin with the first frame.
    TakeTrace();
    Frame();
    Frame();
    // Two frames with one raise each give two log entries.
    EXPECT_EQ(console.Count("no update"), 2);
    // Unlike a raise in Awake, a raise in Update leaves the behaviour enabled, so the second frame
    // calls it again.
    EXPECT_TRUE(thrower.GetEnabled());
    EXPECT_EQ(TakeTrace(), (Lines{"-- frame", "T.Start", "U.Start", "T.Update", "U.Update", "T.LateUpdate",
                                  "U.LateUpdate", "-- end of frame",                                          //
                                  "-- frame", "T.Update", "U.Update", "T.LateUpdate", "U.LateUpdate",
                                  "-- end of frame"}));
}

// The "after destroy" line follows D.OnDestroy, which shows that Update carried on after its
// component was gone. D gets no LateUpdate in the same frame, and U's calls are not disturbed by
// the removal in the middle of the pass.
TEST_F(ScriptBehaviourTest, UpdateThatDestroysItsOwnComponentIsSafe)
{
    Kelto::GameObject& d = MakeObject("D");
    Kelto::GameObject& u = MakeObject("U");
    const int32_t instanceID = Attach<SelfDestroyingUpdate>(d).GetInstanceID();
    Attach<Lifecycle>(u);
    TakeTrace();
    Frame();
    Frame();
    EXPECT_EQ(Object::FindByInstanceID(instanceID), nullptr);
    EXPECT_EQ(TakeTrace(), (Lines{"-- frame", "D.Start", "U.Start", "D.Update", "D.OnDisable", "D.OnDestroy",
                                  "after destroy: 5eed kept", "U.Update", "U.LateUpdate", "-- end of frame", //
                                  "-- frame", "U.Update", "U.LateUpdate", "-- end of frame"}));
}

TEST_F(ScriptBehaviourTest, StartRunsFromTheFirstUpdateWhenNoDelayedPassCameFirst)
{
    Kelto::GameObject& u = MakeObject("U");
    ScriptBehaviour& behaviour = Attach<Lifecycle>(u);
    // Update is called directly, without the startup pass that Frame would run first, so the first
    // call has to make the pending Start itself.
    behaviour.Update();
    behaviour.Update();
    // The startup pass comes late here and must not start the behaviour again; the trace holds a
    // single U.Start.
    DelayedCalls().Update(DelayedCallManager::kRunStartupFrame);
    EXPECT_EQ(TakeTrace(), (Lines{"U.Awake", "U.OnEnable", "U.Start", "U.Update", "U.Update"}));
}

TEST_F(ScriptBehaviourTest, EnablingAndDisablingDuringAPassTakesEffectAtOnce)
{
    Kelto::GameObject& l = MakeObject("L");
    Kelto::GameObject& w = MakeObject("W");
    ScriptBehaviour& lifecycle = Attach<Lifecycle>(l);
    ScriptBehaviour& switcher = Attach<Switcher>(w);
    // Set before the first frame, because Switcher's Update uses the field without a null check.
    InstanceOf<Switcher>(switcher)->other = InstanceOf<Lifecycle>(lifecycle);
    TakeTrace();
    Frame(); // W switches L off after L's Update: L misses its LateUpdate
    Frame(); // W switches L on: OnEnable at once, and L's LateUpdate joins this frame
    Frame();
    // L joins behind W when it is enabled again, so W.LateUpdate precedes L.LateUpdate in the
    // second frame. In the third frame W therefore runs first and switches L off before L's turn,
    // and L gets no Update at all. L.Start is not repeated after the second OnEnable.
    EXPECT_EQ(TakeTrace(),
              (Lines{"-- frame", "L.Start", "W.Start", "L.Update", "W.Update", "L.OnDisable", "W.LateUpdate",
                     "-- end of frame",                                                                 //
                     "-- frame", "W.Update", "L.OnEnable", "W.LateUpdate", "L.LateUpdate", "-- end of frame", //
                     "-- frame", "W.Update", "L.OnDisable", "W.LateUpdate", "-- end of frame"}));
}

TEST_F(ScriptBehaviourTest, ClonesGetTheScriptAndItsFieldsAndWakeOnTheirOwn)
{
    ScriptAsset* script = CreateScriptAssetForClass(Stored::GetClass());
    Kelto::GameObject& original = MakeObject("Original");
    ScriptBehaviour& behaviour = Attach<Stored>(original);
    // Set on the managed instance, not on the engine object, so the clone can have these values
    // only if script fields are copied as well.
    InstanceOf<Stored>(behaviour)->count = 11;
    InstanceOf<Stored>(behaviour)->title = "copied"_s;

    auto* clone = static_cast<Kelto::GameObject*>(CloneObject(original));
    ASSERT_NE(clone, nullptr);
    auto* copy = static_cast<ScriptBehaviour*>(clone->QueryComponentExactClass(ClassID::ScriptBehaviour));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &behaviour);
    // Both behaviours share one script asset, while the check further down requires separate
    // managed instances.
    EXPECT_EQ(copy->GetScript().GetInstanceID(), script->GetInstanceID());
    Ref<Stored> fields = InstanceOf<Stored>(*copy);
    ASSERT_TRUE(fields);
    EXPECT_NE(fields.Get(), InstanceOf<Stored>(behaviour).Get());
    EXPECT_EQ(fields->count, 11);
    EXPECT_EQ(fields->title->ToUtf8(), "copied");
    // Nothing in the test attaches or wakes the copy, so cloning itself must have called Awake and
    // added it to the managers.
    EXPECT_TRUE(copy->IsAwakeCalled());
    EXPECT_TRUE(copy->IsInManagers());
    // The clone did not come from MakeObject, so the test destroys it itself.
    Kelto::DestroyObjectChecked(clone, false);
    DestroySingleObject(script);
}

TEST_F(ScriptBehaviourTest, UnusableScriptsLeaveTheBehaviourWithoutInstance)
{
    ConsoleCapture console;
    Kelto::GameObject& a = MakeObject("A");
    // Attaching still succeeds; the behaviour just stays without a managed instance, and the
    // reason is kept in its class kind.
    ScriptBehaviour& abstract = Attach<AbstractLifecycle>(a);
    EXPECT_EQ(abstract.GetInstance(), nullptr);
    EXPECT_EQ(abstract.GetScriptClassKind(), ClassIsAbstract);
    // The text carries the registered namespace and class name, and it must be logged once
    // although the component is both set up and attached.
    EXPECT_EQ(console.Count("The class named 'BehaviourTests.AbstractLifecycle' is abstract. The script class can't be "
                            "abstract!"),
              1);
    ScriptBehaviour& missing = ProduceBehaviour();
    // A null class stands for a script that cannot be found, which has a message of its own.
    missing.SetScriptClass(nullptr);
    EXPECT_EQ(console.Count("The referenced script on this Behaviour is missing!"), 1);
    // The frame has nobody to call, so its two markers are the whole trace.
    Frame();
    EXPECT_EQ(TakeTrace(), (Lines{"-- frame", "-- end of frame"}));
    DestroySingleObject(&missing);
}

TEST_F(ScriptBehaviourTest, ResetIsCalledOnlyWhileTheWorldIsNotPlaying)
{
    Kelto::GameObject& r = MakeObject("R");
    ScriptBehaviour& behaviour = Attach<Lifecycle>(r);
    TakeTrace();
    // The world is playing at this point, so this call must record nothing. The same call after
    // SetIsPlaying(false) gives the single R.Reset.
    behaviour.ResetFromContext();
    SetIsPlaying(false);
    behaviour.ResetFromContext();
    // Puts the playing state back, as it belongs to the world and not to this behaviour.
    SetIsPlaying(true);
    EXPECT_EQ(TakeTrace(), (Lines{"R.Reset"}));
}

TEST_F(ScriptBehaviourTest, BehaviourCallsFromScriptsCheckTheirReceiverAndArguments)
{
    Kelto::GameObject& g = MakeObject("G");
    ScriptBehaviour& behaviour = Attach<Runner>(g);
    Ref<Runner> runner = InstanceOf<Runner>(behaviour);
    // With the game object inactive, the enabled flag and isActiveAndEnabled can differ: the flag
    // may be true while the combined state stays false until the object is active again.
    g.SetActive(false);
    runner->set_enabled(false);
    EXPECT_FALSE(runner->get_enabled());
    EXPECT_FALSE(runner->get_isActiveAndEnabled());
    runner->set_enabled(true);
    EXPECT_TRUE(runner->get_enabled());
    EXPECT_FALSE(runner->get_isActiveAndEnabled());
    g.SetActive(true);
    EXPECT_TRUE(runner->get_isActiveAndEnabled());

    // Compared character for character, including the closing bracket at its end.
    const char* const repeatRate = "KeltoException: Invoke repeat rate has to be larger than 0.00001F)";
    // A rate of exactly zero is accepted. 0.000001 lies above zero but below the limit of 0.00001
    // and is refused, as is a negative rate.
    EXPECT_EQ(ApiTest::RaisedMessage([&] { runner->InvokeRepeating("Forever"_s, 1.0f, 0.0f); }), "nothing");
    EXPECT_EQ(ApiTest::RaisedMessage([&] { runner->InvokeRepeating("Forever"_s, 1.0f, 0.000001f); }), repeatRate);
    EXPECT_EQ(ApiTest::RaisedMessage([&] { runner->InvokeRepeating("Forever"_s, 1.0f, -1.0f); }), repeatRate);
    // Drops the call that the accepted zero rate has scheduled.
    runner->CancelInvoke();

    // A script object linked to an engine object that is no script behaviour.
    Kelto::Component* plain = Kelto::AddComponent(g, ApiTestBehaviour::kClassID, nullptr);
    // Created straight from the class and then linked by hand, which gives a Runner whose engine
    // object is of another type. Attach could not produce this mismatch.
    Ref<Runner> stray(static_cast<Runner*>(Aotrun::CreateInstance(Runner::GetClass())));
    ConnectScriptingWrapper(stray.Get(), plain);
    EXPECT_EQ(ApiTest::RaisedMessage([&] { stray->StartCoroutine(stray->Forever()); }),
              "ArgumentException: Coroutines can only be started from a ScriptBehaviour");
    EXPECT_EQ(ApiTest::RaisedMessage([&] { stray->StartCoroutine("Forever"_s); }),
              "ArgumentException: Coroutines can only be started from a ScriptBehaviour");
    EXPECT_EQ(ApiTest::RaisedMessage([&] { stray->StopCoroutine(stray->Forever()); }),
              "ArgumentException: Coroutines can only be stopped on a ScriptBehaviour");
    // Also shows that calling Forever() merely creates the enumerator: its body has not run, or
    // "forever 1" would be here.
    EXPECT_TRUE(TakeTrace().empty());
}

// Each case boxes one value, calls the method by name and compares both the trace and the log.
TEST_F(ScriptBehaviourTest, CallsByMethodConvertTheirOneArgument)
{
    struct Case
    {
        const char* method;
        Ref<System::Object> argument;
        const char* called; // the trace line, or null when nothing is called
        const char* logged; // a text the log must hold, or null
    };
    // Numbers convert between the numeric types, and conversion to an integer cuts towards zero:
    // -2.7 becomes -2, not -3. Ping takes no parameter, so its surplus argument is dropped without
    // a log entry. A null argument counts as no argument, so TakeFloat is not called.
    const Case cases[] = {
        {"TakeFloat", BoxValue(int32_t{3}), "K.TakeFloat 3", nullptr},
        {"TakeFloat", BoxValue(2.9), "K.TakeFloat 2.9", nullptr},
        {"TakeInt", BoxValue(-2.7f), "K.TakeInt -2", nullptr},
        {"TakeInt", BoxValue(-2.7), "K.TakeInt -2", nullptr},
        {"TakeDouble", BoxValue(int32_t{4}), "K.TakeDouble 4", nullptr},
        {"TakeText", "hi"_s, "K.TakeText hi", nullptr},
        {"Ping", BoxValue(int32_t{1}), "K.Ping", nullptr},
        {"TakeFloat", nullptr, nullptr,
         "Failed to call function TakeFloat of class Callee\n"
         "Calling function TakeFloat with no parameters but the function requires 1."},
        // Late-bound fallback: the class library's binder does not turn a number into text.
        {"TakeText", BoxValue(int32_t{5}), nullptr, "MissingMethodException"},
    };
    Kelto::GameObject& k = MakeObject("K");
    ScriptBehaviour& behaviour = Attach<Callee>(k);
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.method);
        TakeTrace();
        ConsoleCapture console;
        // The result is null in every case, whether the call succeeds or fails, because no method
        // in the table returns a coroutine.
        EXPECT_EQ(behaviour.CallMethodOrCoroutine(behaviour.FindMethod(test.method), test.argument.Get()), nullptr);
        // A case without an expected line must leave the trace empty, so a refused call cannot
        // have reached the method.
        EXPECT_EQ(TakeTrace(), test.called ? Lines{test.called} : Lines{});
        if (test.logged)
            EXPECT_TRUE(console.Contains(test.logged)) << console.Text();
        else
            EXPECT_EQ(console.WriteCount(), 0u) << console.Text();
    }
    // A name the class does not have finds nothing and calls nothing.
    EXPECT_TRUE(behaviour.FindMethod("Missing").IsNull());
    // An unknown name is reported through the return value and raises nothing.
    EXPECT_FALSE(CallScriptMethodByName(behaviour, "Missing"));
}

TEST_F(ScriptBehaviourTest, EngineMessagesReachScriptsAsTheirOptionsSay)
{
    Kelto::GameObject& m = MakeObject("M");
    ScriptBehaviour& behaviour = Attach<Callee>(m);
    // The mask is 18, the sum of the two bits. OnControllerColliderHit adds no bit to it, although
    // the class declares that method.
    EXPECT_EQ(behaviour.GetSupportedMessages(), 2u | 16u); // OnCollisionEnter, OnWillRenderObject

    behaviour.SetEnabled(false);
    MessageData collision{kMessageParameterCollision, 0, nullptr};
    MessageData none;
    // The behaviour is disabled here and still receives the collision message; the render message
    // sent next is held back until it is enabled again.
    SendMessageToObject(behaviour, kOnCollisionEnter, collision);
    SendMessageToObject(behaviour, kOnWillRenderObject, none); // not for disabled behaviours
    behaviour.SetEnabled(true);
    SendMessageToObject(behaviour, kOnWillRenderObject, none);
    EXPECT_EQ(TakeTrace(), (Lines{"M.OnCollisionEnter", "M.OnWillRenderObject"}));

    ConsoleCapture console;
    // A valid managed object, but not the Transform that the method declares. The type is compared
    // before the call, so the mismatch is logged and the method does not run.
    MessageData unrelated{kMessageParameterScriptObject, 0, Aotrun::New<Marker>().Get()};
    SendMessageToObject(behaviour, kOnControllerColliderHit, unrelated);
    EXPECT_TRUE(TakeTrace().empty());
    EXPECT_EQ(console.Count("OnControllerColliderHit couldn't be called because the expected parameter Transform "
                            "doesn't match Marker."),
              1);
}

TEST_F(ScriptBehaviourTest, DestroyingAgainFromOnDestroyIsRefusedOnce)
{
    Kelto::GameObject& d = MakeObject("D");
    ScriptBehaviour& behaviour = Attach<DestroyAgain>(d);
    // Read before the destroy, since the reference is invalid afterwards.
    const int32_t instanceID = behaviour.GetInstanceID();
    TakeTrace();
    ConsoleCapture console;
    // Calls OnDestroy, which asks for the destruction of the same component again while the first
    // request is still running.
    Kelto::DestroyObjectChecked(&behaviour, false);
    EXPECT_EQ(Object::FindByInstanceID(instanceID), nullptr);
    // A single OnDestroy shows that the nested request did not start another round of messages.
    EXPECT_EQ(TakeTrace(), (Lines{"D.OnDisable", "D.OnDestroy"}));
    // The immediate destroy refuses the second request before the behaviour
    // is asked again.
    EXPECT_EQ(console.Count("Destroying object multiple times. Don't use DestroyImmediate on the same object in "
                            "OnDisable or OnDestroy."),
              1)
        << console.Text();
}

TEST_F(ScriptBehaviourTest, AnimatedEnabledCurveSwitchesOutsideTheBandAroundZero)
{
    int32_t customType = 0;
    IAnimationBinding* binding = GetCustomAnimationBinding(ClassID::ScriptBehaviour, &customType);
    ASSERT_NE(binding, nullptr);
    EXPECT_EQ(customType, kScriptBehaviourEnabledBindingType);
    GenericBinding generic;
    // The binding accepts "m_Enabled" with the flag false; the same name with the flag true, or
    // another property name, is refused.
    EXPECT_TRUE(binding->MakeBinding("m_Enabled", false, generic));
    EXPECT_FALSE(binding->MakeBinding("m_Enabled", true, generic));
    EXPECT_FALSE(binding->MakeBinding("m_Script", false, generic));

    Kelto::GameObject& e = MakeObject("E");
    ScriptBehaviour& behaviour = Attach<Lifecycle>(e);
    BoundCurve bound;
    bound.targetObject = &behaviour;
    // The returned type tells that the curve drives a boolean, although its values are written and
    // read as floats.
    EXPECT_EQ(binding->BindToTarget(behaviour, generic, bound), kMessageParameterBool);
    TakeTrace();
    const struct
    {
        float value;
        bool enabled;
    } curve[] = {{0.0005f, false}, {0.002f, true}, {-0.0005f, false}, {-1.0f, true}, {1.0f, true}};
    // What counts is the distance from zero: 0.0005 and -0.0005 switch off, while 0.002 and -1
    // switch on. The edge of the band therefore lies somewhere between 0.0005 and 0.002.
    for (const auto& key : curve)
    {
        binding->WriteFloat(bound, key.value);
        EXPECT_EQ(behaviour.GetEnabled(), key.enabled) << key.value;
        // Reading gives the switch's state as 1 or 0, not the value written; after -1 it returns
        // 1.
        EXPECT_EQ(binding->ReadFloat(bound), key.enabled ? 1.0f : 0.0f);
    }
    // Five keys give four messages, because the last one writes 1 to a behaviour that -1 had
    // already enabled, and an unchanged state sends nothing.
    EXPECT_EQ(TakeTrace(), (Lines{"E.OnDisable", "E.OnEnable", "E.OnDisable", "E.OnEnable"}));
}
