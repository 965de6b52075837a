// Which managed fields of a script class are serialized, and by which value
// row: decided once per class and visitor while the command lists are built.

#include "Runtime/Scripting/ScriptSerialization/ScriptFieldSerialization_Local.h"

#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Core/Threads/Thread.h"

#include <cstring>

namespace
{
// Metadata attribute bits. Field and class flags are separate words that reuse the same values,
// 0x20 and 0x80 for instance, so a constant must only be tested against its own kind of flags.
constexpr uint32_t kFieldStatic = 0x10;
constexpr uint32_t kFieldInitOnly = 0x20;
constexpr uint32_t kFieldNotSerialized = 0x80;
constexpr uint32_t kClassSerializable = 0x2000;
constexpr uint32_t kClassAbstract = 0x80;
constexpr uint32_t kClassInterface = 0x20;

enum FilterKind : int
{
    kFilterBoolean = 0x02,
    kFilterChar = 0x03,
    kFilterI1 = 0x04,
    kFilterU1 = 0x05,
    kFilterI2 = 0x06,
    kFilterU2 = 0x07,
    kFilterI4 = 0x08,
    kFilterU4 = 0x09,
    kFilterI8 = 0x0A,
    kFilterU8 = 0x0B,
    kFilterR4 = 0x0C,
    kFilterR8 = 0x0D,
    kFilterString = 0x0E,
    kFilterValueType = 0x11,
    kFilterClass = 0x12,
    kFilterVar = 0x13,
    kFilterSzArray = 0x1D,
    kFilterMVar = 0x1E,
};

// Kinds script fields never take, alone or as array elements.
bool IsRefusedScriptFieldKind(int kind)
{
    // RowOfKind does map these kinds to rows, so this test is what keeps a plain short or long
    // field out.
    return kind == kFilterChar || kind == kFilterI2 || kind == kFilterU2 || kind == kFilterU4 || kind == kFilterI8 ||
           kind == kFilterU8;
}

int ScriptClassTypeKind(ScriptingClass* klass)
{
    // Zero for a null class matches none of the FilterKind values.
    return klass ? GetScriptingTypeKind(GetScriptingClassType(klass)) : 0;
}

void LogScriptDepthLimit(ScriptingClass* declaringClass)
{
    const char* nameSpace = GetScriptingClassNamespace(declaringClass);
    const char* name = GetScriptingClassName(declaringClass);
    const std::string where = (nameSpace && *nameSpace) ? FormatString("%s::%s", nameSpace, name) : std::string(name);
    int32_t instanceID = 0;
    ScriptingManager* manager = GetScriptingManager();
    // The script asset is only looked up on the main thread; on other threads the message is
    // logged with instance ID 0 and so without an object as context.
    if (manager && Thread::CurrentThreadIsMainThread())
    {
        if (ScriptAsset* script = FindScriptAssetForClass(manager->GetScripts(), declaringClass))
            instanceID = script->GetInstanceID();
    }
    LogWithMode(FormatString("Serialization depth limit exceeded at '%s'. There may be an object composition cycle "
                             "in one or more of your serialized classes.",
                             where.c_str()),
                kModeError, instanceID, __LINE__);
}

ScriptFieldRow RowOfKind(int kind)
{
    switch (kind)
    {
    case kFilterBoolean: return ScriptFieldRow::Boolean;
    case kFilterChar:
    // A managed char is an unsigned 16-bit value, so both kinds share one row.
    case kFilterU2: return ScriptFieldRow::U2;
    case kFilterI1: return ScriptFieldRow::I1;
    case kFilterU1: return ScriptFieldRow::U1;
    case kFilterI2: return ScriptFieldRow::I2;
    case kFilterI4: return ScriptFieldRow::I4;
    case kFilterU4: return ScriptFieldRow::U4;
    case kFilterI8: return ScriptFieldRow::I8;
    case kFilterU8: return ScriptFieldRow::U8;
    case kFilterR4: return ScriptFieldRow::R4;
    case kFilterR8: return ScriptFieldRow::R8;
    case kFilterString: return ScriptFieldRow::String;
    default: return ScriptFieldRow::None;
    }
}
} // namespace

