/*
 * Exercises the job scheduler through its whole cycle: reserve a group with BeginGroup, fill it
 * with SubmitJob, then free it with WaitForGroup. Jobs report through atomics and result slots,
 * which are read after the wait. The parameterised tests repeat with several worker counts,
 * including none, where jobs run inside SubmitJob. Others cover refused ids, several threads
 * sharing one scheduler, and the global instance with its named worker threads. Console capture
 * shows that refusals are logged and that normal use writes nothing.
 */
#include "Runtime/Core/Jobs/JobScheduler.h"

#include "Runtime/Core/Jobs/ProcessorCount.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Core/Testing/WaitFor.h"
#include "Runtime/Core/Threads/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <dirent.h>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// Jobs get this struct by address, so it must stay in place until its group has been waited for.
struct SquareJob
{
    int64_t input = 0;
    std::atomic<int64_t>* sum = nullptr;
};

// Delivers the square twice, through the shared sum and as the return value, so both routes can be
// checked. Relaxed order is enough for the sum, because addition commutes and the total is read
// only after the wait.
void* Square(void* data)
{
    SquareJob* job = static_cast<SquareJob*>(data);
    const int64_t square = job->input * job->input;
    job->sum->fetch_add(square, std::memory_order_relaxed);
    return reinterpret_cast<void*>(static_cast<intptr_t>(square));
}

void* ReturnFortyTwo(void*) { return reinterpret_cast<void*>(intptr_t{42}); }

void* CountCall(void* data)
{
    static_cast<std::atomic<int>*>(data)->fetch_add(1);
    return nullptr;
}

// Runs `groups` batches of `jobsPerGroup` square jobs side by side from the
// calling thread and checks every result slot and the total.
void RunInterleavedBatches(JobScheduler& scheduler, int groups, int jobsPerGroup, int64_t seed)
{
    std::vector<int> ids(static_cast<size_t>(groups));
    std::vector<std::vector<SquareJob>> jobs(static_cast<size_t>(groups));
    std::vector<std::vector<void*>> results(static_cast<size_t>(groups));
    std::atomic<int64_t> sum{0};
    int64_t expected = 0;
    for (int g = 0; g < groups; ++g)
    {
        ids[g] = scheduler.BeginGroup(jobsPerGroup);
        ASSERT_GE(ids[g], 0);
        // Sized in full before the first submission: SubmitJob receives addresses of these
        // elements, and a later resize could move them under a running job.
        jobs[g].resize(static_cast<size_t>(jobsPerGroup));
        results[g].assign(static_cast<size_t>(jobsPerGroup), nullptr);
    }
    for (int i = 0; i < jobsPerGroup; ++i)
    {
        // The groups take turns, so all of them are being filled while jobs of the others may
        // already run.
        for (int g = 0; g < groups; ++g)
        {
            SquareJob& job = jobs[g][i];
            // The inputs make squares that need 64 bits: seed 7, g = 2, i = 5 gives 200018, whose
            // square is 40007200324.
            job.input = seed + g * 100003 + i;
            job.sum = &sum;
            expected += job.input * job.input;
            ASSERT_TRUE(scheduler.SubmitJob(ids[g], &Square, &job, &results[g][i]));
        }
    }
    // Waits in the reverse order of reservation, so groups must be able to finish and be freed
    // independently of each other.
    for (int g = groups - 1; g >= 0; --g)
        scheduler.WaitForGroup(ids[g]);
    EXPECT_EQ(sum.load(), expected);
    for (int g = 0; g < groups; ++g)
    {
        for (int i = 0; i < jobsPerGroup; ++i)
            ASSERT_EQ(reinterpret_cast<intptr_t>(results[g][i]), jobs[g][i].input * jobs[g][i].input);
    }
}

// Reads the name of each thread of this process from /proc/self/task and counts exact matches.
// Returns -1 if the directory can't be opened. Linux cuts thread names to 15 characters, so a
// longer name would never match. A thread that ends before its file is opened leaves the text
// empty and is not counted.
int CountThreadsNamed(const char* name)
{
    int count = 0;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks)
        return -1;
    while (const dirent* entry = readdir(tasks))
    {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string text;
        std::getline(comm, text);
        if (text == name)
            ++count;
    }
    closedir(tasks);
    return count;
}
} // namespace

