#pragma once
// One-dimensional managed arrays. Layout after the object header: the bounds
// word at +16 (null for these arrays), the length at +24, the elements from
// +32, element i at +32 + i * element size.
//
// Managed code holds Ref<Array<T>>, C#'s T[]: Array<T> is ArrayOf<element
// storage of T>, so `Array<Enemy>` holds Ref<Enemy> elements (and
// `if (enemies[i])` applies the destroyed-equals-null rule) while
// `Array<Vector3>` holds the values.

#include "Platform/Aotrun/Runtime.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <new>

namespace Aotrun
{
template<class E>
class ArrayOf;
}

namespace System
{
namespace Collections
{
struct IComparer;
}

class Array : public Object
{
    KELTO_MANAGED_CLASS(Array, Object)

    static constexpr size_t kElementOffset = 32;

    int32_t get_Length() const { return static_cast<int32_t>(m_Length); }
    int32_t Length() const { return static_cast<int32_t>(m_Length); }
    uintptr_t LongLength() const { return m_Length; }
    void* ElementData() { return reinterpret_cast<char*>(this) + kElementOffset; }
    const void* ElementData() const { return reinterpret_cast<const char*>(this) + kElementOffset; }
    // The class of the elements.
    RtClass* ElementClass() const { return m_RtClass->elementClass; }

    // A new zero-filled array of length elements of elementClass. Raises
    // OverflowException for a negative length.
    static Array* CreateInstance(RtClass* elementClass, int32_t length);

    // ---- the class library's operations (System/Array_Operations.cpp) ----
    // Ranges are checked: a null array raises ArgumentNullException, a bad
    // index or length ArgumentOutOfRangeException or ArgumentException.

    // Copies elements between arrays (overlap allowed). Equal element
    // classes copy as they are; value elements box into object arrays and
    // unbox out of them; reference elements must fit the destination class
    // (InvalidCastException); any other pair raises
    // ArrayTypeMismatchException.
    static void Copy(Array* source, Array* destination, int32_t length);
    static void Copy(Array* source, int32_t sourceIndex, Array* destination, int32_t destinationIndex, int32_t length);
    // Zeroes length elements from index.
    static void Clear(Array* array, int32_t index, int32_t length);
    // The first element equal (Equals of the boxed element) to value, or -1.
    static int32_t IndexOf(Array* array, Object* value);
    static void Reverse(Array* array);
    static void Reverse(Array* array, int32_t index, int32_t length);
    // Unstable sorts with Comparer.Default or comparer (elements reach it
    // boxed); the order of equal elements is the class library's.
    static void Sort(Array* array);
    static void Sort(Array* array, Collections::IComparer* comparer);
    // Typed forms, defined in System/ArrayGeneric.h (include it to use them):
    // a sort by a C++ callable or Comparison<T> delegate, Resize, IndexOf.
    template<class E, class F>
    static void Sort(Aotrun::ArrayOf<E>* array, F comparison);
    template<class E, class F>
    static void Sort(const Aotrun::Ref<Aotrun::ArrayOf<E>>& array, F comparison)
    {
        Sort(array.Get(), comparison);
    }
    template<class E>
    static void Resize(Aotrun::ArrayOf<E>*& array, int32_t newSize);
    template<class E>
    static void Resize(Aotrun::Ref<Aotrun::ArrayOf<E>>& array, int32_t newSize)
    {
        Aotrun::ArrayOf<E>* raw = array.Get();
        Resize(raw, newSize);
        array = raw;
    }
    template<class E>
    static int32_t IndexOf(Aotrun::ArrayOf<E>* array, const E& value);
    template<class E>
    static int32_t IndexOf(const Aotrun::Ref<Aotrun::ArrayOf<E>>& array, const E& value)
    {
        return IndexOf(array.Get(), value);
    }

    // The element at index, boxed when it is a value; raise
    // IndexOutOfRangeException.
    Aotrun::Ref<Object> GetValue(int32_t index);
    // Stores value (unboxed for value elements); raises InvalidCastException
    // when it does not fit.
    void SetValue(Object* value, int32_t index);
    // A shallow copy.
    Array* Clone() { return static_cast<Array*>(MemberwiseClone().Get()); }

    KELTO_FIELD(protected, void*, m_Bounds);
    KELTO_FIELD(protected, uintptr_t, m_Length);
    friend struct Aotrun::ObjectAccess;
};
} // namespace System

static_assert(sizeof(System::Array) == System::Array::kElementOffset, "elements start at +32");

namespace Aotrun
{
template<class E>
class ArrayOf final : public System::Array
{
    static_assert(!kIsRawManagedPointer<E>, "array elements hold Ref<T>: write Array<T>");

public:
    using Element = E;
    using ThisClass = ArrayOf;

    static RtClass* GetClass()
    {
        RtClass* registered = s_ArrayClass.load(std::memory_order_acquire);
        if (registered)
            return registered;
        registered = ArrayClassOf(ClassOfValue<E>(), &MakeArray);
        s_ArrayClass.store(registered, std::memory_order_release);
        return registered;
    }

    // A new zero-filled array. Raises OverflowException for a negative length.
    static Ref<ArrayOf> New(int32_t length)
    {
        if (length < 0)
            RaiseOverflow("Arithmetic operation resulted in an overflow.");
        return static_cast<ArrayOf*>(MakeArray(GetClass(), static_cast<uintptr_t>(length)));
    }
    static Ref<ArrayOf> New(std::initializer_list<E> values)
    {
        ArrayOf* array = New(static_cast<int32_t>(values.size())).Get();
        E* out = array->Data();
        for (const E& value : values)
            *out++ = value;
        return array;
    }

    E* Data() { return reinterpret_cast<E*>(ElementData()); }
    const E* Data() const { return reinterpret_cast<const E*>(ElementData()); }

    // Checked access: raises IndexOutOfRangeException outside [0, Length).
    E& At(int32_t index)
    {
        if (static_cast<uint32_t>(index) >= m_Length || index < 0)
            RaiseIndexOutOfRange();
        return Data()[index];
    }
    const E& At(int32_t index) const { return const_cast<ArrayOf*>(this)->At(index); }
    E& operator[](int32_t index) { return At(index); }
    E Get(int32_t index) const { return At(index); }
    void Set(int32_t index, const E& value) { At(index) = value; }

    E* begin() { return Data(); }
    E* end() { return Data() + m_Length; }
    const E* begin() const { return Data(); }
    const E* end() const { return Data() + m_Length; }

    static System::Object* MakeArray(RtClass* arrayClass, uintptr_t length)
    {
        void* memory = AllocateArray(arrayClass, length);
        ArrayOf* array = new (memory) ArrayOf;
        FinishArray(array, arrayClass, length);
        return array;
    }

private:
    inline static std::atomic<RtClass*> s_ArrayClass{nullptr};
};

template<class T>
using Array = ArrayOf<ElementOf<T>>;
} // namespace Aotrun
