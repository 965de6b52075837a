/*
 * Sets up and closes each GUI pass and gives controls access to state they share, much of it held
 * by the engine and reached through internal calls. BeginGUI stores the skin mode and the owner's
 * ID in statics; GetDefaultSkin and EndGUI read them later, so BeginGUI has to come first. A pass
 * closes through Internal_ExitGUI, called by EndGUI or, for a recognised exit exception, by
 * EndGUIFromException. The pivot methods replace the GUI matrix with a product that includes the
 * old one, so their effects add up from call to call.
 */
#include "ScriptingApi/IMGUI/GUIUtility.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/IMGUI/ControlStateCache.h"
#include "ScriptingApi/IMGUI/Event.h"
#include "ScriptingApi/IMGUI/GUI.h"
#include "ScriptingApi/IMGUI/GUIClip.h"
#include "ScriptingApi/IMGUI/GUIContent.h"
#include "ScriptingApi/IMGUI/GUILayoutUtility.h"
#include "ScriptingApi/IMGUI/GUISkin.h"
#include "ScriptingApi/Math/Matrix4x4.h"
#include "ScriptingApi/Math/Quaternion.h"
#include "ScriptingApi/Math/Vector3.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Runtime/Core/Math/Rectf.h"

#include <bit>

namespace KeltoEngine
{
using namespace Aotrun;

void GUIUtility::BeginGUI(int32_t skinMode, int32_t instanceID, int32_t layoutType)
{
    // The skin mode is stored before the skin is reset, because GetDefaultSkin chooses the
    // built-in skin by s_SkinMode.
    StaticFields& statics = Statics();
    statics.s_SkinMode = skinMode;
    statics.s_OriginalID = instanceID;
    GUI::set_skin(nullptr);
    if (layoutType != 0)
    {
        GUILayoutUtility::SelectState(instanceID, false);
        GUILayoutUtility::BeginOwner(instanceID);
    }
    // Cleared at the start, so a change reported by an earlier pass is not taken for one made in
    // this pass.
    GUI::set_changed(false);
}

void GUIUtility::EndGUI(int32_t layoutType)
{
    // Internal_ExitGUI is in the finally part, so the engine's side of the pass is closed even
    // when the layout driver raises.
    TryFinally(
        [layoutType] {
            if (Event::get_current()->get_type() == static_cast<int32_t>(EventType::Layout))
            {
                if (layoutType == 1)
                    GUILayoutUtility::Layout();
                else if (layoutType == 2)
                    GUILayoutUtility::LayoutToScreen();
            }
            // Uses the ID stored by BeginGUI, since code run during the pass may have selected
            // another layout state.
            GUILayoutUtility::SelectState(Statics().s_OriginalID, false);
            GUIContent::ClearStaticCache();
        },
        [] { Internal_ExitGUI(); });
}

// Compares class pointers, so a class derived from ExitGUIException does not match, and only one
// level of wrapping is looked through. On false Internal_ExitGUI has not been called and closing
// the pass is left to the caller.
bool GUIUtility::EndGUIFromException(Ref<System::Exception> exception)
{
    if (!exception)
        return false;
    RtClass* const exit = ExitGUIException::GetClass();
    if (exception->GetRtClass() != exit)
    {
        Ref<System::Exception> inner = exception->get_InnerException();
        if (!inner || inner->GetRtClass() != exit)
            return false;
    }
    Internal_ExitGUI();
    return true;
}

void GUIUtility::Internal_ExitGUI() { KELTO_ICALL(void (*)(), "KeltoEngine.GUIUtility::Internal_ExitGUI()")(); }

int32_t GUIUtility::GetControlID(FocusType focus) { return GetControlID(0, focus); }

int32_t GUIUtility::GetControlID(int32_t hint, FocusType focus)
{
    return KELTO_ICALL(int32_t (*)(int32_t, int32_t),
                       "KeltoEngine.GUIUtility::GetControlID(System.Int32,KeltoEngine.FocusType)")(
        hint, static_cast<int32_t>(focus));
}

// The overloads with a rectangle go through a different internal call from those without one; a
// missing hint is passed as 0 in both cases.
int32_t GUIUtility::GetControlID(FocusType focus, Rect position)
{
    return Internal_GetNextControlID2(0, focus, position);
}

int32_t GUIUtility::GetControlID(int32_t hint, FocusType focus, Rect position)
{
    return Internal_GetNextControlID2(hint, focus, position);
}

int32_t GUIUtility::Internal_GetNextControlID2(int32_t hint, FocusType focus, Rect rect)
{
    // The bit cast compiles only while Rect and Rectf have the same size, and it relies on their
    // fields being in the same order. The copy is a local whose address is valid just for the
    // duration of the call.
    const Rectf native = std::bit_cast<Rectf>(rect);
    return KELTO_ICALL(int32_t (*)(int32_t, int32_t, const Rectf*),
                       "KeltoEngine.GUIUtility::INTERNAL_CALL_Internal_GetNextControlID2(System.Int32,"
                       "KeltoEngine.FocusType,KeltoEngine.Rect&)")(hint, static_cast<int32_t>(focus), &native);
}

Ref<System::Object> GUIUtility::GetStateObject(Ref<System::Type> type, int32_t controlID)
{
    return ControlStateCache::GetOrCreate(type, controlID);
}

// The value is kept by the engine, not in StaticFields. The cell grid writes 0 to let go of the
// hot control and reads 0 as no control being hot.
int32_t GUIUtility::get_hotControl() { return Internal_GetHotControl(); }
void GUIUtility::set_hotControl(int32_t value) { Internal_SetHotControl(value); }

int32_t GUIUtility::Internal_GetHotControl()
{
    return KELTO_ICALL(int32_t (*)(), "KeltoEngine.GUIUtility::Internal_GetHotControl()")();
}

void GUIUtility::Internal_SetHotControl(int32_t value)
{
    KELTO_ICALL(void (*)(int32_t), "KeltoEngine.GUIUtility::Internal_SetHotControl(System.Int32)")(value);
}

int32_t GUIUtility::get_keyboardControl()
{
    return KELTO_ICALL(int32_t (*)(), "KeltoEngine.GUIUtility::get_keyboardControl()")();
}

void GUIUtility::set_keyboardControl(int32_t value)
{
    KELTO_ICALL(void (*)(int32_t), "KeltoEngine.GUIUtility::set_keyboardControl(System.Int32)")(value);
}

Ref<System::String> GUIUtility::get_systemCopyBuffer()
{
    return KELTO_ICALL(System::String* (*)(), "KeltoEngine.GUIUtility::get_systemCopyBuffer()")();
}

void GUIUtility::set_systemCopyBuffer(Ref<System::String> value)
{
    KELTO_ICALL(void (*)(System::String*), "KeltoEngine.GUIUtility::set_systemCopyBuffer(System.String)")(value.Get());
}

Ref<GUISkin> GUIUtility::GetDefaultSkin()
{
    StaticFields& statics = Statics();
    // The built-in skin is asked for on every call, even after the fallback was made, so the
    // fallback is returned only while that lookup gives null. Since s_FallbackSkin is tested
    // before logging, the error is not repeated once the fallback exists.
    if (Ref<GUISkin> skin = Internal_GetDefaultSkin(statics.s_SkinMode))
        return skin;
    // Without the built-in skin every pass would fail on its skin reset: one
    // error, then a skin made in memory for the rest of the run.
    if (!statics.s_FallbackSkin)
    {
        Debug::LogError("The built-in GUI skin \"GameSkin/GameSkin.guiskin\" could not be loaded; "
                        "the GUI uses a skin with default styles"_s);
        statics.s_FallbackSkin = ScriptableObject::CreateInstance<GUISkin>();
        statics.s_FallbackSkin->set_hideFlags(HideFlags::HideAndDontSave);
    }
    return statics.s_FallbackSkin;
}

Ref<GUISkin> GUIUtility::Internal_GetDefaultSkin(int32_t skinMode)
{
    return Cast<GUISkin>(KELTO_ICALL(System::Object* (*)(int32_t),
                                     "KeltoEngine.GUIUtility::Internal_GetDefaultSkin(System.Int32)")(skinMode));
}

int32_t GUIUtility::CheckOnGUI()
{
    // A depth of 0 or less means that no GUI pass is running. Controls such as the cell grid call
    // this before touching any pass state.
    const int32_t depth = Internal_GetGUIDepth();
    if (depth <= 0)
        Raise<System::ArgumentException>("You can only call GUI functions from inside OnGUI.");
    return depth;
}

int32_t GUIUtility::Internal_GetGUIDepth()
{
    return KELTO_ICALL(int32_t (*)(), "KeltoEngine.GUIUtility::Internal_GetGUIDepth()")();
}

bool GUIUtility::get_mouseUsed() { return KELTO_ICALL(bool (*)(), "KeltoEngine.GUIUtility::get_mouseUsed()")(); }

void GUIUtility::set_mouseUsed(bool value)
{
    KELTO_ICALL(void (*)(bool), "KeltoEngine.GUIUtility::set_mouseUsed(System.Boolean)")(value);
}

namespace
{
// TRS(p, rotation, scale) x TRS(-p, identity, 1): the transformation about p.
Matrix4x4 AboutPivot(Vector2 p, Quaternion rotation, Vector3 scale)
{
    // The right-hand matrix acts first: a point is moved so that p lies at the origin, turned or
    // scaled, then moved back. With p (100, 50) and scale 2, the point (110, 50) becomes (10, 0),
    // then (20, 0), then (120, 50), while p itself stays in place.
    return Matrix4x4::TRS(Vector3(p.x, p.y, 0.0f), rotation, scale) *
           Matrix4x4::TRS(Vector3(-p.x, -p.y, 0.0f), Quaternion::get_identity(), Vector3(1.0f, 1.0f, 1.0f));
}
} // namespace

void GUIUtility::RotateAroundPivot(float angle, Vector2 pivotPoint)
{
    const Matrix4x4 old = GUI::get_matrix();
    // The identity is set only for Unclip, so the pivot is converted without the current matrix;
    // the last line replaces it with the final product.
    GUI::set_matrix(Matrix4x4::get_identity());
    const Vector2 p = GUIClip::Unclip(pivotPoint);
    const Matrix4x4 m = AboutPivot(p, Quaternion::Euler(0.0f, 0.0f, angle), Vector3(1.0f, 1.0f, 1.0f));
    // The old matrix acts on a point first and the rotation after it, so the rotation turns what
    // earlier calls have already transformed.
    GUI::set_matrix(m * old);
}

void GUIUtility::ScaleAroundPivot(Vector2 scale, Vector2 pivotPoint)
{
    const Matrix4x4 old = GUI::get_matrix();
    // Unlike in RotateAroundPivot, the current matrix is still set here, so an earlier scale or
    // rotation also moves the pivot.
    const Vector2 p = GUIClip::Unclip(pivotPoint);
    // The z scale is 1, so depth is unchanged and only x and y are scaled.
    const Matrix4x4 m = AboutPivot(p, Quaternion::get_identity(), Vector3(scale.x, scale.y, 1.0f));
    GUI::set_matrix(m * old);
}
} // namespace KeltoEngine

KELTO_REGISTER_VALUE_TYPE(KeltoEngine::FocusType, "KeltoEngine", "KeltoEngine", "FocusType") {}
KELTO_REGISTER_CLASS(KeltoEngine::ExitGUIException, "KeltoEngine", "KeltoEngine", "ExitGUIException") {}
KELTO_REGISTER_CLASS(KeltoEngine::GUIUtility, "KeltoEngine", "KeltoEngine", "GUIUtility") {}
