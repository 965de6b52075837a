/*
 * Makes an enemy's weapon, seats it in a hand and fires it by weaponMode, with small timers for
 * the visuals around it. Equip clones the weapon through EquipInHand and then caches the named
 * points on it that firing needs; Attack chooses the throw, gun or accessory path, and the throw
 * and accessory paths share Launch. partState ties the steps together: it records a detached part
 * in mode 0 and a loaded accessory in mode 4, and a newly made weapon clears it. Start has to run
 * before a launch reads damage from owner. Update hides the muzzle flash, and LateUpdate brings
 * the indicator back to rest.
 */
#include "Game/Effects/Enemies/EffectSpawner.h"

#include "Game/Battle/BattleController.h"
#include "Game/Battle/Hits/EffectCapList.h"
#include "Game/Battle/Hits/StickyProjectile.h"
#include "Game/Battle/Hits/TweenToPoint.h"
#include "Game/Core/DevelopmentLog.h"
#include "Game/Effects/Audio/PresetSoundPlayer.h"
#include "Game/Effects/Enemies/EffectAttachment.h"
#include "Game/Effects/Enemies/EnemyEffectTexts.h"
#include "Game/Enemies/DestructibleAnimated.h"
#include "Game/Enemies/EnemiesLiterals.h"
#include "Game/SceneUtilities/Behaviours/GameplayUtil.h"

#include "ScriptingApi/Audio/AudioSource.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Physics/Rigidbody.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Rendering/Renderer.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::GameObject;
using KeltoEngine::Transform;
using KeltoEngine::Vector3;
using System::String;
namespace Texts = EnemyEffectTexts;

namespace
{
// The first transform of root's object or its active descendants named
// name, in the engine's search order; null when none is.
Ref<Transform> FindWeaponChild(const Ref<GameObject>& root, const Ref<String>& name)
{
    Ref<Array<KeltoEngine::Component>> transforms = root->FindComponentsInChildren(TypeObjectOf<Transform>());
    for (int32_t i = 0; i < transforms->get_Length(); ++i)
    {
        Ref<Transform> candidate = Cast<Transform>(transforms[i]);
        if (candidate->get_name() == name)
            return candidate;
    }
    return nullptr;
}

// Re-parents to the scene root and destroys at the end of the frame.
void DiscardFreed(const Ref<Transform>& transform)
{
    // The object lives on until the frame ends, so unparenting takes it out of the weapon's
    // hierarchy at once and a later FindWeaponChild in the same frame no longer meets it.
    transform->set_parent(nullptr);
    KeltoEngine::Object::Destroy(transform->get_gameObject());
}

// The ejection push around base: x is base.x plus or minus an integer of
// [0, 80), y base.y plus one of [-80, 80), drawn in that order.
Vector3 EjectionPush(Vector3 base, bool negateBaseX)
{
    // Two separate statements fix the order of the draws; as arguments of one call their order
    // would be left to the compiler.
    const int32_t r1 = GameplayUtil::RandomRangeInt(0, 80);
    const int32_t r2 = GameplayUtil::RandomRangeInt(-80, 80);
    // With base (-50, 100, -25) the negated form gives x from 50 to 129 and the plain form -50 to
    // 29; y runs from 20 to 179 in both.
    const float x = negateBaseX ? static_cast<float>(r1) - base.x : base.x + static_cast<float>(r1);
    return Vector3(x, base.y + static_cast<float>(r2), base.z);
}
} // namespace

void EffectSpawner::ctor()
{
    launchValue1 = 3.0f;
    launchValue2 = 3.0f;
    ejectionForce = Vector3(-50.0f, 100.0f, -25.0f);
    muzzleFlashScale = 1.0f;
    muzzleFlashDuration = 0.03f;
    pulseDuration = 10.0f;
    frameDuration = 3.0f;
    modelScale = 1.0f;
}

void EffectSpawner::Seat(const Ref<Transform>& object, const Ref<Transform>& parent)
{
    object->set_parent(parent);
    object->set_rotation(parent->get_rotation());
    object->set_localPosition(Vector3(0, 0, 0));
    // The factor multiplies the scale the object already has, so a prefab's own proportions
    // survive: (1, 2, 1) with modelScale 2 becomes (2, 4, 2).
    if (modelScale != 1.0f)
        object->set_localScale(object->get_localScale() * modelScale);
}

bool EffectSpawner::Equip() { return Equip(false, false); }

