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
class Transform;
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

    // Scene helpers (GuiUtil_Scene.cpp).
    // Moves the transform in x and z so its collider's bounds sit on the
    // grid (nothing without a collider). Cell sizes must not be 0.
    KELTO_METHOD(public_static, void, SnapToGrid,
                 (Ref<KeltoEngine::Transform> target, int32_t cellX, int32_t cellZ, int32_t offsetX, int32_t offsetZ));
    // Debug lines of 10 units along x (red), z (blue) and y (yellow).
    KELTO_METHOD(public_static, void, DrawAxes, (Ref<KeltoEngine::Transform> target));
    // The main colour of every renderer's own material in the hierarchy.
    KELTO_METHOD(public_static, void, SetColorRecursive, (Ref<KeltoEngine::Transform> target, KeltoEngine::Color color));
    // The colour property of the last leaf's renderer (clear when that
    // subtree has none): a node with children answers for its last child.
    KELTO_METHOD(public_static, KeltoEngine::Color, GetColorRecursive, (Ref<KeltoEngine::Transform> root));
    // With enable, every renderer of the hierarchy takes the transparent
    // shader and the alpha; without, nothing changes.
    KELTO_METHOD(public_static, void, SetTransparentRecursive,
                 (Ref<KeltoEngine::Transform> root, bool enable, float alpha));

    // Text, array, touch and wait helpers (GuiUtil_Helpers.cpp).
    // Breaks lines of lineLength: a word that would cross the end moves to
    // the next line; a word longer than a line stays whole, or with
    // breakWords is cut the second time it fills a line. Embedded newlines
    // restart the count.
    KELTO_METHOD(public_static, Ref<System::String>, WrapText,
                 (Ref<System::String> text, int32_t lineLength, bool breakWords));
    // Lines of at most 80 characters, breaking at spaces.
    KELTO_METHOD(public_static, Ref<System::String>, WrapWords, (Ref<System::String> text));
    // Swaps each position with one drawn from the whole array (orders are
    // not equally likely); returns values.
    KELTO_METHOD(public_static, Ref<Array<int32_t>>, ShuffleInts, (Ref<Array<int32_t>> values));
    // Touch 0's movement this frame times speed / divisor while it moves and
    // the current GUI event's pointer is in area; else (0, 0). Inside a GUI
    // pass only.
    KELTO_METHOD(public_static, KeltoEngine::Vector2, GetTouchDragDelta,
                 (KeltoEngine::Rect area, float speed, float divisor));
    // Waits of real seconds, unaffected by the time scale.
    KELTO_METHOD(public_static, Ref<System::Collections::IEnumerator>, WaitRealtime, (float seconds));
    KELTO_METHOD(public_static, Ref<System::Collections::IEnumerator>, WaitRealtimeLogged, (float seconds));
    KELTO_METHOD(public_static, void, LogTexts, (Ref<Array<System::String>> values));
    KELTO_METHOD(public_static, void, LogStrings2D, (Ref<Array<Array<System::String>>> values));
    KELTO_METHOD(public_static, void, LogStrings3D, (Ref<Array<Array<Array<System::String>>>> values));
    KELTO_METHOD(public_static, void, SetSharedValue, (float from, float to, float seconds));
    KELTO_METHOD(public_static, Ref<System::String>, PassText, (Ref<System::String> text, int32_t a, int32_t b));

    // The material colour property the colour helpers read and write, the
    // shader SetTransparentRecursive gives, and WrapWords' texts.
    static constexpr const char* kColorProperty = "_Color";
    static constexpr const char* kTransparentShader = "Transparent/VertexLit";
    static constexpr const char* kWordSeparator = " ";
    static constexpr const char* kLineBreak = "\n";

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        // Left by SetSharedValue; nothing reads it.
        KELTO_FIELD(public, float, sharedValue);
    };
    KELTO_STATICS(StaticFields)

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
