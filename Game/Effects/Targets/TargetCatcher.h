#pragma once
// Game.TargetCatcher: removes whatever touches it in battle mode B. A
// touching joint cluster breaks apart at once (its bodies stay as loose
// pieces); a touching target (a root with a TargetWatcher) is reported once
// to the mode's controller, as hit in mode 1 and as missed otherwise, and
// destroyed destroyDelay seconds later; anything else, or anything while no
// controller exists, is destroyed at once. Objects on the excluded layer are
// counted but never reported. Main thread only.

#include "Game/Battle/BattleControllerModeB.h"

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace KeltoEngine
{
class Collision;
} // namespace KeltoEngine

namespace Game
{
using namespace Aotrun;

class TargetCatcher : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(TargetCatcher, KeltoEngine::ScriptBehaviour)

    // 1: caught targets are hits; any other value: misses.
    KELTO_FIELD(public, int32_t, mode);
    // Seconds a caught target lingers before its hierarchy goes (3).
    KELTO_FIELD(public, float, destroyDelay);
    KELTO_FIELD(public, Ref<BattleControllerModeB>, controller);

    static constexpr int32_t kHitMode = 1;

    void ctor();
    KELTO_METHOD(public_virtual, void, Start, ());
    KELTO_METHOD(public_virtual, void, OnCollisionEnter, (Ref<KeltoEngine::Collision> collision));
};
} // namespace Game
