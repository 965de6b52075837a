// One five-pellet shot through PlayerController::ShootRay over a row of 20
// box colliders, each ray walking the whole row: ours is the managed shot
// (the aim ray from the main camera, Physics.RaycastAll through the
// physics bindings, the class library's array sort with the hit distance
// comparer, the walk handing each hit to the hit processing, then the pass
// over the targets and drops). The hit processing is a stand-in that only
// spends one point of power per hit, so the measure is the shot's own
// machinery. The peer casts the same five rays straight on the physics
// kit's scene over the same 20 boxes, sorts the hits by distance with
// std::sort and walks them in a plain loop spending the same power.
// Ratio: ours / peer.
#include "Game/Battle/Hits/ImpactEffects.h"
#include "Game/Battle/Player/PlayerController.h"
#include "Game/GameImage.h"
#include "Game/Toolkit/GuiElementLayout.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Physics/RaycastHit.h"
#include "ScriptingApi/Rendering/Camera.h"
#include "ScriptingApi/Rendering/Tests/NullDeviceStartup.h"
#include "ScriptingApi/Testing/PlayerEngineStartup.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/GcAllocator.h"
#include "Platform/PhysicsKit/Actor.h"
#include "Platform/PhysicsKit/PhysicsSdk.h"
#include "Platform/PhysicsKit/Scene.h"
#include "Platform/PhysicsKit/Shape.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Objects/TagsAndLayers.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysicsClassList.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Scripting/PhysicsBindings/PhysicsBindings.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "ScriptingApi/Testing/TestEngineManagers.h"

#include "Runtime/Core/Benchmarks/BenchmarkReport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace ShootRayBench
{
using namespace Aotrun;
using KeltoEngine::Vector3;

constexpr int kBoxes = 20;
constexpr int kPellets = 5;
constexpr float kRange = 100;
// Enough power for every hit of every ray.
constexpr float kPower = 1000;
// Pixel offsets of the five pellets from the aim point.
constexpr float kOffsets[kPellets][2] = {{0, 0}, {-3, 2}, {3, -2}, {-6, -4}, {6, 4}};

// Box i of the row stands 3 units further down +z from the camera.
Vector3 BoxCentre(int i) { return Vector3(0, 1, 5.0f + 3.0f * float(i)); }
const Vector3 kBoxSize(12, 12, 1);
} // namespace ShootRayBench

namespace ShootRayBenchClasses
{
using namespace Aotrun;

// Spends one point of power per hit and counts it; no effects.
class CountingHits : public Game::ImpactEffects
{
    KELTO_MANAGED_CLASS(CountingHits, Game::ImpactEffects)
    KELTO_METHOD(public_override, Ref<Array<int32_t>>, ProcessHit,
                 (KeltoEngine::RaycastHit hit, int32_t power, int32_t falloff, int32_t weaponCode));
};

Ref<Array<int32_t>> CountingHits::ProcessHit(KeltoEngine::RaycastHit, int32_t, int32_t, int32_t)
{
    return Array<int32_t>::New({1, 1, 0});
}
} // namespace ShootRayBenchClasses

KELTO_REGISTER_CLASS(ShootRayBenchClasses::CountingHits, "Assembly-CSharp", "Game.Benchmarks", "CountingHits") {}

