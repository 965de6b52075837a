/*
 * Builds one running player with physics and scripting for the whole test program, and gives each
 * test scene-building and frame-stepping helpers on top of it. A global test environment starts
 * the runtime, managers and physics hooks once, in a fixed order, and the fixture then resets only
 * the trace and the time state around each test. A frame advances the virtual clock and runs the
 * player loop, which delivers physics messages to the script behaviours. These turn their
 * arguments into text and append it to one shared trace, which the test takes and compares.
 */
#include "ScriptingApi/Physics/Tests/PhysicsScriptTestFixture.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/ClassBuilder.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/KeltoEngineImage.h"
#include "ScriptingApi/Testing/RootObjects.h"
#include "ScriptingApi/Testing/PlayerEngineStartup.h"
#include "ScriptingApi/Testing/TestEngineManagers.h"

#include "Runtime/Scripting/PhysicsBindings/PhysicsBindings.h"

#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerSettings.h"

#include "Runtime/Scripting/AotrunManager.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptingClasses.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingStartup.h"

#include "Runtime/Physics/PhysicsClassList.h"
#include "Runtime/Physics/Tests/PhysicsTestEngine.h"
#include "Runtime/Physics/PhysicsManager.h"

#include "Runtime/Meshes/MeshesClassList.h"

#include "Runtime/Managers/InputManager.h"
#include "Runtime/Managers/PlayerManagerClasses.h"
#include "Runtime/Managers/PlayerServices.h"
#include "Runtime/Managers/TimeManager.h"

