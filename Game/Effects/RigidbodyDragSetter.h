#pragma once
// Game.RigidbodyDragSetter: gives its object's rigid body the configured
// linear drag once, at its first update; SetDrag before that update sets
// the value applied, later it changes nothing. Without a body a development
// build logs an error at start and the first update fails once (it is
// marked applied first, so it does not try again). Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game
{
using namespace Aotrun;

class RigidbodyDragSetter : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(RigidbodyDragSetter, KeltoEngine::ScriptBehaviour)

    KELTO_FIELD(public, float, drag);
    // The first update ran: the drag is applied only once.
    KELTO_FIELD(public, bool, applied);

    KELTO_METHOD(public_virtual, void, SetDrag, (float value));
    KELTO_METHOD(public_virtual, void, Start, ());
    KELTO_METHOD(public_virtual, void, Update, ());
};
} // namespace Game
