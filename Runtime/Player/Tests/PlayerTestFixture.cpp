/*
 * Brings the object system up and down around each player test and implements the stored fields of
 * the small test classes. The scripting runtime starts in a global test environment before the
 * first test, while classes, messages and the persistent manager are set up anew each time, in a
 * fixed order. Message and unload callbacks add instance IDs to static lists that the tests read
 * and SetUp clears. TearDown drops managed references and hooks first, then destroys the objects
 * while the managers they may need still exist.
 */
#include "Runtime/Player/Tests/PlayerTestFixture.h"

#include "Runtime/Managers/ScriptBehaviourUnloadHooks.h"

#include "Runtime/Serialization/PersistentManager.h"
#include "Runtime/Serialization/SerializationClassList.h"
#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/Scripting/AotrunManager.h"
#include "Runtime/Scripting/ScriptingClasses.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingStartup.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ConstantString.h"
#include "Runtime/Objects/EventManager.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageHandlerTable.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/ObjectsStartup.h"

#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Core/Threads/Thread.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/ClassBuilder.h"

#include <mutex>
#include <type_traits>

template<class TransferFunction>
void TestTexture::Transfer(TransferFunction& transfer)
{
    // The base class goes first, here and in the other classes, so its fields come before the ones
    // added here.
    Super::Transfer(transfer);
    transfer.Transfer(m_Reference, "m_Reference");
}

template<class TransferFunction>
void TestMaterial::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Textures, "m_Textures");
}

template<class TransferFunction>
void TestMeshRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Materials, "m_Materials");
}

template<class TransferFunction>
void TestScript::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Script, "m_Script");
}

template<class TransferFunction>
void GraphAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Compiled only for the remapping walk, so no other transfer loads anything here. With the
    // flag set, each reference is dereferenced before the list is handed on, which lets objects
    // come into memory while a walk is under way.
    if constexpr (std::is_same_v<TransferFunction, PPtrRemapTransfer>)
    {
        if (loadReferencesWhenWalked)
        {
            for (const PPtr<Object>& reference : m_Refs)
                reference.Dereference();
        }
    }
    transfer.Transfer(m_Refs, "m_Refs");
}

template<class TransferFunction>
void GraphComponent::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Refs, "m_Refs");
}

// The transfer templates are defined in this file alone, so the code that instantiates them has to
// be here too.
KELTO_IMPLEMENT_OBJECT(TestTexture)
KELTO_IMPLEMENT_VIRTUAL_TRANSFER(TestTexture)
KELTO_IMPLEMENT_OBJECT(TestMaterial)
KELTO_IMPLEMENT_VIRTUAL_TRANSFER(TestMaterial)
KELTO_IMPLEMENT_OBJECT(TestMeshRenderer)
KELTO_IMPLEMENT_VIRTUAL_TRANSFER(TestMeshRenderer)
KELTO_IMPLEMENT_OBJECT(TestScript)
KELTO_IMPLEMENT_VIRTUAL_TRANSFER(TestScript)
KELTO_IMPLEMENT_OBJECT(GraphAsset)
KELTO_IMPLEMENT_VIRTUAL_TRANSFER(GraphAsset)
KELTO_IMPLEMENT_OBJECT(GraphComponent)
KELTO_IMPLEMENT_VIRTUAL_TRANSFER(GraphComponent)

KELTO_REGISTER_CLASS(Hoarder, "PlayerTests", "", "Hoarder") {}

// The first step yields null and the second yields the target. Since local is read after the first
// yield, it has to live in the coroutine's frame while the generator is suspended.
Aotrun::Enumerator HoldInLocal(Aotrun::Ref<ScriptingTest::EngineObject> target)
{
    Aotrun::Ref<ScriptingTest::EngineObject> local = target;
    co_yield nullptr;
    co_yield local;
}

// Has no registration until SetUp passes it to RegisterMessageIdentifier, so it can be sent only
// inside a test of this fixture.
MessageIdentifier kTestDependencyMessage;

// A static inside a function is made on first use, so it is ready whatever the order in which
// files initialise their globals. The handler and the notification list below work the same way.
std::vector<int32_t>& DependencyMessageLog()
{
    static std::vector<int32_t> s_Log;
    return s_Log;
}

