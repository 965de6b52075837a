/*
 * Runs the animators through a first and a second pass, for normal and for physics updates, called
 * from player loop hooks. An animator sits in at most one of two lists and stores its own index
 * there, so removal needs no search. A pass works on a copy of its list and alternates parallel
 * steps, whose threads claim animators from a shared counter, with steps on the calling thread
 * that can run scripts. The first pass evaluates, fires events and applies root motion; the second
 * poses and writes the visible animators. After Cleanup the hooks find no manager and do nothing.
 */
#include "Runtime/Animation/AnimatorManager.h"

#include "Runtime/Animation/Animator.h"

#include "Runtime/Managers/PlayerLoopCallbacks.h"
#include "Runtime/Managers/TimeManager.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"

#include "Runtime/Core/Jobs/JobScheduler.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

namespace
{
AnimatorManager* s_Manager = nullptr;

// Neighbouring animators are claimed a few at a time from a shared counter:
// a job per animator costs more to schedule than most animators' work, and
// claiming keeps every thread busy to the end on a loaded machine.
constexpr size_t kAnimatorsPerClaim = 4;

using Step = void (*)(Animator&);

// Shared state of one RunJobs call, living on that call's stack. The alignment puts the two
// counters and the read-only fields on separate 64-byte blocks, so threads updating one do not
// slow down readers of another.
struct StepRun
{
    alignas(64) std::atomic<size_t> next{0};
    alignas(64) std::atomic<size_t> finished{0};
    alignas(64) Animator* const* animators = nullptr;
    size_t count = 0;
    Step step = nullptr;
};

void* RunClaims(void* data)
{
    StepRun& run = *static_cast<StepRun*>(data);
    for (;;)
    {
        // Each fetch_add hands a different block to one thread, which needs no memory ordering.
        // With 10 animators the claims are 0 to 3, 4 to 7 and 8 to 9; the next one starts at 12
        // and ends the loop.
        const size_t first = run.next.fetch_add(kAnimatorsPerClaim, std::memory_order_relaxed);
        if (first >= run.count)
            return nullptr;
        const size_t last = std::min(first + kAnimatorsPerClaim, run.count);
        for (size_t i = first; i < last; ++i)
            run.step(*run.animators[i]);
        // Counted after the steps have run; the release pairs with the acquire load in RunJobs, so
        // the caller sees all they wrote once the count is full.
        run.finished.fetch_add(last - first, std::memory_order_release);
    }
}

// One job group running step over the animators; returns once all are done.
void RunJobs(const std::vector<Animator*>& animators, Step step)
{
    if (animators.empty())
        return;
    StepRun run;
    run.animators = animators.data();
    run.count = animators.size();
    run.step = step;
    JobScheduler* scheduler = GetJobScheduler();
    // Rounded up, so 10 animators make 3 claims. The calling thread works too, hence at most
    // claims - 1 jobs: 2 here, and none for 4 animators or fewer.
    const size_t claims = (run.count + kAnimatorsPerClaim - 1) / kAnimatorsPerClaim;
    const int jobs = scheduler != nullptr ? int(std::min<size_t>(size_t(scheduler->GetWorkerCount()), claims - 1)) : 0;
    const int group = jobs > 0 ? scheduler->BeginGroup(jobs) : -1;
    for (int j = 0; j < jobs && group >= 0; ++j)
        scheduler->SubmitJob(group, &RunClaims, &run, nullptr);
    // Without a group this call does all the work itself, so a missing scheduler or a failed
    // BeginGroup costs only parallelism.
    RunClaims(&run);
    if (group < 0)
        return;
    // The last claims are in workers' hands: waiting for them here rather
    // than asleep in the group spares a wake-up on a busy machine; jobs not
    // started yet then find nothing to claim.
    for (int spin = 0; run.finished.load(std::memory_order_acquire) < run.count; ++spin)
        if (spin % 64 == 63)
            std::this_thread::yield();
    // Still needed when every animator is done: a job that starts late reads run, which must not
    // leave the stack before the group has ended.
    scheduler->WaitForGroup(group);
}

// The animators whose flag the test reads as set.
std::vector<Animator*> Due(const std::vector<Animator*>& animators, bool (Animator::*due)() const)
{
    std::vector<Animator*> list;
    // HasMemories comes first because a handler may have torn the animator down since its flags
    // were set.
    for (Animator* animator : animators)
        if (animator->HasMemories() && (animator->*due)())
            list.push_back(animator);
    return list;
}

// Job bodies skip an animator that a script tore down between steps.
void EvaluateStep(Animator& animator) { animator.Evaluate(); }
void HumanPoseStep(Animator& animator)
{
    if (animator.HasMemories())
        animator.EvaluateHumanPose();
}
void IKStep(Animator& animator)
{
    if (animator.HasMemories())
        animator.EvaluateIK();
}
void WriteSkeletonStep(Animator& animator)
{
    if (animator.HasMemories())
        animator.WriteSkeleton();
}

void FixedFirstHook()
{
    if (s_Manager != nullptr)
        s_Manager->FixedUpdateFirstPass();
}
void FixedSecondHook()
{
    if (s_Manager != nullptr)
        s_Manager->FixedUpdateSecondPass();
}
void FirstHook()
{
    if (s_Manager != nullptr)
        s_Manager->UpdateFirstPass();
}
void SecondHook()
{
    if (s_Manager != nullptr)
        s_Manager->UpdateSecondPass();
}

void FirstPass(Animator* const* animators, size_t count, const AnimatorPassTimes& times, bool playing)
{
    // IsInitialized may rebuild an animator, so it is called here, before any job starts; those
    // that cannot be built are left out of the whole pass.
    std::vector<Animator*> ready;
    ready.reserve(count);
    for (size_t i = 0; i < count; ++i)
        if (animators[i]->IsInitialized())
            ready.push_back(animators[i]);
    for (Animator* animator : ready)
    {
        // Outside play mode an unscaled animator gets the ordinary delta time as well.
        const bool unscaled = animator->GetUpdateMode() == Animator::kUpdateUnscaledTime && playing;
        animator->SetInputDeltaTime(unscaled ? times.unscaledDeltaTime : times.deltaTime);
    }
    RunJobs(ready, &EvaluateStep);
    // Events and root motion wait until every evaluation job is done, and all events fire before
    // the first root motion is applied.
    for (Animator* animator : ready)
        animator->FireAnimationEvents();
    for (Animator* animator : ready)
        animator->ApplyRootMotion();
}

void SecondPass(Animator* const* animators, size_t count, const AnimatorPassTimes& times)
{
    std::vector<Animator*> visible;
    std::vector<Animator*> humanoids;
    int32_t layers = 0;
    for (size_t i = 0; i < count; ++i)
    {
        Animator& animator = *animators[i];
        if (!animator.IsInitialized() || !animator.IsVisible())
            continue;
        visible.push_back(&animator);
        // The highest layer count among the visible animators bounds the loop over layers below.
        layers = std::max(layers, animator.GetLayerCount());
        const bool human = animator.IsHuman();
        if (human)
            humanoids.push_back(&animator);
        // Every visible animator is due for a write, but only humanoids for IK. Others skip the
        // humanoid steps and are written by the last RunJobs.
        animator.SetPassFlags(human, true);
    }
    // Steps whose flag is clear do nothing: only the animators due get jobs.
    RunJobs(humanoids, &HumanPoseStep);
    // Pose, IK and write run one after another over all humanoids, so their skeletons are written
    // before the first OnAnimatorIK handler is called.
    RunJobs(Due(humanoids, &Animator::IsIKDue), &IKStep);
    RunJobs(Due(humanoids, &Animator::IsWriteDue), &WriteSkeletonStep);
    for (int32_t layer = 0; layer < layers && !humanoids.empty(); ++layer)
    {
        for (Animator* animator : humanoids)
        {
            if (!animator->HasMemories())
                continue;
            // With layers at 3, a humanoid that has one layer takes part in layer 0 at most; for
            // layers 1 and 2 its flags are cleared and no job is made for it.
            const bool takesPart = layer < animator->GetLayerCount() && animator->IsIKLayer(layer);
            if (takesPart)
                animator->SendOnAnimatorIK(layer);
            // The handler may have deactivated it.
            if (animator->HasMemories())
                animator->SetPassFlags(takesPart, takesPart);
        }
        // The handlers of this layer have all returned by now, so none of them overlaps with the
        // jobs, and the next layer's handlers see the result of this one.
        RunJobs(Due(humanoids, &Animator::IsIKDue), &IKStep);
        RunJobs(Due(humanoids, &Animator::IsWriteDue), &WriteSkeletonStep);
    }
    RunJobs(Due(visible, &Animator::IsWriteDue), &WriteSkeletonStep);
    for (Animator* animator : visible)
        animator->WriteValues(times.deltaTime);
}
} // namespace

