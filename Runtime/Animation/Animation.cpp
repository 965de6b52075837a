/*
 * Plays legacy animation clips by keeping a state per usable clip and changing the states'
 * weights. States are built on the first lookup and owned by m_AnimationStates; m_Queue merely
 * points at clones in that list, so a clone has to leave the queue before it is deleted. Play and
 * fade calls change states at once, while UpdateAnimation advances them, deletes those marked for
 * destruction, starts due queue entries and samples. AddToManager decides which update list the
 * component is in, if any, and visibility events from renderers feed that decision. m_DirtyMask
 * gathers requests to rebind curves or re-sort states.
 */
#include "Runtime/Animation/Animation.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationManager.h"

#include "Runtime/Rendering/Renderer.h"

#include "Runtime/Serialization/FormerFieldNames.h"

#include "Runtime/Managers/TimeManager.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"

#include <algorithm>
#include <limits>

using Kelto::GameObject;

KELTO_IMPLEMENT_OBJECT(Animation)

namespace
{
// Type-tree meta flag of the clip references and the auto-play switch.
constexpr uint32_t kMetaAnimationField = 0x800;

double CurrentTime()
{
    const TimeManager* time = GetTimeManager();
    return time ? time->GetCurTime() : 0.0;
}

// The negated comparison makes NaN count as instant too: 0.3 fades, while 0.001, 0 and negative
// lengths switch at once.
bool IsInstantFade(float fadeLength) { return !(fadeLength > 0.001f); }
} // namespace

Animation::Animation(MemLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}

Animation::~Animation()
{
    // Renderers hold this component as callback data, so they are detached first. The states,
    // queued clones included, are deleted through m_AnimationStates, which is why the queue is
    // only cleared.
    ClearRendererList();
    for (AnimationState* state : m_AnimationStates)
        delete state;
    m_AnimationStates.clear();
    m_Queue.clear();
    m_ManagerNode.Unlink();
}

void Animation::InitializeClass()
{
    AnimationClip::SetClipChangedCallback(&LegacyClipChangedCallback);
    AnimationManager::Initialize();
    // Data saved under the first field name is read into the second, so a stored
    // m_PlayFixedFrameRate fills m_AnimatePhysics.
    RegisterRenamedField("Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics");
    RegisterRenamedField("Animation", "m_AnimateIfVisible", "m_AnimateOnlyIfVisible");
}

void Animation::CleanupClass()
{
    AnimationClip::SetClipChangedCallback(nullptr);
    AnimationManager::Cleanup();
    GetLegacyTypeTreeCache().Clear();
}

template<class TransferFunction>
void Animation::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Animation, "m_Animation", kMetaAnimationField);
    transfer.Transfer(m_Animations, "m_Animations", kMetaAnimationField);
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    transfer.Transfer(m_PlayAutomatically, "m_PlayAutomatically", kMetaAnimationField);
    transfer.Transfer(m_AnimatePhysics, "m_AnimatePhysics");
    // Pads the stream after the switches so that m_CullingType starts aligned; moving this call
    // changes the stored layout.
    transfer.Align();
    transfer.Transfer(m_CullingType, "m_CullingType");
    if constexpr (TransferFunction::IsReading())
    {
        // Stored values 2 and 3 are folded into kCullBasedOnRenderers, so later checks compare
        // with that one value.
        if (m_CullingType == 2 || m_CullingType == 3)
            m_CullingType = kCullBasedOnRenderers;
    }
}
KELTO_IMPLEMENT_VIRTUAL_TRANSFER(Animation)

// --- Lifecycle -------------------------------------------------------------

