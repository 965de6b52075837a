#pragma once
// The in-place sort of the class library's Array.Sort and List.Sort: the
// quicksort with median-of-three pivots of its .NET 3.5 era, so elements
// that compare equal end up in the same (unstable) order as there. A
// comparer that contradicts itself raises InvalidOperationException instead
// of walking outside the range.
//
// Callables: a C++ callable taking two elements, or a pointer to a managed
// delegate or comparer object whose Invoke/Compare is called (null raises
// NullReferenceException).

#include "Platform/Aotrun/Operations.h"

#include <type_traits>
#include <utility>

namespace Aotrun
{
// "IComparer.Compare() method returns inconsistent results."
[[noreturn]] void RaiseInconsistentComparer();

// Calls a C++ callable, or Invoke on a managed delegate pointer.
template<class F, class... A>
decltype(auto) CallFunctor(F& function, A&&... args)
{
    if constexpr (std::is_pointer_v<std::remove_reference_t<F>> || IsRef<std::remove_cvref_t<F>>::value)
    {
        if (function == nullptr)
            RaiseNullReference();
        return function->Invoke(std::forward<A>(args)...);
    }
    else
        return function(std::forward<A>(args)...);
}

template<class S, class Compare>
void SwapIfGreater(S* data, Compare& compare, int32_t a, int32_t b)
{
    if (a != b && CallFunctor(compare, data[a], data[b]) > 0)
        std::swap(data[a], data[b]);
}

template<class S, class Compare>
void QuickSort(S* data, int32_t left, int32_t right, Compare& compare)
{
    do
    {
        int32_t i = left;
        int32_t j = right;
        const int32_t middle = i + ((j - i) >> 1);
        SwapIfGreater(data, compare, i, middle);
        SwapIfGreater(data, compare, i, j);
        SwapIfGreater(data, compare, middle, j);
        const S pivot = data[middle];
        do
        {
            while (CallFunctor(compare, data[i], pivot) < 0)
                if (++i > right)
                    RaiseInconsistentComparer();
            while (CallFunctor(compare, pivot, data[j]) < 0)
                if (--j < left)
                    RaiseInconsistentComparer();
            if (i > j)
                break;
            if (i < j)
                std::swap(data[i], data[j]);
            ++i;
            --j;
        } while (i <= j);
        if (j - left <= right - i)
        {
            if (left < j)
                QuickSort(data, left, j, compare);
            left = i;
        }
        else
        {
            if (i < right)
                QuickSort(data, i, right, compare);
            right = j;
        }
    } while (left < right);
}

// Sorts count elements from data[index].
template<class S, class Compare>
void SortRange(S* data, int32_t index, int32_t count, Compare compare)
{
    if (count > 1)
        QuickSort(data, index, index + count - 1, compare);
}
} // namespace Aotrun
