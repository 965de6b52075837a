#pragma once
// LSD radix sort of 32-bit keys that produces ranks (a permutation of value
// indices). Consecutive sorts on one sorter refine the previous order, so
// sorting by the least significant criterion first gives a multi-key sort.

#include <cstdint>
#include <vector>

class RadixSorter
{
public:
    // Sorts values[0..count) ascending, stable with respect to the current
    // ranks; signedKeys reads them as two's-complement numbers.
    RadixSorter& Sort(const uint32_t* values, uint32_t count, bool signedKeys);
    // Value indices in ascending order of the last sort.
    const uint32_t* GetRanks() const { return m_Ranks.data(); }

private:
    std::vector<uint32_t> m_Ranks;
    std::vector<uint32_t> m_Ranks2;
};
