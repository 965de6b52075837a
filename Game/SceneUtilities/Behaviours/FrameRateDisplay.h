#pragma once
// Game.FrameRateDisplay: measures the frame rate over intervals of game time
// and prints the last measurement with the immediate-mode GUI. The rate of
// a frame is timeScale / deltaTime (frames per second of real time); a
// measurement is the average of the frame rates of an interval. A frame
// without game time (time scale 0) counts for nothing, so at time scale 0
// the countdown stops and the shown rate stays.
// Thread: main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game
{
using namespace Aotrun;

class FrameRateDisplay : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(FrameRateDisplay, KeltoEngine::ScriptBehaviour)

    // A setting read and changed only through its accessors (default 1).
    KELTO_FIELD(public, int32_t, counter);
    // A setting written only through its accessor.
    KELTO_FIELD(public, Ref<System::Object>, linkedObject);
    // Seconds of game time per measurement (default 0.5).
    KELTO_FIELD(public, float, interval);
    // Sum of the frame rates of the current interval.
    KELTO_FIELD(public, float, accumulated);
    KELTO_FIELD(public, int32_t, framesCounted);
    // Game time left in the current interval.
    KELTO_FIELD(public, float, countdown);
    // The last measurement, frames per second.
    KELTO_FIELD(public, float, rate);

    // The label's text before the rate.
    static constexpr const char* RateLabelPrefix = "FPS: ";

    void ctor();

    KELTO_METHOD(public, int32_t, GetCounter, ());
    KELTO_METHOD(public, void, AddToCounter, (int32_t n));
    KELTO_METHOD(public, void, SetLinkedObject, (Ref<System::Object> value));

private:
    void Awake();
    void Start();
    void Update();
    void OnGUI();
};
} // namespace Game
