// The frame's skinned-cloth pass: cloth scenes stepped as jobs, one per
// scene, between the skinning of the meshes that feed them and the upload
// of the results; and the choice of a scene for a new cloth.
#include "Runtime/Physics/PhysicsManager.h"

#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/Physics_Local.h"
#include "Runtime/Physics/SkinnedCloth.h"

#include "Runtime/Renderers/SkinnedMeshRenderer.h"

#include "Runtime/Managers/TimeManager.h"

#include "Runtime/Core/Jobs/JobScheduler.h"

#include "Platform/PhysicsKit/Cloth.h"
#include "Platform/PhysicsKit/PhysicsSdk.h"
#include "Platform/PhysicsKit/Scene.h"

#include <algorithm>
#include <limits>

namespace
{
void* ClothSceneJob(void* userData)
{
    const ClothSceneJobData& job = *static_cast<const ClothSceneJobData*>(userData);
    PhysicsKit::Scene& scene = *job.scene;
    const float k = job.timeScale;
    scene.setGravity(ToKit(job.gravity * k));
    PhysicsKit::Cloth* const* cloths = scene.getCloths();
    const uint32_t count = scene.getNbCloths();
    // The acceleration the component set this frame, scaled: scaling the
    // kit's current value would compound frame after frame when the
    // component does not set it anew (disabled).
    for (uint32_t i = 0; i < count; ++i)
        if (auto* cloth = static_cast<Kelto::SkinnedCloth*>(cloths[i]->userData))
            cloths[i]->setExternalAcceleration(ToKit(cloth->GetLastAcceleration() * k));
    scene.simulate(job.step);
    scene.flushStream();
    scene.fetchResults();
    for (uint32_t i = 0; i < count; ++i)
        if (auto* cloth = static_cast<Kelto::SkinnedCloth*>(cloths[i]->userData))
            cloth->WriteBackSimulatedVertices();
    return nullptr;
}
} // namespace

void PhysicsManager::BeginClothSimulation()
{
    TimeManager* time = GetTimeManager();
    const float delta = time ? time->GetDeltaTime() : 0.0f;
    m_SmoothedFrameDelta = m_SmoothedFrameDelta == 0 ? delta : 0.99f * m_SmoothedFrameDelta + 0.01f * delta;
    m_SkinningList.clear();
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(0, &m_SkinningList);

    std::vector<PhysicsKit::Scene*>& scenes = GetClothScenes();
    PhysicsKit::Sdk* sdk = GetPhysicsSDK();
    const float fixedDelta = time ? time->GetFixedDeltaTime() : 0.02f;
    m_ClothJobs.clear();
    m_ClothJobs.reserve(scenes.size());
    for (PhysicsKit::Scene*& scene : scenes)
    {
        if (!scene)
            continue;
        if (scene->getNbCloths() == 0)
        {
            if (sdk)
                sdk->releaseScene(*scene);
            scene = nullptr;
            continue;
        }
        // The time scale divides by the smoothed delta: no step while it is 0.
        if (m_SmoothedFrameDelta > 0)
            m_ClothJobs.push_back({scene, fixedDelta / m_SmoothedFrameDelta, m_SmoothedFrameDelta, m_Gravity});
    }
    // A frame without cloth to step leaves the scheduler alone.
    m_ClothJobGroup = -1;
    if (m_ClothJobs.empty())
        return;
    JobScheduler* scheduler = GetJobScheduler();
    m_ClothJobGroup = scheduler ? scheduler->BeginGroup(int(m_ClothJobs.size())) : -1;
    for (ClothSceneJobData& job : m_ClothJobs)
        if (!scheduler || m_ClothJobGroup < 0 || !scheduler->SubmitJob(m_ClothJobGroup, &ClothSceneJob, &job, nullptr))
            ClothSceneJob(&job);
}

void PhysicsManager::EndClothSimulation()
{
    if (JobScheduler* scheduler = GetJobScheduler(); scheduler && m_ClothJobGroup >= 0)
        scheduler->WaitForGroup(m_ClothJobGroup);
    m_ClothJobGroup = -1;
    SkinnedMeshRenderer::UploadClothVertices(m_SkinningList);
    m_SkinningList.clear();
}

PhysicsKit::Scene* PhysicsManager::PickClothScene()
{
    PhysicsKit::Sdk* sdk = GetPhysicsSDK();
    if (!sdk)
        return nullptr;
    std::vector<PhysicsKit::Scene*>& scenes = GetClothScenes();
    PhysicsKit::Scene* best = nullptr;
    uint64_t bestLoad = std::numeric_limits<uint64_t>::max();
    for (PhysicsKit::Scene*& scene : scenes)
    {
        if (!scene)
        {
            PhysicsKit::SceneDesc desc;
            scene = sdk->createScene(desc);
            if (!scene)
                continue;
            scene->setGravity(PhysicsKit::Vec3{0, -9.81f, 0});
        }
        if (scene->getNbCloths() == 0)
            return scene;
        uint64_t load = 0;
        for (uint32_t i = 0; i < scene->getNbCloths(); ++i)
            load += scene->getCloths()[i]->getNumberOfParticles();
        if (load == 0)
            return scene;
        if (load < bestLoad)
        {
            bestLoad = load;
            best = scene;
        }
    }
    return best;
}
