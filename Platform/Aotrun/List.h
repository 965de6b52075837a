#pragma once
// System.Collections.Generic.List<T>: a growable list whose storage is a
// managed array, so the collector and the liveness walk see its elements.
// Fields in the runtime's order: the constant DefaultCapacity, _items (the
// backing array, possibly null while empty), _size, _version.
// Index errors raise ArgumentOutOfRangeException, as List<T> does.

#include "Platform/Aotrun/Operations.h"

#include <cstring>
#include <type_traits>

namespace System::Collections::Generic
{
// The open definition "List`1" of the core library.
RtClass* ListDefinitionClass();

template<class T>
class List final : public Object
{
public:
    using Super = Object;
    using ThisClass = List;
    using Storage = typename Aotrun::ArrayStorage<T>::Type;
    using Items = Aotrun::ArrayOf<Storage>;
    static constexpr int32_t kDefaultCapacity = 4;

    static RtClass* GetClass()
    {
        RtClass* registered = s_RtClass.load(std::memory_order_acquire);
        return registered ? registered : RtRegister();
    }
    static RtClass* RtRegister()
    {
        return Aotrun::RegisterGenericInstance<List>(ListDefinitionClass(), {Aotrun::ClassOfValue<Storage>()});
    }
    static void RtDescribe(Aotrun::ClassBuilder<List>& c)
    {
        c.Serializable();
        c.template Constant<int32_t>("DefaultCapacity", kDefaultCapacity);
        c.Field("_items", &List::_items, kRtFieldPrivate);
        c.Field("_size", &List::_size, kRtFieldPrivate);
        c.Field("_version", &List::_version, kRtFieldPrivate);
        c.template Method<&List::get_Count>("get_Count");
        c.template Method<&List::get_Capacity>("get_Capacity");
        c.template Method<&List::get_Item>("get_Item");
        c.template Method<&List::set_Item>("set_Item");
        c.template Method<&List::Add>("Add");
        c.template Method<&List::Insert>("Insert");
        c.template Method<&List::RemoveAt>("RemoveAt");
        c.template Method<&List::Remove>("Remove");
        c.template Method<&List::Clear>("Clear");
        c.template Method<&List::Contains>("Contains");
        c.template Method<&List::IndexOf>("IndexOf");
        c.template Method<&List::ToArray>("ToArray");
    }
    inline static std::atomic<RtClass*> s_RtClass{nullptr};
    inline static RtClass* s_RtPending = nullptr;

    int32_t get_Count() const { return _size; }
    int32_t Count() const { return _size; }
    int32_t get_Capacity() const { return _items ? _items->Length() : 0; }

    Storage& At(int32_t index)
    {
        if (index < 0 || index >= _size)
            Aotrun::RaiseArgumentOutOfRange("index");
        return _items->Data()[index];
    }
    Storage get_Item(int32_t index) { return At(index); }
    void set_Item(int32_t index, Storage value)
    {
        At(index) = value;
        ++_version;
    }

    void Add(Storage value)
    {
        if (_items == nullptr || _size == _items->Length())
            Grow(_size + 1);
        _items->Data()[_size++] = value;
        ++_version;
    }
    void Insert(int32_t index, Storage value)
    {
        if (index < 0 || index > _size)
            Aotrun::RaiseArgumentOutOfRange("index");
        if (_items == nullptr || _size == _items->Length())
            Grow(_size + 1);
        Storage* data = _items->Data();
        std::memmove(static_cast<void*>(data + index + 1), static_cast<const void*>(data + index),
                     sizeof(Storage) * static_cast<size_t>(_size - index));
        data[index] = value;
        ++_size;
        ++_version;
    }
    void RemoveAt(int32_t index)
    {
        if (index < 0 || index >= _size)
            Aotrun::RaiseArgumentOutOfRange("index");
        Storage* data = _items->Data();
        std::memmove(static_cast<void*>(data + index), static_cast<const void*>(data + index + 1),
                     sizeof(Storage) * static_cast<size_t>(_size - index - 1));
        --_size;
        std::memset(static_cast<void*>(data + _size), 0, sizeof(Storage)); // drop the reference
        ++_version;
    }
    bool Remove(Storage value)
    {
        const int32_t index = IndexOf(value);
        if (index < 0)
            return false;
        RemoveAt(index);
        return true;
    }
    void Clear()
    {
        if (_items && _size > 0)
            std::memset(static_cast<void*>(_items->Data()), 0, sizeof(Storage) * static_cast<size_t>(_size));
        _size = 0;
        ++_version;
    }
    int32_t IndexOf(Storage value)
    {
        for (int32_t i = 0; i < _size; ++i)
            if (ElementEquals(_items->Data()[i], value))
                return i;
        return -1;
    }
    bool Contains(Storage value) { return IndexOf(value) >= 0; }
    Items* ToArray()
    {
        Items* array = Items::New(_size);
        if (_size > 0)
            std::memcpy(static_cast<void*>(array->Data()), static_cast<const void*>(_items->Data()),
                        sizeof(Storage) * static_cast<size_t>(_size));
        return array;
    }

    Storage* begin() { return _items ? _items->Data() : nullptr; }
    Storage* end() { return _items ? _items->Data() + _size : nullptr; }

    Items* _items;
    int32_t _size;
    int32_t _version;

private:
    void Grow(int32_t minimum)
    {
        int32_t capacity = _items && _items->Length() > 0 ? _items->Length() * 2 : kDefaultCapacity;
        if (capacity < minimum)
            capacity = minimum;
        Items* larger = Items::New(capacity);
        if (_size > 0)
            std::memcpy(static_cast<void*>(larger->Data()), static_cast<const void*>(_items->Data()),
                        sizeof(Storage) * static_cast<size_t>(_size));
        _items = larger;
    }

    static bool ElementEquals(const Storage& a, const Storage& b)
    {
        if constexpr (Aotrun::IsRef<Storage>::value)
        {
            auto* left = Aotrun::ToObject(a.Get());
            auto* right = Aotrun::ToObject(b.Get());
            return left == right || (left != nullptr && left->Equals(right));
        }
        else if constexpr (std::is_arithmetic_v<Storage> || std::is_enum_v<Storage>)
            return a == b;
        else
            return std::memcmp(&a, &b, sizeof(Storage)) == 0;
    }
};
} // namespace System::Collections::Generic
