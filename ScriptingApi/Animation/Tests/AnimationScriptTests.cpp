// The animation API as scripts use it: the edge cases of the calls as one
// table, animation events reaching C++ script behaviours with each kind of
// argument, and a fighter that walks, cross-fades to an attack and queues
// its idle through the player loop on a virtual clock.
#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/ClassBuilder.h"
#include "ScriptingApi/Animation/Animation.h"
#include "ScriptingApi/Animation/Animator.h"
#include "ScriptingApi/Animation/Tests/AnimationScriptEngine.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/KeltoException.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/KeltoEngineImage.h"
#include "ScriptingApi/Testing/TestEngineManagers.h"

#include "Runtime/Scripting/AnimationBindings/AnimationBindings.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClassList.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Testing/AnimationTestSupport.h"

#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerSettings.h"

#include "Runtime/Animation/Binding/AnimationBindingCache.h"

#include "Runtime/Scripting/AotrunManager.h"
#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptingClasses.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include "Runtime/Managers/InputManager.h"
#include "Runtime/Managers/PlayerManagerClasses.h"
#include "Runtime/Managers/PlayerServices.h"
#include "Runtime/Managers/TimeManager.h"

#include "Runtime/Serialization/BuildSettings.h"
#include "Runtime/Serialization/FormerFieldNames.h"
#include "Runtime/Serialization/SerializationClassList.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageHandlerTable.h"
#include "Runtime/Objects/ObjectsStartup.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Time/VirtualClock.h"
#include "Runtime/Core/Utilities/InitCleanup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>

using namespace Aotrun;

namespace AnimationScripts
{
// Shared by the handlers, which append in call order, and the tests, which compare the whole
// vector. One extra or missing line fails a test, so a handler should record exactly once per
// call.
std::vector<std::string> s_Trace;

void Record(const std::string& line) { s_Trace.push_back(line); }

// A null string prints as "null" and an empty one as nothing, so expected texts can tell the two
// apart.
std::string Text(const Ref<System::String>& text) { return text ? text->ToUtf8() : std::string("null"); }

// Handlers of every argument kind; each writes what reached it.
class Listener : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(Listener, KeltoEngine::ScriptBehaviour)
    KELTO_FIELD(public, Ref<KeltoEngine::AnimationEvent>, kept, NonSerialized);

    // The parameter type decides which part of the event a handler gets. The test's events carry
    // the same values, float 2.5, int 4 and text "hi", so the recorded line shows which one was
    // picked.
    KELTO_METHOD(public, void, Step, ());
    KELTO_METHOD(public, void, Hit, (float amount));
    KELTO_METHOD(public, void, Count, (int32_t count));
    KELTO_METHOD(public, void, Say, (Ref<System::String> text));
    // The enum is filled from the event's int, so the shared 4 arrives here as mode 4.
    KELTO_METHOD(public, void, Mode, (KeltoEngine::WrapMode mode));
    KELTO_METHOD(public, void, Target, (Ref<KeltoEngine::GameObject> target));
    KELTO_METHOD(public, void, Full, (Ref<KeltoEngine::AnimationEvent> event));
    // Fits no kind of event argument: the event test expects the call to be refused with one log
    // message and this body not to run.
    KELTO_METHOD(public, void, Two, (float a, int32_t b));
};

// Walks, cross-fades to the attack after half a second and queues its idle;
// writes every event its clips fire.
class Fighter : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(Fighter, KeltoEngine::ScriptBehaviour)
    KELTO_FIELD(private, bool, attacked);

    KELTO_METHOD(public, void, Footstep, (Ref<KeltoEngine::AnimationEvent> event));
    KELTO_METHOD(public, void, Strike, (Ref<KeltoEngine::AnimationEvent> event));
    KELTO_METHOD(public, void, Breathe, (Ref<KeltoEngine::AnimationEvent> event));

private:
    // No test calls Start or Update directly. They run from the player loop while the fighter test
    // steps its frames.
    void Start();
    void Update();
    Ref<KeltoEngine::Animation> Body();
    void Note(const char* what, Ref<KeltoEngine::AnimationEvent> event);
};

