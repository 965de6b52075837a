// Each member resolves its internal call once, by full signature.
#include "ScriptingApi/IMGUI/GUIStyle.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/IMGUI/GUIContent.h"
#include "ScriptingApi/IMGUI/GUISkin.h"
#include "ScriptingApi/IMGUI/GUIStyleState.h"
#include "ScriptingApi/IMGUI/RectOffset.h"
#include "ScriptingApi/Text/Font.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Runtime/Core/Math/Rectf.h"
#include "Runtime/Core/Math/Vector2f.h"
#include "Runtime/Scripting/IMGUIBindings/GUIStyleDrawArguments.h"

#include <bit>
#include <cmath>
#include <cstddef>

namespace KeltoEngine
{
using namespace Aotrun;

namespace
{
using StyleCall = void (*)(System::Object*);
using StyleIntGetter = int32_t (*)(System::Object*);
using StyleIntSetter = void (*)(System::Object*, int32_t);
using StyleBoolGetter = bool (*)(System::Object*);
using StyleBoolSetter = void (*)(System::Object*, bool);
using StyleFloatGetter = float (*)(System::Object*);
using StylePointerAt = void* (*)(System::Object*, int32_t);

// Forwards a managed style's properties, drawing and measuring to native code through internal
// calls, some taking the style object itself and others the record address in m_NativePtr.
// Construction sets up the record through Init() or InitCopy(), and finalization gives it up
// through Cleanup(). The state and offset getters share two helpers, which build a view on first
// access and keep it in the style's own field. Drawing takes one of two routes: a packed argument
// block with explicit flags, or a control ID from which native code works out the flags.
static_assert(sizeof(ScriptingGUIStyleDrawArguments) == sizeof(Internal_DrawArguments));
// The draw call passes one struct's address as the other's, so both must agree in layout. Equal
// size plus an equal offset for the last field catches a field added, removed or resized on one
// side only; two same-sized fields swapped before it would still compile.
static_assert(offsetof(ScriptingGUIStyleDrawArguments, keyboardFocus) ==
              offsetof(Internal_DrawArguments, hasKeyboardFocus));

// The state and offset records by index.
enum : int32_t
{
    // These values go to native code as they are and also index the cache table in
    // RefreshObjectReferences(), so they must stay contiguous from 0. Each "on" state sits four
    // above its plain counterpart: kHover is 1, kOnHover is 5.
    kNormal = 0,
    kHover,
    kActive,
    kFocused,
    kOnNormal,
    kOnHover,
    kOnActive,
    kOnFocused
};
enum : int32_t
{
    // Margin is 1 and padding 2, although the class declares m_Padding before m_Margin; pair index
    // and field by name, not by declaration order.
    kBorder = 0,
    kMargin,
    kPadding
};
} // namespace

void GUIStyle::ctor() { Init(); }

// Copies only the native record. The new style's view fields stay empty, so its getters later
// build views on its own record and not on other's.
void GUIStyle::ctor(Ref<GUIStyle> other) { InitCopy(other); }

void GUIStyle::Finalize()
{
    // Cleanup() goes first, while the object still has its record, and the base finalizer follows
    // even if Cleanup() raises.
    TryFinally([this] { Cleanup(); }, [this] { System::Object::Finalize(); });
}

void GUIStyle::Init() { KELTO_ICALL(StyleCall, "KeltoEngine.GUIStyle::Init()")(this); }

void GUIStyle::InitCopy(Ref<GUIStyle> other)
{
    KELTO_ICALL(void (*)(System::Object*, System::Object*), "KeltoEngine.GUIStyle::InitCopy(KeltoEngine.GUIStyle)")(
        this, other.Get());
}

void GUIStyle::Cleanup() { KELTO_ICALL(StyleCall, "KeltoEngine.GUIStyle::Cleanup()")(this); }

Ref<GUIStyle> GUIStyle::get_none()
{
    // A reference to the static slot, so the assignment below fills the slot itself and later
    // calls return the same object. Because that object is shared, a property set on it shows up
    // for everyone who uses it.
    Ref<GUIStyle>& none = Statics().s_None;
    if (!none)
        none = New<GUIStyle>();
    return none;
}

Ref<System::String> GUIStyle::get_name()
{
    return KELTO_ICALL(System::String* (*)(System::Object*), "KeltoEngine.GUIStyle::get_name()")(this);
}

void GUIStyle::set_name(Ref<System::String> value)
{
    KELTO_ICALL(void (*)(System::Object*, System::String*), "KeltoEngine.GUIStyle::set_name(System.String)")(
        this, value.Get());
}

void* GUIStyle::GetStyleStatePtr(int32_t index)
{
    return KELTO_ICALL(StylePointerAt, "KeltoEngine.GUIStyle::GetStyleStatePtr(System.Int32)")(this, index);
}

void* GUIStyle::GetRectOffsetPtr(int32_t index)
{
    return KELTO_ICALL(StylePointerAt, "KeltoEngine.GUIStyle::GetRectOffsetPtr(System.Int32)")(this, index);
}

void GUIStyle::AssignRectOffset(int32_t index, void* source)
{
    KELTO_ICALL(void (*)(System::Object*, int32_t, void*),
                "KeltoEngine.GUIStyle::AssignRectOffset(System.Int32,System.IntPtr)")(this, index, source);
}

Ref<GUIStyleState> GUIStyle::StateView(Ref<GUIStyleState>& cache, int32_t index)
{
    // cache refers to the style's own field, so storing the view there makes later getters return
    // the same object. The index matters only on the first call; a wrong pairing of field and
    // index would therefore stick for the life of the style.
    if (!cache)
        cache = New<GUIStyleState>(Ref<GUIStyle>(this), GetStyleStatePtr(index));
    return cache;
}

Ref<RectOffset> GUIStyle::OffsetView(Ref<RectOffset>& cache, int32_t index)
{
    // Works as StateView() does, with the offset indices: the address is fetched once, and the
    // view also receives this style as its owner.
    if (!cache)
        cache = New<RectOffset>(Ref<GUIStyle>(this), GetRectOffsetPtr(index));
    return cache;
}

Ref<GUIStyleState> GUIStyle::get_normal() { return StateView(m_Normal, kNormal); }
Ref<GUIStyleState> GUIStyle::get_hover() { return StateView(m_Hover, kHover); }
Ref<GUIStyleState> GUIStyle::get_active() { return StateView(m_Active, kActive); }
Ref<GUIStyleState> GUIStyle::get_focused() { return StateView(m_Focused, kFocused); }
Ref<GUIStyleState> GUIStyle::get_onNormal() { return StateView(m_OnNormal, kOnNormal); }
Ref<GUIStyleState> GUIStyle::get_onHover() { return StateView(m_OnHover, kOnHover); }
Ref<GUIStyleState> GUIStyle::get_onActive() { return StateView(m_OnActive, kOnActive); }
Ref<GUIStyleState> GUIStyle::get_onFocused() { return StateView(m_OnFocused, kOnFocused); }
Ref<RectOffset> GUIStyle::get_border() { return OffsetView(m_Border, kBorder); }
Ref<RectOffset> GUIStyle::get_margin() { return OffsetView(m_Margin, kMargin); }
Ref<RectOffset> GUIStyle::get_padding() { return OffsetView(m_Padding, kPadding); }

// Writes into the style's record without touching m_Margin. A margin view handed out earlier
// points into that same record, so it shows the new numbers and need not be rebuilt.
void GUIStyle::set_margin(Ref<RectOffset> value) { AssignRectOffset(kMargin, value->NativePointer()); }

ImagePosition GUIStyle::get_imagePosition()
{
    return static_cast<ImagePosition>(KELTO_ICALL(StyleIntGetter, "KeltoEngine.GUIStyle::get_imagePosition()")(this));
}

void GUIStyle::set_imagePosition(ImagePosition value)
{
    // The signature names the enum, but the value travels as its 32-bit integer: ImageOnly arrives
    // as 2. The enum's numbers are thus part of the contract with native code.
    KELTO_ICALL(StyleIntSetter, "KeltoEngine.GUIStyle::set_imagePosition(KeltoEngine.ImagePosition)")(
        this, static_cast<int32_t>(value));
}

void GUIStyle::set_alignment(TextAnchor value)
{
    KELTO_ICALL(StyleIntSetter, "KeltoEngine.GUIStyle::set_alignment(KeltoEngine.TextAnchor)")(
        this, static_cast<int32_t>(value));
}

bool GUIStyle::get_wordWrap() { return KELTO_ICALL(StyleBoolGetter, "KeltoEngine.GUIStyle::get_wordWrap()")(this); }

void GUIStyle::set_wordWrap(bool value)
{
    KELTO_ICALL(StyleBoolSetter, "KeltoEngine.GUIStyle::set_wordWrap(System.Boolean)")(this, value);
}

void GUIStyle::set_contentOffset(Vector2 value)
{
    // The vector is passed by address, so it needs a local that lives until the call returns.
    // bit_cast compiles only while both vector types have the same size and are trivially
    // copyable.
    const Vector2f offset = std::bit_cast<Vector2f>(value);
    KELTO_ICALL(void (*)(System::Object*, const Vector2f*),
                "KeltoEngine.GUIStyle::INTERNAL_set_contentOffset(KeltoEngine.Vector2&)")(this, &offset);
}

float GUIStyle::get_fixedWidth() { return KELTO_ICALL(StyleFloatGetter, "KeltoEngine.GUIStyle::get_fixedWidth()")(this); }

float GUIStyle::get_fixedHeight()
{
    return KELTO_ICALL(StyleFloatGetter, "KeltoEngine.GUIStyle::get_fixedHeight()")(this);
}

void GUIStyle::set_fixedHeight(float value)
{
    KELTO_ICALL(void (*)(System::Object*, float), "KeltoEngine.GUIStyle::set_fixedHeight(System.Single)")(this, value);
}

bool GUIStyle::get_stretchWidth()
{
    return KELTO_ICALL(StyleBoolGetter, "KeltoEngine.GUIStyle::get_stretchWidth()")(this);
}

void GUIStyle::set_stretchWidth(bool value)
{
    KELTO_ICALL(StyleBoolSetter, "KeltoEngine.GUIStyle::set_stretchWidth(System.Boolean)")(this, value);
}

bool GUIStyle::get_stretchHeight()
{
    return KELTO_ICALL(StyleBoolGetter, "KeltoEngine.GUIStyle::get_stretchHeight()")(this);
}

void GUIStyle::set_stretchHeight(bool value)
{
    KELTO_ICALL(StyleBoolSetter, "KeltoEngine.GUIStyle::set_stretchHeight(System.Boolean)")(this, value);
}

void GUIStyle::set_fontSize(int32_t value)
{
    KELTO_ICALL(StyleIntSetter, "KeltoEngine.GUIStyle::set_fontSize(System.Int32)")(this, value);
}

void GUIStyle::set_fontStyle(FontStyle value)
{
    KELTO_ICALL(StyleIntSetter, "KeltoEngine.GUIStyle::set_fontStyle(KeltoEngine.FontStyle)")(
        this, static_cast<int32_t>(value));
}

float GUIStyle::get_lineHeight()
{
    const float height =
        KELTO_ICALL(float (*)(void*), "KeltoEngine.GUIStyle::Internal_GetLineHeight(System.IntPtr)")(m_NativePtr);
    // Callers get whole numbers: a native height of 15.4 gives 15, and 15.5 gives 16.
    return std::round(height);
}

Ref<Font> GUIStyle::GetFontInternal()
{
    return As<Font>(KELTO_ICALL(System::Object* (*)(System::Object*), "KeltoEngine.GUIStyle::GetFontInternal()")(this));
}

void GUIStyle::SetDefaultFont(Ref<Font> font)
{
    KELTO_ICALL(void (*)(System::Object*), "KeltoEngine.GUIStyle::SetDefaultFont(KeltoEngine.Font)")(font.Get());
}

void GUIStyle::RefreshObjectReferences()
{
    // CachedFont() returns this field without asking native code, so the field has to be re-read
    // here to follow the record.
    m_FontRef = GetFontInternal();
    // The order must match the state indices, since the loop uses one number for both: entry 5 is
    // m_OnHover and kOnHover is 5.
    Ref<GUIStyleState>* const caches[] = {&m_Normal,   &m_Hover,   &m_Active,   &m_Focused,
                                          &m_OnNormal, &m_OnHover, &m_OnActive, &m_OnFocused};
    // StateView() creates any view not yet made, so after a refresh all eight exist. A view that
    // existed before keeps its identity and only re-reads its background.
    for (int32_t index = kNormal; index <= kOnFocused; ++index)
        StateView(*caches[index], index)->RefreshBackgroundRef();
}

void GUIStyle::Draw(Rect position, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
{
    // Passes the shared `none` content instead of null, so native code receives a content object.
    Draw(position, GUIContent::Statics().none, isHover, isActive, on, hasKeyboardFocus);
}

void GUIStyle::Draw(Rect position, Ref<GUIContent> content, bool isHover, bool isActive, bool on,
                    bool hasKeyboardFocus)
{
    Internal_DrawArguments arguments{};
    // The call's only object parameter is the content, so the style's record has to travel inside
    // the block.
    arguments.target = m_NativePtr;
    arguments.position = position;
    // The block holds 32-bit integers, not bools, so each flag is written out as 1 or 0.
    arguments.isHover = isHover ? 1 : 0;
    arguments.isActive = isActive ? 1 : 0;
    arguments.on = on ? 1 : 0;
    arguments.hasKeyboardFocus = hasKeyboardFocus ? 1 : 0;
    // The cast relies on the layout checks at the top. The block lives on the stack, so its
    // address is good only for the duration of the call.
    KELTO_ICALL(void (*)(System::Object*, const ScriptingGUIStyleDrawArguments*),
                "KeltoEngine.GUIStyle::Internal_Draw(KeltoEngine.GUIContent,KeltoEngine.Internal_DrawArguments&)")(
        content.Get(), reinterpret_cast<const ScriptingGUIStyleDrawArguments*>(&arguments));
}

void GUIStyle::Draw(Rect position, Ref<GUIContent> content, int32_t controlID)
{
    Draw(position, content, controlID, false);
}

void GUIStyle::Draw(Rect position, Ref<GUIContent> content, int32_t controlID, bool on)
{
    // Checked before any native call, so a null content costs a log entry and the draw is skipped
    // without raising. The overload without `on` comes through here too.
    if (!content)
    {
        Debug::LogError("A GUIStyle drew for a control with a null GUIContent; pass GUIContent.none to draw nothing"_s);
        return;
    }
    const Rectf rect = std::bit_cast<Rectf>(position);
    KELTO_ICALL(void (*)(void*, const Rectf*, System::Object*, int32_t, bool),
                "KeltoEngine.GUIStyle::INTERNAL_CALL_Internal_Draw2(System.IntPtr,KeltoEngine.Rect&,"
                "KeltoEngine.GUIContent,System.Int32,System.Boolean)")(m_NativePtr, &rect, content.Get(), controlID, on);
}

Vector2 GUIStyle::CalcSize(Ref<GUIContent> content)
{
    Vector2f size(0.0f, 0.0f);
    KELTO_ICALL(void (*)(void*, System::Object*, Vector2f*),
                "KeltoEngine.GUIStyle::Internal_CalcSize(System.IntPtr,KeltoEngine.GUIContent,KeltoEngine.Vector2&)")(
        m_NativePtr, content.Get(), &size);
    return std::bit_cast<Vector2>(size);
}

float GUIStyle::CalcHeight(Ref<GUIContent> content, float width)
{
    return KELTO_ICALL(float (*)(void*, System::Object*, float),
                       "KeltoEngine.GUIStyle::Internal_CalcHeight(System.IntPtr,KeltoEngine.GUIContent,System.Single)")(
        m_NativePtr, content.Get(), width);
}

void GUIStyle::CalcMinMaxWidth(Ref<GUIContent> content, float& minWidth, float& maxWidth)
{
    // Native code writes straight into the caller's two variables; nothing here gives them a value
    // first.
    KELTO_ICALL(void (*)(void*, System::Object*, float*, float*),
                "KeltoEngine.GUIStyle::Internal_CalcMinMaxWidth(System.IntPtr,KeltoEngine.GUIContent,"
                "System.Single&,System.Single&)")(m_NativePtr, content.Get(), &minWidth, &maxWidth);
}

Vector2 GUIStyle::GetCursorPixelPosition(Rect position, Ref<GUIContent> content, int32_t cursorStringIndex)
{
    const Rectf rect = std::bit_cast<Rectf>(position);
    Vector2f result(0.0f, 0.0f);
    KELTO_ICALL(void (*)(void*, const Rectf*, System::Object*, int32_t, Vector2f*),
                "KeltoEngine.GUIStyle::INTERNAL_CALL_Internal_GetCursorPixelPosition(System.IntPtr,"
                "KeltoEngine.Rect&,KeltoEngine.GUIContent,System.Int32,KeltoEngine.Vector2&)")(
        m_NativePtr, &rect, content.Get(), cursorStringIndex, &result);
    return std::bit_cast<Vector2>(result);
}

bool GUIStyle::HeightDependsOnWidth()
{
    // Tests run from left to right and stop at the first failure: a fixed height of 20 answers
    // false without asking about wrapping. With height 0, wrapping on and ImageLeft the answer is
    // true, so a layout must know the width before it can call CalcHeight().
    return get_fixedHeight() == 0.0f && get_wordWrap() && get_imagePosition() != ImagePosition::ImageOnly;
}

Ref<GUIStyle> GUIStyle::FromName(Ref<System::String> name)
{
    // The skin is read afresh on every call, so the same name can give a different style once the
    // current skin changes.
    Ref<GUISkin> skin = GUISkin::Statics().current;
    if (!skin)
    {
        Debug::LogError("There is no GUI skin to find a style in: use styles only inside OnGUI"_s);
        // On this path the name is not looked at; any name gets the same error style.
        return GUISkin::get_error();
    }
    return skin->GetStyle(name);
}

Ref<System::String> GUIStyle::ToString()
{
    // A style named "box" prints as GUIStyle 'box'.
    return System::String::Format("GUIStyle '{0}'"_s, get_name().Get());
}
} // namespace KeltoEngine

KELTO_REGISTER_VALUE_TYPE(KeltoEngine::ImagePosition, "KeltoEngine", "KeltoEngine", "ImagePosition") {}
KELTO_REGISTER_CLASS(KeltoEngine::Internal_DrawArguments, "KeltoEngine", "KeltoEngine", "Internal_DrawArguments") {}
KELTO_REGISTER_CLASS(KeltoEngine::GUIStyle, "KeltoEngine", "KeltoEngine", "GUIStyle") { c.Serializable(); }
