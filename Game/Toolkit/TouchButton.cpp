/*
 * Turns touch 0, the mouse and a few keys into yes-or-no answers for buttons, elements and
 * rectangles, and follows a single finger's drag. The button tests first check that the element is
 * usable, then hit-test it, and pass the result through one shared step that compares it with the
 * button's stored flag, recolours the texture on a change and hands back the new flag. The element
 * test also reports touches to GuiInputState, so it has an effect beyond its return value. The
 * drag tracker is separate: it keeps its own finger id and last position from one call to the
 * next.
 */
#include "Game/Toolkit/TouchButton.h"

#include "Game/Toolkit/GuiInputState.h"

#include "ScriptingApi/Core/Application.h"
#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/SystemInfo.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/IMGUI/Event.h"
#include "ScriptingApi/Input/Input.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::Color;
using KeltoEngine::Debug;
using KeltoEngine::GUIElement;
using KeltoEngine::GUITexture;
using KeltoEngine::Input;
using KeltoEngine::Rect;
using KeltoEngine::Touch;
using KeltoEngine::TouchPhase;
using KeltoEngine::Vector2;
using KeltoEngine::Vector3;

namespace
{
// The table is indexed by the enum's value, so its order must match TouchPhase. A value outside 0
// to 4 gives "Unknown" instead of reading past the table.
const char* PhaseName(TouchPhase phase)
{
    static const char* const kNames[] = {"Began", "Moved", "Stationary", "Ended", "Canceled"};
    const int32_t index = static_cast<int32_t>(phase);
    return index >= 0 && index < 5 ? kNames[index] : "Unknown";
}

bool IsEnded(TouchPhase phase) { return phase == TouchPhase::Ended || phase == TouchPhase::Canceled; }

// Editor key codes.
constexpr int32_t kKeyEscape = 27;
constexpr int32_t kKeyC = 99;
constexpr int32_t kKeyX = 120;
constexpr int32_t kKeyUpArrow = 273;
constexpr int32_t kKeyDownArrow = 274;
constexpr int32_t kKeyRightArrow = 275;
constexpr int32_t kKeyLeftArrow = 276;
constexpr int32_t kKeyMenu = 319;
} // namespace

void TouchButton::ctor(Ref<GUITexture> buttonTexture)
{
    texture = buttonTexture;
    held = false;
    tapped = false;
}

// Sets the colour without ShowState's comparison. As both flags are already false, a following
// test that misses sees no change and leaves this colour in place.
void TouchButton::ResetColor(Color color)
{
    held = false;
    tapped = false;
    texture->set_color(color);
}

// The null test must come first, since the other two call through the element. An element counts
// as unusable when it is disabled itself or when its object is inactive in the hierarchy.
bool GuiUtil::IsUsable(const Ref<GUIElement>& element)
{
    return element && element->get_gameObject()->get_activeInHierarchy() && element->get_enabled();
}

// Returns hit so that the caller can store it as the new flag; without that store the next call
// would compare against a stale state.
bool GuiUtil::ShowState(bool hit, bool shown, const Ref<GUITexture>& texture, Color normalColor, Color activeColor)
{
    // The colour changes only with the state, so a screen's own tint stays
    // until the state does.
    if (hit != shown)
        texture->set_color(hit ? activeColor : normalColor);
    return hit;
}

bool GuiUtil::IsButtonHeld(Ref<TouchButton> button, Color normalColor, Color pressedColor)
{
    // An unusable button returns early with its flag and colour untouched, so a button hidden
    // while held still has held set when it is shown again, until the next test updates it.
    if (!button || !IsUsable(button->texture))
        return false;
    // Position only, not phase: a finger sliding on holds the button, and the
    // frame it is lifted over it still counts.
    const bool hit = Input::get_touchCount() > 0 &&
                     button->texture->GetScreenRect().Contains(Input::GetTouch(0).get_position());
    button->held = ShowState(hit, button->held, button->texture, normalColor, pressedColor);
    return hit;
}