// The parameter is the number of worker threads given to each test's scheduler.
class JobSchedulerWorkers : public ::testing::TestWithParam<int>
{
};

TEST_P(JobSchedulerWorkers, ThousandsOfJobsAcrossGroupsGiveExactResults)
{
    ConsoleCapture capture;
    JobScheduler scheduler(GetParam());
    // Each round runs 5 * 1500 = 7500 jobs on the same scheduler, so later rounds use groups that
    // were freed before.
    for (int round = 0; round < 3; ++round)
        RunInterleavedBatches(scheduler, 5, 1500, round * 7);
    EXPECT_EQ(capture.WriteCount(), 0u) << capture.Text();
}

TEST_P(JobSchedulerWorkers, SubmittingPastTheReservedCountIsRefused)
{
    ConsoleCapture capture;
    JobScheduler scheduler(GetParam());
    std::atomic<int> calls{0};
    const int group = scheduler.BeginGroup(10);
    ASSERT_GE(group, 0);
    // Every other group reserved: the group is the only one to hand out again
    // below, even while workers that ran its jobs are still counted in it.
    std::vector<int> others;
    // Starts at 1 because one group is already reserved above.
    for (int i = 1; i < JobScheduler::kDefaultGroupCount; ++i)
        others.push_back(scheduler.BeginGroup(1));
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(scheduler.SubmitJob(group, &CountCall, &calls, nullptr));
    EXPECT_FALSE(scheduler.SubmitJob(group, &CountCall, &calls, nullptr));
    EXPECT_FALSE(scheduler.SubmitJob(group, &CountCall, &calls, nullptr));
    scheduler.WaitForGroup(group);
    EXPECT_EQ(calls.load(), 10);
    // One message for each refused submission.
    EXPECT_EQ(capture.Count("JobScheduler: job group " + std::to_string(group) + " is full (10 jobs reserved)"), 2);

    // The group is free again and keeps its new limit only.
    const int again = scheduler.BeginGroup(300);
    ASSERT_EQ(again, group);
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(scheduler.SubmitJob(again, &CountCall, &calls, nullptr));
    EXPECT_FALSE(scheduler.SubmitJob(again, &CountCall, &calls, nullptr));
    scheduler.WaitForGroup(again);
    // 10 from the first use and 300 from the second; none of the three refused jobs ran.
    EXPECT_EQ(calls.load(), 310);
    for (int other : others)
        scheduler.WaitForGroup(other);
}

TEST_P(JobSchedulerWorkers, SeventeenthGroupIsRefusedOnce)
{
    ConsoleCapture capture;
    JobScheduler scheduler(GetParam());
    std::vector<int> ids;
    for (int i = 0; i < JobScheduler::kDefaultGroupCount; ++i)
        ids.push_back(scheduler.BeginGroup(1));
    // On a new scheduler, ids are given out in ascending order from 0.
    for (int i = 0; i < JobScheduler::kDefaultGroupCount; ++i)
        EXPECT_EQ(ids[i], i);
    EXPECT_EQ(scheduler.BeginGroup(1), -1);
    EXPECT_EQ(capture.Count("JobScheduler: too many job groups"), 1);
    EXPECT_EQ(capture.WriteCount(), 1u);
    // Reserved groups without jobs are freed by waiting.
    for (int id : ids)
        scheduler.WaitForGroup(id);
    // With all groups free again, the lowest id comes first, and the earlier refusal has left
    // nothing behind.
    EXPECT_EQ(scheduler.BeginGroup(1), 0);
    scheduler.WaitForGroup(0);
    EXPECT_EQ(capture.WriteCount(), 1u);
}

