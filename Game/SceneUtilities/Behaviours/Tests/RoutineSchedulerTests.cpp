// The routine scheduler on its owner's ticks: when each kind of yield
// resumes its routine, tasks waiting on tasks, additions and Clear during a
// tick, unsupported yields, and waits that land on frame or time 0.
#include "Game/SceneUtilities/Behaviours/RoutineScheduler.h"

#include "Platform/Aotrun/Managed.h"
#include "Platform/Aotrun/System/Boolean.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace RoutineSchedulerTests
{
using namespace Aotrun;
using Game::RoutineScheduler;
using Game::RoutineTask;

std::vector<std::string> s_Trace;

// "<what>@<frame>/<time>" of the tick in progress.
void Note(const Ref<RoutineScheduler>& scheduler, const char* what)
{
    char text[96];
    std::snprintf(text, sizeof(text), "%s@%d/%g", what, scheduler->frame, double(scheduler->time));
    s_Trace.push_back(text);
}

Enumerator YieldThenNote(Ref<RoutineScheduler> scheduler, Ref<System::Object> wait)
{
    Note(scheduler, "first");
    co_yield wait;
    Note(scheduler, "resumed");
}

Enumerator Finishes(Ref<RoutineScheduler> scheduler)
{
    Note(scheduler, "short");
    co_return;
}

Enumerator WaitsOn(Ref<RoutineScheduler> scheduler, Ref<RoutineTask> awaited)
{
    Note(scheduler, "waiter");
    co_yield awaited;
    Note(scheduler, "waiter resumed");
}

Enumerator Counts(Ref<RoutineScheduler> scheduler)
{
    for (;;)
    {
        Note(scheduler, "step");
        co_yield nullptr;
    }
}

// The timer script's routine: 2 frames, 3.5 seconds, then a helper routine
// added and awaited.
Enumerator Helper(Ref<RoutineScheduler> scheduler)
{
    Note(scheduler, "helper");
    co_yield BoxValue(int32_t(1));
    Note(scheduler, "helper done");
}

Enumerator Timer(Ref<RoutineScheduler> scheduler)
{
    Note(scheduler, "timer");
    co_yield BoxValue(int32_t(2));
    Note(scheduler, "after frames");
    co_yield BoxValue(3.5f);
    Note(scheduler, "after seconds");
    co_yield scheduler->Add(Helper(scheduler));
    Note(scheduler, "after helper");
}

Enumerator AddsAnother(Ref<RoutineScheduler> scheduler)
{
    Note(scheduler, "adder");
    scheduler->Add(Counts(scheduler));
    co_yield nullptr;
}

Enumerator Clears(Ref<RoutineScheduler> scheduler)
{
    Note(scheduler, "clearer");
    scheduler->Clear();
    co_yield nullptr;
    Note(scheduler, "clearer resumed");
}

Enumerator YieldsText(Ref<RoutineScheduler> scheduler)
{
    Note(scheduler, "texter");
    co_yield "soon"_s;
    Note(scheduler, "texter resumed");
}

class RoutineSchedulerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Trace.clear();
        scheduler = New<RoutineScheduler>();
    }
    // The trace written by one tick.
    std::vector<std::string> Tick(int32_t frame, float time)
    {
        s_Trace.clear();
        scheduler->Tick(frame, time);
        return s_Trace;
    }
    using Trace = std::vector<std::string>;
    Ref<RoutineScheduler> scheduler;
};

