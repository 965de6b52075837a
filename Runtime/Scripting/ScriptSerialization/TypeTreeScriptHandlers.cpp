// The type-tree layout of script fields: the subtree each value row gives,
// and the vector shape of arrays and lists. The streamed forms follow the
// same members, sizes and alignment marks.

#include "Runtime/Scripting/ScriptSerialization/ScriptFieldSerialization_Local.h"

#include "Runtime/Scripting/ScriptSerialization/ScriptArrayField.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

#include "Runtime/Transfer/TypeTreeTransfer.h"

#include <cstdio>
#include <string>
#include <utility>

namespace
{
// Describes script fields to a TypeTreeTransfer as nested nodes with names, types, sizes, flags
// and alignment marks, without moving values. The command runner calls the handlers registered at
// the end; single values and array elements both go through DescribeScriptValue, which picks a
// Tree helper for the row, while nested classes run their children's commands between a begin and
// an end call. Each begin must be matched by its end in reverse order, since the open calls form
// the tree. Member order, sizes and alignment must agree with what the stream handlers read and
// write, or the tree no longer describes the data.
constexpr uint32_t kTreeHidden = 0x1;
constexpr uint32_t kTreeCompactVector = 0x200000;
// Contains the kTreeHidden bit as well: 0x400001 is 0x400000 plus 0x1.
constexpr uint32_t kTreeBitFieldFlags = 0x400001;

// A node without children. The size has to be set between the two calls, while this node is the
// current one.
void TreeLeaf(TypeTreeTransfer& transfer, const char* name, const char* type, int32_t size, uint32_t flags,
              const void* address = nullptr)
{
    transfer.BeginTransfer(name, type, address, flags);
    transfer.SetCurrentByteSize(size);
    transfer.EndTransfer();
}

// Consecutive floats from address (null: no addresses), so that a struct's
// members have byte offsets as its fields do.
void TreeFloats(TypeTreeTransfer& transfer, const char* const* names, int count, uint32_t flags = 0,
                const void* address = nullptr)
{
    const auto* first = static_cast<const float*>(address);
    for (int i = 0; i < count; ++i)
        TreeLeaf(transfer, names[i], "float", 4, flags, first ? first + i : nullptr);
}

// The struct and its x share the same address, since x is the first member.
void TreeVector3(TypeTreeTransfer& transfer, const char* name, uint32_t flags, const void* address)
{
    static const char* const kXYZ[] = {"x", "y", "z"};
    transfer.BeginTransfer(name, "Vector3f", address, flags | kTreeCompactVector);
    TreeFloats(transfer, kXYZ, 3, 0, address);
    transfer.EndTransfer();
}

// Mirrors the streamed string: a 32-bit length, the bytes, then alignment. The array is given size
// 0 because the tree needs the element's shape, not the text.
void TreeString(TypeTreeTransfer& transfer, const char* name, uint32_t flags, const void* address)
{
    int32_t size = 0;
    transfer.BeginTransfer(name, "string", address, flags);
    transfer.BeginArrayTransfer("Array", "Array", size, kTreeHidden);
    TreeLeaf(transfer, "data", "char", 1, 0);
    transfer.EndArrayTransfer();
    // The alignment step is placed inside the string node, so callers such as TreeSingle add none
    // for strings.
    transfer.Align();
    transfer.EndTransfer();
}

void TreeReference(TypeTreeTransfer& transfer, const char* name, const char* type, uint32_t flags,
                   const void* address)
{
    // A placeholder: the layout of a reference does not depend on which object it names, so the
    // field is not read.
    int32_t instanceID = 0;
    transfer.BeginTransfer(name, type, address, flags);
    transfer.TransferPPtr(instanceID);
    transfer.EndTransfer();
}

// The four-float colour, used here for a style's text colour. TreeColor32 uses the same type name
// for a packed colour, and the two differ by version and members.
void TreeColorRGBA(TypeTreeTransfer& transfer, const char* name, uint32_t flags)
{
    static const char* const kRGBA[] = {"r", "g", "b", "a"};
    transfer.BeginTransfer(name, "ColorRGBA", nullptr, flags | kTreeCompactVector);
    TreeFloats(transfer, kRGBA, 4, kTreeHidden);
    transfer.EndTransfer();
}

void TreeColor32(TypeTreeTransfer& transfer, const char* name, uint32_t flags, const void* address)
{
    transfer.BeginTransfer(name, "ColorRGBA", address, flags);
    // Version 2 marks the packed form: one 4-byte member in place of four floats.
    transfer.SetVersion(2);
    TreeLeaf(transfer, "rgba", "unsigned int", 4, kTreeHidden);
    transfer.EndTransfer();
}

// Four ints, 16 bytes in all. The members carry no addresses, because the field holds a reference
// to a wrapper and the numbers are not stored in the field itself.
void TreeRectOffset(TypeTreeTransfer& transfer, const char* name, uint32_t flags, const void* address)
{
    static const char* const kSides[] = {"m_Left", "m_Right", "m_Top", "m_Bottom"};
    transfer.BeginTransfer(name, "RectOffset", address, flags);
    for (const char* side : kSides)
        TreeLeaf(transfer, side, "int", 4, 0);
    transfer.EndTransfer();
}

// The keys are described once as an array element of four floats, 16 bytes per key, whatever
// number of keys a real curve has. The two infinity modes follow the array.
void TreeAnimationCurve(TypeTreeTransfer& transfer, const char* name, uint32_t flags, const void* address)
{
    static const char* const kKey[] = {"time", "value", "inSlope", "outSlope"};
    int32_t size = 0;
    transfer.BeginTransfer(name, "AnimationCurve", address, flags);
    transfer.SetVersion(2);
    transfer.BeginTransfer("m_Curve", "vector", nullptr, kTreeHidden);
    transfer.BeginArrayTransfer("Array", "Array", size, 0);
    transfer.BeginTransfer("data", "Keyframe", nullptr, 0);
    TreeFloats(transfer, kKey, 4);
    transfer.EndTransfer();
    transfer.EndArrayTransfer();
    transfer.EndTransfer();
    TreeLeaf(transfer, "m_PreInfinity", "int", 4, kTreeHidden);
    TreeLeaf(transfer, "m_PostInfinity", "int", 4, kTreeHidden);
    transfer.EndTransfer();
}

void TreeGradient(TypeTreeTransfer& transfer, const char* name, uint32_t flags, const void* address)
{
    // The longest names made here, such as "ctime7", take 7 bytes with the terminator. The buffer
    // is reused for every member, so the transfer is handed a name whose text changes on the next
    // pass.
    char member[16];
    transfer.BeginTransfer(name, "GradientNEW", address, flags);
    for (int i = 0; i < 8; ++i)
    {
        std::snprintf(member, sizeof(member), "key%d", i);
        TreeColor32(transfer, member, kTreeHidden, nullptr);
    }
    // The eight colour times come first and then the eight alpha times, ctime0 to ctime7 before
    // atime0 to atime7.
    for (const char* prefix : {"ctime", "atime"})
    {
        for (int i = 0; i < 8; ++i)
        {
            std::snprintf(member, sizeof(member), "%s%d", prefix, i);
            TreeLeaf(transfer, member, "UInt16", 2, kTreeHidden);
        }
    }
    TreeLeaf(transfer, "m_NumColorKeys", "UInt8", 1, kTreeHidden);
    TreeLeaf(transfer, "m_NumAlphaKeys", "UInt8", 1, kTreeHidden);
    // Eight colours of 4 bytes, sixteen times of 2 bytes and two counts of 1 byte make 66 bytes,
    // so the end is not on a 4-byte boundary without this step.
    transfer.Align();
    transfer.EndTransfer();
}

// The order of members is the stream order: name, eight states, four offsets, font, then the plain
// settings. Moving a line here changes the described layout for every style field.
void TreeGUIStyle(TypeTreeTransfer& transfer, const char* name, uint32_t flags, const void* address)
{
    static const char* const kStates[] = {"m_Normal",   "m_Hover",   "m_Active",   "m_Focused",
                                          "m_OnNormal", "m_OnHover", "m_OnActive", "m_OnFocused"};
    static const char* const kOffsets[] = {"m_Border", "m_Margin", "m_Padding", "m_Overflow"};
    static const char* const kXY[] = {"x", "y"};
    transfer.BeginTransfer(name, "GUIStyle", address, flags);
    TreeString(transfer, "m_Name", 0, nullptr);
    transfer.Align();
    for (const char* state : kStates)
    {
        // Each state holds a background reference and a text colour, which gives the eight
        // background references that come before the font.
        transfer.BeginTransfer(state, "GUIStyleState", nullptr, 0);
        TreeReference(transfer, "m_Background", "PPtr<Texture2D>", 0, nullptr);
        TreeColorRGBA(transfer, "m_TextColor", 0);
        transfer.EndTransfer();
    }
    for (const char* offset : kOffsets)
        TreeRectOffset(transfer, offset, 0, nullptr);
    TreeReference(transfer, "m_Font", "PPtr<Font>", 0, nullptr);
    TreeLeaf(transfer, "m_FontSize", "int", 4, 0);
    TreeLeaf(transfer, "m_FontStyle", "int", 4, 0);
    TreeLeaf(transfer, "m_Alignment", "int", 4, 0);
    TreeLeaf(transfer, "m_WordWrap", "bool", 1, 0);
    TreeLeaf(transfer, "m_RichText", "bool", 1, 0);
    // Two one-byte flags stand before a 4-byte int, so the position has to be aligned here. The
    // two stretch flags below need the same at the end.
    transfer.Align();
    TreeLeaf(transfer, "m_TextClipping", "int", 4, 0);
    TreeLeaf(transfer, "m_ImagePosition", "int", 4, 0);
    transfer.BeginTransfer("m_ContentOffset", "Vector2f", nullptr, kTreeCompactVector);
    TreeFloats(transfer, kXY, 2);
    transfer.EndTransfer();
    TreeLeaf(transfer, "m_FixedWidth", "float", 4, 0);
    TreeLeaf(transfer, "m_FixedHeight", "float", 4, 0);
    TreeLeaf(transfer, "m_StretchWidth", "bool", 1, 0);
    TreeLeaf(transfer, "m_StretchHeight", "bool", 1, 0);
    transfer.Align();
    transfer.EndTransfer();
}

// Names the members row by row, e00, e01, e02, e03, e10 and so on, in the order the stream
// handlers store them. Memory is column by column, so e01 is float 4 there and not float 1; the
// members are described without addresses.
void TreeMatrix(TypeTreeTransfer& transfer, const char* name, uint32_t flags, const void* address)
{
    char member[] = "e00";
    transfer.BeginTransfer(name, "Matrix4x4f", address, flags);
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
        {
            // The digits overwrite the two zeros of "e00" in place, which works because row and
            // column stay below 10.
            member[1] = char('0' + row);
            member[2] = char('0' + column);
            TreeLeaf(transfer, member, "float", 4, 0);
        }
    }
    transfer.EndTransfer();
}

