/*
 * Carries a rigid body to its first contact and turns that into a one-time explosion. The contact
 * messages meet in HandleContact and Impact, where hasHit lets a single blast through; Impact
 * hides the object, strikes the colliders around it and announces the explosion. PlayImpactSound
 * sets the timer that Update counts down to remove the object. The launcher supplies the
 * projectiles: one static flag switches all launchers on, while each keeps its own time between
 * throws.
 */
#include "Game/Battle/Hits/Projectile.h"

#include "Game/Battle/Hits/HitsLiterals.h"
#include "Game/SceneControls/SceneControlsLiterals.h"

#include "ScriptingApi/Audio/AudioClip.h"
#include "ScriptingApi/Audio/AudioSource.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Random.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Input/Input.h"
#include "ScriptingApi/Physics/Collider.h"
#include "ScriptingApi/Physics/Collision.h"
#include "ScriptingApi/Physics/Physics.h"
#include "ScriptingApi/Physics/Rigidbody.h"
#include "ScriptingApi/Rendering/Camera.h"
#include "ScriptingApi/Rendering/Renderer.h"
#include "ScriptingApi/Rendering/Screen.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using namespace KeltoEngine;

void Projectile::ctor()
{
    killHeight = -10;
    blastForce = 3200;
    hardImpactSpeed = 25;
}

void Projectile::Awake()
{
    hasHit = false;
    removeTimer = 0;
    cachedTransform = get_transform();
}

void Projectile::OnCollisionEnter(Ref<Collision>) { HandleContact(); }
void Projectile::OnCollisionStay(Ref<Collision>) { HandleContact(); }
void Projectile::OnTriggerEnter(Ref<Collider>) { HandleContact(); }

void Projectile::HandleContact()
{
    if (!hasHit)
        Impact();
}

void Projectile::Hide()
{
    // With a renderer of its own, just that one is switched off and destroyOnImpact goes too;
    // otherwise the children's renderers are switched off and destroyOnImpact is left alone.
    if (Ref<Renderer> own = GetComponent<Renderer>())
    {
        own->set_enabled(false);
        if (destroyOnImpact)
            Destroy(destroyOnImpact);
        return;
    }
    for (Ref<Renderer> renderer : *get_gameObject()->FindComponentsInChildren<Renderer>(false))
        renderer->set_enabled(false);
}

void Projectile::Blast(const Ref<Collider>& collider, Vector3 at)
{
    Ref<GameObject> obj = collider->get_gameObject();
    obj->SendMessage(HitsLiterals::BlastHitMessage(), SendMessageOptions::DontRequireReceiver);
    if (broadcastHit)
        obj->BroadcastMessage(HitsLiterals::BlastReachedMessage(), HitsLiterals::PlayerTag(),
                              SendMessageOptions::DontRequireReceiver);
    Ref<Rigidbody> body = obj->GetComponent<Rigidbody>();
    // Exempt objects skip this block: their body is not released and no parent's stands in, yet a
    // body of their own still gets the force call below.
    if (!(obj->get_tag() == HitsLiterals::ExemptTag()) && obj->get_layer() != HitsLiterals::kKeptKinematicLayer)
    {
        if (body)
        {
            // A kinematic body does not answer to forces, so it is released before the push.
            body->set_isKinematic(false);
        }
        else if (Ref<Transform> parent = obj->get_transform()->get_parent())
        {
            if (Ref<Rigidbody> parentBody = parent->GetComponent<Rigidbody>())
            {
                parentBody->set_isKinematic(false);
                body = parentBody;
            }
        }
    }
    if (body)
        body->AddExplosionForce(blastForce, at, blastRadius, kUpwardsModifier);
    if (collider->get_gameObject()->get_tag() == HitsLiterals::SpecialTag())
        obj->SendMessage(HitsLiterals::SpecialHitMessage(), SendMessageOptions::DontRequireReceiver);
}

void Projectile::Impact()
{
    if (hasHit)
        return;
    // Set before any message goes out, so a contact or Impact call that arrives meanwhile finds
    // the hit already taken.
    hasHit = true;
    Hide();
    const Vector3 at = cachedTransform->get_position();
    if (Ref<Array<Collider>> colliders = Physics::OverlapSphere(at, blastRadius, blastLayers.get_value()))
        for (int32_t i = 0; i < colliders->get_Length(); ++i)
            Blast(colliders[i], at);
    get_gameObject()->SendMessage(HitsLiterals::ExplodedMessage(), SendMessageOptions::DontRequireReceiver);
    if (explosionPrefab)
        Instantiate(explosionPrefab, cachedTransform->get_position(), Quaternion::get_identity());
}

Ref<Array<AudioClip>> Projectile::ImpactClipsFor(float speed)
{
    // By default 25 already counts as hard, 24.9 as soft.
    return speed >= hardImpactSpeed ? hardImpactClips : softImpactClips;
}

void Projectile::PlayImpactSound(float speed)
{
    Ref<Array<AudioClip>> clips = ImpactClipsFor(speed);
    Ref<AudioClip> clip = clips[KeltoEngine::Random::Range(0, clips->get_Length())];
    GetComponent<AudioSource>()->PlayOneShot(clip, 1.0f);
    // A 1.5 second clip keeps the hidden object for 2.5 seconds, so removal does not cut the sound
    // off.
    removeTimer = clip->get_length() + 1.0f;
}

void Projectile::Update()
{
    if (get_transform()->get_position().y < killHeight)
        Destroy(get_gameObject());
    // A projectile that hit is not counted down while the timer is still 0; that begins once
    // PlayImpactSound has set it.
    if (hasHit && removeTimer > 0)
    {
        removeTimer -= Time::get_deltaTime();
        if (removeTimer <= 0)
            Destroy(get_gameObject());
    }
}

void ProjectileLauncher::ctor() { speed = 30; }

void ProjectileLauncher::Arm() { Statics().armed = true; }

void ProjectileLauncher::Start() { shotTimer = Time::get_deltaTime(); }

void ProjectileLauncher::Update()
{
    // The timer stands still until armed, so time spent unarmed does not count towards the
    // automatic throw.
    if (!Statics().armed)
        return;
    shotTimer += Time::get_deltaTime();
    // The button throws at once however short the wait; either kind of throw restarts the timer.
    if (!Input::GetButtonDown(SceneLiterals::FireButton()) && !(shotTimer > kAutomaticInterval))
        return;
    shotTimer = 0;
    Ref<Rigidbody> clone = Instantiate(projectilePrefab, get_transform()->get_position(), Quaternion::get_identity());
    // Screen y grows upwards, so 1920 by 1080 gives (960, 1080, 40), the middle of the top edge.
    lastTarget = aimCamera->ScreenToWorldPoint(
        Vector3(float(Screen::get_width()) * 0.5f, float(Screen::get_height()) * 1.0f, kAimDepth));
    const Vector3 direction = (lastTarget - muzzle->get_position()).get_normalized();
    clone->set_velocity(direction * float(speed));
    Ref<Collider> own = clone->GetComponent<Collider>();
    Ref<Collider> root = get_transform()->get_root()->GetComponent<Collider>();
    // Without this the clone could touch its thrower on the way out and explode there, since the
    // first contact sets it off.
    if (own && root)
        Physics::IgnoreCollision(own, root);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::Projectile, "Assembly-CSharp", "Game", "Projectile") {}
KELTO_REGISTER_CLASS(Game::ProjectileLauncher, "Assembly-CSharp", "Game", "ProjectileLauncher") {}
