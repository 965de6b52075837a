// The frame update of every listed system: the main-thread pre-update, one
// update job per system (systems with a raycast budget in a group that is
// finished before the late-update scripts), and the main-thread end step.

#include "Runtime/Particles/CollisionMessages.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"

#include "Runtime/Managers/TimeManager.h"
#include "Runtime/Objects/GameObject.h"

#include "Runtime/Core/Jobs/JobScheduler.h"

#include <algorithm>

namespace
{
// A frame shorter than this, or a NaN delta, starts no jobs.
constexpr float kMinFrameDelta = 0.0001f;
constexpr int32_t kDefaultRaycastBudget = 4;

// Main thread only, outside the jobs.
int s_CollisionGroup = -1;
int s_PlainGroup = -1;
// True from the start of the jobs until SyncJobs has ended every system, so the renderer and
// EndUpdateAll can both call SyncJobs and the end steps still run once.
bool s_JobsPending = false;
float s_FrameDeltaTime = 0.0f;
int32_t (*s_RaycastBudgetSource)() = nullptr;

bool IsActive(ParticleSystem& system)
{
    Kelto::GameObject* gameObject = system.GetGameObjectPtr();
    return gameObject && gameObject->IsActiveInHierarchy();
}

bool CanCollideWithWorld(ParticleSystem& system)
{
    const CollisionModule& module = system.GetCollisionModule();
    return IsActive(system) && module.m_Enabled && module.m_Type != CollisionType::Planes &&
           system.m_RaycastCountdown == 0;
}

// Quality 0 systems cast a ray per particle; the others share the quality
// level's budget, leftovers going to the earliest in the list. At quality 2 a
// system casts on one frame in five.
void AssignRaycastBudgets(DynamicArray<ParticleSystem*>& list)
{
    size_t sharing = 0;
    for (ParticleSystem* system : list)
    {
        const int32_t quality = system->GetCollisionModule().m_Quality;
        if (quality != system->m_LastCollisionQuality)
        {
            // A change to quality 2 starts with four waiting frames: the countdown runs 4, 3, 2, 1
            // and the cast comes on the fifth frame, at 0, after which the interval of 4 is loaded
            // again.
            system->m_RaycastInterval = system->m_RaycastCountdown = quality == 2 ? 4 : 0;
            system->m_LastCollisionQuality = quality;
        }
        system->m_RaycastBudget = 0;
        system->m_SharesRaycastBudget = false;
        if (!CanCollideWithWorld(*system))
            continue;
        if (quality >= 1)
        {
            system->m_SharesRaycastBudget = true;
            ++sharing;
        }
        else if (quality == 0)
            system->m_RaycastBudget = int64_t(system->GetParticleCount());
    }
    int64_t budget = 0;
    if (sharing > 0)
    {
        budget = s_RaycastBudgetSource ? s_RaycastBudgetSource() : kDefaultRaycastBudget;
        // Budget 10 among systems of 2, 8 and 8 particles: the share is 3, so they get 2, 3 and 3.
        // The 2 rays left go to the first with room in the next loop, giving 2, 5 and 3. No system
        // gets more rays than it has particles.
        const int64_t share = std::max<int64_t>(budget / int64_t(sharing), 0);
        for (ParticleSystem* system : list)
        {
            if (!system->m_SharesRaycastBudget)
                continue;
            system->m_RaycastBudget = std::min(share, int64_t(system->GetParticleCount()));
            budget = std::max<int64_t>(budget - system->m_RaycastBudget, 0);
        }
    }
    for (ParticleSystem* system : list)
    {
        if (system->m_SharesRaycastBudget)
        {
            const int64_t extra =
                std::min(int64_t(system->GetParticleCount()) - system->m_RaycastBudget, budget);
            system->m_RaycastBudget += std::max<int64_t>(extra, 0);
            budget -= std::max<int64_t>(extra, 0);
        }
        // Counts down for every listed system, also one that could not collide this frame. It must
        // follow the budget pass, which reads the countdown as this frame's value.
        if (system->m_RaycastCountdown != 0)
            --system->m_RaycastCountdown;
        else
            system->m_RaycastCountdown = system->m_RaycastInterval;
    }
}

// Runs the job at once when no scheduler or group serves.
void Submit(int group, ParticleSystem& system)
{
    JobScheduler* scheduler = GetJobScheduler();
    if (!scheduler || group < 0 || !scheduler->SubmitJob(group, &ParticleSystem::UpdateJob, &system, nullptr))
        ParticleSystem::UpdateJob(&system);
}

void Wait(int& group)
{
    if (JobScheduler* scheduler = GetJobScheduler(); scheduler && group >= 0)
        scheduler->WaitForGroup(group);
    // A group is waited for once; -1 makes a second Wait pass straight through.
    group = -1;
}

int Begin(int count)
{
    // Without a scheduler the group is -1, which Submit takes as the order to run the job at once
    // on this thread.
    JobScheduler* scheduler = GetJobScheduler();
    return scheduler ? scheduler->BeginGroup(count) : -1;
}
} // namespace

