// The animator as scripts use it: its internal calls' edge cases as one
// table, and a C++ script behaviour that sets a trigger mid-walk, through
// the player loop on a virtual clock: the controller cross-fades and the
// bound transform and float property follow.
#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/InternalCall.h"
#include "ScriptingApi/Animation/Animator.h"
#include "ScriptingApi/Animation/Tests/AnimationScriptEngine.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/KeltoEngineImage.h"
#include "ScriptingApi/Testing/TestEngineManagers.h"

#include "Runtime/Scripting/AnimationBindings/AnimationBindings.h"
#include "Runtime/Scripting/AnimationBindings/AnimatorInternalCalls.h"

#include "Runtime/Animation/AnimationClassList.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Testing/AnimatorTestAssets.h"

#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerSettings.h"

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

#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Time/VirtualClock.h"
#include "Runtime/Core/Utilities/InitCleanup.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <memory>
#include <set>

using namespace Aotrun;

namespace AnimatorScripts
{
// Walks until half a second has passed, then pulls the trigger once.
class Trainer : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(Trainer, KeltoEngine::ScriptBehaviour)
    KELTO_FIELD(private, bool, pulled);

private:
    void Update();
};

// Runs on each player loop frame, but acts once: it returns early until the scaled game time
// reaches 0.5, then sets the trigger and latches `pulled` so later frames do nothing.
void Trainer::Update()
{
    if (pulled || KeltoEngine::Time::get_time() < 0.5f)
        return;
    // Latched before the call below, so an exception from it would leave the script finished
    // instead of trying again every frame.
    pulled = true;
    // The lookup is by class name on the script's own game object, so Trainer must sit beside an
    // Animator, as it does on the root that NewScene builds.
    As<KeltoEngine::Animator>(GetComponent("Animator"_s))->SetTrigger("Go"_s);
}
} // namespace AnimatorScripts

// Registered in the image of user scripts and with an empty namespace, unlike the interface's own
// classes, which live in the image "KeltoEngine".
KELTO_REGISTER_CLASS(AnimatorScripts::Trainer, "Assembly-CSharp", "", "Trainer") {}

namespace
{
using Kelto::GameObject;

// The engine is started on this clock and the loop test moves it by hand, so frame times don't
// depend on how fast the machine runs.
VirtualClock s_Clock;

// Starts the script engine once for the whole test program; googletest calls SetUp before the
// first test. Since the tests share that engine, the fixture below has to put back the time and
// remove the objects that each of them leaves.
class AnimatorScriptEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The probe component and the Trainer class exist only in the tests, so both are handed to
        // the start-up as callbacks rather than being known to it.
        StartAnimationScriptEngine(s_Clock, &RegisterAnimatedValueProbe, [] { AnimatorScripts::Trainer::GetClass(); });
        RegisterAnimatorInternalCalls();
        // No cameras here: the loop's mouse events would only log.
        GetBuildSettingsPtr()->usesOnMouseEvents = false;
    }
};

::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new AnimatorScriptEnvironment);

// Runs the body and gives the class name of the managed exception it raised, or "nothing" when it
// returned normally, so a table row can compare the outcome as text. C++ exceptions of other types
// are not caught and fail the test.
template<class Body>
std::string Raised(Body&& body)
{
    try
    {
        body();
    }
    catch (const ManagedException& raised)
    {
        return std::string(raised.Get()->GetRtClass()->name);
    }
    return "nothing";
}

// The objects one test works with. The pointers own nothing: the engine holds the objects, and
// TearDown finds and destroys them through the instance ID map, so a Scene must not be used after
// that.
struct Scene
{
    GameObject* root = nullptr;
    GameObject* bone = nullptr;
    ::Animator* animator = nullptr;
    // A component with one float that the controller animates along with the bone, to show that
    // both bindings get the same blend.
    AnimatedValueProbe* value = nullptr;
};

class AnimatorScriptTest : public ::testing::Test
{
protected:
    // Time carries over between tests in the shared engine. Without the reset, a test could begin
    // with the time already past Trainer's half second and never show the walk before the trigger.
    void SetUp() override
    {
        GetTimeManager()->SetTimeScale(1);
        GetTimeManager()->ResetClocks();
    }
    void TearDown() override
    {
        // The IDs are collected first and the objects destroyed afterwards, because destroying
        // inside ForEach would change the map while it is being walked.
        std::vector<int32_t> roots;
        GetInstanceIDMap()->ForEach([&](int32_t instanceID, Object* object) {
            if (object->GetClassID() == ClassID::GameObject)
                roots.push_back(instanceID);
        });
        // Each ID is looked up again, since an earlier round may have destroyed its object too;
        // null is then skipped. Only objects without a parent are destroyed directly: for a scene
        // from NewScene that is Walker, while Bone is left to its parent.
        for (int32_t instanceID : roots)
            if (auto* gameObject = static_cast<GameObject*>(Object::FindByInstanceID(instanceID)))
                if (!gameObject->GetTransform() || !gameObject->GetTransform()->GetParent())
                    Kelto::DestroyObjectChecked(gameObject, false);
    }