// Fields clips animate: a float, a bool, a struct's float and a reference.
class Tuned : public KeltoEngine::ScriptBehaviour
{
    // Curves and bindings find these fields by name, as in "speed", "lit", "offset.y" and
    // "target", so renaming one here means changing the strings in ClipsDriveScriptFields too.
    KELTO_MANAGED_CLASS(Tuned, KeltoEngine::ScriptBehaviour)
    KELTO_FIELD(public, float, speed);
    KELTO_FIELD(public, bool, lit);
    KELTO_FIELD(public, KeltoEngine::Vector3, offset);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, target);
};
// The field test puts this class on the object while its curves name the script of Tuned, which
// shows that a base class's fields are reached through a derived instance.
class TunedMore : public Tuned
{
    KELTO_MANAGED_CLASS(TunedMore, Tuned)
    KELTO_FIELD(public, float, extra);
};

void Listener::Step() { Record("Step"); }
// std::to_string gives six decimals, "2.500000", and the first four characters leave "2.50".
void Listener::Hit(float amount) { Record("Hit " + std::to_string(amount).substr(0, 4)); }
void Listener::Count(int32_t count) { Record("Count " + std::to_string(count)); }
void Listener::Say(Ref<System::String> text) { Record("Say " + Text(text)); }
void Listener::Mode(KeltoEngine::WrapMode mode) { Record("Mode " + std::to_string(int32_t(mode))); }
void Listener::Target(Ref<KeltoEngine::GameObject> target)
{
    // The test's events set no object reference, so null is the normal case here and has to be
    // caught before the name is read.
    Record("Target " + (target ? Text(target->get_name()) : std::string("null")));
}
void Listener::Full(Ref<KeltoEngine::AnimationEvent> event)
{
    // Keeps the event beyond the call on purpose. The test later reads it through this field to
    // show that the wrapper no longer works once the handler has returned.
    kept = event;
    Record("Full " + Text(event->get_functionName()) + " at " + std::to_string(event->get_time()).substr(0, 4) +
           " state " + Text(event->get_animationState()->get_name()));
}
// Records a line although it is expected not to run: if the call were ever let through, "Two"
// would appear in the trace and fail the comparison.
void Listener::Two(float, int32_t) { Record("Two"); }

Ref<KeltoEngine::Animation> Fighter::Body()
{
    // Looks the component up by class name on each call, so the script holds no reference that
    // could outlive it.
    return As<KeltoEngine::Animation>(GetComponent("Animation"_s));
}
void Fighter::Start() { Body()->Play("walk"_s); }
void Fighter::Update()
{
    // Compares game time and not a frame count, so the attack starts in the first frame at or past
    // 0.5 s whatever the step.
    if (attacked || KeltoEngine::Time::get_time() < 0.5f)
        return;
    // Set before the fades are requested, and never cleared here. Without it, each later frame
    // would cross-fade to the attack again and queue another idle.
    attacked = true;
    Body()->CrossFade("attack"_s, 0.25f);
    // AfterOthers makes the idle wait instead of starting in this frame. It plays as a clone,
    // which is why the trace names "idle - Queued Clone".
    Body()->CrossFadeQueued("idle"_s, 0.25f, KeltoEngine::QueueMode::AfterOthers);
}
void Fighter::Note(const char* what, Ref<KeltoEngine::AnimationEvent> event)
{
    char line[128];
    // Three decimals are enough to tell frames of 0.0125 s apart. snprintf cuts a long state name
    // to fit the buffer and still ends the string.
    std::snprintf(line, sizeof(line), "%.3f %s %s", double(KeltoEngine::Time::get_time()), what,
                  Text(event->get_animationState()->get_name()).c_str());
    Record(line);
}
void Fighter::Footstep(Ref<KeltoEngine::AnimationEvent> event) { Note("Footstep", event); }
void Fighter::Strike(Ref<KeltoEngine::AnimationEvent> event) { Note("Strike", event); }
void Fighter::Breathe(Ref<KeltoEngine::AnimationEvent> event) { Note("Breathe", event); }
} // namespace AnimationScripts