void Animation::AwakeAfterLoad(AwakeMode mode)
{
    Super::AwakeAfterLoad(mode);
    // Loading may have changed the culling type, so old subscriptions are dropped. If there are no
    // states yet, BuildAnimationStates collects the renderers later.
    ClearRendererList();
    if (m_CullingType == kCullBasedOnRenderers && !m_AnimationStates.empty())
        RebuildRendererList();
    GameObject* gameObject = GetGameObjectPtr();
    // Auto-play needs one of the mode bits 1, 4 or 8: mode 2 alone starts nothing, while mode 6
    // passes through its bit 4.
    if (m_PlayAutomatically && (mode & (1 | 4 | 8)) != 0 && gameObject && gameObject->IsActive() && GetIsPlaying())
        PlayDefaultAnimation(kStopAllLayers);
}

void Animation::Deactivate(int32_t deactivateMode)
{
    // Mode 1 leaves states, queue and bindings as they are.
    if (deactivateMode == 1)
        return;
    Stop();
    if (!m_BoundCurves.empty())
    {
        // With the bindings gone, the mask bit records that the curves must be bound again before
        // they can be used.
        ClearBindings();
        m_DirtyMask |= AnimationState::kRebindCurves;
    }
}

void Animation::AddToManager()
{
    // Unlinking first makes this a re-evaluation that can be repeated: the node ends in one list
    // at most, and in none when a condition below fails.
    m_ManagerNode.Unlink();
    AnimationManager* manager = GetAnimationManager();
    GameObject* gameObject = GetGameObjectPtr();
    if (manager == nullptr || gameObject == nullptr || !gameObject->IsActive())
        return;
    // In this case the enabled flag, visibility, states and physics switch are not consulted; an
    // active object is enough for the regular list.
    if (!GetIsPlaying())
    {
        manager->GetUpdateList().PushBack(m_ManagerNode);
        return;
    }
    // An empty state list keeps the component out, which is why BuildAnimationStates calls this
    // method again after filling it.
    if (!GetEnabled() || !(m_Visible || m_CullingType == kCullAlwaysAnimate) || m_AnimationStates.empty())
        return;
    (m_AnimatePhysics ? manager->GetFixedUpdateList() : manager->GetUpdateList()).PushBack(m_ManagerNode);
}

void Animation::RemoveFromManager() { m_ManagerNode.Unlink(); }

// --- States ----------------------------------------------------------------

void Animation::BuildAnimationStates()
{
    // Lookups call this every time, and it does nothing once states exist. A clip added to
    // m_Animations after that gets no state from here.
    if (!m_AnimationStates.empty() || m_Animations.empty())
        return;
    m_AnimationStates.reserve(m_Animations.size());
    const double now = CurrentTime();
    for (const PPtr<AnimationClip>& reference : m_Animations)
    {
        AnimationClip* clip = reference.Dereference();
        if (clip == nullptr)
            continue;
        if (clip->GetAnimationType() != AnimationClip::kLegacy)
        {
            WarningStringObject(
                FormatString("The AnimationClip '%s' used by the Animation component '%s' must be marked as Legacy.",
                             clip->GetName(), GetName()),
                clip->GetInstanceID());
            continue;
        }
        AnimationState* state = new AnimationState();
        // The clip's own wrap mode wins unless it is 0: clip 0 with component 2 gives 2, clip 1
        // with component 2 stays 1.
        state->Init(clip->GetName(), clip, clip->GetWrapMode() != 0 ? clip->GetWrapMode() : m_WrapMode, false, now);
        m_AnimationStates.push_back(state);
    }
    if (m_CullingType == kCullBasedOnRenderers)
        RebuildRendererList();
    m_DirtyMask |= AnimationState::kRebindCurves;
    AddToManager();
}

// The first match in list order wins. A clone's name has a suffix, so asking for "Walk" does not
// return "Walk - Queued Clone".
AnimationState* Animation::FindState(const std::string& name)
{
    BuildAnimationStates();
    for (AnimationState* state : m_AnimationStates)
        if (state->GetName() == name)
            return state;
    return nullptr;
}

AnimationState* Animation::FindStateByClip(AnimationClip* clip)
{
    BuildAnimationStates();
    for (AnimationState* state : m_AnimationStates)
        if (state->GetClip() == clip)
            return state;
    return nullptr;
}

