#include "Runtime/Animation/Vorlix/Testing/AnimatorHarness.h"

#include "Runtime/Core/Jobs/JobScheduler.h"

#include <vector>

namespace vorlix
{
namespace testing
{
namespace
{
struct EvaluateJob
{
    GenericAnimator* animator;
    float deltaTime;
};

void* Evaluate(void* data)
{
    EvaluateJob& job = *static_cast<EvaluateJob*>(data);
    job.animator->Evaluate(job.deltaTime);
    return nullptr;
}

void* Passes(void* data)
{
    static_cast<EvaluateJob*>(data)->animator->RunPasses();
    return nullptr;
}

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
    jobs.reserve(animators.size());
    for (GenericAnimator* animator : animators)
        jobs.push_back({animator, deltaTime});
    RunPass(scheduler, jobs, &Evaluate);
    RunPass(scheduler, jobs, &Passes);
}
} // namespace testing
} // namespace vorlix
