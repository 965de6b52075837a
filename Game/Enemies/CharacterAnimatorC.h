#pragma once
// Game.CharacterAnimatorC: the clip layout of sixteen clips: stand 2, move 6, death 10, stun 12, recover 14 (pairs 4 and 6 loop differently from B).

#include "Game/Enemies/CharacterAnimator.h"

namespace Game
{
class CharacterAnimatorC : public CharacterAnimator
{
    KELTO_MANAGED_CLASS(CharacterAnimatorC, CharacterAnimator)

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
        KELTO_FIELD(public, int32_t, clip10);
        KELTO_FIELD(public, int32_t, clip11);
        KELTO_FIELD(public, int32_t, clip12);
        KELTO_FIELD(public, int32_t, clip13);
        KELTO_FIELD(public, int32_t, clip14);
        KELTO_FIELD(public, int32_t, clip15);
        KELTO_FIELD(public, int32_t, pair0);
        KELTO_FIELD(public, int32_t, pair2);
        KELTO_FIELD(public, int32_t, pair4);
        KELTO_FIELD(public, int32_t, pair6);
        KELTO_FIELD(public, int32_t, pair8);
        KELTO_FIELD(public, int32_t, pair10);
        KELTO_FIELD(public, int32_t, pair12);
        KELTO_FIELD(public, int32_t, pair14);
    };
    KELTO_STATICS(StaticFields)
    static void cctor();

    KELTO_METHOD(public_override, void, InitHoldClips, ());
    KELTO_METHOD(public_override, void, InitLoopClips, ());
    KELTO_METHOD(public_override, void, Awake, ());
};
} // namespace Game