// Indices also cover queued clones, and an update may delete or re-sort states, so an index should
// not be kept across updates.
AnimationState* Animation::GetStateAtIndex(int32_t index)
{
    BuildAnimationStates();
    if (index < 0 || index >= int32_t(m_AnimationStates.size()))
        return nullptr;
    return m_AnimationStates[size_t(index)];
}

int32_t Animation::GetStateCount()
{
    BuildAnimationStates();
    return int32_t(m_AnimationStates.size());
}

// Compares addresses, so a state of the same name on another component is not attached. It does
// not build the list.
bool Animation::IsStateAttached(const AnimationState& state) const
{
    return std::find(m_AnimationStates.begin(), m_AnimationStates.end(), &state) != m_AnimationStates.end();
}

void Animation::ReportNotFound(const std::string& name)
{
    ErrorStringObject(FormatString("The animation state %s could not be played because it couldn't be found!\n"
                                   "Please attach an animation clip with the name '%s' or call this function only "
                                   "for existing animations.",
                                   name.c_str(), name.c_str()),
                      GetInstanceID());
}

void Animation::ReportNotAttached(const AnimationState& state)
{
    ErrorStringObject(FormatString("The animation state %s could not be played because it is not attached to the "
                                   "animation component!\nYou have to provide an animation state that is attached "
                                   "to the same animation component.",
                                   state.GetName().c_str()),
                      GetInstanceID());
}

// --- Playing ---------------------------------------------------------------

bool Animation::Play(const std::string& name, int32_t playMode)
{
    // A queued play waits for its own layer with no fade. An unknown name is logged on either
    // path, and the result is still true.
    if (playMode == kQueuedPlay)
        CrossFadeQueued(name, 0.0f, kAfterOthers, kStopLayer);
    else
        CrossFade(name, 0.0f, playMode);
    return true;
}

void Animation::CrossFade(const std::string& name, float fadeLength, int32_t playMode)
{
    if (AnimationState* state = FindState(name))
        PlayState(*state, playMode, true, fadeLength);
    else
        ReportNotFound(name);
}

AnimationState* Animation::CrossFadeQueued(const std::string& name, float fadeLength, int32_t queueMode,
                                           int32_t playMode)
{
    if (AnimationState* state = FindState(name))
        return QueueState(*state, queueMode, playMode, fadeLength);
    ReportNotFound(name);
    return nullptr;
}

// Returns false when there is no default clip or no state uses it; the default clip must therefore
// also be listed in m_Animations.
bool Animation::PlayDefaultAnimation(int32_t playMode)
{
    AnimationClip* clip = m_Animation.Dereference();
    if (clip == nullptr)
        return false;
    AnimationState* state = FindStateByClip(clip);
    if (state == nullptr)
    {
        LogStringObject("Default clip could not be found in attached animations list.", GetInstanceID());
        return false;
    }
    if (playMode == kQueuedPlay)
        QueueState(*state, kAfterOthers, kStopLayer, 0.0f);
    else
        PlayState(*state, playMode, true, 0.0f);
    return true;
}

