/*
 * Carries an enemy from its first hit to its removal. TakeDamage is the centre: it lowers health,
 * lets OnHit start the flash and, when health runs out, calls Die and then reports the kill.
 * Update finishes what those began, restoring the base colour and, for an animated death, waiting
 * for the clip before destroying the object. The quality level read in FindParts chooses between
 * the ragdoll and the animated death. The hit setters have to run before TakeDamage, because Die
 * copies their values to the ragdoll within that same call.
 */
#include "Game/Effects/Enemies/EffectAttachment.h"

#include "Game/Battle/BattleController.h"
#include "Game/Core/DevelopmentLog.h"
#include "Game/Effects/Audio/SoundPlayer.h"
#include "Game/Effects/Enemies/EffectSpawner.h"
#include "Game/Effects/Enemies/EnemyEffectTexts.h"
#include "Game/Effects/Enemies/RagdollImpact.h"
#include "Game/Enemies/CharacterAnimator.h"
#include "Game/Enemies/EnemiesLiterals.h"
#include "Game/Enemies/EnemyBase.h"
#include "Game/State/GameState.h"

#include "ScriptingApi/Animation/Animation.h"
#include "ScriptingApi/Audio/AudioClip.h"
#include "ScriptingApi/Audio/AudioSource.h"
#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Rendering/Renderer.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/Collections/Hashtable.h"

