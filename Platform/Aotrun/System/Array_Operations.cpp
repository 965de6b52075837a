// The class library's untyped operations of System.Array.
#include "Platform/Aotrun/Array.h"

#include "Platform/Aotrun/Operations.h"
#include "Platform/Aotrun/System/Collections/Generic/ArraySortHelper.h"
#include "Platform/Aotrun/System/Collections/Generic/EqualityComparer.h"
#include "Platform/Aotrun/System/Collections/IComparer.h"

#include <cstring>
#include <vector>

namespace System
{
namespace
{
using Aotrun::Ref;

// Bytes per element slot, taken from the array's own class: the width of the value for value
// types, of a pointer for references.
size_t ElementSize(Array* array)
{
    return static_cast<size_t>(array->GetRtClass()->elementSize);
}

// Computes a raw address without any bounds check, so callers must validate index first. With
// 4-byte elements, index 3 lies 12 bytes past ElementData().
char* ElementAt(Array* array, int32_t index)
{
    return static_cast<char*>(array->ElementData()) + ElementSize(array) * static_cast<size_t>(index);
}

bool HoldsValues(Array* array)
{
    return array->ElementClass()->IsValueType();
}

void CheckArray(Array* array, const char* name)
{
    if (array == nullptr)
        Aotrun::RaiseArgumentNull(name);
}

// Needs a non-null array, so CheckArray comes first in each caller.
void CheckRange(Array* array, int32_t index, int32_t length)
{
    if (index < 0)
        Aotrun::RaiseArgumentOutOfRange("index", "Non-negative number required.");
    if (length < 0)
        Aotrun::RaiseArgumentOutOfRange("length", "Non-negative number required.");
    // Subtracting instead of adding index and length avoids integer overflow. For 10 elements,
    // index 8 with length 3 raises because 2 < 3, while index 10 with length 0 passes as an empty
    // range.
    if (array->Length() - index < length)
        Aotrun::RaiseArgument("Offset and length were out of bounds for the array or count is greater than the number "
                              "of elements from index to the end of the source collection.");
}

// Boxes of the elements [index, index + length), sorted with compare and
// written back.
template<class Compare>
void SortBoxed(Array* array, int32_t index, int32_t length, Compare compare)
{
    // A managed array: the boxes must stay visible to the collector.
    auto boxes = Aotrun::ArrayOf<Ref<Object>>::New(length);
    for (int32_t i = 0; i < length; ++i)
        boxes->Data()[i] = array->GetValue(index + i);
    // Only the boxes are reordered here, so a compare that raises stops the sort before anything
    // is written back to the array.
    Aotrun::SortRange(boxes->Data(), 0, length,
                      [&compare](const Ref<Object>& a, const Ref<Object>& b) { return compare(a.Get(), b.Get()); });
    const bool values = HoldsValues(array);
    for (int32_t i = 0; i < length; ++i)
    {
        Object* box = boxes->Data()[i].Get();
        // The value inside a box starts right after its Object header, so the copy skips
        // sizeof(Object) bytes. Reference elements need no unpacking, since the "box" is the
        // element itself.
        if (values)
            std::memcpy(ElementAt(array, index + i), reinterpret_cast<char*>(box) + sizeof(Object), ElementSize(array));
        else
            *reinterpret_cast<Object**>(ElementAt(array, index + i)) = box;
    }
}
} // namespace

// Value elements come back boxed, and reference elements as the stored pointer, which may be null.
// SortBoxed, Copy and IndexOf read through here to handle both kinds alike.
Aotrun::Ref<Object> Array::GetValue(int32_t index)
{
    if (index < 0 || index >= Length())
        Aotrun::RaiseIndexOutOfRange();
    char* element = ElementAt(this, index);
    if (HoldsValues(this))
        return Aotrun::Box(ElementClass(), element);
    return *reinterpret_cast<Object**>(element);
}

void Array::SetValue(Object* value, int32_t index)
{
    if (index < 0 || index >= Length())
        Aotrun::RaiseIndexOutOfRange();
    char* element = ElementAt(this, index);
    RtClass* elementClass = ElementClass();
    if (elementClass->IsValueType())
    {
        // A value slot can't hold null, so null stores the type's all-zero default.
        if (value == nullptr)
        {
            std::memset(element, 0, ElementSize(this));
            return;
        }
        std::memcpy(element, Aotrun::UnboxAddress(value, elementClass), ElementSize(this));
        return;
    }
    // This check keeps the array's type promise, because the store below is a plain pointer write
    // that would accept an object of any class. Null fits every reference type and skips it.
    if (value != nullptr && !Aotrun::IsInstanceOf(value, elementClass))
        Aotrun::RaiseInvalidCast(value->GetRtClass(), elementClass);
    *reinterpret_cast<Object**>(element) = value;
}

void Array::Copy(Array* source, Array* destination, int32_t length)
{
    CheckArray(source, "sourceArray");
    CheckArray(destination, "destinationArray");
    Copy(source, 0, destination, 0, length);
}

// Validates arrays, signs and ranges before touching any element, then picks one of two paths: a
// block move for identical element classes, or a transfer through GetValue and SetValue.
void Array::Copy(Array* source, int32_t sourceIndex, Array* destination, int32_t destinationIndex, int32_t length)
{
    CheckArray(source, "sourceArray");
    CheckArray(destination, "destinationArray");
    // When several arguments are negative, length is reported first, then the source index, then
    // the destination index.
    if (sourceIndex < 0 || destinationIndex < 0 || length < 0)
        Aotrun::RaiseArgumentOutOfRange(length < 0 ? "length" : (sourceIndex < 0 ? "srcIndex" : "dstIndex"),
                                        "Non-negative number required.");
    if (source->Length() - sourceIndex < length || destination->Length() - destinationIndex < length)
        Aotrun::RaiseArgument("Destination array was not long enough. Check destIndex and length, and the array's "
                              "lower bounds.");
    RtClass* from = source->ElementClass();
    RtClass* to = destination->ElementClass();
    if (from == to)
    {
        // With equal element classes the bytes can move unchanged. memmove is required because
        // source and destination may be overlapping parts of one array, for example when shifting
        // elements up by one.
        std::memmove(ElementAt(destination, destinationIndex), ElementAt(source, sourceIndex),
                     ElementSize(source) * static_cast<size_t>(length));
        return;
    }
    const bool fromValues = from->IsValueType();
    const bool toValues = to->IsValueType();
    // Different value types raise, as no numeric conversion is attempted between them.
    if (fromValues && toValues)
        Aotrun::Raise<ArrayTypeMismatchException>();
    // Boxing into a reference array works only if the value type derives from the destination's
    // element class, as with int elements going into an Object array. The next test is the mirror
    // case for unboxing.
    if (fromValues && !Aotrun::IsSubclassOf(from, to))
        Aotrun::Raise<ArrayTypeMismatchException>();
    if (!fromValues && toValues && !Aotrun::IsSubclassOf(to, from))
        Aotrun::Raise<ArrayTypeMismatchException>();
    // Element by element, through boxes; a temporary keeps overlapping
    // copies within one array right.
    auto items = Aotrun::ArrayOf<Ref<Object>>::New(length);
    for (int32_t i = 0; i < length; ++i)
        items->Data()[i] = source->GetValue(sourceIndex + i);
    // Two differing reference types get no check up front; SetValue tests each item. If one fails,
    // the items before it have already been stored in the destination.
    for (int32_t i = 0; i < length; ++i)
        destination->SetValue(items->Data()[i].Get(), destinationIndex + i);
}

void Array::Clear(Array* array, int32_t index, int32_t length)
{
    CheckArray(array, "array");
    CheckRange(array, index, length);
    // Zero bytes mean null for references and the default for values, so one memset serves both
    // kinds of array.
    std::memset(ElementAt(array, index), 0, ElementSize(array) * static_cast<size_t>(length));
}

// Returns the first match or -1. The identity test lets a null value find a null element and
// spares Equals a null receiver; value elements arrive as boxes, so they rely on Equals.
int32_t Array::IndexOf(Array* array, Object* value)
{
    CheckArray(array, "array");
    for (int32_t i = 0; i < array->Length(); ++i)
    {
        Object* element = array->GetValue(i);
        if (element == value || (element != nullptr && element->Equals(value)))
            return i;
    }
    return -1;
}

void Array::Reverse(Array* array)
{
    CheckArray(array, "array");
    Reverse(array, 0, array->Length());
}

void Array::Reverse(Array* array, int32_t index, int32_t length)
{
    CheckArray(array, "array");
    CheckRange(array, index, length);
    const size_t size = ElementSize(array);
    std::vector<char> swap(size);
    // Swaps from both ends inward: index 1 with length 4 exchanges 1 with 4, then 2 with 3. An odd
    // middle element stays put, and length 0 starts with j below i, so nothing runs.
    for (int32_t i = index, j = index + length - 1; i < j; ++i, --j)
    {
        std::memcpy(swap.data(), ElementAt(array, i), size);
        std::memcpy(ElementAt(array, i), ElementAt(array, j), size);
        std::memcpy(ElementAt(array, j), swap.data(), size);
    }
}

void Array::Sort(Array* array)
{
    CheckArray(array, "array");
    SortBoxed(array, 0, array->Length(), [](Object* a, Object* b) { return Aotrun::CompareObjects(a, b); });
}

void Array::Sort(Array* array, Collections::IComparer* comparer)
{
    CheckArray(array, "array");
    // A null comparer means the default order, so the call falls back to the overload that uses
    // CompareObjects.
    if (comparer == nullptr)
        return Sort(array);
    SortBoxed(array, 0, array->Length(), [comparer](Object* a, Object* b) { return comparer->Compare(a, b); });
}
} // namespace System