// Brings requested to full weight and takes the other states in scope to zero. The scope is
// requested's layer, or everything with kStopAllLayers. With "Walk" and "Run" on layer 0 and
// "Wave" on layer 1, a 0.3 fade to "Walk" raises it to 1 and lowers "Run" to 0, leaving "Wave"
// alone unless all layers are in scope.
void Animation::PlayState(AnimationState& requested, int32_t playMode, bool clearQueue, float fadeLength)
{
    const bool allLayers = (playMode & kStopAllLayers) != 0;
    const bool instant = IsInstantFade(fadeLength);
    // Turns true only if the loop finds requested in the list, which saves a separate search for
    // the error at the end.
    bool met = false;
    for (AnimationState* state : m_AnimationStates)
    {
        if (!allLayers && state->GetLayer() != requested.GetLayer())
            continue;
        if (state == &requested)
        {
            met = true;
            state->SetEnabled(true);
            if (instant)
                state->SetWeightImmediate(1.0f);
            else
                state->FadeTo(false, 1.0f, fadeLength);
            state->SetFadeOutLength(fadeLength);
        }
        else if (instant)
        {
            state->Stop();
            state->SetWeightImmediate(0.0f);
        }
        else
            state->FadeTo(true, 0.0f, fadeLength);
    }
    if (clearQueue)
    {
        // Dropped clones are only marked here, because m_AnimationStates still points at them;
        // UpdateAnimation deletes them. Erasing moves the next entry to index i, so i advances
        // only when an entry is kept.
        for (size_t i = 0; i < m_Queue.size();)
        {
            AnimationState* clone = m_Queue[i].state;
            if (allLayers || clone->GetLayer() == requested.GetLayer())
            {
                clone->Stop();
                clone->SetAutoCleanup();
                clone->MarkForDestroy();
                m_Queue.erase(m_Queue.begin() + ptrdiff_t(i));
            }
            else
                ++i;
        }
    }
    if (!met)
        ReportNotAttached(requested);
}

// A clone lets a clip wait in the queue while its source state is still playing, each with its own
// time and weight. The component owns the clone, so callers may use the pointer only until an
// update removes it.
AnimationState* Animation::CloneAnimationStateForQueue(AnimationState& source)
{
    if (!IsStateAttached(source))
    {
        ReportNotAttached(source);
        return nullptr;
    }
    AnimationState* clone = new AnimationState();
    clone->Init(source.GetName() + " - Queued Clone", source.GetClip(), source.GetWrapMode(), true, CurrentTime());
    // IsPlaying matches on this parent name, so a running clone of "Walk" counts as "Walk"
    // playing.
    clone->SetParentName(source.GetName());
    clone->SetLayer(source.GetLayer());
    clone->ShareCurveTable(source);
    m_AnimationStates.push_back(clone);
    // The clone was appended at the end, whatever its layer, so the order has to be restored.
    m_DirtyMask |= AnimationState::kResortStates;
    return clone;
}

AnimationState* Animation::QueueState(AnimationState& state, int32_t queueMode, int32_t playMode, float fadeLength)
{
    AnimationState* clone = CloneAnimationStateForQueue(state);
    if (clone == nullptr)
        return nullptr;
    clone->SetAutoCleanup();
    // When played at once the clone is not in m_Queue yet, so clearing the queue inside PlayState
    // cannot discard it. Otherwise the mode and fade are stored for ProcessQueue.
    if (queueMode != kAfterOthers)
        PlayState(*clone, playMode, true, fadeLength);
    else
        m_Queue.push_back(QueuedAnimation{playMode, fadeLength, clone});
    return clone;
}

// Nothing is deleted here: waiting clones lose their queue entry but stay in the list until
// UpdateAnimation finds them marked.
void Animation::Stop()
{
    for (AnimationState* state : m_AnimationStates)
        state->Stop();
    m_Queue.clear();
}

bool Animation::IsPlaying(const std::string& name)
{
    AnimationState* named = FindState(name);
    if (named != nullptr && named->GetEnabled())
        return true;
    // The named state may be idle while a queued clone of it runs.
    for (AnimationState* state : m_AnimationStates)
        if (state->GetEnabled() && state->GetParentName() == name)
            return true;
    return false;
}

bool Animation::IsAnyStatePlaying() const
{
    for (AnimationState* state : m_AnimationStates)
        if (state->GetEnabled())
            return true;
    return false;
}

// Overrides every existing state, even one that took its mode from its clip. States built later
// prefer the clip's mode again.
void Animation::SetWrapMode(int32_t mode)
{
    m_WrapMode = mode;
    for (AnimationState* state : m_AnimationStates)
        state->SetWrapMode(mode);
}

AnimationClip* Animation::GetClip() const { return m_Animation.Dereference(); }

