#pragma once
// Game.TweenToPoint: hops a freshly cloned object to a point. Once a target
// is set (in the frame of the clone), the start message glides the object to
// the target lifted by one unit while its body rises by height in the first
// half of duration and falls back in the second, an arc. Without a target
// nothing moves.

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Math/Vector3.h"

namespace Game
{
using namespace Aotrun;

class TweenToPoint : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(TweenToPoint, KeltoEngine::ScriptBehaviour)

    // The part that rises and falls.
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, body);
    // World units (3) and seconds (3).
    KELTO_FIELD(public, float, height);
    KELTO_FIELD(public, float, duration);
    KELTO_FIELD(public, KeltoEngine::Vector3, target);
    // Set by SetTarget.
    KELTO_FIELD(public, bool, launched);

    void ctor();
    KELTO_METHOD(public_virtual, void, SetTarget, (KeltoEngine::Vector3 value));
    KELTO_METHOD(public_virtual, void, SetHeight, (float value));
    KELTO_METHOD(public_virtual, void, SetDuration, (float value));
    KELTO_METHOD(public_virtual, void, Start, ());
    // Reached by name.
    KELTO_METHOD(public_virtual, void, DestroySelf, ());
};
} // namespace Game
