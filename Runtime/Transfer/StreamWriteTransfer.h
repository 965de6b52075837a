#pragma once
// StreamWriteTransfer: the visitor that writes an object's fields, in its
// transfer routine's order, to a CacheStreamWriter. The stream holds the
// values only (no names, no types) plus the zero bytes of explicit Align
// calls; StreamReadTransfer reads it back with the same routine and flags.
//
// Usage: construct over a sink, run the object's transfer, CompleteWriting.
// Thread: one thread per visitor.

#include "Runtime/Transfer/CacheStreamWriter.h"
#include "Runtime/Transfer/SerializeTraits.h"
#include "Runtime/Transfer/TransferBase.h"

class CacheWriterBase;
class PersistentReferenceConverter;

class StreamWriteTransfer : public TransferBase
{
public:
    static constexpr int32_t kRunningPlatform = -2;

    // Starts writing at position 0 of sink. The reference converter is the
    // installed one (GetPersistentReferenceConverter).
    StreamWriteTransfer(CacheWriterBase& sink, uint32_t flags, int32_t targetPlatform = kRunningPlatform);

    static constexpr bool IsWriting() { return true; }

    template<class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = kMetaNone)
    {
        (void)name;
        (void)metaFlags;
        SerializeTraits<T>::Transfer(data, *this);
    }

    void SetVersion(int32_t) {}
    void Align() { m_Writer.Align(); }

    template<class T>
    void TransferBasicData(T& data)
    {
        if constexpr (std::is_same_v<T, bool>)
            m_Writer.Write(static_cast<uint8_t>(data ? 1 : 0));
        else
            m_Writer.Write(data);
    }

    // Array protocol: 32-bit element count, then the elements.
    template<class Container>
    void TransferSTLStyleArray(Container& data, uint32_t metaFlags = kMetaNone);
    template<class Map>
    void TransferSTLStyleMap(Map& data, uint32_t metaFlags = kMetaNone);
    template<class T>
    void TransferFixedArray(T* data, size_t count);

    // A raw byte blob: TransferTypeless writes the 32-bit byte count,
    // TransferTypelessData the bytes followed by Align (whatever the count).
    void TransferTypeless(uint32_t& byteCount, const char* name, uint32_t metaFlags = kMetaNone);
    void TransferTypelessData(uint32_t byteCount, const void* data, uint32_t metaFlags = kMetaNone);

    // One persistent reference (8 bytes): in file form (serialized-file flag)
    // the converter's (file ID, path ID), else (instance ID, 0).
    void TransferPPtr(int32_t& instanceID);

    CacheStreamWriter& GetCachedWriter() { return m_Writer; }
    bool CompleteWriting() { return m_Writer.CompleteWriting(); }
    int32_t GetTargetPlatform() const { return m_TargetPlatform; }
    // Replaces the installed converter for this visitor (null: none).
    void SetReferenceConverter(PersistentReferenceConverter* converter) { m_Converter = converter; }

private:
    CacheStreamWriter m_Writer;
    int32_t m_TargetPlatform;
    PersistentReferenceConverter* m_Converter;
};

template<class Container>
void StreamWriteTransfer::TransferSTLStyleArray(Container& data, uint32_t)
{
    using Element = typename Container::value_type;
    int32_t count = static_cast<int32_t>(data.size());
    TransferBasicData(count);
    constexpr bool kBlockCopy = (TransferBlockCopyType<Element> || TransferPlainLayout<Element>::value) &&
                                requires { { data.data() } -> std::convertible_to<const Element*>; };
    if constexpr (kBlockCopy)
    {
        m_Writer.WriteDirect(data.data(), static_cast<size_t>(count) * sizeof(Element));
    }
    else if constexpr (std::is_same_v<Element, bool>)
    {
        for (bool element : data)
            TransferBasicData(element);
    }
    else
    {
        for (Element& element : data)
            SerializeTraits<Element>::Transfer(element, *this);
    }
}

template<class Map>
void StreamWriteTransfer::TransferSTLStyleMap(Map& data, uint32_t)
{
    using Key = typename Map::key_type;
    using Value = typename Map::mapped_type;
    int32_t count = static_cast<int32_t>(data.size());
    TransferBasicData(count);
    for (auto& entry : data)
    {
        // The writer only reads the key.
        SerializeTraits<Key>::Transfer(const_cast<Key&>(entry.first), *this);
        SerializeTraits<Value>::Transfer(entry.second, *this);
    }
}

template<class T>
void StreamWriteTransfer::TransferFixedArray(T* data, size_t count)
{
    if constexpr (TransferBlockCopyType<T> || TransferPlainLayout<T>::value)
    {
        m_Writer.WriteDirect(data, count * sizeof(T));
    }
    else
    {
        for (size_t i = 0; i < count; ++i)
            SerializeTraits<T>::Transfer(data[i], *this);
    }
}
