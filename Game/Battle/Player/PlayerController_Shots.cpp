// PlayerController's ray shot: a ray from the main camera through the aim
// point plus the ray's offset; its hits, nearest first, are pushed and
// handed to the hit processing until the shot's power is spent or a hit on
// the stop layer ends the walk; then every hit's target is re-armed for
// the next ray and every drop hit is collected.
#include "Game/Battle/Player/PlayerController.h"

#include "Game/Battle/Hits/ImpactEffects.h"
#include "Game/Core/PlayTrace.h"
#include "Game/Battle/Player/RaycastHitDistanceComparer.h"
#include "Game/Effects/Audio/PresetSoundPlayer.h"
#include "Game/Effects/Enemies/EffectAttachment.h"
#include "Game/Effects/ExpiringPickup.h"
#include "Game/Toolkit/GuiElementLayout.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/LayerMask.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Physics/CharacterController.h"
#include "ScriptingApi/Physics/Physics.h"
#include "ScriptingApi/Physics/RaycastHit.h"
#include "ScriptingApi/Physics/Rigidbody.h"
#include "ScriptingApi/Rendering/Camera.h"

#include "Platform/Aotrun/System/Collections/IComparer.h"

namespace Game
{
using KeltoEngine::GameObject;
using KeltoEngine::LayerMask;
using KeltoEngine::RaycastHit;
using KeltoEngine::Rect;
using KeltoEngine::Vector3;
using System::String;

KeltoEngine::Ray PlayerController::AimRay(float offsetX, float offsetY)
{
    // A positive y offset moves the point down the screen.
    Vector3 screen;
    if (scopeMode)
    {
        const Rect r = scopeCamera->get_pixelRect();
        screen = Vector3(offsetX + r.get_x() + r.get_width() / 2, -offsetY + r.get_y() + r.get_height() / 2, 0);
    }
    else
    {
        const Rect r = currentWeaponImage->get_pixelInset();
        screen = Vector3(offsetX + r.get_x() + weaponImageComponent->pivotX,
                         -offsetY + r.get_y() + weaponImageComponent->pivotY, 0);
    }
    return KeltoEngine::Camera::get_main()->ScreenPointToRay(screen);
}

Ref<Array<int32_t>> PlayerController::ShootRay(int32_t weaponCode, float offsetX, float offsetY, float range,
                                               float pushForce, float penetration, float falloff)
{
    const KeltoEngine::Ray ray = AimRay(offsetX, offsetY);
    Ref<Array<int32_t>> result = Array<int32_t>::New(2);
    float remaining = penetration;
    Ref<Array<RaycastHit>> hits = KeltoEngine::Physics::RaycastAll(ray, range, shotLayerMask);
    // Looked up once a ray, not once a hit.
    const int32_t stopLayer = LayerMask::NameToLayer(String::New(kStopLayer));
    const int32_t targetLayer = LayerMask::NameToLayer(String::New(kTargetLayer));
    const int32_t dropLayer = LayerMask::NameToLayer(String::New(kDropLayer));
    Ref<System::Object> comparer = New<RaycastHitDistanceComparer>();
    System::Array::Sort(static_cast<System::Array*>(hits.Get()), As<System::Collections::IComparer>(comparer).Get());
    // What the ray's processing met, nearest first, for the play trace.
    Ref<String> met = ""_s;

    for (int32_t i = 0; i < hits->Length(); ++i)
    {
        RaycastHit hit = hits[i];
        Ref<GameObject> object = hit.get_transform()->get_gameObject();
        if (i > 0 && object->get_layer() == stopLayer)
            break;
        if (Ref<KeltoEngine::Rigidbody> body = hit.get_rigidbody())
            body->AddForceAtPosition(ray.get_direction() * pushForce, hit.get_point());
        if (IsPlayTraced())
            met = met + (met->get_Length() == 0 ? ""_s : ", "_s) + hit.get_transform()->get_root()->get_name() + "/"_s +
                  object->get_name();
        // A movement capsule is pushed but never processed.
        if (object->GetComponent<KeltoEngine::CharacterController>())
            continue;
        Ref<Array<int32_t>> r = impactEffects->ProcessHit(hit, ToInt32(remaining), ToInt32(falloff), weaponCode);
        remaining -= static_cast<float>(r[0]);
        result[0] += r[1];
        result[1] += r[2];
        if (!(remaining > 0))
            break;
    }
    if (IsPlayTraced())
    {
        const Vector3 at = KeltoEngine::Camera::get_main()->WorldToScreenPoint(ray.get_origin() + ray.get_direction());
        TracePlay("shot at "_s + ToInt32(at.x) + ", "_s + ToInt32(at.y) + " hit "_s +
                  (met->get_Length() == 0 ? "nothing"_s : met));
    }

    for (int32_t i = 0; i < hits->Length(); ++i)
    {
        RaycastHit hit = hits[i];
        Ref<GameObject> object = hit.get_transform()->get_gameObject();
        Ref<GameObject> root = hit.get_transform()->get_root()->get_gameObject();
        if (root->get_layer() == targetLayer)
        {
            // A target ignores hits after taking one: one ray damages it at
            // most once, and the next ray may again.
            lastHitTarget = root->GetComponent<EffectAttachment>();
            if (lastHitTarget)
                lastHitTarget->SetWasHit(false);
        }
        else if (object->get_layer() == dropLayer)
        {
            lastHitDrop = object->GetComponent<ExpiringPickup>();
            if (!lastHitDrop)
                continue;
            if (battleController)
            {
                const int32_t kind = lastHitDrop->TakeValue();
                battleController->ShowFloatingText(kind, lastHitDrop->get_gameObject(), lastHitDrop->GetKind());
            }
            if (Ref<PresetSoundPlayer> sound =
                    As<PresetSoundPlayer>(object->GetComponent(String::New(kDropSoundClassName))))
                sound->PlayConfigured();
        }
    }
    return result;
}
} // namespace Game
