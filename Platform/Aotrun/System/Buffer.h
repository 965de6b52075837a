#pragma once
// System.Buffer: byte-wise copies between arrays of primitives. Offsets and
// counts are in bytes. Arrays of references raise ArgumentException ("Object
// must be an array of primitives."), ranges outside either array
// ArgumentException, negative values ArgumentOutOfRangeException.
// Thread: any.

#include <cstdint>

namespace System
{
class Array;

struct Buffer
{
    static void BlockCopy(Array* source, int32_t sourceOffset, Array* destination, int32_t destinationOffset,
                          int32_t count);
    static int32_t ByteLength(Array* array);
};
} // namespace System