void* ParticleSystem::UpdateJob(void* data)
{
    ParticleSystem& system = *static_cast<ParticleSystem*>(data);
    // Budget and delta travel in the system itself, so BeginUpdateAll must store both before it
    // submits the job.
    Update(system, system.m_Particles, false, false, system.m_RaycastBudget, system.m_FrameDeltaTime);
    return nullptr;
}

void ParticleSystem::SetRaycastBudgetSource(int32_t (*source)())
{
    s_RaycastBudgetSource = source;
}

void ParticleSystem::BeginUpdateAll()
{
    const TimeManager* time = GetTimeManager();
    BeginUpdateAll(time ? time->GetDeltaTime() : 0.0f);
}

void ParticleSystem::BeginUpdateAll(float dt)
{
    s_FrameDeltaTime = dt;
    DynamicArray<ParticleSystem*>& list = GetLiveParticleSystems();
    // Nothing listed (the usual case: nothing in the player makes a system):
    // no pre-update, no job groups.
    if (!(dt >= kMinFrameDelta) || list.empty())
        return;
    for (size_t i = 0; i < list.size();)
    {
        ParticleSystem& system = *list[i];
        if (IsActive(system))
        {
            // Set before the job starts and cleared in EndUpdate, so it holds for the whole step.
            system.m_State->queueSubEmitterCommands = true;
            PreUpdate(system, *system.m_Settings, *system.m_State, false, dt);
            ++i;
        }
        else
            system.RemoveFromLiveList(); // the last system now sits at i
    }
    s_JobsPending = true;
    AssignRaycastBudgets(list);
    // Each group is opened with the number of jobs it will receive, so this test and the one that
    // picks the group at Submit must stay the same.
    int colliding = 0;
    for (ParticleSystem* system : list)
        colliding += system->m_RaycastBudget >= 1 ? 1 : 0;
    s_CollisionGroup = Begin(colliding);
    s_PlainGroup = Begin(int(list.size()) - colliding);
    for (ParticleSystem* system : list)
    {
        system->m_FrameDeltaTime = dt;
        Submit(system->m_RaycastBudget >= 1 ? s_CollisionGroup : s_PlainGroup, *system);
    }
    // Only the raycasting jobs are finished here; the plain ones may run on until SyncJobs, so
    // their particles must not be touched before that.
    Wait(s_CollisionGroup);
}

void ParticleSystem::SyncJobs()
{
    if (!s_JobsPending)
        return;
    Wait(s_PlainGroup);
    if (s_FrameDeltaTime >= kMinFrameDelta)
    {
        DynamicArray<ParticleSystem*>& list = GetLiveParticleSystems();
        // The size is read again: a child an end step lists is ended too.
        for (size_t i = 0; i < list.size(); ++i)
            EndUpdate(*list[i]);
        s_JobsPending = false;
    }
}

void ParticleSystem::EndUpdate(ParticleSystem& system)
{
    ParticleSystemState& state = *system.m_State;
    // Queued commands are applied before the sub-emitter data and the command array are freed.
    if (!state.subEmitterCommands.empty())
        ProcessSubEmitterCommands(system, state);
    ReleaseSubEmitterData(state);
    state.subEmitterCommands.ClearAndFree();
    state.subEmitterCommandCapacity = 0;
    ReleaseWindSnapshots(state);
    ReleasePlanes(state);
    state.queueSubEmitterCommands = false;
    // Merged here because the job, which works on m_Particles, is over.
    MergeStagingParticles(system);
    Kelto::GameObject* gameObject = system.GetGameObjectPtr();
    if (ParticleSystemRenderer* renderer = gameObject ? gameObject->QueryComponent<ParticleSystemRenderer>() : nullptr)
    {
        MinMaxAABB box = MinMaxAABB::Empty();
        ParticleSystemRenderer::CombineBoundsInHierarchy(system, box);
        // Corners become centre and half size: (0, 0, 0) and (2, 4, 6) give (1, 2, 3) for both.
        renderer->SetLocalBounds(AABB((box.m_Max + box.m_Min) * 0.5f, (box.m_Max - box.m_Min) * 0.5f));
    }
}

void ParticleSystem::EndUpdateAll()
{
    SyncJobs();
    DynamicArray<ParticleSystem*>& list = GetLiveParticleSystems();
    if (list.empty())
        return;
    // Messages go out before empty systems are unlisted, so a system whose last particle died in a
    // collision can still report it.
    for (size_t i = 0; i < list.size(); ++i)
    {
        ParticleSystem& system = *list[i];
        if (!IsActive(system) || !system.GetCollisionModule().m_SendCollisionMessages)
            continue;
        ParticleCollisionEvents& events = system.m_Particles.collisionEvents;
        events.SwapBuffers();
        SendCollisionMessages(events, system);
    }
    for (size_t i = 0; i < list.size();)
    {
        ParticleSystem& system = *list[i];
        ParticleSystemState& state = *system.m_State;
        // A system that may still emit stays listed while empty; only one with stopEmitting set is
        // retired.
        if (system.GetParticleCount() == 0 && state.playing && state.stopEmitting)
        {
            state.playing = false;
            system.RemoveFromLiveList();
        }
        else
            ++i;
    }
}
