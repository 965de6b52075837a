#include "Game/SceneUtilities/Behaviours/FrameRateDisplay.h"

#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/IMGUI/Event.h"
#include "ScriptingApi/IMGUI/GUI.h"
#include "ScriptingApi/Math/Rect.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::Time;

namespace
{
constexpr KeltoEngine::Rect kLabelRect(20, 60, 400, 100);
} // namespace

void FrameRateDisplay::ctor()
{
    counter = 1;
    interval = 0.5f;
}

void FrameRateDisplay::Awake() { set_useGUILayout(false); }

void FrameRateDisplay::Start() { countdown = interval; }

void FrameRateDisplay::Update()
{
    const float delta = Time::get_deltaTime();
    // A paused frame has no rate (0 / 0 would turn every later measurement
    // into NaN): it does not count, and the countdown waits.
    if (delta <= 0)
        return;
    countdown -= delta;
    accumulated += Time::get_timeScale() / delta;
    ++framesCounted;
    if (countdown > 0)
        return;
    rate = accumulated / float(framesCounted);
    countdown = interval;
    accumulated = 0;
    framesCounted = 0;
}

void FrameRateDisplay::OnGUI()
{
    if (KeltoEngine::Event::get_current()->get_type() != int32_t(KeltoEngine::EventType::Repaint))
        return;
    KeltoEngine::GUI::Label(kLabelRect, System::String::New(RateLabelPrefix) + rate);
}

int32_t FrameRateDisplay::GetCounter() { return counter; }

void FrameRateDisplay::AddToCounter(int32_t n) { counter += n; }

void FrameRateDisplay::SetLinkedObject(Ref<System::Object> value) { linkedObject = value; }
} // namespace Game

KELTO_REGISTER_CLASS(Game::FrameRateDisplay, "Assembly-CSharp", "Game", "FrameRateDisplay") {}
