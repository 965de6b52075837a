// The GUI state calls take the engine's colour and rectangle types, laid out
// as the managed ones.
#include "ScriptingApi/IMGUI/GUI.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/IMGUI/Event.h"
#include "ScriptingApi/IMGUI/GUIClip.h"
#include "ScriptingApi/IMGUI/GUIContent.h"
#include "ScriptingApi/IMGUI/GUILayout.h"
#include "ScriptingApi/IMGUI/GUILayoutUtility.h"
#include "ScriptingApi/IMGUI/GUIScrollViewState.h"
#include "ScriptingApi/IMGUI/GUITextEditState.h"
#include "ScriptingApi/IMGUI/GUISkin.h"
#include "ScriptingApi/IMGUI/GUIStyle.h"
#include "ScriptingApi/Math/Color32.h"
#include "ScriptingApi/Rendering/Graphics.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Rendering/Texture.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Rectf.h"

#include <bit>

namespace KeltoEngine
{
using namespace Aotrun;

namespace
{
// The colour accessors below bit_cast between these two types. The assertion covers the size only;
// the order of the channels has to be kept the same by hand.
static_assert(sizeof(Color) == sizeof(ColorRGBAf));

// Hashes the name as a managed string. The result depends on the exact spelling and case, so
// renaming a hint changes the value passed to GetControlID.
int32_t HintOf(const char* name) { return System::String::New(name)->GetHashCode(); }

Rectf NativeRect(Rect rect) { return std::bit_cast<Rectf>(rect); }

// Needs a current event, so Internal_MakeMasterEventCurrent must have run before. Each call asks
// the engine anew, so the answer can change within one pass once a control uses the event.
int32_t CurrentEventType() { return Event::get_current()->get_type(); }
} // namespace

void GUI::cctor()
{
    StaticFields& statics = Statics();
    statics.scrollArrowStep = 10.0f;
    statics.touchKeyboardFieldId = -1;
    statics.boxHint = HintOf("Box");
    statics.repeatButtonHint = HintOf("repeatButton");
    statics.toggleHint = HintOf("Toggle");
    statics.buttonGridHint = HintOf("ButtonGrid");
    statics.sliderHint = HintOf("Slider");
    statics.groupHint = HintOf("BeginGroup");
    statics.scrollViewHint = HintOf("scrollView");
    statics.scrollViewStates = New<System::Collections::Generic::Stack<GUIScrollViewState>>();
    // Real time never goes below 0: the first step is due at once.
    statics.nextScrollRepeatTime = 0.0f;
}

// --- The per-pass state.

Ref<GUISkin> GUI::get_skin()
{
    GUIUtility::CheckOnGUI();
    return Statics().currentSkin;
}

// The default skin is substituted before the store, so currentSkin is set to a usable skin even
// for a null argument. The text forms of Label, Box and Button rely on that, since they
// dereference the static directly.
void GUI::set_skin(Ref<GUISkin> value)
{
    GUIUtility::CheckOnGUI();
    if (!value)
        value = GUIUtility::GetDefaultSkin();
    Statics().currentSkin = value;
    value->MakeCurrent();
}

Color GUI::get_color()
{
    // The colour lives in the engine's GUI state and not in StaticFields; getter and setter pass a
    // local by address, which has to last only for the call.
    ColorRGBAf color;
    KELTO_ICALL(void (*)(ColorRGBAf*), "KeltoEngine.GUI::INTERNAL_get_color(KeltoEngine.Color&)")(&color);
    return std::bit_cast<Color>(color);
}

void GUI::set_color(Color value)
{
    const ColorRGBAf color = std::bit_cast<ColorRGBAf>(value);
    KELTO_ICALL(void (*)(const ColorRGBAf*), "KeltoEngine.GUI::INTERNAL_set_color(KeltoEngine.Color&)")(&color);
}

void GUI::set_backgroundColor(Color value)
{
    const ColorRGBAf color = std::bit_cast<ColorRGBAf>(value);
    KELTO_ICALL(void (*)(const ColorRGBAf*),
                "KeltoEngine.GUI::INTERNAL_set_backgroundColor(KeltoEngine.Color&)")(&color);
}

Color GUI::get_contentColor()
{
    ColorRGBAf color;
    KELTO_ICALL(void (*)(ColorRGBAf*), "KeltoEngine.GUI::INTERNAL_get_contentColor(KeltoEngine.Color&)")(&color);
    return std::bit_cast<Color>(color);
}

void GUI::set_contentColor(Color value)
{
    const ColorRGBAf color = std::bit_cast<ColorRGBAf>(value);
    KELTO_ICALL(void (*)(const ColorRGBAf*), "KeltoEngine.GUI::INTERNAL_set_contentColor(KeltoEngine.Color&)")(
        &color);
}

bool GUI::get_changed() { return KELTO_ICALL(bool (*)(), "KeltoEngine.GUI::get_changed()")(); }
void GUI::set_changed(bool value) { KELTO_ICALL(void (*)(bool), "KeltoEngine.GUI::set_changed(System.Boolean)")(value); }
bool GUI::get_enabled() { return KELTO_ICALL(bool (*)(), "KeltoEngine.GUI::get_enabled()")(); }
void GUI::set_enabled(bool value) { KELTO_ICALL(void (*)(bool), "KeltoEngine.GUI::set_enabled(System.Boolean)")(value); }

// The matrix belongs to the clipping code, so both accessors forward to GUIClip and GUI keeps no
// copy that could go stale.
Matrix4x4 GUI::get_matrix() { return GUIClip::GetMatrix(); }
void GUI::set_matrix(Matrix4x4 value) { GUIClip::SetMatrix(value); }

void GUI::set_tooltip(Ref<System::String> value) { Internal_SetTooltip(value); }

void GUI::Internal_SetTooltip(Ref<System::String> value)
{
    KELTO_ICALL(void (*)(System::String*), "KeltoEngine.GUI::Internal_SetTooltip(System.String)")(value.Get());
}

float GUI::get_nextScrollRepeatTime() { return Statics().nextScrollRepeatTime; }
void GUI::set_nextScrollRepeatTime(float value) { Statics().nextScrollRepeatTime = value; }
int32_t GUI::get_scrollTrackSide() { return Statics().scrollTrackSide; }
void GUI::set_scrollTrackSide(int32_t value) { Statics().scrollTrackSide = value; }

bool GUI::get_usePageScrollbars() { return KELTO_ICALL(bool (*)(), "KeltoEngine.GUI::get_usePageScrollbars()")(); }

void GUI::InternalRepaintEditorWindow()
{
    KELTO_ICALL(void (*)(), "KeltoEngine.GUI::InternalRepaintEditorWindow()")();
}

Ref<Material> GUI::get_blendMaterial()
{
    // The internal call is typed as returning a plain object, so the cast restores the Material
    // type.
    return Cast<Material>(KELTO_ICALL(System::Object* (*)(), "KeltoEngine.GUI::get_blendMaterial()")());
}

Ref<Material> GUI::get_blitMaterial()
{
    return Cast<Material>(KELTO_ICALL(System::Object* (*)(), "KeltoEngine.GUI::get_blitMaterial()")());
}

// --- Labels and boxes.

void GUI::Label(Rect position, Ref<System::String> text)
{
    Label(position, GUIContent::Temp(text), Statics().currentSkin->get_label());
}

void GUI::Label(Rect position, Ref<GUIContent> content, Ref<GUIStyle> style)
{
    // The engine takes the native style pointer and not the managed object, so style must not be
    // null here.
    DoLabel(position, content, style->NativePointer());
}

void GUI::DoLabel(Rect position, Ref<GUIContent> content, void* style)
{
    const Rectf rect = NativeRect(position);
    KELTO_ICALL(void (*)(const Rectf*, System::Object*, void*),
                "KeltoEngine.GUI::INTERNAL_CALL_DoLabel(KeltoEngine.Rect&,KeltoEngine.GUIContent,System.IntPtr)")(
        &rect, content.Get(), style);
}

void GUI::Box(Rect position, Ref<System::String> text)
{
    // Checked here as well as in the overload called below, so that a call outside a GUI pass
    // raises the check's own error before currentSkin is dereferenced.
    GUIUtility::CheckOnGUI();
    Box(position, GUIContent::Temp(text), Statics().currentSkin->get_box());
}

void GUI::Box(Rect position, Ref<GUIContent> content, Ref<GUIStyle> style)
{
    GUIUtility::CheckOnGUI();
    // The ID is requested before the event type is tested, so every event makes the same sequence
    // of requests. Asking on repaint alone would make that sequence differ between events.
    const int32_t id = GUIUtility::GetControlID(Statics().boxHint, FocusType::Passive, position);
    if (CurrentEventType() == static_cast<int32_t>(EventType::Repaint))
        style->Draw(position, content, id);
}

// --- Textures.

void GUI::DrawTexture(Rect position, Ref<Texture> image)
{
    // An aspect of 0 stands for the image's own proportions, which MakeDrawTextureArguments works
    // out.
    DrawTexture(position, image, ScaleMode::StretchToFill, true, 0.0f);
}

void GUI::DrawTexture(Rect position, Ref<Texture> image, ScaleMode scaleMode, bool alphaBlend)
{
    DrawTexture(position, image, scaleMode, alphaBlend, 0.0f);
}

void GUI::DrawTexture(Rect position, Ref<Texture> image, ScaleMode scaleMode, bool alphaBlend, float imageAspect)
{
    // This test comes before the null check, so a missing image warns once per repaint and not in
    // every layout or input event.
    if (CurrentEventType() != static_cast<int32_t>(EventType::Repaint))
        return;
    if (!image)
    {
        Debug::LogWarning("GUI.DrawTexture: the texture is null or destroyed; nothing is drawn"_s);
        return;
    }
    InternalDrawTextureArguments arguments{};
    if (MakeDrawTextureArguments(position, image, scaleMode, alphaBlend, imageAspect, arguments))
        Graphics::DrawTexture(arguments);
}

bool GUI::MakeDrawTextureArguments(Rect position, Ref<Texture> image, ScaleMode scaleMode, bool alphaBlend,
                                   float imageAspect, InternalDrawTextureArguments& arguments)
{
    // Both sides are converted before dividing, because an integer division would turn a 256x512
    // image into 0 instead of 0.5. An explicit aspect from the caller replaces the image's size
    // entirely.
    if (imageAspect == 0.0f)
        imageAspect = static_cast<float>(image->get_width()) / static_cast<float>(image->get_height());
    Ref<Material> material = alphaBlend ? get_blendMaterial() : get_blitMaterial();
    const float destAspect = position.get_width() / position.get_height();
    // Starts from an empty record, so nothing the caller left in arguments survives into the draw.
    arguments = InternalDrawTextureArguments{};
    arguments.texture = image;
    arguments.leftBorder = arguments.rightBorder = arguments.topBorder = arguments.bottomBorder = 0;
    // The tint is the GUI colour at the moment of this call; a later set_color does not affect a
    // record already made.
    arguments.color = Color32(get_color());
    arguments.material = material;
    switch (scaleMode)
    {
    case ScaleMode::StretchToFill:
        arguments.screenRect = position;
        arguments.sourceRect = Rect(0.0f, 0.0f, 1.0f, 1.0f);
        return true;
    // Fills the whole rectangle and cuts the image instead, by narrowing sourceRect, which is in
    // texture units of 0 to 1.
    case ScaleMode::CropToFill:
        arguments.screenRect = position;
        if (destAspect > imageAspect)
        {
            // The target is wider than the image, so the full width is kept and a centred band of
            // the height is shown. A 200x100 target (2) with a square image (1) gives s = 0.5 and
            // a source of (0, 0.25, 1, 0.5).
            const float s = imageAspect / destAspect;
            arguments.sourceRect = Rect(0.0f, (1.0f - s) * 0.5f, 1.0f, s);
        }
        else
        {
            // The target is narrower, or the aspects are equal. A square target with a 2:1 image
            // gives s = 0.5 and a source of (0.25, 0, 0.5, 1); equal aspects give s = 1, the whole
            // image.
            const float s = destAspect / imageAspect;
            arguments.sourceRect = Rect(0.5f - s * 0.5f, 0.0f, s, 1.0f);
        }
        return true;
    // Shows the whole image and shrinks screenRect instead, centred along the axis with room to
    // spare.
    case ScaleMode::FitInside:
        arguments.sourceRect = Rect(0.0f, 0.0f, 1.0f, 1.0f);
        if (destAspect > imageAspect)
        {
            // For a 200x100 target at x = 0 and a square image, s is 0.5: the left edge moves to
            // 200 * 0.5 * 0.5 = 50 and the width becomes 100, with the height unchanged.
            const float s = imageAspect / destAspect;
            arguments.screenRect = Rect(position.get_xMin() + position.get_width() * (1.0f - s) * 0.5f,
                                        position.get_yMin(), s * position.get_width(), position.get_height());
        }
        else
        {
            // For a 100x100 target at y = 0 and a 2:1 image, s is 0.5: the top edge moves to 25
            // and the height becomes 50.
            const float s = destAspect / imageAspect;
            arguments.screenRect = Rect(position.get_xMin(),
                                        position.get_yMin() + position.get_height() * (1.0f - s) * 0.5f,
                                        position.get_width(), s * position.get_height());
        }
        return true;
    }
    // Reached only for a value outside the enum. The rectangles are then still unset, so the
    // caller must not draw with the record.
    return false;
}

// --- Buttons.

bool GUI::Button(Rect position, Ref<System::String> text)
{
    return DoButton(position, GUIContent::Temp(text), Statics().currentSkin->get_button()->NativePointer());
}

bool GUI::Button(Rect position, Ref<GUIContent> content, Ref<GUIStyle> style)
{
    return DoButton(position, content, style->NativePointer());
}

bool GUI::DoButton(Rect position, Ref<GUIContent> content, void* style)
{
    const Rectf rect = NativeRect(position);
    return KELTO_ICALL(bool (*)(const Rectf*, System::Object*, void*),
                       "KeltoEngine.GUI::INTERNAL_CALL_DoButton(KeltoEngine.Rect&,KeltoEngine.GUIContent,"
                       "System.IntPtr)")(&rect, content.Get(), style);
}

// The hot control carries the held state from one event to the next: a press inside claims it,
// repaints report true while this ID owns it, and the release gives it back. No state is kept in
// GUI itself.
bool GUI::DoRepeatButton(Rect position, Ref<GUIContent> content, Ref<GUIStyle> style, FocusType focusType)
{
    GUIUtility::CheckOnGUI();
    const int32_t id = GUIUtility::GetControlID(Statics().repeatButtonHint, focusType, position);
    Ref<Event> current = Event::get_current();
    // Asks for the event type as this control sees it, which can differ from the plain type, so
    // the ID must be obtained first.
    switch (static_cast<EventType>(current->GetTypeForControl(id)))
    {
    case EventType::MouseDown:
        if (position.Contains(current->get_mousePosition()))
        {
            GUIUtility::set_hotControl(id);
            current->Use();
        }
        // The press itself reports false; the first true comes from the next repaint with the
        // pointer still inside.
        return false;
    case EventType::MouseUp:
        if (GUIUtility::get_hotControl() != id)
            return false;
        // Ownership is given up and the event used even when the pointer has left the rectangle;
        // otherwise the button would stay held. Only the result depends on the position.
        GUIUtility::set_hotControl(0);
        current->Use();
        return position.Contains(current->get_mousePosition());
    case EventType::Repaint:
        style->Draw(position, content, id);
        // Moving out while holding gives false but keeps the hot control, so moving back in gives
        // true again without a new press.
        return id == GUIUtility::get_hotControl() && position.Contains(current->get_mousePosition());
    default:
        return false;
    }
}

bool GUI::DoToggle(Rect position, int32_t id, bool value, Ref<GUIContent> content, void* style)
{
    const Rectf rect = NativeRect(position);
    return KELTO_ICALL(bool (*)(const Rectf*, int32_t, bool, System::Object*, void*),
                       "KeltoEngine.GUI::INTERNAL_CALL_DoToggle(KeltoEngine.Rect&,System.Int32,System.Boolean,"
                       "KeltoEngine.GUIContent,System.IntPtr)")(&rect, id, value, content.Get(), style);
}

// --- Windows.

Rect GUI::Window(int32_t id, Rect clientRect, Ref<WindowFunction> func, Ref<System::String> text)
{
    // The skin is read once, so the window style and the skin handed on come from the same object.
    // get_skin also raises outside a GUI pass, before any window is declared.
    Ref<GUISkin> skin = get_skin();
    return DoWindow(id, clientRect, func, GUIContent::Temp(text), skin->get_window(), skin, true);
}

Rect GUI::Window(int32_t id, Rect clientRect, Ref<WindowFunction> func, Ref<GUIContent> content, Ref<GUIStyle> style)
{
    return DoWindow(id, clientRect, func, content, style, get_skin(), true);
}

void GUI::CallWindowDelegate(Ref<WindowFunction> func, int32_t id, Ref<GUISkin> skin, bool forceRect, float width,
                             float height, Ref<GUIStyle> style)
{
    // The window's own layout state has to be selected first, because BeginWindow, the controls in
    // the function and Layout all work after it.
    GUILayoutUtility::SelectState(id, true);
    Ref<GUISkin> oldSkin = get_skin();
    if (CurrentEventType() == static_cast<int32_t>(EventType::Layout))
    {
        // Stays null unless forceRect is set, so the window's size is then left to its style and
        // contents. With forceRect, a width of 200 and a height of 100 become two fixed hints.
        Ref<GUILayoutHints> hints;
        if (forceRect)
        {
            hints = GUILayoutHints::New(2);
            (*hints)[0] = GUILayout::Width(width).Get();
            (*hints)[1] = GUILayout::Height(height).Get();
        }
        GUILayoutUtility::BeginWindow(id, style, hints);
    }
    // The window's skin is active only around its function. The previous one is put back through
    // the same setter, which makes it current in the engine again as well.
    set_skin(skin);
    func->Invoke(id);
    // The function may have used the layout event: then nothing is laid out.
    if (CurrentEventType() == static_cast<int32_t>(EventType::Layout))
        GUILayoutUtility::Layout();
    set_skin(oldSkin);
}

Rect GUI::DoWindow(int32_t id, Rect clientRect, Ref<WindowFunction> func, Ref<GUIContent> title,
                   Ref<GUIStyle> style, Ref<GUISkin> skin, bool forceRectOnLayout)
{
    // The window function is only handed over with the other arguments; it runs later through
    // CallWindowDelegate. The rectangle returned is the engine's, so callers must use it in place
    // of clientRect.
    const Rectf rect = NativeRect(clientRect);
    const Rectf result = KELTO_ICALL(Rectf (*)(int32_t, const Rectf*, System::Object*, System::Object*,
                                               System::Object*, System::Object*, bool),
                                     "KeltoEngine.GUI::INTERNAL_CALL_DoWindow(System.Int32,KeltoEngine.Rect&,"
                                     "KeltoEngine.GUI/WindowFunction,KeltoEngine.GUIContent,KeltoEngine.GUIStyle,"
                                     "KeltoEngine.GUISkin,System.Boolean)")(
        id, &rect, func.Get(), title.Get(), style.Get(), skin.Get(), forceRectOnLayout);
    return std::bit_cast<Rect>(result);
}

void GUI::DragWindow(Rect position)
{
    const Rectf rect = NativeRect(position);
    KELTO_ICALL(void (*)(const Rectf*), "KeltoEngine.GUI::INTERNAL_CALL_DragWindow(KeltoEngine.Rect&)")(&rect);
}

// The area starts at the window's own origin, so it covers windows up to 10000 units in each
// direction.
void GUI::DragWindow() { DragWindow(Rect(0.0f, 0.0f, 10000.0f, 10000.0f)); }

void GUI::BringWindowToFront(int32_t windowID)
{
    KELTO_ICALL(void (*)(int32_t), "KeltoEngine.GUI::BringWindowToFront(System.Int32)")(windowID);
}

void GUI::FocusWindow(int32_t windowID)
{
    KELTO_ICALL(void (*)(int32_t), "KeltoEngine.GUI::FocusWindow(System.Int32)")(windowID);
}
} // namespace KeltoEngine

KELTO_REGISTER_VALUE_TYPE(KeltoEngine::ScaleMode, "KeltoEngine", "KeltoEngine", "ScaleMode") {}
// The slash marks a type nested in GUI, and the DoWindow signature spells it the same way; the two
// must stay in step.
KELTO_REGISTER_CLASS(KeltoEngine::WindowFunction, "KeltoEngine", "KeltoEngine", "GUI/WindowFunction") {}
KELTO_REGISTER_CLASS(KeltoEngine::GUI, "KeltoEngine", "KeltoEngine", "GUI") {}
