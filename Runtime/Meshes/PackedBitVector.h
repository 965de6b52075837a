#pragma once
// Bit-packed number streams of compressed meshes and compressed curves, all
// stored as "PackedBitVector": quantised floats, non-negative integers in the
// fewest bits that hold the largest value, and unit quaternions in 32 bits.
// Items follow one another least significant bit first across bytes; an item
// may start inside a byte. Bit sizes stay within 0..32.
//
// Unpacking never reads past m_Data: bits beyond it read as 0. IsConsistent
// tells whether stored data covers its item count (records from files are
// checked with it before use). Plain values; any thread.

#include <cstddef>
#include <cstdint>
#include <vector>

struct PackedBitVectorFloat
{
    uint32_t m_NumItems = 0;
    float m_Range = 0;
    float m_Start = 0;
    uint8_t m_BitSize = 0;
    std::vector<uint8_t> m_Data;

    // Packs components floats of each of count elements, stride bytes apart,
    // into bitSize bits each (0..32); adjustBitSize adds ceil(log2(range)).
    void Pack(const float* source, int components, size_t stride, uint32_t count, int bitSize, bool adjustBitSize);
    // Writes elements back in the same layout from item firstItem on;
    // count -1 means m_NumItems / components elements.
    void Unpack(float* destination, int components, size_t stride, uint32_t firstItem = 0, int64_t count = -1) const;
    bool IsConsistent() const;

    static constexpr const char* kTypeName = "PackedBitVector";
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct PackedBitVectorInt
{
    uint32_t m_NumItems = 0;
    uint8_t m_BitSize = 0;
    std::vector<uint8_t> m_Data;

    void Pack(const uint32_t* values, uint32_t count);
    void Pack(const uint16_t* values, uint32_t count);
    // m_NumItems values.
    void Unpack(uint32_t* destination) const;
    void Unpack(uint16_t* destination) const;
    // One item (0 past the data); index must be below m_NumItems.
    uint32_t Get(uint32_t index) const;
    bool IsConsistent() const;

    static constexpr const char* kTypeName = "PackedBitVector";
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Quaternions as four floats x, y, z, w each.
struct PackedBitVectorQuat
{
    uint32_t m_NumItems = 0;
    std::vector<uint8_t> m_Data;

    void Pack(const float* quaternions, uint32_t count);
    // m_NumItems quaternions.
    void Unpack(float* quaternions) const;
    bool IsConsistent() const;

    static constexpr const char* kTypeName = "PackedBitVector";
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