TEST_P(JobSchedulerWorkers, ResultDestinationsAreWrittenOrSkipped)
{
    JobScheduler scheduler(GetParam());
    void* result = nullptr;
    const int group = scheduler.BeginGroup(2);
    ASSERT_TRUE(scheduler.SubmitJob(group, &ReturnFortyTwo, nullptr, &result));
    // A null destination drops the return value, but the job still counts towards its group.
    ASSERT_TRUE(scheduler.SubmitJob(group, &ReturnFortyTwo, nullptr, nullptr));
    scheduler.WaitForGroup(group);
    EXPECT_EQ(reinterpret_cast<intptr_t>(result), 42);
}

TEST_P(JobSchedulerWorkers, StorageIsReservedInStepsOf256)
{
    JobScheduler scheduler(GetParam());
    const int small = scheduler.BeginGroup(1);
    EXPECT_EQ(scheduler.GetJobStorageCapacity(small), 256);
    const int large = scheduler.BeginGroup(300);
    // Rounded up to the next multiple of 256: 1 job takes 256 slots, 300 jobs take 512.
    EXPECT_EQ(scheduler.GetJobStorageCapacity(large), 512);
    scheduler.WaitForGroup(large);
    scheduler.WaitForGroup(small);
    // Kept between uses.
    EXPECT_EQ(scheduler.BeginGroup(2), small);
    EXPECT_EQ(scheduler.GetJobStorageCapacity(small), 256);
    scheduler.WaitForGroup(small);
}

TEST_P(JobSchedulerWorkers, BadGroupIdsAreRefusedWithoutChangingAnything)
{
    ConsoleCapture capture;
    JobScheduler scheduler(GetParam());
    // 16 and -1 lie just outside the valid ids 0 to 15.
    scheduler.WaitForGroup(16);
    scheduler.WaitForGroup(-1);
    EXPECT_EQ(capture.Count("Invalid job group ID"), 2);
    // A group that was never reserved (or was already waited for) is refused too.
    scheduler.WaitForGroup(3);
    EXPECT_EQ(capture.Count("JobScheduler: job group 3 is not reserved"), 1);
    const int group = scheduler.BeginGroup(1);
    EXPECT_EQ(group, 0);
    scheduler.WaitForGroup(group);
    // The first wait freed the group, so the second is refused with a message instead of blocking.
    scheduler.WaitForGroup(group);
    EXPECT_EQ(capture.Count("JobScheduler: job group 0 is not reserved"), 1);
    // The refused wait must not have disturbed the group's state: it can still be reserved.
    EXPECT_EQ(scheduler.BeginGroup(1), 0);
    scheduler.WaitForGroup(0);
}

// 0 selects the path without worker threads, so the same expectations hold for both modes.
INSTANTIATE_TEST_SUITE_P(WorkerCounts, JobSchedulerWorkers, ::testing::Values(0, 1, 3, 7));

TEST(JobScheduler, WithoutWorkersJobsRunAtSubmission)
{
    ConsoleCapture capture;
    JobScheduler scheduler(0);
    void* result = nullptr;
    // Without workers even an id of -1 is accepted, because the job runs at once; with workers the
    // same id is refused.
    EXPECT_TRUE(scheduler.SubmitJob(-1, &ReturnFortyTwo, nullptr, &result));
    EXPECT_EQ(reinterpret_cast<intptr_t>(result), 42);
    std::atomic<int> calls{0};
    const int group = scheduler.BeginGroup(5);
    EXPECT_TRUE(scheduler.SubmitJob(group, &CountCall, &calls, nullptr));
    // Checked before the wait: the job has already run when SubmitJob returns.
    EXPECT_EQ(calls.load(), 1);
    scheduler.WaitForGroup(group);
    EXPECT_EQ(capture.WriteCount(), 0u);
}

