// Internal calls of KeltoEngine.GUIStyle, GUIStyleState and RectOffset. Each
// managed object keeps its native record in its "m_NativePtr" field: one it
// owns (made by Init or InitCopy, freed by Cleanup) or, for the views a style
// hands out, a state or offset inside the style's record. Every call taking
// the managed object raises NullReferenceException "GetRef" when the object
// or its record is missing, except Init and Cleanup; the measuring and
// drawing calls take the style's record directly and raise the same for a
// null one. Drawing outside a GUI pass (no GUI state) draws nothing.
#include "Runtime/Scripting/IMGUIBindings/IMGUIBindings.h"

#include "Runtime/Scripting/IMGUIBindings/GUIStyleDrawArguments.h"
#include "Runtime/Scripting/IMGUIBindings/IMGUIBindings_Local.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingNativePointer.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIStyleFonts.h"
#include "Runtime/IMGUI/IMGUIState.h"

#include "Runtime/Text/Font.h"
#include "Runtime/Textures/Texture2D.h"

#include "Runtime/Objects/PPtr.h"

#include "Runtime/Core/Log/Log.h"

#include "Platform/Aotrun/String.h"

#include <cstring>
#include <vector>

// A local static is built on first use, so the list exists however early the first registration
// runs. It holds pointers and no copies of the text, so each name in it must live as long as the
// list; string literals do.
std::vector<const char*>& IMGUICallNames()
{
    static std::vector<const char*> s_Names;
    return s_Names;
}

namespace
{
// --- Content conversion: the managed GUIContent's text, image and tooltip
// into one content record, pointing into the managed strings.

struct ContentFields
{
    // The class the three offsets below were looked up for; null until the first lookup.
    ScriptingClass* klass = nullptr;
    // An offset of -1 means the class has no such field, and ReferenceAt then reads null for it.
    int32_t text = -1;
    int32_t image = -1;
    int32_t tooltip = -1;
};

// Turns a missing field into -1 so that callers can keep the result as a plain number and need no
// second flag.
int32_t FieldOffset(ScriptingClass* klass, const char* name)
{
    ScriptingField* field = GetScriptingClassFieldByName(klass, name);
    return field ? GetScriptingFieldOffset(field) : -1;
}

// Remembers the offsets of one class only. Repeated calls with the same class skip the lookups by
// name, while a different class replaces all three offsets, so a result should be used before
// another class is asked for.
const ContentFields& ContentFieldsOf(ScriptingClass* klass)
{
    static ContentFields s_Fields;
    if (s_Fields.klass != klass)
    {
        s_Fields.klass = klass;
        s_Fields.text = FieldOffset(klass, "m_Text");
        s_Fields.image = FieldOffset(klass, "m_Image");
        s_Fields.tooltip = FieldOffset(klass, "m_Tooltip");
    }
    return s_Fields;
}

// Reads an object reference stored inside a managed object. With offset 16 it copies the pointer
// that starts 16 bytes from the object's start; with -1 it touches nothing and returns null.
ScriptingObjectPtr ReferenceAt(ScriptingObjectPtr object, int32_t offset)
{
    ScriptingObjectPtr value = nullptr;
    // Copying the bytes avoids reading the field through a pointer of an unrelated type.
    if (offset >= 0)
        std::memcpy(&value, reinterpret_cast<char*>(object) + offset, sizeof(value));
    return value;
}

// Makes the target borrow the managed string's characters without copying them. The target is
// therefore valid only while that string is alive, which suits a record that is refilled for each
// call.
void PointAt(UTF16String& target, ScriptingObjectPtr text)
{
    target.data = nullptr;
    target.length = 0;
    // Marks the characters as belonging to someone else, so that the record does not free memory
    // inside a managed string.
    target.owns = false;
    if (!text)
        return;
    const std::u16string_view units = static_cast<System::String*>(text)->View();
    // An empty string is stored just as a null one, with no data and length 0, so later code has a
    // single form of no text to deal with.
    if (units.empty())
        return;
    // The cast removes const only because the field's type has none; managed strings are immutable
    // and must not be written through it.
    target.data = const_cast<uint16_t*>(reinterpret_cast<const uint16_t*>(units.data()));
    // The length counts UTF-16 units and not characters: a character outside the basic plane,
    // stored as a surrogate pair, counts as 2.
    target.length = static_cast<int32_t>(units.size());
}
} // namespace