namespace Game
{
using KeltoEngine::Color;
using KeltoEngine::GameObject;
using KeltoEngine::Transform;
using KeltoEngine::Vector3;
using System::String;
namespace Texts = EnemyEffectTexts;

namespace
{
// Raises when the part has no renderer. The material is the renderer's own, so tinting it does not
// colour other enemies.
Ref<KeltoEngine::Material> FlashMaterialOf(const Ref<KeltoEngine::Component>& part)
{
    return part->GetComponent<KeltoEngine::Renderer>()->get_material();
}
} // namespace

void EffectAttachment::ctor()
{
    health = 100.0f;
    attack = 100;
    flashDuration = 0.02f;
    flashColour = Color(1, 0, 0, 1);
    damageThreshold = 500.0f;
    deathExtraTime = 0.5f;
    deathFadeTime = 0.3f;
}

void EffectAttachment::Awake()
{
    // A part list from scene data is never null; one built in code may be.
    if (!flashParts || flashParts->get_Length() == 0)
    {
        if (KeltoEngine::Debug::get_isDebugBuild())
            KeltoEngine::Debug::LogWarning(String::New(Texts::kNoFlashParts) + get_transform()->get_name());
        // Hits still count without flash parts: SetColour then has nothing to paint, and
        // baseColour is not needed.
        return;
    }
    if (!flashParts[0])
    {
        LogErrorInDevelopment(String::New(Texts::kFirstFlashPartMissing) + get_transform()->get_name());
        return;
    }
    // One colour stands for all parts: SetColour gives this value to each of them after a flash,
    // so parts of differing colours would all end with the first one's.
    baseColour = FlashMaterialOf(flashParts[0])->GetColor(String::New(Texts::kMainColour));
}

void EffectAttachment::FindParts()
{
    spawner = As<EffectSpawner>(GetComponent(String::New(Texts::kEffectSpawnerClass)));
    battle = GameObject::FindWithTag(EnemyLiterals::PlayerTag())->FindComponentInChildren<BattleController>();
    qualityLevel = GameState::GetQualityLevel();
    // At level 2 animator stays null. Update uses it only while dying, which Die sets only at the
    // other levels.
    if (qualityLevel != 2)
        animator = As<CharacterAnimator>(GetComponent(String::New(Texts::kCharacterAnimatorClass)));
}

void EffectAttachment::Start()
{
    flashElapsed = flashDuration;
    FindParts();
    if (qualityLevel != 2)
        return;
    if (!ragdollPrefab)
        return;
    // Made once and kept inactive: the killing hit only poses and shows it.
    ragdoll = Instantiate(ragdollPrefab);
    ragdollImpact = As<RagdollImpact>(ragdoll->GetComponent(String::New(Texts::kRagdollImpactClass)));
    Ref<Transform> placed = ragdoll->get_transform();
    // Parented first, because the position and scale set next are relative to the enemy.
    placed->set_parent(get_transform());
    placed->set_localPosition(Vector3(0, 0, 0));
    // Multiplies the prefab's own scale: 1.2 with a modelScale of 1.5 gives 1.8.
    placed->set_localScale(placed->get_localScale() * spawner->modelScale);
    ragdoll->SetActiveRecursively(false);
}

void EffectAttachment::Update()
{
    const float dt = KeltoEngine::Time::get_deltaTime();
    if (dying)
    {
        deathElapsed = deathElapsed + dt;
        if (!animator->IsClipRunningAfter(deathElapsed, deathFadeTime, deathExtraTime))
        {
            Destroy(get_gameObject());
            return;
        }
    }
    // Also reached while the death clip runs, so that the killing hit's flash ends as well.
    if (!flashing)
        return;
    wasHit = false;
    flashElapsed = flashElapsed + dt;
    // With the default 0.02 s and steady frames of 0.016 s, a hit sets -0.016; the next updates
    // give 0, 0.016 and 0.032, and the third ends the flash.
    if (flashElapsed > flashDuration)
    {
        flashElapsed = flashDuration;
        flashing = false;
        SetColour(baseColour);
    }
}

void EffectAttachment::StoreHealth(Ref<System::Collections::Hashtable> table)
{
    table->set_Item(String::New(Texts::kHealthKey).Get(), BoxValue(health).Get());
}

float EffectAttachment::GetHealth() { return health; }

void EffectAttachment::SetHealth(float value) { health = value; }

bool EffectAttachment::WasHit() { return wasHit; }

void EffectAttachment::SetWasHit(bool value) { wasHit = value; }

// 12.9 is stored as 12, and -12.9 as -12.
void EffectAttachment::SetAttack(float value) { attack = ToInt32(value); }

int32_t EffectAttachment::GetAttack() { return attack; }

bool EffectAttachment::TakeDamage(bool flagA, bool flagB, float amount)
{
    return TakeDamage(flagA, flagB, false, false, amount);
}

bool EffectAttachment::TakeDamage(bool flagA, bool flagB, bool flagC, float amount)
{
    return TakeDamage(flagA, flagB, flagC, false, amount);
}

bool EffectAttachment::TakeDamage(bool flagA, bool flagB, bool flagC, bool flagD, float amount)
{
    // Also covers the -1 given to enemies that left alive: a late hit neither flashes nor reports
    // a kill.
    if (health <= 0)
    {
        LogInDevelopment(get_gameObject()->get_name() + String::New(Texts::kAlreadyDead));
        return false;
    }
    // Shot in the frame it appeared, before its Start: without its parts
    // the kill would stop before the battle hears of it, and the wave would
    // wait for it for good.
    if (!battle)
        FindParts();
    health = health - amount;
    damageTaken = damageTaken + amount;
    // Stays set until ResetDamageTaken, even if a negative amount lowers the sum again. Hits of
    // 300 and 250 make 550, which reaches the default 500.
    if (damageTaken >= damageThreshold)
        thresholdReached = true;
    LogInDevelopment(String::New(Texts::kDamage) + amount + String::New(Texts::kHealthLeft) + health +
                     String::New(Texts::kDamageTaken) + damageTaken);
    // Comes before the death check, so the killing hit flashes and sounds too.
    OnHit();
    if (health <= 0)
    {
        // Clamped before Die and the report, so both see 0: 30 health hit for 50 would otherwise
        // read -20.
        health = 0;
        Die();
        // Die may already have asked for this component's or the object's destruction, but that
        // takes effect only at the end of the frame, so stunned can still be read here.
        Ref<EnemyBase> enemy = GetComponent<EnemyBase>();
        battle->OnEnemyKilled(get_gameObject(), flagA, flagB, flagC, enemy->stunned, flagD);
        if (spawner)
            spawner->HitShotObject(ToInt32(amount));
    }
    return health <= 0;
}

void EffectAttachment::ResetDamageTaken()
{
    damageTaken = 0;
    thresholdReached = false;
}

bool EffectAttachment::IsThresholdReached() { return thresholdReached; }

void EffectAttachment::SetHitForce(float value) { hitForce = value; }

void EffectAttachment::SetHitRadius(float value) { hitRadius = value; }

void EffectAttachment::SetHitPoint(Vector3 value) { hitPoint = value; }

void EffectAttachment::SetHitKind(int32_t value) { hitKind = value; }

void EffectAttachment::OnHit()
{
    // A hit during a running flash starts it over from the beginning.
    flashing = true;
    // The first flash step adds the frame time: it starts from 0.
    flashElapsed = -KeltoEngine::Time::get_deltaTime();
    wasHit = true;
    SetColour(flashColour);
    if (spawner)
        spawner->SetIndicatorFrame(1);
    if (hitSound)
        KeltoEngine::AudioSource::PlayClipAtPoint(hitSound, get_transform()->get_position());
}

void EffectAttachment::SetColour(Color colour)
{
    if (!flashParts)
        return;
    Ref<String> property = String::New(Texts::kMainColour);
    for (int32_t i = 0; i < flashParts->get_Length(); ++i)
    {
        Ref<KeltoEngine::Component> part = flashParts[i];
        if (part)
            FlashMaterialOf(part)->SetColor(property, colour);
    }
}

void EffectAttachment::Die()
{
    if (qualityLevel == 2)
    {
        Ref<KeltoEngine::Animation> animation = GetComponent<KeltoEngine::Animation>();
        if (animation->get_isPlaying())
            animation->Stop();
        if (ragdoll)
        {
            // Detached first: as a child it would be destroyed together with the enemy at the end
            // of this frame.
            ragdoll->get_transform()->set_parent(nullptr);
            // Filled in before CopyPose activates the ragdoll, so the values are in place when its
            // components wake. With kind 0 the impact keeps its own settings.
            if (hitKind > 0 && ragdollImpact)
            {
                ragdollImpact->force = hitForce;
                ragdollImpact->radius = hitRadius;
                ragdollImpact->point = hitPoint;
                ragdollImpact->mode = hitKind;
            }
            CopyPose(get_transform(), ragdoll->get_transform());
            if (spawner)
                spawner->DropWeapon();
        }
        if (spawner)
            spawner->CancelShotObject();
        Destroy(get_gameObject());
    }
    else
    {
        dying = true;
        // The object lives on until the clip ends, but without its enemy behaviour.
        Destroy(GetComponent<EnemyBase>());
        animator->PlayDeath(deathFadeTime);
        if (spawner)
            spawner->CancelShotObject();
    }
    // At level 2 the sound belongs at the ragdoll, which outlives the enemy; without a ragdoll the
    // enemy's own transform serves.
    PlayDeathSound(ragdoll ? ragdoll->get_transform() : get_transform());
}

void EffectAttachment::PlayDeathSound(Ref<Transform> at)
{
    Ref<SoundPlayer> sound = As<SoundPlayer>(GetComponent(String::New(Texts::kSoundPlayerClass)));
    // An enemy without a SoundPlayer dies silently. The player's own settings are passed back to
    // it unchanged.
    if (sound)
        sound->Play(at, 0, sound->priority, sound->category, sound->interruptible, sound->volume);
}

void EffectAttachment::CopyPose(Ref<Transform> source, Ref<Transform> destination)
{
    destination->get_gameObject()->SetActive(true);
    // World pose is written from parent to child; in the other order, moving the parent would
    // carry the placed children away.
    destination->set_position(source->get_position());
    destination->set_rotation(source->get_rotation());
    const int32_t children = destination->get_childCount();
    for (int32_t i = 0; i < children; ++i)
    {
        Ref<Transform> child = destination->GetChild(i);
        // The names in the two hierarchies have to match. A child without a counterpart ends the
        // descent, so the whole branch below it stays as it was.
        if (Ref<Transform> counterpart = source->Find(child->get_name()))
            CopyPose(counterpart, child);
    }
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::EffectAttachment, "Assembly-CSharp", "Game", "EffectAttachment") {}