// One value of row named name; no alignment step after it (the caller's).
void DescribeScriptValue(TypeTreeTransfer& transfer, ScriptFieldRow row, const char* name, ScriptingClass* klass,
                         uint32_t flags, const void* address)
{
    static const char* const kXYZW[] = {"x", "y", "z", "w"};
    static const char* const kRect[] = {"x", "y", "width", "height"};
    static const char* const kColor[] = {"r", "g", "b", "a"};
    const char* type = GetScriptFieldRowTypeName(row);
    switch (row)
    {
    case ScriptFieldRow::I1:
    case ScriptFieldRow::U1:
    case ScriptFieldRow::Boolean: TreeLeaf(transfer, name, type, 1, flags, address); break;
    case ScriptFieldRow::I2:
    case ScriptFieldRow::U2: TreeLeaf(transfer, name, type, 2, flags, address); break;
    case ScriptFieldRow::I4:
    case ScriptFieldRow::U4:
    case ScriptFieldRow::R4: TreeLeaf(transfer, name, type, 4, flags, address); break;
    case ScriptFieldRow::I8:
    case ScriptFieldRow::U8:
    case ScriptFieldRow::R8: TreeLeaf(transfer, name, type, 8, flags, address); break;
    case ScriptFieldRow::String: TreeString(transfer, name, flags, address); break;
    case ScriptFieldRow::Vector3: TreeVector3(transfer, name, flags, address); break;
    case ScriptFieldRow::Vector2:
    case ScriptFieldRow::Vector4:
    case ScriptFieldRow::Quaternion:
        transfer.BeginTransfer(name, type, address, flags | kTreeCompactVector);
        // Vector2 uses just the first two names, x and y; the other two rows use all four.
        TreeFloats(transfer, kXYZW, row == ScriptFieldRow::Vector2 ? 2 : 4, 0, address);
        transfer.EndTransfer();
        break;
    case ScriptFieldRow::Rect:
        transfer.BeginTransfer(name, type, address, flags);
        transfer.SetVersion(2);
        TreeFloats(transfer, kRect, 4, 0, address);
        transfer.EndTransfer();
        break;
    case ScriptFieldRow::Matrix4x4: TreeMatrix(transfer, name, flags, address); break;
    case ScriptFieldRow::Bounds:
        transfer.BeginTransfer(name, type, address, flags);
        TreeVector3(transfer, "m_Center", 0, address);
        // The centre takes three floats, so the extent starts at float 3, byte 12. The null test
        // keeps a missing address null instead of turning it into 12.
        TreeVector3(transfer, "m_Extent", 0, address ? static_cast<const float*>(address) + 3 : nullptr);
        transfer.EndTransfer();
        break;
    case ScriptFieldRow::Color:
        transfer.BeginTransfer(name, type, address, flags | kTreeCompactVector);
        TreeFloats(transfer, kColor, 4, kTreeHidden, address);
        transfer.EndTransfer();
        break;
    case ScriptFieldRow::Color32: TreeColor32(transfer, name, flags, address); break;
    case ScriptFieldRow::LayerMask:
        transfer.BeginTransfer(name, type, address, flags);
        transfer.SetVersion(2);
        TreeLeaf(transfer, "m_Bits", "unsigned int", 4, kTreeBitFieldFlags);
        transfer.EndTransfer();
        break;
    case ScriptFieldRow::AnimationCurve: TreeAnimationCurve(transfer, name, flags, address); break;
    case ScriptFieldRow::Gradient: TreeGradient(transfer, name, flags, address); break;
    case ScriptFieldRow::RectOffset: TreeRectOffset(transfer, name, flags, address); break;
    case ScriptFieldRow::GUIStyle: TreeGUIStyle(transfer, name, flags, address); break;
    case ScriptFieldRow::ObjectReference:
    {
        // The type name carries the script class after a dollar sign: a class named Foo gives
        // "PPtr<$Foo>". The string is a local that lives until the call has returned.
        const std::string reference = std::string("PPtr<$") + GetScriptingClassName(klass) + ">";
        TreeReference(transfer, name, reference.c_str(), flags, address);
        break;
    }
    // These two are not value rows and add no node. They are listed so that the switch names them
    // without a default.
    case ScriptFieldRow::None:
    case ScriptFieldRow::Count: break;
    }
}

