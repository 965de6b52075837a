// ImpactEffects' per-slot shot effects: built once from the equipped
// weapons' prefabs as children of the player object, then moved to each
// shot's point and fired, never cloned per shot.
#include "Game/Battle/Hits/ImpactEffects.h"

#include "Game/State/GameState.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Math/Quaternion.h"
#include "ScriptingApi/Rendering/ParticleEmitter.h"

namespace Game
{
using namespace KeltoEngine;

namespace
{
Ref<GameObject> CloneUnder(const Ref<GameObject>& prefab, const Ref<Transform>& parent)
{
    Ref<GameObject> clone = Cast<GameObject>(Object::Instantiate(prefab, parent->get_position(), Quaternion::get_identity()));
    clone->get_transform()->set_parent(parent);
    return clone;
}

// Moves the slot's effect to point plus the weapon's offset and fires its
// active emitters once; an empty entry or a slot outside the set does
// nothing.
void FireEffect(const Ref<Array<GameObject>>& effects, int32_t slot, Vector3 point, bool secondary)
{
    if (!effects || slot < 0 || slot >= effects->get_Length())
        return;
    Ref<GameObject> effect = effects[slot];
    if (!effect)
        return;
    const Vector3 offset =
        secondary ? GameState::GetEquippedEffectBOffset(slot) : GameState::GetEquippedEffectAOffset(slot);
    effect->get_transform()->set_position(point + offset);
    for (Ref<ParticleEmitter> emitter : *effect->FindComponentsInChildren<ParticleEmitter>(false))
        if (emitter)
            emitter->Emit();
}
} // namespace

void ImpactEffects::BuildMuzzleEffects()
{
    Ref<Transform> own = get_transform();
    for (int32_t i = 0; muzzleEffects && i < muzzleEffects->get_Length(); ++i)
        if (Ref<GameObject> prefab = GameState::LoadEquippedEffectA(i))
            muzzleEffects[i] = CloneUnder(prefab, own);
    const int32_t secondaryCount = secondaryShotEffects ? secondaryShotEffects->get_Length() : 0;
    secondaryHasEmitters = Array<bool>::New(secondaryCount);
    for (int32_t i = 0; i < secondaryCount; ++i)
    {
        secondaryHasEmitters[i] = false;
        if (Ref<GameObject> prefab = GameState::LoadEquippedEffectB(i))
        {
            Ref<GameObject> clone = CloneUnder(prefab, own);
            secondaryShotEffects[i] = clone;
            secondaryHasEmitters[i] = clone->FindComponentsInChildren<ParticleEmitter>(false)->get_Length() > 0;
        }
    }
}

void ImpactEffects::FireMuzzleEffect(int32_t slot, Vector3 point) { FireEffect(muzzleEffects, slot, point, false); }

void ImpactEffects::FireSecondaryShotEffect(int32_t slot, Vector3 point)
{
    FireEffect(secondaryShotEffects, slot, point, true);
}
} // namespace Game
