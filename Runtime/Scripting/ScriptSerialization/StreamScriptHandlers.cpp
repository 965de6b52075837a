// The stream visitors' value rows: single values and array elements of the
// numbers, strings and engine value structs. Every number is stored in
// memory order; one- and two-byte values (and arrays of them) are followed by
// an alignment step, as their type trees say. Counts read from a stream are
// checked against the bytes left before anything is allocated: a corrupt
// count reads as an empty array and the reader reports it once.

#include "Runtime/Scripting/ScriptSerialization/ScriptFieldSerialization_Local.h"

#include "Runtime/Scripting/ScriptSerialization/ScriptArrayField.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

#include "Runtime/Transfer/StreamReadTransfer.h"
#include "Runtime/Transfer/StreamWriteTransfer.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
// The stream size of a fixed-size row (0 for the others).
constexpr int32_t StreamRowSize(ScriptFieldRow row)
{
    switch (row)
    {
    case ScriptFieldRow::I1:
    case ScriptFieldRow::U1:
    case ScriptFieldRow::Boolean: return 1;
    case ScriptFieldRow::I2:
    case ScriptFieldRow::U2: return 2;
    case ScriptFieldRow::I4:
    case ScriptFieldRow::U4:
    case ScriptFieldRow::R4:
    case ScriptFieldRow::Color32:
    case ScriptFieldRow::LayerMask: return 4;
    case ScriptFieldRow::I8:
    case ScriptFieldRow::U8:
    case ScriptFieldRow::R8:
    case ScriptFieldRow::Vector2: return 8;
    case ScriptFieldRow::Vector3: return 12;
    case ScriptFieldRow::Vector4:
    case ScriptFieldRow::Rect:
    case ScriptFieldRow::Quaternion:
    case ScriptFieldRow::Color: return 16;
    case ScriptFieldRow::Bounds: return 24;
    case ScriptFieldRow::Matrix4x4: return 64;
    default: return 0;
    }
}

constexpr int32_t kStreamMaxValueSize = 64;

StreamReadTransfer& ReaderOf(const ScriptTransferContext& context)
{
    return *static_cast<StreamReadTransfer*>(context.visitor);
}

StreamWriteTransfer& WriterOf(const ScriptTransferContext& context)
{
    return *static_cast<StreamWriteTransfer*>(context.visitor);
}

// The matrix is held column by column and stored row by row (eRC).
void ReadStreamMatrix(StreamReadTransfer& reader, float* columns)
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            reader.TransferBasicData(columns[column * 4 + row]);
}

void WriteStreamMatrix(StreamWriteTransfer& writer, const float* columns)
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            float value = columns[column * 4 + row];
            writer.TransferBasicData(value);
        }
}

// One fixed-size value at data, in its stream form.
template<ScriptFieldRow Row>
void ReadStreamValueBytes(StreamReadTransfer& reader, void* data)
{
    constexpr int32_t kSize = StreamRowSize(Row);
    if constexpr (Row == ScriptFieldRow::Matrix4x4)
    {
        float columns[16];
        ReadStreamMatrix(reader, columns);
        std::memcpy(data, columns, sizeof(columns));
    }
    else if constexpr (kSize % 4 == 0)
    {
        // Word by word: an 8-byte value is only 4-byte aligned in the stream.
        uint32_t words[kSize / 4];
        for (uint32_t& word : words)
            reader.TransferBasicData(word);
        std::memcpy(data, words, kSize);
    }
    else
    {
        reader.GetCachedReader().Read(data, kSize);
    }
}

template<ScriptFieldRow Row>
void WriteStreamValueBytes(StreamWriteTransfer& writer, const void* data)
{
    constexpr int32_t kSize = StreamRowSize(Row);
    if constexpr (Row == ScriptFieldRow::Matrix4x4)
    {
        float columns[16];
        std::memcpy(columns, data, sizeof(columns));
        WriteStreamMatrix(writer, columns);
    }
    else if constexpr (kSize % 4 == 0)
    {
        uint32_t words[kSize / 4];
        std::memcpy(words, data, kSize);
        for (uint32_t& word : words)
            writer.TransferBasicData(word);
    }
    else if constexpr (kSize == 2)
    {
        uint16_t half;
        std::memcpy(&half, data, 2);
        writer.TransferBasicData(half);
    }
    else
    {
        uint8_t byte;
        std::memcpy(&byte, data, 1);
        writer.TransferBasicData(byte);
    }
}

