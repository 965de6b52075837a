// System.Buffer.
#include "Platform/Aotrun/System/Buffer.h"

#include "Platform/Aotrun/Array.h"

#include <cstring>

namespace System
{
namespace
{
// Validates the array and returns its size in bytes. The name argument only labels the exception,
// so each caller can report its own parameter.
int32_t PrimitiveByteLength(Array* array, const char* name)
{
    if (array == nullptr)
        Aotrun::RaiseArgumentNull(name);
    RtClass* element = array->ElementClass();
    if (!element->Is(kRtClassPrimitive) && !element->Is(kRtClassEnum))
        Aotrun::RaiseArgument("Object must be an array of primitives.", name);
    // The product is formed in 64 bits since it can exceed int32: 300,000,000 elements of 8 bytes
    // make 2,400,000,000. Such sizes are capped at 0x7FFFFFFF, the largest value the return type
    // holds.
    const int64_t length = static_cast<int64_t>(array->Length()) * array->GetRtClass()->elementSize;
    return length > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(length);
}
} // namespace

void Buffer::BlockCopy(Array* source, int32_t sourceOffset, Array* destination, int32_t destinationOffset,
                       int32_t count)
{
    // Both arrays are validated before the offsets, so a null array is reported ahead of a
    // negative offset.
    const int32_t sourceLength = PrimitiveByteLength(source, "src");
    const int32_t destinationLength = PrimitiveByteLength(destination, "dst");
    if (sourceOffset < 0 || destinationOffset < 0 || count < 0)
        Aotrun::RaiseArgumentOutOfRange(count < 0 ? "count" : (sourceOffset < 0 ? "srcOffset" : "dstOffset"),
                                        "Non-negative number required.");
    // Offsets count bytes, not elements: 3 int32 elements are 12 bytes, so offset 4 leaves room
    // for a count of 8. The subtraction can't overflow, as negatives were rejected above.
    if (sourceLength - sourceOffset < count || destinationLength - destinationOffset < count)
        Aotrun::RaiseArgument("Offset and length were out of bounds for the array or count is greater than the number "
                              "of elements from index to the end of the source collection.");
    // memmove keeps the result right when both ranges overlap in the same array.
    std::memmove(static_cast<char*>(destination->ElementData()) + destinationOffset,
                 static_cast<const char*>(source->ElementData()) + sourceOffset, static_cast<size_t>(count));
}

int32_t Buffer::ByteLength(Array* array)
{
    return PrimitiveByteLength(array, "array");
}
} // namespace System
