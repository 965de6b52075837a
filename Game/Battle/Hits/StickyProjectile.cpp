/*
 * Three events end the projectile: a shot through OnHit, a collision, and the timeout counted in
 * Update. They meet in Explode, except that a contact projectile that times out is just removed.
 * Explode reads the fields filled by the setters at that moment, passes them to the clone through
 * ConfigureExplosion, and destroys the outermost object last. The tween flag matters earlier:
 * Start reads it once to switch gravity off, so it has to be set before then.
 */
#include "Game/Battle/Hits/StickyProjectile.h"

#include "Game/Battle/BattleController.h"
#include "Game/Battle/Hits/DebrisCapList.h"
#include "Game/Battle/Hits/ExplosionDamage.h"
#include "Game/Battle/Hits/HitsLiterals.h"
#include "Game/Data/GameData.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Physics/Collision.h"
#include "ScriptingApi/Physics/Rigidbody.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using namespace KeltoEngine;

namespace
{
// The damage a non-player hit hands on: values strictly between the special
// threshold and 100 take the launcher's table value instead.
float ProjectileDamage(float damage)
{
    const float threshold = float(GameData::Statics().damageCodeLimit);
    // With a limit of 100 or more these two tests cover every value and nothing is replaced.
    if (damage <= threshold || damage >= 100.0f)
        return damage;
    return GameData::Statics().weaponStats[2][0][5];
}
} // namespace

void StickyProjectile::ctor()
{
    lifetime = 3;
    spawnReplacement = true;
}

void StickyProjectile::OnHit() { Explode(false, false, Vector3(0, 0, 0), Quaternion::get_identity()); }

void StickyProjectile::SetDamage(float value) { damage = value; }
void StickyProjectile::SetBlastRadius(float value) { blastRadius = value; }
void StickyProjectile::SetTimeoutHitsPlayer(bool value) { timeoutHitsPlayer = value; }
void StickyProjectile::SetExplodeOnContact(bool value) { explodeOnContact = value; }
void StickyProjectile::SetTweenDriven(bool value) { tweenDriven = value; }
void StickyProjectile::SetExplosionMode(int32_t value) { explosionMode = value; }

void StickyProjectile::Start()
{
    age = 0;
    if (tweenDriven)
        if (Ref<Rigidbody> body = Cast<Rigidbody>(GetComponent(HitsLiterals::BodyClass())))
            body->set_useGravity(false);
}

void StickyProjectile::OnCollisionEnter(Ref<Collision> collision)
{
    const bool hitPlayer = collision->get_gameObject()->get_name() == HitsLiterals::PlayerTag();
    if (explodeOnContact)
    {
        ContactPoint contact = collision->get_contacts()[0];
        Explode(hitPlayer, true, contact.get_point() + Vector3(0, 0, kContactOffsetZ),
                Quaternion::FromToRotation(Vector3(0, 1, 0), contact.get_normal()));
    }
    // When the projectile did not explode, it has to drop from where it hit. A tween left running
    // would keep moving it, so the tween goes from the projectile and from its holder, whichever
    // carries one, before gravity comes back. The age runs on to the timeout.
    if (tweenDriven)
    {
        if (Ref<Component> tween = GetComponent(HitsLiterals::TweenClass()))
            Destroy(tween);
        if (Ref<Transform> parent = get_transform()->get_parent())
            if (Ref<Component> tween = parent->GetComponent(HitsLiterals::TweenClass()))
                Destroy(tween);
        if (Ref<Rigidbody> body = Cast<Rigidbody>(GetComponent(HitsLiterals::BodyClass())))
            body->set_useGravity(true);
    }
}

void StickyProjectile::Update()
{
    age += Time::get_deltaTime();
    // The frame that reaches the lifetime already ends it: with 3 s and frames of 0.25 s, that is
    // the twelfth update.
    if (age < lifetime)
        return;
    if (explodeOnContact)
        Destroy(Outermost());
    else
        Explode(timeoutHitsPlayer, false, Vector3(0, 0, 0), Quaternion::get_identity());
}

Ref<GameObject> StickyProjectile::Outermost()
{
    // Goes up one level only, even when the parent has a parent of its own.
    Ref<Transform> parent = get_transform()->get_parent();
    return parent ? parent->get_gameObject() : get_gameObject();
}

void StickyProjectile::ConfigureExplosion(const Ref<GameObject>& clone, bool hitPlayer)
{
    Ref<ExplosionDamage> explosion =
        Cast<ExplosionDamage>(clone->GetComponent(System::String::New(ExplosionDamage::kClassName)));
    if (!explosion)
        return;
    // A damage of 0 means not set: the prefab keeps its own damage and also its mode, so
    // explosionMode has no effect without a damage.
    if (damage != 0)
    {
        explosion->SetDamage(hitPlayer ? damage : ProjectileDamage(damage));
        explosion->SetMode(explosionMode);
    }
    if (blastRadius != 0)
        explosion->SetRadius(blastRadius);
    // A player hit is charged directly in Explode, so the clone's blast must not act as well.
    explosion->SetApplyEffects(!hitPlayer);
    if (!hitPlayer && explodeOnContact)
        explosion->minFromFraction = true;
}

void StickyProjectile::Explode(bool hitPlayer, bool atPoint, Vector3 point, Quaternion)
{
    if (spawnReplacement)
    {
        // Without a prefab there is no clone, but the player is still charged and the projectile
        // still goes.
        Ref<GameObject> clone = replacementPrefab ? Instantiate(replacementPrefab) : nullptr;
        if (clone)
        {
            clone->get_transform()->set_position(atPoint ? point : get_transform()->get_position());
            ConfigureExplosion(clone, hitPlayer);
            DebrisCapList::Add(clone);
        }
    }
    if (hitPlayer)
    {
        if (Ref<GameObject> player = GameObject::FindWithTag(HitsLiterals::PlayerTag()))
        {
            if (Ref<BattleController> battle = player->FindComponentInChildren<BattleController>())
            {
                battle->TakeDamage(damage);
                if (Debug::get_isDebugBuild())
                    Debug::Log("Projectile hit the player: "_s + damage);
            }
        }
    }
    Destroy(Outermost());
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::StickyProjectile, "Assembly-CSharp", "Game", "StickyProjectile") {}