TEST(JobScheduler, WithWorkersOutOfRangeIdsAreRefusedAtSubmission)
{
    ConsoleCapture capture;
    JobScheduler scheduler(2);
    std::atomic<int> calls{0};
    EXPECT_FALSE(scheduler.SubmitJob(-1, &CountCall, &calls, nullptr));
    EXPECT_FALSE(scheduler.SubmitJob(16, &CountCall, &calls, nullptr));
    EXPECT_FALSE(scheduler.SubmitJob(2, &CountCall, &calls, nullptr)); // free group
    EXPECT_EQ(capture.Count("Invalid job group ID"), 2);
    EXPECT_EQ(capture.Count("JobScheduler: job group 2 is not reserved"), 1);
    // A refused job must not run at all.
    EXPECT_EQ(calls.load(), 0);
}

// Three threads each run 40 batches of 257 jobs on one scheduler. Each holds one group at a time,
// so no more than 3 of the 16 are reserved at once and BeginGroup has no reason to fail.
TEST(JobScheduler, SeveralOwnerThreadsShareTheWorkers)
{
    ConsoleCapture capture;
    JobScheduler scheduler(4);
    struct Owner
    {
        JobScheduler* scheduler;
        int index;
        bool ok;
    };
    Owner owners[3];
    Thread threads[3];
    for (int i = 0; i < 3; ++i)
    {
        owners[i] = {&scheduler, i, false};
        // The lambda captures nothing, so it converts to a plain function pointer; its state comes
        // in through the data pointer.
        threads[i].Run([](void* data) -> void* {
            Owner* owner = static_cast<Owner*>(data);
            owner->ok = true;
            for (int batch = 0; batch < 40; ++batch)
            {
                // The sum and the jobs live on this thread's stack for one batch, so the wait
                // below must finish before they go out of scope.
                std::atomic<int64_t> sum{0};
                // One more than 256, so the group needs a second step of job storage.
                std::vector<SquareJob> jobs(257);
                int64_t expected = 0;
                const int group = owner->scheduler->BeginGroup(static_cast<int>(jobs.size()));
                if (group < 0)
                {
                    owner->ok = false;
                    return nullptr;
                }
                for (size_t i = 0; i < jobs.size(); ++i)
                {
                    jobs[i].input = owner->index * 1000 + batch * 3 + static_cast<int64_t>(i);
                    jobs[i].sum = &sum;
                    expected += jobs[i].input * jobs[i].input;
                    // &= always evaluates its right side, so the remaining jobs are submitted even
                    // after a failure; && would skip them.
                    owner->ok &= owner->scheduler->SubmitJob(group, &Square, &jobs[i], nullptr);
                }
                owner->scheduler->WaitForGroup(group);
                owner->ok &= sum.load() == expected;
            }
            return nullptr;
        }, &owners[i]);
    }
    // The ok flags are plain bools, so they are read only after their threads have ended.
    for (Thread& thread : threads)
        thread.WaitForExit();
    for (const Owner& owner : owners)
        EXPECT_TRUE(owner.ok) << "owner " << owner.index;
    EXPECT_EQ(capture.WriteCount(), 0u) << capture.Text();
}

TEST(JobScheduler, EngineInstanceHasOneWorkerPerSpareProcessor)
{
    // Needs a process in which no global scheduler is left over from earlier code.
    EXPECT_EQ(GetJobScheduler(), nullptr);
    CreateJobScheduler();
    JobScheduler* scheduler = GetJobScheduler();
    ASSERT_NE(scheduler, nullptr);
    // One processor is left for the calling thread: 8 processors give 7 workers, 1 gives none, and
    // 200 give the cap of 128.
    const int expected = std::min(GetProcessorCount() - 1, 128);
    EXPECT_EQ(scheduler->GetWorkerCount(), expected);
    EXPECT_EQ(scheduler->GetGroupCount(), 16);
    // The kernel may not have applied the names of just-started threads yet.
    EXPECT_TRUE(WaitFor([&] { return CountThreadsNamed("KeltoWorker") == expected; }))
        << CountThreadsNamed("KeltoWorker") << " workers named, expected " << expected;
    DestroyJobScheduler();
    EXPECT_EQ(GetJobScheduler(), nullptr);
    // Counted once, without polling: the workers must be gone when DestroyJobScheduler returns.
    EXPECT_EQ(CountThreadsNamed("KeltoWorker"), 0);
}
