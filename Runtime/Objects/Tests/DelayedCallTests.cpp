/*
 * Checks DelayedCallManager: which queued calls a pass runs, in what order, and when each clean-up
 * happens. A test queues calls, moves time with Advance and then calls Update with a mask of
 * passes. Callbacks and clean-ups write to one shared log, which TakeLog returns and empties, so
 * an expected list also fixes their relative order. The DelayedDestroy tests use the same fixture
 * to check DestroyObjectDelayed, which relies on the manager.
 */
#include "Runtime/Objects/DestroyObjectDelayed.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Tests/BehaviourTestFixture.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

using Kelto::GameObject;
using Log = std::vector<std::string>;

namespace
{
constexpr int32_t kRunDynamic = DelayedCallManager::kRunDynamicFrameRate;
constexpr int32_t kRunFixed = DelayedCallManager::kRunFixedFrameRate;
constexpr int32_t kRunStartup = DelayedCallManager::kRunStartupFrame;
constexpr int32_t kNextFrame = DelayedCallManager::kWaitForNextFrame;

// The user data of a call is its name; calls log "<name>", clean-ups "~<name>".
struct NamedCall
{
    std::string name;
    std::function<void()> action;
};

// Logs the name before running the action, so whatever the action triggers appears behind it. The
// action is copied first, so the running function object stays alive even if call.action is
// replaced.
void LogCall(Object*, void* userData)
{
    NamedCall& call = *static_cast<NamedCall*>(userData);
    CallLog().push_back(call.name);
    if (std::function<void()> action = call.action)
        action();
}

void OtherCall(Object*, void* userData) { CallLog().push_back("other " + static_cast<NamedCall*>(userData)->name); }

void LogCleanup(void* userData) { CallLog().push_back("~" + static_cast<NamedCall*>(userData)->name); }

// Predicate for cancelling: receives the call's user data and the value given to
// CancelCallDelayed; non-zero selects the call.
int NameIs(void* userData, void* name)
{
    return static_cast<NamedCall*>(userData)->name == *static_cast<std::string*>(name) ? 1 : 0;
}
} // namespace

class DelayedCalls : public BehaviourTest
{
protected:
    void SetUp() override
    {
        BehaviourTest::SetUp();
        host = &MakeObject("Host");
        TakeLog();
    }

    NamedCall& Call(const std::string& name)
    {
        m_Calls.push_back(NamedCall{name, nullptr});
        return m_Calls.back();
    }
    void Schedule(NamedCall& call, int32_t mode, float delay, float repeatRate = 0.0f, Object* object = nullptr)
    {
        m_DelayedCalls->CallDelayed(&LogCall, PPtr<Object>(object ? object : host), &call, &LogCleanup, mode, delay,
                                   repeatRate);
    }

    GameObject* host = nullptr;
    // A deque, because push_back leaves existing elements in place: their addresses are queued as
    // user data, and tests keep references to them.
    std::deque<NamedCall> m_Calls;
};

TEST_F(DelayedCalls, DueCallsRunByTimeThenSchedulingOrderInMatchingPasses)
{
    Advance(10.0);
    Schedule(Call("half"), kRunDynamic, 0.5f);
    Schedule(Call("now"), kRunDynamic, 0.0f);
    Schedule(Call("now too"), kRunDynamic | kRunFixed, 0.0f);
    Schedule(Call("startup"), kRunStartup, 0.0f);

    // A due record runs when its mode shares a bit with the mask. "now too" is used up here and is
    // therefore absent from the dynamic pass that follows.
    m_DelayedCalls->Update(kRunFixed);
    EXPECT_EQ(TakeLog(), (Log{"now too", "~now too"}));
    m_DelayedCalls->Update(kRunDynamic);
    EXPECT_EQ(TakeLog(), (Log{"now", "~now"}));
    Advance(0.5);
    // startup, due at 10.0, comes before half, due at 10.5, though half was queued first.
    m_DelayedCalls->Update(kRunDynamic | kRunStartup);
    EXPECT_EQ(TakeLog(), (Log{"startup", "~startup", "half", "~half"}));
    EXPECT_EQ(m_DelayedCalls->GetCallCount(), 0u);
}

