/*
 * Runs batches of jobs on worker threads, with the submitting thread helping out. An owner
 * reserves a group with BeginGroup, fills it with SubmitJob and must finish with WaitForGroup,
 * which runs whatever is still unclaimed and frees the group for reuse. Jobs are claimed by
 * advancing a group's nextJob atomically, while m_Lock guards reservation and the count of workers
 * inside each group. Idle workers spin briefly and then sleep on a shared semaphore. Without
 * workers, SubmitJob runs each job on the spot.
 */
#include "Runtime/Core/Jobs/JobScheduler.h"

#include "Runtime/Core/Jobs/ProcessorCount.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Core/Threads/Thread.h"

#include <algorithm>
#include <new>

struct JobScheduler::JobInfo
{
    JobFunction function = nullptr;
    void* userData = nullptr;
    void** result = nullptr;
};

// One reusable batch. Slots below nextJob are claimed, and those from nextJob up to jobCount are
// waiting. With two jobs, outstanding goes from 1 to 3 on submission, loses the owner's reference
// in WaitForGroup, reaches 0 when both jobs are done and finally returns to -1.
struct JobScheduler::JobGroup
{
    // -1 free, 1 reserved (the owner's reference) plus one per unfinished job.
    std::atomic<int32_t> outstanding{-1};
    int32_t workersInside = 0; // under m_Lock
    std::atomic<int32_t> nextJob{0};
    std::atomic<int32_t> jobCount{0};
    // Owner-only: what BeginGroup granted.
    int32_t maxJobs = 0;
    bool reserved = false;
    JobInfo* jobs = nullptr;
    int32_t capacity = 0;
    Semaphore done;
};

namespace
{
const char kWorkerName[] = "KeltoWorker";
// How long an idle worker keeps looking before it sleeps: batches tend to
// follow each other closely, and a sleeping worker costs the submitter a
// system call to wake.
constexpr int kIdleSpins = 2000;

void CpuPause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}
JobScheduler* s_Scheduler = nullptr;
} // namespace

JobScheduler::JobScheduler(int workerCount, int groupCount, int processorBase)
{
    // At least one group, because the search for work takes indices modulo this count.
    m_GroupCount = std::max(groupCount, 1);
    m_WorkerCount = std::clamp(workerCount, 0, kMaxWorkerCount);

    void* groupMemory = KELTO_MALLOC(kMemThread, sizeof(JobGroup) * static_cast<size_t>(m_GroupCount));
    m_Groups = static_cast<JobGroup*>(groupMemory);
    // The groups must be complete before any thread starts, since workers search them straight
    // away.
    for (int i = 0; i < m_GroupCount; ++i)
        new (&m_Groups[i]) JobGroup();

    if (m_WorkerCount > 0)
    {
        void* threadMemory = KELTO_MALLOC(kMemThread, sizeof(Thread) * static_cast<size_t>(m_WorkerCount));
        m_Workers = static_cast<Thread*>(threadMemory);
        for (int i = 0; i < m_WorkerCount; ++i)
        {
            Thread* worker = new (&m_Workers[i]) Thread();
            worker->SetName(kWorkerName);
            // A base of 2 gives three workers the values 2, 3 and 4; a negative base passes -1 to
            // each of them.
            worker->Run(&JobScheduler::WorkerLoop, this, 0, processorBase >= 0 ? processorBase + i : -1);
        }
    }
}

JobScheduler::~JobScheduler()
{
    if (m_WorkerCount > 0)
    {
        // The flag is set before the signals, so a worker woken by one sees it and leaves.
        // Signalling once per worker, without consulting m_SleepingWorkers, also reaches those
        // just about to sleep. Groups are freed only after all threads have ended, as workers read
        // them until then.
        m_Quit.store(true, std::memory_order_seq_cst);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        for (int i = 0; i < m_WorkerCount; ++i)
            m_WakeSemaphore.Signal();
        for (int i = 0; i < m_WorkerCount; ++i)
            m_Workers[i].WaitForExit(true);
        for (int i = m_WorkerCount - 1; i >= 0; --i)
            m_Workers[i].~Thread();
        KELTO_FREE(kMemThread, m_Workers);
        m_Workers = nullptr;
    }
    for (int i = m_GroupCount - 1; i >= 0; --i)
    {
        KELTO_FREE(kMemDynamicArray, m_Groups[i].jobs);
        m_Groups[i].~JobGroup();
    }
    KELTO_FREE(kMemThread, m_Groups);
    m_Groups = nullptr;
}

void* JobScheduler::WorkerLoop(void* userData)
{
    JobScheduler* self = static_cast<JobScheduler*>(userData);
    int currentGroup = -1;
    JobInfo job;
    // Tested between jobs, so a job that has started runs to its end.
    while (!self->m_Quit.load(std::memory_order_acquire))
    {
        if (self->TakeJobForWorker(currentGroup, job))
        {
            self->RunJob(currentGroup, job);
            continue;
        }
        if (self->SpinUntilWorkAppears())
            continue;
        // A submission that slips in between the failed look and this
        // announcement is not lost: its owner runs every unclaimed job.
        self->m_SleepingWorkers.fetch_add(1);
        self->m_WakeSemaphore.WaitForSignal();
    }
    return nullptr;
}