// The image name has to be the one StartAnimationScriptEngine adds. The script namespace is empty,
// so the C++ namespace AnimationScripts is no part of the script's name, and log messages say
// "class Listener".
KELTO_REGISTER_CLASS(AnimationScripts::Listener, "Assembly-CSharp", "", "Listener") {}
KELTO_REGISTER_CLASS(AnimationScripts::Fighter, "Assembly-CSharp", "", "Fighter") {}
KELTO_REGISTER_CLASS(AnimationScripts::Tuned, "Assembly-CSharp", "", "Tuned") {}
KELTO_REGISTER_CLASS(AnimationScripts::TunedMore, "Assembly-CSharp", "", "TunedMore") {}

namespace
{
using AnimationScripts::s_Trace;
using Kelto::GameObject;

// One clock for the whole program: the environment installs it and Frame moves it forward. It is
// not rewound between tests; the fixture resets the time manager's clocks instead.
VirtualClock s_Clock;

// Starts the engine once, before the first test, because the engine is built for a single start
// per program. Tests therefore share its runtime and managers, and the fixture has to clear what
// each test leaves behind.
class AnimationScriptEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The lambda calls GetClass for its effect and drops the results. A new script class needs
        // a line here as well as its KELTO_REGISTER_CLASS.
        StartAnimationScriptEngine(s_Clock, nullptr, [] {
            AnimationScripts::Listener::GetClass();
            AnimationScripts::Fighter::GetClass();
            AnimationScripts::Tuned::GetClass();
            AnimationScripts::TunedMore::GetClass();
        });
    }
};

::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new AnimationScriptEnvironment);

// Runs the body and turns the outcome into text, so that errors can be compared like any other
// result. A managed exception becomes its class name without namespace and its message, such as
// "KeltoException: Animation State out of bounds!"; a normal return becomes "nothing". Other C++
// exceptions pass through to the test framework.
template<class Body>
std::string Raised(Body&& body)
{
    try
    {
        body();
    }
    catch (const ManagedException& raised)
    {
        return std::string(raised.Get()->GetRtClass()->name) + ": " + raised.Get()->get_Message()->ToUtf8();
    }
    return "nothing";
}

// Gives each test an empty trace, normal time scale and reset clocks, then destroys its game
// objects afterwards. The engine itself stays up between tests, so anything a test changes
// elsewhere has to be undone by that test.
class AnimationScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Trace.clear();
        GetTimeManager()->SetTimeScale(1);
        GetTimeManager()->ResetClocks();
    }
    void TearDown() override
    {
        // Script-made events and curves free their records when finalized.
        ScriptingGCCollect();
        // Follows the collection, which is what finds the unreachable wrappers whose finalizers
        // are then waiting to run.
        RunPendingScriptingFinalizers();
        std::vector<int32_t> roots;
        // Only IDs are gathered during the walk. Destroying objects inside ForEach would change
        // the map while it is being iterated.
        GetInstanceIDMap()->ForEach([&](int32_t instanceID, Object* object) {
            if (object->GetClassID() == ClassID::GameObject)
                roots.push_back(instanceID);
        });
        // Each ID is looked up again, because destroying an earlier object may already have
        // removed this one. Objects with a parent are skipped and left to go with their root.
        for (int32_t instanceID : roots)
            if (auto* gameObject = static_cast<GameObject*>(Object::FindByInstanceID(instanceID)))
                if (!gameObject->GetTransform() || !gameObject->GetTransform()->GetParent())
                    Kelto::DestroyObjectChecked(gameObject, false);
    }

    static AnimationClip* NewClip(const char* name, int32_t wrapMode, float length, bool turn = false)
    {
        return NewLegacyTestClip(name, wrapMode, length, "", turn);
    }
    // Appends an event at the given time in seconds. The float and int are the same for each
    // event, so a handler's record depends on its parameter type and not on how the event was
    // made.
    static void AddEvent(AnimationClip& clip, float time, const char* name, const char* data = "")
    {
        AnimationEvent event;
        event.time = time;
        event.functionName = name;
        event.data = data;
        event.floatParameter = 2.5f;
        event.intParameter = 4;
        clip.GetEvents().push_back(event);
        // The event list has just been changed behind the clip's back, so the clip is awakened
        // again, as ClipsDriveScriptFields does after adding its curves.
        clip.AwakeAfterLoad(kAwakePlain);
    }
    static GameObject& NewAnimated(const char* name, const std::vector<AnimationClip*>& clips)
    {
        return *NewLegacyTestAnimation(name, clips)->GetGameObjectPtr();
    }
    // Moves the clock first and then runs one loop, so the loop sees the new time. Calling
    // PlayerLoop alone would give a frame in which no time has passed.
    static void Frame(double seconds)
    {
        s_Clock.Advance(seconds);
        PlayerLoop();
    }
};

