#pragma once
// Game.CharacterAnimatorB: the clip layout of sixteen clips: stand 2, move 6, death 10, stun 12, recover 14.

#include "Game/Enemies/CharacterAnimator.h"

namespace Game
{
class CharacterAnimatorB : public CharacterAnimator
{
    KELTO_MANAGED_CLASS(CharacterAnimatorB, CharacterAnimator)

    // The pairs the enemy kinds compare their behaviour steps with: pair0
    // fires the weapon, pair4 re-prepares it.
    static constexpr int32_t pair0 = 0;
    static constexpr int32_t pair4 = 4;

    KELTO_METHOD(public_override, void, InitHoldClips, ());
    KELTO_METHOD(public_override, void, InitLoopClips, ());
    KELTO_METHOD(public_override, void, Awake, ());
};
} // namespace Game