// The rows of one or two bytes, the same ones for which the stream handlers align because their
// size is below 4. Both places must change together.
bool IsNarrowScriptRow(ScriptFieldRow row)
{
    return row == ScriptFieldRow::I1 || row == ScriptFieldRow::U1 || row == ScriptFieldRow::Boolean ||
           row == ScriptFieldRow::I2 || row == ScriptFieldRow::U2;
}

TypeTreeTransfer& TreeVisitor(const ScriptTransferContext& context)
{
    return *static_cast<TypeTreeTransfer*>(context.visitor);
}

// Without an instance the address is null, and the tree is described from the class alone.
const void* TreeFieldAddress(const ScriptFieldDescriptor& descriptor, const ScriptTransferContext& context)
{
    return context.object.base ? GetScriptFieldAddress(context.object, descriptor.offset) : nullptr;
}

// The row is a template argument because the handler table stores plain function pointers, which
// cannot carry it.
template<ScriptFieldRow Row>
void TreeSingle(const ScriptFieldDescriptor& descriptor, ScriptTransferContext& context)
{
    TypeTreeTransfer& transfer = TreeVisitor(context);
    DescribeScriptValue(transfer, Row, descriptor.name, descriptor.valueClass, descriptor.metaFlags,
                        TreeFieldAddress(descriptor, context));
    // DescribeScriptValue leaves this step to its caller: a boolean field takes 1 byte and is then
    // aligned, while the same boolean inside an array is not aligned element by element.
    if (IsNarrowScriptRow(Row))
        transfer.Align();
}

