// ImpactEffects' hit processing: the surface effect by the collider's tag
// (or its root's), the penetration cost and counted hit by the layers of the
// hit object and its root, damage to targets with a weak spot, and the
// surface marks, with the extra marks of the tags the splash layer noted.
#include "Game/Battle/Hits/ImpactEffects.h"

#include "Game/Battle/BattleController.h"
#include "Game/Battle/Hits/HitReceiver.h"
#include "Game/Battle/Hits/HitsLiterals.h"
#include "Game/Battle/Hits/ImpactCapList.h"
#include "Game/Battle/Hits/ProceduralMark.h"
#include "Game/Core/DevelopmentLog.h"
#include "Game/Effects/Audio/RandomClipPlayer.h"
#include "Game/Effects/Enemies/EffectAttachment.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/LayerMask.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Math/Quaternion.h"
#include "ScriptingApi/Physics/Collider.h"

#include "Platform/Aotrun/Arithmetic.h"
#include "Platform/Aotrun/List.h"

#include <iterator>

namespace Game
{
using namespace KeltoEngine;
using System::String;

namespace
{
constexpr const char* kNoHealthText = "ImpactEffects: a target without an EffectAttachment: ";
constexpr const char* kUnmatchedText = "ImpactEffects: no surface effect for ";
constexpr const char* kUnmatchedTagText = " tagged ";
constexpr const char* kNoMarkText = "ImpactEffects: the mark prefab has no ProceduralMark";

// Collider tags in the order they are tried, with the cost each sets.
constexpr int32_t kColliderTags[] = {1, 2, 3, 8, 5, 6, 7, 9};
constexpr int32_t kColliderTagCosts[] = {900, 30000, 10000, 10000, 1, 1, 1, 10000};
// A child's root tags in the order they are tried (no cost).
constexpr int32_t kRootTags[] = {4, 9, 1, 2, 3, 8, 5, 6, 7};
constexpr int32_t kTargetSurfaceTag = 4;
constexpr float kBehindSurface = -0.02f;
constexpr float kAfterMarkDelay = -0.1f;
constexpr int32_t kReactionFloor = 100;
constexpr int32_t kWeakSpotReactionBonus = 200;
constexpr int32_t kDirectedHitKind = 2;
constexpr float kReactionRadius = 0.5f;
constexpr float kReactiveCost = 10000;
constexpr float kSolidCost = 10000;
constexpr float kSplashCost = 10;

Ref<String> SurfaceTag(int32_t n) { return String::New(HitsLiterals::kSurfaceTags[n]); }
int32_t Layer(const char* name) { return LayerMask::NameToLayer(String::New(name)); }

bool IsSolid(int32_t layer)
{
    return layer == LayerMask::NameToLayer(HitsLiterals::DropLayer()) || layer == Layer(HitsLiterals::kSolidLayer) ||
           layer == Layer(HitsLiterals::kCoverLayer);
}

// The kind of an extra mark for a noted tag; other tags keep the last kind.
int32_t SplashMarkKind(const Ref<String>& tag, int32_t kind)
{
    if (tag == SurfaceTag(6))
        return 6;
    if (tag == SurfaceTag(5))
        return 7;
    if (tag == SurfaceTag(7))
        return 8;
    return kind;
}
} // namespace

Ref<GameObject> ImpactEffects::SpawnSurfaceEffect(int32_t surfaceTag, Vector3 point, Vector3 normal,
                                                  int32_t& markKind)
{
    const Ref<GameObject> prefabs[] = {nullptr,        surfaceEffect1, surfaceEffect2, surfaceEffect3, surfaceEffect4,
                                       surfaceEffect5, surfaceEffect6, surfaceEffect7, surfaceEffect8, surfaceEffect9};
    const bool enabled[] = {false,
                            useSurfaceEffect1,
                            useSurfaceEffect2,
                            useSurfaceEffect3,
                            useSurfaceEffect4,
                            useSurfaceEffects5To7,
                            useSurfaceEffects5To7,
                            useSurfaceEffects5To7,
                            useSurfaceEffect8,
                            useSurfaceEffect9};
    constexpr int32_t kKinds[] = {0, 1, 2, 0, 0, 7, 6, 6, 0, 0};
    const Ref<GameObject>& prefab = prefabs[surfaceTag];
    if (!prefab)
        return nullptr;
    markKind = kKinds[surfaceTag];
    if (!enabled[surfaceTag])
        return nullptr;
    return Cast<GameObject>(Instantiate(prefab, point, Quaternion::FromToRotation(Vector3::get_up(), normal)));
}

Ref<Array<int32_t>> ImpactEffects::ProcessHit(RaycastHit hit, int32_t power, int32_t falloff, int32_t weaponCode)
{
    Ref<Array<int32_t>> result = Array<int32_t>::New(3);
    // Without a collider there is no transform to read either.
    Ref<Collider> collider = hit.get_collider();
    if (!collider)
        return result;
    const Vector3 normal = hit.get_normal();
    const Vector3 effectPoint = hit.get_point() + normal * kBehindSurface;
    Ref<Transform> hitTransform = hit.get_transform();
    Ref<GameObject> hitObject = hitTransform->get_gameObject();
    const int32_t hitLayer = hitObject->get_layer();
    Ref<GameObject> rootObject = hitTransform->get_root()->get_gameObject();
    const int32_t rootLayer = rootObject->get_layer();
    const int32_t targetLayer = LayerMask::NameToLayer(HitsLiterals::TargetLayer());
    const int32_t bystanderLayer = LayerMask::NameToLayer(HitsLiterals::BystanderLayer());
    const int32_t reactiveLayer = LayerMask::NameToLayer(HitsLiterals::ReactiveLayer());
    const int32_t splashLayer = Layer(HitsLiterals::kSplashLayer);

    if (rootLayer == targetLayer || rootLayer == bystanderLayer)
    {
        Ref<EffectAttachment> shielded = rootObject->GetComponent<EffectAttachment>();
        if (shielded && shielded->WasHit())
            return result;
        if (!shielded)
            LogErrorInDevelopment(String::New(kNoHealthText) + rootObject->get_name());
    }
    if (hitLayer == Layer(HitsLiterals::kShotThroughLayer))
        return result;

    // The surface effect.
    int32_t markKind = 0;
    float cost = 0;
    Ref<GameObject> effect;
    const Ref<String> colliderTag = collider->get_tag();
    const bool hasParent = static_cast<bool>(hitTransform->get_parent());
    bool matched = false;
    for (size_t i = 0; i < std::size(kColliderTags) && !matched; ++i)
        if (colliderTag == SurfaceTag(kColliderTags[i]))
        {
            matched = true;
            effect = SpawnSurfaceEffect(kColliderTags[i], effectPoint, normal, markKind);
            cost = float(kColliderTagCosts[i]);
        }
    if (!matched && hasParent)
    {
        const Ref<String> rootTag = rootObject->get_tag();
        for (size_t i = 0; i < std::size(kRootTags) && !matched; ++i)
            if (rootTag == SurfaceTag(kRootTags[i]))
            {
                matched = true;
                effect = SpawnSurfaceEffect(kRootTags[i], effectPoint, normal, markKind);
            }
        if (!matched)
            LogInDevelopment(String::New(kUnmatchedText) + rootObject->get_name() + String::New(kUnmatchedTagText) +
                             rootTag);
    }
    else if (!matched)
    {
        if (colliderTag == SurfaceTag(kTargetSurfaceTag))
            effect = SpawnSurfaceEffect(kTargetSurfaceTag, effectPoint, normal, markKind);
        else
            LogInDevelopment(String::New(kUnmatchedText) + hitTransform->get_name() +
                             String::New(kUnmatchedTagText) + colliderTag);
    }
    if (effect)
        ImpactCapList::Add(effect);

    // The layers: a target takes its health as the cost; others cost by
    // their layer and may count.
    bool isTarget = false;
    bool weakSpot = false;
    Ref<EffectAttachment> target;
    const int32_t classifiedLayer = hasParent ? rootLayer : hitLayer;
    if (classifiedLayer == targetLayer || classifiedLayer == bystanderLayer)
    {
        // A target without its health component stays an ordinary surface.
        target = (hasParent ? rootObject : hitObject)->GetComponent<EffectAttachment>();
        if (target)
        {
            isTarget = true;
            cost = target->GetHealth();
            if (hasParent && hitTransform->get_name() == String::New(HitsLiterals::kWeakSpotName))
            {
                weakSpot = true;
                if (effect)
                    if (Ref<RandomClipPlayer> sound =
                            As<RandomClipPlayer>(effect->GetComponent(String::New(HitsLiterals::kEffectSoundClass))))
                        sound->SelectLastClip();
            }
        }
    }
    else if (hasParent && rootLayer == reactiveLayer)
        NotifyShotReceiver(hitObject);
    else if (hitLayer == reactiveLayer)
    {
        NotifyShotReceiver(hitObject);
        cost = kReactiveCost;
        result[1] = 1;
    }
    else if (IsSolid(hitLayer))
    {
        cost = kSolidCost;
        result[1] = 1;
    }
    else if (hitLayer == splashLayer)
    {
        NotifyShotReceiver(hitObject);
        cost = kSplashCost;
        result[1] = 1;
    }
    if (effect)
        effect->set_layer(hitLayer);

    if (isTarget && cost > 0)
    {
        float damage = float(power) - float(falloff) * hit.get_distance();
        if (weakSpot)
            damage = damage + damage;
        if (damage < float(minimumDamage))
            damage = float(minimumDamage);
        if (weaponCode >= kReactionFloor || weakSpot)
        {
            target->SetHitKind(kDirectedHitKind);
            target->SetHitForce(weakSpot ? float(weaponCode + kWeakSpotReactionBonus) : float(weaponCode));
            target->SetHitRadius(kReactionRadius);
            target->SetHitPoint(hit.get_point());
        }
        const bool protectedHit = hitLayer == bystanderLayer || rootLayer == bystanderLayer;
        const bool killed = target->TakeDamage(!protectedHit, true, weakSpot, false, damage);
        if (killed && !protectedHit)
            result[2] = result[2] + 1;
        if (weakSpot && !protectedHit && battleController)
            battleController->AddBonusCount();
        result[0] = ToInt32(cost);
        result[1] = protectedHit ? 0 : 1;
        return result;
    }
    if (isTarget && cost == 0)
    {
        result[0] = kSpentTargetCost;
        result[1] = 1;
        return result;
    }
    result[0] = ToInt32(cost);
    LeaveMarks(hit, hitLayer, markKind, isTarget);
    return result;
}

Ref<GameObject> ImpactEffects::NewMark(Vector3 point, Vector3 forward, int32_t kind, const Ref<GameObject>& surface)
{
    Ref<GameObject> clone =
        Cast<GameObject>(Instantiate(markPrefab, point, Quaternion::FromToRotation(Vector3::get_forward(), forward)));
    if (!clone)
        return nullptr;
    if (Ref<ProceduralMark> mark = As<ProceduralMark>(clone->GetComponent(String::New(HitsLiterals::kMarkClass))))
    {
        mark->SetKind(kind);
        mark->SetSurface(surface);
        mark->Place();
    }
    else
        LogErrorInDevelopment(String::New(kNoMarkText));
    markDelay = kAfterMarkDelay;
    return clone;
}

void ImpactEffects::LeaveMarks(RaycastHit hit, int32_t hitLayer, int32_t markKind, bool onTarget)
{
    if (!(markDelay < 0) || !useMarks)
        return;
    Ref<Collider> collider = hit.get_collider();
    if (hitLayer == Layer(HitsLiterals::kSplashLayer))
    {
        if (useSurfaceEffects5To7)
            recordedTags->Add(collider->get_tag());
        return;
    }
    Ref<GameObject> surface = collider->get_gameObject();
    if (onTarget || !surface->get_activeSelf())
        return;
    const Vector3 point = hit.get_point();
    const Vector3 normal = hit.get_normal();
    NewMark(point, -normal, markKind, surface);
    if (!useSurfaceEffects5To7 || recordedTags->get_Count() == 0)
        return;
    int32_t kind = markKind;
    for (int32_t i = 0; i < recordedTags->get_Count(); ++i)
    {
        kind = SplashMarkKind(recordedTags->get_Item(i), kind);
        if (Ref<GameObject> clone = NewMark(point, normal, kind, surface))
            clone->set_name(clone->get_name() + String::New(HitsLiterals::kSplashLayer));
    }
    recordedTags->Clear();
}
} // namespace Game
