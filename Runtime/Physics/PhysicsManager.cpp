/*
 * Owns the physics kit's scenes and keeps the manager's settings in step with them.
 * InitializeClass makes the SDK, then the scenes, and then fills the player loop's hooks;
 * CleanupClass takes the hooks away before it releases anything. The scenes are file-level
 * pointers shared by the manager's methods and can be null, so the methods test the main scene
 * before using it. Gravity, the layer matrix and the default material reach the main scene through
 * their setters or through AwakeAfterLoad, which RecreateSceneIfEmpty also calls to refill a scene
 * made anew.
 */
#include "Runtime/Physics/PhysicsManager.h"

#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/PhysXRaycast.h"
#include "Runtime/Physics/Physics_Local.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SkinnedCloth.h"

#include "Runtime/Renderers/SkinnedMeshRenderer.h"

#include "Runtime/Managers/PlayerLoopCallbacks.h"

#include "Runtime/Serialization/FormerFieldNames.h"

#include "Runtime/Objects/CallbackArray6.h"
#include "Runtime/Objects/IPhysics.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ModuleInterfaces.h"
#include "Runtime/Objects/MathTransfer.h"
#include "Runtime/Objects/StartupCallbackArrays.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/Core/Jobs/ProcessorCount.h"
#include "Runtime/Core/Log/Log.h"

#include "Platform/PhysicsKit/Actor.h"
#include "Platform/PhysicsKit/Material.h"
#include "Platform/PhysicsKit/PhysicsSdk.h"
#include "Platform/PhysicsKit/Scene.h"
#include "Platform/PhysicsKit/Shape.h"

#include <algorithm>
#include <cmath>

// Carries one material across a scene recreation: the kit object dies with the old scene, so its
// values wait here until the new scene can build another.
struct SavedKitMaterial
{
    PhysicMaterial* material = nullptr;
    // For a material that had no kit object, this holds the kit's default values plus the
    // anisotropy direction.
    PhysicsKit::MaterialDesc desc;
};

namespace
{
PhysicsKit::Scene* s_MainScene = nullptr;
PhysicsKit::Scene* s_InactiveScene = nullptr;
// CreateScene sets the number of slots. A slot is null while no scene is needed: PickClothScene
// fills it, and BeginClothSimulation empties it once its scene has no cloth.
std::vector<PhysicsKit::Scene*> s_ClothScenes;

constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

void CreateScene()
{
    PhysicsKit::Sdk* sdk = GetPhysicsSDK();
    if (!sdk)
        return;
    // The kit's scenes never simulate on a thread of their own: the step runs
    // on the thread that calls simulate, inside the player loop.
    PhysicsKit::SceneDesc desc;
    // RecreateSceneIfEmpty leaves the inactive scene standing, so a second call must reuse it;
    // replacing it would lose the bodies parked there.
    if (!s_InactiveScene)
        s_InactiveScene = sdk->createScene(desc);
    s_MainScene = sdk->createScene(desc);
    if (!s_MainScene)
        return;
    // A starting value only; AwakeAfterLoad replaces it with the manager's own gravity.
    s_MainScene->setGravity(PhysicsKit::Vec3{0, -9.81f, 0});
    s_ClothScenes.assign(size_t(ClothSceneCountForProcessors(GetProcessorCount())), nullptr);

    // Group 0 reports nothing, 1 start and end of touch, 2 also touching.
    const uint32_t table[3] = {0, 6, 14};
    // The flags of a pair are the union of both wishes, so one interested actor is enough: groups
    // 0 and 1 give 0 | 6 = 6, and groups 1 and 2 give 6 | 14 = 14.
    for (uint16_t i = 0; i < 3; ++i)
        for (uint16_t j = 0; j < 3; ++j)
            s_MainScene->setActorGroupPairFlags(i, j, table[i] | table[j]);
    s_MainScene->setGroupCollisionFlag(3, 3, false);

    // Two materials that differ only in the friction flag. RecreateSceneIfEmpty restores the saved
    // materials after this call, so these two precede them in the new scene.
    PhysicsKit::MaterialDesc material;
    material.dirOfAnisotropy = PhysicsKit::Vec3{1, 0, 0};
    s_MainScene->createMaterial(material);
    material.flags = PhysicsKit::kDisableFriction;
    s_MainScene->createMaterial(material);
}

// Needs the SDK, so it has to run before CleanupClass clears the SDK pointer. Passing false keeps
// the inactive scene and its bodies.
void ReleaseScenes(bool inactiveToo)
{
    PhysicsKit::Sdk* sdk = GetPhysicsSDK();
    if (!sdk)
        return;
    // Iterating by reference clears the slots themselves; the list keeps its length, with no
    // dangling pointers for PickClothScene to find.
    for (PhysicsKit::Scene*& scene : s_ClothScenes)
    {
        if (scene)
            sdk->releaseScene(*scene);
        scene = nullptr;
    }
    if (s_MainScene)
        sdk->releaseScene(*s_MainScene);
    s_MainScene = nullptr;
    if (inactiveToo && s_InactiveScene)
    {
        sdk->releaseScene(*s_InactiveScene);
        s_InactiveScene = nullptr;
    }
}

// The hooks are plain functions that look the manager up on each call. They can therefore be
// installed before a manager exists and do nothing until then.
void FixedUpdateHook()
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->FixedUpdate();
}
void InterpolateHook()
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->Interpolate();
}
void SimulateZeroStepHook()
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->SimulateZeroStep();
}
void UpdateClothHook()
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
    {
        // Begin submits the jobs and End waits for them within the same hook, so no cloth job is
        // still running when the loop moves on.
        manager->BeginClothSimulation();
        manager->EndClothSimulation();
    }
}
void HandSkinnedVerticesToCloth(void* cloth, const void* positions, const void* normals, const void* tangents,
                                int stride)
{
    // The cloth arrives untyped, so the cast holds only if the caller passes a
    // Kelto::SkinnedCloth.
    if (IPhysics* physics = GetPhysicsModule())
        physics->SetSkinnedClothVertices(*static_cast<Kelto::SkinnedCloth*>(cloth), positions, normals, tangents,
                                         stride);
}
void RestoreInterpolatedTransformsHook()
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->RestoreInterpolatedTransforms();
}
void RecreateSceneIfEmptyHook()
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->RecreateSceneIfEmpty();
}

} // namespace