// Rows run in table order on one shared animation and build on each other. Play() without a
// default clip, for one, has to come before the row that sets a default; check such ties before
// moving or inserting a row.
TEST_F(AnimationScriptTest, CallEdgeCases)
{
    GameObject& runner = NewAnimated("Runner", {NewClip("run", kWrapOnce, 1.0f), NewClip("jump", kWrapOnce, 1.0f),
                                                NewClip("still", kWrapLoop, 0.0f)});
    Ref<KeltoEngine::Animation> animation = WrapForScripts<KeltoEngine::Animation>(runner.QueryComponent<::Animation>());
    ::Animation& native = *runner.QueryComponent<::Animation>();
    // Each case is a function that returns text, so building the table runs nothing and very
    // different results share one comparison. The what string names the row when it fails.
    struct Row
    {
        const char* what;
        std::function<std::string()> run;
        std::string expected;
    };
    const Row rows[] = {
        {"state index -1", [&] { return Raised([&] { animation->GetStateAtIndex(-1); }); },
         "KeltoException: Animation State out of bounds!"},
        {"state index count", [&] { return Raised([&] { animation->GetStateAtIndex(animation->GetStateCount()); }); },
         "KeltoException: Animation State out of bounds!"},
        {"enumeration in clip order, Current before MoveNext raises",
         [&] {
             Ref<System::Collections::IEnumerator> states = animation->GetEnumerator();
             // The enumerator starts before the first state, so Current raises here. The text
             // becomes the head of the result, and the loop then shows that the failed read did
             // not spoil the enumeration.
             std::string names = Raised([&] { states->get_Current(); });
             while (states->MoveNext())
                 names += " " + AnimationScripts::Text(Cast<KeltoEngine::AnimationState>(states->get_Current())->get_name());
             return names;
         },
         "KeltoException: Animation State out of bounds! run jump still"},
        {"GetState twice gives one wrapper",
         [&] { return std::to_string(animation->GetState("run"_s).Get() == animation->get_Item("run"_s).Get()); },
         "1"},
        {"unknown state", [&] { return std::to_string(animation->GetState("swim"_s).Get() == nullptr); }, "1"},
        {"Play of a missing name still answers true",
         [&] {
             ConsoleCapture log;
             // The log is captured from before this call, as the row needs both halves: an answer
             // of true and a message that the clip could not be played.
             const bool played = animation->Play("missing"_s);
             return std::to_string(played) + " " + std::to_string(log.Contains("missing could not be played"));
         },
         "1 1"},
        {"Play() without a default clip answers false silently",
         [&] {
             ConsoleCapture log;
             return std::to_string(animation->Play()) + " " + std::to_string(log.WriteCount());
         },
         "0 0"},
        {"CrossFade(name) fades over 0.3 s",
         [&] {
             animation->CrossFade("jump"_s);
             // Read from the native state straight after the call, with no frame in between: the
             // fade is under way towards weight 1 and the state already counts as playing.
             const AnimationState& jump = *native.FindState("jump");
             char text[64];
             std::snprintf(text, sizeof(text), "%d %.4f", int(jump.IsFading()), double(jump.GetFadeTarget()));
             return std::string(text) + " " + std::to_string(animation->IsPlaying("jump"_s));
         },
         "1 1.0000 1"},
        {"a fade of 0.001 switches at once",
         [&] {
             animation->CrossFade("run"_s, 0.001f);
             // No update has run since the call, so a weight of 1 without fading means that the
             // switch happened inside CrossFade itself.
             return std::to_string(native.FindState("run")->IsFading()) + " " +
                    std::to_string(native.FindState("run")->GetWeight());
         },
         "0 1.000000"},
        {"a queued clone's wrapper raises GetRef once the clone is gone",
         [&] {
             Ref<KeltoEngine::AnimationState> clone =
                 animation->CrossFadeQueued("run"_s, 0.0f, KeltoEngine::QueueMode::Immediately);
             // The name has to be read while the clone still exists; after the update below, the
             // wrapper raises on use.
             const std::string name = AnimationScripts::Text(clone->get_name());
             animation->Stop(); // a playing clone that stops goes in the next update
             // Updates at the current time without moving the clock. Stop leaves the clone in
             // place, and this pass removes it, after which the managed wrapper outlives its
             // native state.
             native.UpdateAnimation(GetTimeManager()->GetCurTime());
             return name + " | " + Raised([&] { clone->get_time(); });
         },
         "run - Queued Clone | NullReferenceException: GetRef"},
        {"normalized time of an empty clip is the division's result",
         [&] {
             const float t = animation->GetState("still"_s)->get_normalizedTime();
             return std::string(std::isnan(t) || std::isinf(t) ? "not finite" : "finite");
         },
         "not finite"},
        {"clip length",
         [&] { return std::to_string(animation->GetState("jump"_s)->get_clip()->get_length()).substr(0, 4); }, "1.00"},
        {"default clip set and read back",
         [&] {
             animation->set_clip(animation->GetState("jump"_s)->get_clip());
             // The same call answered false in an earlier row; now that a default clip is set, it
             // answers true.
             const bool played = animation->Play();
             return AnimationScripts::Text(animation->get_clip()->get_name()) + " " + std::to_string(played);
         },
         "jump 1"},
        {"a new event reads zero and empty",
         [&] {
             Ref<KeltoEngine::AnimationEvent> event = New<KeltoEngine::AnimationEvent>();
             return std::to_string(event->get_time()) + " [" + AnimationScripts::Text(event->get_functionName()) +
                    "] " + std::to_string(event->get_animationState().Get() == nullptr) + " " +
                    std::to_string(event->m_Source);
         },
         "0.000000 [] 1 1"},
        {"event fields round trip; data and stringParameter are one field",
         [&] {
             Ref<KeltoEngine::AnimationEvent> event = New<KeltoEngine::AnimationEvent>();
             // Written through stringParameter and read back through get_data below, which works
             // because the two share one field.
             event->set_stringParameter("hello"_s);
             event->set_intParameter(7);
             event->set_objectReferenceParameter(animation->get_gameObject());
             return AnimationScripts::Text(event->get_data()) + " " + std::to_string(event->get_intParameter()) + " " +
                    AnimationScripts::Text(As<KeltoEngine::GameObject>(event->get_objectReferenceParameter())->get_name());
         },
         "hello 7 Runner"},
        {"destroying an event twice, then using it",
         [&] {
             Ref<KeltoEngine::AnimationEvent> event = New<KeltoEngine::AnimationEvent>();
             event->Destroy();
             // Stands outside Raised, so an exception from the second Destroy would escape the
             // row. Only the later use is expected to raise.
             event->Destroy();
             return Raised([&] { event->get_time(); });
         },
         "NullReferenceException: Animation Event is out of scope"},
        {"curve keys at 2, 0, 1 are held as 0, 1, 2",
         [&] {
             Ref<Array<KeltoEngine::Keyframe>> keys = Array<KeltoEngine::Keyframe>::New(3);
             const float times[] = {2, 0, 1};
             for (int i = 0; i < 3; ++i)
             {
                 KeltoEngine::Keyframe key{};
                 // The value is the position in the input, so the keys are (2, 0), (0, 1) and (1,
                 // 2), out of time order on purpose.
                 key.ctor(times[i], float(i));
                 keys[i] = key;
             }
             Ref<KeltoEngine::AnimationCurve> curve = New<KeltoEngine::AnimationCurve>(keys);
             // Names the curve behind the wrapper and hides the outer native, which is the
             // animation. Reading the keys here checks the stored order and not a script-side
             // copy.
             const auto& native = *static_cast<::AnimationCurve*>(curve->m_Ptr);
             std::string order;
             for (int i = 0; i < native.GetKeyCount(); ++i)
                 order += std::to_string(int(native.GetKey(i).time));
             return order;
         },
         "012"},
        {"the animator's calls are not among the legacy animation's",
         [&] { return Raised([&] { KeltoEngine::Animator::StringToHash("run"_s); }).substr(0, 23); },
         "MissingMethodException:"},
    };
    // EXPECT_EQ lets the later rows run after a failure. The last row keeps 23 characters, exactly
    // "MissingMethodException:", so the rest of that message may change freely.
    for (const Row& row : rows)
        EXPECT_EQ(row.run(), row.expected) << row.what;
}

