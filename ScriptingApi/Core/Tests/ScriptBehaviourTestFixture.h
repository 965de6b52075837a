#pragma once
// The script-behaviour and coroutine tests' fixture: script components made
// as a scene load makes them (script set, then attached and woken), and a
// frame driver that runs the passes in the player loop's order, writing its
// markers into the trace.

#include "ScriptingApi/Core/Tests/ObjectApiTestFixture.h"
#include "ScriptingApi/Core/Tests/ScriptBehaviourTestClasses.h"

#include "Runtime/Scripting/ScriptBehaviour.h"

#include "Runtime/Objects/BehaviourManager.h"
#include "Runtime/Objects/DelayedCallManager.h"

class ScriptBehaviourTest : public ObjectApiTest
{
protected:
    void SetUp() override
    {
        ObjectApiTest::SetUp();
        BehaviourTest::Trace().clear();
    }

    // A script component of class T on gameObject, enabled or not.
    template<class T>
    static ScriptBehaviour& Attach(Kelto::GameObject& gameObject, bool enabled = true)
    {
        auto* behaviour = static_cast<ScriptBehaviour*>(
            Object::Produce(ClassID::ScriptBehaviour, 0, kMemBaseObject, kRegisterNow));
        behaviour->ResetToDefaults();
        behaviour->SetScriptClass(T::GetClass());
        if (!enabled)
            behaviour->SetEnabled(false);
        gameObject.AddComponentInternal(*behaviour);
        return *behaviour;
    }
    template<class T>
    static Aotrun::Ref<T> InstanceOf(ScriptBehaviour& behaviour)
    {
        return Aotrun::Ref<T>(static_cast<T*>(behaviour.GetInstance()));
    }

    // One frame, 0.1 s after the last: start-of-frame pass, Update, its
    // delayed pass, LateUpdate, its delayed pass, then the end of the frame.
    static void Frame()
    {
        AdvanceClock(0.1);
        BehaviourTest::Trace().push_back("-- frame");
        DelayedCalls().Update(DelayedCallManager::kRunStartupFrame);
        GetBehaviourManager()->Update();
        DelayedCalls().Update(DelayedCallManager::kRunDynamicFrameRate);
        GetLateBehaviourManager()->Update();
        DelayedCalls().Update(DelayedCallManager::kRunDynamicFrameRate);
        BehaviourTest::Trace().push_back("-- end of frame");
        DelayedCalls().Update(DelayedCallManager::kEndOfFrame);
    }
    // One fixed-time step: FixedUpdate, then its delayed pass.
    static void FixedStep()
    {
        BehaviourTest::Trace().push_back("-- fixed");
        GetFixedBehaviourManager()->Update();
        DelayedCalls().Update(DelayedCallManager::kRunFixedFrameRate);
    }
    static std::vector<std::string> TakeTrace()
    {
        std::vector<std::string> trace;
        trace.swap(BehaviourTest::Trace());
        return trace;
    }
};