// In the screen pattern of the header, the lifting frame sets tapped and gives the texture tint1.
// On the next frame IsButtonHeld misses and restores tint0, and the tap test is not run, so tapped
// stays true. The next press clears it, as its first tap test misses and sets this call's normal
// colour, tint3.
bool GuiUtil::CheckButtonTouch(Ref<TouchButton> button, bool onBegan, Color normalColor, Color tappedColor)
{
    if (!button || !IsUsable(button->texture))
        return false;
    const bool hit = HitTestTouch(button->texture, onBegan);
    button->tapped = ShowState(hit, button->tapped, button->texture, normalColor, tappedColor);
    return hit;
}

bool GuiUtil::IsButtonTapped(Ref<TouchButton> button, Color normalColor, Color tappedColor)
{
    return CheckButtonTouch(button, false, normalColor, tappedColor);
}

bool GuiUtil::HitTestTouch(Ref<GUIElement> element, bool onBegan)
{
    if (!IsUsable(element))
        return false;
    bool result = false;
    if (Input::get_touchCount() > 0)
    {
        const Vector2 position = Input::GetTouch(0).get_position();
        if (element->HitTest(Vector3(position.x, position.y, 0)))
        {
            // The message is put together inside the check, so other builds do not pay for the
            // strings.
            if (Debug::get_isDebugBuild())
                Debug::Log(element->get_name() + " touched, phase "_s +
                           System::String::New(PhaseName(Input::GetTouch(0).get_phase())));
            result = onBegan ? Input::GetTouch(0).get_phase() == TouchPhase::Began
                             : IsEnded(Input::GetTouch(0).get_phase());
            // A finger on the element in another phase is still reported, but only as a touch.
            // With onBegan false, a Moved finger returns false and calls SetTouchOnElement, while
            // an Ended one returns true and calls SetElementActivated.
            if (result)
                GuiInputState::SetElementActivated(true);
            else
                GuiInputState::SetTouchOnElement(true);
        }
    }
    if (result && Debug::get_isDebugBuild())
        Debug::Log("Frame "_s + KeltoEngine::Time::get_frameCount() + ": "_s + element->get_name() +
                   " activated: "_s + result);
    return result;
}

bool GuiUtil::IsElementTapped(Ref<GUIElement> element) { return HitTestTouch(element, false); }

bool GuiUtil::IsTouchInRect(Rect rect)
{
    return Input::get_touchCount() > 0 && rect.Contains(Input::GetTouch(0).get_position());
}

bool GuiUtil::IsTouchReleasedInRect(Rect rect) { return IsTouchInRect(rect) && IsReleased(); }

bool GuiUtil::IsMouseInRect(Rect rect)
{
    // The button is tested first, so the current GUI event is read only while the button is down.
    return Input::GetMouseButton(0) && rect.Contains(KeltoEngine::Event::get_current()->get_mousePosition());
}

bool GuiUtil::IsMouseReleasedInRect(Rect rect) { return IsMouseInRect(rect) && IsReleased(); }

bool GuiUtil::IsReleased()
{
    if (Input::get_touchCount() > 0 && IsEnded(Input::GetTouch(0).get_phase()))
        return true;
    if (Input::GetMouseButtonUp(0))
        return true;
    return Input::GetButtonUp(System::String::New(kReleaseButton));
}

bool GuiUtil::IsAnyInput() { return Input::get_touchCount() > 0 || Input::get_anyKey(); }

// Both texts must occur in the model name, in either order, and they may overlap.
bool GuiUtil::DeviceModelContains(Ref<System::String> a, Ref<System::String> b)
{
    Ref<System::String> model = KeltoEngine::SystemInfo::get_deviceModel();
    return model->Contains(a) && model->Contains(b);
}

