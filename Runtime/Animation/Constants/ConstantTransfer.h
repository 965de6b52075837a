#pragma once
// The file forms of the animation runtime's constants (trees of plain
// records linked by offset pointers, living in their asset's chained
// allocator) and the transfer steps that read, write and describe them.
//
//   offset pointer  (field, "OffsetPtr") → ("data", record): the record's
//                   fields; a target is always present in a file, so a null
//                   pointer is first given a default record, on writing as on
//                   reading.
//   blob array      (field, "vector") → "Array" → ("data", element): int32
//                   count, then the elements; read into a fresh array from
//                   the allocator (storage of earlier reads stays there).
//   array of        as a blob array whose element is ("data", "OffsetPtr") →
//   pointers        ("data", record): the count, then the records.
//   staticvector    (field, "staticvector") → "Array" → ("data", element):
//                   int32 count (written as the capacity N), then the
//                   elements. A stored count above N reads N and skips the
//                   rest, so the fields after it stay in step.
//   float4, xform   "float4" ("x", "y", "z", "w"); "xform" ("t", "q", "s").
//   name table      "m_TOS": a map from name ID to text (NameTable, the
//                   standard "map" form; a repeated ID keeps the first).
//
// Records and arrays come from the allocator the asset stores in the
// visitor's user field (ConstantAllocatorScope) before it transfers the
// constant. When the allocator gives nothing, an array stays empty and a
// record absent, and the stream is still consumed in step. Counts read from
// files are bounded by the bytes left before anything is allocated. The
// reference-remapping visitor passes constants by: they hold no references.
//
// Offset pointers are only ever set when a record is placed; their
// resolved-address word is never written afterwards, so workers sharing a
// constant only read it.

#include "Runtime/Animation/Vorlix/Math/float4.h"
#include "Runtime/Animation/Vorlix/Math/xform.h"
#include "Runtime/Animation/Vorlix/Memory/Allocator.h"
#include "Runtime/Animation/Vorlix/Memory/OffsetPtr.h"

#include "Runtime/Transfer/SerializeTraits.h"
#include "Runtime/Transfer/StreamReadTransfer.h"
#include "Runtime/Transfer/StreamWriteTransfer.h"
#include "Runtime/Transfer/TransferBase.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <new>
#include <string>

