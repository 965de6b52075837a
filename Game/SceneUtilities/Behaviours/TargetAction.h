#pragma once
// Game.TargetAction: makes something happen to a subject object when its
// message arrives: broadcast a message, swap the object for a clone of
// another, switch it on or off, enable a behaviour or play its animation.
// usesLeft falls by one on every message; the action runs on the message
// that brings it to exactly 0 (so once), or on every message with
// everyTime. Its fields come from scene data.
//
// The subject: a game object or a behaviour (then its game object); unset
// or destroyed means the component's own game object. Any other kind of
// object (a transform, a renderer) has no game-object view: the kinds that
// need one raise NullReferenceException after the counter fell.
//
// Thread: main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game
{
using namespace Aotrun;

KELTO_ENUM(TargetActionKind, int32_t, BroadcastToSubject = 0, SwapForClone = 1, SetSubjectActive = 2,
           EnableSubjectBehaviour = 3, PlaySubjectAnimation = 4, ClearSubjectActive = 5)

class TargetAction : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(TargetAction, KeltoEngine::ScriptBehaviour)

    // Default SetSubjectActive; a value outside the enumeration does nothing.
    KELTO_FIELD(public, TargetActionKind, kind);
    KELTO_FIELD(public, Ref<KeltoEngine::Object>, subject);
    // What SwapForClone clones; unset: SwapForClone does nothing.
    KELTO_FIELD(public, Ref<KeltoEngine::Object>, cloneSource);
    // Default 1; keeps falling below 0 on later messages.
    KELTO_FIELD(public, int32_t, usesLeft);
    KELTO_FIELD(public, bool, everyTime);

    // What BroadcastToSubject sends to the subject and its descendants.
    static constexpr const char* ActionBroadcastMessage = "OnTargetAction";

    void ctor();

    // One message's worth: the counter, then the action when it is due.
    KELTO_METHOD(public, void, Perform, ());
    // The message "OnSignal" (its argument is ignored): Perform.
    KELTO_METHOD(public, void, OnSignal, (Ref<System::Object> argument));
};
} // namespace Game

KELTO_VALUE_TYPE(Game::TargetActionKind)
