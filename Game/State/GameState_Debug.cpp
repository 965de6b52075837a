// GameState's hidden debug gesture, which opens the battle HUD's debug
// panel, and the display toggles that panel flips together.
#include "Game/State/GameState.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Input/Input.h"
#include "ScriptingApi/Math/Mathf.h"
#include "ScriptingApi/Rendering/Screen.h"

namespace Game
{
using KeltoEngine::Debug;
using KeltoEngine::Input;
using KeltoEngine::Screen;
using KeltoEngine::Vector2;

namespace
{
Ref<System::String> PositionText(int32_t index)
{
    const Vector2 position = Input::GetTouch(index).get_position();
    return "Touch "_s + index + " at "_s + position.x + ", "_s + position.y;
}
} // namespace

bool GameState::IsDebugGestureHeld()
{
    // The panel behind the gesture unlocks everything and deletes every save:
    // a player's stray three-finger touch must never reach it.
    if (!Debug::get_isDebugBuild())
        return false;
    const int32_t touches = Input::get_touchCount();
    if (touches > 2)
        for (int32_t index = 0; index < 3; ++index)
            Debug::Log(PositionText(index));
    const float corner = KeltoEngine::Mathf::Max(0.1f * static_cast<float>(Screen::get_height()), 80.0f);
    if (touches <= 2)
        return false;
    const Vector2 origin = Input::GetTouch(0).get_position();
    const Vector2 opposite = Input::GetTouch(1).get_position();
    if (!(origin.x < corner) || !(origin.y < corner))
        return false;
    if (!(opposite.x > static_cast<float>(Screen::get_width()) - corner) ||
        !(opposite.y > static_cast<float>(Screen::get_height()) - corner))
        return false;
    Debug::Log("Debug gesture held"_s);
    return true;
}

void GameState::SetDebugToggles(bool on)
{
    StaticFields& s = Statics();
    s.debugToggleA = on;
    s.debugToggleB = on;
    s.debugToggleC = on;
}
} // namespace Game
