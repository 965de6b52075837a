#pragma once
// Game.CatchZone: the surface where the flying targets nobody hit come
// down in battle mode C. The hierarchy of every body touching it is
// destroyed; a target-layer body's target counts as a miss (a bonus target
// only leaves play). Without a controller it only destroys what lands.
// Main thread only.

#include "Game/Battle/BattleControllerModeC.h"

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace KeltoEngine
{
class Collision;
} // namespace KeltoEngine

namespace Game
{
using namespace Aotrun;

class CatchZone : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(CatchZone, KeltoEngine::ScriptBehaviour)

    KELTO_FIELD(public, Ref<BattleControllerModeC>, controller);

    KELTO_METHOD(public, void, Start, ());
    KELTO_METHOD(public, void, OnCollisionEnter, (Ref<KeltoEngine::Collision> collision));
};
} // namespace Game
