/*
 * Runs the listed Animation components from the player loop and lets networking copy state
 * playback in and out. Initialize creates the one manager, points both loop hooks at the same
 * function and registers the provider; each hook call then reaches Update, which tells frame from
 * fixed step by asking the time manager. The hook function checks for a null manager because the
 * hooks outlive Cleanup.
 */
#include "Runtime/Animation/AnimationManager.h"

#include "Runtime/Animation/Animation.h"

#include "Runtime/Managers/PlayerLoopCallbacks.h"
#include "Runtime/Managers/TimeManager.h"

#include "Runtime/Objects/ModuleInterfaces.h"

namespace
{
AnimationManager* s_Manager = nullptr;

class AnimationStateNetworkProvider final : public IAnimationStateNetworkProvider
{
public:
    int32_t GetNetworkStateCount(Animation& animation) override { return animation.GetStateCount(); }

    void PackNetworkStates(Animation& animation, NetworkAnimationState* records, int32_t count) override
    {
        // The state list must be current before it is read, since records are matched to states by
        // position alone. With count 5 and 3 states, records 3 and 4 stay untouched.
        animation.BuildAnimationStates();
        const Animation::States& states = animation.GetStates();
        for (int32_t i = 0; i < count && i < int32_t(states.size()); ++i)
        {
            const AnimationState& state = *states[size_t(i)];
            records[i] = NetworkAnimationState{state.GetEnabled(), state.GetWeight(), float(state.GetTime())};
        }
    }

    void UnpackNetworkStates(Animation& animation, const NetworkAnimationState* records, int32_t count) override
    {
        animation.BuildAnimationStates();
        const Animation::States& states = animation.GetStates();
        for (int32_t i = 0; i < count && i < int32_t(states.size()); ++i)
        {
            AnimationState& state = *states[size_t(i)];
            state.SetEnabled(records[i].enabled);
            // Also ends a running fade, which would otherwise pull the received weight away on the
            // next update.
            state.SetWeightImmediate(records[i].weight);
            state.SetTime(records[i].time);
        }
    }
};

IAnimationStateNetworkProvider* s_Provider = nullptr;

void UpdateHook()
{
    if (s_Manager != nullptr)
        s_Manager->Update();
}
} // namespace

void AnimationManager::Initialize()
{
    if (s_Manager != nullptr)
        return;
    s_Manager = new AnimationManager();
    PlayerLoopCallbacks& hooks = GetPlayerLoopCallbacks();
    hooks.LegacyAnimationFixedUpdate = &UpdateHook;
    hooks.LegacyAnimationUpdate = &UpdateHook;
    s_Provider = new AnimationStateNetworkProvider();
    SetAnimationStateNetworkProvider(s_Provider);
}

void AnimationManager::Cleanup()
{
    if (s_Manager != nullptr)
    {
        s_Manager->m_UpdateList.UnlinkAll();
        s_Manager->m_FixedUpdateList.UnlinkAll();
        delete s_Manager;
        s_Manager = nullptr;
    }
    // Withdraws only the provider registered here; another one set since then stays in place.
    if (GetAnimationStateNetworkProvider() == s_Provider)
        SetAnimationStateNetworkProvider(nullptr);
    delete s_Provider;
    s_Provider = nullptr;
}

void AnimationManager::Update()
{
    const TimeManager* timeManager = GetTimeManager();
    const double time = timeManager ? timeManager->GetCurTime() : 0.0;
    List& list = (timeManager && timeManager->IsInsideFixedStep()) ? m_FixedUpdateList : m_UpdateList;

    // Taken out first, put back one by one as they run: a component that
    // leaves the list during the pass is not run, one that joins waits.
    List pending;
    while (!list.IsEmpty())
        pending.PushBack(*list.First());
    while (!pending.IsEmpty())
    {
        ListNode<Animation>& node = *pending.First();
        // Relinked before the call and not touched after it, so the component may unlink itself or
        // change lists while it updates.
        list.PushBack(node);
        node.owner->UpdateAnimation(time);
    }
}

AnimationManager* GetAnimationManager() { return s_Manager; }
