// Delayed invocation: Invoke and InvokeRepeating by method name on the
// delayed-call manager, in due order, cancelled with CancelInvoke or with the
// object.
#include "Runtime/Scripting/DelayedInvoke.h"

#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/Tests/ScriptCacheTestFixture.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/Object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ScriptCacheTest;
using Trace = std::vector<std::string>;

namespace
{
// Checks delayed calls against a clock that the tests set by hand. A test queues methods by name
// on a behaviour, RunAt moves the time and makes one pass of the manager, and the methods that ran
// leave their names in the static trace of Invoked. TakeTrace empties that trace, so an
// expectation sees just the calls made since the previous one. Clock and trace outlive a test,
// which is why SetUp resets both.
double s_InvokeTestTime = 0.0;
double InvokeTestTime() { return s_InvokeTestTime; }
// The frame number stays at 0, so time alone moves between passes.
int32_t InvokeTestFrame() { return 0; }

class DelayedInvokeTest : public ScriptCacheFixture
{
protected:
    void SetUp() override
    {
        ScriptCacheFixture::SetUp();
        s_InvokeTestTime = 0.0;
        SetDelayedCallTimeSource(&InvokeTestTime, &InvokeTestFrame);
        m_Calls = KELTO_NEW(DelayedCallManager, kMemBaseObject)(kMemBaseObject, kRegisterNow);
        ::Object::AssignRuntimeInstanceID(m_Calls);
        SetManagerInContext(ManagerContext::kDelayedCallManager, m_Calls);
        Invoked::s_Trace.clear();
    }
    // Undoes SetUp in reverse: the manager goes while the time source and the base fixture still
    // stand.
    void TearDown() override
    {
        DestroySingleObject(m_Calls); // frees the names still pending
        SetDelayedCallTimeSource(nullptr, nullptr);
        ScriptCacheFixture::TearDown();
    }

    // An engine object whose script instance is an Invoked.
    ::Object& MakeBehaviour()
    {
        ::Object& behaviour = MakeContext();
        // The link is made in both directions: the instance gets the ID and address of the
        // behaviour, and the behaviour gets the instance.
        ScriptingObjectPtr instance = Aotrun::New<Invoked>().Get();
        SetInstanceIDOfScriptingObject(instance, behaviour.GetInstanceID());
        SetCachedPtrOfScriptingObject(instance, &behaviour);
        behaviour.SetCachedScriptingObject(instance);
        return behaviour;
    }
    static void Invoke(::Object* behaviour, const char* method, float delay, float rate = 0.0f)
    {
        InvokeDelayed(behaviour, CreateScriptingString(method), delay, rate);
    }
    // Advances the clock and runs the pass after Update.
    void RunAt(double time)
    {
        // Set before Update, so that the pass reads the new time through InvokeTestTime.
        s_InvokeTestTime = time;
        m_Calls->Update(DelayedCallManager::kRunDynamicFrameRate);
    }
    static Trace TakeTrace()
    {
        Trace trace;
        trace.swap(Invoked::s_Trace);
        return trace;
    }

    DelayedCallManager* m_Calls = nullptr;
};
} // namespace

TEST_F(DelayedInvokeTest, InvocationsRunInDueOrderAndRepeatUntilCancelled)
{
    ::Object& behaviour = MakeBehaviour();
    Invoke(&behaviour, "Reload", 2.0f);
    Invoke(&behaviour, "Fire", 1.0f, 0.5f);
    Invoke(&behaviour, "Aim", 0.5f);    // takes a parameter: not called
    Invoke(&behaviour, "Nothing", 0.5f); // not defined: not called
    // Names that cannot be called are queued too, so all four count.
    EXPECT_EQ(m_Calls->GetCallCount(), 4u);

    // Aim and Nothing came due at 0.5 and leave no trace.
    RunAt(0.9);
    EXPECT_EQ(TakeTrace(), Trace{});
    RunAt(1.0);
    EXPECT_EQ(TakeTrace(), Trace{"Fire"});
    RunAt(1.5);
    EXPECT_EQ(TakeTrace(), Trace{"Fire"});
    // Fire was queued again at 1.5 for 2.0, after Reload had been queued for the same time, so
    // Reload goes first.
    RunAt(2.0);
    EXPECT_EQ(TakeTrace(), (Trace{"Reload", "Fire"})); // scheduled first, due at the same time
    EXPECT_EQ(m_Calls->GetCallCount(), 1u);          // only the repeating call is left

    CancelInvokeAll(&behaviour);
    EXPECT_EQ(m_Calls->GetCallCount(), 0u);
    RunAt(3.0);
    EXPECT_EQ(TakeTrace(), Trace{});
}

