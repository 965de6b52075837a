#pragma once
// Game.CharacterAnimatorC: the clip layout of sixteen clips: stand 2, move 6, death 10, stun 12, recover 14 (pairs 4 and 6 loop differently from B).

#include "Game/Enemies/CharacterAnimator.h"

namespace Game
{
class CharacterAnimatorC : public CharacterAnimator
{
    KELTO_MANAGED_CLASS(CharacterAnimatorC, CharacterAnimator)

    KELTO_METHOD(public_override, void, InitHoldClips, ());
    KELTO_METHOD(public_override, void, InitLoopClips, ());
    KELTO_METHOD(public_override, void, Awake, ());
};
} // namespace Game
