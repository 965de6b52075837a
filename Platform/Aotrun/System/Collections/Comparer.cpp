// Comparer.Default of the class library, hash-table sizes and the
// collection errors shared by the collections.
#include "Platform/Aotrun/System/Collections/Generic/ArraySortHelper.h"
#include "Platform/Aotrun/System/Collections/Generic/EqualityComparer.h"

#include "Platform/Aotrun/String.h"
#include "Platform/Aotrun/System/IComparable.h"

namespace Aotrun
{
// Supplies the default object ordering, prime table sizes and shared error raisers used by the
// collections. CompareObjects tries its cases in order and the first that fits decides: identity,
// null, primitive boxes, strings, then IComparable on either side. If none fits, it raises an
// error that carries the reason as its inner exception.
int32_t CompareObjects(System::Object* a, System::Object* b)
{
    if (a == b)
        return 0;
    if (a == nullptr)
        return -1;
    if (b == nullptr)
        return 1;
    int32_t result = 0;
    if (ComparePrimitiveBoxes(a, b, result))
        return result;
    RtClass* stringClass = System::String::GetClass();
    if (a->GetRtClass() == stringClass)
    {
        // Only a string on the left demands a string on the right.
        if (b->GetRtClass() != stringClass)
            RaiseArgument("Object must be of type String.");
        return System::String::Compare(static_cast<System::String*>(a), static_cast<System::String*>(b));
    }
    RtClass* comparable = System::IComparable::GetClass();
    if (IsInstanceOf(a, comparable))
        return reinterpret_cast<System::IComparable*>(a)->CompareTo(b);
    // Here b is asked with the roles swapped, so the sign is flipped: an answer of 1, b after a,
    // becomes -1.
    if (IsInstanceOf(b, comparable))
        return -reinterpret_cast<System::IComparable*>(b)->CompareTo(a);
    System::Exception* inner = NewException(System::ArgumentException::GetClass(),
                                            "At least one object must implement IComparable.");
    System::Exception* outer =
        NewException(System::InvalidOperationException::GetClass(), "Failed to compare two elements in the array.");
    outer->m_InnerException = inner;
    Raise(outer);
}

int32_t HashPrime(int32_t min)
{
    if (min < 3)
        return 3;
    // Setting the lowest bit starts at an odd number, so even divisors need no test. A min of 6
    // gives 7; 14 tries 15, which 3 divides, then returns 17.
    for (int32_t candidate = min | 1; candidate < 0x7FFFFFFF; candidate += 2)
    {
        bool prime = true;
        for (int32_t divisor = 3; divisor * divisor <= candidate; divisor += 2)
            if (candidate % divisor == 0)
            {
                prime = false;
                break;
            }
        if (prime)
            return candidate;
    }
    return min;
}

void RaiseCollectionModified()
{
    RaiseInvalidOperation("Collection was modified; enumeration operation may not execute.");
}

void RaiseInconsistentComparer()
{
    RaiseInvalidOperation("IComparer.Compare() method returns inconsistent results.");
}
} // namespace Aotrun