namespace ShootRayBench
{
Ref<Game::PlayerController> s_Player;
Ref<KeltoEngine::Camera> s_Camera;
GcVector<Ref<KeltoEngine::GameObject>> s_Objects;

Ref<KeltoEngine::GameObject> NewObject(const char* name, std::initializer_list<const char*> components)
{
    Ref<KeltoEngine::GameObject> object = New<KeltoEngine::GameObject>(System::String::New(name));
    for (const char* component : components)
        object->AddComponent(System::String::New(component));
    s_Objects.push_back(object);
    return object;
}

void BuildScene()
{
    Ref<KeltoEngine::GameObject> camera = NewObject("Main Camera", {"Camera"});
    static_cast<Kelto::GameObject*>(GetCachedPtrFromScriptingObject(camera.Get()))->SetTag(5);
    camera->get_transform()->set_position(Vector3(0, 1, 0));
    s_Camera = camera->GetComponent<KeltoEngine::Camera>();
    s_Camera->set_fieldOfView(60);
    for (int i = 0; i < kBoxes; ++i)
    {
        Ref<KeltoEngine::GameObject> box = NewObject("Box", {"BoxCollider"});
        auto* native = static_cast<Kelto::GameObject*>(GetCachedPtrFromScriptingObject(box.Get()));
        native->QueryComponent<::BoxCollider>()->SetSize(Vector3f(kBoxSize.x, kBoxSize.y, kBoxSize.z));
        box->get_transform()->set_position(BoxCentre(i));
    }
    // The aim sits on the weapon picture's pivot, at the screen's centre.
    const KeltoEngine::Rect view = s_Camera->get_pixelRect();
    const float width = view.get_width(), height = view.get_height();
    Ref<KeltoEngine::GameObject> picture = NewObject("Weapon Picture", {"GUITexture"});
    Ref<Game::GuiElementLayout> layout = picture->AddComponent<Game::GuiElementLayout>();
    layout->pivotX = 50;
    layout->pivotY = 50;
    Ref<KeltoEngine::GUITexture> texture = picture->GetComponent<KeltoEngine::GUITexture>();
    texture->set_pixelInset(KeltoEngine::Rect(width / 2 - 50, height / 2 - 50, 100, 100));
    // Added inactive: the shot needs none of the player's start-up.
    Ref<KeltoEngine::GameObject> rig = NewObject("Player", {});
    rig->SetActive(false);
    s_Player = rig->AddComponent<Game::PlayerController>();
    s_Player->impactEffects = rig->AddComponent<ShootRayBenchClasses::CountingHits>();
    s_Player->currentWeaponImage = texture;
    s_Player->weaponImageComponent = layout;
    s_Player->shotLayerMask = -5;
}

int32_t OurShot()
{
    int32_t hits = 0;
    for (const auto& offset : kOffsets)
        hits += s_Player->ShootRay(0, offset[0], offset[1], kRange, 0, kPower, 0)[0];
    return hits;
}

void BM_ShootRay(benchmark::State& state)
{
    int64_t hits = 0;
    for (auto _ : state)
        hits += OurShot();
    state.counters["hits"] = benchmark::Counter(double(hits), benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * kPellets);
}

// The peer: the same boxes on a scene of the kit's own, the same rays.
struct Peer
{
    PhysicsKit::Sdk* sdk = nullptr;
    PhysicsKit::Scene* scene = nullptr;
    std::vector<::PhysicsKit::Ray> rays;
};
Peer s_Peer;

class CollectHits : public PhysicsKit::UserRaycastReport
{
public:
    std::vector<PhysicsKit::RaycastHit> hits;
    bool onHit(const PhysicsKit::RaycastHit& hit) override
    {
        hits.push_back(hit);
        return true;
    }
};

void BuildPeer()
{
    using namespace PhysicsKit;
    s_Peer.sdk = createSdk(nullptr);
    s_Peer.scene = s_Peer.sdk->createScene(SceneDesc{});
    for (int i = 0; i < kBoxes; ++i)
    {
        BoxShapeDesc shape;
        shape.dimensions = Vec3{kBoxSize.x / 2, kBoxSize.y / 2, kBoxSize.z / 2};
        ActorDesc actor;
        const Vector3 centre = BoxCentre(i);
        actor.globalPose.position = Vec3{centre.x, centre.y, centre.z};
        actor.shapes.push_back(&shape);
        s_Peer.scene->createActor(actor);
    }
    // The very rays the player casts (its aim point plus each offset).
    const KeltoEngine::Rect inset = s_Player->currentWeaponImage->get_pixelInset();
    for (const auto& offset : kOffsets)
    {
        const KeltoEngine::Ray ray = s_Camera->ScreenPointToRay(
            Vector3(offset[0] + inset.get_x() + s_Player->weaponImageComponent->pivotX,
                    -offset[1] + inset.get_y() + s_Player->weaponImageComponent->pivotY, 0));
        const Vector3 o = ray.get_origin(), d = ray.get_direction();
        s_Peer.rays.push_back(PhysicsKit::Ray{Vec3{o.x, o.y, o.z}, Vec3{d.x, d.y, d.z}});
    }
}

int32_t PeerShot(CollectHits& report)
{
    int32_t hits = 0;
    for (const PhysicsKit::Ray& ray : s_Peer.rays)
    {
        report.hits.clear();
        s_Peer.scene->raycastAllShapes(ray, report, PhysicsKit::kAllShapes, 0xFFFFFFFFu, kRange);
        std::sort(report.hits.begin(), report.hits.end(),
                  [](const PhysicsKit::RaycastHit& a, const PhysicsKit::RaycastHit& b) { return a.distance < b.distance; });
        float remaining = kPower;
        for (const PhysicsKit::RaycastHit& hit : report.hits)
        {
            benchmark::DoNotOptimize(hit.shape);
            remaining -= 1;
            ++hits;
            if (!(remaining > 0))
                break;
        }
    }
    return hits;
}

void BM_KitRaycasts(benchmark::State& state)
{
    CollectHits report;
    int64_t hits = 0;
    for (auto _ : state)
        hits += PeerShot(report);
    state.counters["hits"] = benchmark::Counter(double(hits), benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * kPellets);
}

void StartEngine()
{
    StartRenderingApiEngineOnNullDevice(&RegisterPhysicsClasses);
    Game::RegisterGameImage();
    StartRenderingApiScripting({"KeltoEngine.dll", "Assembly-CSharp.dll"});
    RegisterPhysicsInternalCalls();
    CreateManagerInSlot<PhysicsManager>(ManagerContext::kPhysicsManager)->AwakeAfterLoad(kAwakePlain);
    CreateTagAndLayerRegistries();
    TagManager::RegisterDefaultTagsAndLayers();
    for (ScriptingClass* klass :
         {ScriptingClassFromSystemType(TypeObjectOf<Game::PlayerController>().Get()),
          ScriptingClassFromSystemType(TypeObjectOf<Game::GuiElementLayout>().Get()),
          ScriptingClassFromSystemType(TypeObjectOf<ShootRayBenchClasses::CountingHits>().Get())})
        EnsureScriptAssetFor(klass);
}

// Both sides must see every box on every ray before anything is timed.
bool CheckAgreement()
{
    CollectHits report;
    const int32_t ours = OurShot(), peer = PeerShot(report);
    if (ours == peer && ours == kPellets * kBoxes)
        return true;
    std::fprintf(stderr, "the shots disagree: ours %d hits, the peer %d, %d expected\n", ours, peer,
                 kPellets * kBoxes);
    return false;
}

BENCHMARK(BM_ShootRay)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KitRaycasts)->Unit(benchmark::kMicrosecond);
} // namespace ShootRayBench

int main(int argc, char** argv)
{
    BenchmarkReport report("kelto_bench_shoot_ray", "a five-pellet shot over a row of 20 colliders");
    if (!report.Initialize(&argc, argv))
        return 1;
    ShootRayBench::StartEngine();
    ShootRayBench::BuildScene();
    ShootRayBench::BuildPeer();
    if (!ShootRayBench::CheckAgreement())
        return 1;
    report.AddComparison("five rays, each through all 20 boxes", "BM_ShootRay", "BM_KitRaycasts");
    report.AddNote("Ours: PlayerController::ShootRay five times (the aim ray from the main camera through the "
                   "weapon picture's pivot plus the pellet's offset, Physics.RaycastAll through the bindings, the "
                   "class library's array sort with RaycastHitDistanceComparer, the walk handing each hit to a hit "
                   "processing that only spends one point of power, then the pass re-arming targets and taking "
                   "drops). Peer: the same five rays on a physics-kit scene of its own over the same 20 boxes, "
                   "raycastAllShapes into a vector, std::sort by distance and a plain loop spending the same "
                   "power. Both count 100 hits (checked before timing). One thread, a null graphics device.");
    return report.Run();
}
