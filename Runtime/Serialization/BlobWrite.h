#pragma once
// BlobWrite: lays a tree of plain structures out in one contiguous byte buffer
// in which every pointer is an offset pointer (the target's offset minus the
// pointer's own position; 0 for null), so that the whole tree can be copied,
// stored or mapped as one block and used without fix-ups. The animation
// runtime builds its constant data this way: a transfer routine walks the
// structures and each pointed-to structure is placed after the current end of
// the buffer at its alignment.
//
// The writer can target another platform's layout: offsets are 8 bytes wide
// for the running platform (-2) and targets 19, 22, 24 and 25, 4 bytes for
// the others, and transfer flag kTransferSwapEndianess writes every value in
// the other byte order. On the running platform an offset-pointer slot is 16
// bytes (the offset, then 8 zero bytes); elsewhere it is the offset alone.
//
// Writing a structure (what a transfer routine does):
//   writer.Push(sizeof(Root), &root, alignof(Root));   // the root
//   writer.TransferBasicData(root.count);                // its scalars, in order
//   writer.TransferOffsetPtr(&root.child, alignof(Child)); // offset pointers
//   writer.Pop();
// Transfer(value, name) does the Push/Pop itself for the first value and
// runs a structure's own Transfer(BlobWrite&) routine.
//
// Not thread-safe; the buffer is owned by the caller, who copies it out at
// the end (its size is the blob size).

#include "Runtime/Core/Memory/DynamicArray.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

class BlobWrite
{
public:
    using Container = DynamicArray<uint8_t>;
    static constexpr int32_t kRunningPlatform = -2;
    // Record fields of a null offset pointer.
    static constexpr int64_t kNullRecord = 0xFFFFF;

    // Where an offset pointer was written, for ReduceCopy.
    struct ReduceCopyData
    {
        int64_t position = kNullRecord;   // of the offset pointer
        int64_t target = kNullRecord;     // offset of the pointed-to structure
        int64_t bufferSize = kNullRecord; // buffer size before the structure
    };

    BlobWrite(Container& buffer, uint32_t transferFlags, int32_t targetPlatform);

    bool IsNativeTarget() const { return m_TargetPlatform == kRunningPlatform; }
    bool Is64Bit() const { return m_64Bit; }
    bool ShouldSwap() const { return m_Swap; }
    uint32_t GetFlags() const { return m_Flags; }
    // Off by default: equal pointed-to structures are kept once.
    void SetReduceCopies(bool reduce) { m_ReduceCopies = reduce; }
    bool GetReduceCopies() const { return m_ReduceCopies; }
    // True until a structure is pushed: the next value transferred is placed
    // as a structure of its own.
    bool GetPushNext() const { return m_PushNext; }
    // Offset width plus, on the running platform, the 8 zero bytes.
    size_t GetOffsetPtrSlotSize() const;

    // Places a structure of size bytes (zeroed) at the buffer's end rounded
    // up to align and makes it the one being written.
    void Push(size_t size, const void* source, size_t align);
    void Pop();
    size_t GetDepth() const { return m_Contexts.size(); }

    // Writes an offset pointer at the current write position, aimed at the
    // buffer's end rounded up to align, or 0 when null, and fills record.
    // The caller then pushes, writes and pops the pointed-to structure (it
    // lands on the target) and calls ReduceCopy.
    void TransferOffsetPtr(bool notNull, ReduceCopyData& record, size_t align);
    // Writes an offset at a buffer position, 8 or 4 bytes, swapped as set.
    void WritePtrValue(int64_t position, int64_t value);
    // With reduce-copies set: when the bytes appended for the record's
    // structure equal bytes at an earlier multiple of align, the pointer is
    // aimed there and the appended bytes are dropped.
    void ReduceCopy(const ReduceCopyData& record, size_t align);

    // A plain number at the write position rounded up to its alignment.
    template<class T>
        requires std::is_arithmetic_v<T>
    void TransferBasicData(const T& value)
    {
        const size_t position = AlignWritePosition(alignof(T));
        WriteBytes(position, &value, sizeof(T));
        Advance(position + sizeof(T));
    }

    // A field: numbers as TransferBasicData, structures through their
    // Transfer(BlobWrite&) routine, laid out like the C++ structure (aligned
    // to alignof(T), taking sizeof(T)). The first value of a blob becomes its
    // root structure.
    template<class T>
    void Transfer(T& data, const char* name = nullptr);

    // An offset pointer to a structure (null: none), the structure itself
    // when not null, and the copy reduction.
    template<class T>
    void TransferOffsetPtr(const T* pointee, size_t align = alignof(T));
    // An offset pointer to count consecutive elements (none when count is 0
    // or elements is null).
    template<class T>
    void TransferOffsetPtrArray(const T* elements, size_t count, size_t align = alignof(T));

private:
    struct Context
    {
        int64_t offset;
        int64_t position;
        const void* source;
        int64_t size;
    };

    void Resize(size_t size);
    // The top context's write position rounded up to align (relative to the
    // structure); 0 without context.
    size_t AlignWritePosition(size_t align);
    void Advance(size_t position);
    // Writes count bytes at the top context's offset + position, byte-swapped
    // when set; writes nothing outside the buffer.
    void WriteBytes(size_t position, const void* bytes, size_t count);
    template<class T>
    void TransferStructure(T& data);

    Container& m_Buffer;
    uint32_t m_Flags;
    int32_t m_TargetPlatform;
    bool m_PushNext = true;
    bool m_ReduceCopies = false;
    bool m_64Bit;
    bool m_Swap;
    std::vector<Context> m_Contexts;
};

template<class T>
void BlobWrite::TransferStructure(T& data)
{
    if constexpr (std::is_arithmetic_v<T>)
        TransferBasicData(data);
    else
        data.Transfer(*this);
}

template<class T>
void BlobWrite::Transfer(T& data, const char*)
{
    if (m_PushNext || m_Contexts.empty())
    {
        Push(sizeof(T), &data, alignof(T));
        TransferStructure(data);
        Pop();
        return;
    }
    if constexpr (std::is_arithmetic_v<T>)
    {
        TransferBasicData(data);
    }
    else
    {
        const size_t start = AlignWritePosition(alignof(T));
        data.Transfer(*this);
        Advance(start + sizeof(T));
    }
}

template<class T>
void BlobWrite::TransferOffsetPtr(const T* pointee, size_t align)
{
    TransferOffsetPtrArray(pointee, pointee ? 1 : 0, align);
}

template<class T>
void BlobWrite::TransferOffsetPtrArray(const T* elements, size_t count, size_t align)
{
    const bool notNull = elements && count != 0;
    ReduceCopyData record;
    TransferOffsetPtr(notNull, record, align);
    if (!notNull)
        return;
    Push(sizeof(T) * count, elements, align);
    for (size_t i = 0; i < count; ++i)
    {
        const size_t start = AlignWritePosition(alignof(T));
        TransferStructure(const_cast<T&>(elements[i]));
        Advance(start + sizeof(T));
    }
    Pop();
    ReduceCopy(record, align);
}