TEST_F(DelayedInvokeTest, CancelInvokeTouchesOnlyItsBehaviour)
{
    ::Object& mine = MakeBehaviour();
    ::Object& other = MakeBehaviour();
    Invoke(&mine, "Fire", 1.0f);
    Invoke(&mine, "Reload", 1.0f, 1.0f);
    Invoke(&other, "Reload", 1.0f);
    // Takes the single and the repeating call of this object, leaving one of three.
    CancelInvokeAll(&mine);
    EXPECT_EQ(m_Calls->GetCallCount(), 1u);
    RunAt(1.0);
    // Both objects had a Reload due at 1.0; a single entry shows that cancelling goes by object,
    // not by method name.
    EXPECT_EQ(TakeTrace(), Trace{"Reload"});
}

TEST_F(DelayedInvokeTest, InvocationsGoWithTheirObject)
{
    ::Object& doomed = MakeBehaviour();
    ::Object& survivor = MakeBehaviour();
    Invoke(&doomed, "Fire", 1.0f, 1.0f);
    Invoke(&survivor, "Reload", 1.0f);
    DestroySingleObject(&doomed);
    RunAt(1.0);
    EXPECT_EQ(TakeTrace(), Trace{"Reload"});
    EXPECT_EQ(m_Calls->GetCallCount(), 0u); // the dropped call freed its name

    // A repeating call whose method destroys its own object stops.
    ::Object& vanishing = MakeBehaviour();
    Invoke(&vanishing, "Vanish", 0.5f, 0.5f);
    // By 1.5 the times 0.5, 1.0 and 1.5 have all passed, yet one Vanish is expected, since the
    // first call ends the object.
    RunAt(1.5);
    RunAt(2.0);
    EXPECT_EQ(TakeTrace(), Trace{"Vanish"});
    EXPECT_EQ(m_Calls->GetCallCount(), 0u);
}

TEST_F(DelayedInvokeTest, AThrowingMethodIsLoggedAndItsRepeatsGoOn)
{
    ::Object& behaviour = MakeBehaviour();
    Invoke(&behaviour, "Explode", 0.5f, 1.0f);
    ConsoleCapture console;
    RunAt(0.5);
    // The repeat is due at 0.5 + 1.0 = 1.5, although the first call threw.
    RunAt(1.5);
    EXPECT_EQ(TakeTrace(), (Trace{"Explode", "Explode"}));
    EXPECT_EQ(console.Count("boom"), 2);
}

TEST_F(DelayedInvokeTest, RepeatRatesAtOrBelowTheMinimumAreRefused)
{
    ::Object& behaviour = MakeBehaviour();
    // The last rate is the limit itself, which is refused as well.
    for (float rate : {0.000001f, -1.0f, 0.00001f})
    {
        try
        {
            Invoke(&behaviour, "Fire", 1.0f, rate);
            // Records the failure without leaving the loop, so the other rates are still tried.
            ADD_FAILURE() << "rate " << rate << " was accepted";
        }
        catch (const Aotrun::ManagedException& raised)
        {
            EXPECT_EQ(ScriptingStringToCppString(raised.Get()->get_Message()),
                      "Invoke repeat rate has to be larger than 0.00001F)");
        }
    }
    // A refused call leaves nothing in the queue.
    EXPECT_EQ(m_Calls->GetCallCount(), 0u);
    Invoke(&behaviour, "Fire", 1.0f, 0.0f); // 0: once
    Invoke(nullptr, "Fire", 1.0f);          // no behaviour: dropped when due
    // Long past the due time of 1.0, a single call still runs just once.
    RunAt(5.0);
    EXPECT_EQ(TakeTrace(), Trace{"Fire"});
    EXPECT_EQ(m_Calls->GetCallCount(), 0u);
}
