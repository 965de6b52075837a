#include "Game/Effects/Enemies/EffectAttachment.h"

#include "Game/Battle/BattleController.h"
#include "Game/Core/NotBuilt.h"
#include "Game/Enemies/CharacterAnimator.h"

#include "ScriptingApi/Audio/AudioClip.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
float EffectAttachment::GetHealth() { NotBuilt("EffectAttachment::GetHealth"); }
void EffectAttachment::SetHealth(float) { NotBuilt("EffectAttachment::SetHealth"); }
int32_t EffectAttachment::GetAttack() { NotBuilt("EffectAttachment::GetAttack"); }
void EffectAttachment::ResetDamageTaken() { NotBuilt("EffectAttachment::ResetDamageTaken"); }
bool EffectAttachment::IsThresholdReached() { NotBuilt("EffectAttachment::IsThresholdReached"); }
bool EffectAttachment::TakeDamage(bool, bool, bool, bool, float) { NotBuilt("EffectAttachment::TakeDamage"); }
void EffectAttachment::SetHitForce(float) { NotBuilt("EffectAttachment::SetHitForce"); }
void EffectAttachment::SetHitRadius(float) { NotBuilt("EffectAttachment::SetHitRadius"); }
void EffectAttachment::SetHitPoint(KeltoEngine::Vector3) { NotBuilt("EffectAttachment::SetHitPoint"); }
void EffectAttachment::SetHitKind(int32_t) { NotBuilt("EffectAttachment::SetHitKind"); }
bool EffectAttachment::WasHit() { NotBuilt("EffectAttachment::WasHit"); }
void EffectAttachment::SetWasHit(bool) { NotBuilt("EffectAttachment::SetWasHit"); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::EffectAttachment, "Assembly-CSharp", "Game", "EffectAttachment") {}