// Describes a field as vector, then Array, then one "data" element. The element is described once,
// whatever the count, and has no address because it stands for every element.
template<ScriptFieldRow Row>
void TreeElement(const ScriptFieldDescriptor& descriptor, ScriptTransferContext& context)
{
    TypeTreeTransfer& transfer = TreeVisitor(context);
    // A view can have a negative count when there is no array to show; the tree gets 0 then.
    int32_t size = context.view.count < 0 ? 0 : context.view.count;
    transfer.BeginTransfer(descriptor.name, "vector", nullptr, descriptor.metaFlags);
    transfer.BeginArrayTransfer("Array", "Array", size, 0);
    DescribeScriptValue(transfer, Row, "data", descriptor.valueClass, 0, nullptr);
    transfer.EndArrayTransfer();
    // Byte and boolean arrays get an alignment mark inside the vector node as well as the one
    // after it. The other narrow rows get just the later one.
    if (Row == ScriptFieldRow::U1 || Row == ScriptFieldRow::Boolean)
        transfer.Align();
    transfer.EndTransfer();
    if (IsNarrowScriptRow(Row))
        transfer.Align();
}

void TreeNestedClass(const ScriptFieldDescriptor& descriptor, ScriptTransferContext& context)
{
    TypeTreeTransfer& transfer = TreeVisitor(context);
    const SerializationCommand* begin;
    const SerializationCommand* end;
    // The children follow this command in the same list. They must be taken from the outer
    // context, or the outer loop would run them again against the wrong object.
    TakeSubCommands(context, descriptor.subCommandCount, begin, end);
    transfer.BeginTransfer(descriptor.name, descriptor.typeName, TreeFieldAddress(descriptor, context),
                           descriptor.metaFlags);
    // The children's offsets are relative to the nested value, so they run on the object that
    // LocateNestedScriptValue finds. They run before the end call, which makes their nodes
    // children of this one.
    RunNestedScriptCommands(begin, end, LocateNestedScriptValue(descriptor, context.object), context);
    transfer.EndTransfer();
}