TEST_F(RoutineSchedulerTest, EachYieldResumesAtTheFirstTickThatMeetsIt)
{
    const struct
    {
        const char* name;
        Ref<System::Object> wait;
        std::vector<std::pair<int32_t, float>> ticks; // after the first step's tick
        std::string resumedAt;                         // "" never
    } kCases[] = {
        {"int 2 at frame 100", BoxValue(int32_t(2)), {{101, 10.1f}, {102, 10.2f}, {103, 10.3f}}, "resumed@102/10.2"},
        {"null at frame 100", nullptr, {{101, 10.1f}, {102, 10.2f}}, "resumed@101/10.1"},
        {"float 3.5 at time 10", BoxValue(3.5f), {{101, 12}, {102, 13.4f}, {103, 13.6f}, {104, 14}}, "resumed@103/13.6"},
        {"int 0 at frame 100", BoxValue(int32_t(0)), {{101, 10.1f}, {102, 10.2f}}, "resumed@101/10.1"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        scheduler->Clear();
        scheduler->Add(YieldThenNote(scheduler, c.wait));
        EXPECT_EQ(Tick(100, 10.0f), Trace{"first@100/10"});
        std::string resumed;
        for (auto [frame, time] : c.ticks)
            for (const std::string& line : Tick(frame, time))
                resumed += line;
        EXPECT_EQ(resumed, c.resumedAt);
        EXPECT_FALSE(scheduler->HasTasks());
    }
}

// The fault this scheduler mends: a wait set to 0 (or landing at or below
// 0) is a wait, not "no wait", and the next tick that meets it resumes it.
TEST_F(RoutineSchedulerTest, WaitsOnFrameOrTimeZeroResume)
{
    const struct
    {
        const char* name;
        int32_t frame;
        float time;
        Ref<System::Object> wait;
        std::string resumedAt;
    } kCases[] = {
        {"0 frames at frame 0", 0, 0.0f, BoxValue(int32_t(0)), "resumed@1/0.02"},
        {"0.0 s at time 0", 0, 0.0f, BoxValue(0.0f), "resumed@1/0.02"},
        {"-5 frames at frame 5: a wait on frame 0", 5, 0.5f, BoxValue(int32_t(-5)), "resumed@1/0.02"},
        {"-3 frames at frame 1: a wait below 0", 1, 0.5f, BoxValue(int32_t(-3)), "resumed@1/0.02"},
        {"-2.0 s at time 2: a wait on time 0", 7, 2.0f, BoxValue(-2.0f), "resumed@1/0.02"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        scheduler->Clear();
        Ref<RoutineTask> task = scheduler->Add(YieldThenNote(scheduler, c.wait));
        Tick(c.frame, c.time);
        EXPECT_FALSE(task->done);
        EXPECT_EQ(Tick(1, 0.02f), Trace{c.resumedAt});
        EXPECT_TRUE(task->done);
    }
}

TEST_F(RoutineSchedulerTest, TimerRoutineWaitsFramesSecondsThenItsHelper)
{
    Ref<RoutineTask> timer = scheduler->Add(Timer(scheduler));
    EXPECT_TRUE(scheduler->HasTasks());
    EXPECT_EQ(Tick(99, 9.9f), Trace{"timer@99/9.9"});
    EXPECT_TRUE(Tick(100, 10.0f).empty());
    EXPECT_EQ(Tick(101, 10.0f), Trace{"after frames@101/10"});
    EXPECT_TRUE(Tick(102, 13.25f).empty());
    // The helper is added during the tick: first stepped at the next one.
    EXPECT_EQ(Tick(103, 13.5f), Trace{"after seconds@103/13.5"});
    EXPECT_EQ(Tick(104, 13.75f), Trace{"helper@104/13.75"});
    // The helper ends before the walk reaches the timer: it resumes in the
    // same tick.
    EXPECT_FALSE(timer->done);
    EXPECT_EQ(Tick(105, 14.0f), (Trace{"helper done@105/14", "after helper@105/14"}));
    EXPECT_TRUE(timer->done);
    EXPECT_FALSE(scheduler->HasTasks());
    EXPECT_TRUE(Tick(106, 14.5f).empty()); // an empty scheduler only stores the tick
    EXPECT_EQ(scheduler->frame, 106);
    EXPECT_EQ(scheduler->time, 14.5f);
}

TEST_F(RoutineSchedulerTest, WaitingOnAFinishedTaskResumesAtTheNextTick)
{
    Ref<RoutineTask> finished = scheduler->Add(Finishes(scheduler));
    Tick(1, 0.1f);
    ASSERT_TRUE(finished->done);
    EXPECT_FALSE(finished->prev);
    EXPECT_FALSE(finished->next);
    scheduler->Add(WaitsOn(scheduler, finished));
    EXPECT_EQ(Tick(2, 0.2f), Trace{"waiter@2/0.2"});
    EXPECT_EQ(Tick(3, 0.3f), Trace{"waiter resumed@3/0.3"});
}

TEST_F(RoutineSchedulerTest, TasksAddedDuringATickAreSteppedFromTheNext)
{
    Ref<RoutineTask> adder = scheduler->Add(AddsAnother(scheduler));
    EXPECT_EQ(Tick(1, 0.1f), Trace{"adder@1/0.1"});
    EXPECT_TRUE(scheduler->head != adder); // the new task went to the front
    EXPECT_EQ(Tick(2, 0.2f), Trace{"step@2/0.2"});
    EXPECT_TRUE(adder->done); // the adder ended in that tick too
    EXPECT_EQ(Tick(3, 0.3f), Trace{"step@3/0.3"});
}

TEST_F(RoutineSchedulerTest, UnsupportedYieldRaisesWithTheTypeNameAndKeepsTheTask)
{
    Ref<RoutineTask> counter = scheduler->Add(Counts(scheduler));
    Ref<RoutineTask> texter = scheduler->Add(YieldsText(scheduler)); // in front: visited first
    s_Trace.clear();
    System::Exception* raised = Guard([&] { scheduler->Tick(1, 0.1f); });
    ASSERT_NE(raised, nullptr);
    const std::string text = DescribeException(raised);
    EXPECT_EQ(text.rfind("System.ArgumentException: ", 0), 0u) << text;
    EXPECT_NE(text.find(std::string(RoutineScheduler::UnsupportedYieldMessage) + "System.String"), std::string::npos)
        << text;
    EXPECT_EQ(s_Trace, Trace{"texter@1/0.1"}); // the rest of the tick was not visited
    EXPECT_FALSE(texter->done);
    // The raising task was left awaiting nothing: the next tick steps it on
    // past its yield, then the others.
    EXPECT_EQ(Tick(2, 0.2f), (Trace{"texter resumed@2/0.2", "step@2/0.2"}));
    EXPECT_TRUE(texter->done);
    EXPECT_FALSE(counter->done);
}

TEST_F(RoutineSchedulerTest, ClearDuringAStepDropsTheTasksButFinishesTheWalk)
{
    Ref<RoutineTask> later = scheduler->Add(Counts(scheduler));
    Ref<RoutineTask> clearer = scheduler->Add(Clears(scheduler));
    EXPECT_EQ(Tick(1, 0.1f), (Trace{"clearer@1/0.1", "step@1/0.1"}));
    EXPECT_FALSE(scheduler->HasTasks());
    EXPECT_TRUE(Tick(2, 0.2f).empty());
    EXPECT_FALSE(clearer->done);
    EXPECT_FALSE(later->done);
}

TEST_F(RoutineSchedulerTest, NullRoutineAddsNothingAndUnlinkingKeepsTheList)
{
    EXPECT_FALSE(scheduler->Add(nullptr));
    EXPECT_FALSE(scheduler->HasTasks());
    // Three tasks; the middle one (second added) ends first, then the head.
    Ref<RoutineTask> oldest = scheduler->Add(Counts(scheduler));
    Ref<RoutineTask> middle = scheduler->Add(Finishes(scheduler));
    Ref<RoutineTask> newest = scheduler->Add(YieldThenNote(scheduler, BoxValue(int32_t(1))));
    Tick(1, 0.1f);
    EXPECT_TRUE(middle->done);
    EXPECT_TRUE(newest->next == oldest);
    EXPECT_TRUE(oldest->prev == newest);
    Tick(2, 0.2f);
    EXPECT_TRUE(newest->done);
    EXPECT_TRUE(scheduler->head == oldest);
    EXPECT_FALSE(oldest->prev);
    EXPECT_EQ(Tick(3, 0.3f), Trace{"step@3/0.3"});
}
} // namespace RoutineSchedulerTests
