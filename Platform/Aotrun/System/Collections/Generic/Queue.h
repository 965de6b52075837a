/*
 * Stores elements in a ring described by _head and _size; no tail index is kept, as the tail is
 * _size steps after the head, modulo the array length. At does this mapping for searching,
 * copying, growing and both enumerations. Enqueue grows a full ring through Grow, which lays the
 * elements out again from slot 0. Changes raise _version, which the managed enumeration checks;
 * the C++ iterator tracks only a position.
 */
#pragma once
// System.Collections.Generic.Queue<T>: first in, first out, in a circular
// managed array that doubles when full. Dequeue and Peek of an empty queue
// raise InvalidOperationException ("Queue empty."). A C++ range-for walks
// from the head to the tail.

#include "Platform/Aotrun/Coroutine.h"
#include "Platform/Aotrun/System/Collections/Generic/EqualityComparer.h"
#include "Platform/Aotrun/System/GenericDefinition.h"

#include <cstddef>
#include <cstring>
#include <iterator>

namespace System::Collections::Generic
{
template<class T>
class Queue final : public Object
{
    KELTO_GENERIC_CLASS(Queue, Object)

public:
    using Storage = Aotrun::ElementOf<T>;
    using Items = Aotrun::ArrayOf<Storage>;

    static RtClass* RtRegister()
    {
        return Aotrun::RegisterGenericInstance<Queue>(
            Aotrun::CoreGenericDefinition("System.Collections.Generic", "Queue`1"), {Aotrun::ClassOfValue<Storage>()});
    }
    static void RtDescribe(Aotrun::ClassBuilder<Queue>& c)
    {
        c.Serializable();
        c.template Method<&Queue::get_Count>("get_Count");
        c.template Method<&Queue::Enqueue>("Enqueue");
        c.template Method<&Queue::Dequeue>("Dequeue");
        c.template Method<&Queue::Peek>("Peek");
        c.template Method<&Queue::Clear>("Clear");
        c.template Method<&Queue::Contains>("Contains");
        c.template Method<&Queue::ToArray>("ToArray");
        c.template Method<&Queue::GetEnumerator>("GetEnumerator");
        c.template Implements<System::Collections::IEnumerable>();
    }

    int32_t get_Count() const { return _size; }
    int32_t Count() const { return _size; }

    void Enqueue(Storage value)
    {
        // Must come first: the modulo below needs an array that exists and has a free slot.
        if (_array == nullptr || _size == _array->Length())
            Grow();
        // With length 4, _head 3 and _size 2, the elements sit in slots 3 and 0 and the new one
        // goes to slot 1.
        _array->Data()[(_head + _size) % _array->Length()] = value;
        ++_size;
        ++_version;
    }
    Storage Dequeue()
    {
        if (_size == 0)
            Aotrun::RaiseInvalidOperation("Queue empty.");
        Storage value = _array->Data()[_head];
        // The value is copied out first, then the slot is reset so the queue no longer holds on to
        // the object.
        _array->Data()[_head] = Storage{};
        _head = (_head + 1) % _array->Length();
        --_size;
        ++_version;
        return value;
    }
    Storage Peek()
    {
        if (_size == 0)
            Aotrun::RaiseInvalidOperation("Queue empty.");
        return _array->Data()[_head];
    }
    void Clear()
    {
        // Clears the whole array, because live elements may wrap around its end.
        if (_array)
            std::memset(static_cast<void*>(_array->Data()), 0, sizeof(Storage) * static_cast<size_t>(_array->Length()));
        _head = 0;
        _size = 0;
        ++_version;
    }
    bool Contains(Storage value)
    {
        // An empty queue never calls At, which needs an allocated array.
        for (int32_t i = 0; i < _size; ++i)
            if (Aotrun::DefaultEquals(At(i), value))
                return true;
        return false;
    }
    // Head first.
    Aotrun::Ref<Items> ToArray()
    {
        Items* items = Items::New(_size);
        // Undoes the wrap: slot 0 of the result is the head.
        for (int32_t i = 0; i < _size; ++i)
            items->Data()[i] = At(i);
        return items;
    }
    // The i-th element from the head.
    Storage& At(int32_t i) { return _array->Data()[(_head + i) % _array->Length()]; }

    // The managed enumeration (IEnumerable), in the order of the C++ one;
    // changing the collection meanwhile raises InvalidOperationException.
    Aotrun::Enumerator GetEnumerator()
    {
        const int32_t version = _version;
        for (int32_t i = 0; i < _size; ++i)
        {
            const Storage value = At(i);
            // The enumerator hands out objects, so references pass as they are and other values
            // are boxed.
            if constexpr (Aotrun::IsRef<Storage>::value)
                co_yield Aotrun::ToObject(value);
            else
                co_yield Aotrun::BoxValue(value);
            // Runs on resumption, so a change after the last element is noticed as well.
            if (version != _version)
                Aotrun::RaiseCollectionModified();
        }
    }

    struct Iterator
    {
        using iterator_category = std::forward_iterator_tag;
        using value_type = Storage;
        using difference_type = std::ptrdiff_t;
        using pointer = Storage*;
        using reference = Storage&;
        Queue* queue;
        int32_t index;
        Storage& operator*() const { return queue->At(index); }
        Iterator& operator++()
        {
            ++index;
            return *this;
        }
        // Compares positions only, so both iterators must come from the same queue.
        bool operator!=(const Iterator& other) const { return index != other.index; }
        bool operator==(const Iterator& other) const { return index == other.index; }
    };
    Iterator begin() { return Iterator{this, 0}; }
    // Fixes the end at the size the queue has when the loop starts.
    Iterator end() { return Iterator{this, _size}; }

    KELTO_FIELD(internal, Aotrun::Ref<Items>, _array);
    KELTO_FIELD(internal, int32_t, _head);
    KELTO_FIELD(internal, int32_t, _size);
    KELTO_FIELD(internal, int32_t, _version);

private:
    void Grow()
    {
        // Gives 4, 8, 16 and so on. A zero length also takes 4, since doubling it would stay 0 and
        // break the modulo.
        const int32_t capacity = _array && _array->Length() > 0 ? _array->Length() * 2 : 4;
        Items* larger = Items::New(capacity);
        for (int32_t i = 0; i < _size; ++i)
            larger->Data()[i] = At(i);
        // Replaced only after the copy, as At reads the old array and _head. The head then has to
        // be 0, where the copy put it.
        _array = larger;
        _head = 0;
    }
};
} // namespace System::Collections::Generic
