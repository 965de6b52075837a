#pragma once
// StreamReadTransfer: the visitor that reads an object's fields from a
// CacheStreamReader, running the same transfer routine (with the same flags)
// that wrote them. Reads past the object's byte range are stopped by the
// reader: one message, then zeros - so a truncated or corrupt object gives
// zero values and empty containers, never uninitialised memory. Element
// counts are checked against the bytes left before anything is allocated.
//
// Usage: construct, GetCachedReader().InitRead(source, start, size), run the
// object's transfer, then GetCachedReader().End() gives the end position.
// Thread: one thread per visitor.

#include "Runtime/Transfer/CacheStreamReader.h"
#include "Runtime/Transfer/SerializeTraits.h"
#include "Runtime/Transfer/TransferBase.h"

#include <algorithm>
#include <utility>

class PersistentReferenceConverter;

class StreamReadTransfer : public TransferBase
{
public:
    // The reference converter is the installed one (GetPersistentReferenceConverter).
    explicit StreamReadTransfer(uint32_t flags);

    static constexpr bool IsReading() { return true; }

    template<class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = kMetaNone)
    {
        (void)name;
        (void)metaFlags;
        SerializeTraits<T>::Transfer(data, *this);
    }

    void SetVersion(int32_t) {}
    void Align() { m_Reader.Align(); }

    template<class T>
    void TransferBasicData(T& data)
    {
        if constexpr (std::is_same_v<T, bool>)
        {
            uint8_t byte;
            m_Reader.Read(byte);
            data = byte != 0;
        }
        else
        {
            m_Reader.Read(data);
        }
    }

    template<class Container>
    void TransferSTLStyleArray(Container& data, uint32_t metaFlags = kMetaNone);
    template<class Map>
    void TransferSTLStyleMap(Map& data, uint32_t metaFlags = kMetaNone);
    template<class T>
    void TransferFixedArray(T* data, size_t count);

    // A raw byte blob. TransferTypeless reads the byte count (0 when fewer
    // bytes are left than it claims); TransferTypelessData copies the bytes
    // into data, or skips them when data is null, then aligns. The alignment
    // also runs for a count of 0, as the writer's does, so both stay in step.
    void TransferTypeless(uint32_t& byteCount, const char* name, uint32_t metaFlags = kMetaNone);
    void TransferTypelessData(uint32_t byteCount, void* data, uint32_t metaFlags = kMetaNone);

    // Reads one persistent reference (8 bytes) into instanceID: in file form
    // through the converter (path ID 0 or no converter: 0), else the first word.
    void TransferPPtr(int32_t& instanceID);

    // Resource images. A routine selects one before an array field; that
    // array then holds its count and a byte offset into the image instead of
    // its elements, and the selection is cleared after it.
    void SetActiveResourceImage(ResourceImageSlot slot);
    ResourceImageSlot GetActiveResourceImageSlot() const { return m_ActiveImageSlot; }
    // The address of [offset, offset + size) in the active image. Null, with
    // "Resource image for '<path>' couldn't be loaded!", when no image is
    // active or it is not loaded; null with an error when the range does not
    // lie inside the image.
    const uint8_t* GetResourceImage(uint32_t offset, uint32_t size);
    // Records where data lies in the active image's file, to stream it later.
    void GetStreamedResourceInfo(uint32_t offset, uint32_t size, StreamedResourceInfo& info) const;
    // The resource-image form of an array of elementSize-byte elements, for
    // routines that read one themselves: reads the element count and the byte
    // offset, clears the selection and returns the elements' address in the
    // active image with their count. Null with count 0 when the image is
    // missing or the bytes do not lie inside it (one message, as
    // GetResourceImage). The address has no alignment beyond the offset's.
    const uint8_t* ReadResourceImageArray(size_t elementSize, uint32_t& count);

    // Reads an element count and checks that count elements of at least
    // minElementSize bytes are left; 0 when they are not (one message), so
    // that a corrupt count never sizes an allocation.
    size_t ReadElementCount(size_t minElementSize);

    CacheStreamReader& GetCachedReader() { return m_Reader; }
    // Replaces the installed converter for this visitor (null: none).
    void SetReferenceConverter(PersistentReferenceConverter* converter) { m_Converter = converter; }

private:
    // The resource-image form of an array of plain numbers.
    template<class Container>
    void ReadArrayFromResourceImage(Container& data);

    CacheStreamReader m_Reader;
    ResourceImage* m_ActiveImage = nullptr;
    ResourceImageSlot m_ActiveImageSlot = ResourceImageSlot::None;
    PersistentReferenceConverter* m_Converter;
};

template<class Container>
void StreamReadTransfer::ReadArrayFromResourceImage(Container& data)
{
    using Element = typename Container::value_type;
    uint32_t count = 0;
    const uint8_t* source = ReadResourceImageArray(sizeof(Element), count);
    data.resize(count);
    if (count > 0)
        std::memcpy(data.data(), source, static_cast<size_t>(count) * sizeof(Element));
}

template<class Container>
void StreamReadTransfer::TransferSTLStyleArray(Container& data, uint32_t)
{
    using Element = typename Container::value_type;
    constexpr bool kContiguous = requires { { data.data() } -> std::convertible_to<Element*>; };
    // Plain structures are block copies too, but never come from a resource image.
    constexpr bool kNumbers = TransferBlockCopyType<Element> && kContiguous;
    constexpr bool kBlockCopy = kNumbers || (TransferPlainLayout<Element>::value && kContiguous);
    if constexpr (kNumbers)
    {
        if (m_ActiveImageSlot != ResourceImageSlot::None)
        {
            ReadArrayFromResourceImage(data);
            return;
        }
    }
    const size_t count = ReadElementCount(SerializeTraits<Element>::kMinStreamSize);
    data.resize(count);
    if constexpr (kBlockCopy)
    {
        if (count > 0)
            m_Reader.ReadDirect(data.data(), count * sizeof(Element));
    }
    else if constexpr (std::is_same_v<Element, bool>)
    {
        for (size_t i = 0; i < count; ++i)
        {
            bool element;
            TransferBasicData(element);
            data[i] = element;
        }
    }
    else
    {
        for (Element& element : data)
            SerializeTraits<Element>::Transfer(element, *this);
    }
}

template<class Map>
void StreamReadTransfer::TransferSTLStyleMap(Map& data, uint32_t)
{
    using Entry = std::pair<typename Map::key_type, typename Map::mapped_type>;
    const size_t count = ReadElementCount(SerializeTraits<Entry>::kMinStreamSize);
    data.clear();
    for (size_t i = 0; i < count; ++i)
    {
        Entry entry{};
        SerializeTraits<Entry>::Transfer(entry, *this);
        // Entries were written in key order; a repeated key (corrupt data) keeps the first.
        data.emplace_hint(data.end(), std::move(entry));
    }
}

template<class T>
void StreamReadTransfer::TransferFixedArray(T* data, size_t count)
{
    if constexpr (TransferBlockCopyType<T> || TransferPlainLayout<T>::value)
    {
        m_Reader.ReadDirect(data, count * sizeof(T));
    }
    else
    {
        for (size_t i = 0; i < count; ++i)
            SerializeTraits<T>::Transfer(data[i], *this);
    }
}