#include "Runtime/Serialization/BuildSettings.h"
#include "Runtime/Serialization/FormerFieldNames.h"
#include "Runtime/Serialization/SerializationClassList.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageHandlerTable.h"
#include "Runtime/Objects/ObjectsStartup.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Time/VirtualClock.h"
#include "Runtime/Core/Utilities/InitCleanup.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace PhysicsScripts
{
namespace
{
// Shared by the script behaviours of every object, so the order of lines is the order of delivery
// across objects.
std::vector<std::string> s_Trace;

// A null component is a normal input: a collision with a floor that has no rigidbody gives "ground
// body null".
std::string NameOf(const Ref<KeltoEngine::Component>& component)
{
    if (!component)
        return "null";
    return component->get_gameObject()->get_name()->ToUtf8();
}

std::string Format(const KeltoEngine::Vector3& v)
{
    // Three floats in %g form need at most 12 characters each, as in "-1.23457e+38", so with
    // brackets, commas and terminator the text takes 41 of the 64 bytes.
    char text[64];
    std::snprintf(text, sizeof(text), "(%g,%g,%g)", double(v.x), double(v.y), double(v.z));
    return text;
}

// Rounded to a tenth, so tiny solver differences do not show.
std::string Rounded(const KeltoEngine::Vector3& v)
{
    // Adding 0.0f turns negative zero into plain zero. For example -0.04 scales to -0.4, rounds to
    // -0 and would print as "-0", so a normal could fail to match "n(0,1,0)".
    auto round = [](float x) { return std::round(x * 10.0f) / 10.0f + 0.0f; };
    return Format(KeltoEngine::Vector3{round(v.x), round(v.y), round(v.z)});
}

void Record(KeltoEngine::ScriptBehaviour& self, const char* message, const std::string& argument)
{
    s_Trace.push_back(self.get_gameObject()->get_name()->ToUtf8() + "." + message + "(" + argument + ")");
}

std::string Describe(const Ref<KeltoEngine::Collision>& collision)
{
    if (!collision)
        return "null";
    // Tests cut the line at " v " to separate the names from the velocity, so keep that separator
    // when changing the format.
    std::string text = NameOf(collision->get_collider()) + " body " + NameOf(collision->get_rigidbody()) + " v " +
                       Rounded(collision->get_relativeVelocity());
    Ref<Aotrun::Array<KeltoEngine::ContactPoint>> contacts = collision->get_contacts();
    // One entry per distinct collider pair and normal: the number of points
    // the kit finds is its own business.
    std::vector<std::string> pairs;
    for (int32_t i = 0; i < contacts->Length(); ++i)
    {
        KeltoEngine::ContactPoint point = contacts[i];
        const std::string entry = " " + NameOf(point.get_thisCollider()) + ">" + NameOf(point.get_otherCollider()) +
                                  " n" + Rounded(point.get_normal());
        // Compares the finished text, so normals that differ by less than the rounding shows count
        // as one. A box resting on four points against one floor collider gives a single entry.
        // The linear search keeps the entries in the order the contacts first gave them.
        if (std::find(pairs.begin(), pairs.end(), entry) == pairs.end())
            pairs.push_back(entry);
    }
    for (const std::string& pair : pairs)
        text += pair;
    return text;
}
} // namespace

// Hands out the live vector, not a copy, because callers clear it and swap it out.
std::vector<std::string>& Trace() { return s_Trace; }

void Reporter::OnTriggerEnter(Ref<KeltoEngine::Collider> other) { Record(*this, "OnTriggerEnter", NameOf(other)); }
void Reporter::OnTriggerExit(Ref<KeltoEngine::Collider> other) { Record(*this, "OnTriggerExit", NameOf(other)); }
void Reporter::OnCollisionEnter(Ref<KeltoEngine::Collision> collision)
{
    Record(*this, "OnCollisionEnter", Describe(collision));
}
void Reporter::OnCollisionExit(Ref<KeltoEngine::Collision> collision)
{
    Record(*this, "OnCollisionExit", Describe(collision));
}
void StayReporter::OnTriggerStay(Ref<KeltoEngine::Collider> other) { Record(*this, "OnTriggerStay", NameOf(other)); }
// The argument stays empty so that every stay line of an object is identical, however many steps
// report it.
void StayReporter::OnCollisionStay(Ref<KeltoEngine::Collision>) { Record(*this, "OnCollisionStay", ""); }

void Destroyer::OnTriggerEnter(Ref<KeltoEngine::Collider> other)
{
    // Held in a local because the outcome is read from this reference: it tests false once the
    // object is destroyed. The immediate attempt has to come first, as the deferred one leaves the
    // object in place until later.
    Ref<KeltoEngine::GameObject> target = other->get_gameObject();
    KeltoEngine::Object::DestroyImmediate(target);
    Record(*this, "DestroyImmediate", target ? "refused" : "done");
    KeltoEngine::Object::Destroy(target);
    Record(*this, "Destroy", target ? "deferred" : "at once");
}

void HitReporter::OnControllerColliderHit(Ref<KeltoEngine::ControllerColliderHit> hit)
{
    char length[32];
    // One decimal, to match the tenths that Rounded gives the vectors.
    std::snprintf(length, sizeof(length), "%.1f", hit->get_moveLength());
    Record(*this, "OnControllerColliderHit",
           NameOf(hit->get_collider()) + " by " + NameOf(hit->get_controller()) + " p" + Rounded(hit->get_point()) +
               " n" + Rounded(hit->get_normal()) + " d" + Rounded(hit->get_moveDirection()) + " l" + length);
}
} // namespace PhysicsScripts

// The image name in these registrations is the one the environment adds in its SetUp, where the
// same four classes are requested.
KELTO_REGISTER_CLASS(PhysicsScripts::HitReporter, "Assembly-CSharp", "", "HitReporter") {}
KELTO_REGISTER_CLASS(PhysicsScripts::Reporter, "Assembly-CSharp", "", "Reporter") {}
KELTO_REGISTER_CLASS(PhysicsScripts::StayReporter, "Assembly-CSharp", "", "StayReporter") {}
KELTO_REGISTER_CLASS(PhysicsScripts::Destroyer, "Assembly-CSharp", "", "Destroyer") {}