void InstallPhysicsLoopHooks(bool on)
{
    PlayerLoopCallbacks& hooks = GetPlayerLoopCallbacks();
    hooks.PhysicsFixedUpdate = on ? &FixedUpdateHook : nullptr;
    hooks.PhysicsInterpolate = on ? &InterpolateHook : nullptr;
    hooks.PhysicsSimulateZeroStep = on ? &SimulateZeroStepHook : nullptr;
    hooks.PhysicsUpdateCloth = on ? &UpdateClothHook : nullptr;
    hooks.PhysicsRestoreInterpolatedTransforms = on ? &RestoreInterpolatedTransformsHook : nullptr;
}

KELTO_IMPLEMENT_OBJECT(PhysicsManager)

int32_t ClothSceneCountForProcessors(int32_t processorCount)
{
    if (processorCount < 2)
        return 1;
    // Two cores give 8 scenes and 8 cores give 32; 12 cores would give 48 and are held to 32.
    return std::min(processorCount * 4, 32);
}

PhysicsKit::Scene* GetMainScene() { return s_MainScene; }
std::vector<PhysicsKit::Scene*>& GetClothScenes() { return s_ClothScenes; }
PhysicsKit::Scene* GetInactiveScene() { return s_InactiveScene; }

PhysicsManager* GetPhysicsManagerPtr()
{
    // A null slot stays null through the cast, which the hooks rely on.
    return static_cast<PhysicsManager*>(GetManagerFromContext(ManagerContext::kPhysicsManager));
}
// Dereferences without a test, so call it only where the global managers are known to exist.
PhysicsManager& GetPhysicsManager() { return *GetPhysicsManagerPtr(); }

void PhysicsManager::InitializeClass()
{
    // Lets data saved under the misspelled name load into the field that Transfer calls
    // m_BounceThreshold. It must be registered before such data is read.
    RegisterRenamedField("PhysicsManager", "m_BounceTreshold", "m_BounceThreshold");
    CreatePhysicsModule();
    CreatePhysXRaycast();
    PhysicsKit::Sdk* sdk = PhysicsKit::createSdk(&GetPhysicsErrorStream());
    if (!sdk)
        LogMessage("Couldn't load physics", 0, "", __LINE__, kModeOutOfMemory);
    // CreateScene fetches the SDK through GetPhysicsSDK, so the pointer has to be stored first;
    // otherwise it would return without making a scene.
    SetPhysicsSDK(sdk);
    if (sdk)
    {
        sdk->setParameter(PhysicsKit::kParameter98, 0.0f);
        CreateScene();
    }
    InstallPhysicsLoopHooks(true);
    GetStartupCallbackArray()[kSceneUnloadedCallbacks].Register(&RecreateSceneIfEmptyHook);
    SkinnedMeshRenderer::SetClothInput(&HandSkinnedVerticesToCloth);
}