template<ScriptFieldRow Row>
void ReadScriptValue(const ScriptFieldDescriptor& descriptor, ScriptTransferContext& context)
{
    StreamReadTransfer& reader = ReaderOf(context);
    uint8_t scratch[kStreamMaxValueSize];
    void* data = context.object.base ? GetScriptFieldAddress(context.object, descriptor.offset) : scratch;
    ReadStreamValueBytes<Row>(reader, data);
    if constexpr (StreamRowSize(Row) < 4)
        reader.Align();
}

template<ScriptFieldRow Row>
void WriteScriptValue(const ScriptFieldDescriptor& descriptor, ScriptTransferContext& context)
{
    StreamWriteTransfer& writer = WriterOf(context);
    uint8_t zeros[kStreamMaxValueSize] = {};
    const void* data = context.object.base ? GetScriptFieldAddress(context.object, descriptor.offset) : zeros;
    WriteStreamValueBytes<Row>(writer, data);
    if constexpr (StreamRowSize(Row) < 4)
        writer.Align();
}

// Native byte strings: 32-bit length, then the bytes; the caller aligns.
void ReadStreamString(StreamReadTransfer& reader, std::string& text)
{
    if (reader.GetActiveResourceImageSlot() != ResourceImageSlot::None)
    {
        uint32_t count = 0;
        reader.ReadResourceImageArray(1, count);
        return;
    }
    const size_t length = reader.ReadElementCount(1);
    text.resize(length);
    if (length > 0)
        reader.GetCachedReader().ReadDirect(text.data(), length);
}

void WriteStreamString(StreamWriteTransfer& writer, const std::string& text)
{
    int32_t length = static_cast<int32_t>(text.size());
    writer.TransferBasicData(length);
    for (char c : text)
    {
        uint8_t byte = static_cast<uint8_t>(c);
        writer.TransferBasicData(byte);
    }
}

// A managed string from stored bytes, up to the first NUL.
ScriptingStringPtr MakeStreamString(const std::string& text)
{
    return CreateScriptingStringFromBuffer(text.data(), std::strlen(text.c_str()));
}

// The UTF-8 form of a managed string up to its first NUL; null gives "".
std::string StreamTextOf(ScriptingStringPtr text)
{
    if (!text)
        return std::string();
    std::string utf8 = ScriptingStringToCppString(text);
    utf8.resize(std::strlen(utf8.c_str()));
    return utf8;
}

void ReadScriptString(const ScriptFieldDescriptor& descriptor, ScriptTransferContext& context)
{
    StreamReadTransfer& reader = ReaderOf(context);
    std::string text;
    ReadStreamString(reader, text);
    reader.Align();
    if (!context.object.base)
        return;
    ScriptingStringPtr value = MakeStreamString(text);
    std::memcpy(GetScriptFieldAddress(context.object, descriptor.offset), &value, sizeof(value));
}

void WriteScriptString(const ScriptFieldDescriptor& descriptor, ScriptTransferContext& context)
{
    ScriptingStringPtr value = nullptr;
    if (context.object.base)
        std::memcpy(&value, GetScriptFieldAddress(context.object, descriptor.offset), sizeof(value));
    StreamWriteTransfer& writer = WriterOf(context);
    WriteStreamString(writer, StreamTextOf(value));
    writer.Align();
}