// Arrays of nested classes describe the element class once, without data.
void TreeNestedArrayElement(const ScriptFieldDescriptor& descriptor, ScriptTransferContext& context)
{
    TypeTreeTransfer& transfer = TreeVisitor(context);
    const SerializationCommand* begin;
    const SerializationCommand* end;
    // Taken even when the array is empty or missing, since the element class is described either
    // way and the cursor must move past its commands.
    TakeSubCommands(context, descriptor.subCommandCount, begin, end);
    int32_t size = context.view.count < 0 ? 0 : context.view.count;
    transfer.BeginTransfer(descriptor.name, descriptor.elementClassName, nullptr, descriptor.metaFlags);
    transfer.BeginArrayTransfer("Array", "Array", size, 0);
    transfer.BeginTransfer("data", "Generic Script", nullptr, 0);
    // Stands for an element without pointing to one: it has just a class and a kind. isObject
    // becomes 0 for value kind 0x11 and 1 for the others.
    ScriptObjectRef element;
    element.isObject = descriptor.valueKind == 0x11 ? 0 : 1;
    element.klass = descriptor.valueClass;
    RunNestedScriptCommands(begin, end, element, context);
    transfer.EndTransfer();
    transfer.EndArrayTransfer();
    transfer.EndTransfer();
}

// Prepares the view that the element handler reads its count from. Unlike the stream read runner
// it stores nothing back, since describing a field must not change it.
void TreeArrayRunner(const ScriptFieldDescriptor& descriptor, ScriptTransferContext& context)
{
    ScriptArrayField accessor;
    accessor.Bind(descriptor.field, context.object);
    // The view is a shared slot in the context, so the previous one is put back after the handler
    // has run.
    const ScriptArrayView outerView = context.view;
    // Without an instance there is no array to look at, and the handler gets a default view.
    context.view = context.object.base ? accessor.GetView() : ScriptArrayView{};
    descriptor.elementHandler(descriptor, context);
    context.view = outerView;
}

// A callback adds nothing to a layout. An empty function stands in the table because
// RunSerializationCommands calls a command's handler without testing it for null.
void TreeCallback(const ScriptFieldDescriptor&, ScriptTransferContext&) {}

// Instantiates one handler per row number and stores it at that same index, so a table index is
// always the numeric value of its ScriptFieldRow. A row added to the enum also needs a case in
// DescribeScriptValue, or its handler adds no node.
template<int... Rows>
void FillTreeRows(ScriptVisitorHandlers& handlers, std::integer_sequence<int, Rows...>)
{
    ((handlers.single[Rows] = TreeSingle<static_cast<ScriptFieldRow>(Rows)>), ...);
    ((handlers.element[Rows] = TreeElement<static_cast<ScriptFieldRow>(Rows)>), ...);
    // The expansion above fills index 0 too, so that entry is cleared afterwards; the order
    // matters.
    handlers.single[0] = nullptr;
    handlers.element[0] = nullptr;
}

ScriptVisitorHandlers MakeTypeTreeHandlers()
{
    ScriptVisitorHandlers handlers;
    // The command cache files this table's list under the key and looks it up by the same key.
    handlers.key = kScriptKeyTypeTree;
    FillTreeRows(handlers, std::make_integer_sequence<int, kScriptFieldRowCount>{});
    handlers.arrayRunner = TreeArrayRunner;
    handlers.nestedClass = TreeNestedClass;
    handlers.nestedArrayElement = TreeNestedArrayElement;
    handlers.callback = TreeCallback;
    return handlers;
}
} // namespace

const ScriptVisitorHandlers& GetTypeTreeScriptHandlers()
{
    // Built on the first call and then kept for the life of the program. C++ makes this
    // initialization run once even when several threads arrive together, and callers may keep the
    // reference.
    static const ScriptVisitorHandlers s_Handlers = MakeTypeTreeHandlers();
    return s_Handlers;
}
