/*
 * Keeps the elements in _array from slot 0 (the bottom) to slot _size - 1 (the top), so Push and
 * Pop work at the end of the used part and move nothing else. Push, Pop and Clear also step
 * _version, which GetEnumerator compares after each yield to notice a change. The C++ Iterator
 * holds only a distance from the top and turns it into a slot at each read, so the stack must keep
 * its size during a range-for. _array may be null while _size is 0, and the methods test _size or
 * _array before they touch it.
 */
#pragma once
// System.Collections.Generic.Stack<T>: last in, first out, in a managed
// array that doubles when full. Pop and Peek of an empty stack raise
// InvalidOperationException ("Stack empty."). A C++ range-for and ToArray
// go from the top down, as the class library enumerates a stack.

#include "Platform/Aotrun/Coroutine.h"
#include "Platform/Aotrun/System/Collections/Generic/EqualityComparer.h"
#include "Platform/Aotrun/System/GenericDefinition.h"

#include <cstddef>
#include <cstring>
#include <iterator>

namespace System::Collections::Generic
{
template<class T>
class Stack final : public Object
{
    KELTO_GENERIC_CLASS(Stack, Object)

public:
    using Storage = Aotrun::ElementOf<T>;
    using Items = Aotrun::ArrayOf<Storage>;

    static RtClass* RtRegister()
    {
        return Aotrun::RegisterGenericInstance<Stack>(
            Aotrun::CoreGenericDefinition("System.Collections.Generic", "Stack`1"), {Aotrun::ClassOfValue<Storage>()});
    }
    static void RtDescribe(Aotrun::ClassBuilder<Stack>& c)
    {
        c.Serializable();
        c.template Method<&Stack::get_Count>("get_Count");
        c.template Method<&Stack::Push>("Push");
        c.template Method<&Stack::Pop>("Pop");
        c.template Method<&Stack::Peek>("Peek");
        c.template Method<&Stack::Clear>("Clear");
        c.template Method<&Stack::Contains>("Contains");
        c.template Method<&Stack::ToArray>("ToArray");
        c.template Method<&Stack::GetEnumerator>("GetEnumerator");
        c.template Implements<System::Collections::IEnumerable>();
    }

    int32_t get_Count() const { return _size; }
    int32_t Count() const { return _size; }

    void Push(Storage value)
    {
        if (_array == nullptr || _size == _array->Length())
        {
            // A null or zero-length array starts at 4, because doubling 0 would never make room;
            // after that the length runs 8, 16, 32.
            Items* larger = Items::New(_array && _array->Length() > 0 ? _array->Length() * 2 : 4);
            // Skipped at size 0, when _array may still be null.
            if (_size > 0)
                std::memcpy(static_cast<void*>(larger->Data()), static_cast<const void*>(_array->Data()),
                            sizeof(Storage) * static_cast<size_t>(_size));
            _array = larger;
        }
        _array->Data()[_size++] = value;
        ++_version;
    }
    Storage Pop()
    {
        if (_size == 0)
            Aotrun::RaiseInvalidOperation("Stack empty.");
        // The decrement comes first, so with _size 3 this reads slot 2 and leaves _size at 2, the
        // index of the slot to blank.
        Storage value = _array->Data()[--_size];
        // Blanks the vacated slot so that the array holds no reference to an element that has left
        // the stack.
        _array->Data()[_size] = Storage{};
        ++_version;
        return value;
    }
    Storage Peek()
    {
        if (_size == 0)
            Aotrun::RaiseInvalidOperation("Stack empty.");
        return _array->Data()[_size - 1];
    }
    void Clear()
    {
        // Zeroes only the used slots and keeps the array, so later pushes reuse its capacity.
        if (_size > 0)
            std::memset(static_cast<void*>(_array->Data()), 0, sizeof(Storage) * static_cast<size_t>(_size));
        _size = 0;
        ++_version;
    }
    bool Contains(Storage value)
    {
        for (int32_t i = 0; i < _size; ++i)
            if (Aotrun::DefaultEquals(_array->Data()[i], value))
                return true;
        return false;
    }
    // Top first.
    Aotrun::Ref<Items> ToArray()
    {
        Items* items = Items::New(_size);
        // With three elements, i = 0 reads slot 2 and i = 2 reads slot 0.
        for (int32_t i = 0; i < _size; ++i)
            items->Data()[i] = _array->Data()[_size - 1 - i];
        return items;
    }

    // The managed enumeration (IEnumerable), in the order of the C++ one;
    // changing the collection meanwhile raises InvalidOperationException.
    Aotrun::Enumerator GetEnumerator()
    {
        const int32_t version = _version;
        for (int32_t i = 0; i < _size; ++i)
        {
            const Storage value = _array->Data()[_size - 1 - i];
            if constexpr (Aotrun::IsRef<Storage>::value)
                co_yield Aotrun::ToObject(value);
            else
                co_yield Aotrun::BoxValue(value);
            // Runs when the caller asks for the next element, before _size is read again, so a
            // change made after the last element was handed out raises too.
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
        Stack* stack;
        int32_t index; // from the top
        // Yields the slot itself, so an assignment through the iterator changes the stored element
        // without stepping _version.
        Storage& operator*() const { return stack->_array->Data()[stack->_size - 1 - index]; }
        Iterator& operator++()
        {
            ++index;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return index != other.index; }
        bool operator==(const Iterator& other) const { return index == other.index; }
    };
    Iterator begin() { return Iterator{this, 0}; }
    Iterator end() { return Iterator{this, _size}; }

    KELTO_FIELD(internal, Aotrun::Ref<Items>, _array);
    KELTO_FIELD(internal, int32_t, _size);
    KELTO_FIELD(internal, int32_t, _version);
};
} // namespace System::Collections::Generic
