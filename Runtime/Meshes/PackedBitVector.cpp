/*
 * Packs floats, unsigned integers and quaternions into byte arrays bit by bit and restores them.
 * Each Pack first sizes m_Data and fills it with zeroes, then streams codes through a BitWriter;
 * Unpack and Get place a BitReader at item index times bit size and reverse the mapping. Both
 * directions must agree on the width of an item: floats and integers store it in m_BitSize, while
 * quaternions use widths fixed in the code. Transfer passes the same fields through the transfer
 * types instantiated at the end.
 */
#include "Runtime/Meshes/PackedBitVector.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace
{
// Appends items to a zero-filled byte array, least significant bit first.
class BitWriter
{
public:
    explicit BitWriter(std::vector<uint8_t>& data) : m_Data(data) {}
    // Bits are ORed in without a bounds check, so the array must already be zeroed and long
    // enough. With 3 bits of a byte used, the 7-bit value 1010101 puts its low five bits (10101)
    // at the top of that byte and the other two (10) at the bottom of the next.
    void Write(uint32_t value, int bits)
    {
        for (int written = 0; written < bits;)
        {
            const int shift = int(m_Bit & 7);
            const int take = std::min(8 - shift, bits - written);
            // written stays below bits, so with at most 32 bits the shift of value is less than
            // its width.
            const uint32_t part = (value >> written) & ((1u << take) - 1);
            m_Data[m_Bit >> 3] |= uint8_t(part << shift);
            written += take;
            m_Bit += uint64_t(take);
        }
    }

private:
    std::vector<uint8_t>& m_Data;
    uint64_t m_Bit = 0;
};

// Reads items back; bits past the data read as 0.
class BitReader
{
public:
    BitReader(const std::vector<uint8_t>& data, uint64_t firstBit) : m_Data(data), m_Bit(firstBit) {}
    // Asking for 0 bits returns 0 and leaves the position where it was.
    uint32_t Read(int bits)
    {
        uint32_t value = 0;
        for (int read = 0; read < bits;)
        {
            const int shift = int(m_Bit & 7);
            const int take = std::min(8 - shift, bits - read);
            const uint64_t byteIndex = m_Bit >> 3;
            const uint32_t byte = byteIndex < m_Data.size() ? m_Data[size_t(byteIndex)] : 0;
            value |= ((byte >> shift) & ((1u << take) - 1)) << read;
            read += take;
            m_Bit += uint64_t(take);
        }
        return value;
    }

private:
    const std::vector<uint8_t>& m_Data;
    uint64_t m_Bit;
};

// The product is taken in 64 bits so that a large item count cannot wrap. Three items of 5 bits
// need 15 bits, which rounds up to 2 bytes.
size_t PackedByteCount(uint64_t items, uint32_t bitSize)
{
    return size_t((items * bitSize + 7) / 8);
}

// 2^bits - 1 as a float, as the quantiser scales by it.
float MaxCode(int bits)
{
    // For 32 bits the float rounds up to 4294967296, one more than the largest code; the
    // saturation in Truncate brings it back.
    return float(std::ldexp(1.0, bits) - 1.0);
}

// A quantised code: truncation of value in [0, maxCode], saturating.
uint32_t Truncate(float value)
{
    // The negated test also sends NaN to 0, since converting NaN to an integer is undefined.
    if (!(value > 0.0f))
        return 0;
    // As a float this constant is 2^32, the first value that no longer fits the conversion below.
    if (value >= 4294967295.0f)
        return 0xFFFFFFFFu;
    return uint32_t(value);
}

// A largest value of 0 gives width 0, so a list of zeroes stores no bytes; 255 gives 8 and 256
// gives 9.
int IntegerBitSize(uint32_t largest)
{
    // Exact bit width: ceil(log2(largest + 1)) without the rounding of a float.
    return int(std::bit_width(largest));
}

// The first pass finds the largest value, which sets one width for all items; the second writes
// them. The values 3, 5, 1 get width 3 and take 9 bits, stored as the bytes 0x6B and 0x00. A count
// of 0 leaves an empty array and width 0.
template<class T>
void PackIntegers(PackedBitVectorInt& vector, const T* values, uint32_t count)
{
    T largest = 0;
    for (uint32_t i = 0; i < count; ++i)
        largest = std::max(largest, values[i]);
    vector.m_NumItems = count;
    vector.m_BitSize = uint8_t(IntegerBitSize(largest));
    vector.m_Data.assign(PackedByteCount(count, vector.m_BitSize), 0);
    BitWriter writer(vector.m_Data);
    for (uint32_t i = 0; i < count; ++i)
        writer.Write(values[i], vector.m_BitSize);
}

// The destination must have room for m_NumItems values. A 16-bit destination keeps only the low 16
// bits of a wider item.
template<class T>
void UnpackIntegers(const PackedBitVectorInt& vector, T* destination)
{
    // A stored width above 32 would make Read shift a 32-bit value too far.
    const int bits = std::min<int>(vector.m_BitSize, 32);
    BitReader reader(vector.m_Data, 0);
    for (uint32_t i = 0; i < vector.m_NumItems; ++i)
        destination[i] = T(reader.Read(bits));
}
} // namespace

