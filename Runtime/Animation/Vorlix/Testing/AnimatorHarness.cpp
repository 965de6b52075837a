#include "Runtime/Animation/Vorlix/Testing/AnimatorHarness.h"

#include "Runtime/Core/Jobs/JobScheduler.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace vorlix
{
namespace testing
{
namespace
{
// Each thread claims short runs of neighbouring Animators from a shared
// counter until none are left. A job per Animator costs more in scheduling
// than the Animator's frame, and fixed large runs leave the frame waiting on
// whichever thread the (loaded) machine preempts or wakes late; claiming
// keeps every running thread busy until the end.
constexpr size_t kAnimatorsPerClaim = 4;

struct Pass
{
    alignas(64) std::atomic<size_t> next{0};
    alignas(64) std::atomic<size_t> finished{0};
    alignas(64) GenericAnimator* const* animators = nullptr;
    size_t count = 0;
    float deltaTime = 0.0f;
    bool passes = false;
};

void* RunClaims(void* data)
{
    Pass& pass = *static_cast<Pass*>(data);
    for (;;)
    {
        const size_t first = pass.next.fetch_add(kAnimatorsPerClaim, std::memory_order_relaxed);
        if (first >= pass.count)
            return nullptr;
        const size_t last = std::min(first + kAnimatorsPerClaim, pass.count);
        for (size_t i = first; i < last; ++i)
        {
            if (pass.passes)
                pass.animators[i]->RunPasses();
            else
                pass.animators[i]->Evaluate(pass.deltaTime);
        }
        pass.finished.fetch_add(last - first, std::memory_order_release);
    }
}

void RunPass(JobScheduler& scheduler, Pass& pass)
{
    pass.next.store(0, std::memory_order_relaxed);
    pass.finished.store(0, std::memory_order_relaxed);
    // The calling thread claims too; the workers get at most one job each.
    const size_t runs = (pass.count + kAnimatorsPerClaim - 1) / kAnimatorsPerClaim;
    const int jobs = int(std::min<size_t>(size_t(scheduler.GetWorkerCount()), runs > 0 ? runs - 1 : 0));
    const int group = jobs > 0 ? scheduler.BeginGroup(jobs) : -1;
    for (int j = 0; j < jobs && group >= 0; ++j)
        scheduler.SubmitJob(group, &RunClaims, &pass, nullptr);
    RunClaims(&pass);
    if (group < 0)
        return;
    // The last runs are in other threads' hands. Waiting for them here rather
    // than asleep in the group spares a wake-up on a busy machine; the jobs
    // left unclaimed then find nothing to do.
    for (int spin = 0; pass.finished.load(std::memory_order_acquire) < pass.count; ++spin)
    {
        if (spin % 64 == 63)
            std::this_thread::yield();
    }
    scheduler.WaitForGroup(group);
}
} // namespace

void RunAnimatorFrame(JobScheduler& scheduler, std::span<GenericAnimator* const> animators, float deltaTime)
{
    Pass pass;
    pass.animators = animators.data();
    pass.count = animators.size();
    pass.deltaTime = deltaTime;
    RunPass(scheduler, pass);
    pass.passes = true;
    // Animators without a skeleton or a human have next to nothing to do in
    // their passes: not worth waking the workers for.
    const bool light = std::none_of(animators.begin(), animators.end(),
                                    [](const GenericAnimator* animator) { return animator->HasPoseToBuild(); });
    if (light)
        RunClaims(&pass);
    else
        RunPass(scheduler, pass);
}
} // namespace testing
} // namespace vorlix
