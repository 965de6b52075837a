#pragma once
// Game.CharacterAnimatorA: the clip layout of ten clips: stand 2, move 4, death 8; no stun or recover pair.

#include "Game/Enemies/CharacterAnimator.h"

namespace Game
{
class CharacterAnimatorA : public CharacterAnimator
{
    KELTO_MANAGED_CLASS(CharacterAnimatorA, CharacterAnimator)

    KELTO_METHOD(public_override, void, InitHoldClips, ());
    KELTO_METHOD(public_override, void, InitLoopClips, ());
    KELTO_METHOD(public_override, void, Awake, ());
};
} // namespace Game
