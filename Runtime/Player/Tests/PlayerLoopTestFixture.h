#pragma once
// Shared set-up of the player tests: the object model with the class lists of
// the serialization, player-manager and player areas, the message tables, and
// a time manager, input manager, delayed-call manager and build settings in
// their slots, on a virtual clock. One call log receives what the loop's
// hooks, the player services, a recording graphics device and recording
// behaviours are asked to do, so a test compares whole sequences.

#include "Runtime/Managers/InputManager.h"
#include "Runtime/Managers/PlayerServices.h"
#include "Runtime/Managers/TimeManager.h"

#include "Runtime/Serialization/BuildSettings.h"

#include "Runtime/Objects/BaseBehaviourManager.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/GameObject.h"

#include "Runtime/GraphicsDevice/Testing/RecordingNullGfxDevice.h"

#include "Runtime/Core/Time/VirtualClock.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace PlayerLoopTesting
{
std::vector<std::string>& CallLog();

// Registers with the behaviour, fixed and late managers. Each pass appends
// "<label> FixedUpdate" (or "FixedUpdate" without a label) and so on; each
// application message "<label> OnApplicationPause(true)" and the like. The
// actions run after the entry.
class RecordingBehaviour : public Behaviour
{
    KELTO_DECLARE_OBJECT_WITH_ID(RecordingBehaviour, Behaviour, 4020, false)
    KELTO_DECLARE_VIRTUAL_TRANSFER()
    RecordingBehaviour(MemLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }

    // Registers the application-message handlers; between
    // InitializeMessageHandlers and BuildMessageHandlers.
    static void RegisterHandlers();

    void Update() override { Record("Update", onUpdate); }
    void FixedUpdate() override { Record("FixedUpdate", nullptr); }
    void LateUpdate() override { Record("LateUpdate", nullptr); }
    void AddToManager() override;
    void RemoveFromManager() override;
    void Deactivate(int32_t deactivateMode) override;

    // The handlers' common body.
    void OnApplicationMessage(const char* name, MessageData& data);

    std::string label;
    std::function<void()> onUpdate;
    std::function<void()> onQuit;

private:
    void Record(const std::string& what, const std::function<void()>& action);

    BehaviourListNode m_UpdateNode{this};
    BehaviourListNode m_FixedNode{this};
    BehaviourListNode m_LateNode{this};
};

// The null device; frames, presents, statistics resets and recoveries go to
// the call log. handleInvalidStateResult is what a recovery answers (and,
// when true, the device is valid again).
class RecordingDevice : public RecordingNullGfxDevice
{
public:
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    void ResetFrameStats() override;
    bool HandleInvalidState() override;

    bool handleInvalidStateResult = true;
    // The fixed-step count of the frame timing counters at each present.
    std::vector<int32_t> presentedFixedSteps;
};

// Every loop hook appends its field name.
void InstallRecordingHooks();
// Every player service appends its name (with its argument in parentheses);
// the screen is 320 x 480.
PlayerServices MakeRecordingServices();

class PlayerLoopTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // A derived fixture registers its own classes (before RegisterAllClasses)
    // and message handlers (between InitializeMessageHandlers and
    // BuildMessageHandlers).
    virtual void RegisterTestClasses() {}
    virtual void RegisterTestHandlers() {}

    // An active game object with a transform and a recording behaviour.
    RecordingBehaviour& MakeBehaviour(const char* name, const std::string& label = std::string());
    // Moves the clock by seconds, then runs one frame.
    bool Frame(double seconds);
    // The two frames after a reset that do not follow the clock: afterwards
    // every frame follows the clock.
    void RunStartFrames();
    // The log since the last call, then cleared.
    std::vector<std::string> TakeLog();

    VirtualClock m_Clock;
    std::unique_ptr<ScopedMonotonicClock> m_ClockScope;
    std::unique_ptr<ScopedPlayerServices> m_Services;
    RecordingDevice m_Device;
    TimeManager* m_Time = nullptr;
    InputManager* m_Input = nullptr;
    DelayedCallManager* m_DelayedCalls = nullptr;
    BuildSettings* m_BuildSettings = nullptr;
};
} // namespace PlayerLoopTesting
