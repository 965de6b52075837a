/*
 * Implements recording behaviours and the fixture that gives them a working object model. Awakes,
 * deactivations and manager calls all append to one static log, which tests read and empty through
 * TakeLog. SetUp registers the test classes, then installs the script order function, the virtual
 * clock and a delayed-call manager; TearDown undoes this before the base fixture shuts down.
 */
#include "Runtime/Objects/Tests/BehaviourTestFixture.h"

#include "Runtime/Objects/BehaviourManager.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/LoadAwakeQueue.h"
#include "Runtime/Objects/ManagerContext.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include <utility>

KELTO_IMPLEMENT_OBJECT(PassBehaviour)
KELTO_IMPLEMENT_OBJECT(TestScript)
KELTO_IMPLEMENT_OBJECT(TestRigidbody)

namespace
{
std::vector<std::string> s_CallLog;
} // namespace

std::vector<std::string>& CallLog() { return s_CallLog; }

// Label, queue index and actions are not transferred, so a clone starts with an empty label and
// logs under its game object's name.
template<class TransferFunction>
void PassBehaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Value, "m_Value");
    transfer.Transfer(m_Target, "m_Target");
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(PassBehaviour)

std::string PassBehaviour::Name() const
{
    if (!label.empty())
        return label;
    Kelto::GameObject* gameObject = GetGameObjectPtr();
    return gameObject ? gameObject->GetName() : "?";
}

// The entry is written before the action runs, so whatever the action causes is logged after it:
// "a Update" comes before "fresh Awake 8" when a's update adds fresh.
void PassBehaviour::Record(const char* what, const std::function<void()>& action)
{
    s_CallLog.push_back(Name() + " " + what);
    // A copy: the action may destroy this behaviour.
    if (std::function<void()> copy = action)
        copy();
}

void PassBehaviour::AwakeAfterLoad(AwakeMode mode)
{
    s_CallLog.push_back(Name() + " Awake " + std::to_string(mode));
    Behaviour::AwakeAfterLoad(mode);
}

void PassBehaviour::Deactivate(int32_t deactivateMode)
{
    Record("Deactivate", onDeactivate);
    // Still uses this object after the action has run, so an onDeactivate action must not destroy
    // the behaviour.
    Behaviour::Deactivate(deactivateMode);
}

void PassBehaviour::AddToManager()
{
    // A manager is null once the managers have been destroyed; registration then skips it. Each
    // list needs a node of its own, as the behaviour is in all three at once.
    if (BaseBehaviourManager* manager = GetBehaviourManager())
        manager->AddBehaviour(m_UpdateNode, queueIndex);
    if (BaseBehaviourManager* manager = GetFixedBehaviourManager())
        manager->AddBehaviour(m_FixedNode, queueIndex);
    if (BaseBehaviourManager* manager = GetLateBehaviourManager())
        manager->AddBehaviour(m_LateNode, queueIndex);
}

void PassBehaviour::RemoveFromManager()
{
    if (BaseBehaviourManager* manager = GetBehaviourManager())
        manager->RemoveBehaviour(m_UpdateNode);
    if (BaseBehaviourManager* manager = GetFixedBehaviourManager())
        manager->RemoveBehaviour(m_FixedNode);
    if (BaseBehaviourManager* manager = GetLateBehaviourManager())
        manager->RemoveBehaviour(m_LateNode);
}

void TestRigidbody::AwakeAfterLoad(AwakeMode mode)
{
    Component::AwakeAfterLoad(mode);
    Kelto::GameObject* gameObject = GetGameObjectPtr();
    s_CallLog.push_back(std::string(gameObject ? gameObject->GetName() : "?") + " Rigidbody Awake " +
                        std::to_string(mode));
}

// Static because the time source lambdas capture nothing and can read only static state. SetUp
// resets both values, which would otherwise carry over from the previous test.
double BehaviourTest::s_Time = 0.0;
int32_t BehaviourTest::s_Frame = 0;

void BehaviourTest::SetUp()
{
    GameObjectTest::SetUp();
    RegisterClassCallbacks(PassBehaviour::kClassID, &PassBehaviour::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(TestScript::kClassID, &TestScript::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(TestRigidbody::kClassID, &TestRigidbody::RegisterClass, nullptr, nullptr, nullptr);
    // Register functions skip classes entered already; this rebuilds the derivation data.
    RegisterAllClasses();
    // The cast is unchecked: the function relies on being called for TestScript objects only, the
    // class registered under the script ID.
    SetScriptExecutionOrderFunction(
        [](Object& object) { return static_cast<TestScript&>(object).executionOrder; });
    s_Time = 0.0;
    s_Frame = 0;
    SetDelayedCallTimeSource([] { return s_Time; }, [] { return s_Frame; });
    m_DelayedCalls = CreateFromCode<DelayedCallManager>();
    SetManagerInContext(ManagerContext::kDelayedCallManager, m_DelayedCalls);
    s_CallLog.clear();
}

void BehaviourTest::TearDown()
{
    // Its destruction runs the clean-ups still pending and empties its slot.
    DestroySingleObject(m_DelayedCalls);
    m_DelayedCalls = nullptr;
    // Cleared only after the manager is gone, so the clean-ups run by its destruction still have a
    // clock.
    SetDelayedCallTimeSource(nullptr, nullptr);
    SetScriptExecutionOrderFunction(nullptr);
    GameObjectTest::TearDown();
}

Kelto::GameObject& BehaviourTest::MakeWithBehaviours(const char* name, std::initializer_list<const char*> labels)
{
    Kelto::GameObject& gameObject = MakeObject(name);
    for (const char* label : labels)
        AddPass(gameObject, label);
    return gameObject;
}

PassBehaviour& BehaviourTest::AddPass(Kelto::GameObject& gameObject, const std::string& label, int32_t queueIndex)
{
    PassBehaviour& behaviour = MakeLoose<PassBehaviour>();
    // Set before the behaviour is added: on an active game object adding wakes and registers it at
    // once, which would otherwise log the object's name and queue it at index 0.
    behaviour.label = label;
    behaviour.queueIndex = queueIndex;
    gameObject.AddComponentInternal(behaviour);
    return behaviour;
}

void BehaviourTest::RunUpdate() { GetBehaviourManager()->Update(); }

void BehaviourTest::Advance(double seconds, bool newFrame)
{
    // Advance(0.5, false) moves the time from 0.0 to 0.5 and leaves the frame at 0, as for two
    // moments within one frame.
    s_Time += seconds;
    if (newFrame)
        ++s_Frame;
}

std::vector<std::string> BehaviourTest::TakeLog()
{
    std::vector<std::string> log;
    log.swap(s_CallLog);
    return log;
}
