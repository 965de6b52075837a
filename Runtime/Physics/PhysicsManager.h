#pragma once
// PhysicsManager: the 3D physics module's global manager (class 55, context
// slot 9). Its class hook makes the kit SDK, the simulated main scene, the
// never-simulated inactive scene (bodies of inactive game objects keep their
// state there) and the module object, and fills the player loop's physics
// hooks. The manager holds the settings stored in "mainData" (gravity, default
// material, layer collision matrix, solver iterations and five values that
// live in the kit), steps the main scene once per fixed step, writes the
// simulated poses back to the transforms parents first, interpolates or
// extrapolates bodies between steps, runs a zero-length step while the time
// scale is 0, and delivers the kit's contact and trigger reports to scripts
// after each step (PhysicsReports.h).
//
// Layers are the kit's shape groups; actor groups carry the contact-report
// wishes (0 none, 1 enter and exit, 2 also stay).
//
// Thread: main thread only.

#include "Runtime/Physics/PhysicsReports.h"
#include "Runtime/Physics/RaycastHit.h"

#include "Runtime/Objects/GlobalGameManager.h"
#include "Runtime/Objects/PPtr.h"

#include "Runtime/Core/Math/Quaternionf.h"
#include "Runtime/Core/Math/Vector3f.h"
#include "Runtime/Core/Utilities/IntrusiveList.h"

#include <cstdint>
#include <vector>

class Collider;
class PhysicMaterial;
class Ray;
class Rigidbody;
namespace PhysicsKit
{
class Scene;
class Sdk;
}

// The previous pose of an interpolated body; owned by its Rigidbody, linked
// into the manager's interpolation list while the body is in the main scene.
struct RigidbodyInterpolationInfo
{
    explicit RigidbodyInterpolationInfo(Rigidbody* owner) : node(this), body(owner) {}
    ListNode<RigidbodyInterpolationInfo> node;
    Vector3f position{0, 0, 0};
    Quaternionf rotation{0, 0, 0, 1};
    // The actor's pose as the last write-back read it; valid until anything
    // moves the actor (the body clears it), so the passes of a frame read
    // the kit once.
    Vector3f currentPosition{0, 0, 0};
    Quaternionf currentRotation{0, 0, 0, 1};
    bool currentValid = false;
    Rigidbody* body;
    // Set when something other than the simulation moved the body: it is not
    // interpolated until the next fixed step. A new node starts set.
    int32_t teleported = 1;
};

// What one cloth job needs; written before the job is submitted, read only
// by it until the group is waited for.
struct ClothSceneJobData
{
    PhysicsKit::Scene* scene = nullptr;
    float timeScale = 1;
    float step = 0;
    Vector3f gravity{0, 0, 0};
};

class PhysicsManager : public GlobalGameManager
{
    KELTO_DECLARE_OBJECT(PhysicsManager, GlobalGameManager)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    static constexpr int32_t kMaxDepth = 64;

    PhysicsManager(MemLabel label, ObjectCreationMode mode);
    ~PhysicsManager() override;

    // Start-up: kit SDK, scenes, module object, loop hooks, scene recreation
    // after level unloads. Clean-up releases them in reverse.
    static void InitializeClass();
    static void CleanupClass();