// The reference is held by instance ID, with 0 for no clip. Setting it neither creates a state nor
// starts playback.
void Animation::SetClip(AnimationClip* clip) { m_Animation.SetInstanceID(clip ? clip->GetInstanceID() : 0); }

// --- Update ----------------------------------------------------------------

void Animation::ProcessQueue()
{
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    // Gives the longest time left among the enabled states in scope. None enabled gives 0, so an
    // entry with a zero fade can start at once.
    const auto remainingTime = [&](bool allLayers, int32_t layer) {
        float remaining = 0.0f;
        for (AnimationState* state : m_AnimationStates)
        {
            if (!state->GetEnabled() || (!allLayers && state->GetLayer() != layer))
                continue;
            // Other wrap modes have no end to wait for; infinity holds back any entry with a
            // finite fade.
            if (state->GetWrapMode() != kWrapDefault && state->GetWrapMode() != kWrapOnce)
                return kInfinity;
            // A state of length 2.0 at time 1.5 has 0.5 left, so an entry with a 0.5 fade starts
            // now and one with 0.2 waits.
            remaining = std::max(remaining, float(double(state->GetLength()) - state->GetTime()));
        }
        return remaining;
    };
    bool cached = false;
    int32_t cachedLayer = 0;
    float layerRemaining = 0.0f;
    float allRemaining = 0.0f;
    for (size_t i = 0; i < m_Queue.size();)
    {
        // Copied, because the entry is still used after it is erased from the queue.
        const QueuedAnimation entry = m_Queue[i];
        const int32_t layer = entry.state->GetLayer();
        // Neighbouring entries on the same layer reuse the computed times.
        if (!cached || layer != cachedLayer)
        {
            layerRemaining = remainingTime(false, layer);
            allRemaining = remainingTime(true, layer);
            cachedLayer = layer;
            cached = true;
        }
        const float remaining = (entry.playMode & kStopAllLayers) != 0 ? allRemaining : layerRemaining;
        if (entry.fadeLength >= remaining)
        {
            // The entry leaves the queue before it plays, and PlayState is told not to clear the
            // queue, or the entries behind it would be discarded.
            m_Queue.erase(m_Queue.begin() + ptrdiff_t(i));
            PlayState(*entry.state, entry.playMode, false, entry.fadeLength);
            // The clone just started now counts as playing, so the times are computed again. This
            // makes several entries on one layer run one after another instead of all together.
            cached = false;
        }
        else
            ++i;
    }
}

void Animation::UpdateAnimation(double time)
{
    bool needsSample = false;
    std::vector<AnimationState*> stoppedThisFrame;
    // An index is used because the list can change during the walk: states are erased here, and
    // the update call receives this component.
    for (size_t i = 0; i < m_AnimationStates.size();)
    {
        AnimationState* state = m_AnimationStates[i];
        if (state->GetEnabled())
        {
            if (state->UpdateAnimationState(time, *this) && !state->IsMarkedForDestroy())
                stoppedThisFrame.push_back(state);
        }
        // Disabled states and weights of 0.0001 or less do not justify a sample on their own.
        if (state->GetClip() != nullptr && state->GetEnabled() && state->GetWeight() > 0.0001f)
            needsSample = true;
        m_DirtyMask |= state->TakeDirtyMask();
        if (state->IsMarkedForDestroy())
        {
            // The queue may still name it (a clone stopped by a handler).
            m_Queue.erase(std::remove_if(m_Queue.begin(), m_Queue.end(),
                                         [&](const QueuedAnimation& entry) { return entry.state == state; }),
                          m_Queue.end());
            // Keeps the deleted pointer out of the final-sample loops below.
            stoppedThisFrame.erase(std::remove(stoppedThisFrame.begin(), stoppedThisFrame.end(), state),
                                   stoppedThisFrame.end());
            delete state;
            m_DirtyMask |= AnimationState::kResortStates;
            m_AnimationStates.erase(m_AnimationStates.begin() + ptrdiff_t(i));
            m_ActiveStateCount = 0;
            // The following state has moved into slot i, so i must not advance.
            continue;
        }
        ++i;
    }
    // The queue runs after the states have advanced, so it sees this update's times. A smaller
    // queue means a clone started after the loop had tested the weights, so a sample is forced.
    const size_t before = m_Queue.size();
    ProcessQueue();
    if (m_Queue.size() != before)
        needsSample = true;
    // States that stopped in this update are set up for one last sample, so that their end pose is
    // applied, and are restored after Sample.
    for (AnimationState* state : stoppedThisFrame)
    {
        state->SetupFinalSample();
        needsSample = true;
    }
    if (needsSample)
        Sample();
    for (AnimationState* state : stoppedThisFrame)
        state->CleanupFinalSample();
}