void PhysicsManager::CleanupClass()
{
    // Callbacks go first, so that neither the loop nor a scene unload can reach physics while it
    // is being taken apart.
    GetStartupCallbackArray()[kSceneUnloadedCallbacks].Unregister(&RecreateSceneIfEmptyHook);
    SkinnedMeshRenderer::SetClothInput(nullptr);
    InstallPhysicsLoopHooks(false);
    ReleasePhysicsModule();
    ReleasePhysXRaycast();
    PhysicsKit::Sdk* sdk = GetPhysicsSDK();
    if (!sdk)
        return;
    // Materials and report objects let go of the kit while the scenes still exist; the scenes then
    // go before the SDK that made them.
    std::vector<Object*> materials;
    Object::FindObjectsOfType(ClassID::PhysicMaterial, &materials, false);
    for (Object* object : materials)
        static_cast<PhysicMaterial*>(object)->CleanupBeforeDestroy();
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->ReleaseReports();
    ReleaseScenes(true);
    SetPhysicsSDK(nullptr);
    sdk->release();
}

PhysicsManager::PhysicsManager(MemLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_LayerCollisionMatrix(32, kAllLayers)
{
    // Without an SDK the manager still exists and holds its settings, but the kit's parameters,
    // default material and reports are left alone.
    if (PhysicsKit::Sdk* sdk = GetPhysicsSDK())
    {
        sdk->setParameter(PhysicsKit::kSkinWidth, 0.01f);
        sdk->setParameter(PhysicsKit::kContinuousCollision, 1.0f);
        sdk->setParameter(PhysicsKit::kCcdEpsilon, 0.01f);
        ApplyDefaultMaterial();
        SetupReports();
    }
}

PhysicsManager::~PhysicsManager() { ReleaseReports(); }

void PhysicsManager::ResetToDefaults()
{
    Super::ResetToDefaults();
    PhysicsKit::Sdk* sdk = GetPhysicsSDK();
    if (!sdk)
        return;
    m_Gravity = Vector3f(0, -9.81f, 0);
    m_LayerCollisionMatrix.assign(32, kAllLayers);
    m_SolverIterationCount = 6;
    sdk->setParameter(PhysicsKit::kSkinWidth, 0.01f);
}

template<class TransferFunction>
void PhysicsManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    PhysicsKit::Sdk* sdk = GetPhysicsSDK();
    transfer.Transfer(m_Gravity, "m_Gravity", kMetaPhysicsEditable);
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial", kMetaPhysicsEditable);

    // Five settings live in the kit: written from it, applied to it on read.
    float bounceThreshold = 0, sleepVelocity = 0, sleepAngularVelocity = 0, maxAngularVelocity = 0;
    float minPenetration = 1.0f;
    // A read skips this and starts from the values above; a write fetches the current ones, since
    // the manager keeps no copy of them.
    if constexpr (!TransferFunction::IsReading())
    {
        if (sdk)
        {
            // The kit wants the bounce threshold negative and the sleep limits squared. A stored
            // threshold of 2 is -2 in the kit, and a stored sleep velocity of 0.5 is 0.25 there;
            // the read branch below applies the inverse.
            bounceThreshold = -sdk->getParameter(PhysicsKit::kBounceThreshold);
            sleepVelocity = std::sqrt(sdk->getParameter(PhysicsKit::kSleepLinearVelocitySquared));
            sleepAngularVelocity = std::sqrt(sdk->getParameter(PhysicsKit::kSleepAngularVelocitySquared));
            maxAngularVelocity = sdk->getParameter(PhysicsKit::kMaxAngularVelocity);
            minPenetration = sdk->getParameter(PhysicsKit::kSkinWidth);
        }
    }
    transfer.Transfer(bounceThreshold, "m_BounceThreshold");
    transfer.Transfer(sleepVelocity, "m_SleepVelocity");
    transfer.Transfer(sleepAngularVelocity, "m_SleepAngularVelocity");
    transfer.Transfer(maxAngularVelocity, "m_MaxAngularVelocity");
    transfer.Transfer(minPenetration, "m_MinPenetrationForPenalty");
    // Goes through a local so that a read value can be clamped before it is kept: 0 becomes 1 and
    // 250 becomes 100.
    int32_t solverIterations = m_SolverIterationCount;
    transfer.Transfer(solverIterations, "m_SolverIterationCount");
    transfer.Transfer(m_RaycastsHitTriggers, "m_RaycastsHitTriggers");
    // The bool before this takes less than a full word, so the stream is padded before the array.
    // Moving this call or reordering the transfers changes the stored layout.
    transfer.Align();
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix");
    if constexpr (TransferFunction::IsReading())
    {
        if (sdk)
        {
            sdk->setParameter(PhysicsKit::kBounceThreshold, -bounceThreshold);
            sdk->setParameter(PhysicsKit::kSleepLinearVelocitySquared, sleepVelocity * sleepVelocity);
            sdk->setParameter(PhysicsKit::kSleepAngularVelocitySquared, sleepAngularVelocity * sleepAngularVelocity);
            sdk->setParameter(PhysicsKit::kMaxAngularVelocity, maxAngularVelocity);
            sdk->setParameter(PhysicsKit::kSkinWidth, minPenetration);
            m_SolverIterationCount = std::clamp(solverIterations, 1, 100);
        }
    }
}