namespace ConstantTransfer
{
using NameTable = std::map<uint32_t, std::string>;

// The allocator the asset handed to the visitor; null when none.
inline vorlix::memory::Allocator* GetAllocator(const TransferBase& transfer)
{
    return static_cast<vorlix::memory::Allocator*>(transfer.GetUserData());
}

// Puts an asset's allocator into the visitor's user field for one scope.
class AllocatorScope
{
public:
    AllocatorScope(TransferBase& transfer, vorlix::memory::Allocator& allocator)
        : m_Transfer(transfer), m_Previous(transfer.GetUserData())
    {
        transfer.SetUserData(&allocator);
    }
    ~AllocatorScope() { m_Transfer.SetUserData(m_Previous); }
    AllocatorScope(const AllocatorScope&) = delete;
    AllocatorScope& operator=(const AllocatorScope&) = delete;

private:
    TransferBase& m_Transfer;
    void* m_Previous;
};

// A default-constructed T from the allocator, or null.
template<class T>
T* NewRecord(vorlix::memory::Allocator* allocator, size_t alignment)
{
    if (allocator == nullptr)
        return nullptr;
    void* memory = allocator->Allocate(sizeof(T), alignment < alignof(T) ? alignof(T) : alignment);
    return memory != nullptr ? new (memory) T() : nullptr;
}

template<class T, class TransferFunction>
void TransferOffsetPtr(vorlix::OffsetPtr<T>& pointer, const char* name, TransferFunction& transfer, size_t alignment)
{
    if constexpr (TransferFunction::IsRemapping())
    {
        (void)pointer, (void)name, (void)transfer, (void)alignment;
    }
    else if constexpr (TransferFunction::IsBuildingTypeTree())
    {
        transfer.BeginTransfer(name, "OffsetPtr", &pointer, kMetaNone);
        T defaults{};
        transfer.Transfer(pointer.IsNull() ? defaults : *pointer.Get(), "data");
        transfer.EndTransfer();
    }
    else
    {
        if (pointer.IsNull())
            pointer.Set(NewRecord<T>(GetAllocator(transfer), alignment));
        if (pointer.IsNull())
        {
            // No memory for the record: its fields still pass, into a
            // default that is dropped.
            T dropped{};
            transfer.Transfer(dropped, "data");
            return;
        }
        transfer.Transfer(*pointer.Get(), "data");
    }
}

// Describes an array node "Array" with its element from a default value.
template<class T>
void DescribeArray(TypeTreeTransfer& transfer, const char* name, const char* typeName, const void* address,
                   uint32_t count)
{
    transfer.BeginTransfer(name, typeName, address, kMetaNone);
    int32_t size = static_cast<int32_t>(count);
    transfer.BeginArrayTransfer("Array", "Array", size, kMetaNone);
    T element{};
    transfer.Transfer(element, "data");
    transfer.EndArrayTransfer();
    transfer.EndTransfer();
}

// Reads count elements of T that the caller cannot keep, to stay in step.
template<class T>
void SkipElements(StreamReadTransfer& transfer, size_t count)
{
    if constexpr (TransferBlockCopyType<T> || TransferPlainLayout<T>::value)
    {
        transfer.GetCachedReader().Skip(count * sizeof(T));
    }
    else
    {
        for (size_t i = 0; i < count; ++i)
        {
            T dropped{};
            SerializeTraits<T>::Transfer(dropped, transfer);
        }
    }
}

template<class T, class TransferFunction>
void TransferElements(T* elements, size_t count, TransferFunction& transfer)
{
    constexpr bool kBlock = TransferBlockCopyType<T> || TransferPlainLayout<T>::value;
    if constexpr (kBlock && TransferFunction::IsReading())
    {
        if (count > 0)
            transfer.GetCachedReader().ReadDirect(elements, count * sizeof(T));
    }
    else if constexpr (kBlock && TransferFunction::IsWriting())
    {
        if (count > 0)
            transfer.GetCachedWriter().WriteDirect(elements, count * sizeof(T));
    }
    else
    {
        for (size_t i = 0; i < count; ++i)
            SerializeTraits<T>::Transfer(elements[i], transfer);
    }
}

// A blob array: count and offset pointer to count contiguous elements.
template<class T, class TransferFunction>
void TransferBlobArray(uint32_t& count, vorlix::OffsetPtr<T>& data, const char* name, TransferFunction& transfer,
                       size_t alignment)
{
    if constexpr (TransferFunction::IsRemapping())
    {
        (void)count, (void)data, (void)name, (void)transfer, (void)alignment;
    }
    else if constexpr (TransferFunction::IsBuildingTypeTree())
    {
        DescribeArray<T>(transfer, name, "vector", &data, count);
    }
    else if constexpr (TransferFunction::IsWriting())
    {
        uint32_t written = data.IsNull() ? 0 : count;
        transfer.TransferBasicData(written);
        TransferElements(data.Get(), written, transfer);
    }
    else
    {
        const size_t stored = transfer.ReadElementCount(SerializeTraits<T>::kMinStreamSize);
        T* elements = nullptr;
        if (stored > 0 && stored <= SIZE_MAX / sizeof(T))
        {
            if (vorlix::memory::Allocator* allocator = GetAllocator(transfer))
            {
                if (void* memory = allocator->Allocate(stored * sizeof(T), alignment < alignof(T) ? alignof(T) : alignment))
                {
                    elements = static_cast<T*>(memory);
                    for (size_t i = 0; i < stored; ++i)
                        new (elements + i) T();
                }
            }
        }
        if (elements == nullptr)
        {
            SkipElements<T>(transfer, stored);
            count = 0;
            data.Set(nullptr);
            return;
        }
        TransferElements(elements, stored, transfer);
        count = static_cast<uint32_t>(stored);
        data.Set(elements);
    }
}

// A blob array of pointers: count and offset pointer to count offset
// pointers, each to a record of its own (the controller's layers, states,
// transitions...). In a file: the count, then the records. An element whose
// record cannot be allocated stays null (its fields still pass).
template<class T, class TransferFunction>
void TransferBlobArrayOfPointers(uint32_t& count, vorlix::OffsetPtr<vorlix::OffsetPtr<T>>& data, const char* name,
                                 TransferFunction& transfer, size_t recordAlignment)
{
    using Pointer = vorlix::OffsetPtr<T>;
    if constexpr (TransferFunction::IsRemapping())
    {
        (void)count, (void)data, (void)name, (void)transfer, (void)recordAlignment;
    }
    else if constexpr (TransferFunction::IsBuildingTypeTree())
    {
        transfer.BeginTransfer(name, "vector", &data, kMetaNone);
        int32_t size = static_cast<int32_t>(count);
        transfer.BeginArrayTransfer("Array", "Array", size, kMetaNone);
        Pointer element;
        TransferOffsetPtr(element, "data", transfer, recordAlignment);
        transfer.EndArrayTransfer();
        transfer.EndTransfer();
    }
    else if constexpr (TransferFunction::IsWriting())
    {
        uint32_t written = data.IsNull() ? 0 : count;
        transfer.TransferBasicData(written);
        for (uint32_t i = 0; i < written; ++i)
            TransferOffsetPtr(data.Get()[i], "data", transfer, recordAlignment);
    }
    else
    {
        const size_t stored = transfer.ReadElementCount(SerializeTraits<T>::kMinStreamSize);
        Pointer* pointers = nullptr;
        if (stored > 0 && stored <= SIZE_MAX / sizeof(Pointer))
        {
            if (vorlix::memory::Allocator* allocator = GetAllocator(transfer))
            {
                if (void* memory = allocator->Allocate(stored * sizeof(Pointer), alignof(Pointer)))
                {
                    pointers = static_cast<Pointer*>(memory);
                    for (size_t i = 0; i < stored; ++i)
                        new (pointers + i) Pointer();
                }
            }
        }
        if (pointers == nullptr)
        {
            SkipElements<T>(transfer, stored);
            count = 0;
            data.Set(nullptr);
            return;
        }
        for (size_t i = 0; i < stored; ++i)
            TransferOffsetPtr(pointers[i], "data", transfer, recordAlignment);
        count = static_cast<uint32_t>(stored);
        data.Set(pointers);
    }
}

// The reservation made before a constant is read: the size the asset
// announces, but no more than its stream bytes left plus the fixed parts of
// its records (in memory a constant takes its stream bytes, its records'
// fixed parts and the padding of its arrays; more is a corrupt or hostile
// size field, and must not cost memory).
inline size_t CapReservation(uint32_t announced, StreamReadTransfer& transfer, size_t fixedBytes)
{
    const size_t limit = transfer.GetCachedReader().GetBytesLeft() + fixedBytes;
    return announced < limit ? announced : limit;
}

// A staticvector of capacity N stored inside its record.
template<class T, size_t N, class TransferFunction>
void TransferStaticVector(T (&elements)[N], const char* name, TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsRemapping())
    {
        (void)elements, (void)name, (void)transfer;
    }
    else if constexpr (TransferFunction::IsBuildingTypeTree())
    {
        DescribeArray<T>(transfer, name, "staticvector", elements, N);
    }
    else if constexpr (TransferFunction::IsWriting())
    {
        uint32_t count = N;
        transfer.TransferBasicData(count);
        TransferElements(elements, N, transfer);
    }
    else
    {
        const size_t stored = transfer.ReadElementCount(SerializeTraits<T>::kMinStreamSize);
        const size_t kept = stored < N ? stored : N;
        TransferElements(elements, kept, transfer);
        SkipElements<T>(transfer, stored - kept);
    }
}
} // namespace ConstantTransfer

template<>
struct SerializeTraits<vorlix::float4>
{
    static const char* GetTypeString() { return "float4"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinStreamSize = 16;

    template<class TransferFunction>
    static void Transfer(vorlix::float4& data, TransferFunction& transfer)
    {
        alignas(16) float lanes[4];
        _mm_store_ps(lanes, data.v);
        transfer.Transfer(lanes[0], "x");
        transfer.Transfer(lanes[1], "y");
        transfer.Transfer(lanes[2], "z");
        transfer.Transfer(lanes[3], "w");
        if constexpr (TransferFunction::IsReading())
            data = vorlix::float4(lanes[0], lanes[1], lanes[2], lanes[3]);
    }
};

template<>
struct SerializeTraits<vorlix::xform>
{
    static const char* GetTypeString() { return "xform"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinStreamSize = 48;

    template<class TransferFunction>
    static void Transfer(vorlix::xform& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.t, "t");
        transfer.Transfer(data.q, "q");
        transfer.Transfer(data.s, "s");
    }
};