std::function<void(Object*)>& OnDependencyMessage()
{
    static std::function<void(Object*)> s_Handler;
    return s_Handler;
}

std::vector<int32_t>& UnloadNotifications()
{
    static std::vector<int32_t> s_Notifications;
    return s_Notifications;
}

// A handle keeps its enumerator alive until it is freed, so the behaviour gives up its handles
// when it goes.
TestScript::~TestScript()
{
    for (uint32_t handle : coroutineHandles)
        ScriptingGCHandleFree(handle);
}

void TestScript::StartCoroutine(ScriptingObjectPtr enumerator)
{
    coroutineHandles.push_back(ScriptingGCHandleNew(enumerator));
}

namespace
{
class PlayerEnvironment : public ::testing::Environment
{
public:
    // Runs before the first test, since the environment is added by a static initialiser. The
    // images are registered before the runtime starts, so that it can find them.
    void SetUp() override
    {
        Thread::SetMainThreadID(Thread::GetCurrentThreadID());
        ScriptingTest::RegisterScriptingTestImages();
        aotrun_add_image("PlayerTests", [] { Hoarder::GetClass(); });
        const char* const arguments[] = {""};
        InitializeScriptingRuntime("/kelto/config/Managed", "/kelto/Data/Managed", 1, arguments);
    }
};

::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new PlayerEnvironment);

void CountDependencyMessage(Object* receiver, int32_t, MessageData&)
{
    // Logs before calling the handler, so the entry is kept even if the handler destroys the
    // receiver.
    DependencyMessageLog().push_back(receiver->GetInstanceID());
    // Calling an empty std::function throws, so it is tested first.
    if (OnDependencyMessage())
        OnDependencyMessage()(receiver);
}

// The cast is unchecked, here and in the next hook, and holds only while each behaviour that
// reaches the hooks is a TestScript.
int32_t HookScriptInstanceID(Object& behaviour) { return static_cast<TestScript&>(behaviour).m_Script.GetInstanceID(); }

void HookForEachCoroutine(Object& behaviour, void (*visit)(ScriptingObjectPtr, void*), void* userData)
{
    for (uint32_t handle : static_cast<TestScript&>(behaviour).coroutineHandles)
        visit(ScriptingGCHandleGetTarget(handle), userData);
}

bool HookNotify(Object& behaviour)
{
    // Notes the behaviour even if it has no managed instance; the return value tells the two cases
    // apart.
    UnloadNotifications().push_back(behaviour.GetInstanceID());
    return behaviour.GetCachedScriptingObject() != nullptr;
}
} // namespace