void PhysicsManager::AwakeAfterLoad(AwakeMode mode)
{
    Super::AwakeAfterLoad(mode);
    if (!GetPhysicsSDK() || !s_MainScene)
        return;
    // Set directly, because SetGravity would find m_Gravity equal to itself and return without
    // telling the scene.
    s_MainScene->setGravity(ToKit(m_Gravity));
    ApplyLayerCollisionMatrix();
    // An instance that is not the one in the context slot must not overwrite the shared default
    // material.
    if (GetPhysicsManagerPtr() == this)
        ApplyDefaultMaterial();
}

void PhysicsManager::SetGravity(const Vector3f& gravity)
{
    // An exact comparison: the smallest difference counts as a change and wakes the bodies.
    if (gravity.x == m_Gravity.x && gravity.y == m_Gravity.y && gravity.z == m_Gravity.z)
        return;
    m_Gravity = gravity;
    if (!s_MainScene)
        return;
    s_MainScene->setGravity(ToKit(gravity));
    // A sleeping body is not simulated and would hang where it is under the new gravity until
    // something else woke it.
    PhysicsKit::Actor* const* actors = s_MainScene->getActors();
    for (uint32_t i = 0, count = s_MainScene->getNbActors(); i < count; ++i)
        if (actors[i]->isDynamic())
            actors[i]->wakeUp(0.4f);
}

void PhysicsManager::SetDefaultMaterial(PPtr<PhysicMaterial> material)
{
    m_DefaultMaterial = material;
    ApplyDefaultMaterial();
}

uint32_t PhysicsManager::GetLayerCollisionMask(int32_t layer) const
{
    // A layer without a row collides with everything, so a matrix shorter than 32 rows still gives
    // ApplyLayerCollisionMatrix a full answer.
    if (layer < 0 || size_t(layer) >= m_LayerCollisionMatrix.size())
        return kAllLayers;
    return m_LayerCollisionMatrix[size_t(layer)];
}

void PhysicsManager::SetLayerCollisionMatrix(const std::vector<uint32_t>& rows)
{
    m_LayerCollisionMatrix = rows;
    ApplyLayerCollisionMatrix();
}

void PhysicsManager::ApplyLayerCollisionMatrix()
{
    if (!s_MainScene)
        return;
    // Only the upper triangle counts: row i, bits i..31.
    for (uint16_t i = 0; i < 32; ++i)
    {
        const uint32_t row = GetLayerCollisionMask(i);
        // For layers 2 and 5 the pair is decided by bit 5 of row 2; bit 2 of row 5 is not looked
        // at. A matrix that is not symmetric therefore follows its lower-numbered row.
        for (uint16_t j = i; j < 32; ++j)
            s_MainScene->setGroupCollisionFlag(i, j, (row >> j) & 1u);
    }
}