// Arrays of fixed-size elements: count, the elements, and for one- and
// two-byte elements an alignment step. The temporary vector is the one
// allocation of each side.
template<ScriptFieldRow Row>
void ReadScriptArray(const ScriptFieldDescriptor& descriptor, ScriptTransferContext& context)
{
    constexpr size_t kSize = StreamRowSize(Row);
    StreamReadTransfer& reader = ReaderOf(context);
    std::vector<uint8_t> elements;
    if (reader.GetActiveResourceImageSlot() != ResourceImageSlot::None)
    {
        uint32_t count = 0;
        reader.ReadResourceImageArray(kSize, count);
    }
    else
    {
        const size_t count = reader.ReadElementCount(kSize);
        elements.resize(count * kSize);
        if constexpr (Row == ScriptFieldRow::Matrix4x4)
        {
            for (size_t i = 0; i < count; ++i)
                ReadStreamValueBytes<Row>(reader, elements.data() + i * kSize);
        }
        else if (count > 0)
        {
            reader.GetCachedReader().ReadDirect(elements.data(), elements.size());
        }
    }
    if constexpr (kSize < 4)
        reader.Align();
    const int32_t count = static_cast<int32_t>(elements.size() / kSize);
    ResizeScriptArray(context.view, descriptor.valueClass, count);
    if (count > 0 && context.view.array)
        std::memcpy(GetScriptingArrayElementAddress(context.view.array, 0, kSize), elements.data(), elements.size());
}

template<ScriptFieldRow Row>
void WriteScriptArray(const ScriptFieldDescriptor&, ScriptTransferContext& context)
{
    constexpr size_t kSize = StreamRowSize(Row);
    StreamWriteTransfer& writer = WriterOf(context);
    const ScriptArrayView& view = context.view;
    int32_t count = view.array ? view.count : 0;
    writer.TransferBasicData(count);
    for (int32_t i = 0; i < count; ++i)
        WriteStreamValueBytes<Row>(writer, GetScriptingArrayElementAddress(view.array, i, kSize));
    if constexpr (kSize < 4)
        writer.Align();
}

void ReadScriptStringArray(const ScriptFieldDescriptor& descriptor, ScriptTransferContext& context)
{
    StreamReadTransfer& reader = ReaderOf(context);
    std::vector<std::string> texts;
    if (reader.GetActiveResourceImageSlot() != ResourceImageSlot::None)
    {
        uint32_t count = 0;
        reader.ReadResourceImageArray(4, count);
    }
    else
    {
        // Each element takes at least its 4-byte length.
        texts.resize(reader.ReadElementCount(4));
        for (std::string& text : texts)
        {
            ReadStreamString(reader, text);
            reader.Align();
        }
    }
    const int32_t count = static_cast<int32_t>(texts.size());
    ResizeScriptArray(context.view, descriptor.valueClass, count);
    for (int32_t i = 0; i < count && context.view.array; ++i)
        SetScriptingArrayElement(context.view.array, i, reinterpret_cast<ScriptingObjectPtr>(MakeStreamString(texts[i])));
}

void WriteScriptStringArray(const ScriptFieldDescriptor&, ScriptTransferContext& context)
{
    StreamWriteTransfer& writer = WriterOf(context);
    const ScriptArrayView& view = context.view;
    int32_t count = view.array ? view.count : 0;
    writer.TransferBasicData(count);
    for (int32_t i = 0; i < count; ++i)
    {
        ScriptingStringPtr text = nullptr;
        std::memcpy(&text, GetScriptingArrayElementAddress(view.array, i, sizeof(void*)), sizeof(text));
        WriteStreamString(writer, StreamTextOf(text));
        writer.Align();
    }
}

// The array runners: the element handler works on the field's view; a read
// stores the view back, a write never touches the field.
void ReadArrayRunner(const ScriptFieldDescriptor& descriptor, ScriptTransferContext& context)
{
    ScriptArrayField accessor;
    ScriptArrayView view = BindScriptArrayView(accessor, descriptor, context, false);
    RunScriptElementHandler(descriptor, context, view);
    if (view.count != -1 && context.object.base)
        accessor.StoreView(view);
}

void WriteArrayRunner(const ScriptFieldDescriptor& descriptor, ScriptTransferContext& context)
{
    ScriptArrayField accessor;
    ScriptArrayView view = BindScriptArrayView(accessor, descriptor, context, true);
    RunScriptElementHandler(descriptor, context, view);
}

