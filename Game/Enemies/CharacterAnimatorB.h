#pragma once
// Game.CharacterAnimatorB: the clip layout of sixteen clips: stand 2, move 6, death 10, stun 12, recover 14.

#include "Game/Enemies/CharacterAnimator.h"

namespace Game
{
class CharacterAnimatorB : public CharacterAnimator
{
    KELTO_MANAGED_CLASS(CharacterAnimatorB, CharacterAnimator)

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
    static constexpr int32_t clip10 = 10;
    static constexpr int32_t clip11 = 11;
    static constexpr int32_t clip12 = 12;
    static constexpr int32_t clip13 = 13;
    static constexpr int32_t clip14 = 14;
    static constexpr int32_t clip15 = 15;
    static constexpr int32_t pair0 = 0;
    static constexpr int32_t pair2 = 2;
    static constexpr int32_t pair4 = 4;
    static constexpr int32_t pair6 = 6;
    static constexpr int32_t pair8 = 8;
    static constexpr int32_t pair10 = 10;
    static constexpr int32_t pair12 = 12;
    static constexpr int32_t pair14 = 14;

    KELTO_METHOD(public_override, void, InitHoldClips, ());
    KELTO_METHOD(public_override, void, InitLoopClips, ());
    KELTO_METHOD(public_override, void, Awake, ());
};
} // namespace Game