    void AwakeAfterLoad(AwakeMode mode) override;
    void ResetToDefaults() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // --- Settings.
    const Vector3f& GetGravity() const { return m_Gravity; }
    // Equal values do nothing; a change wakes every dynamic body.
    void SetGravity(const Vector3f& gravity);
    int32_t GetSolverIterationCount() const { return m_SolverIterationCount; }
    bool GetRaycastsHitTriggers() const { return m_RaycastsHitTriggers; }
    void SetRaycastsHitTriggers(bool value) { m_RaycastsHitTriggers = value; }
    PhysicMaterial* GetDefaultMaterialPtr() const { return m_DefaultMaterialPtr; }
    PPtr<PhysicMaterial> GetDefaultMaterial() const { return m_DefaultMaterial; }
    void SetDefaultMaterial(PPtr<PhysicMaterial> material);
    // Row layer of the matrix: bit j set when layer collides with layer j.
    uint32_t GetLayerCollisionMask(int32_t layer) const;
    void SetLayerCollisionMatrix(const std::vector<uint32_t>& rows);
    const std::vector<uint32_t>& GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }
    // Reads the upper triangle of the matrix into the kit's group table.
    void ApplyLayerCollisionMatrix();
    // Index 0 of the kit's materials from the default material (or 0.6/0.6/0).
    void ApplyDefaultMaterial();

    // Both colliders need shapes; otherwise an error and nothing changes.
    void IgnoreCollision(Collider& a, Collider& b, bool ignore);

    // Puts the body's link at the front of depth list min(depth, 63) (an
    // error for 63 and more).
    void SetRigidbodyDepth(int32_t depth, ListNode<Rigidbody>& link);
    IntrusiveList<RigidbodyInterpolationInfo>& GetInterpolationList() { return m_InterpolationList; }

    // False only while the manager writes transforms: colliders ignore
    // transform changes then, bodies take them only while asleep.
    bool IsTransformMessagesEnabled() const { return m_TransformMessagesEnabled; }
    void SetTransformMessagesEnabled(bool enabled) { m_TransformMessagesEnabled = enabled; }
    // False while interpolated poses are written: bodies ignore them.
    bool IsRigidbodyTransformMessagesEnabled() const { return m_RigidbodyTransformMessagesEnabled; }

    // --- The loop's hooks.
    void FixedUpdate();
    void Interpolate();
    void SimulateZeroStep();
    void RestoreInterpolatedTransforms();

    // --- Skinned cloth (PhysicsManager_Cloth.cpp). Begin: the smoothed frame
    // delta, the cloth meshes' skinning, one job per non-empty cloth scene
    // (empty ones are released); nothing is stepped while the smoothed delta
    // is 0. End: waits for the jobs, then uploads the skinned meshes.
    void BeginClothSimulation();
    void EndClothSimulation();
    // The scene for a new skinned cloth: an empty one, else the one with the
    // fewest cloth particles (the earliest on ties); scenes are made on the
    // way. Null without an SDK.
    PhysicsKit::Scene* PickClothScene();
    float GetSmoothedFrameDelta() const { return m_SmoothedFrameDelta; }

    // After a level unload: a main scene left empty is made anew (materials
    // and settings are carried over). True when it was recreated.
    bool RecreateSceneIfEmpty();

    // --- Reports (PhysicsManager_Reports.cpp).
    void SetupReports();
    void ReleaseReports();
    void ProcessReports();

    // --- Scene queries on the main scene (PhysicsManager_Queries.cpp). The
    // ray's direction is a unit vector; layerMask bit n admits layer n; an
    // infinite maxDistance reaches as far as the largest float. Triggers
    // are hit unless raycasts-hit-triggers is off. Nothing without a scene.
    bool Raycast(const Ray& ray, RaycastHit& hit, int32_t layerMask, float maxDistance);
    bool RaycastTest(const Ray& ray, int32_t layerMask, float maxDistance);
    // Every hit collider once, in the kit's order (not sorted); the vector
    // is reused: valid until the next RaycastAll.
    const std::vector<RaycastHit>& RaycastAll(const Ray& ray, int32_t layerMask, float maxDistance);
    // The colliders whose shapes the sphere touches (not only their
    // bounds); valid until the next OverlapSphere.
    const std::vector<Collider*>& OverlapSphere(const Vector3f& center, float radius, int32_t layerMask);

private:
    void SaveAndReleaseMaterials(std::vector<struct SavedKitMaterial>& saved);
    void WriteBackTransforms();

    Vector3f m_Gravity{0, -9.81f, 0};
    bool m_RaycastsHitTriggers = true;
    bool m_TransformMessagesEnabled = true;
    bool m_RigidbodyTransformMessagesEnabled = true;
    PPtr<PhysicMaterial> m_DefaultMaterial;
    PhysicMaterial* m_DefaultMaterialPtr = nullptr;
    std::vector<TriggerRecord> m_TriggerQueue;
    std::vector<CollisionRecord> m_ContactQueue;
    int32_t m_SolverIterationCount = 6;
    IntrusiveList<RigidbodyInterpolationInfo> m_InterpolationList;
    IntrusiveList<Rigidbody> m_DepthLists[kMaxDepth];
    std::vector<uint32_t> m_LayerCollisionMatrix;
    class TriggerReporter* m_TriggerReporter = nullptr;
    class ContactReporter* m_ContactReporter = nullptr;
    std::vector<RaycastHit> m_RaycastAllHits;
    std::vector<Collider*> m_OverlapResults;
    float m_SmoothedFrameDelta = 0;
    int32_t m_ClothJobGroup = -1;
    std::vector<ClothSceneJobData> m_ClothJobs;
    std::vector<class SkinnedMeshRenderer*> m_SkinningList;
};

// The manager of context slot 9; null before the global managers exist.
PhysicsManager* GetPhysicsManagerPtr();
PhysicsManager& GetPhysicsManager();

// The kit objects the class hook made (null when the kit did not load).
PhysicsKit::Scene* GetMainScene();
PhysicsKit::Scene* GetInactiveScene();

// Fills (or clears) the loop's physics hooks; the class hook does it at
// start-up, a loop that was reset (tests) again.
void InstallPhysicsLoopHooks(bool on);

// The cloth-scene list (entries null until needed), main thread.
std::vector<PhysicsKit::Scene*>& GetClothScenes();

// Cloth scenes: 1 below 2 processor cores, else 4 per core, at most 32.
int32_t ClothSceneCountForProcessors(int32_t processorCount);
