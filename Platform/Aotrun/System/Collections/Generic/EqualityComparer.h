#pragma once
// EqualityComparer<T>.Default and Comparer<T>.Default of the class library
// for the storage types of the generic collections (List, Dictionary,
// Queue, Stack): managed references use the objects' virtual Equals and
// GetHashCode (value semantics for boxes and strings); numbers compare as
// numbers (float NaN equals NaN, +0 equals -0, as float.Equals does);
// other value types compare and hash their bytes.

#include "Platform/Aotrun/Operations.h"

#include <cmath>
#include <cstring>
#include <type_traits>

namespace Aotrun
{
// Default ordering of two objects: null first; boxed numbers by value;
// strings in the culture order; IComparable objects by CompareTo. Raises
// InvalidOperationException when neither can compare ("At least one object
// must implement IComparable.").
int32_t CompareObjects(System::Object* a, System::Object* b);

// Orders two boxes of the same primitive or enumeration class by value;
// false when they are not such a pair.
bool ComparePrimitiveBoxes(System::Object* a, System::Object* b, int32_t& result);

// The smallest hash-table size (a prime, at least 3) of min or more.
int32_t HashPrime(int32_t min);

// "Collection was modified; enumeration operation may not execute."
[[noreturn]] void RaiseCollectionModified();

template<class S>
bool DefaultEquals(const S& a, const S& b)
{
    if constexpr (IsRef<S>::value)
    {
        System::Object* left = ToObject(a.Get());
        System::Object* right = ToObject(b.Get());
        return left == right || (left != nullptr && right != nullptr && left->Equals(right));
    }
    else if constexpr (std::is_floating_point_v<S>)
        return a == b || (std::isnan(a) && std::isnan(b));
    else if constexpr (std::is_arithmetic_v<S> || std::is_enum_v<S> || std::is_pointer_v<S>)
        return a == b;
    else
        return std::memcmp(&a, &b, sizeof(S)) == 0;
}

template<class S>
int32_t DefaultHash(const S& value)
{
    if constexpr (IsRef<S>::value)
    {
        System::Object* object = ToObject(value.Get());
        return object ? object->GetHashCode() : 0;
    }
    else if constexpr (std::is_same_v<S, float>)
    {
        if (value == 0)
            return 0;
        int32_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        return bits;
    }
    else if constexpr (std::is_same_v<S, double>)
    {
        if (value == 0)
            return 0;
        int64_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        return static_cast<int32_t>(bits) ^ static_cast<int32_t>(bits >> 32);
    }
    else if constexpr (std::is_enum_v<S>)
        return DefaultHash(static_cast<std::underlying_type_t<S>>(value));
    else if constexpr (std::is_integral_v<S> && sizeof(S) <= 4)
        return static_cast<int32_t>(value);
    else if constexpr (std::is_integral_v<S> || std::is_pointer_v<S>)
    {
        int64_t wide;
        if constexpr (std::is_pointer_v<S>)
            wide = static_cast<int64_t>(reinterpret_cast<uintptr_t>(value));
        else
            wide = static_cast<int64_t>(value);
        return static_cast<int32_t>(wide) ^ static_cast<int32_t>(wide >> 32);
    }
    else
    {
        uint32_t hash = 2166136261u;
        const auto bytes = reinterpret_cast<const unsigned char*>(&value);
        for (size_t i = 0; i < sizeof(S); ++i)
        {
            hash ^= bytes[i];
            hash *= 16777619u;
        }
        return static_cast<int32_t>(hash);
    }
}

// Comparer<T>.Default: numbers by value, references through CompareObjects.
template<class S>
int32_t DefaultCompare(const S& a, const S& b)
{
    if constexpr (IsRef<S>::value)
        return CompareObjects(ToObject(a.Get()), ToObject(b.Get()));
    else if constexpr (std::is_floating_point_v<S>)
    {
        // NaN sorts first and equals NaN, as float.CompareTo does.
        if (a < b)
            return -1;
        if (a > b)
            return 1;
        if (a == b)
            return 0;
        return std::isnan(a) ? (std::isnan(b) ? 0 : -1) : 1;
    }
    else if constexpr (std::is_arithmetic_v<S> || std::is_enum_v<S>)
        return a < b ? -1 : (b < a ? 1 : 0);
    else
        return CompareObjects(BoxValue(a), BoxValue(b));
}
} // namespace Aotrun
