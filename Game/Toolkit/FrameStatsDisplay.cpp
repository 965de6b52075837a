/*
 * Averages the frame rate over an interval and writes it, with two memory sizes, into text
 * elements. Start prepares the texts and the countdown; Update then feeds each frame to
 * StepFrameRate, which keeps its running totals in the caller's variables and returns true when
 * the interval ends. All shown texts are refreshed only on that frame.
 */
#include "Game/Toolkit/FrameStatsDisplay.h"

#include "ScriptingApi/Core/SystemInfo.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::Color;
using KeltoEngine::GUIText;
using KeltoEngine::Time;

namespace
{
// Shown: the text takes the colour; hidden: it is emptied.
void Prepare(const Ref<GUIText>& text, bool shown, Color color)
{
    if (shown)
        text->get_material()->set_color(color);
    else
        text->set_text(""_s);
}
} // namespace

void FrameStatsDisplay::ctor()
{
    labelColor = Color::get_red();
    updateInterval = 0.5f;
    showFps = true;
}

void FrameStatsDisplay::Awake() { set_useGUILayout(false); }

void FrameStatsDisplay::Start()
{
    Prepare(fpsText, showFps, labelColor);
    Prepare(systemMemoryText, showSystemMemory, labelColor);
    Prepare(graphicsMemoryText, showGraphicsMemory, labelColor);
    timeLeft = updateInterval;
}

bool StepFrameRate(float& timeLeft, float& accumulated, int32_t& frames, float interval, float& average)
{
    const float delta = Time::get_deltaTime();
    // A paused frame has no game time and no rate (0 / 0 would make the next
    // read-out NaN): it does not count.
    if (delta <= 0)
        return false;
    timeLeft -= delta;
    // Delta time is scaled by timeScale, so the division gives the real rate: at scale 0.5 a frame
    // of 0.02 s has a delta of 0.01 and counts as 50.
    accumulated += Time::get_timeScale() / delta;
    ++frames;
    if (timeLeft > 0)
        return false;
    // This is the mean of the per-frame rates: with an interval of 0.5, four frames of 0.125 s add
    // 8 each, and 32 / 4 gives 8.
    average = accumulated / float(frames);
    timeLeft = interval;
    accumulated = 0;
    frames = 0;
    return true;
}

void FrameStatsDisplay::Update()
{
    float fps = 0;
    if (!StepFrameRate(timeLeft, accumulated, frames, updateInterval, fps))
        return;
    if (showFps)
    {
        fpsText->set_text(System::String::Format(System::String::New(kFpsFormat), BoxValue(fps)));
        // Exactly 10 is already yellow and exactly 30 already green. This replaces the colour set
        // in Start.
        fpsText->get_material()->set_color(fps < 10   ? Color::get_red()
                                           : fps < 30 ? Color::get_yellow()
                                                      : Color::get_green());
    }
    if (showSystemMemory)
        systemMemoryText->set_text(System::String::New(kSystemMemoryPrefix) +
                                   KeltoEngine::SystemInfo::get_systemMemorySize() + System::String::New(kUnitSuffix));
    if (showGraphicsMemory)
        graphicsMemoryText->set_text(System::String::New(kGraphicsMemoryPrefix) +
                                     KeltoEngine::SystemInfo::get_graphicsMemorySize() +
                                     System::String::New(kUnitSuffix));
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::FrameStatsDisplay, "Assembly-CSharp", "Game", "FrameStatsDisplay") {}
