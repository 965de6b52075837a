#pragma once
// Game.ConstantVelocityMover: Launch sends the object's rigid body along its
// right axis at speed (a negative speed the other way) and Step, in the
// fixed update, holds it: below the speed along world x the launch vector is
// added as an acceleration, at or past it the body is set back to the launch
// velocity. Stop leaves the body to gravity, drag and collisions. Needs a
// rigid body on its object. Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Math/Vector3.h"

namespace Game
{
using namespace Aotrun;

class ConstantVelocityMover : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(ConstantVelocityMover, KeltoEngine::ScriptBehaviour)

    // Units per second; the sign gives the direction along the right axis.
    KELTO_FIELD(public, float, speed);
    KELTO_FIELD(public, bool, active);
    // The right axis at launch times speed.
    KELTO_FIELD(public, KeltoEngine::Vector3, velocity);

    KELTO_METHOD(public_virtual, void, Launch, (float newSpeed));
    KELTO_METHOD(public_virtual, void, Stop, ());
    KELTO_METHOD(public_virtual, void, Step, ());

private:
    void FixedUpdate();
};
} // namespace Game