bool GuiUtil::EditorKeyUp(int32_t key)
{
    const int32_t platform = KeltoEngine::Application::get_platform();
    return (platform == 0 || platform == 7) && Input::GetKeyUp(key);
}

bool GuiUtil::EditorKeyUpX() { return EditorKeyUp(kKeyX); }
bool GuiUtil::EditorKeyUpC() { return EditorKeyUp(kKeyC); }
bool GuiUtil::EditorKeyUpArrowUp() { return EditorKeyUp(kKeyUpArrow); }
bool GuiUtil::EditorKeyUpArrowDown() { return EditorKeyUp(kKeyDownArrow); }
bool GuiUtil::EditorKeyUpArrowRight() { return EditorKeyUp(kKeyRightArrow); }
bool GuiUtil::EditorKeyUpArrowLeft() { return EditorKeyUp(kKeyLeftArrow); }
bool GuiUtil::EditorBackKeyUp() { return EditorKeyUp(kKeyEscape) || EditorKeyUp(kKeyMenu); }
bool GuiUtil::IsBackPressed() { return false; }
bool GuiUtil::IsHomePressed() { return false; }

// Starting with finger 0 and not -1 means that Track ignores other fingers until finger 0 is let
// go or SetFingerId changes the id. Track never writes position; only SetPosition does after this.
void TouchDragArea::ctor(Vector2 startPosition, Rect trackArea)
{
    position = startPosition;
    area = trackArea;
    fingerId = 0;
}

bool TouchDragArea::IsActive() { return active; }
Vector2 TouchDragArea::GetPosition() { return position; }
void TouchDragArea::SetPosition(Vector2 value) { position = value; }
Vector2 TouchDragArea::GetDelta() { return delta; }
void TouchDragArea::SetDelta(Vector2 value) { delta = value; }
int32_t TouchDragArea::GetFingerId() { return fingerId; }
void TouchDragArea::SetFingerId(int32_t value) { fingerId = value; }

void TouchDragArea::Track(Touch touch)
{
    // -1 stands for no finger, so the touch passed in now becomes the one to follow.
    if (fingerId == -1)
        fingerId = touch.get_fingerId();
    Debug::Log("TouchDragArea: phase "_s + System::String::New(PhaseName(touch.get_phase())));
    if (touch.get_fingerId() != fingerId)
        return;
    const TouchPhase phase = touch.get_phase();
    // Began only stores the base for the first delta and does not test the area. From Began at
    // (10, 20), a move to (14, 18) gives a delta of (4, -2), and the next delta is measured from
    // (14, 18).
    if (phase == TouchPhase::Began)
    {
        lastPosition = touch.get_position();
        return;
    }
    if ((phase == TouchPhase::Moved || phase == TouchPhase::Stationary) && area.Contains(touch.get_position()))
    {
        if (phase == TouchPhase::Moved)
        {
            const Vector2 now = touch.get_position();
            Debug::Log("TouchDragArea: position "_s + now.x + ", "_s + now.y);
            delta = now - lastPosition;
            Debug::Log("TouchDragArea: delta "_s + delta.x + ", "_s + delta.y);
            lastPosition = now;
            Debug::Log("TouchDragArea: last position "_s + lastPosition.x + ", "_s + lastPosition.y);
        }
        else
        {
            // A resting finger must clear the delta, or the owner would read the last movement
            // again.
            delta = Vector2(0, 0);
        }
        return;
    }
    // Reached when the finger ends, is cancelled, or moves or rests outside the area. The next
    // call then adopts whichever finger it is given, even this same one.
    active = false;
    fingerId = -1;
    delta = Vector2(0, 0);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::TouchButton, "Assembly-CSharp", "Game", "TouchButton") {}
KELTO_REGISTER_CLASS(Game::GuiUtil, "Assembly-CSharp", "Game", "GuiUtil") {}
KELTO_REGISTER_CLASS(Game::TouchDragArea, "Assembly-CSharp", "Game", "TouchDragArea") {}