// The result tells only whether the hand step ran and succeeded. Equip(false, true) on a held
// weapon skips that step, still refreshes the points or the accessory, and returns false.
bool EffectSpawner::Equip(bool reseat, bool refreshPoints)
{
    if (weaponMode == 0)
    {
        reseat = true;
        refreshPoints = true;
    }
    // Mode 0 never leaves here, because both flags were just forced on.
    if (weapon && !reseat && !refreshPoints)
        return true;
    bool result = false;
    if (!weapon || reseat)
        result = useHandA ? EquipInHandA() : EquipInHandB();
    if (!result && !refreshPoints)
        return result;
    // Gun points are searched only while one of them is missing, even with refreshPoints set; the
    // accessory mount of mode 4 is looked up again on each refresh.
    if (weaponMode >= 1 && weaponMode <= 3)
    {
        if (!ejectionPoint || !muzzlePoint)
            FindGunPoints();
    }
    else if (weaponMode == 4)
    {
        if (!accessoryMount || refreshPoints)
            accessoryMount = FindWeaponChild(weapon, String::New(Texts::kMuzzleName));
        AttachAccessory();
    }
    return result;
}

// Fills only the empty fields, and the first match of a name wins. A name the model lacks leaves
// its field null, and EjectPart or ShowMuzzleFlash then skips its work.
void EffectSpawner::FindGunPoints()
{
    Ref<String> ejectionName = String::New(Texts::kEjectionPointName);
    Ref<String> muzzleName = String::New(Texts::kMuzzleName);
    Ref<Array<KeltoEngine::Component>> transforms = weapon->FindComponentsInChildren(TypeObjectOf<Transform>());
    for (int32_t i = 0; i < transforms->get_Length(); ++i)
    {
        Ref<Transform> candidate = Cast<Transform>(transforms[i]);
        // A point that still exists stays: it is on the weapon in the hand.
        if (candidate->get_name() == ejectionName)
        {
            if (!ejectionPoint)
                ejectionPoint = candidate;
        }
        else if (candidate->get_name() == muzzleName && !muzzlePoint)
            muzzlePoint = candidate;
        if (ejectionPoint && muzzlePoint)
            return;
    }
}

// In mode 4 partState means loaded, so a second call adds no second accessory. FireAccessory
// clears the flag and discards the accessory, which lets a later Equip load again.
void EffectSpawner::AttachAccessory()
{
    if (accessory || partState || !accessoryMount || !accessoryPrefab)
        return;
    accessory = Cast<GameObject>(Instantiate(Ref<KeltoEngine::Object>(accessoryPrefab)));
    Seat(accessory->get_transform(), accessoryMount);
    partState = true;
}

// belongsThere says that useHandA already selects this hand. Equip always calls the selected hand,
// so through it a held weapon stays where it is; only a direct EquipInHandA or EquipInHandB call
// for the other hand moves it.
bool EffectSpawner::EquipInHand(const Ref<Transform>& hand, const Ref<GameObject>& prefab, bool belongsThere)
{
    if (weapon)
    {
        // Moving an existing weapon scales it by modelScale once more.
        if (!belongsThere && hand)
            Seat(weapon->get_transform(), hand);
        // A held weapon counts as equipped even when hand is null and nothing was moved.
        return true;
    }
    if (!hand || !prefab)
        return false;
    weapon = Cast<GameObject>(Instantiate(Ref<KeltoEngine::Object>(prefab)));
    Seat(weapon->get_transform(), hand);
    // The new model still has its part and carries no accessory yet, so DetachPart and
    // AttachAccessory start afresh.
    partState = false;
    return true;
}

bool EffectSpawner::EquipInHandA() { return EquipInHand(handA, weaponPrefabA, useHandA); }

bool EffectSpawner::EquipInHandB() { return EquipInHand(handB, weaponPrefabB, !useHandA); }

bool EffectSpawner::DestroyWeapon()
{
    if (!weapon)
        return false;
    // The weapon field is not cleared here or elsewhere in this class, so Equip makes a new weapon
    // only once the reference to the destroyed one tests as null.
    DiscardFreed(weapon->get_transform());
    return true;
}

bool EffectSpawner::DestroyAccessory()
{
    if (!accessory)
        return false;
    DiscardFreed(accessory->get_transform());
    return true;
}

void EffectSpawner::SetIndicatorScale(float scale)
{
    if (!indicator)
        return;
    // A scale above the base restarts the pulse timer, so LateUpdate will undo it after
    // pulseDuration. The strict comparison matters: restoring the base scale itself must not start
    // another pulse.
    if (scale > indicatorBaseScale)
        pulseElapsed = 0;
    indicator->get_transform()->set_localScale(Vector3(scale, scale, scale));
}

