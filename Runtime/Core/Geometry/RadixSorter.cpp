/*
 * Sorts indices rather than values, one byte per pass from the lowest to the highest, swapping two
 * rank buffers. The ranks outlive the call and are the starting order of the next sort with the
 * same count, so equal keys keep their earlier order. A different count resets them.
 */
#include "Runtime/Core/Geometry/RadixSorter.h"

#include <cstring>
#include <numeric>

RadixSorter& RadixSorter::Sort(const uint32_t* values, uint32_t count, bool signedKeys)
{
    if (count != m_Ranks.size())
    {
        m_Ranks.resize(count);
        m_Ranks2.resize(count);
        std::iota(m_Ranks.begin(), m_Ranks.end(), 0u);
    }
    if (count == 0)
        return *this;

    uint32_t histograms[4][256];
    std::memset(histograms, 0, sizeof(histograms));
    bool alreadySorted = true;
    uint32_t previous = values[m_Ranks[0]];
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t value = values[m_Ranks[i]];
        if (i > 0)
        {
            const bool outOfOrder = signedKeys ? int32_t(value) < int32_t(previous) : value < previous;
            alreadySorted = alreadySorted && !outOfOrder;
        }
        previous = value;
        const uint32_t unrankedValue = values[i];
        // The counts do not depend on order, so one sweep over the values serves all four passes.
        histograms[0][unrankedValue & 0xFF]++;
        histograms[1][(unrankedValue >> 8) & 0xFF]++;
        histograms[2][(unrankedValue >> 16) & 0xFF]++;
        histograms[3][unrankedValue >> 24]++;
    }
    if (alreadySorted)
        return *this;

    uint32_t negatives = 0;
    if (signedKeys)
        for (int bucket = 128; bucket < 256; ++bucket)
            negatives += histograms[3][bucket];

    for (int pass = 0; pass < 4; ++pass)
    {
        const uint32_t* histogram = histograms[pass];
        const uint32_t firstByte = (values[0] >> (8 * pass)) & 0xFF;
        if (histogram[firstByte] == count)
            continue; // one bucket holds everything: this byte does not order anything

        uint32_t offsets[256];
        // In the top byte 128 … 255 mark negative numbers, which must come first. For the keys 5,
        // −1, 3 negatives is 1: −1 goes to slot 0 and the others start at slot 1.
        if (pass == 3 && signedKeys)
        {
            offsets[128] = 0;
            for (int bucket = 129; bucket < 256; ++bucket)
                offsets[bucket] = offsets[bucket - 1] + histogram[bucket - 1];
            offsets[0] = negatives;
            for (int bucket = 1; bucket < 128; ++bucket)
                offsets[bucket] = offsets[bucket - 1] + histogram[bucket - 1];
        }
        else
        {
            offsets[0] = 0;
            for (int bucket = 1; bucket < 256; ++bucket)
                offsets[bucket] = offsets[bucket - 1] + histogram[bucket - 1];
        }
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint32_t rank = m_Ranks[i];
            // Taking the ranks in their current order keeps equal bytes in sequence, which
            // preserves the work of the lower bytes.
            m_Ranks2[offsets[(values[rank] >> (8 * pass)) & 0xFF]++] = rank;
        }
        m_Ranks.swap(m_Ranks2);
    }
    return *this;
}
