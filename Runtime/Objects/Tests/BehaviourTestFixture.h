#pragma once
// Shared set-up of the behaviour, activation, delayed-call and cloning tests:
// the game object fixture plus behaviours that register with the three
// per-frame managers and record what happens to them, and a delayed-call
// manager in the manager context with a virtual clock.

#include "Runtime/Objects/BaseBehaviourManager.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Objects/Tests/GameObjectTestFixture.h"

#include <functional>
#include <string>
#include <vector>

// Registers with the behaviour, fixed and late managers at queueIndex. Every
// call, awake and deactivation appends "<name> <what>" to CallLog() (name:
// label, else the game object's name), then runs the matching action.
// Serialized: m_Value and m_Target (for cloning).
class PassBehaviour : public Behaviour
{
    KELTO_DECLARE_OBJECT_WITH_ID(PassBehaviour, Behaviour, 4010, false)
    KELTO_DECLARE_VIRTUAL_TRANSFER()
    PassBehaviour(MemLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void Update() override { Record("Update", onUpdate); }
    void FixedUpdate() override { Record("FixedUpdate", onFixedUpdate); }
    void LateUpdate() override { Record("LateUpdate", onLateUpdate); }
    void AwakeAfterLoad(AwakeMode mode) override;
    void Deactivate(int32_t deactivateMode) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    std::string Name() const;

    std::string label;
    int32_t queueIndex = 0;
    std::function<void()> onUpdate;
    std::function<void()> onFixedUpdate;
    std::function<void()> onLateUpdate;
    std::function<void()> onDeactivate;

    int32_t m_Value = 0;
    PPtr<Object> m_Target;

private:
    void Record(const char* what, const std::function<void()>& action);

    BehaviourListNode m_UpdateNode{this};
    BehaviourListNode m_FixedNode{this};
    BehaviourListNode m_LateNode{this};
};

// Stands in for the script behaviour class (114): queued last when woken,
// ordered by executionOrder, which is also its queue index.
class TestScript : public PassBehaviour
{
    KELTO_DECLARE_OBJECT_WITH_ID(TestScript, PassBehaviour, 114, false)
    TestScript(MemLabel label, ObjectCreationMode mode) : PassBehaviour(label, mode) {}
    void AddToManager() override
    {
        queueIndex = executionOrder;
        PassBehaviour::AddToManager();
    }

    int32_t executionOrder = 0;
};

// Stands in for the rigid body (54): woken before other components.
class TestRigidbody : public Kelto::Component
{
    KELTO_DECLARE_OBJECT_WITH_ID(TestRigidbody, Component, 54, false)
    TestRigidbody(MemLabel label, ObjectCreationMode mode) : Component(label, mode) {}
    void AwakeAfterLoad(AwakeMode mode) override;
};

std::vector<std::string>& CallLog();

class BehaviourTest : public GameObjectTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // An active game object with a Transform and one PassBehaviour per label.
    Kelto::GameObject& MakeWithBehaviours(const char* name, std::initializer_list<const char*> labels);
    PassBehaviour& AddPass(Kelto::GameObject& gameObject, const std::string& label, int32_t queueIndex = 0);
    // Runs the Update pass of the behaviour manager.
    static void RunUpdate();
    // Advances the virtual clock; the frame count with it when newFrame.
    void Advance(double seconds, bool newFrame = true);
    // The log since the last call, then cleared.
    std::vector<std::string> TakeLog();

    static double s_Time;
    static int32_t s_Frame;
    // Created from code and placed in the manager context by SetUp.
    DelayedCallManager* m_DelayedCalls = nullptr;
};