void EffectSpawner::PulseIndicator(float duration)
{
    // The duration is kept, so a later direct SetIndicatorScale above the base lasts just as long.
    pulseDuration = duration;
    pulseElapsed = 0;
    if (indicator)
        SetIndicatorScale(indicatorBaseScale * 1.5f);
}

void EffectSpawner::SetIndicatorFrame(int32_t frame)
{
    if (frameDuration == 0 || !indicator || frame < 0)
        return;
    // Each frame is half the texture wide: frame 0 gives offset 0 and frame 1 gives 0.5.
    indicator->GetComponent<KeltoEngine::Renderer>()->get_material()->SetTextureOffset(
        String::New(Texts::kMainTexture), KeltoEngine::Vector2(static_cast<float>(frame) * 0.5f, 0));
    // Only a frame above 0 starts the countdown, so the return to frame 0 in LateUpdate does not
    // set it off again.
    if (frame > 0)
        frameElapsed = 0;
}

void EffectSpawner::DetachPart()
{
    if (weaponMode != 0 || !weapon)
        return;
    // After one detachment the child is gone from the weapon, so a repeated call finds nothing and
    // returns.
    Ref<Transform> child = FindWeaponChild(weapon, partPrefab->get_name());
    if (!child)
        return;
    Ref<GameObject> clone = Instantiate(partPrefab, child->get_position(), child->get_rotation());
    Ref<Transform> placed = clone->get_transform();
    Ref<Transform> weaponTransform = weapon->get_transform();
    // The clone goes under the weapon first so that the child's local scale is applied relative to
    // the weapon. It is freed only after that, and it takes the weapon's rotation, not the
    // child's.
    placed->set_parent(weaponTransform);
    placed->set_rotation(weaponTransform->get_rotation());
    placed->set_localScale(child->get_localScale());
    placed->set_parent(nullptr);
    DiscardFreed(child);
    partState = true;
    if (clone)
        EffectCapList::Add(clone);
}

void EffectSpawner::EjectObject(Ref<GameObject> prefab)
{
    if (!objectEjectionPoint)
        return;
    Ref<GameObject> clone = Instantiate(prefab, objectEjectionPoint->get_position(), objectEjectionPoint->get_rotation());
    clone->get_transform()->set_parent(objectEjectionPoint);
    LogInDevelopment(String::New(Texts::kEjectedObject) + clone);
    clone->get_transform()->set_parent(nullptr);
    // The x of ejectionForce is used as it stands here, while EjectPart negates it, so with the
    // default force the two mostly push to opposite sides.
    clone->GetComponent<KeltoEngine::Rigidbody>()->AddForce(EjectionPush(ejectionForce, false));
}

void EffectSpawner::EjectPart()
{
    // Without an ejection point there is no part to push.
    if (!ejectionPoint)
        return;
    Ref<GameObject> clone = Instantiate(partPrefab, ejectionPoint->get_position(), ejectionPoint->get_rotation());
    Ref<Transform> placed = clone->get_transform();
    placed->set_parent(ejectionPoint);
    placed->set_rotation(ejectionPoint->get_rotation());
    placed->set_parent(nullptr);
    Ref<KeltoEngine::Rigidbody> body = clone->GetComponent<KeltoEngine::Rigidbody>();
    body->AddForce(EjectionPush(ejectionForce, true));
    body->AddRelativeTorque(0, 100, 0);
    if (clone)
        EffectCapList::Add(clone);
}

void EffectSpawner::ShowMuzzleFlash()
{
    if (!muzzlePoint)
        return;
    // Scaling happens only when the flash is created; repeating it on the re-used object would
    // enlarge it with each shot.
    if (!muzzleFlash)
    {
        muzzleFlash = Instantiate(muzzleFlashPrefab, muzzlePoint->get_position(), muzzlePoint->get_rotation());
        Ref<Transform> flash = muzzleFlash->get_transform();
        flash->set_localScale(flash->get_localScale() * muzzleFlashScale * modelScale);
    }
    muzzleFlash->SetActive(true);
    muzzleFlash->get_transform()->set_parent(muzzlePoint);
    // Each shot turns the flash by another 45 degrees so that successive ones differ; 315 plus 45
    // reaches 360 and wraps to 0.
    muzzleFlashRoll = muzzleFlashRoll + 45.0f;
    if (muzzleFlashRoll >= 360.0f)
        muzzleFlashRoll = 0;
    muzzleFlash->get_transform()->set_eulerAngles(Vector3(0, 0, muzzleFlashRoll));
    // Restarts the time that Update counts, so a shot during a visible flash extends it.
    muzzleFlashElapsed = 0;
}

