/*
 * Cuts a span of Animators into runs and sends the same job records through two rounds, Evaluate
 * and then Passes, where RunPass returns only when its round is finished, so no pass starts before
 * the last evaluation ends.
 */
#include "Runtime/Animation/Vorlix/Testing/AnimatorHarness.h"

#include "Runtime/Core/Jobs/JobScheduler.h"

#include <algorithm>
#include <vector>

namespace vorlix
{
namespace testing
{
namespace
{
// A run of neighbouring Animators: a job per Animator would cost more in
// scheduling than one Animator's frame.
struct EvaluateJob
{
    GenericAnimator* const* animators;
    size_t count;
    float deltaTime;
};

constexpr size_t kAnimatorsPerJob = 32;

void* Evaluate(void* data)
{
    EvaluateJob& job = *static_cast<EvaluateJob*>(data);
    for (size_t i = 0; i < job.count; ++i)
        job.animators[i]->Evaluate(job.deltaTime);
    return nullptr;
}

void* Passes(void* data)
{
    EvaluateJob& job = *static_cast<EvaluateJob*>(data);
    for (size_t i = 0; i < job.count; ++i)
        job.animators[i]->RunPasses();
    return nullptr;
}

// Submitted jobs hold pointers into the vector, so it must neither grow nor be destroyed before
// the wait returns.
void RunPass(JobScheduler& scheduler, std::vector<EvaluateJob>& jobs, JobScheduler::JobFunction function)
{
    const int group = scheduler.BeginGroup(int(jobs.size()));
    if (group < 0)
    {
        for (EvaluateJob& job : jobs)
            function(&job);
        return;
    }
    for (EvaluateJob& job : jobs)
        scheduler.SubmitJob(group, function, &job, nullptr);
    scheduler.WaitForGroup(group);
}
} // namespace

void RunAnimatorFrame(JobScheduler& scheduler, std::span<GenericAnimator* const> animators, float deltaTime)
{
    std::vector<EvaluateJob> jobs;
    jobs.reserve(animators.size() / kAnimatorsPerJob + 1);
    // The last run takes what is left: 70 Animators give runs of 32, 32 and 6, and an empty span
    // gives no jobs.
    for (size_t first = 0; first < animators.size(); first += kAnimatorsPerJob)
        jobs.push_back({animators.data() + first, std::min(kAnimatorsPerJob, animators.size() - first), deltaTime});
    RunPass(scheduler, jobs, &Evaluate);
    RunPass(scheduler, jobs, &Passes);
}
} // namespace testing
} // namespace vorlix