// Fills one static record and returns it, so no allocation is needed per control. Each call
// overwrites the result of the one before, which means two converted contents cannot be held at
// the same time, and the function must stay on one thread.
const GUIContent& ConvertContent(ScriptingObjectPtr content)
{
    static GUIContent s_Content;
    if (!content)
    {
        // Null content is tolerated: the script gets a warning and the control is handled with
        // empty content instead of an exception.
        WarningString("GUIContent is null. Use GUIContent.none.");
        // Text, tooltip and image must all be reset, since the record still holds the previous
        // call's values and would otherwise show another control's content.
        PointAt(s_Content.text, nullptr);
        PointAt(s_Content.tooltip, nullptr);
        s_Content.image = 0;
        return s_Content;
    }
    const ContentFields& fields = ContentFieldsOf(GetScriptingObjectClass(content));
    PointAt(s_Content.text, ReferenceAt(content, fields.text));
    PointAt(s_Content.tooltip, ReferenceAt(content, fields.tooltip));
    // The image is held as an instance ID and not as a pointer, so the record does not depend on
    // the texture's address.
    s_Content.image = GetInstanceIDFromScriptingObject(ReferenceAt(content, fields.image));
    return s_Content;
}

// Returns the address of the field and not its value, so that Init can store a record there and
// Cleanup can clear it. A null result means there is no object or no such field; a field that
// holds null means the object has no record.
void** NativePtrField(ScriptingObjectPtr object)
{
    if (!object)
        return nullptr;
    // The field's place per class, found by name once: the layout passes read
    // offsets of many rect offsets per frame. Main thread only.
    static ScriptingClass* s_LastClass = nullptr;
    // Null is a remembered answer too: a class without the field is searched once and not again on
    // each call in a row.
    static ScriptingField* s_LastField = nullptr;
    ScriptingClass* klass = GetScriptingObjectClass(object);
    // Only the last class is remembered. Calls that alternate between two classes search by name
    // each time, with the same result.
    if (klass != s_LastClass)
    {
        s_LastField = GetScriptingClassFieldByName(klass, "m_NativePtr");
        s_LastClass = klass;
    }
    if (!s_LastField)
        return nullptr;
    return reinterpret_cast<void**>(reinterpret_cast<char*>(object) + GetScriptingFieldOffset(s_LastField));
}

