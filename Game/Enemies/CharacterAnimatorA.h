#pragma once
// Game.CharacterAnimatorA: the clip layout of ten clips: stand 2, move 4, death 8; no stun or recover pair.

#include "Game/Enemies/CharacterAnimator.h"

namespace Game
{
class CharacterAnimatorA : public CharacterAnimator
{
    KELTO_MANAGED_CLASS(CharacterAnimatorA, CharacterAnimator)

    // Clip indices and pair numbers, each equal to its own number.
    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(public, int32_t, clip0);
        KELTO_FIELD(public, int32_t, clip1);
        KELTO_FIELD(public, int32_t, clip2);
        KELTO_FIELD(public, int32_t, clip3);
        KELTO_FIELD(public, int32_t, clip4);
        KELTO_FIELD(public, int32_t, clip5);
        KELTO_FIELD(public, int32_t, clip6);
        KELTO_FIELD(public, int32_t, clip7);
        KELTO_FIELD(public, int32_t, clip8);
        KELTO_FIELD(public, int32_t, clip9);
        KELTO_FIELD(public, int32_t, pair0);
        KELTO_FIELD(public, int32_t, pair2);
        KELTO_FIELD(public, int32_t, pair4);
        KELTO_FIELD(public, int32_t, pair6);
        KELTO_FIELD(public, int32_t, pair8);
    };
    KELTO_STATICS(StaticFields)
    static void cctor();

    KELTO_METHOD(public_override, void, InitHoldClips, ());
    KELTO_METHOD(public_override, void, InitLoopClips, ());
    KELTO_METHOD(public_override, void, Awake, ());
};
} // namespace Game