// Arrays of nested classes: the count, then each element's fields.
void ReadNestedScriptArray(const ScriptFieldDescriptor& descriptor, ScriptTransferContext& context)
{
    StreamReadTransfer& reader = ReaderOf(context);
    if (reader.GetActiveResourceImageSlot() != ResourceImageSlot::None)
    {
        uint32_t count = 0;
        reader.ReadResourceImageArray(1, count);
        SkipScriptArrayElementCommands(descriptor, context);
        return;
    }
    // Bounded as if every element took at least one byte.
    const size_t count = reader.ReadElementCount(1);
    ResizeScriptArray(context.view, descriptor.valueClass, static_cast<int32_t>(count));
    RunScriptArrayElementCommands(descriptor, context);
}

void WriteNestedScriptArray(const ScriptFieldDescriptor& descriptor, ScriptTransferContext& context)
{
    int32_t count = context.view.array ? context.view.count : 0;
    WriterOf(context).TransferBasicData(count);
    RunScriptArrayElementCommands(descriptor, context);
}

template<ScriptFieldRow Row>
void AddFixedRow(ScriptVisitorHandlers& read, ScriptVisitorHandlers& write, bool single)
{
    constexpr int kIndex = static_cast<int>(Row);
    if (single)
    {
        read.single[kIndex] = ReadScriptValue<Row>;
        write.single[kIndex] = WriteScriptValue<Row>;
    }
    read.element[kIndex] = ReadScriptArray<Row>;
    write.element[kIndex] = WriteScriptArray<Row>;
}

// Fills both tables: the rows each visitor transfers itself.
void AddStreamValueRows(ScriptVisitorHandlers& read, ScriptVisitorHandlers& write)
{
    using R = ScriptFieldRow;
    // Two-byte numbers and the unsigned and 64-bit integers are only reached
    // through lists; the field filter keeps them from single values.
    AddFixedRow<R::I1>(read, write, true);
    AddFixedRow<R::U1>(read, write, true);
    AddFixedRow<R::Boolean>(read, write, true);
    AddFixedRow<R::I2>(read, write, false);
    AddFixedRow<R::U2>(read, write, false);
    AddFixedRow<R::I4>(read, write, true);
    AddFixedRow<R::U4>(read, write, false);
    AddFixedRow<R::I8>(read, write, false);
    AddFixedRow<R::U8>(read, write, false);
    AddFixedRow<R::R4>(read, write, true);
    AddFixedRow<R::R8>(read, write, true);
    AddFixedRow<R::Vector2>(read, write, true);
    AddFixedRow<R::Vector3>(read, write, true);
    AddFixedRow<R::Vector4>(read, write, true);
    AddFixedRow<R::Rect>(read, write, true);
    AddFixedRow<R::Quaternion>(read, write, true);
    AddFixedRow<R::Matrix4x4>(read, write, true);
    AddFixedRow<R::Bounds>(read, write, true);
    AddFixedRow<R::Color>(read, write, true);
    AddFixedRow<R::Color32>(read, write, true);
    AddFixedRow<R::LayerMask>(read, write, true);
    const int string = static_cast<int>(R::String);
    read.single[string] = ReadScriptString;
    write.single[string] = WriteScriptString;
    read.element[string] = ReadScriptStringArray;
    write.element[string] = WriteScriptStringArray;
    AddStreamValueClassRows(read, write);
    AddStreamReferenceRows(read, write);
    read.arrayRunner = ReadArrayRunner;
    write.arrayRunner = WriteArrayRunner;
    read.nestedArrayElement = ReadNestedScriptArray;
    write.nestedArrayElement = WriteNestedScriptArray;
}
} // namespace

void AddStreamReadRows(ScriptVisitorHandlers& handlers)
{
    ScriptVisitorHandlers write;
    AddStreamValueRows(handlers, write);
}

void AddStreamWriteRows(ScriptVisitorHandlers& handlers)
{
    ScriptVisitorHandlers read;
    AddStreamValueRows(read, handlers);
}
