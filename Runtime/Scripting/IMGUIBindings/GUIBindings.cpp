// Internal calls of KeltoEngine.GUI, GUIUtility, GUIClip and GUILayoutUtility:
// each reads or writes one field of the GUI state or runs one native control,
// window or clip-stack operation. Booleans are stored as 0 or 1 whatever the
// caller passed. Outside a GUI manager's lifetime (no state) reads give the
// defaults and writes do nothing.
#include "Runtime/Scripting/IMGUIBindings/IMGUIBindings_Local.h"

#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptGUIBehaviour.h"

#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIMaterials.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/IMGUI/IMGUIState.h"

#include "Runtime/Managers/BuiltinResourceManager.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Shaders/Material.h"

#include "Runtime/Core/CommandLine/CopyBuffer.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/Matrix4x4f.h"

#include <memory>

namespace
{
// The name is looked up among the built-in resources, so it must match the resource's name there
// exactly.
constexpr char kDefaultSkinName[] = "GameSkin/GameSkin.guiskin";

IMGUIState* GUIState() { return GetIMGUIStatePtr(); }

// A null style pointer gives one default-constructed style shared by all callers, so the controls
// below can pass a reference without testing first. The style calls in IMGUIBindings.cpp raise for
// null instead.
const GUIStyle& NativeStyle(const void* style)
{
    static const GUIStyle s_Empty;
    return style ? *static_cast<const GUIStyle*>(style) : s_Empty;
}

// --- GUI: colours and flags.

void GUI_GetColor(ColorRGBAf* out)
{
    const IMGUIState* state = GUIState();
    *out = state ? state->color : ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
}
void GUI_SetColor(const ColorRGBAf* value)
{
    if (IMGUIState* state = GUIState())
        state->color = *value;
}
void GUI_SetBackgroundColor(const ColorRGBAf* value)
{
    if (IMGUIState* state = GUIState())
        state->backgroundColor = *value;
}
void GUI_GetContentColor(ColorRGBAf* out)
{
    const IMGUIState* state = GUIState();
    *out = state ? state->contentColor : ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
}
void GUI_SetContentColor(const ColorRGBAf* value)
{
    if (IMGUIState* state = GUIState())
        state->contentColor = *value;
}
bool GUI_GetChanged()
{
    const IMGUIState* state = GUIState();
    // The test of state comes first, so without a state the answer is false and nothing is read
    // through the null pointer.
    return state && state->changed;
}
void GUI_SetChanged(bool value)
{
    if (IMGUIState* state = GUIState())
        state->changed = value;
}
bool GUI_GetEnabled()
{
    const IMGUIState* state = GUIState();
    // Here a missing state means true: the GUI counts as enabled until a state says otherwise.
    return !state || state->enabled;
}
void GUI_SetEnabled(bool value)
{
    if (IMGUIState* state = GUIState())
        state->enabled = value;
}
void GUI_SetTooltip(ScriptingStringPtr) {}
bool GUI_GetUsePageScrollbars() { return true; }
void GUI_RepaintEditorWindow() {}

// A missing material becomes a null managed reference; otherwise the material's wrapper is found
// or made.
ScriptingObjectPtr MaterialWrapper(Kelto::Material* material)
{
    return material ? GetOrCreateScriptingWrapper(material) : nullptr;
}
ScriptingObjectPtr GUI_GetBlendMaterial() { return MaterialWrapper(GetGUIBlendMaterial()); }
ScriptingObjectPtr GUI_GetBlitMaterial() { return MaterialWrapper(GetGUIBlitMaterial()); }

// --- GUI: controls. Without a GUI state there is no event to act on.

void GUI_DoLabel(const Rectf* position, ScriptingObjectPtr content, void* style)
{
    // The conversion runs before the state is tested, so null content is warned about even when
    // nothing can be drawn. The reference is to one record that each ConvertContent call
    // overwrites, so it has to be used before the next conversion.
    const GUIContent& converted = ConvertContent(content);
    if (IMGUIState* state = GUIState())
        DoLabel(*state, *position, converted, NativeStyle(style));
}
bool GUI_DoButton(const Rectf* position, ScriptingObjectPtr content, void* style)
{
    const GUIContent& converted = ConvertContent(content);
    IMGUIState* state = GUIState();
    // Without a state the button reports no click and DoButton is not reached.
    return state && DoButton(*state, *position, converted, NativeStyle(style));
}
bool GUI_DoToggle(const Rectf* position, int32_t id, bool value, ScriptingObjectPtr content, void* style)
{
    const GUIContent& converted = ConvertContent(content);
    IMGUIState* state = GUIState();
    // The caller's value goes back unchanged, not false: a toggle that was on stays on when there
    // is no state to process it with.
    if (!state)
        return value;
    return DoToggle(*state, *position, id, value, converted, NativeStyle(style));
}

// --- GUI: windows. The native window keeps the managed function, style and
// skin through GC handles and hands them back to the managed
// "KeltoEngine.GUI::CallWindowDelegate" when the window's turn comes.

class HeldObject
{
public:
    // A null object takes no handle. The value 0 marks that case, and both the destructor and Get
    // test for it before they use the handle.
    explicit HeldObject(ScriptingObjectPtr object) : m_Handle(object ? ScriptingGCHandleNew(object) : 0) {}
    // Each handle taken in the constructor is given back once, here; a handle left unfreed would
    // keep its managed object reachable for good.
    ~HeldObject()
    {
        if (m_Handle)
            ScriptingGCHandleFree(m_Handle);
    }
    // A copy would hold the same handle number, and the second destructor would free it again.
    HeldObject(const HeldObject&) = delete;
    HeldObject& operator=(const HeldObject&) = delete;
    // The object is asked for through the handle at each use instead of being remembered as a raw
    // pointer next to it.
    ScriptingObjectPtr Get() const { return m_Handle ? ScriptingGCHandleGetTarget(m_Handle) : nullptr; }

private:
    ScriptingGCHandle m_Handle;
};

// Everything a window's later call needs from the managed side. It lives as long as the window
// function that captures it, and its members free their handles when it goes.
struct WindowCall
{
    HeldObject function;
    HeldObject skin;
    HeldObject style;
    bool forceRect;
    // The order here is function, skin, style, while GUI_DoWindow receives style before skin. All
    // three have the same type, so a swap at the call would compile and hand the managed side the
    // wrong objects.
    WindowCall(ScriptingObjectPtr f, ScriptingObjectPtr k, ScriptingObjectPtr s, bool force)
        : function(f), skin(k), style(s), forceRect(force)
    {
    }
};

// Gives an empty method when there is no scripting manager; RunWindowCall tests for that and
// leaves the window's contents out.
ScriptingMethod CallWindowDelegateMethod()
{
    const ScriptingManager* manager = GetScriptingManager();
    return manager ? manager->GetCommonClasses().gui_CallWindowDelegate : ScriptingMethod();
}

// Runs when the window's turn comes, which is later than the GUI_DoWindow call that made it. The
// method and the GUI state are therefore fetched again here, and without either of them nothing is
// invoked.
void RunWindowCall(const WindowCall& call, int32_t id)
{
    const ScriptingMethod method = CallWindowDelegateMethod();
    IMGUIState* state = GUIState();
    if (!method || !state)
        return;
    // The window is looked up by ID at this moment, so the managed side gets its present size and
    // not the rectangle once passed to GUI_DoWindow. A window that is not found is reported as 0
    // by 0.
    const GUIWindow* window = state->windows ? state->windows->Find(id) : nullptr;
    // The arguments are positional: function, ID, skin, force flag, width, height, style. This
    // order has to stay that of the managed CallWindowDelegate's parameters.
    ScriptingInvocation invocation(method);
    // The invocation must not log by itself, because the exception is caught below and passed to
    // GUIPassExceptions, which decides what is reported. Logging here as well would also show the
    // exit exceptions that are meant to end a window silently.
    invocation.logException = false;
    invocation.AddObject(call.function.Get());
    invocation.AddInt(id);
    invocation.AddObject(call.skin.Get());
    invocation.AddInt(call.forceRect ? 1 : 0);
    invocation.AddFloat(window ? window->rect.width : 0.0f);
    invocation.AddFloat(window ? window->rect.height : 0.0f);
    invocation.AddObject(call.style.Get());
    // As a behaviour's pass: an exit exception ends the window silently.
    GUIPassExceptions exceptions;
    // Stays null when the managed function returns normally; InvokeCatching fills it in otherwise,
    // so that a script's exception does not unwind through the native window code.
    ScriptingExceptionPtr exception = nullptr;
    invocation.InvokeCatching(&exception);
    exceptions.Report(exception, 0);
}

Rectf GUI_DoWindow(int32_t id, const Rectf* clientRect, ScriptingObjectPtr function, ScriptingObjectPtr title,
                   ScriptingObjectPtr style, ScriptingObjectPtr skin, bool forceRectOnLayout)
{
    const GUIContent& converted = ConvertContent(title);
    IMGUIState* state = GUIState();
    // With no state the window keeps the rectangle it came with, and no handles are taken.
    if (!state)
        return *clientRect;
    // std::function needs a callable that can be copied, and WindowCall cannot be. Sharing it
    // through the pointer lets every copy of the function use the same three handles, which are
    // freed when the last copy is destroyed.
    auto call = std::make_shared<WindowCall>(function, skin, style, forceRectOnLayout);
    GUIWindowFunction run = [call](int32_t windowID) { RunWindowCall(*call, windowID); };
    // Unlike the label, button and toggle, this call receives the managed style object and not its
    // native pointer, so the record is read from the object's native pointer field. A null style,
    // or one without a record, goes on to DoWindow as null and is not replaced by the empty style.
    void** styleField = NativePtrField(style);
    const GUIStyle* nativeStyle = styleField ? static_cast<const GUIStyle*>(*styleField) : nullptr;
    // The title is still the shared content record here, so no other conversion may come between
    // ConvertContent above and this call.
    return DoWindow(*state, id, *clientRect, std::move(run), converted, nativeStyle, forceRectOnLayout, false);
}
void GUI_DragWindow(const Rectf* position)
{
    if (IMGUIState* state = GUIState())
        DragWindow(*state, *position);
}
void GUI_BringWindowToFront(int32_t id)
{
    if (IMGUIState* state = GUIState())
        BringWindowToFront(*state, id);
}
void GUI_FocusWindow(int32_t id)
{
    if (IMGUIState* state = GUIState())
        FocusWindow(*state, id);
}

// --- GUILayoutUtility: the window rectangles.

Rectf GUILayoutUtility_GetWindowRect(int32_t id)
{
    const IMGUIState* state = GUIState();
    // A rectangle of zero size at the origin stands for no state.
    return state ? GetWindowRect(*state, id) : Rectf(0.0f, 0.0f, 0.0f, 0.0f);
}
void GUILayoutUtility_MoveWindow(int32_t id, const Rectf* rect)
{
    if (IMGUIState* state = GUIState())
        MoveWindow(*state, id, *rect);
}
// Whether a layout owner (a GUI behaviour) still exists.
bool GUILayoutUtility_OwnerExists(int32_t instanceID) { return Object::FindByInstanceID(instanceID) != nullptr; }

// --- GUIUtility.

int32_t GUIUtility_GetControlID(int32_t hint, int32_t focus)
{
    // No rectangle is given for this control; GUIUtility_GetNextControlID2 makes the same request
    // with one. Both answer 0 when there is no state to number controls in.
    IMGUIState* state = GUIState();
    return state ? state->GetControlID(hint, focus, nullptr) : 0;
}
int32_t GUIUtility_GetNextControlID2(int32_t hint, int32_t focus, const Rectf* rect)
{
    IMGUIState* state = GUIState();
    return state ? state->GetControlID(hint, focus, rect) : 0;
}
int32_t GUIUtility_GetHotControl()
{
    const IMGUIState* state = GUIState();
    // The hot control is kept in the block behind the shared pointer, while the keyboard control
    // is a field of the state itself. The getter and the setter of each must go to the same place.
    return state ? state->shared->hotControl : 0;
}
void GUIUtility_SetHotControl(int32_t id)
{
    if (IMGUIState* state = GUIState())
        state->shared->hotControl = id;
}
int32_t GUIUtility_GetKeyboardControl()
{
    const IMGUIState* state = GUIState();
    return state ? state->keyboardControl : 0;
}
void GUIUtility_SetKeyboardControl(int32_t id)
{
    if (IMGUIState* state = GUIState())
        state->keyboardControl = id;
}
// The copy buffer does not depend on the GUI state, so these two calls also work outside a GUI
// manager's lifetime.
ScriptingStringPtr GUIUtility_GetSystemCopyBuffer() { return CreateScriptingString(GetCopyBuffer()); }
void GUIUtility_SetSystemCopyBuffer(ScriptingStringPtr text) { SetCopyBuffer(ScriptingStringToCppString(text)); }

// The built-in skin, loaded on the first request and kept by instance ID; a
// failed load is not retried (the managed side falls back once).
int32_t s_DefaultSkinID = 0;
// Needed beside the ID because an ID of 0 alone cannot tell a skin not yet asked for from one that
// failed to load.
bool s_DefaultSkinFailed = false;

// The first request loads the skin and records either its ID or the failure; later requests only
// look the ID up. The result is null after a failed load, and also when the recorded object no
// longer exists or is not a ScriptBehaviour.
ScriptingObjectPtr GUIUtility_GetDefaultSkin(int32_t)
{
    if (s_DefaultSkinID == 0 && !s_DefaultSkinFailed)
    {
        // The skin is asked for as a ScriptBehaviour because it is a scripted object: what managed
        // code wants is the script instance behind it.
        Object* resource = GetBuiltinResource(ClassID::ScriptBehaviour, kDefaultSkinName);
        if (resource)
            s_DefaultSkinID = resource->GetInstanceID();
        else
            s_DefaultSkinFailed = true;
    }
    if (s_DefaultSkinID == 0)
        return nullptr;
    // Finding the object by ID on each request means a destroyed skin yields null and not a stale
    // pointer. The ID stays set in that case, so the skin is loaded again only after
    // ForgetGUIDefaultSkin.
    auto* skin = dynamic_cast<ScriptBehaviour*>(Object::FindByInstanceID(s_DefaultSkinID));
    return skin ? skin->GetInstance() : nullptr;
}
void GUIUtility_ExitGUI() {}
int32_t GUIUtility_GetGUIDepth()
{
    const IMGUIState* state = GUIState();
    // Depth 0 is the answer without a state.
    return state ? state->depth : 0;
}
bool GUIUtility_GetMouseUsed()
{
    const IMGUIState* state = GUIState();
    return state && state->mouseUsed;
}
void GUIUtility_SetMouseUsed(bool value)
{
    if (IMGUIState* state = GUIState())
        state->mouseUsed = value;
}

// --- GUIClip: the clip stack of the running pass reports its own misuse.

void GUIClip_Push(const Rectf* screenRect, const Vector2f* scrollOffset, const Vector2f* renderOffset,
                  bool resetOffset)
{
    // The clip stack is given the state's current event with each push, pop and matrix change.
    // Each push needs its matching GUIClip_Pop.
    if (IMGUIState* state = GUIState())
        state->clip.Push(state->GetEvent(), *screenRect, *scrollOffset, *renderOffset, resetOffset);
}
void GUIClip_Pop()
{
    if (IMGUIState* state = GUIState())
        state->clip.Pop(state->GetEvent());
}
// The point is both input and result: it is read, converted and written back in place. Without a
// state it becomes (0, 0) and does not keep the value passed in.
void GUIClip_Unclip(Vector2f* point)
{
    const IMGUIState* state = GUIState();
    *point = state ? state->clip.Unclip(*point) : Vector2f(0.0f, 0.0f);
}
Matrix4x4f GUIClip_GetMatrix()
{
    const IMGUIState* state = GUIState();
    // The identity matrix leaves points where they are, which fits having no clip stack.
    return state ? state->clip.GetMatrix() : Matrix4x4f::Identity();
}
void GUIClip_SetMatrix(const Matrix4x4f* matrix)
{
    if (IMGUIState* state = GUIState())
        state->clip.SetMatrix(state->GetEvent(), *matrix);
}
} // namespace