// The first pass finds the smallest and largest value, the second turns each float into its
// position between them. With values from 0 to 10 at 8 bits, 5 scales to 0.5, 127.5 truncates to
// code 127, and Unpack returns about 4.98.
void PackedBitVectorFloat::Pack(const float* source, int components, size_t stride, uint32_t count, int bitSize,
                                bool adjustBitSize)
{
    float smallest = std::numeric_limits<float>::infinity();
    float largest = -std::numeric_limits<float>::infinity();
    const uint8_t* element = reinterpret_cast<const uint8_t*>(source);
    for (uint32_t e = 0; e < count; ++e, element += stride)
    {
        const float* values = reinterpret_cast<const float*>(element);
        for (int c = 0; c < components; ++c)
        {
            // A NaN compares false and leaves both extents alone; the second pass stores it as
            // code 0.
            smallest = std::min(smallest, values[c]);
            largest = std::max(largest, values[c]);
        }
    }
    m_Start = smallest;
    m_Range = largest - smallest;
    float bits = float(bitSize);
    // This keeps the quantisation step similar whatever the range: with bitSize 10, a range of 4
    // gives 12 bits and a range of 0.25 gives 8. A range of 0 has no finite logarithm and keeps
    // bitSize.
    if (adjustBitSize && count > 0 && components > 0 && m_Range != 0.0f)
        bits += std::ceil(std::log2(m_Range));
    // Kept within 0..32 whatever the range (a tiny range would go negative).
    bits = std::isnan(bits) ? 0.0f : std::clamp(bits, 0.0f, 32.0f);
    m_BitSize = uint8_t(bits);
    m_NumItems = uint32_t(components) * count;
    m_Data.assign(PackedByteCount(m_NumItems, m_BitSize), 0);
    // Without code bits m_Data is empty, and Unpack returns m_Start for each item.
    if (m_BitSize == 0)
        return;
    const float scale = 1.0f / m_Range;
    const float maxCode = MaxCode(m_BitSize);
    BitWriter writer(m_Data);
    element = reinterpret_cast<const uint8_t*>(source);
    for (uint32_t e = 0; e < count; ++e, element += stride)
    {
        const float* values = reinterpret_cast<const float*>(element);
        for (int c = 0; c < components; ++c)
        {
            float v = (values[c] - m_Start) * scale;
            // When all values are equal the scale is infinite and 0 times it is NaN; the negated
            // test turns that into code 0, which unpacks to m_Start.
            v = !(v > 0.0f) ? 0.0f : std::min(v, 1.0f);
            writer.Write(Truncate(maxCode * v), m_BitSize);
        }
    }
}

// firstItem counts floats, not elements, so the second element of three components starts at item
// 3. An explicit count is not compared with m_NumItems: the destination must hold that many
// elements, and codes past the data come out as m_Start.
void PackedBitVectorFloat::Unpack(float* destination, int components, size_t stride, uint32_t firstItem,
                                  int64_t count) const
{
    if (components <= 0)
        return;
    const uint64_t elements = count < 0 ? m_NumItems / uint32_t(components) : uint64_t(count);
    const int bits = std::min<int>(m_BitSize, 32);
    // Codes per unit of value: a range of 10 at 8 bits gives 25.5. A zero range makes this
    // infinite, and dividing a code by it adds 0 to m_Start. An infinite range makes it 0, which
    // flat catches before the division.
    const float scale = (1.0f / m_Range) * MaxCode(bits);
    // No code space, or no spread: every item is the start value.
    const bool flat = bits == 0 || !(scale != 0.0f) || std::isnan(scale);
    BitReader reader(m_Data, uint64_t(firstItem) * uint64_t(bits));
    uint8_t* element = reinterpret_cast<uint8_t*>(destination);
    for (uint64_t e = 0; e < elements; ++e, element += stride)
    {
        float* values = reinterpret_cast<float*>(element);
        for (int c = 0; c < components; ++c)
        {
            const uint32_t code = reader.Read(bits);
            values[c] = flat ? m_Start : float(code) / scale + m_Start;
        }
    }
}

// Spare bytes at the end are accepted, because reading is governed by the item count.
bool PackedBitVectorFloat::IsConsistent() const
{
    return m_BitSize <= 32 && m_Data.size() >= PackedByteCount(m_NumItems, m_BitSize);
}

void PackedBitVectorInt::Pack(const uint32_t* values, uint32_t count)
{
    PackIntegers(*this, values, count);
}

void PackedBitVectorInt::Pack(const uint16_t* values, uint32_t count)
{
    PackIntegers(*this, values, count);
}

void PackedBitVectorInt::Unpack(uint32_t* destination) const
{
    UnpackIntegers(*this, destination);
}

void PackedBitVectorInt::Unpack(uint16_t* destination) const
{
    UnpackIntegers(*this, destination);
}

