#pragma once
// Game.CharacterAnimatorB: the clip layout of sixteen clips: stand 2, move 6, death 10, stun 12, recover 14.

#include "Game/Enemies/CharacterAnimator.h"

namespace Game
{
class CharacterAnimatorB : public CharacterAnimator
{
    KELTO_MANAGED_CLASS(CharacterAnimatorB, CharacterAnimator)

    KELTO_METHOD(public_override, void, InitHoldClips, ());
    KELTO_METHOD(public_override, void, InitLoopClips, ());
    KELTO_METHOD(public_override, void, Awake, ());
};
} // namespace Game
