#pragma once
// PPtrRemapTransfer: the visitor that passes every persistent reference of an
// object through a GenerateIDFunctor - to collect the referenced IDs, to point
// a clone's references at the other clones, or to mark objects in use. All
// other fields are passed over (containers and structures that cannot hold a
// reference are not even walked). With the store-back flag set each
// reference takes the functor's answer; with it clear the object is never
// changed.
//
// The functor sees each reference's meta flags OR those of every enclosing
// field: a field's flags are pushed while it is visited.
// Thread: one thread per visitor.

#include "Runtime/Transfer/SerializeTraits.h"
#include "Runtime/Transfer/TransferBase.h"

#include <vector>

class GenerateIDFunctor;

class PPtrRemapTransfer : public TransferBase
{
public:
    // The meta-flag stack starts holding one 0. functor may be set later
    // (SetGenerateIDFunctor); it must be set before a reference is met.
    PPtrRemapTransfer(uint32_t flags, bool storeBack, GenerateIDFunctor* functor = nullptr);
    ~PPtrRemapTransfer();
    PPtrRemapTransfer(const PPtrRemapTransfer&) = delete;
    PPtrRemapTransfer& operator=(const PPtrRemapTransfer&) = delete;

    static constexpr bool IsRemapping() { return true; }

    template<class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = kMetaNone)
    {
        (void)name;
        if constexpr (SerializeTraits<T>::kMightContainPPtr)
        {
            if (metaFlags != kMetaNone)
                PushMetaFlag(metaFlags);
            SerializeTraits<T>::Transfer(data, *this);
            if (metaFlags != kMetaNone)
                PopMetaFlag();
        }
    }

    void SetVersion(int32_t) {}
    void Align() {}
    template<class T>
    void TransferBasicData(T&)
    {
    }

    template<class Container>
    void TransferSTLStyleArray(Container& data, uint32_t metaFlags = kMetaNone);
    // Values are remapped in place. Keys that hold references are visited
    // too; with store-back the map is rebuilt from the remapped entries.
    template<class Map>
    void TransferSTLStyleMap(Map& data, uint32_t metaFlags = kMetaNone);
    template<class T>
    void TransferFixedArray(T* data, size_t count);

    void TransferTypeless(uint32_t&, const char*, uint32_t = kMetaNone) {}
    void TransferTypelessData(uint32_t, const void*, uint32_t = kMetaNone) {}

    // Calls the functor with (instanceID, current meta flags); stores the
    // answer back when the store-back flag is set.
    void TransferPPtr(int32_t& instanceID);

    // Pushes flags OR the current flags and makes them current; Pop restores.
    void PushMetaFlag(uint32_t flags);
    void PopMetaFlag();
    uint32_t GetMetaFlags() const { return m_CurrentMetaFlags; }

    void SetGenerateIDFunctor(GenerateIDFunctor* functor) { m_Functor = functor; }
    GenerateIDFunctor* GetGenerateIDFunctor() const { return m_Functor; }
    bool GetStoreBack() const { return m_StoreBack; }

private:
    static constexpr int kInlineDepth = 16;

    GenerateIDFunctor* m_Functor;
    // The meta-flag stack: inline up to kInlineDepth, beyond that on the heap
    // (label "TempAlloc").
    uint32_t m_InlineStack[kInlineDepth];
    uint32_t* m_Stack = m_InlineStack;
    int m_Depth = 0;
    int m_Capacity = kInlineDepth;
    uint32_t m_CurrentMetaFlags = 0;
    bool m_StoreBack;
};

template<class Container>
void PPtrRemapTransfer::TransferSTLStyleArray(Container& data, uint32_t metaFlags)
{
    using Element = typename Container::value_type;
    if constexpr (SerializeTraits<Element>::kMightContainPPtr)
    {
        if (metaFlags != kMetaNone)
            PushMetaFlag(metaFlags);
        for (Element& element : data)
            SerializeTraits<Element>::Transfer(element, *this);
        if (metaFlags != kMetaNone)
            PopMetaFlag();
    }
}

template<class Map>
void PPtrRemapTransfer::TransferSTLStyleMap(Map& data, uint32_t metaFlags)
{
    using Key = typename Map::key_type;
    using Value = typename Map::mapped_type;
    if constexpr (SerializeTraits<Key>::kMightContainPPtr || SerializeTraits<Value>::kMightContainPPtr)
    {
        if (metaFlags != kMetaNone)
            PushMetaFlag(metaFlags);
        if constexpr (SerializeTraits<Key>::kMightContainPPtr)
        {
            // Keys cannot change in place: remap copies of the entries.
            std::vector<std::pair<Key, Value>> entries(data.begin(), data.end());
            for (auto& entry : entries)
            {
                SerializeTraits<Key>::Transfer(entry.first, *this);
                SerializeTraits<Value>::Transfer(entry.second, *this);
            }
            if (m_StoreBack)
            {
                data.clear();
                for (auto& entry : entries)
                    data.emplace(std::move(entry));
            }
        }
        else
        {
            for (auto& entry : data)
                SerializeTraits<Value>::Transfer(entry.second, *this);
        }
        if (metaFlags != kMetaNone)
            PopMetaFlag();
    }
}

template<class T>
void PPtrRemapTransfer::TransferFixedArray(T* data, size_t count)
{
    if constexpr (SerializeTraits<T>::kMightContainPPtr)
    {
        for (size_t i = 0; i < count; ++i)
            SerializeTraits<T>::Transfer(data[i], *this);
    }
}
