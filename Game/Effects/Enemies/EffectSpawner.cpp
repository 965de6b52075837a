#include "Game/Effects/Enemies/EffectSpawner.h"

#include "Game/Battle/BattleController.h"
#include "Game/Core/NotBuilt.h"
#include "Game/Effects/Audio/PresetSoundPlayer.h"
#include "Game/Effects/Enemies/EffectAttachment.h"

#include "ScriptingApi/Audio/AudioSource.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void EffectSpawner::ctor()
{
    launchValue1 = 3.0f;
    launchValue2 = 3.0f;
    ejectionForce = KeltoEngine::Vector3(-50.0f, 100.0f, -25.0f);
    muzzleFlashScale = 1.0f;
    muzzleFlashDuration = 0.03f;
    pulseDuration = 10.0f;
    frameDuration = 3.0f;
    modelScale = 1.0f;
}

bool EffectSpawner::Equip() { NotBuilt("EffectSpawner::Equip"); }
bool EffectSpawner::Equip(bool, bool) { NotBuilt("EffectSpawner::Equip"); }
void EffectSpawner::DetachPart() { NotBuilt("EffectSpawner::DetachPart"); }
void EffectSpawner::SetWeaponMode(int32_t) { NotBuilt("EffectSpawner::SetWeaponMode"); }
int32_t EffectSpawner::GetWeaponMode() { NotBuilt("EffectSpawner::GetWeaponMode"); }
void EffectSpawner::CancelShotObject() { NotBuilt("EffectSpawner::CancelShotObject"); }
void EffectSpawner::Attack(int32_t) { NotBuilt("EffectSpawner::Attack"); }
void EffectSpawner::SetHand(int32_t) { NotBuilt("EffectSpawner::SetHand"); }
void EffectSpawner::SetTarget(Ref<KeltoEngine::Transform>) { NotBuilt("EffectSpawner::SetTarget"); }
void EffectSpawner::PulseIndicator(float) { NotBuilt("EffectSpawner::PulseIndicator"); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::EffectSpawner, "Assembly-CSharp", "Game", "EffectSpawner") {}
