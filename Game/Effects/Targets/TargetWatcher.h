#pragma once
// Game.TargetWatcher: marks its object as a knock-down target of battle mode
// B. A target that has fallen to minHeight was knocked down: it is reported
// to the mode's controller as hit. One still standing after lifetime seconds
// of scaled time was not: it is reported as missed, since only what a shot
// sets moving may score. Either way (unless it is on the excluded layer, or
// a catcher counted it already) its object is destroyed. Without a
// controller it only removes itself.
// Main thread only.

#include "Game/Battle/BattleControllerModeB.h"

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace KeltoEngine
{
class Transform;
} // namespace KeltoEngine

namespace Game
{
using namespace Aotrun;

class TargetWatcher : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(TargetWatcher, KeltoEngine::ScriptBehaviour)

    // World height at or below which the target has fallen (-8).
    KELTO_FIELD(public, float, minHeight);
    // Set once the target has been reported (by a catcher or by this).
    KELTO_FIELD(public, bool, counted);
    // Seconds after which a target still up is reported as missed (20).
    KELTO_FIELD(public, float, lifetime);
    KELTO_FIELD(public, float, age);
    KELTO_FIELD(public, Ref<KeltoEngine::Transform>, ownTransform);
    KELTO_FIELD(public, Ref<BattleControllerModeB>, controller);

    void ctor();
    KELTO_METHOD(public_virtual, void, Start, ());
    KELTO_METHOD(public_virtual, void, SetCounted, (bool value));
    KELTO_METHOD(public_virtual, bool, IsCounted, ());
    KELTO_METHOD(public_virtual, void, Update, ());
};
} // namespace Game
