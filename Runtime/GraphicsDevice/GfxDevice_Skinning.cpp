// The base device's CPU skinning: each skinned mesh becomes a job on the job
// scheduler that writes straight into its mapped vertex buffer. The skinning
// function and the release of a job's memory belong to the meshes and come
// through the device services.

#include "Runtime/GraphicsDevice/GfxDevice.h"

#include "Runtime/Core/Jobs/JobScheduler.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/GraphicsDevice/GfxDeviceBatching_Local.h"
#include "Runtime/GraphicsDevice/GfxDeviceServices.h"
#include "Runtime/GraphicsDevice/SkinMeshInfo.h"
#include "Runtime/GraphicsDevice/VBO.h"

namespace
{
struct SkinJobSlot
{
    SkinMeshInfo info;
    VBO* vbo; // its stream 0 is mapped until EndSkinning; null when none
};

// The slots are reserved in BeginSkinning and never move while jobs run: the
// jobs point into them.
DynamicArray<SkinJobSlot> s_SkinJobs{kMemSkinning};
size_t s_SkinJobCapacity = 0;
int s_SkinJobGroup = -1;
JobScheduler* s_SkinScheduler = nullptr;
JobScheduler* s_SchedulerForTests = nullptr;

void* RunSkinJob(void* userData)
{
    const GfxDeviceServices& services = GetGfxDeviceServices();
    if (services.skinMeshJob)
        services.skinMeshJob(static_cast<SkinMeshInfo*>(userData));
    return nullptr;
}

void ReleaseSkinJob(SkinMeshInfo& info)
{
    const GfxDeviceServices& services = GetGfxDeviceServices();
    if (services.releaseSkinJob)
        services.releaseSkinJob(&info);
}

void FinishSkinJob(SkinJobSlot& slot)
{
    if (slot.vbo)
        slot.vbo->UnmapVertexStream(0);
    ReleaseSkinJob(slot.info);
}
} // namespace

void SetSkinningJobSchedulerForTests(JobScheduler* scheduler)
{
    s_SchedulerForTests = scheduler;
}

void GfxDevice::BeginSkinning(int expectedCount)
{
    if (s_SkinJobGroup >= 0 || !s_SkinJobs.empty())
        EndSkinning(); // an unfinished bracket: finish it rather than lose its jobs
    const size_t count = expectedCount > 0 ? size_t(expectedCount) : 0;
    s_SkinScheduler = s_SchedulerForTests ? s_SchedulerForTests : GetJobScheduler();
    s_SkinJobGroup = s_SkinScheduler && count != 0 ? s_SkinScheduler->BeginGroup(int(count)) : -1;
    s_SkinJobCapacity = s_SkinJobs.reserve(count) ? count : 0;
}

bool GfxDevice::SkinMesh(SkinMeshInfo& skin, VBO* destination)
{
    SkinJobSlot job{skin, destination};
    if (destination)
    {
        MappedStream mapped;
        if (!destination->MapVertexStream(mapped, 0))
        {
            ReleaseSkinJob(skin);
            return false;
        }
        // A buffer laid out unlike the job's vertices would be overrun.
        if ((mapped.stride != 0 && int32_t(mapped.stride) != skin.destinationStride) ||
            (mapped.vertexCount != 0 && int32_t(mapped.vertexCount) < skin.vertexCount))
        {
            destination->UnmapVertexStream(0);
            ReleaseSkinJob(skin);
            return false;
        }
        job.info.destination = mapped.pointer;
    }
    if (s_SkinJobs.size() >= s_SkinJobCapacity)
    {
        // More jobs than BeginSkinning announced: run this one here and now,
        // since the slots of running jobs must not move.
        RunSkinJob(&job.info);
        FinishSkinJob(job);
        return true;
    }
    SkinJobSlot* slot = s_SkinJobs.push_back(job);
    if (s_SkinJobGroup < 0 || !s_SkinScheduler->SubmitJob(s_SkinJobGroup, &RunSkinJob, &slot->info, nullptr))
        RunSkinJob(&slot->info);
    return true;
}

void GfxDevice::EndSkinning()
{
    if (s_SkinJobGroup >= 0)
        s_SkinScheduler->WaitForGroup(s_SkinJobGroup);
    for (SkinJobSlot& slot : s_SkinJobs)
        FinishSkinJob(slot);
    s_SkinJobs.clear();
    s_SkinJobCapacity = 0;
    s_SkinJobGroup = -1;
    s_SkinScheduler = nullptr;
}