// The order matters: the class lists are filled before RegisterAllClasses, and the message
// identifiers are registered before the handler table is set up.
void PlayerTest::SetUp()
{
    Thread::SetMainThreadID(Thread::GetCurrentThreadID());
    ObjectStaticInitialize();
    CreateEventManager();
    CreateCommonStringTable();
    RegisterObjectsClasses();
    RegisterSerializationClasses();
    RegisterScriptingClasses();
    RegisterClassCallbacks(TestTexture::kClassID, &TestTexture::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(TestMaterial::kClassID, &TestMaterial::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(TestMeshRenderer::kClassID, &TestMeshRenderer::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(TestScript::kClassID, &TestScript::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(GraphAsset::kClassID, &GraphAsset::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(GraphComponent::kClassID, &GraphComponent::RegisterClass, nullptr, nullptr, nullptr);
    RegisterAllClasses();
    RegisterAllMessageIdentifiers();
    RegisterMessageIdentifier(kTestDependencyMessage, "OnDependencyChanged", MessageIdentifier::kNoOptions,
                              kMessageParameterNone);
    InitializeMessageHandlers();
    RunClassInitHooks();
    // Has to come after the table is initialised and before BuildMessageHandlers, which makes the
    // final table from the handlers registered so far.
    RegisterMessageHandler(GraphComponent::kClassID, kTestDependencyMessage, &CountDependencyMessage, 0);
    RunClassPostInitHooks();
    BuildMessageHandlers();
    // The base path is set before the persistent manager is made, so that it works from this
    // test's own folder.
    SetBasePath(m_Folder.Path());
    CreatePathNamePersistentManager();
    // These lists and the static field outlive a test, so what the last one left is dropped.
    DependencyMessageLog().clear();
    OnDependencyMessage() = nullptr;
    UnloadNotifications().clear();
    Hoarder::Statics().kept = nullptr;
}

void PlayerTest::TearDown()
{
    // A static field would keep its managed object alive beyond the test.
    Hoarder::Statics().kept = nullptr;
    SetScriptBehaviourUnloadHooks(nullptr);
    DestroyAllObjects();
    // The manager was destroyed with all the other objects, so the pointer would dangle.
    m_ScriptingManager = nullptr;
    DeletePersistentManager();
    RunClassCleanupHooks();
    DestroyCommonStringTable();
    DestroyEventManager();
    ObjectStaticCleanup();
    ReleaseMessageIdentifierList();
    ClearBasePath();
}

Kelto::GameObject& PlayerTest::MakeGameObject(const char* name)
{
    Kelto::GameObject* gameObject = Kelto::CreateGameObjectWithName(name);
    EXPECT_NE(gameObject, nullptr);
    return *gameObject;
}

Kelto::Component* PlayerTest::AddComponentOfClass(Kelto::GameObject& gameObject, int32_t classID)
{
    std::string error;
    Kelto::Component* component = Kelto::AddComponent(gameObject, classID, &error);
    EXPECT_NE(component, nullptr) << error;
    return component;
}

void PlayerTest::LoadScriptingManager()
{
    m_ScriptingManager = KELTO_NEW(AotrunManager, kMemBaseObject)(kMemBaseObject, kRegisterNow);
    // Gives the manager an instance ID, by which DestroyAllObjects finds it later. The defaults,
    // the slot and the assembly name must be in place before the awake call at the end does the
    // loading.
    Object::AssignRuntimeInstanceID(m_ScriptingManager);
    m_ScriptingManager->ResetToDefaults();
    SetManagerInContext(ManagerContext::kAotrunManager, m_ScriptingManager);
    m_ScriptingManager->GetAssemblyNames() = {"KeltoEngine.dll"};
    // Lives to the end of the function and so covers the output of the awake call.
    ConsoleCapture swallowMissingEntries; // engine classes the tests do not define
    m_ScriptingManager->AwakeAfterLoad(kAwakePlain);
}

ScriptingTest::EngineObject* PlayerTest::NewWrapper(Object& object)
{
    ScriptingTest::EngineObject* wrapper = Aotrun::New<ScriptingTest::EngineObject>();
    SetInstanceIDOfScriptingObject(wrapper, object.GetInstanceID());
    return wrapper;
}

// Links both ways: the instance gets the behaviour's ID and pointer, and the behaviour gets the
// instance. HookNotify reports true only after the second link is made.
Hoarder* PlayerTest::AttachScriptInstance(TestScript& behaviour)
{
    Hoarder* instance = Aotrun::New<Hoarder>();
    SetInstanceIDOfScriptingObject(instance, behaviour.GetInstanceID());
    SetCachedPtrOfScriptingObject(instance, &behaviour);
    behaviour.SetCachedScriptingObject(instance);
    return instance;
}

void PlayerTest::InstallScriptHooks()
{
    // The braces set members not assigned below to null. TearDown takes the hooks out again.
    ScriptBehaviourUnloadHooks hooks{};
    hooks.getScriptInstanceID = &HookScriptInstanceID;
    hooks.forEachCoroutineEnumerator = &HookForEachCoroutine;
    hooks.notifyScriptBeforeUnload = &HookNotify;
    SetScriptBehaviourUnloadHooks(&hooks);
}

int32_t PlayerTest::LiveObjectCount() { return static_cast<int32_t>(GetInstanceIDMap()->Size()); }

// Returns a copy of the IDs, so the caller can destroy objects without changing the map while it
// is being walked.
std::vector<int32_t> PlayerTest::LiveInstanceIDs()
{
    std::vector<int32_t> ids;
    GetInstanceIDMap()->ForEach([&](int32_t instanceID, Object*) { ids.push_back(instanceID); });
    return ids;
}

void PlayerTest::DestroyAllObjects()
{
    // A teardown may destroy others, so look each one up again.
    for (int32_t instanceID : LiveInstanceIDs())
        DestroySingleObject(Object::FindByInstanceID(instanceID));
}
