#pragma once
// TypeTreeTransfer: the visitor that describes a class instead of moving
// data. Running a transfer routine with it fills a TypeTree: each field opens
// a node (BeginTransfer), describes its contents and closes it (EndTransfer),
// which adds its byte size to its father's (-1, variable, wins) and carries
// kMetaDescendantAligns upwards. Align marks the last closed field
// kMetaAlignAfter and the current node kMetaDescendantAligns; it adds no size.
//
// With a base address and object size, fields that lie inside the object get
// their byte offsets. Values are never read or changed.
// Thread: one thread per visitor.

#include "Runtime/Transfer/SerializeTraits.h"
#include "Runtime/Transfer/TransferBase.h"

#include <cstdio>

class TypeTree;

class TypeTreeTransfer : public TransferBase
{
public:
    // root: the node to fill (its first BeginTransfer names it). base and
    // objectSize: the described object, for byte offsets (null: none).
    TypeTreeTransfer(TypeTree& root, uint32_t flags, const void* base = nullptr, int32_t objectSize = 0);

    static constexpr bool IsBuildingTypeTree() { return true; }

    template<class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = kMetaNone)
    {
        BeginTransfer(name, SerializeTraits<T>::GetTypeString(), &data, metaFlags);
        SerializeTraits<T>::Transfer(data, *this);
        EndTransfer();
    }

    // Stores the version in the current node (the class's serialization version).
    void SetVersion(int32_t version);
    void Align();

    template<class T>
    void TransferBasicData(T&)
    {
        SetCurrentByteSize(static_cast<int32_t>(sizeof(T)));
    }

    // Describes the element once, from a default-constructed value.
    template<class Container>
    void TransferSTLStyleArray(Container& data, uint32_t metaFlags = kMetaNone);
    template<class Map>
    void TransferSTLStyleMap(Map& data, uint32_t metaFlags = kMetaNone);
    // Children "data[0]" ... "data[count - 1]".
    template<class T>
    void TransferFixedArray(T* data, size_t count);

    // A raw blob: an array node of type "TypelessData" with "size" and "data"
    // ("UInt8"), followed by Align. TransferTypelessData adds nothing.
    void TransferTypeless(uint32_t& byteCount, const char* name, uint32_t metaFlags = kMetaNone);
    void TransferTypelessData(uint32_t byteCount, const void* data, uint32_t metaFlags = kMetaNone);

    // The two children of a reference node: "m_FileID" ("int", at the
    // instance-ID word) and "m_PathID" ("int", outside the object).
    void TransferPPtr(int32_t& instanceID);

    // The node protocol, for routines that describe something by hand.
    // BeginTransfer opens a node (the root when none is open) and makes it
    // current; a child's meta flags are metaFlags OR its father's, without
    // kMetaDescendantAligns.
    void BeginTransfer(const char* name, const char* typeName, const void* address, uint32_t metaFlags);
    void EndTransfer();
    // An array node ("size" child included); the caller then describes the
    // element as a child named "data" and calls EndArrayTransfer.
    void BeginArrayTransfer(const char* name, const char* typeName, int32_t& size, uint32_t metaFlags);
    void EndArrayTransfer();
    void SetCurrentByteSize(int32_t byteSize);
    TypeTree* GetCurrentNode() const { return m_Current; }

private:
    TypeTree& m_Root;
    TypeTree* m_Current = nullptr;
    const uint8_t* m_Base;
    int32_t m_ObjectSize;
    int32_t m_Index = 0;
    int32_t m_SimulatedPosition = 0;
    bool m_RawBlobAnnounced = false;
    int32_t m_PathIDPlaceholder = 0; // the address "m_PathID" nodes record
};

template<class Container>
void TypeTreeTransfer::TransferSTLStyleArray(Container& data, uint32_t metaFlags)
{
    using Element = typename Container::value_type;
    int32_t size = static_cast<int32_t>(data.size());
    BeginArrayTransfer("Array", "Array", size, metaFlags);
    Element element{};
    Transfer(element, "data");
    EndArrayTransfer();
}

template<class Map>
void TypeTreeTransfer::TransferSTLStyleMap(Map& data, uint32_t metaFlags)
{
    using Entry = std::pair<typename Map::key_type, typename Map::mapped_type>;
    int32_t size = static_cast<int32_t>(data.size());
    BeginArrayTransfer("Array", "Array", size, metaFlags);
    Entry entry{};
    Transfer(entry, "data");
    EndArrayTransfer();
}

template<class T>
void TypeTreeTransfer::TransferFixedArray(T* data, size_t count)
{
    char name[32];
    for (size_t i = 0; i < count; ++i)
    {
        std::snprintf(name, sizeof(name), "data[%zu]", i);
        Transfer(data[i], name);
    }
}
