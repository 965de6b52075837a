#pragma once
// Game.CharacterAnimator: plays an enemy model's clips on its legacy
// Animation by clip index. Clips come in pairs whose first index is the
// pair's number; a facing pair adds the side (1 while the object's yaw is in
// [0, 180), else 0), the death pair holds two variants chosen at random.
// A layout (CharacterAnimatorA/B/C) fixes the held clips and which pairs move,
// stand, die, are stunned and recover. Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace KeltoScript::Lang
{
class KeltoScriptArray;
}

namespace KeltoEngine
{
class Animation;
class AnimationState;
} // namespace KeltoEngine

namespace Game
{
using namespace Aotrun;

class CharacterAnimator : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(CharacterAnimator, KeltoEngine::ScriptBehaviour)

    // PlayMove stands at or below this speed.
    KELTO_FIELD(public, float, moveSpeedThreshold);
    // The Animation's state names by clip index.
    KELTO_FIELD(public, Ref<KeltoScript::Lang::KeltoScriptArray>, clipNames);
    KELTO_FIELD(public, bool, facingSide);
    KELTO_FIELD(public, bool, facingLocked);
    KELTO_FIELD(public, Ref<Array<int32_t>>, holdClips);
    KELTO_FIELD(public, Ref<Array<int32_t>>, loopClips);
    KELTO_FIELD(public, int32_t, movePair);
    KELTO_FIELD(public, int32_t, standPair);
    KELTO_FIELD(public, int32_t, deathPair);
    KELTO_FIELD(public, int32_t, stunPair);
    KELTO_FIELD(public, int32_t, recoverPair);
    KELTO_FIELD(public, int32_t, lastPair);

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(public, float, crossFadeTime);
        KELTO_FIELD(public, float, shortCrossFadeTime);
        // Every state plays at this speed; clip lengths are divided by it.
        KELTO_FIELD(public, float, animationSpeed);
    };
    KELTO_STATICS(StaticFields)

    void ctor();
    static void cctor();

    KELTO_METHOD(public_virtual, void, InitHoldClips, ());
    KELTO_METHOD(public_virtual, void, InitLoopClips, ());
    KELTO_METHOD(public_virtual, void, Awake, ());
    KELTO_METHOD(public_virtual, void, Start, ());
    KELTO_METHOD(public_virtual, int32_t, GetFacingSide, ());
    KELTO_METHOD(public_virtual, void, SetFacingLocked, (bool locked));
    // Sets lastPair.
    KELTO_METHOD(public_virtual, Ref<System::String>, GetClipName, (int32_t pair));
    KELTO_METHOD(public_virtual, float, GetClipDuration, (int32_t pair));
    KELTO_METHOD(public_virtual, void, SetMovePair, (int32_t pair));
    KELTO_METHOD(public_virtual, void, SetStandPair, (int32_t pair));
    KELTO_METHOD(public_virtual, void, SetDeathPair, (int32_t pair));
    KELTO_METHOD(public_virtual, void, SetStunPair, (int32_t pair));
    KELTO_METHOD(public_virtual, void, SetRecoverPair, (int32_t pair));
    KELTO_METHOD(public_virtual, int32_t, GetStunPair, ());
    KELTO_METHOD(public_virtual, int32_t, GetRecoverPair, ());
    KELTO_METHOD(public_virtual, int32_t, GetLastPair, ());
    KELTO_METHOD(public_virtual, void, PlayDeath, ());
    KELTO_METHOD(public_virtual, void, PlayDeath, (float fade));
    KELTO_METHOD(public_virtual, bool, IsClipRunning, ());
    KELTO_METHOD(public_virtual, bool, IsClipRunning, (float extra));
    // Holds the clip at its first frame until elapsed passes the delay.
    KELTO_METHOD(public_virtual, bool, IsClipRunningAfter, (float elapsed, float delay));
    KELTO_METHOD(public_virtual, bool, IsClipRunningAfter, (float elapsed, float delay, float extra));
    KELTO_METHOD(public_virtual, void, PlayMove, (float speed));

private:
    Ref<KeltoEngine::AnimationState> CurrentState();
    Ref<KeltoEngine::AnimationState> StateOfClip(int32_t index);
    void CrossFadeToDeath(float fade);

    // A death clip was started (PlayDeath): Start must not stop it.
    KELTO_FIELD(private, bool, deathStarted);
};
} // namespace Game
