#pragma once
// Game.FrameStatsDisplay: a read-out of the frame rate and the memory sizes
// on up to three GUI texts. Every updateInterval seconds of game time it
// shows the average of the per-frame rates since the last read-out
// (timeScale / deltaTime: the real rate whatever the scale), red below 10,
// yellow below 30, else green. With a time scale of 0 no read-out comes, and
// the paused frames count for nothing.
// Texts whose show flag is off are emptied at start.

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Math/Color.h"
#include "ScriptingApi/Text/GUIElement.h"

namespace Game
{
using namespace Aotrun;

// One frame of a frame-rate measurement over intervals of game time: a frame
// without game time (time scale 0) counts for nothing; any other adds its
// rate, timeScale / deltaTime, and once timeLeft runs out average becomes
// the mean rate of the interval, the sums restart at interval and the result
// is true.
bool StepFrameRate(float& timeLeft, float& accumulated, int32_t& frames, float interval, float& average);

class FrameStatsDisplay : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(FrameStatsDisplay, KeltoEngine::ScriptBehaviour)

    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, fpsText);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, systemMemoryText);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, graphicsMemoryText);
    // Material colour of the shown texts at start.
    KELTO_FIELD(public, KeltoEngine::Color, labelColor);
    // Seconds of game time between read-outs.
    KELTO_FIELD(public, float, updateInterval);
    KELTO_FIELD(public, bool, showFps);
    KELTO_FIELD(public, bool, showSystemMemory);
    KELTO_FIELD(public, bool, showGraphicsMemory);
    KELTO_FIELD(private, float, accumulated);
    KELTO_FIELD(private, int32_t, frames);
    KELTO_FIELD(private, float, timeLeft);

    // "{0:F1} FPS"; the memory texts read "<prefix><megabytes> MB".
    static constexpr const char* kFpsFormat = "{0:F1} FPS";
    static constexpr const char* kSystemMemoryPrefix = "System memory: ";
    static constexpr const char* kGraphicsMemoryPrefix = "Graphics memory: ";
    static constexpr const char* kUnitSuffix = " MB";

    void ctor();

private:
    void Awake();
    void Start();
    void Update();
};
} // namespace Game