TEST_F(AnimationScriptTest, EveryInternalCallIsRegisteredOnceAndResolvesFromItsClass)
{
    const std::vector<const char*>& names = GetAnimationInternalCallNames();
    // Adding or removing an internal call means changing this count. The set below drops
    // duplicates, so its size equals the list's only when no name is registered twice.
    EXPECT_EQ(names.size(), 43u);
    std::set<std::string> unique(names.begin(), names.end());
    EXPECT_EQ(unique.size(), names.size());

    // Every call site once: a signature that differs from the registered
    // function would raise MissingMethodException here.
    GameObject& native = NewAnimated("Caller", {NewClip("idle", kWrapLoop, 2.0f)});
    Ref<KeltoEngine::Animation> animation = WrapForScripts<KeltoEngine::Animation>(native.QueryComponent<::Animation>());
    // One Raised surrounds the whole sequence: the first exception ends it and its text shows up
    // in the final comparison. Failed EXPECT checks inside do not throw, so the calls after them
    // still run.
    const std::string raised = Raised([&] {
        animation->set_wrapMode(KeltoEngine::WrapMode::Loop);
        // A null reference clears the default clip, which is why get_clip is empty and
        // PlayDefaultAnimation answers false just below.
        animation->set_clip(Ref<KeltoEngine::AnimationClip>());
        EXPECT_FALSE(animation->get_clip());
        EXPECT_FALSE(animation->PlayDefaultAnimation(KeltoEngine::PlayMode::StopLayer));
        EXPECT_TRUE(animation->Play("idle"_s, KeltoEngine::PlayMode::StopAllLayers));
        EXPECT_TRUE(animation->get_isPlaying());
        Ref<KeltoEngine::AnimationState> state = animation->GetStateAtIndex(0);
        state->set_wrapMode(KeltoEngine::WrapMode::PingPong);
        state->set_speed(2.0f);
        // 1 s into a 2 s clip gives a normalized time of 0.5. No frame runs in between, so the
        // speed of 2 set above cannot move the time, and exact comparison works.
        state->set_time(1.0f);
        EXPECT_EQ(state->get_time(), 1.0f);
        EXPECT_EQ(state->get_length(), 2.0f);
        EXPECT_EQ(state->get_normalizedTime(), 0.5f);
        EXPECT_EQ(AnimationScripts::Text(state->get_clip()->get_name()), "idle");
        animation->CrossFade("idle"_s, 0.5f, KeltoEngine::PlayMode::StopLayer);
        EXPECT_TRUE(animation->CrossFadeQueued("idle"_s, 0.5f, KeltoEngine::QueueMode::AfterOthers));
        animation->Stop();
        EXPECT_FALSE(animation->get_isPlaying());

        Ref<KeltoEngine::AnimationEvent> event = New<KeltoEngine::AnimationEvent>();
        event->set_data("d"_s);
        event->set_functionName("F"_s);
        event->set_time(0.5f);
        event->set_floatParameter(1.5f);
        event->set_messageOptions(KeltoEngine::SendMessageOptions::DontRequireReceiver);
        // Set as data and read as stringParameter, giving "d", then the function name "F".
        EXPECT_EQ(AnimationScripts::Text(event->get_stringParameter()) + AnimationScripts::Text(event->get_functionName()),
                  "dF");
        // 0.5 + 1.5 is exact in binary floating point, so EXPECT_EQ needs no tolerance.
        EXPECT_EQ(event->get_time() + event->get_floatParameter(), 2.0f);
        EXPECT_EQ(event->get_messageOptions(), KeltoEngine::SendMessageOptions::DontRequireReceiver);
        EXPECT_FALSE(event->get_objectReferenceParameter());
        event->Destroy();
        Ref<KeltoEngine::AnimationCurve> empty = New<KeltoEngine::AnimationCurve>();
        // A curve made without keys still has a native curve behind m_Ptr; it just holds none.
        EXPECT_EQ(static_cast<::AnimationCurve*>(empty->m_Ptr)->GetKeyCount(), 0);
    });
    EXPECT_EQ(raised, "nothing");
}

