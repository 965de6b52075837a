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

// The impact effects' surface tags 1 to 9 (index 0 unused). Tag 4 is the
// targets' own tag, matched on their root; the flying attack objects know
// tags 1 to 5.
inline constexpr const char* kSurfaceTags[10] = {"",     "Wood", "Metal", "Stone", "Enemy",
                                                 "Water", "Sand", "Glass", "Brick", "Dirt"};
// Hits on this layer pass through untouched.
inline constexpr const char* kShotThroughLayer = "ShotThrough";
// Solid layers 2 and 3 (solid layer 1 is the drop layer): a hit there
// counts and stops most shots.
inline constexpr const char* kSolidLayer = "Solid";
inline constexpr const char* kCoverLayer = "Cover";
// Hits on this layer note the collider's tag; the next marked surface gets
// one extra mark per noted tag, named with this layer's name.
inline constexpr const char* kSplashLayer = "Splash";
// The part of a target whose hits count double.
inline constexpr const char* kWeakSpotName = "WeakSpot";
// The effects' sound component, looked up by name.
inline constexpr const char* kEffectSoundClass = "RandomClipPlayer";
inline constexpr const char* kMarkClass = "ProceduralMark";
// The projectiles the equipped weapons swap in: folder, then name.
inline constexpr const char* kProjectileFolder = "Weapons/Projectiles/";
inline constexpr const char* kLobbedProjectileA = "Grenade";
inline constexpr const char* kLobbedProjectileB = "Sticky Grenade";
inline constexpr const char* kDirectProjectile = "Rocket";
} // namespace Game::HitsLiterals
