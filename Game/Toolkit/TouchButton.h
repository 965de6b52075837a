#pragma once
// The toolkit's touch behaviour of legacy GUI elements:
// - TouchButton turns one GUITexture into a button with a held and a tapped
//   flag;
// - GuiUtil's static tests, asked once per frame for each button, tint the
//   button to show its state and record touches on UI elements in
//   GuiInputState;
// - TouchDragArea follows one finger inside a rectangle.
//
// The per-frame pattern of a screen: IsButtonHeld(button, tint0, tint3), and
// only while that holds IsButtonTapped(button, tint3, tint1); both true: the
// button was tapped this frame. Only touch 0 counts in every test.
//
// Main thread only; the tests allocate nothing outside development builds.

#include "ScriptingApi/Math/Color.h"
#include "ScriptingApi/Math/Rect.h"
#include "ScriptingApi/Math/Vector2.h"
#include "ScriptingApi/Input/Touch.h"

#include "Platform/Aotrun/Managed.h"

namespace KeltoEngine
{
class GUIElement;
class GUITexture;
} // namespace KeltoEngine

namespace Game
{
using namespace Aotrun;

class TouchButton : public System::Object
{
    KELTO_MANAGED_CLASS(TouchButton, System::Object)

    // The element that shows the button and is hit-tested.
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, texture);
    // From the frame touch 0 enters the element's rectangle until a frame it
    // is not there.
    KELTO_FIELD(public, bool, held);
    // From a frame touch 0 ends over the element until a tap test that misses.
    KELTO_FIELD(public, bool, tapped);

    KELTO_CTOR(public, (Ref<KeltoEngine::GUITexture> buttonTexture));
    // Back to rest: both flags false, the texture in colour (a null texture
    // raises).
    KELTO_METHOD(public, void, ResetColor, (KeltoEngine::Color color));
};

class GuiUtil : public System::Object
{
    KELTO_MANAGED_CLASS(GuiUtil, System::Object)

    // The virtual button of the input settings whose release counts as one
    // when there is neither a touch nor a mouse release.
    static constexpr const char* kReleaseButton = "Fire1";

    KELTO_METHOD(public_static, bool, IsButtonHeld,
                 (Ref<TouchButton> button, KeltoEngine::Color normalColor, KeltoEngine::Color pressedColor));
    KELTO_METHOD(public_static, bool, CheckButtonTouch,
                 (Ref<TouchButton> button, bool onBegan, KeltoEngine::Color normalColor,
                  KeltoEngine::Color tappedColor));
    KELTO_METHOD(public_static, bool, IsButtonTapped,
                 (Ref<TouchButton> button, KeltoEngine::Color normalColor, KeltoEngine::Color tappedColor));
    // Touch 0 on element in the phase that activates it (Began with onBegan,
    // else Ended or Canceled). A hit sets GuiInputState's flags; a miss
    // clears none.
    KELTO_METHOD(public_static, bool, HitTestTouch, (Ref<KeltoEngine::GUIElement> element, bool onBegan));
    KELTO_METHOD(public_static, bool, IsElementTapped, (Ref<KeltoEngine::GUIElement> element));

    KELTO_METHOD(public_static, bool, IsTouchInRect, (KeltoEngine::Rect rect));
    KELTO_METHOD(public_static, bool, IsTouchReleasedInRect, (KeltoEngine::Rect rect));
    // GUI coordinates of the current GUI event (raises without one).
    KELTO_METHOD(public_static, bool, IsMouseInRect, (KeltoEngine::Rect rect));
    KELTO_METHOD(public_static, bool, IsMouseReleasedInRect, (KeltoEngine::Rect rect));
    KELTO_METHOD(public_static, bool, IsReleased, ());
    KELTO_METHOD(public_static, bool, IsAnyInput, ());
    KELTO_METHOD(public_static, bool, DeviceModelContains, (Ref<System::String> a, Ref<System::String> b));

    // Key releases answered only on the two editor platforms (0 and 7).
    KELTO_METHOD(public_static, bool, EditorKeyUpX, ());
    KELTO_METHOD(public_static, bool, EditorKeyUpC, ());
    KELTO_METHOD(public_static, bool, EditorKeyUpArrowUp, ());
    KELTO_METHOD(public_static, bool, EditorKeyUpArrowDown, ());
    KELTO_METHOD(public_static, bool, EditorKeyUpArrowRight, ());
    KELTO_METHOD(public_static, bool, EditorKeyUpArrowLeft, ());
    KELTO_METHOD(public_static, bool, EditorBackKeyUp, ());
    // No hardware back button on this platform: always false.
    KELTO_METHOD(public_static, bool, IsBackPressed, ());
    KELTO_METHOD(public_static, bool, IsHomePressed, ());

private:
    static bool IsUsable(const Ref<KeltoEngine::GUIElement>& element);
    static bool EditorKeyUp(int32_t key);
    // The new state of a button flag (hit), tinting texture when it changes.
    static bool ShowState(bool hit, bool shown, const Ref<KeltoEngine::GUITexture>& texture,
                          KeltoEngine::Color normalColor, KeltoEngine::Color activeColor);
};

// Follows one finger (at first finger 0) from its Began frame until it ends,
// is cancelled or leaves area, then adopts the next finger passed in. Its
// owner passes one touch a frame.
class TouchDragArea : public System::Object
{
    KELTO_MANAGED_CLASS(TouchDragArea, System::Object)

    KELTO_FIELD(private, KeltoEngine::Vector2, position);
    KELTO_FIELD(private, KeltoEngine::Vector2, lastPosition);
    KELTO_FIELD(private, KeltoEngine::Vector2, delta);
    KELTO_FIELD(private, bool, active);
    KELTO_FIELD(private, KeltoEngine::Rect, area);
    KELTO_FIELD(private, int32_t, fingerId);

public:
    KELTO_CTOR(public, (KeltoEngine::Vector2 startPosition, KeltoEngine::Rect trackArea));
    KELTO_METHOD(public, bool, IsActive, ());
    KELTO_METHOD(public, KeltoEngine::Vector2, GetPosition, ());
    KELTO_METHOD(public, void, SetPosition, (KeltoEngine::Vector2 value));
    KELTO_METHOD(public, KeltoEngine::Vector2, GetDelta, ());
    KELTO_METHOD(public, void, SetDelta, (KeltoEngine::Vector2 value));
    KELTO_METHOD(public, int32_t, GetFingerId, ());
    KELTO_METHOD(public, void, SetFingerId, (int32_t value));
    KELTO_METHOD(public, void, Track, (KeltoEngine::Touch touch));
};
} // namespace Game