void EffectSpawner::DropWeapon()
{
    if (!weapon || !droppedWeaponPrefab)
        return;
    DiscardFreed(weapon->get_transform());
    Ref<Transform> hand = useHandA ? handA : handB;
    Ref<GameObject> dropped = Instantiate(droppedWeaponPrefab, hand->get_position(), hand->get_rotation());
    // Seating in the hand gives the free weapon the hand's pose and the model scale before it is
    // let go.
    Seat(dropped->get_transform(), hand);
    dropped->get_transform()->set_parent(nullptr);
    if (weaponMode == 0)
    {
        // partState still describes the discarded weapon, so the free copy is made to match: it
        // loses its part if that was detached, or gets an accessory below if one was loaded.
        if (partState)
        {
            if (Ref<Transform> part = FindWeaponChild(dropped, partPrefab->get_name()))
                DiscardFreed(part);
        }
        if (Ref<StickyProjectile> sticky = dropped->FindComponentInChildren<StickyProjectile>())
            sticky->SetDamage(static_cast<float>(owner->GetAttack()));
    }
    else if (weaponMode == 4 && partState)
    {
        if (Ref<Transform> mount = FindWeaponChild(dropped, String::New(Texts::kMuzzleName)))
        {
            accessory = Cast<GameObject>(Instantiate(Ref<KeltoEngine::Object>(accessoryPrefab)));
            Seat(accessory->get_transform(), mount);
        }
    }
}

void EffectSpawner::SetWeaponMode(int32_t mode) { weaponMode = mode; }

int32_t EffectSpawner::GetWeaponMode() { return weaponMode; }

// Needs target to be set. Flight and sticky settings are applied only if the clone has those
// components, so a plain prefab is just placed, scaled and turned to the target.
Ref<GameObject> EffectSpawner::Launch(Ref<GameObject> origin, Ref<GameObject> prefab)
{
    Ref<Transform> from = origin->get_transform();
    Ref<GameObject> clone = Instantiate(prefab, from->get_position(), from->get_rotation());
    if (!clone)
        return clone;
    Ref<Transform> placed = clone->get_transform();
    if (modelScale != 1.0f)
        placed->set_localScale(placed->get_localScale() * modelScale);
    placed->LookAt(target);
    if (Ref<TweenToPoint> flight = clone->GetComponent<TweenToPoint>())
    {
        Vector3 aim = target->get_position();
        // Spreads the aim sideways along x only: a target at x 5 is aimed at between 4.8 and 5.2.
        aim.x = aim.x + GameplayUtil::RandomRange(-0.2f, 0.2f);
        flight->target = aim;
        flight->launched = true;
        flight->height = launchValue1;
        flight->duration = launchValue2;
    }
    if (Ref<StickyProjectile> sticky = clone->FindComponentInChildren<StickyProjectile>())
    {
        // Sticks where it hits, with gravity off until then; its timeout
        // counts as a hit on the player.
        sticky->SetExplodeOnContact(true);
        sticky->SetTweenDriven(true);
        sticky->SetDamage(static_cast<float>(owner->GetAttack()));
        sticky->SetTimeoutHitsPlayer(true);
    }
    return clone;
}

void EffectSpawner::ThrowWeapon()
{
    if (!weapon)
        return;
    // The held weapon supplies the start pose, so the clone is launched before the weapon is
    // discarded.
    Ref<GameObject> thrown = Launch(weapon, droppedWeaponPrefab);
    DestroyWeapon();
    // A weapon whose part was detached flies without it.
    if (partState && partPrefab)
    {
        if (Ref<Transform> part = FindWeaponChild(thrown, partPrefab->get_name()))
            DiscardFreed(part);
    }
}

void EffectSpawner::FireGun()
{
    EjectPart();
    ShowMuzzleFlash();
}