TEST_F(DelayedCalls, CallsScheduledDuringAPassWaitForTheNextOne)
{
    NamedCall& inner = Call("inner");
    NamedCall& outer = Call("outer");
    outer.action = [&] { Schedule(inner, kRunDynamic, 0.0f); };
    Schedule(outer, kRunDynamic, 0.0f);
    Schedule(Call("tail"), kRunDynamic, 0.0f);
    // outer and tail are now 5 seconds overdue, so an inner queued at the present time with no
    // delay sorts behind both.
    Advance(5.0, false);

    // inner is due (4.0) and sorts after tail, yet waits.
    m_DelayedCalls->Update(kRunDynamic); // after Update
    EXPECT_EQ(TakeLog(), (Log{"outer", "~outer", "tail", "~tail"}));
    // Neither time nor frame has moved; a new pass is enough to release inner.
    m_DelayedCalls->Update(kRunDynamic); // after LateUpdate
    EXPECT_EQ(TakeLog(), (Log{"inner", "~inner"}));
}

TEST_F(DelayedCalls, NextFrameCallsNeverRunInTheFrameThatScheduledThem)
{
    Schedule(Call("next frame"), kRunDynamic | kNextFrame, 0.0f);
    // Passing false moves time without starting a new frame, so the call is overdue but still held
    // back. The Advance(0.0) below does the reverse and releases it.
    Advance(5.0, false);
    m_DelayedCalls->Update(kRunDynamic);
    EXPECT_TRUE(TakeLog().empty());
    Advance(0.0);
    m_DelayedCalls->Update(kRunDynamic);
    EXPECT_EQ(TakeLog(), (Log{"next frame", "~next frame"}));
}

TEST_F(DelayedCalls, RepeatingCallsCatchUpOnlyBehindLaterRecords)
{
    Schedule(Call("repeat"), kRunDynamic, 0.25f, 0.25f);
    Advance(1.25);
    // Alone it runs once per pass, however far behind.
    m_DelayedCalls->Update(kRunDynamic);
    EXPECT_EQ(TakeLog(), (Log{"repeat"}));
    // Its next time is 0.5. Later-due records let it catch up: each copy that
    // sorts after the record the pass visits next runs in the same pass.
    Schedule(Call("a"), kRunDynamic, -0.65f); // due 0.6
    Schedule(Call("b"), kRunDynamic, -0.45f); // due 0.8
    // Traced at time 1.25: repeat runs for 0.5 and is queued again for 0.75, behind a at 0.6, so
    // the pass meets it again after a. That run queues 1.0, behind b at 0.8, and is met again
    // after b. The last run queues 1.25 with no later record left to visit, so the pass ends
    // although 1.25 is due.
    m_DelayedCalls->Update(kRunDynamic);
    EXPECT_EQ(TakeLog(), (Log{"repeat", "a", "~a", "repeat", "b", "~b", "repeat"}));
    // Cancelling runs the clean-up once.
    m_DelayedCalls->CancelCallDelayed(PPtr<Object>(host), &LogCall);
    EXPECT_EQ(TakeLog(), (Log{"~repeat"}));
    EXPECT_EQ(m_DelayedCalls->GetCallCount(), 0u);
}

TEST_F(DelayedCalls, CancellingFromACallbackIsSafeAndPredicatesSelect)
{
    NamedCall& first = Call("first");
    NamedCall& second = Call("second");
    Schedule(first, kRunDynamic, 0.0f);
    Schedule(second, kRunDynamic, 0.0f);
    Schedule(Call("third"), kRunDynamic, 0.0f);
    std::string secondName = "second";
    // Cancels the record the pass would visit next. Its clean-up runs at once, ahead of the one
    // for first, which waits until the callback has returned; the pass then goes on with third.
    first.action = [&] { m_DelayedCalls->CancelCallDelayed(PPtr<Object>(host), &LogCall, &NameIs, &secondName); };
    m_DelayedCalls->Update(kRunDynamic);
    EXPECT_EQ(TakeLog(), (Log{"first", "~second", "~first", "third", "~third"}));

    NamedCall& a = Call("a");
    NamedCall& b = Call("b");
    NamedCall& kept = Call("kept");
    Schedule(a, kRunDynamic, 1.0f);
    m_DelayedCalls->CallDelayed(&OtherCall, PPtr<Object>(host), &b, &LogCleanup, kRunDynamic, 1.0f, 0.0f);
    // Same callback as b but a null object, so cancelling for host passes it over.
    m_DelayedCalls->CallDelayed(&OtherCall, PPtr<Object>(0), &kept, &LogCleanup, kRunDynamic, 1.0f, 0.0f);
    m_DelayedCalls->CancelCallDelayed2(PPtr<Object>(host), &LogCall, &OtherCall);
    EXPECT_EQ(TakeLog(), (Log{"~a", "~b"}));
    m_DelayedCalls->ClearAll();
    EXPECT_EQ(TakeLog(), (Log{"~kept"}));
}

