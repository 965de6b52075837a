#pragma once
// Game.TimeScaleToggle: flips the global time scale between 0 and 1 every
// interval seconds of real time (tested once a frame: a flip comes at the
// first frame after its due time, and real time running on at scale 0 flips
// it back); any other scale flips to 0. Other scripts switch a target
// behaviour through it. Main thread only.

#include "ScriptingApi/Core/Behaviour.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game
{
using namespace Aotrun;

class TimeScaleToggle : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(TimeScaleToggle, KeltoEngine::ScriptBehaviour)

    KELTO_FIELD(public, Ref<KeltoEngine::Behaviour>, target);
    // A flip is due in this update.
    KELTO_FIELD(public, bool, toggleRequested);
    // Seconds of real time between flips.
    KELTO_FIELD(public, float, interval);
    // Real time since start-up of the next flip.
    KELTO_FIELD(public, float, nextToggleTime);

    // The target must exist.
    KELTO_METHOD(public_virtual, void, SetTargetEnabled, (bool on));
    KELTO_METHOD(public_virtual, void, Start, ());
    KELTO_METHOD(public_virtual, void, Update, ());
};
} // namespace Game
