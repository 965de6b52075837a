/*
 * Runs a target from Start until it is shot or leaves play. A hit goes through Explode, which
 * spawns the explosion and reports a destroyed target, while Update ends an unhit one by age or
 * height and reports it gone. Both ways out use DestroySelf and the controller found in Start.
 */
#include "Game/Effects/Targets/FlyingTarget.h"

#include "Game/Core/PlayTrace.h"
#include "Game/Effects/Audio/SoundPlayer.h"
#include "Game/Effects/Targets/ExplosionBehaviour.h"
#include "Game/Effects/Targets/TargetSupport.h"

#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Physics/Rigidbody.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::GameObject;
using KeltoEngine::Transform;
using System::String;

void FlyingTarget::ctor()
{
    lifetime = 10.0f;
    fallLimitY = -8.0f;
}

void FlyingTarget::OnHit() { Explode(); }

void FlyingTarget::SetExplosionRadius(float value) { explosionRadius = value; }

void FlyingTarget::Explode()
{
    // Destruction is delayed, so another hit can still arrive; the flag keeps one target from
    // exploding or being reported twice.
    if (exploded)
        return;
    // A bonus target leaves before the flag is set, so it stays in play and each further hit asks
    // for the popup again.
    if (isBonus)
    {
        controller->ShowScorePopup(get_gameObject());
        return;
    }
    exploded = true;
    TracePlay("target hit "_s + get_gameObject()->get_name());
    Ref<Transform> own = get_transform();
    Ref<GameObject> clone = Cast<GameObject>(
        Instantiate(Ref<KeltoEngine::Object>(explosionPrefab), own->get_position(), own->get_rotation()));
    if (clone)
    {
        Ref<ExplosionBehaviour> explosion =
            As<ExplosionBehaviour>(clone->GetComponent(String::New(TargetTexts::kExplosionBehaviourClass)));
        if (explosion)
        {
            // Zero means no radius was set, and the explosion prefab keeps its own.
            if (explosionRadius != 0)
                explosion->SetRadius(explosionRadius);
            // Must be handed over now, since the explosion uses it in its Start and this body is
            // about to go.
            explosion->SetPushVelocity(GetComponent<KeltoEngine::Rigidbody>()->get_velocity());
        }
    }
    controller->OnTargetDestroyed(get_gameObject());
    DestroySelf();
    // The destruction asked for above happens after this message: the
    // target is still there to play at when the clone is not.
    PlayHitSound(clone ? clone->get_transform() : own);
}

void FlyingTarget::PlayHitSound(Ref<Transform> at)
{
    Ref<SoundPlayer> sound = As<SoundPlayer>(GetComponent(String::New(TargetTexts::kSoundPlayerClass)));
    if (sound)
        sound->Play(at, kHitClip);
}

void FlyingTarget::DestroySelf()
{
    Ref<Transform> own = get_transform();
    // A parented target takes its whole hierarchy with it, so no empty carrier is left behind.
    Destroy(own->get_parent() ? own->get_root()->get_gameObject() : get_gameObject());
}

void FlyingTarget::Start() { controller = TargetSupport::FindController<BattleControllerModeC>(); }

void FlyingTarget::ResetLifetime() { elapsed = 0; }

void FlyingTarget::Update()
{
    elapsed = elapsed + KeltoEngine::Time::get_deltaTime();
    // Both conditions must hold to stay in play: with the defaults, a target 3 seconds old at
    // height -8 is already removed. ResetLifetime restarts the age but not the height test.
    if (elapsed < lifetime && get_transform()->get_position().y > fallLimitY)
        return;
    DestroySelf();
    controller->TargetGone();
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::FlyingTarget, "Assembly-CSharp", "Game", "FlyingTarget") {}