bool IsScriptArrayOrList(ScriptingClass* klass)
{
    return klass && (ScriptClassTypeKind(klass) == kFilterSzArray || IsScriptingGenericList(klass));
}

// Decides whether a class may be expanded field by field into its holder. It must be marked
// serializable, be concrete, and come from a script image the manager knows.
bool IsSerializableScriptClass(ScriptingClass* klass)
{
    if (!klass)
        return false;
    const uint32_t flags = GetScriptingClassFlags(klass);
    if (!(flags & kClassSerializable) || (flags & kClassAbstract) || (flags & kClassInterface))
        return false;
    // Open generic parameters have no fields of their own to expand.
    const int kind = ScriptClassTypeKind(klass);
    if (kind == kFilterVar || kind == kFilterMVar || ScriptingClassIsInterface(klass))
        return false;
    ScriptingImage* image = GetScriptingClassImage(klass);
    // Core library classes are refused even when they are marked serializable.
    if (!image || image == GetScriptingCorlibImage())
        return false;
    ScriptingManager* manager = GetScriptingManager();
    return manager && manager->GetScriptingImageIndex(image) >= 0;
}

// Applies the exclusions first and visibility last, so no attribute can bring back a static,
// read-only or non-serialized field. It also sets record.metaFlags, even for a field it refuses.
bool ShouldTransferScriptField(SerializationCommandList& list, ScriptingClass* declaringClass, int32_t depth,
                               ScriptFieldRecord& record, const CommonScriptingClasses& classes)
{
    record.metaFlags = kScriptFieldMetaFlags;
    if (record.attributes & (kFieldStatic | kFieldInitOnly | kFieldNotSerialized))
        return false;
    if (IsRefusedScriptFieldKind(record.kind))
        return false;
    // An array follows its element: long[] is refused just as long is.
    if (record.kind == kFilterSzArray &&
        IsRefusedScriptFieldKind(GetScriptingTypeKind(GetScriptingClassElementType(record.klass))))
        return false;
    if (record.kind == kFilterClass)
    {
        if (classes.multicastDelegate && ScriptingClassIsSubclassOf(record.klass, classes.multicastDelegate))
            return false;
        // A class with a field of its own type, such as a node with a next node, would expand
        // inline without end. Engine objects are exempt because they are stored as references.
        // Longer cycles, A holding B holding A, pass this test and are stopped by the depth limit.
        if (record.klass == declaringClass &&
            !(classes.engineObject && ScriptingClassIsSubclassOf(record.klass, classes.engineObject)))
            return false;
    }
    // At the limit only fields that could lead deeper through a reference are cut; an int or
    // string there is still transferred. Structs pass as well, but class and array fields inside
    // them meet the same test one level down.
    if (depth >= kScriptSerializationDepthLimit && (record.kind == kFilterClass || IsScriptArrayOrList(record.klass)))
    {
        // The flag is handed between outer and nested lists, so one build logs the limit once
        // however many fields reach it.
        if (!list.depthError)
        {
            LogScriptDepthLimit(declaringClass);
            list.depthError = 1;
        }
        return false;
    }
    if (record.name && std::strchr(record.name, '.'))
        return false;
    // Attribute classes that were not found are null and count as absent, which leaves only public
    // fields.
    if (ScriptingFieldIsPublic(record.attributes) ||
        (classes.serializePrivateVariables &&
         ScriptingClassHasAttribute(declaringClass, classes.serializePrivateVariables)))
        return true;
    return classes.serializeField && ScriptingFieldHasAttribute(record.field, classes.serializeField);
}