// All items share one width, so an item is found without reading those before it: item 2 at 3 bits
// starts at bit 6.
uint32_t PackedBitVectorInt::Get(uint32_t index) const
{
    const int bits = std::min<int>(m_BitSize, 32);
    BitReader reader(m_Data, uint64_t(index) * uint64_t(bits));
    return reader.Read(bits);
}

bool PackedBitVectorInt::IsConsistent() const
{
    return m_BitSize <= 32 && m_Data.size() >= PackedByteCount(m_NumItems, m_BitSize);
}

// Stores three components and drops the one with the largest magnitude, which Unpack recovers from
// the unit length. The header takes 3 bits and the others 9, 10 and 10, which makes 32, so each
// quaternion starts on a multiple of four bytes.
void PackedBitVectorQuat::Pack(const float* quaternions, uint32_t count)
{
    m_NumItems = count;
    m_Data.assign(size_t(count) * 4, 0);
    BitWriter writer(m_Data);
    for (uint32_t q = 0; q < count; ++q)
    {
        const float* v = quaternions + size_t(q) * 4;
        int largest = 0;
        for (int c = 1; c < 4; ++c)
        {
            if (std::fabs(v[c]) > std::fabs(v[largest]))
                largest = c;
        }
        // The low two bits name the dropped component and the third holds its sign: 0, 0, 0, -1
        // gives 3 | 4 = 7.
        writer.Write(uint32_t(largest) | (v[largest] < 0.0f ? 4u : 0u), 3);
        for (int c = 0; c < 4; ++c)
        {
            if (c == largest)
                continue;
            // The component that follows the dropped one cyclically gets the 9 bits: with w
            // dropped that is x. Unpack repeats this test, and the two must stay the same.
            const int bits = c == (largest + 1) % 4 ? 9 : 10;
            // Maps -1..1 to 0..1 before quantising; 0 becomes code 511 at 10 bits and returns as
            // about -0.001.
            const float value = std::clamp((v[c] + 1.0f) * 0.5f, 0.0f, 1.0f);
            writer.Write(Truncate(MaxCode(bits) * value), bits);
        }
    }
}

void PackedBitVectorQuat::Unpack(float* quaternions) const
{
    BitReader reader(m_Data, 0);
    for (uint32_t q = 0; q < m_NumItems; ++q)
    {
        float* v = quaternions + size_t(q) * 4;
        const uint32_t header = reader.Read(3);
        const int largest = int(header & 3);
        float sum = 0.0f;
        for (int c = 0; c < 4; ++c)
        {
            if (c == largest)
                continue;
            const int bits = c == (largest + 1) % 4 ? 9 : 10;
            const uint32_t code = reader.Read(bits);
            v[c] = float(double(code) / ((std::ldexp(1.0, bits) - 1.0) * 0.5) - 1.0);
            sum += v[c] * v[c];
        }
        // Codes that do not come from a unit quaternion can push the sum past 1; the dropped
        // component is then 0 instead of the root of a negative number.
        const float rest = 1.0f - sum;
        v[largest] = rest > 0.0f ? std::sqrt(rest) : 0.0f;
        if (header & 4)
            v[largest] = -v[largest];
    }
}

bool PackedBitVectorQuat::IsConsistent() const
{
    return m_Data.size() >= size_t(m_NumItems) * 4;
}

// The order of the fields is the stored layout, so changing it would make existing data
// unreadable. m_Data and m_BitSize consist of single bytes, hence the Align after each.
template<class TransferFunction>
void PackedBitVectorFloat::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_NumItems, "m_NumItems");
    transfer.Transfer(m_Range, "m_Range");
    transfer.Transfer(m_Start, "m_Start");
    transfer.Transfer(m_Data, "m_Data");
    transfer.Align();
    transfer.Transfer(m_BitSize, "m_BitSize");
    transfer.Align();
}

template<class TransferFunction>
void PackedBitVectorInt::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_NumItems, "m_NumItems");
    transfer.Transfer(m_Data, "m_Data");
    transfer.Align();
    transfer.Transfer(m_BitSize, "m_BitSize");
    transfer.Align();
}

// No bit size is transferred, as the widths are fixed in Pack and Unpack.
template<class TransferFunction>
void PackedBitVectorQuat::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_NumItems, "m_NumItems");
    transfer.Transfer(m_Data, "m_Data");
    transfer.Align();
    transfer.Align();
}

// The Transfer templates are defined in this source file, so a transfer type used from elsewhere
// must be listed here or it will not link.
#define KELTO_INSTANTIATE_PACKED_TRANSFER(Type)                                                                  \
    template void Type::Transfer(StreamWriteTransfer&);                                                         \
    template void Type::Transfer(StreamReadTransfer&);                                                          \
    template void Type::Transfer(PPtrRemapTransfer&);                                                           \
    template void Type::Transfer(TypeTreeTransfer&);
KELTO_INSTANTIATE_PACKED_TRANSFER(PackedBitVectorFloat)
KELTO_INSTANTIATE_PACKED_TRANSFER(PackedBitVectorInt)
KELTO_INSTANTIATE_PACKED_TRANSFER(PackedBitVectorQuat)
#undef KELTO_INSTANTIATE_PACKED_TRANSFER