// --- Culling ---------------------------------------------------------------

void Animation::OnRendererEvent(void* userData, Object* object, int32_t kind)
{
    Animation& animation = *static_cast<Animation*>(userData);
    // One visible renderer is enough to be visible, but when one disappears the others must be
    // asked.
    if (kind == kObjectEventBecameVisible)
        animation.SetVisible(true);
    else if (kind == kObjectEventBecameInvisible)
        animation.RecomputeVisibility();
    else
    {
        // For other kinds the renderer is dropped from the list before visibility is recomputed,
        // so it is not queried again. Order in the list does not matter, so the last element fills
        // the gap.
        std::vector<Renderer*>& renderers = animation.m_ContainedRenderers;
        auto found = std::find(renderers.begin(), renderers.end(), static_cast<Renderer*>(object));
        if (found != renderers.end())
        {
            *found = renderers.back();
            renderers.pop_back();
        }
        animation.RecomputeVisibility();
    }
}

void Animation::ClearRendererList()
{
    // Callback and user data must be the same pair that was registered, or the subscription would
    // stay behind.
    for (Renderer* renderer : m_ContainedRenderers)
        Object::RemoveEvent(renderer, &OnRendererEvent, this);
    m_ContainedRenderers.clear();
}

void Animation::RebuildRendererList()
{
    ClearRendererList();
    GameObject* gameObject = GetGameObjectPtr();
    Transform* root = gameObject ? gameObject->GetTransform() : nullptr;
    if (root != nullptr)
    {
        // An explicit stack walks the whole hierarchy below this object, itself included, without
        // recursion. One renderer per game object is taken.
        std::vector<Transform*> stack{root};
        while (!stack.empty())
        {
            Transform* transform = stack.back();
            stack.pop_back();
            if (GameObject* owner = transform->GetGameObjectPtr())
            {
                if (auto* renderer = static_cast<Renderer*>(owner->QueryComponentDerivedFrom(ClassID::Renderer)))
                {
                    m_ContainedRenderers.push_back(renderer);
                    Object::AddEvent(renderer, &OnRendererEvent, this);
                }
            }
            // Pushed in reverse so that child 0 is popped, and visited, first.
            for (int32_t i = transform->GetChildCount() - 1; i >= 0; --i)
                if (Transform* child = transform->GetChild(i))
                    stack.push_back(child);
        }
    }
    // With no renderers found the result is invisible, which keeps a playing component out of the
    // update lists unless it uses kCullAlwaysAnimate.
    RecomputeVisibility();
}

void Animation::RecomputeVisibility()
{
    bool visible = false;
    for (Renderer* renderer : m_ContainedRenderers)
        visible = visible || renderer->IsVisibleInScene();
    SetVisible(visible);
}

void Animation::SetVisible(bool visible)
{
    m_Visible = visible;
    if (!GetIsPlaying())
        return;
    // Only a change from unlisted to listed triggers an immediate update, so the pose is brought
    // up to the current time on reappearing instead of showing the one from before culling.
    const bool wasListed = m_ManagerNode.IsLinked();
    AddToManager();
    if (!wasListed && m_ManagerNode.IsLinked())
        UpdateAnimation(CurrentTime());
}