TEST_F(DelayedCalls, ACallWhoseObjectIsGoneIsDroppedAfterItsCleanup)
{
    GameObject& doomed = MakeObject("Doomed");
    Schedule(Call("never"), kRunDynamic, 1.0f, 0.0f, &doomed);
    Schedule(Call("stopper"), kRunDynamic, 2.0f);
    // The record stays queued after its object is gone. The pass skips the callback but still runs
    // the clean-up, so the user data can be released.
    Kelto::DestroyObjectChecked(&doomed, false);
    Advance(1.0);
    m_DelayedCalls->Update(kRunDynamic);
    EXPECT_EQ(TakeLog(), (Log{"~never"}));

    // ClearAll from a callback ends the pass.
    NamedCall& clearer = Call("clearer");
    clearer.action = [&] { m_DelayedCalls->ClearAll(); };
    Schedule(clearer, kRunDynamic, 0.0f);
    Schedule(Call("after"), kRunDynamic, 0.0f);
    m_DelayedCalls->Update(kRunDynamic);
    // ClearAll cleans up the waiting records in due order, after at 1.0 before stopper at 2.0. The
    // running record comes last, once its callback has returned.
    EXPECT_EQ(TakeLog(), (Log{"clearer", "~after", "~stopper", "~clearer"}));
    EXPECT_EQ(m_DelayedCalls->GetCallCount(), 0u);
}

TEST_F(DelayedCalls, TheManagerIsReachedThroughItsContextSlotUntilDestroyed)
{
    EXPECT_EQ(GetDelayedCallManager(), m_DelayedCalls);
    EXPECT_STREQ(m_DelayedCalls->GetName(), "DelayedCallManager");
    Schedule(Call("pending"), kRunDynamic, 1.0f);
    // Destroying the manager runs the clean-ups of calls still waiting.
    DestroySingleObject(m_DelayedCalls);
    m_DelayedCalls = nullptr;
    EXPECT_EQ(TakeLog(), (Log{"~pending"}));
    EXPECT_EQ(GetDelayedCallManager(), nullptr);

    // Without a manager a delayed destruction does nothing.
    GameObject& target = MakeObject("Target");
    DestroyObjectDelayed(&target, 0.0f);
    EXPECT_NE(Object::FindByInstanceID(target.GetInstanceID()), nullptr);
}

using DelayedDestroy = DelayedCalls;

TEST_F(DelayedDestroy, DestroysInTheFixedAndDynamicPassesOnceDue)
{
    GameObject& target = MakeObject("Target");
    const int32_t id = target.GetInstanceID();
    DestroyObjectDelayed(&target, 1.0f);
    m_DelayedCalls->Update(kRunDynamic);
    Advance(1.0);
    // The target is due now, but a delayed destruction does not run in these passes.
    m_DelayedCalls->Update(kRunStartup | DelayedCallManager::kEndOfFrame);
    EXPECT_NE(Object::FindByInstanceID(id), nullptr);
    m_DelayedCalls->Update(kRunFixed);
    EXPECT_EQ(Object::FindByInstanceID(id), nullptr);

    // A component goes off its game object; the refusal rules apply.
    PassBehaviour& behaviour = AddPass(*host, "b");
    DestroyObjectDelayed(&behaviour, 0.0f);
    DestroyObjectDelayed(host->GetTransform(), 0.0f);
    ConsoleCapture capture;
    // The refusal comes when the call runs, not when it is queued: capture starts after the
    // queueing and still sees the message.
    m_DelayedCalls->Update(kRunDynamic);
    EXPECT_EQ(host->GetComponentCount(), 1);
    EXPECT_TRUE(capture.Contains("Can't destroy Transform component of 'Host'."));
}

TEST_F(DelayedDestroy, AnObjectGoneBeforeTheDueTimeOrNullIsLeftAlone)
{
    GameObject& target = MakeObject("Target");
    DestroyObjectDelayed(&target, 0.5f);
    DestroyObjectDelayed(nullptr, 0.0f);
    Kelto::DestroyObjectChecked(&target, false);
    // A null target is queued too, and a destroyed one keeps its record; the pass drops both
    // without a console message.
    EXPECT_EQ(m_DelayedCalls->GetCallCount(), 2u);

    ConsoleCapture capture;
    Advance(1.0);
    m_DelayedCalls->Update(kRunDynamic);
    EXPECT_EQ(m_DelayedCalls->GetCallCount(), 0u);
    EXPECT_EQ(capture.WriteCount(), 0u);
}