namespace
{
// --- Records.

template<class T>
T& RecordOf(ScriptingObjectPtr object)
{
    // The record's type is not checked here: T has to be the type that belongs to the managed
    // class, as the field is an untyped pointer. The same code serves owned records and views; a
    // RectOffset view, for example, leads straight into its style's record.
    void** field = NativePtrField(object);
    // The order matters, as the field may be read only once its address is known to exist.
    if (!field || !*field)
        RaiseNullException("GetRef");
    return *static_cast<T*>(*field);
}

template<class T>
void InitRecord(ScriptingObjectPtr object)
{
    // The record is created only when there is a field to hold it, so an object without one causes
    // no leak. Ownership passes to the managed object, whose Cleanup call must name the same type.
    if (void** field = NativePtrField(object))
        AdoptManagedOwnedRecord(field, new T());
}

// The field is cleared as well: a finalized object that is reached again
// (resurrected by another finalizer) raises "GetRef" instead of reading freed
// memory.
template<class T>
void CleanupRecord(ScriptingObjectPtr object)
{
    // Meant for records made by Init or InitCopy. A view's pointer leads into the middle of a
    // style's record, which is not an allocation of its own and must not be freed here.
    if (void** field = NativePtrField(object))
        FreeManagedOwnedRecord<T>(field);
}

// The style parts are addressed by index from managed code; anything outside
// the record's arrays is refused before the address is formed.
GUIStyleState& StateAt(GUIStyle& style, int32_t index)
{
    // With a count of n the valid indexes are 0 to n - 1, so -1 and n are both refused.
    if (index < 0 || index >= kGUIStateCount)
        RaiseArgumentOutOfRangeException("Style state index %d is outside 0 to %d", index, kGUIStateCount - 1);
    return style.states[index];
}

RectOffset& OffsetAt(GUIStyle& style, int32_t index)
{
    // The offsets have their own count, so an index that is good for the states need not be good
    // here.
    if (index < 0 || index >= kGUIOffsetCount)
        RaiseArgumentOutOfRangeException("Rect offset index %d is outside 0 to %d", index, kGUIOffsetCount - 1);
    return style.offsets[index];
}

// Measuring outside a GUI pass (no GUI manager yet) uses default colours.
const IMGUIState& MeasuringState()
{
    if (const IMGUIState* state = GetIMGUIStatePtr())
        return *state;
    // Built once, on the first measurement without a state, and handed out as const so that
    // measuring cannot alter it for later callers.
    static IMGUIState s_Standalone;
    return s_Standalone;
}

// The calls given the style's record directly: a style whose record is gone
// hands over null, refused like the calls taking the object.
const GUIStyle& StyleAt(const void* style)
{
    // Raising here is what allows the measuring and drawing calls to use the result as a reference
    // without further tests.
    if (!style)
        RaiseNullException("GetRef");
    return *static_cast<const GUIStyle*>(style);
}

// ID 0 stands for no object and gives null without a lookup.
ScriptingObjectPtr WrapperOf(int32_t instanceID)
{
    return instanceID != 0 ? InstanceIDToScriptingObject(instanceID) : nullptr;
}

// --- GUIStyleState.

void GUIStyleState_Init(ScriptingObjectPtr self) { InitRecord<GUIStyleState>(self); }
void GUIStyleState_Cleanup(ScriptingObjectPtr self) { CleanupRecord<GUIStyleState>(self); }
// Only the texture's ID is stored. Assigning null stores 0, which clears the background.
void GUIStyleState_SetBackgroundInternal(ScriptingObjectPtr self, ScriptingObjectPtr texture)
{
    GUIStyleState& state = RecordOf<GUIStyleState>(self);
    const Texture2D* native = ScriptingWrapperTo<Texture2D>(texture);
    state.background.instanceID = native ? native->GetInstanceID() : 0;
}
ScriptingObjectPtr GUIStyleState_GetBackgroundInternal(ScriptingObjectPtr self)
{
    const int32_t id = RecordOf<GUIStyleState>(self).background.instanceID;
    // The ID is resolved first, so a texture that is gone, or an ID belonging to another type,
    // gives the script null and not a wrapper. The stored ID is left as it is.
    return PPtr<Texture2D>(id).Dereference() ? WrapperOf(id) : nullptr;
}
void GUIStyleState_SetTextColor(ScriptingObjectPtr self, const ColorRGBAf* color)
{
    // The colour is copied into the record, so the caller's variable may change afterwards without
    // effect.
    RecordOf<GUIStyleState>(self).textColor = *color;
}

// --- RectOffset.

void RectOffset_Init(ScriptingObjectPtr self) { InitRecord<RectOffset>(self); }
void RectOffset_Cleanup(ScriptingObjectPtr self) { CleanupRecord<RectOffset>(self); }
// The sides are read from the record at each call. When the object is a view of a style's offset,
// a value set through it changes the style itself at once, with no step to write it back.
int32_t RectOffset_GetLeft(ScriptingObjectPtr self) { return RecordOf<RectOffset>(self).left; }
void RectOffset_SetLeft(ScriptingObjectPtr self, int32_t value) { RecordOf<RectOffset>(self).left = value; }
int32_t RectOffset_GetRight(ScriptingObjectPtr self) { return RecordOf<RectOffset>(self).right; }
void RectOffset_SetRight(ScriptingObjectPtr self, int32_t value) { RecordOf<RectOffset>(self).right = value; }
int32_t RectOffset_GetTop(ScriptingObjectPtr self) { return RecordOf<RectOffset>(self).top; }
void RectOffset_SetTop(ScriptingObjectPtr self, int32_t value) { RecordOf<RectOffset>(self).top = value; }
int32_t RectOffset_GetBottom(ScriptingObjectPtr self) { return RecordOf<RectOffset>(self).bottom; }
void RectOffset_SetBottom(ScriptingObjectPtr self, int32_t value) { RecordOf<RectOffset>(self).bottom = value; }
// Integer sums wrap as the managed side's arithmetic does.
int32_t WrappingSum(int32_t a, int32_t b)
{
    // Overflow of signed integers is undefined in C++, while unsigned addition wraps. So
    // 2147483647 plus 1 becomes -2147483648 here, without undefined behaviour.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t RectOffset_GetHorizontal(ScriptingObjectPtr self)
{
    const RectOffset& offset = RecordOf<RectOffset>(self);
    // The sum of the two sides: left 4 and right 6 give 10.
    return WrappingSum(offset.left, offset.right);
}
int32_t RectOffset_GetVertical(ScriptingObjectPtr self)
{
    const RectOffset& offset = RecordOf<RectOffset>(self);
    return WrappingSum(offset.top, offset.bottom);
}
// Each offset becomes a float first, then adds in the order written.
Rectf RectOffset_Add(ScriptingObjectPtr self, const Rectf* rect)
{
    // Grows the rectangle outwards on each side. With left 1, right 2, top 3 and bottom 4, the
    // rectangle at (10, 20) sized 100 by 50 moves to (9, 17) and becomes 103 by 57.
    const RectOffset& o = RecordOf<RectOffset>(self);
    const float l = static_cast<float>(o.left), r = static_cast<float>(o.right);
    const float t = static_cast<float>(o.top), b = static_cast<float>(o.bottom);
    // The brackets are kept because float addition is not associative: adding left and right first
    // could round differently in the last digit for large values.
    return Rectf(rect->x - l, rect->y - t, (rect->width + l) + r, (rect->height + t) + b);
}
Rectf RectOffset_Remove(ScriptingObjectPtr self, const Rectf* rect)
{
    // The reverse of RectOffset_Add: with the same offsets, (9, 17) sized 103 by 57 returns to
    // (10, 20) sized 100 by 50. The size is not limited at 0, so taking 4 from both sides of a
    // width of 5 leaves -3.
    const RectOffset& o = RecordOf<RectOffset>(self);
    const float l = static_cast<float>(o.left), r = static_cast<float>(o.right);
    const float t = static_cast<float>(o.top), b = static_cast<float>(o.bottom);
    return Rectf(rect->x + l, rect->y + t, (rect->width - l) - r, (rect->height - t) - b);
}

// --- GUIStyle.

void GUIStyle_Init(ScriptingObjectPtr self) { InitRecord<GUIStyle>(self); }
void GUIStyle_InitCopy(ScriptingObjectPtr self, ScriptingObjectPtr other)
{
    // The source is checked before anything is allocated, so a missing source raises without
    // leaving a half-made copy behind.
    void** field = NativePtrField(other);
    if (!field || !*field)
        RaiseNullException("GetRef");
    // The new record is a copy of its own, owned by this object: setting a field of one style
    // afterwards does not change the other.
    if (void** target = NativePtrField(self))
        AdoptManagedOwnedRecord(target, new GUIStyle(*static_cast<const GUIStyle*>(*field)));
}
void GUIStyle_Cleanup(ScriptingObjectPtr self) { CleanupRecord<GUIStyle>(self); }
ScriptingStringPtr GUIStyle_GetName(ScriptingObjectPtr self)
{
    return CreateScriptingString(RecordOf<GUIStyle>(self).name);
}
void GUIStyle_SetName(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    GUIStyle& style = RecordOf<GUIStyle>(self);
    style.name = ScriptingStringToCppString(name);
}
// Hands out an address inside the style's own record, from which managed code makes a view. The
// view shares the style's memory, so it must not be freed separately and must not be used after
// the style's record is gone.
void* GUIStyle_GetStyleStatePtr(ScriptingObjectPtr self, int32_t index)
{
    return &StateAt(RecordOf<GUIStyle>(self), index);
}
// The same arrangement as for the states: the pointer is borrowed from the style and lives only as
// long as its record.
void* GUIStyle_GetRectOffsetPtr(ScriptingObjectPtr self, int32_t index)
{
    return &OffsetAt(RecordOf<GUIStyle>(self), index);
}
void GUIStyle_AssignRectOffset(ScriptingObjectPtr self, int32_t index, void* source)
{
    // The index is checked before the source, so a call wrong in both raises the range error.
    RectOffset& target = OffsetAt(RecordOf<GUIStyle>(self), index);
    if (!source)
        RaiseNullException("GetRef");
    // The values are copied into the style's slot. The source stays with its owner, and later
    // changes to it do not reach this style.
    target = *static_cast<const RectOffset*>(source);
}
// Enum properties such as this one, the alignment and the font style cross as plain integers and
// are stored as passed.
int32_t GUIStyle_GetImagePosition(ScriptingObjectPtr self) { return RecordOf<GUIStyle>(self).imagePosition; }
void GUIStyle_SetImagePosition(ScriptingObjectPtr self, int32_t value) { RecordOf<GUIStyle>(self).imagePosition = value; }
void GUIStyle_SetAlignment(ScriptingObjectPtr self, int32_t value) { RecordOf<GUIStyle>(self).alignment = value; }
bool GUIStyle_GetWordWrap(ScriptingObjectPtr self) { return RecordOf<GUIStyle>(self).wordWrap; }
void GUIStyle_SetWordWrap(ScriptingObjectPtr self, bool value) { RecordOf<GUIStyle>(self).wordWrap = value; }
void GUIStyle_SetContentOffset(ScriptingObjectPtr self, const Vector2f* value)
{
    RecordOf<GUIStyle>(self).contentOffset = *value;
}
float GUIStyle_GetFixedWidth(ScriptingObjectPtr self) { return RecordOf<GUIStyle>(self).fixedWidth; }
float GUIStyle_GetFixedHeight(ScriptingObjectPtr self) { return RecordOf<GUIStyle>(self).fixedHeight; }
void GUIStyle_SetFixedHeight(ScriptingObjectPtr self, float value) { RecordOf<GUIStyle>(self).fixedHeight = value; }
bool GUIStyle_GetStretchWidth(ScriptingObjectPtr self) { return RecordOf<GUIStyle>(self).stretchWidth; }
void GUIStyle_SetStretchWidth(ScriptingObjectPtr self, bool value) { RecordOf<GUIStyle>(self).stretchWidth = value; }
bool GUIStyle_GetStretchHeight(ScriptingObjectPtr self) { return RecordOf<GUIStyle>(self).stretchHeight; }
void GUIStyle_SetStretchHeight(ScriptingObjectPtr self, bool value) { RecordOf<GUIStyle>(self).stretchHeight = value; }
// Takes the native record, so a null one is refused by StyleAt and not by RecordOf; the exception
// is the same.
float GUIStyle_Internal_GetLineHeight(void* style) { return StyleAt(style).GetLineHeight(); }
ScriptingObjectPtr GUIStyle_GetFontInternal(ScriptingObjectPtr self)
{
    const int32_t id = RecordOf<GUIStyle>(self).font.instanceID;
    // As with the background texture, a font that no longer resolves is reported as null even
    // though its ID is still stored.
    return PPtr<Font>(id).Dereference() ? WrapperOf(id) : nullptr;
}
void GUIStyle_SetFontSize(ScriptingObjectPtr self, int32_t value) { RecordOf<GUIStyle>(self).fontSize = value; }
void GUIStyle_SetFontStyle(ScriptingObjectPtr self, int32_t value) { RecordOf<GUIStyle>(self).fontStyle = value; }
// Takes no style: the default font is set for the GUI as a whole and not in any one record.
void GUIStyle_SetDefaultFont(ScriptingObjectPtr font) { SetGUIDefaultFont(ScriptingWrapperTo<Font>(font)); }

void GUIStyle_Internal_Draw(ScriptingObjectPtr content, const ScriptingGUIStyleDrawArguments* arguments)
{
    // Content and style are handled before the state is looked at, so null content still warns and
    // a missing style still raises when there is no pass to draw in.
    const GUIContent& converted = ConvertContent(content);
    const GUIStyle& style = StyleAt(arguments->style);
    IMGUIState* state = GetIMGUIStatePtr();
    if (!state)
        return;
    // The flags arrive as integers to keep the argument struct's layout fixed, and become booleans
    // only here.
    style.Draw(*state, arguments->position, converted, arguments->hover != 0, arguments->active != 0,
              arguments->on != 0, arguments->keyboardFocus != 0);
}
// The variant for controls: it passes a control ID in place of the separate hover, active and
// focus flags, and takes only the on flag from the caller.
void GUIStyle_Internal_Draw2(void* style, const Rectf* position, ScriptingObjectPtr content, int32_t controlID, bool on)
{
    const GUIContent& converted = ConvertContent(content);
    const GUIStyle& record = StyleAt(style);
    if (IMGUIState* state = GetIMGUIStatePtr())
        record.DrawWithControlID(*state, *position, converted, controlID, on);
}
void GUIStyle_Internal_GetCursorPixelPosition(void* style, const Rectf* position, ScriptingObjectPtr content,
                                              int32_t index, Vector2f* result)
{
    const GUIContent& converted = ConvertContent(content);
    *result = StyleAt(style).GetCursorPixelPosition(MeasuringState(), *position, converted, index);
}
void GUIStyle_Internal_CalcSize(void* style, ScriptingObjectPtr content, Vector2f* result)
{
    // Measuring needs a state to read from but not a running pass: MeasuringState supplies a
    // default one when there is none, so layout code gets a size either way.
    const GUIContent& converted = ConvertContent(content);
    *result = StyleAt(style).CalcSize(MeasuringState(), converted);
}
float GUIStyle_Internal_CalcHeight(void* style, ScriptingObjectPtr content, float width)
{
    const GUIContent& converted = ConvertContent(content);
    // The height is worked out for the given width, so the width has to be known before this is
    // called.
    return StyleAt(style).CalcHeight(MeasuringState(), converted, width);
}
void GUIStyle_Internal_CalcMinMaxWidth(void* style, ScriptingObjectPtr content, float* minWidth, float* maxWidth)
{
    const GUIContent& converted = ConvertContent(content);
    // No GUI state takes part in this measurement, and both results are written through the
    // caller's pointers.
    StyleAt(style).CalcMinMaxWidth(converted, minWidth, maxWidth);
}
} // namespace

// The entry point for all the calls of both binding files.
void RegisterIMGUIInternalCalls()
{
    // Emptying the list first keeps names from appearing twice when registration runs again. It
    // has to come before RegisterGUIInternalCalls, whose names would otherwise be dropped.
    IMGUICallNames().clear();
    RegisterGUIInternalCalls();
    // An instance method's signature does not mention the object, yet the native function receives
    // it as its first parameter.
    RegisterIMGUICall("KeltoEngine.GUIStyleState::Init()", &GUIStyleState_Init);
    RegisterIMGUICall("KeltoEngine.GUIStyleState::Cleanup()", &GUIStyleState_Cleanup);
    RegisterIMGUICall("KeltoEngine.GUIStyleState::SetBackgroundInternal(KeltoEngine.Texture2D)",
                      &GUIStyleState_SetBackgroundInternal);
    RegisterIMGUICall("KeltoEngine.GUIStyleState::GetBackgroundInternal()", &GUIStyleState_GetBackgroundInternal);
    RegisterIMGUICall("KeltoEngine.GUIStyleState::INTERNAL_set_textColor(KeltoEngine.Color&)",
                      &GUIStyleState_SetTextColor);

    RegisterIMGUICall("KeltoEngine.RectOffset::Init()", &RectOffset_Init);
    RegisterIMGUICall("KeltoEngine.RectOffset::Cleanup()", &RectOffset_Cleanup);
    RegisterIMGUICall("KeltoEngine.RectOffset::get_left()", &RectOffset_GetLeft);
    RegisterIMGUICall("KeltoEngine.RectOffset::set_left(System.Int32)", &RectOffset_SetLeft);
    RegisterIMGUICall("KeltoEngine.RectOffset::get_right()", &RectOffset_GetRight);
    RegisterIMGUICall("KeltoEngine.RectOffset::set_right(System.Int32)", &RectOffset_SetRight);
    RegisterIMGUICall("KeltoEngine.RectOffset::get_top()", &RectOffset_GetTop);
    RegisterIMGUICall("KeltoEngine.RectOffset::set_top(System.Int32)", &RectOffset_SetTop);
    RegisterIMGUICall("KeltoEngine.RectOffset::get_bottom()", &RectOffset_GetBottom);
    RegisterIMGUICall("KeltoEngine.RectOffset::set_bottom(System.Int32)", &RectOffset_SetBottom);
    RegisterIMGUICall("KeltoEngine.RectOffset::get_horizontal()", &RectOffset_GetHorizontal);
    RegisterIMGUICall("KeltoEngine.RectOffset::get_vertical()", &RectOffset_GetVertical);
    // In this form the managed side passes the object as an ordinary argument, so RectOffset is
    // spelled out in the signature; the native parameters look the same as for an instance method.
    RegisterIMGUICall("KeltoEngine.RectOffset::INTERNAL_CALL_Add(KeltoEngine.RectOffset,KeltoEngine.Rect&)",
                      &RectOffset_Add);
    RegisterIMGUICall("KeltoEngine.RectOffset::INTERNAL_CALL_Remove(KeltoEngine.RectOffset,KeltoEngine.Rect&)",
                      &RectOffset_Remove);

    RegisterIMGUICall("KeltoEngine.GUIStyle::Init()", &GUIStyle_Init);
    RegisterIMGUICall("KeltoEngine.GUIStyle::InitCopy(KeltoEngine.GUIStyle)", &GUIStyle_InitCopy);
    RegisterIMGUICall("KeltoEngine.GUIStyle::Cleanup()", &GUIStyle_Cleanup);
    RegisterIMGUICall("KeltoEngine.GUIStyle::get_name()", &GUIStyle_GetName);
    RegisterIMGUICall("KeltoEngine.GUIStyle::set_name(System.String)", &GUIStyle_SetName);
    // Returns a raw pointer to managed code, which has to keep the style alive for as long as it
    // uses it.
    RegisterIMGUICall("KeltoEngine.GUIStyle::GetStyleStatePtr(System.Int32)", &GUIStyle_GetStyleStatePtr);
    RegisterIMGUICall("KeltoEngine.GUIStyle::GetRectOffsetPtr(System.Int32)", &GUIStyle_GetRectOffsetPtr);
    RegisterIMGUICall("KeltoEngine.GUIStyle::AssignRectOffset(System.Int32,System.IntPtr)", &GUIStyle_AssignRectOffset);
    RegisterIMGUICall("KeltoEngine.GUIStyle::get_imagePosition()", &GUIStyle_GetImagePosition);
    RegisterIMGUICall("KeltoEngine.GUIStyle::set_imagePosition(KeltoEngine.ImagePosition)", &GUIStyle_SetImagePosition);
    RegisterIMGUICall("KeltoEngine.GUIStyle::set_alignment(KeltoEngine.TextAnchor)", &GUIStyle_SetAlignment);
    RegisterIMGUICall("KeltoEngine.GUIStyle::get_wordWrap()", &GUIStyle_GetWordWrap);
    RegisterIMGUICall("KeltoEngine.GUIStyle::set_wordWrap(System.Boolean)", &GUIStyle_SetWordWrap);
    RegisterIMGUICall("KeltoEngine.GUIStyle::INTERNAL_set_contentOffset(KeltoEngine.Vector2&)",
                      &GUIStyle_SetContentOffset);
    RegisterIMGUICall("KeltoEngine.GUIStyle::get_fixedWidth()", &GUIStyle_GetFixedWidth);
    RegisterIMGUICall("KeltoEngine.GUIStyle::get_fixedHeight()", &GUIStyle_GetFixedHeight);
    RegisterIMGUICall("KeltoEngine.GUIStyle::set_fixedHeight(System.Single)", &GUIStyle_SetFixedHeight);
    RegisterIMGUICall("KeltoEngine.GUIStyle::get_stretchWidth()", &GUIStyle_GetStretchWidth);
    RegisterIMGUICall("KeltoEngine.GUIStyle::set_stretchWidth(System.Boolean)", &GUIStyle_SetStretchWidth);
    RegisterIMGUICall("KeltoEngine.GUIStyle::get_stretchHeight()", &GUIStyle_GetStretchHeight);
    RegisterIMGUICall("KeltoEngine.GUIStyle::set_stretchHeight(System.Boolean)", &GUIStyle_SetStretchHeight);
    RegisterIMGUICall("KeltoEngine.GUIStyle::Internal_GetLineHeight(System.IntPtr)", &GUIStyle_Internal_GetLineHeight);
    RegisterIMGUICall("KeltoEngine.GUIStyle::GetFontInternal()", &GUIStyle_GetFontInternal);
    RegisterIMGUICall("KeltoEngine.GUIStyle::set_fontSize(System.Int32)", &GUIStyle_SetFontSize);
    RegisterIMGUICall("KeltoEngine.GUIStyle::set_fontStyle(KeltoEngine.FontStyle)", &GUIStyle_SetFontStyle);
    RegisterIMGUICall("KeltoEngine.GUIStyle::SetDefaultFont(KeltoEngine.Font)", &GUIStyle_SetDefaultFont);
    // The arguments struct is passed by reference and read in place, so its managed and native
    // layouts have to agree field by field.
    RegisterIMGUICall("KeltoEngine.GUIStyle::Internal_Draw(KeltoEngine.GUIContent,KeltoEngine.Internal_DrawArguments&)",
                      &GUIStyle_Internal_Draw);
    RegisterIMGUICall("KeltoEngine.GUIStyle::INTERNAL_CALL_Internal_Draw2(System.IntPtr,KeltoEngine.Rect&,"
                      "KeltoEngine.GUIContent,System.Int32,System.Boolean)",
                      &GUIStyle_Internal_Draw2);
    // The vector at the end is the result and not an input.
    RegisterIMGUICall("KeltoEngine.GUIStyle::INTERNAL_CALL_Internal_GetCursorPixelPosition(System.IntPtr,"
                      "KeltoEngine.Rect&,KeltoEngine.GUIContent,System.Int32,KeltoEngine.Vector2&)",
                      &GUIStyle_Internal_GetCursorPixelPosition);
    RegisterIMGUICall("KeltoEngine.GUIStyle::Internal_CalcSize(System.IntPtr,KeltoEngine.GUIContent,KeltoEngine.Vector2&)",
                      &GUIStyle_Internal_CalcSize);
    RegisterIMGUICall("KeltoEngine.GUIStyle::Internal_CalcHeight(System.IntPtr,KeltoEngine.GUIContent,System.Single)",
                      &GUIStyle_Internal_CalcHeight);
    RegisterIMGUICall("KeltoEngine.GUIStyle::Internal_CalcMinMaxWidth(System.IntPtr,KeltoEngine.GUIContent,"
                      "System.Single&,System.Single&)",
                      &GUIStyle_Internal_CalcMinMaxWidth);
}

// Gives out the list's own storage and no copy. The pointer and the count are good until the next
// registration empties and refills the list; before the first one the count is 0 and the pointer
// must not be read.
const char* const* GetIMGUIInternalCallNames(int32_t& count)
{
    count = static_cast<int32_t>(IMGUICallNames().size());
    return IMGUICallNames().data();
}