// Relaxed reads make this only a hint; the caller must still claim a job and may find none. On
// quit it returns false, which sends the worker to the semaphore, where the destructor's signal
// releases it.
bool JobScheduler::SpinUntilWorkAppears() const
{
    for (int spin = 0; spin < kIdleSpins; ++spin)
    {
        if (m_Quit.load(std::memory_order_relaxed))
            return false;
        for (int i = 0; i < m_GroupCount; ++i)
        {
            const JobGroup& group = m_Groups[i];
            if (group.nextJob.load(std::memory_order_relaxed) < group.jobCount.load(std::memory_order_relaxed))
                return true;
        }
        CpuPause();
    }
    return false;
}

// Claims one waiting job. The caller must own the group, be counted inside it or hold m_Lock,
// otherwise BeginGroup could reset the counters during the claim.
bool JobScheduler::TakeJobFromGroup(int groupID, JobInfo& job)
{
    JobGroup& group = m_Groups[groupID];
    int32_t index = group.nextJob.load();
    for (;;)
    {
        if (index >= group.jobCount.load())
            return false;
        // A failed exchange reloads index, so the bound is checked again before the next try. Only
        // the thread that moved nextJob reads that slot.
        if (group.nextJob.compare_exchange_weak(index, index + 1))
        {
            job = group.jobs[index];
            return true;
        }
    }
}

bool JobScheduler::TakeJobForWorker(int& currentGroup, JobInfo& job)
{
    // Staying in the active group needs no lock: being counted inside it
    // keeps BeginGroup from resetting it under us.
    if (currentGroup != -1 && currentGroup == m_ActiveGroup.load(std::memory_order_relaxed) &&
        TakeJobFromGroup(currentGroup, job))
        return true;

    // The worker leaves its old group, looks for work and enters the new group under one lock, so
    // BeginGroup cannot see a count that misses it. Finding nothing leaves it in no group, so
    // sleeping workers do not hold up a reservation.
    m_Lock.Lock();
    if (currentGroup != -1)
        --m_Groups[currentGroup].workersInside;
    int found = -1;
    const int first = m_ActiveGroup.load(std::memory_order_relaxed);
    for (int i = 0; i < m_GroupCount; ++i)
    {
        // Starts at the active group and wraps around: with 4 groups and group 2 active the order
        // is 2, 3, 0, 1.
        const int candidate = (first + i) % m_GroupCount;
        if (TakeJobFromGroup(candidate, job))
        {
            found = candidate;
            break;
        }
    }
    if (found != -1)
    {
        ++m_Groups[found].workersInside;
        m_ActiveGroup.store(found, std::memory_order_relaxed);
    }
    currentGroup = found;
    m_Lock.Unlock();
    return found != -1;
}

void JobScheduler::RunJob(int groupID, const JobInfo& job)
{
    void* result = job.function(job.userData);
    // Stored before the decrement below, so results are in place when WaitForGroup returns.
    if (job.result)
    {
        std::atomic_thread_fence(std::memory_order_seq_cst);
        *job.result = result;
    }
    // The decrement that reaches 0 signals, whether it is a worker's or the owner's.
    if (m_Groups[groupID].outstanding.fetch_sub(1) - 1 == 0)
        m_Groups[groupID].done.Signal();
}

void JobScheduler::WakeWorkers(int count)
{
    for (int i = 0; i < count && m_SleepingWorkers.load() > 0; ++i)
    {
        // Each decrement claims one announced sleeper. If two submitters both see 1, the first
        // takes it to 0 and signals; the second reaches -1, puts the count back and stops.
        if (m_SleepingWorkers.fetch_sub(1) - 1 < 0)
        {
            m_SleepingWorkers.fetch_add(1);
            break;
        }
        m_WakeSemaphore.Signal();
    }
}

int JobScheduler::BeginGroup(int maxJobCount)
{
    const int32_t maxJobs = std::max(maxJobCount, 0);
    // The first pass takes only free groups that workers have left; the second accepts one they
    // are still leaving and waits for them.
    for (int pass = 0; pass < 2; ++pass)
    {
        m_Lock.Lock();
        for (int i = 0; i < m_GroupCount; ++i)
        {
            JobGroup& group = m_Groups[i];
            if (group.outstanding.load() != -1 || (pass == 0 && group.workersInside != 0))
                continue;
            // Marks the group as taken before the lock is released in the loop below, so no other
            // caller can pick it meanwhile.
            group.outstanding.store(1);
            // Workers that last ran a job here leave once they look again.
            while (group.workersInside != 0)
            {
                m_Lock.Unlock();
                m_Lock.Lock();
            }
            // Between these two stores old jobs could look unclaimed. Nobody can act on that,
            // because the lock is held and no worker is inside.
            group.nextJob.store(0);
            group.jobCount.store(0);
            // Rounded up to a multiple of the step, in 64 bits so that the addition cannot
            // overflow. Storage is kept between reservations and only grows.
            const int64_t wanted = (static_cast<int64_t>(maxJobs) + kJobStorageStep - 1) / kJobStorageStep * kJobStorageStep;
            if (wanted > group.capacity)
            {
                // Old slots hold nothing worth keeping.
                KELTO_FREE(kMemDynamicArray, group.jobs);
                group.jobs = static_cast<JobInfo*>(
                    KELTO_MALLOC(kMemDynamicArray, sizeof(JobInfo) * static_cast<size_t>(wanted)));
                group.capacity = group.jobs ? static_cast<int32_t>(wanted) : 0;
            }
            // If the allocation failed, capacity is 0 and SubmitJob refuses jobs for this group as
            // full.
            group.maxJobs = std::min(maxJobs, group.capacity);
            group.reserved = true;
            m_Lock.Unlock();
            return i;
        }
        m_Lock.Unlock();
    }
    ErrorString("JobScheduler: too many job groups");
    return -1;
}

