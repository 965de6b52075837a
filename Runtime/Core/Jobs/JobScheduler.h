#pragma once
// A process-wide pool of worker threads ("KeltoWorker") that runs short jobs
// in parallel with the thread that submits them. Work is organised in job
// groups; one batch, all on the owning thread:
//
//     const int group = scheduler.BeginGroup(count);   // -1 when none is free
//     for (...) scheduler.SubmitJob(group, Function, data, &results[i]);
//     scheduler.WaitForGroup(group);                    // helps, then frees it
//
// Results written through result destinations may be read once WaitForGroup
// returns. A group is owned by one thread at a time; different threads may
// own different groups at once. Without workers every job runs inline at
// submission. Job functions must not wait for their own group.

#include "Runtime/Core/Threads/Semaphore.h"

#include <atomic>
#include <cstdint>

class Thread;

class JobScheduler
{
public:
    // Takes the user data; the returned pointer-sized value is stored through
    // the result destination when one is given.
    using JobFunction = void* (*)(void* userData);

    static constexpr int kDefaultGroupCount = 16;
    static constexpr int kMaxWorkerCount = 128;
    static constexpr int kJobStorageStep = 256; // job slots are reserved in multiples of this

    // workerCount threads (clamped to 0..kMaxWorkerCount) and groupCount
    // groups (at least 1). Worker i prefers processor processorBase + i when
    // processorBase >= 0.
    JobScheduler(int workerCount, int groupCount = kDefaultGroupCount, int processorBase = -1);
    // Joins the workers. Every group must have been waited for.
    ~JobScheduler();
    JobScheduler(const JobScheduler&) = delete;
    JobScheduler& operator=(const JobScheduler&) = delete;

    // Reserves a free group for at most maxJobCount jobs (negative counts as
    // 0). Returns its id, or -1 and logs "JobScheduler: too many job groups".
    int BeginGroup(int maxJobCount);
    // Queues function(userData) in the group; result may be null. Refuses
    // (error logged, false) an id out of range ("Invalid job group ID"), a
    // group that is not reserved, and a job beyond the count given to
    // BeginGroup. Without workers the job runs at once, even for id -1.
    bool SubmitJob(int groupID, JobFunction function, void* userData, void** result);
    // Runs the group's unclaimed jobs on the calling thread, waits for the
    // rest and frees the group. Refuses ids out of range and free groups.
    void WaitForGroup(int groupID);

    int GetWorkerCount() const { return m_WorkerCount; }
    int GetGroupCount() const { return m_GroupCount; }
    // Job slots the group keeps between uses (0 for an id out of range).
    int GetJobStorageCapacity(int groupID) const;

private:
    struct JobInfo;
    struct JobGroup;

    static void* WorkerLoop(void* userData);
    bool TakeJobForWorker(int& currentGroup, JobInfo& job);
    bool TakeJobFromGroup(int groupID, JobInfo& job);
    bool SpinUntilWorkAppears() const;
    void RunJob(int groupID, const JobInfo& job);
    void WakeWorkers(int count);
    bool IsValidGroup(int groupID) const { return groupID >= 0 && groupID < m_GroupCount; }

    JobGroup* m_Groups = nullptr;
    int m_GroupCount = 0;
    int m_WorkerCount = 0;
    Thread* m_Workers = nullptr;
    std::atomic<bool> m_Quit{false};
    SemaphoreLock m_Lock;
    Semaphore m_WakeSemaphore;
    std::atomic<int32_t> m_SleepingWorkers{0};
    std::atomic<int32_t> m_ActiveGroup{0};
};

// The engine's scheduler; null before CreateJobScheduler and after
// DestroyJobScheduler. Main thread only for create and destroy.
JobScheduler* GetJobScheduler();
// 16 groups and min(processors - 1, 128) workers. Does nothing when it exists.
void CreateJobScheduler();
// The same with this many workers (tests that compare worker counts).
void CreateJobScheduler(int workerCount);
void DestroyJobScheduler();
