/*
 * Sorts, resizes and searches arrays whose element type is known at compile time, working straight
 * on the storage behind Data(). Sort and IndexOf raise on a null array, while Resize accepts one.
 */
#pragma once
// The typed static operations of System.Array declared in Array.h.

#include "Platform/Aotrun/Array.h"
#include "Platform/Aotrun/System/Collections/Generic/ArraySortHelper.h"
#include "Platform/Aotrun/System/Collections/Generic/EqualityComparer.h"

#include <cstring>

namespace System
{
template<class E, class F>
void Array::Sort(Aotrun::ArrayOf<E>* array, F comparison)
{
    if (array == nullptr)
        Aotrun::RaiseArgumentNull("array");
    // Only a function pointer can be null, so the test is compiled out for functors and lambdas,
    // which need not compare with nullptr.
    if constexpr (std::is_pointer_v<F>)
        if (comparison == nullptr)
            Aotrun::RaiseArgumentNull("comparison");
    Aotrun::SortRange(array->Data(), 0, array->Length(), comparison);
}

template<class E>
void Array::Resize(Aotrun::ArrayOf<E>*& array, int32_t newSize)
{
    if (newSize < 0)
        Aotrun::RaiseArgumentOutOfRange("newSize", "Non-negative number required.");
    auto resized = Aotrun::ArrayOf<E>::New(newSize);
    if (array != nullptr)
    {
        // The shorter length wins: going from 5 to 3 keeps 3 elements, and going from 3 to 5 also
        // copies 3. The caller's reference always ends up on a new array, even at equal size.
        const int32_t kept = array->Length() < newSize ? array->Length() : newSize;
        std::memcpy(static_cast<void*>(resized->Data()), static_cast<const void*>(array->Data()),
                    sizeof(E) * static_cast<size_t>(kept));
    }
    array = resized;
}

template<class E>
int32_t Array::IndexOf(Aotrun::ArrayOf<E>* array, const E& value)
{
    if (array == nullptr)
        Aotrun::RaiseArgumentNull("array");
    for (int32_t i = 0; i < array->Length(); ++i)
        if (Aotrun::DefaultEquals(array->Data()[i], value))
            return i;
    return -1;
}
} // namespace System
