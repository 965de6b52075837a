/*
 * Holds stateless helpers that act on the enemy, spawner or health object passed in; what they
 * remember between frames lives in the enemy's own fields. The stun helpers share stateBeforeStun
 * and clipBeforeStun, where -1 means that nothing was saved. The weapon and clip helpers turn a
 * step's or a mode's numbers into calls on the effect spawner and the animation.
 */
#include "Game/Enemies/EnemyKindSupport.h"

#include "Game/Battle/BattleController.h"
#include "Game/Core/DevelopmentLog.h"
#include "Game/Effects/Enemies/EffectAttachment.h"
#include "Game/Effects/Enemies/EffectSpawner.h"
#include "Game/Enemies/CharacterAnimator.h"
#include "Game/Enemies/EnemyBase.h"

#include "ScriptingApi/Animation/Animation.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"

namespace Game::EnemyKindSupport
{
using KeltoEngine::Animation;
using KeltoEngine::Vector3;

Ref<EffectSpawner> FindSpawner(EnemyBase& enemy) { return As<EffectSpawner>(enemy.GetComponent("EffectSpawner"_s)); }

Ref<EffectAttachment> FindHealth(EnemyBase& enemy)
{
    return As<EffectAttachment>(enemy.GetComponent("EffectAttachment"_s));
}

void LiftAboveGround(EnemyBase& enemy)
{
    Ref<KeltoEngine::Transform> own = enemy.get_transform();
    Vector3 position = own->get_position();
    // A height of -0.5 becomes 1, while exactly 0 is left alone. The position is a local copy, so
    // it has to be written back.
    if (position.y < 0.0f)
    {
        position.y = 1.0f;
        own->set_position(position);
    }
}

void LeaveBattle(EnemyBase& enemy, const Ref<EffectAttachment>& health)
{
    if (health->GetHealth() >= 0.0f)
    {
        // Marked before the controller is told: a repeated call then finds a health below 0 and
        // can't report the same enemy twice.
        health->SetHealth(-1.0f);
        EnemyBase::Statics().battleController->OnEnemyRemoved(enemy.get_gameObject());
        KeltoEngine::Object::Destroy(enemy.get_gameObject());
        return;
    }
    LogInDevelopment(enemy.get_name() + " has already left the battle"_s);
}

void PlayRecoverNearStunEnd(EnemyBase& enemy)
{
    CharacterAnimator& animator = *enemy.animator;
    // With exactly 1.0 second left the recover clip still waits; at 0.9 it fades in, provided the
    // stun pair was the last one.
    if (animator.GetLastPair() == animator.GetStunPair() && enemy.stunTimer < 1.0f)
        enemy.GetComponent<Animation>()->CrossFade(animator.GetClipName(animator.GetRecoverPair()));
}

void PlayPendingStunClip(EnemyBase& enemy)
{
    // Until a state has been saved, a pending clip stays pending; it isn't dropped.
    if (enemy.stateBeforeStun == -1 || !enemy.stunAnimPending)
        return;
    enemy.stunAnimPending = false;
    enemy.GetComponent<Animation>()->CrossFade(enemy.animator->GetClipName(enemy.animator->GetStunPair()));
}

void RestoreAfterStun(EnemyBase& enemy, int32_t& state)
{
    // State and clip are checked apart, so either can come back without the other. The state is
    // passed by reference because each kind keeps its own field.
    if (enemy.stateBeforeStun != -1)
        state = enemy.stateBeforeStun;
    if (enemy.clipBeforeStun != -1)
        enemy.GetComponent<Animation>()->CrossFade(enemy.animator->GetClipName(enemy.clipBeforeStun));
}

void PrepareWeapon(EffectSpawner& spawner, bool byMode)
{
    if (byMode && spawner.GetWeaponMode() == 4)
        spawner.Equip(false, true);
    else
        spawner.Equip();
}

void ReadyWeapon(EnemyBase& enemy, EffectSpawner& spawner, bool byMode)
{
    spawner.SetHand(enemy.animator->GetFacingSide());
    PrepareWeapon(spawner, byMode);
    spawner.SetTarget(EnemyBase::Statics().target);
}

bool HoldAtFirstFrame(EnemyBase& enemy, const Ref<Array<float>>& step, float stepTimer)
{
    // Only a step whose third value is 1 holds. The hold time shrinks as animations speed up: 0.6
    // at speed 1.5 holds for 0.4 seconds.
    if (step[2] != 1.0f || stepTimer > step[1] / CharacterAnimator::Statics().animationSpeed)
        return false;
    Ref<Animation> animation = enemy.GetComponent<Animation>();
    // Set again on each held frame, because the clip would otherwise play on.
    animation->get_Item(enemy.animator->GetClipName(static_cast<int32_t>(step[0])))->set_time(0.0f);
    return true;
}

void StartStepClip(EnemyBase& enemy, int32_t pair, float fade, bool queued)
{
    Ref<Animation> animation = enemy.GetComponent<Animation>();
    Ref<System::String> name = enemy.animator->GetClipName(pair);
    if (queued)
        animation->CrossFadeQueued(name, fade, KeltoEngine::QueueMode::Immediately);
    else if (fade < 0.0f)
        animation->CrossFade(name);
    else
        animation->CrossFade(name, fade);
}

int32_t FireVariant(float mode) { return mode == 2.0f ? 0 : 1; }
} // namespace Game::EnemyKindSupport
