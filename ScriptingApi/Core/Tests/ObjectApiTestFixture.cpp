/*
 * Builds one engine and scripting environment for the whole test run and keeps the tests apart
 * from each other. The environment's set-up registers the native classes, starts the scripting
 * runtime, then puts a delayed-call manager on a clock made of s_Now and s_Frame. Before a test
 * the fixture notes which instance IDs exist; after it, root game objects outside that list are
 * destroyed and the delayed calls run once more. The receivers write to a shared log that is
 * emptied before a test, while the clock runs on from test to test, so time is measured by
 * differences alone.
 */
#include "ScriptingApi/Core/Tests/ObjectApiTestFixture.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/ClassBuilder.h"
#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/KeltoEngineImage.h"
#include "ScriptingApi/Testing/TestEngineManagers.h"

#include "Runtime/Scripting/AotrunManager.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingClasses.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include "Runtime/Managers/PlayerManagerClasses.h"

#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/InitCleanup.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageHandlerTable.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Objects/ObjectsStartup.h"
#include "Runtime/Objects/TagsAndLayers.h"

#include <algorithm>
#include <vector>

KELTO_IMPLEMENT_OBJECT(ApiTestBehaviour)
KELTO_IMPLEMENT_OBJECT(ApiTestRectTransform)
KELTO_IMPLEMENT_OBJECT(ApiTestCamera)
KELTO_IMPLEMENT_OBJECT(ApiTestDerivedCamera)

namespace ApiTest
{
namespace
{
// OnHit and TakeDamage add the game object's name and their own, as in "Crate OnHit"; DestroySelf
// adds its own name alone.
std::vector<std::string> s_ReceiverLog;
} // namespace

std::vector<std::string>& ReceiverLog() { return s_ReceiverLog; }

void Receiver::OnHit()
{
    ++hits;
    s_ReceiverLog.push_back(get_name()->ToUtf8() + " OnHit");
}

void Receiver::TakeDamage(float amount)
{
    lastAmount = amount;
    s_ReceiverLog.push_back(get_name()->ToUtf8() + " TakeDamage");
}

void Receiver::Rename(Ref<System::String> name) { get_gameObject()->set_name(name); }

// RaisedMessage turns this into "InvalidOperationException: boom".
void Receiver::Explode() { Raise<System::InvalidOperationException>("boom"); }

void Receiver::DestroySelf()
{
    // Logged first, because the next call takes away this component's game object while the method
    // is still running.
    s_ReceiverLog.push_back("DestroySelf");
    KeltoEngine::Object::DestroyImmediate(get_gameObject());
}
void OtherReceiver::Dispose() {}
void Receiver::Shout() { KeltoEngine::Debug::Log("shout"_s); }
} // namespace ApiTest

KELTO_REGISTER_CLASS(ApiTest::Receiver, "Assembly-CSharp", "Tests", "Receiver") {}
KELTO_REGISTER_CLASS(ApiTest::OtherReceiver, "Assembly-CSharp", "", "OtherReceiver")
{
    // The C++ class derives from Receiver alone, so the interface is made known to the runtime
    // here.
    c.Implements<System::IDisposable>();
}

namespace
{
// The virtual clock: AdvanceClock and RunDelayedCalls move it, and the manager reads it through
// the functions given to SetDelayedCallTimeSource.
double s_Now = 0.0;
int32_t s_Frame = 0;
// Null until the environment's SetUp has run; DelayedCalls must not be used before that.
DelayedCallManager* s_DelayedCalls = nullptr;

class ObjectApiEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        Thread::SetMainThreadID(Thread::GetCurrentThreadID());
        // The callbacks have to be registered before the next line runs them.
        RegisterObjectsInitCleanup();
        RunInitCallbacks();
        RegisterObjectsClasses();
        RegisterPlayerManagerClasses();
        RegisterScriptingClasses();
        // The test classes join the engine's own here, ahead of RegisterAllClasses and the init
        // hooks, so that they go through the same steps.
        RegisterClassCallbacks(ApiTestBehaviour::kClassID, &ApiTestBehaviour::RegisterClass, nullptr, nullptr,
                               nullptr);
        RegisterClassCallbacks(ApiTestCamera::kClassID, &ApiTestCamera::RegisterClass, nullptr, nullptr, nullptr);
        RegisterClassCallbacks(ApiTestDerivedCamera::kClassID, &ApiTestDerivedCamera::RegisterClass, nullptr,
                               nullptr, nullptr);
        RegisterClassCallbacks(ApiTestRectTransform::kClassID, &ApiTestRectTransform::RegisterClass, nullptr,
                               nullptr, nullptr);
        RegisterAllClasses();
        InitializeMessageHandlers();
        InitializeManagerContextClassIDs();
        RunClassInitHooks();
        RunClassPostInitHooks();
        // Comes last, when the classes are registered and their init hooks have run.
        BuildMessageHandlers();

