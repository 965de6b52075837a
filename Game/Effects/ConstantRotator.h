#pragma once
// Game.ConstantRotator: turns its object about its own axes at
// degreesPerSecond times speed, in scaled time (still at time scale 0).
// Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Math/Vector3.h"

namespace Game
{
using namespace Aotrun;

class ConstantRotator : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(ConstantRotator, KeltoEngine::ScriptBehaviour)

    KELTO_FIELD(public, float, speed);
    KELTO_FIELD(public, KeltoEngine::Vector3, degreesPerSecond);

    void ctor();

private:
    void Update();
};
} // namespace Game
