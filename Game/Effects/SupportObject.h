#pragma once
// Game.SupportObject: the script of the support object a support drop (or
// the player's special weapon) brings into the battle: the object falls in
// on its rigid body; the script only keeps the amount it was handed (0 until
// set). Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game
{
using namespace Aotrun;

class SupportObject : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(SupportObject, KeltoEngine::ScriptBehaviour)

    KELTO_FIELD(public, float, amount);

    KELTO_METHOD(public_virtual, void, SetAmount, (float value));
};
} // namespace Game