TEST_F(AnimationScriptTest, EventsReachScriptBehavioursWithTheirArgument)
{
    AnimationClip* clip = NewClip("wave", kWrapOnce, 1.0f);
    const char* names[] = {"Step", "Hit", "Count", "Say", "Mode", "Target", "Full", "Two", "Nobody"};
    // The bound has to match the nine names. Events land at 0.1, 0.2 and so on up to 0.9 s, one
    // per handler, so the trace order follows the name order.
    for (int i = 0; i < 9; ++i)
        AddEvent(*clip, 0.1f * float(i + 1), names[i], "hi");
    GameObject& dancer = NewAnimated("Dancer", {clip});
    Ref<AnimationScripts::Listener> listener = AddScriptComponent<AnimationScripts::Listener>(dancer);
    Ref<KeltoEngine::Animation> animation = WrapForScripts<KeltoEngine::Animation>(dancer.QueryComponent<::Animation>());
    Frame(0.02);
    animation->Play("wave"_s);
    ConsoleCapture log;
    // Twelve steps of 0.1 s make 1.2 s, enough to pass the last event at 0.9 s and the end of the
    // 1 s clip, which plays once.
    for (int i = 0; i < 12; ++i)
        Frame(0.1);
    // "Full" comes from the seventh event, hence 0.70. Two and Nobody leave no line: the first is
    // refused for its signature, and no handler exists for the second.
    EXPECT_EQ(s_Trace, (std::vector<std::string>{"Step", "Hit 2.50", "Count 4", "Say hi", "Mode 4", "Target null",
                                                 "Full Full at 0.70 state wave"}));
    EXPECT_EQ(log.Count("Failed to call AnimationEvent Two of class Listener."), 1);
    // The lent event is unbound once its handler returned.
    EXPECT_EQ(Raised([&] { listener->kept->get_time(); }), "NullReferenceException: Animation Event is out of scope");
}

