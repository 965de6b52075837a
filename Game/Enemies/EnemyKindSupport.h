#pragma once
// What the walking fighter kinds (A, C, D) do alike on top of EnemyBase:
// their companions found by class name, the lift off a spawn below the
// ground, leaving the battle alive, the stun clips, readying the weapon
// effect and holding a step's clip at its first frame. Main thread only.

#include "Platform/Aotrun/Managed.h"

namespace Game
{
class EffectAttachment;
class EffectSpawner;
class EnemyBase;
} // namespace Game

namespace Game::EnemyKindSupport
{
using namespace Aotrun;

// The companions of the enemy's object, or null.
Ref<EffectSpawner> FindSpawner(EnemyBase& enemy);
Ref<EffectAttachment> FindHealth(EnemyBase& enemy);
// An enemy placed below height 0 stands at height 1.
void LiftAboveGround(EnemyBase& enemy);
// Health -1, the controller told, the object gone; an enemy already counted
// only logs (every frame it stays).
void LeaveBattle(EnemyBase& enemy, const Ref<EffectAttachment>& health);
// The recover clip once, when less than a second of stun is left.
void PlayRecoverNearStunEnd(EnemyBase& enemy);
// After the kind took the stun over: every new hit restarts the stun clip.
void PlayPendingStunClip(EnemyBase& enemy);
// The stun ended this frame: the saved state and clip come back.
void RestoreAfterStun(EnemyBase& enemy, int32_t& state);
// Hand, the effect prepared, the player as its target. byMode: mode 4
// prepares with its refresh of the named points.
void ReadyWeapon(EnemyBase& enemy, EffectSpawner& spawner, bool byMode);
void PrepareWeapon(EffectSpawner& spawner, bool byMode);
// Holds the step's clip at its first frame while stepTimer is within its
// hold time; true when it did (the frame ends).
bool HoldAtFirstFrame(EnemyBase& enemy, const Ref<Array<float>>& step, float stepTimer);
// Starts the step's clip: a queued copy of it (so a repeated clip
// restarts), or a cross-fade of fade seconds (< 0: the engine's default).
void StartStepClip(EnemyBase& enemy, int32_t pair, float fade, bool queued);
// Fire variant of an effect mode: 0 for mode 2, else 1.
int32_t FireVariant(float mode);
} // namespace Game::EnemyKindSupport