    // Builds a root with an Animator and the probe, plus a child for the transform curve to move.
    // The controller is set last, when the bone and the probe that it animates are already in
    // place.
    static Scene NewScene()
    {
        Scene scene;
        scene.root = Kelto::CreateGameObject("Walker", {"Transform", "Animator"});
        scene.bone = Kelto::CreateGameObject("Bone", {"Transform"});
        scene.bone->GetTransform()->SetParent(scene.root->GetTransform(), Transform::kKeepLocalValues);
        scene.value = static_cast<AnimatedValueProbe*>(Kelto::AddComponent(*scene.root, "AnimatedValueProbe", nullptr));
        scene.animator = scene.root->QueryComponent<::Animator>();
        // The probe's class ID goes into the test controller so that its float curve can name the
        // component class it drives.
        scene.animator->SetRuntimeAnimatorController(&NewTwoStateTestController(AnimatedValueProbe::kClassID));
        return scene;
    }
    // The reference value for parameter hashes: zlib's crc32 over the text's bytes, without a
    // terminator, reinterpreted as signed. For "a" the checksum is 0xE8B7BE43, which becomes
    // -390611389.
    static int32_t Crc(const std::string& text)
    {
        return int32_t(crc32(0, reinterpret_cast<const Bytef*>(text.data()), uInt(text.size())));
    }
};

// Runs a table of small scenarios, each reduced to a string and compared with the expected one.
// The rows run in order on the same animator, so a row that sets a trigger must also clear it for
// the rows after it.
TEST_F(AnimatorScriptTest, CallEdgeCases)
{
    Scene scene = NewScene();
    ::Animator& native = *scene.animator;
    native.IsInitialized();
    // The wrapper and `native` stand for the same component: rows act through the wrapper as a
    // script would and check the effect on the native side.
    Ref<KeltoEngine::Animator> animator = WrapForScripts<KeltoEngine::Animator>(&native);
    using ClipCall = System::Object* (*)(int32_t);
    const int32_t go = Crc("Go");
    // `what` labels a failure, `run` performs the calls and returns what it saw as text. The
    // lambdas capture locals by reference, so they may only run inside this test.
    struct Row
    {
        const char* what;
        std::function<std::string()> run;
        std::string expected;
    };
    const Row rows[] = {
        {"StringToHash is zlib's crc32 read as signed",
         [&] {
             std::string mismatches;
             // The accented text has characters of several bytes in UTF-8, so it matches only if
             // the hash is taken over UTF-8 bytes and not over UTF-16 units. Texts that differ are
             // appended, so the failure shows which ones.
             for (const char* text : {"Go", "Base Layer.Run", "Ünïcödé ✓", "a"})
                 if (KeltoEngine::Animator::StringToHash(System::String::New(text)) != Crc(text))
                     mismatches += text;
             return mismatches.empty() ? "equal" : mismatches;
         },
         "equal"},
        {"StringToHash of null and of \"\"",
         [&] {
             return std::to_string(KeltoEngine::Animator::StringToHash(Ref<System::String>())) + " " +
                    std::to_string(KeltoEngine::Animator::StringToHash(""_s));
         },
         "0 0"},
        {"a trigger set by name is the one its hash names, and reset by name",
         [&] {
             // Set by name and read by hash, then set by hash and reset by name: both directions
             // must reach the same parameter. The row ends with the trigger clear.
             animator->SetTrigger("Go"_s);
             std::string trace = native.GetBoolParameter(go) ? "set" : "clear";
             animator->ResetTrigger("Go"_s);
             trace += native.GetBoolParameter(go) ? " set" : " clear";
             native.SetTrigger(go);
             animator->ResetTrigger("Go"_s);
             return trace + (native.GetBoolParameter(go) ? " set" : " clear");
         },
         "set clear clear"},
        {"an unknown name, a float and a curve-driven bool change nothing and say nothing",
         [&] {
             // Counts console writes during the four calls, so that a warning would show up as a
             // number other than 0 in the result.
             ConsoleCapture console;
             const std::string raised = Raised([&] {
                 animator->SetTrigger("Nobody"_s);
                 animator->SetTrigger("Speed"_s);
                 animator->SetTrigger("Driven"_s);
                 animator->ResetTrigger(Ref<System::String>());
             });
             return raised + " " + std::to_string(console.WriteCount()) +
                    (native.GetBoolParameter(Crc("Driven")) ? " driven set" : " driven clear");
         },
         "nothing 0 driven clear"},
        {"the controller's wrapper",
         [&] {
             // Compares instance IDs, not pointers, as one side is a managed wrapper and the other
             // a native object. A null wrapper gives "0" instead of being dereferenced.
             Ref<KeltoEngine::Object> controller = animator->get_runtimeAnimatorController();
             return std::to_string(controller && GetInstanceIDFromScriptingObject(controller.Get()) ==
                                                     native.GetRuntimeAnimatorController()->GetInstanceID());
         },
         "1"},
        {"a clip by instance ID; 0 and unknown IDs give null",
         [&] {
             // This call is fetched by its full managed signature and used through a plain
             // function pointer, so ClipCall has to match that signature exactly.
             ClipCall call = KELTO_ICALL(ClipCall, "KeltoEngine.AnimationInfo::ClipInstanceToScriptingObject(System.Int32)");
             AnimationClip* clip = static_cast<AnimatorController*>(native.GetRuntimeAnimatorController())->GetClipList()[0];
             System::Object* wrapper = call(clip->GetInstanceID());
             return std::to_string(wrapper != nullptr && GetInstanceIDFromScriptingObject(wrapper) == clip->GetInstanceID()) +
                    " " + std::to_string(call(0) == nullptr) + " " + std::to_string(call(123456789) == nullptr);
         },
         "1 1 1"},
        {"a destroyed animator raises on use",
         [&] {
             // Uses a scene of its own, because the other rows need their animator alive. The
             // wrapper is made before the root is destroyed and so outlives its native object;
             // both calls must then raise rather than reach the dead component.
             Scene other = NewScene();
             Ref<KeltoEngine::Animator> gone = WrapForScripts<KeltoEngine::Animator>(other.animator);
             Kelto::DestroyObjectChecked(other.root, false);
             return Raised([&] { gone->SetTrigger("Go"_s); }) + " " +
                    Raised([&] { gone->get_runtimeAnimatorController(); });
         },
         "NullReferenceException NullReferenceException"},
    };
    // EXPECT and not ASSERT, so one failing row doesn't hide the results of the others.
    for (const Row& row : rows)
        EXPECT_EQ(row.run(), row.expected) << row.what;
    const std::vector<const char*>& names = GetAnimatorInternalCallNames();
    // Counting through a set means that a name listed twice can't stand in for a lost one.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 5u);
}

