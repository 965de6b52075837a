/*
 * Applies a blast in a single pass over the colliders found in Start, then schedules the object's
 * own destruction. The setters only store values, so they must be called before Start runs to have
 * an effect on the blast. Each collider goes through the damage, reactive, drop and push steps in
 * turn, and the mode decides which of them it reaches. Kills are summed over the pass and reported
 * once at the end.
 */
#include "Game/Battle/Hits/ExplosionDamage.h"

#include "Game/Battle/BattleController.h"
#include "Game/Battle/Hits/HitReceiver.h"
#include "Game/Battle/Hits/HitsLiterals.h"
#include "Game/Effects/Audio/PresetSoundPlayer.h"
#include "Game/Effects/Enemies/EffectAttachment.h"
#include "Game/Effects/ExpiringPickup.h"
#include "Game/Enemies/EnemyBase.h"
#include "Game/State/GameState.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Math/Mathf.h"
#include "ScriptingApi/Physics/Collider.h"
#include "ScriptingApi/Physics/Physics.h"
#include "ScriptingApi/Physics/Rigidbody.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using namespace KeltoEngine;

void ExplosionDamage::ctor()
{
    lifetime = 5;
    force = 200;
    radius = 3.5f;
    damage = 100;
    applyEffects = true;
}

void ExplosionDamage::SetDamage(float value) { damage = value; }
void ExplosionDamage::SetRadius(float value) { radius = value; }
void ExplosionDamage::SetApplyEffects(bool value) { applyEffects = value; }
void ExplosionDamage::SetMode(int32_t value) { mode = value; }

float ExplosionDamage::FalloffDamage(float dist)
{
    const float low = minFromFraction ? kRimFraction * damage : minDamage;
    // With damage 100, radius 3.5 and distance 1.75 the factor is 0.5: a low of 0 gives 50, a low
    // of 15 gives 15 + 85 x 0.5 = 57.5. The clamp matters because a collider can touch the sphere
    // while its object's position lies beyond the radius; such a target takes the low value. The
    // radius must not be 0, as it is the divisor.
    return low + (damage - low) * Mathf::Clamp01((radius - dist) / radius);
}

void ExplosionDamage::Start()
{
    const Vector3 centre = get_transform()->get_position();
    Ref<Array<Collider>> colliders = Physics::OverlapSphere(centre, radius, layerMask.get_value());
    Ref<BattleController> battle;
    // Without a tagged player the controller stays null, and the drop step below then leaves drops
    // uncollected.
    if (Ref<GameObject> player = GameObject::FindWithTag(HitsLiterals::PlayerTag()))
        battle = player->FindComponentInChildren<BattleController>();
    const int32_t targetLayer = LayerMask::NameToLayer(HitsLiterals::TargetLayer());
    const int32_t bystanderLayer = LayerMask::NameToLayer(HitsLiterals::BystanderLayer());
    const int32_t reactiveLayer = LayerMask::NameToLayer(HitsLiterals::ReactiveLayer());
    const int32_t dropLayer = LayerMask::NameToLayer(HitsLiterals::DropLayer());
    int32_t kills = 0;
    for (int32_t i = 0; i < colliders->get_Length(); ++i)
    {
        if (!applyEffects)
            continue;
        Ref<GameObject> obj = colliders[i]->get_gameObject();
        const int32_t layer = obj->get_layer();
        // The explosion's position now: a blast reaction may have moved it.
        const Vector3 here = get_transform()->get_position();
        // Both layer and tag must match; an object on a target layer without the tag skips damage
        // but can still be pushed outside mode 1.
        if ((layer == targetLayer || layer == bystanderLayer) && obj->get_tag() == HitsLiterals::DamageableTag())
        {
            // This leaves the whole pass for the collider, so in mode 2 a tagged bystander is not
            // pushed either.
            if (layer == bystanderLayer && mode == 2)
                continue;
            const float dist = Vector3::Distance(here, obj->get_transform()->get_position());
            const float amount = mode == 2 ? damage : FalloffDamage(dist);
            if (Ref<EffectAttachment> health = obj->GetComponent<EffectAttachment>())
            {
                if (mode == 1)
                {
                    Ref<EnemyBase> enemy = obj->GetComponent<EnemyBase>();
                    // The health check keeps the blast reaction from being started on an enemy
                    // that is already dead.
                    if (health->GetHealth() > 0 && enemy)
                        enemy->ApplyBlast(amount);
                    continue;
                }
                // The hit details are stored before TakeDamage so that they describe this blast
                // when the damage is applied.
                health->SetHitKind(1);
                health->SetHitForce(float(force));
                health->SetHitRadius(radius);
                health->SetHitPoint(here);
                // TakeDamage stands left of the mode test so that it also runs in mode 2; only the
                // counting is limited to mode 0.
                if (health->TakeDamage(layer != bystanderLayer, false, false, minFromFraction, amount) && mode == 0)
                    ++kills;
            }
        }
        // Mode 1 concerns enemies alone, so colliders that were not handled above stop here,
        // before hooks, drops and the push.
        if (mode == 1)
            continue;
        if (layer == reactiveLayer)
        {
            if (Ref<HitReceiver> receiver = obj->GetComponent<HitReceiver>())
                receiver->OnHit();
        }
        if (layer == dropLayer)
        {
            Ref<ExpiringPickup> drop = obj->GetComponent<ExpiringPickup>();
            // The controller is checked before TakeValue, so a drop's value is taken only when
            // there is something to show it.
            if (drop && battle)
            {
                const int32_t value = drop->TakeValue();
                battle->ShowFloatingText(value, obj, drop->GetKind());
                if (Ref<PresetSoundPlayer> sound =
                        Cast<PresetSoundPlayer>(obj->GetComponent(HitsLiterals::DropSoundClass())))
                    sound->PlayConfigured();
            }
        }
        // Damaged targets arrive here too in modes 0 and 2, so a target with a rigid body is both
        // hurt and pushed.
        if (Ref<Rigidbody> body = obj->GetComponent<Rigidbody>())
            body->AddExplosionForce(float(force), here, radius, kUpwardsModifier);
    }
    // One call carries the total: three kills in this blast raise the record once with 3, not
    // three times with 1.
    if (applyEffects && kills > 0)
        GameState::RaiseBattleRecordB(kills);
    // Runs even with applyEffects off, so a blast that touches nothing still removes its object.
    Destroy(get_gameObject(), float(lifetime));
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::ExplosionDamage, "Assembly-CSharp", "Game", "ExplosionDamage") {}