void UpdateAnimators(Animator* const* animators, size_t count, const AnimatorPassTimes& times)
{
    if (count == 0)
        return;
    // The pass holds plain pointers to its animators from start to end.
    const bool wasForbidden = IsImmediateDestroyForbidden();
    SetImmediateDestroyForbidden(true);
    if (times.firstPass)
        FirstPass(animators, count, times, GetIsPlaying());
    if (times.secondPass)
        SecondPass(animators, count, times);
    // Puts back the earlier value instead of false, so a caller that had already forbidden
    // immediate destruction keeps it that way.
    SetImmediateDestroyForbidden(wasForbidden);
}

void AnimatorManager::Initialize()
{
    if (s_Manager != nullptr)
        return;
    s_Manager = new AnimatorManager();
    PlayerLoopCallbacks& hooks = GetPlayerLoopCallbacks();
    hooks.AnimatorFixedUpdateSecondPass = &FixedSecondHook;
    hooks.AnimatorUpdateSecondPass = &SecondHook;
    hooks.AnimatorUpdateFirstPass = &FirstHook;
    hooks.AnimatorFixedUpdateFirstPass = &FixedFirstHook;
}

void AnimatorManager::Cleanup()
{
    if (s_Manager == nullptr)
        return;
    // An animator may outlive the manager. With a stale index, AddAnimator of a later manager
    // would take it as listed and return early.
    for (Animator* animator : s_Manager->m_Normal)
        animator->NormalListIndex() = -1;
    for (Animator* animator : s_Manager->m_Physics)
        animator->PhysicsListIndex() = -1;
    delete s_Manager;
    s_Manager = nullptr;
}