void PhysicsManager::ApplyDefaultMaterial()
{
    // The cached pointer is refreshed even without a scene, so GetDefaultMaterialPtr follows the
    // setting.
    m_DefaultMaterialPtr = m_DefaultMaterial.Dereference();
    if (!s_MainScene)
        return;
    if (m_DefaultMaterialPtr && m_DefaultMaterialPtr->GetKitMaterial())
    {
        m_DefaultMaterialPtr->CopyToDefaultMaterial();
        return;
    }
    // Used when no default material is set, or when it has no kit object to copy from.
    PhysicsKit::MaterialDesc desc;
    desc.dynamicFriction = 0.6f;
    desc.staticFriction = 0.6f;
    desc.restitution = 0;
    desc.dirOfAnisotropy = PhysicsKit::Vec3{1, 0, 0};
    if (PhysicsKit::Material* material = s_MainScene->getMaterialFromIndex(0))
        material->loadFromDesc(desc);
}

void PhysicsManager::IgnoreCollision(Collider& a, Collider& b, bool ignore)
{
    if (!a.GetShape() || !b.GetShape() || !s_MainScene)
    {
        ErrorString("Ignore collision failed. Both colliders need to be activated when calling this IgnoreCollision");
        return;
    }
    // The flag belongs to the two current shapes, not to the colliders, and passing 0 clears it
    // again.
    s_MainScene->setShapePairFlags(*a.GetShape(), *b.GetShape(), ignore ? uint32_t(PhysicsKit::kIgnorePair) : 0u);
}

void PhysicsManager::SetRigidbodyDepth(int32_t depth, ListNode<Rigidbody>& link)
{
    // Keeps the index inside the array: 70 reports an error and lands in list 63, and -1 lands in
    // list 0 without one.
    if (depth >= kMaxDepth - 1)
    {
        ErrorString("Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange");
        depth = kMaxDepth - 1;
    }
    depth = std::max(depth, 0);
    IntrusiveList<Rigidbody>& list = m_DepthLists[depth];
    // A body already in this list keeps its place, so repeated calls do not disturb the order.
    for (ListNode<Rigidbody>* node = list.First(); node != list.End(); node = node->next)
        if (node == &link)
            return;
    list.PushFront(link);
}

void PhysicsManager::SaveAndReleaseMaterials(std::vector<SavedKitMaterial>& saved)
{
    std::vector<Object*> materials;
    Object::FindObjectsOfType(ClassID::PhysicMaterial, &materials, true);
    for (Object* object : materials)
    {
        auto* material = static_cast<PhysicMaterial*>(object);
        SavedKitMaterial entry;
        entry.material = material;
        entry.desc.dirOfAnisotropy = PhysicsKit::Vec3{1, 0, 0};
        if (PhysicsKit::Material* kit = material->GetKitMaterial())
        {
            // The values must be copied out before the kit object is released on the next lines.
            kit->saveToDesc(entry.desc);
            if (s_MainScene)
                s_MainScene->releaseMaterial(*kit);
        }
        // Clears the pointer so that the material does not refer to an object of the old scene;
        // the old index stays until RecreateSceneIfEmpty assigns the new one.
        material->SetKitMaterial(nullptr, material->GetMaterialIndex());
        saved.push_back(entry);
    }
}

bool PhysicsManager::RecreateSceneIfEmpty()
{
    if (!GetPhysicsSDK() || !s_MainScene)
        return false;
    // Static shapes are counted apart from actors: a level with nothing but static colliders can
    // have 0 actors and still be in use.
    if (s_MainScene->getNbActors() != 0 || s_MainScene->getNbStaticShapes() != 0)
        return false;
    std::vector<SavedKitMaterial> saved;
    // Materials and reports are detached while the old scene is alive, and both are set up again
    // only after CreateScene has provided the new one.
    SaveAndReleaseMaterials(saved);
    ReleaseReports();
    ReleaseScenes(false);
    CreateScene();
    SetupReports();
    for (SavedKitMaterial& entry : saved)
    {
        // The new scene may hand out a different index, so it is read back from the new object. If
        // the scene could not be made, each material ends up without a kit object and an error is
        // logged.
        PhysicsKit::Material* kit = s_MainScene ? s_MainScene->createMaterial(entry.desc) : nullptr;
        if (kit)
            entry.material->SetKitMaterial(kit, kit->getMaterialIndex());
        else
        {
            ErrorString(std::string("Invalid physics material ") + entry.material->GetName());
            entry.material->SetKitMaterial(nullptr, 0);
        }
        entry.material->AwakeAfterLoad(kAwakePlain);
    }
    // Comes after the materials are rebuilt, because ApplyDefaultMaterial copies from the default
    // material's kit object and would fall back to 0.6 friction without it.
    AwakeAfterLoad(kAwakePlain);
    return true;
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(PhysicsManager)
