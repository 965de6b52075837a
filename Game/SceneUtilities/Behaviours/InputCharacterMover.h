#pragma once
// Game.InputCharacterMover: walks and jumps the character controller of its
// object from the input axes "Horizontal" and "Vertical" (in the object's
// own axes) and the button "Jump", with a gravity of its own. Input is read
// only on frames that start on the ground; in the air the horizontal
// velocity stays as the last grounded frame left it. A fresh mover starts
// airborne and falls until a move reports ground below.
//
// Without a character controller every frame raises NullReferenceException
// and nothing moves. Thread: main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Math/Vector3.h"

namespace Game
{
using namespace Aotrun;

class InputCharacterMover : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(InputCharacterMover, KeltoEngine::ScriptBehaviour)

    // Units per second (default 6).
    KELTO_FIELD(public, float, walkSpeed);
    // Upward speed a jump gives, units per second (default 8).
    KELTO_FIELD(public, float, jumpVelocity);
    // Units per second squared (default 20).
    KELTO_FIELD(public, float, fallAcceleration);
    // World-space velocity kept between frames.
    KELTO_FIELD(public, KeltoEngine::Vector3, velocity);
    // The last move touched ground below.
    KELTO_FIELD(public, bool, onGround);

    static constexpr const char* kHorizontalAxis = "Horizontal";
    static constexpr const char* kVerticalAxis = "Vertical";
    static constexpr const char* kJumpButton = "Jump";

    void ctor();

private:
    void Update();
};
} // namespace Game