bool JobScheduler::SubmitJob(int groupID, JobFunction function, void* userData, void** result)
{
    if (m_WorkerCount < 1)
    {
        // Inline: the id is only checked so that an over-full group is
        // refused here exactly as it is with workers.
        if (IsValidGroup(groupID) && m_Groups[groupID].reserved)
        {
            JobGroup& group = m_Groups[groupID];
            if (group.jobCount.load() >= group.maxJobs)
            {
                ErrorString(FormatString("JobScheduler: job group %d is full (%d jobs reserved)", groupID, group.maxJobs));
                return false;
            }
            // Raising both counters together leaves nothing to claim. outstanding stays at 1, so
            // WaitForGroup returns without waiting.
            group.jobCount.fetch_add(1);
            group.nextJob.fetch_add(1);
        }
        void* value = function(userData);
        if (result)
            *result = value;
        return true;
    }

    if (!IsValidGroup(groupID))
    {
        ErrorString("Invalid job group ID");
        return false;
    }
    JobGroup& group = m_Groups[groupID];
    if (!group.reserved)
    {
        ErrorString(FormatString("JobScheduler: job group %d is not reserved", groupID));
        return false;
    }
    // The slot is read here and published further down as separate steps, so only one thread at a
    // time may submit to a group.
    const int32_t slot = group.jobCount.load();
    if (slot >= group.maxJobs)
    {
        ErrorString(FormatString("JobScheduler: job group %d is full (%d jobs reserved)", groupID, group.maxJobs));
        return false;
    }
    // Must come before publication: a worker finishing the job early would otherwise bring the
    // count to 0 and signal while the owner still holds its reference.
    group.outstanding.fetch_add(1);
    group.jobs[slot] = JobInfo{function, userData, result};
    // Publishing the count makes the slot visible to the workers.
    const int32_t published = group.jobCount.fetch_add(1) + 1;
    WakeWorkers(published - group.nextJob.load());
    return true;
}

void JobScheduler::WaitForGroup(int groupID)
{
    if (!IsValidGroup(groupID))
    {
        ErrorString("Invalid job group ID");
        return;
    }
    JobGroup& group = m_Groups[groupID];
    if (!group.reserved)
    {
        ErrorString(FormatString("JobScheduler: job group %d is not reserved", groupID));
        return;
    }
    // Gives up the owner's reference. At 0 every job has finished and no signal will come, so
    // waiting would hang. Otherwise the last job to finish signals once, even if the owner runs it
    // here, and the wait consumes that signal.
    if (group.outstanding.fetch_sub(1) - 1 != 0)
    {
        m_ActiveGroup.store(groupID, std::memory_order_relaxed);
        JobInfo job;
        while (TakeJobFromGroup(groupID, job))
            RunJob(groupID, job);
        group.done.WaitForSignal();
    }
    // Cleared before the group turns free: from then on another thread may reserve it.
    group.reserved = false;
    group.maxJobs = 0;
    // Takes the count from 0 to -1, the value BeginGroup looks for.
    group.outstanding.fetch_sub(1);
}

int JobScheduler::GetJobStorageCapacity(int groupID) const
{
    return IsValidGroup(groupID) ? m_Groups[groupID].capacity : 0;
}

JobScheduler* GetJobScheduler() { return s_Scheduler; }

void CreateJobScheduler()
{
    // Leaves one processor for the submitting thread; a single processor gives 0 workers and
    // inline jobs.
    CreateJobScheduler(std::min(GetProcessorCount() - 1, JobScheduler::kMaxWorkerCount));
}

void CreateJobScheduler(int workerCount)
{
    // An existing scheduler stays as it is, and the new worker count is ignored.
    if (s_Scheduler)
        return;
    s_Scheduler = KELTO_NEW(JobScheduler, kMemThread)(workerCount, JobScheduler::kDefaultGroupCount, -1);
}

void DestroyJobScheduler()
{
    KELTO_DELETE(s_Scheduler, kMemThread);
    s_Scheduler = nullptr;
}