// Makes the next request load the skin afresh. Both values have to be reset: with the ID at 0 but
// the failure mark still set, GUIUtility_GetDefaultSkin would go on answering null without trying.
void ForgetGUIDefaultSkin()
{
    s_DefaultSkinID = 0;
    s_DefaultSkinFailed = false;
}

// Ties each managed signature to its native function. The string must spell the managed
// declaration exactly, and the function's parameters must agree with it in order and kind, since
// the text says nothing to the C++ compiler about them. RegisterIMGUIInternalCalls runs this after
// emptying the list of names.
void RegisterGUIInternalCalls()
{
    // A managed by-reference struct, written with an ampersand in the signature, arrives as a
    // pointer, here a ColorRGBAf pointer.
    RegisterIMGUICall("KeltoEngine.GUI::INTERNAL_get_color(KeltoEngine.Color&)", &GUI_GetColor);
    RegisterIMGUICall("KeltoEngine.GUI::INTERNAL_set_color(KeltoEngine.Color&)", &GUI_SetColor);
    RegisterIMGUICall("KeltoEngine.GUI::INTERNAL_set_backgroundColor(KeltoEngine.Color&)", &GUI_SetBackgroundColor);
    RegisterIMGUICall("KeltoEngine.GUI::INTERNAL_get_contentColor(KeltoEngine.Color&)", &GUI_GetContentColor);
    RegisterIMGUICall("KeltoEngine.GUI::INTERNAL_set_contentColor(KeltoEngine.Color&)", &GUI_SetContentColor);
    RegisterIMGUICall("KeltoEngine.GUI::get_changed()", &GUI_GetChanged);
    RegisterIMGUICall("KeltoEngine.GUI::set_changed(System.Boolean)", &GUI_SetChanged);
    RegisterIMGUICall("KeltoEngine.GUI::get_enabled()", &GUI_GetEnabled);
    RegisterIMGUICall("KeltoEngine.GUI::set_enabled(System.Boolean)", &GUI_SetEnabled);
    RegisterIMGUICall("KeltoEngine.GUI::Internal_SetTooltip(System.String)", &GUI_SetTooltip);
    // The style is declared as System.IntPtr, so the native record itself arrives and not the
    // managed GUIStyle.
    RegisterIMGUICall("KeltoEngine.GUI::INTERNAL_CALL_DoLabel(KeltoEngine.Rect&,KeltoEngine.GUIContent,System.IntPtr)",
                      &GUI_DoLabel);
    RegisterIMGUICall("KeltoEngine.GUI::get_blendMaterial()", &GUI_GetBlendMaterial);
    RegisterIMGUICall("KeltoEngine.GUI::get_blitMaterial()", &GUI_GetBlitMaterial);
    RegisterIMGUICall("KeltoEngine.GUI::INTERNAL_CALL_DoButton(KeltoEngine.Rect&,KeltoEngine.GUIContent,System.IntPtr)",
                      &GUI_DoButton);
    RegisterIMGUICall("KeltoEngine.GUI::INTERNAL_CALL_DoToggle(KeltoEngine.Rect&,System.Int32,System.Boolean,"
                      "KeltoEngine.GUIContent,System.IntPtr)",
                      &GUI_DoToggle);
    RegisterIMGUICall("KeltoEngine.GUI::get_usePageScrollbars()", &GUI_GetUsePageScrollbars);
    RegisterIMGUICall("KeltoEngine.GUI::InternalRepaintEditorWindow()", &GUI_RepaintEditorWindow);
    // Style and skin are managed objects in this signature, which is why GUI_DoWindow takes object
    // pointers for them.
    RegisterIMGUICall("KeltoEngine.GUI::INTERNAL_CALL_DoWindow(System.Int32,KeltoEngine.Rect&,"
                      "KeltoEngine.GUI/WindowFunction,KeltoEngine.GUIContent,KeltoEngine.GUIStyle,"
                      "KeltoEngine.GUISkin,System.Boolean)",
                      &GUI_DoWindow);
    RegisterIMGUICall("KeltoEngine.GUI::INTERNAL_CALL_DragWindow(KeltoEngine.Rect&)", &GUI_DragWindow);
    RegisterIMGUICall("KeltoEngine.GUI::BringWindowToFront(System.Int32)", &GUI_BringWindowToFront);
    RegisterIMGUICall("KeltoEngine.GUI::FocusWindow(System.Int32)", &GUI_FocusWindow);

    RegisterIMGUICall("KeltoEngine.GUILayoutUtility::Internal_GetWindowRect(System.Int32)",
                      &GUILayoutUtility_GetWindowRect);
    RegisterIMGUICall("KeltoEngine.GUILayoutUtility::INTERNAL_CALL_Internal_MoveWindow(System.Int32,KeltoEngine.Rect&)",
                      &GUILayoutUtility_MoveWindow);
    RegisterIMGUICall("KeltoEngine.GUILayoutUtility::Internal_OwnerExists(System.Int32)", &GUILayoutUtility_OwnerExists);

    // The enum FocusType is received as a plain 32-bit integer.
    RegisterIMGUICall("KeltoEngine.GUIUtility::GetControlID(System.Int32,KeltoEngine.FocusType)",
                      &GUIUtility_GetControlID);
    RegisterIMGUICall("KeltoEngine.GUIUtility::INTERNAL_CALL_Internal_GetNextControlID2(System.Int32,"
                      "KeltoEngine.FocusType,KeltoEngine.Rect&)",
                      &GUIUtility_GetNextControlID2);
    RegisterIMGUICall("KeltoEngine.GUIUtility::Internal_GetHotControl()", &GUIUtility_GetHotControl);
    RegisterIMGUICall("KeltoEngine.GUIUtility::Internal_SetHotControl(System.Int32)", &GUIUtility_SetHotControl);
    RegisterIMGUICall("KeltoEngine.GUIUtility::get_keyboardControl()", &GUIUtility_GetKeyboardControl);
    RegisterIMGUICall("KeltoEngine.GUIUtility::set_keyboardControl(System.Int32)", &GUIUtility_SetKeyboardControl);
    RegisterIMGUICall("KeltoEngine.GUIUtility::get_systemCopyBuffer()", &GUIUtility_GetSystemCopyBuffer);
    RegisterIMGUICall("KeltoEngine.GUIUtility::set_systemCopyBuffer(System.String)", &GUIUtility_SetSystemCopyBuffer);
    RegisterIMGUICall("KeltoEngine.GUIUtility::Internal_GetDefaultSkin(System.Int32)", &GUIUtility_GetDefaultSkin);
    RegisterIMGUICall("KeltoEngine.GUIUtility::Internal_ExitGUI()", &GUIUtility_ExitGUI);
    RegisterIMGUICall("KeltoEngine.GUIUtility::Internal_GetGUIDepth()", &GUIUtility_GetGUIDepth);
    RegisterIMGUICall("KeltoEngine.GUIUtility::get_mouseUsed()", &GUIUtility_GetMouseUsed);
    RegisterIMGUICall("KeltoEngine.GUIUtility::set_mouseUsed(System.Boolean)", &GUIUtility_SetMouseUsed);

    // The two vectors are the scroll offset and then the render offset; having the same type, they
    // would be exchanged without a compile error.
    RegisterIMGUICall("KeltoEngine.GUIClip::INTERNAL_CALL_Push(KeltoEngine.Rect&,KeltoEngine.Vector2&,"
                      "KeltoEngine.Vector2&,System.Boolean)",
                      &GUIClip_Push);
    RegisterIMGUICall("KeltoEngine.GUIClip::Pop()", &GUIClip_Pop);
    RegisterIMGUICall("KeltoEngine.GUIClip::INTERNAL_CALL_Unclip_Vector2(KeltoEngine.Vector2&)", &GUIClip_Unclip);
    RegisterIMGUICall("KeltoEngine.GUIClip::GetMatrix()", &GUIClip_GetMatrix);
    RegisterIMGUICall("KeltoEngine.GUIClip::INTERNAL_CALL_SetMatrix(KeltoEngine.Matrix4x4&)", &GUIClip_SetMatrix);
}