AnimatorManager* GetAnimatorManager() { return s_Manager; }

void AnimatorManager::AddAnimator(Animator& animator)
{
    Kelto::GameObject* gameObject = animator.GetGameObjectPtr();
    if (!animator.GetEnabled() || gameObject == nullptr || !gameObject->IsActiveInHierarchy() || !animator.HasController())
        return;
    const bool physics = animator.GetUpdateMode() == Animator::kUpdateAnimatePhysics;
    int32_t& index = physics ? animator.PhysicsListIndex() : animator.NormalListIndex();
    if (index != -1)
        return;
    // Listed under the other mode: it moves.
    RemoveAnimator(animator);
    std::vector<Animator*>& list = physics ? m_Physics : m_Normal;
    // index is a reference into the animator, so this stores its position; the size is taken
    // before push_back, when it equals the new slot.
    index = int32_t(list.size());
    list.push_back(&animator);
}

void AnimatorManager::RemoveAnimator(Animator& animator)
{
    auto remove = [&animator](std::vector<Animator*>& list, int32_t& index, int32_t& (Animator::*slot)()) {
        if (index == -1)
            return;
        // The slot is checked to hold this very animator, so a stale index cannot take out another
        // one.
        if (size_t(index) < list.size() && list[size_t(index)] == &animator)
        {
            Animator* last = list.back();
            // The last entry fills the gap, so list order is not kept: removing B from A, B, C, D
            // gives A, D, C, and D's index becomes 1. If the animator is itself the last, it is
            // written onto itself and popped, which is why its index becomes -1 only afterwards.
            list[size_t(index)] = last;
            (last->*slot)() = index;
            list.pop_back();
        }
        index = -1;
    };
    remove(m_Normal, animator.NormalListIndex(), &Animator::NormalListIndex);
    remove(m_Physics, animator.PhysicsListIndex(), &Animator::PhysicsListIndex);
}

bool AnimatorManager::IsTimeRunning(float deltaTime, float timeScale, float unscaledDeltaTime)
{
    if (deltaTime > 0.0f)
        return true;
    // Lets a game paused by a time scale of 0 go on for animators on unscaled time: delta 0, scale
    // 0 and unscaled 0.016 run the pass, while delta 0 at scale 1 does not.
    return std::fabs(timeScale) < 1e-6f && unscaledDeltaTime > 0.0f;
}

void AnimatorManager::RunNormal(bool firstPass)
{
    const TimeManager* time = GetTimeManager();
    if (m_Normal.empty() || time == nullptr)
        return;
    const float deltaTime = time->GetDeltaTime();
    const float unscaled = float(time->GetUnscaledDeltaTime());
    if (!IsTimeRunning(deltaTime, time->GetTimeScale(), unscaled))
        return;
    // A copy: scripts called by the pass may add or remove animators.
    const std::vector<Animator*> animators = m_Normal;
    UpdateAnimators(animators.data(), animators.size(), AnimatorPassTimes{firstPass, !firstPass, deltaTime, unscaled});
}

void AnimatorManager::RunPhysics(bool firstPass)
{
    const TimeManager* time = GetTimeManager();
    if (m_Physics.empty() || time == nullptr || time->GetFixedDeltaTime() == 0.0f)
        return;
    const std::vector<Animator*> animators = m_Physics;
    // The fixed step serves as delta time, and unscaled time is 0 since AddAnimator lists only
    // animators in physics mode here.
    UpdateAnimators(animators.data(), animators.size(),
                    AnimatorPassTimes{firstPass, !firstPass, time->GetFixedDeltaTime(), 0.0f});
}

void AnimatorManager::FixedUpdateFirstPass() { RunPhysics(true); }
void AnimatorManager::FixedUpdateSecondPass() { RunPhysics(false); }
void AnimatorManager::UpdateFirstPass() { RunNormal(true); }
void AnimatorManager::UpdateSecondPass() { RunNormal(false); }
