#pragma once
// Game.CharacterAnimatorA: the clip layout of ten clips: stand 2, move 4, death 8; no stun or recover pair.

#include "Game/Enemies/CharacterAnimator.h"

namespace Game
{
class CharacterAnimatorA : public CharacterAnimator
{
    KELTO_MANAGED_CLASS(CharacterAnimatorA, CharacterAnimator)

    // Clip indices and pair numbers, each equal to its own number.
    static constexpr int32_t clip0 = 0;
    static constexpr int32_t clip1 = 1;
    static constexpr int32_t clip2 = 2;
    static constexpr int32_t clip3 = 3;
    static constexpr int32_t clip4 = 4;
    static constexpr int32_t clip5 = 5;
    static constexpr int32_t clip6 = 6;
    static constexpr int32_t clip7 = 7;
    static constexpr int32_t clip8 = 8;
    static constexpr int32_t clip9 = 9;
    static constexpr int32_t pair0 = 0;
    static constexpr int32_t pair2 = 2;
    static constexpr int32_t pair4 = 4;
    static constexpr int32_t pair6 = 6;
    static constexpr int32_t pair8 = 8;

    KELTO_METHOD(public_override, void, InitHoldClips, ());
    KELTO_METHOD(public_override, void, InitLoopClips, ());
    KELTO_METHOD(public_override, void, Awake, ());
};
} // namespace Game