        RegisterKeltoEngineImage();
        // Calling GetClass sets up the managed classes of this image; a new script class for the
        // tests needs its own line here. Both images are added before the runtime starts.
        aotrun_add_image("Assembly-CSharp", [] {
            ApiTest::Receiver::GetClass();
            ApiTest::OtherReceiver::GetClass();
        });
        const char* const arguments[] = {""};
        InitializeScriptingRuntime("/kelto/config/Managed", "/kelto/Data/Managed", 1, arguments);

        InstallTestScriptingManager();

        // The functions read the statics at call time, so moving the clock takes effect without
        // setting the source again.
        SetDelayedCallTimeSource([] { return s_Now; }, [] { return s_Frame; });
        // The manager is made by hand, so its instance ID, its defaults and its place in the
        // manager context are given one after the other.
        s_DelayedCalls = KELTO_NEW(DelayedCallManager, kMemBaseObject)(kMemBaseObject, kRegisterNow);
        Object::AssignRuntimeInstanceID(s_DelayedCalls);
        s_DelayedCalls->ResetToDefaults();
        SetManagerInContext(ManagerContext::kDelayedCallManager, s_DelayedCalls);
        SetIsPlaying(true);

        TagManager_RegisterDefaults();
    }

private:
    static void TagManager_RegisterDefaults()
    {
        RegisterTag(0, "Untagged");
        RegisterTag(5, "MainCamera");
        RegisterTag(6, "Player");
        RegisterTag(kFirstProjectTag, "Enemy");
    }
};

::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new ObjectApiEnvironment);

// Everything but the managers the environment made.
std::vector<int32_t> s_KeptIDs;
} // namespace

System::Object* ApiTestWrapperOf(Object* object) { return GetOrCreateScriptingWrapper(object); }

void ObjectApiTest::SetUp()
{
    ApiTest::ReceiverLog().clear();
    s_KeptIDs.clear();
    GetInstanceIDMap()->ForEach([](int32_t instanceID, Object*) { s_KeptIDs.push_back(instanceID); });
}

void ObjectApiTest::TearDown()
{
    // What a test left behind; destroying one may destroy others.
    std::vector<int32_t> remaining;
    // IDs are collected first and objects destroyed afterwards, so the map doesn't change while it
    // is being walked.
    GetInstanceIDMap()->ForEach([&](int32_t instanceID, Object* object) {
        if (std::find(s_KeptIDs.begin(), s_KeptIDs.end(), instanceID) == s_KeptIDs.end() &&
            object->GetClassID() == ClassID::GameObject)
            remaining.push_back(instanceID);
    });
    for (int32_t instanceID : remaining)
        if (auto* gameObject = static_cast<Kelto::GameObject*>(Object::FindByInstanceID(instanceID)))
        {
            // Children are left to their root. With Parent and Child both listed, Child is skipped
            // if it comes first, and if Parent comes first, Child is gone by its turn and the
            // lookup gives null.
            Transform* transform = gameObject->GetTransform();
            if (!transform || !transform->GetParent())
                Kelto::DestroyObjectChecked(gameObject, false);
        }
    // Lets calls that are already due run now and not in the next test.
    RunDelayedCalls();
}

Kelto::GameObject& ObjectApiTest::MakeObject(const char* name) { return *Kelto::CreateGameObjectWithName(name); }

Kelto::GameObject& ObjectApiTest::MakeChild(const char* name, Kelto::GameObject& parent)
{
    Kelto::GameObject& child = MakeObject(name);
    child.GetTransform()->SetParent(parent.GetTransform(), Transform::kKeepLocalValues);
    return child;
}

Object* ObjectApiTest::AddScriptComponent(Kelto::GameObject& gameObject, System::Object* instance)
{
    auto* script = static_cast<ScriptBehaviour*>(Kelto::AddComponent(gameObject, ClassID::ScriptBehaviour, nullptr));
    // The class is read from the instance itself, so the component gets the instance's real type.
    // If no component could be added, the caller gets null.
    if (script)
        script->SetScriptClass(GetScriptingObjectClass(instance), instance);
    return script;
}

void ObjectApiTest::AdvanceClock(double seconds)
{
    // Nothing runs here; calls that have become due wait for the manager's next Update.
    s_Now += seconds;
    ++s_Frame;
}

DelayedCallManager& ObjectApiTest::DelayedCalls() { return *s_DelayedCalls; }

void ObjectApiTest::RunDelayedCalls()
{
    // Time and frame move before the update, so a call queued with no delay is due in this pass. A
    // call queued with a delay of 5 seconds needs several passes, one second each. The mask ~0 has
    // all bits set.
    s_Now += 1.0;
    ++s_Frame;
    if (s_DelayedCalls)
        s_DelayedCalls->Update(~0);
}