void EffectSpawner::SpawnShotObject(int32_t value)
{
    if (!shotObjectPrefab)
        return;
    // The object is placed this far from the target towards the enemy; without a battle the
    // distance is 0 and it appears at the target's own position.
    const float distance = battle ? battle->GetFactor() : 0.0f;
    Ref<Transform> own = get_transform();
    const Vector3 at = Vector3::StepTowards(target->get_position(), own->get_position(), distance);
    // Replaces the previous reference, so CancelShotObject and HitShotObject reach only the latest
    // shot object.
    shotObject = Instantiate(shotObjectPrefab, at, target->get_rotation());
    shotObject->get_transform()->LookAt(own);
    shotObjectComponent = shotObject->FindComponentInChildren<DestructibleAnimated>();
    if (shotObjectComponent)
    {
        shotObjectComponent->PlayReversed(value);
        shotObjectComponent->SetDamage(owner->GetAttack());
    }
}

void EffectSpawner::CancelShotObject()
{
    if (shotObject && shotObjectComponent)
        shotObjectComponent->Remove();
}

bool EffectSpawner::HitShotObject(int32_t damage)
{
    if (shotObject && shotObjectComponent)
        return shotObjectComponent->ApplyDamage(damage);
    return false;
}

void EffectSpawner::FireAccessory()
{
    // Cleared even when no accessory exists, so that the next Equip with refreshPoints may attach
    // one.
    partState = false;
    if (!accessory)
        return;
    Launch(accessory, accessoryLaunchPrefab);
    DestroyAccessory();
}

// value matters only in modes 2 and 3, where it goes to SpawnShotObject. An unknown mode does
// nothing but still plays the shot sound.
void EffectSpawner::Attack(int32_t value)
{
    switch (weaponMode)
    {
    case 0:
        ThrowWeapon();
        break;
    case 1:
        FireGun();
        break;
    case 2:
    case 3:
        FireGun();
        SpawnShotObject(value);
        break;
    case 4:
        FireAccessory();
        break;
    default:
        break;
    }
    if (weaponMode != 4)
        PlayShotSound();
}

// Only records the choice: a weapon already held does not move, and the next one made or dropped
// uses the new hand.
void EffectSpawner::SetHand(int32_t code) { useHandA = code == 1; }

void EffectSpawner::SetTarget(Ref<Transform> value) { target = value; }

float EffectSpawner::GetOwnerHealth() { return owner ? owner->GetHealth() : 0.0f; }

int32_t EffectSpawner::GetOwnerAttack() { return owner ? owner->GetAttack() : 1; }

void EffectSpawner::PlayShotSound()
{
    if (!shotSound)
        return;
    if (!shotSoundSource)
        shotSoundSource = shotSound->PlayConfigured();
    else
        shotSound->PlayOn(shotSoundSource);
}

void EffectSpawner::Awake()
{
    // An elapsed time equal to its duration means idle, so neither indicator timer runs until
    // something resets it to 0.
    frameElapsed = frameDuration;
    pulseElapsed = pulseDuration;
    if (indicator)
        indicatorBaseScale = indicator->get_transform()->get_localScale().x;
    shotSound = As<PresetSoundPlayer>(GetComponent(String::New(Texts::kPresetSoundPlayerClass)));
}

void EffectSpawner::Start()
{
    owner = As<EffectAttachment>(GetComponent(String::New(Texts::kEffectAttachmentClass)));
    battle = GameObject::FindWithTag(EnemyLiterals::PlayerTag())->FindComponentInChildren<BattleController>();
    get_transform()->set_localScale(Vector3(modelScale, modelScale, modelScale));
}

void EffectSpawner::Update()
{
    if (!muzzleFlash || !muzzleFlash->get_activeSelf())
        return;
    // At 60 frames per second a duration of 0.03 ends on the second update, when about 0.033
    // seconds have passed.
    muzzleFlashElapsed = muzzleFlashElapsed + KeltoEngine::Time::get_deltaTime();
    if (muzzleFlashElapsed >= muzzleFlashDuration)
        muzzleFlash->SetActive(false);
}

void EffectSpawner::LateUpdate()
{
    const float dt = KeltoEngine::Time::get_deltaTime();
    if (frameElapsed < frameDuration)
    {
        frameElapsed = frameElapsed + dt;
        if (frameElapsed >= frameDuration)
        {
            // Parking the counter exactly at the duration makes the reset run once, not in each
            // later frame.
            frameElapsed = frameDuration;
            SetIndicatorFrame(0);
        }
    }
    if (pulseElapsed < pulseDuration)
    {
        pulseElapsed = pulseElapsed + dt;
        if (pulseElapsed >= pulseDuration)
        {
            pulseElapsed = pulseDuration;
            SetIndicatorScale(indicatorBaseScale);
        }
    }
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::EffectSpawner, "Assembly-CSharp", "Game", "EffectSpawner") {}