// Picks the value row by kind first, then by exact class, then by ancestry. For arrays the record
// describes the element while the descriptor belongs to the array field. Of the descriptor only
// metaFlags may change.
ScriptFieldRow SelectFieldTransferRow(const ScriptFieldRecord& record, ScriptFieldDescriptor& descriptor,
                                      bool& holdsReferences)
{
    holdsReferences = false;
    if (const ScriptFieldRow row = RowOfKind(record.kind); row != ScriptFieldRow::None)
    {
        if (row == ScriptFieldRow::Boolean)
            descriptor.metaFlags |= kScriptBooleanMetaFlag;
        return row;
    }
    // Read without a null test, so the caller must have set record.classes for any kind that has
    // no row of its own.
    const CommonScriptingClasses& classes = *record.classes;
    ScriptingClass* klass = record.klass;
    if (!klass)
        return ScriptFieldRow::None;
    const struct
    {
        ScriptingClass* klass;
        ScriptFieldRow row;
    } valueClasses[] = {
        {classes.vector3, ScriptFieldRow::Vector3},       {classes.vector2, ScriptFieldRow::Vector2},
        {classes.vector4, ScriptFieldRow::Vector4},       {classes.rect, ScriptFieldRow::Rect},
        {classes.quaternion, ScriptFieldRow::Quaternion}, {classes.matrix4x4, ScriptFieldRow::Matrix4x4},
        {classes.bounds, ScriptFieldRow::Bounds},         {classes.color, ScriptFieldRow::Color},
        {classes.color32, ScriptFieldRow::Color32},       {classes.layerMask, ScriptFieldRow::LayerMask},
    };
    for (const auto& entry : valueClasses)
    {
        if (entry.klass && entry.klass == klass)
            return entry.row;
    }
    // An enum travels as its underlying integer: an int enum takes row I4 and a byte enum U1. Any
    // other underlying type is logged and gets no row.
    if (ScriptingClassIsEnum(klass))
    {
        const int underlying = GetScriptingTypeKind(GetScriptingClassElementType(klass));
        if (underlying == kFilterI4)
            return ScriptFieldRow::I4;
        if (underlying == kFilterU1)
            return ScriptFieldRow::U1;
        LogWithMode(FormatUnsupportedEnumTypeMessage(record.field), kModeError, 0, __LINE__);
        return ScriptFieldRow::None;
    }
    if (classes.animationCurve && klass == classes.animationCurve)
        return ScriptFieldRow::AnimationCurve;
    if (classes.gradient && klass == classes.gradient)
        return ScriptFieldRow::Gradient;
    if (classes.rectOffset && klass == classes.rectOffset)
        return ScriptFieldRow::RectOffset;
    if (classes.guiStyle && klass == classes.guiStyle)
    {
        // A style counts as holding references although it has its own row, so visitors that only
        // want references still visit it.
        holdsReferences = true;
        return ScriptFieldRow::GUIStyle;
    }
    // Has to be caught before returning None, because the callers would then consider expanding
    // the object's class inline instead of storing a reference.
    if (record.kind == kFilterClass && classes.engineObject && ScriptingClassIsSubclassOf(klass, classes.engineObject))
    {
        holdsReferences = true;
        return ScriptFieldRow::ObjectReference;
    }
    // None is not yet a refusal: the callers go on to test for a serializable class to expand.
    return ScriptFieldRow::None;
}

// The row's numeric value is the index, so the table must keep the order of ScriptFieldRow and
// change with it. The first and last entries are null, and callers must expect that.
const char* GetScriptFieldRowTypeName(ScriptFieldRow row)
{
    static const char* const kNames[kScriptFieldRowCount] = {
        nullptr,      "SInt8",     "UInt8",      "UInt8",          "SInt16",   "UInt16",     "int",
        "unsigned int", "SInt64",  "UInt64",     "float",          "double",   "string",     "Vector3f",
        "Vector2f",   "Vector4f",  "Rectf",      "Quaternionf",    "Matrix4x4f", "AABB",     "ColorRGBA",
        "ColorRGBA",  "BitField",  "AnimationCurve", "GradientNEW", "RectOffset", "GUIStyle", nullptr,
    };
    return kNames[static_cast<int>(row)];
}