// Plays 16 frames, records the bone and the probe after each, and then sorts the samples by the
// probe's value: 1 is state A, 5 is state B, and anything else is the cross-fade.
TEST_F(AnimatorScriptTest, ScriptTriggerCrossFadesTheBoneAndTheValueThroughThePlayerLoop)
{
    Scene scene = NewScene();
    Ref<AnimatorScripts::Trainer> trainer = AddScriptComponent<AnimatorScripts::Trainer>(*scene.root);
    struct Sample
    {
        float time, x, value;
    };
    std::vector<Sample> samples;
    // Sixteen steps of 0.1 s give about 1.6 s: half a second of walking, a fade of 0.25 s, and
    // enough frames left to see B hold.
    for (int frame = 0; frame < 16; ++frame)
    {
        // The clock moves before the loop runs, so each frame sees a step of 0.1 s, and the sample
        // is taken once the whole frame is done.
        s_Clock.Advance(0.1);
        PlayerLoop();
        samples.push_back({float(GetTimeManager()->GetCurTime()), scene.bone->GetTransform()->GetLocalPosition().x,
                           scene.value->value});
    }
    // Under A the bone follows the clip time (x < 1, value 1); the trigger
    // fades to B over 0.25 s with x and value moving together; then B holds.
    int underA = 0, fading = 0, underB = 0;
    for (const Sample& s : samples)
    {
        if (s.value == 1.0f)
        {
            ++underA;
            EXPECT_LT(s.x, 1.0f) << "at " << s.time;
        }
        else if (s.value == 5.0f)
        {
            ++underB;
            EXPECT_EQ(s.x, 10.0f) << "at " << s.time;
        }
        else
        {
            ++fading;
            // Both are the same mix of A and B: the bone's share of B matches the value's.
            const float k = (s.value - 1.0f) / 4.0f;
            EXPECT_GT(k, 0.0f);
            EXPECT_LT(k, 1.0f);
            // With k as B's share, x is 10k plus (1 - k) times A's position, which lies between 0
            // and 1. A value of 3 gives k = 0.5, so x must lie between 5 and 5.5.
            EXPECT_GT(s.x, 10.0f * k) << "at " << s.time;
            EXPECT_LT(s.x, 10.0f * k + (1.0f - k)) << "at " << s.time;
        }
    }
    // Lower bounds rather than exact counts, as the frame on which the trigger takes effect may
    // shift by one. They also keep the loop above from passing with a phase that never occurred.
    EXPECT_GE(underA, 4);
    EXPECT_GE(fading, 2);
    EXPECT_GE(underB, 4);
    // The counts say nothing about order; this makes sure the walk ends in B.
    EXPECT_EQ(samples.back().x, 10.0f);
}
} // namespace
