/*
 * Feeds a running frame-rate measurement from Update and draws its latest result from OnGUI. The
 * measuring state lives in this object's fields and is handed to StepFrameRate each frame.
 */
#include "Game/SceneUtilities/Behaviours/FrameRateDisplay.h"

#include "Game/Toolkit/FrameStatsDisplay.h"

#include "ScriptingApi/IMGUI/Event.h"
#include "ScriptingApi/IMGUI/GUI.h"
#include "ScriptingApi/Math/Rect.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
namespace
{
constexpr KeltoEngine::Rect kLabelRect(20, 60, 400, 100);
} // namespace

void FrameRateDisplay::ctor()
{
    counter = 1;
    interval = 0.5f;
}

// The label uses a fixed rectangle, so the GUI's automatic layout pass is not needed.
void FrameRateDisplay::Awake() { set_useGUILayout(false); }

// Taken from interval at start, so the first measurement covers a full interval.
void FrameRateDisplay::Start() { countdown = interval; }

void FrameRateDisplay::Update() { StepFrameRate(countdown, accumulated, framesCounted, interval, rate); }

void FrameRateDisplay::OnGUI()
{
    // OnGUI can run several times a frame for different events; only the repaint draws, so other
    // events skip building the text.
    if (KeltoEngine::Event::get_current()->get_type() != int32_t(KeltoEngine::EventType::Repaint))
        return;
    KeltoEngine::GUI::Label(kLabelRect, System::String::New(RateLabelPrefix) + rate);
}

int32_t FrameRateDisplay::GetCounter() { return counter; }

void FrameRateDisplay::AddToCounter(int32_t n) { counter += n; }

void FrameRateDisplay::SetLinkedObject(Ref<System::Object> value) { linkedObject = value; }
} // namespace Game

KELTO_REGISTER_CLASS(Game::FrameRateDisplay, "Assembly-CSharp", "Game", "FrameRateDisplay") {}