namespace
{
// Declared ahead of the two scopes on purpose: statics are destroyed in reverse order, so the
// services go first, then the clock scope, and the clock they depend on last.
VirtualClock s_Clock;
std::unique_ptr<ScopedMonotonicClock> s_ClockScope;
std::unique_ptr<ScopedPlayerServices> s_Services;

class PhysicsScriptEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // Installed before any manager exists, so start-up already runs on virtual time.
        s_ClockScope = std::make_unique<ScopedMonotonicClock>(s_Clock);
        BuildPlayerClassTable([] {
            RegisterMeshesClasses();
            RegisterPhysicsClasses();
        });

        RegisterKeltoEngineImage();
        aotrun_add_image("Assembly-CSharp", [] {
            PhysicsScripts::Reporter::GetClass();
            PhysicsScripts::StayReporter::GetClass();
            PhysicsScripts::Destroyer::GetClass();
            PhysicsScripts::HitReporter::GetClass();
        });
        const char* const arguments[] = {""};
        InitializeScriptingRuntime("/kelto/config/Managed", "/kelto/Data/Managed", 1, arguments);
        // Comes after the runtime is initialized and before any test script can call into physics.
        RegisterPhysicsInternalCalls();

        InstallTestScriptingManager();

        s_Services = std::make_unique<ScopedPlayerServices>(PlayerServices());
        CreatePlayerLoopManagers();
        // The physics manager is created and woken by hand, after the player loop's own managers
        // and before the physics loop hooks are installed.
        CreateManagerInSlot<PhysicsManager>(ManagerContext::kPhysicsManager)->AwakeAfterLoad(kAwakePlain);
        SetIsPlaying(true);
        InstallPhysicsLoopHooks(true);
    }
};

::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new PhysicsScriptEnvironment);
} // namespace

// Undoes what a previous test may have left, such as a time scale of 0. Gravity is not restored
// here, so a test that changes it must set it back itself.
void PhysicsScriptTest::SetUp()
{
    PhysicsScripts::Trace().clear();
    GetTimeManager()->SetTimeScale(1);
    GetTimeManager()->ResetClocks();
}

void PhysicsScriptTest::TearDown()
{
    // Lines that scripts record during this destruction do not reach the next test, whose SetUp
    // clears the trace.
    DestroyRootGameObjects();
}

Kelto::GameObject& PhysicsScriptTest::NewObject(const char* name, const Vector3f& position,
                                                std::initializer_list<const char*> components)
{
    return NewPhysicsTestObject(name, position, components);
}

Kelto::GameObject& PhysicsScriptTest::NewChild(const char* name, Kelto::GameObject& parent, const Vector3f& position,
                                               std::initializer_list<const char*> components)
{
    return NewPhysicsTestObject(name, position, components, &parent);
}

void PhysicsScriptTest::AddScriptInstance(Kelto::GameObject& gameObject, System::Object* instance)
{
    auto* script = static_cast<ScriptBehaviour*>(Kelto::AddComponent(gameObject, ClassID::ScriptBehaviour, nullptr));
    // A failed assertion returns from this helper only; the calling test carries on with the
    // failure recorded.
    ASSERT_NE(script, nullptr);
    // The class is taken from the instance itself, so the two cannot disagree. It must be set
    // before the supported messages are updated, since they are worked out from it.
    script->SetScriptClass(GetScriptingObjectClass(instance), instance);
    // The class decides which collision messages the object handles.
    gameObject.UpdateSupportedMessages();
}

void PhysicsScriptTest::Frame(double seconds)
{
    // The clock has to move first, as the loop measures the frame from it. With steps of 0.02 s,
    // advancing 0.02 runs one fixed step, while 0.005 right after a step runs none and only moves
    // the shown pose.
    s_Clock.Advance(seconds);
    PlayerLoop();
}

std::vector<std::string> PhysicsScriptTest::TakeTrace()
{
    std::vector<std::string> trace;
    // Swapping with an empty vector returns the lines and clears the shared trace in one go, so a
    // second call without a frame between gives an empty list.
    trace.swap(PhysicsScripts::Trace());
    return trace;
}
