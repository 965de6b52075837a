#pragma once
// KeltoEngine.Time: the engine's frame clock as scripts read it. A static
// class without script-side state: every member is an internal call into the
// time manager, so a script reads exactly the manager's values (0 before the
// time manager exists). Times are seconds as 32-bit floats.
//
// Thread: main thread only; the values change once a frame, before scripts
// run.

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace KeltoEngine
{
class Time : public System::Object
{
    KELTO_MANAGED_CLASS(Time, System::Object)

    // Game time at the start of the current frame.
    KELTO_METHOD(public_static, float, get_time, ());
    // Length of the last frame, scaled by the time scale; inside a fixed
    // step, the fixed step's length.
    KELTO_METHOD(public_static, float, get_deltaTime, ());
    // Game time since the last level finished loading.
    KELTO_METHOD(public_static, float, get_timeSinceLevelLoad, ());
    // Time at the start of the frame, not scaled.
    KELTO_METHOD(public_static, float, get_unscaledTime, ());
    // Length of the last frame, not scaled.
    KELTO_METHOD(public_static, float, get_unscaledDeltaTime, ());
    // Interval of the fixed steps; the setter clamps to [0.0001, 10].
    KELTO_METHOD(public_static, float, get_fixedDeltaTime, ());
    KELTO_METHOD(public_static, void, set_fixedDeltaTime, (float value));
    // Factor by which game time runs; the setter takes 0 to 100 and logs an
    // error (keeping the old scale) for anything else.
    KELTO_METHOD(public_static, float, get_timeScale, ());
    KELTO_METHOD(public_static, void, set_timeScale, (float value));
    // Frames since start-up.
    KELTO_METHOD(public_static, int32_t, get_frameCount, ());
    // Seconds of the monotonic clock since start-up.
    KELTO_METHOD(public_static, float, get_realtimeSinceStartup, ());
};
} // namespace KeltoEngine