TEST_F(AnimationScriptTest, AFighterWalksCrossFadesToItsAttackAndQueuesItsIdle)
{
    // The walk loops every 0.5 s, so its next Footstep would fall due at about 0.75 s, just as the
    // fade that began at about 0.508 s is ending. The exact trace requires that it does not fire.
    AnimationClip* walk = NewClip("walk", kWrapLoop, 0.5f);
    AddEvent(*walk, 0.25f, "Footstep");
    AnimationClip* attack = NewClip("attack", kWrapOnce, 1.0f, true);
    AddEvent(*attack, 0.5f, "Strike");
    AnimationClip* idle = NewClip("idle", kWrapLoop, 1.0f);
    AddEvent(*idle, 0.5f, "Breathe");
    GameObject& fighter = NewAnimated("Fighter", {walk, attack, idle});
    AddScriptComponent<AnimationScripts::Fighter>(fighter);
    // 160 frames of 0.0125 s cover 2 s, long enough for the attack to end and the idle's first
    // Breathe to fire. Other step sizes would shift the times in the expected trace.
    for (int i = 0; i < 160; ++i)
        Frame(0.0125);
    // Each event fires in the first frame at or past its time: the walk's
    // step, the attack's strike half a second into the cross-fade, and the
    // breath of the idle clone that started 0.25 s before the attack ended.
    EXPECT_EQ(s_Trace, (std::vector<std::string>{"0.257 Footstep walk", "1.008 Strike attack",
                                                 "1.770 Breathe idle - Queued Clone"}));
    ::Animation& animation = *fighter.QueryComponent<::Animation>();
    // What plays is the queued clone, whose own name differs, yet asking for the original name is
    // expected to answer true.
    EXPECT_TRUE(animation.IsPlaying("idle"));
    EXPECT_FALSE(animation.IsPlaying("attack"));
}

