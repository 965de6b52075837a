#pragma once
// Texts the hit scripts share with each other and with their scenes (the
// manifest lists the tags and layers).

#include "Game/Enemies/EnemiesLiterals.h"

#include "Platform/Aotrun/Managed.h"

namespace Game::HitsLiterals
{
using namespace Aotrun;

// The player's object (explosions and projectiles look up the battle
// controller on it).
inline Ref<System::String> PlayerTag() { return EnemyLiterals::PlayerTag(); }
// Targets with this tag take damage; others on the target layers are only
// pushed.
inline Ref<System::String> DamageableTag() { return "Enemy"_s; }
// Target layer 1 counts for the player, target layer 2 does not; the
// reactive layer holds objects with a HitReceiver; solid layer 1 holds the
// drops.
inline Ref<System::String> TargetLayer() { return "Enemy"_s; }
inline Ref<System::String> BystanderLayer() { return "Bystander"_s; }
inline Ref<System::String> ReactiveLayer() { return "Reactive"_s; }
inline Ref<System::String> DropLayer() { return "Drop"_s; }
// The class names the hit scripts look components up by.
inline Ref<System::String> DropSoundClass() { return "PresetSoundPlayer"_s; }
inline Ref<System::String> ProjectorClass() { return "DecalProjector"_s; }
inline Ref<System::String> TweenClass() { return "Tweener"_s; }
inline Ref<System::String> BodyClass() { return "Rigidbody"_s; }
// What an exploding projectile tells the objects in its blast: every one,
// each and its children (with the player tag), those with the special tag;
// and what it tells itself.
inline Ref<System::String> BlastHitMessage() { return "OnBlastHit"_s; }
inline Ref<System::String> BlastReachedMessage() { return "OnBlastReached"_s; }
inline Ref<System::String> SpecialHitMessage() { return "OnSpecialBlastHit"_s; }
inline Ref<System::String> ExplodedMessage() { return "OnProjectileExploded"_s; }
// Objects with the exempt tag stay kinematic in a projectile's blast;
// those with the special tag get the special message.
inline Ref<System::String> ExemptTag() { return "Anchored"_s; }
inline Ref<System::String> SpecialTag() { return "Special"_s; }
// The layer whose bodies a projectile's blast never releases.
constexpr int32_t kKeptKinematicLayer = 13;
} // namespace Game::HitsLiterals