// A clip's curves on a script's fields reach the behaviour running that
// script or a class derived from it, and nothing else on the object.
TEST_F(AnimationScriptTest, ClipsDriveScriptFields)
{
    using AnimationScripts::Tuned;
    using AnimationScripts::TunedMore;
    // The asset stands for Tuned, while the component added below is a TunedMore. The curves must
    // match through the base class.
    ScriptAsset* script = CreateScriptAssetForClass(Tuned::GetClass());
    AnimationClip* clip = NewClip("tune", kWrapLoop, 1.0f);
    const auto addCurve = [&](const char* attribute, float from, float to) {
        FloatCurve curve;
        curve.attribute = attribute;
        curve.classID = ClassID::ScriptBehaviour;
        curve.script = ScriptAssetPPtr(script->GetInstanceID());
        // Both keys have the slope to - from over a span of 1 s, so the curve is a straight line
        // and its value at time t is from + t * (to - from).
        const KeyframeTpl<float> keys[] = {{0.0f, from, to - from, to - from}, {1.0f, to, to - from, to - from}};
        curve.curve.Assign(keys, keys + 2);
        clip->GetFloatCurves().push_back(curve);
    };
    addCurve("speed", 0.0f, 2.0f);
    addCurve("lit", 0.0f, 1.0f);
    addCurve("offset.y", 10.0f, 20.0f);
    // Names no field of the script. It is here to show that an unmatched curve does not stop the
    // others from being applied.
    addCurve("missing", 0.0f, 1.0f);
    clip->AwakeAfterLoad(kAwakePlain);

    GameObject& tuned = NewAnimated("Tuned", {clip});
    Ref<AnimationScripts::Listener> other = AddScriptComponent<AnimationScripts::Listener>(tuned);
    Ref<TunedMore> more = AddScriptComponent<TunedMore>(tuned);
    ::Animation& animation = *tuned.QueryComponent<::Animation>();
    animation.Play("tune", ::Animation::kStopLayer);
    // Updates the component directly, 0.75 s after Play, without a player loop. At that point
    // speed is 0.75 * 2 = 1.5, lit is 0.75 and reads as true, and offset.y is 10 + 0.75 * 10 =
    // 17.5.
    animation.UpdateAnimation(GetTimeManager()->GetCurTime() + 0.75);
    EXPECT_FLOAT_EQ(more->speed, 1.5f);
    EXPECT_TRUE(more->lit);
    EXPECT_FLOAT_EQ(more->offset.y, 17.5f);
    // The curve drives one component of the struct, so its neighbour has to keep its initial 0.
    EXPECT_FLOAT_EQ(more->offset.x, 0.0f);
    EXPECT_EQ(other->kept.Get(), nullptr);

    // The Animator's path: a reference field, bound and written by instance ID.
    AnimationBindingCache& cache = *GetAnimationBindingCache();
    GenericBinding binding;
    // The field is identified by the CRC-32 of its name and not by text, so the spelling has to
    // match the member exactly.
    binding.attribute = Crc32("target");
    binding.script = PPtr<Object>(script->GetInstanceID());
    binding.classID = ClassID::ScriptBehaviour;
    binding.isPPtrCurve = 1;
    BoundCurve bound;
    // A successful bind answers the class ID of what the field refers to, here GameObject, and
    // fills bound for the calls below.
    EXPECT_EQ(cache.BindReference(binding, *tuned.GetTransform(), bound), int32_t(ClassID::GameObject));
    EXPECT_TRUE(SetBoundReference(bound, tuned.GetInstanceID()));
    // The result tells whether the field changed, not whether the write was allowed: the same ID a
    // second time answers false.
    EXPECT_FALSE(SetBoundReference(bound, tuned.GetInstanceID())) << "unchanged";
    // ASSERT and not EXPECT, because the next line dereferences the reference.
    ASSERT_TRUE(more->target);
    EXPECT_EQ(AnimationScripts::Text(more->target->get_name()), "Tuned");
    EXPECT_EQ(GetBoundReference(bound), tuned.GetInstanceID());
    // Instance ID 0 stands for no object, so the field becomes null, and that counts as a change.
    EXPECT_TRUE(SetBoundReference(bound, 0));
    EXPECT_FALSE(more->target);

    // A script the object does not run binds nothing.
    BoundCurve none;
    binding.script = PPtr<Object>(CreateScriptAssetForClass(AnimationScripts::Fighter::GetClass())->GetInstanceID());
    // The object does have a speed field, on its TunedMore, but the binding now names the Fighter
    // script. The expected -1 shows that the script has to match as well as the field name.
    binding.attribute = Crc32("speed");
    binding.isPPtrCurve = 0;
    EXPECT_EQ(cache.BindFloat(binding, *tuned.GetTransform(), none), -1);
}
} // namespace
