/*
 * Fills the exponent-indexed lookup table once under a mutex and converts float arrays with it,
 * checking for a built table once per array instead of once per value.
 */
#include "Runtime/Core/Math/HalfConversionTable.h"

#include <mutex>

namespace
{
// Only serializes the build; converting never takes it.
std::mutex s_BuildMutex;

HalfConversionTable g_HalfConversionTable = {};
} // namespace

HalfConversionTable& GetHalfConversionTable()
{
    return g_HalfConversionTable;
}

void HalfConversionTable::Build()
{
    if (IsBuilt())
        return;
    std::lock_guard<std::mutex> lock(s_BuildMutex);
    // Another thread may have finished the build while this one waited for the lock.
    if (initialized.load(std::memory_order_relaxed))
        return;
    for (int exponent = 0; exponent < 256; ++exponent)
    {
        const int e = exponent - 127;
        if (e < -24)
        {
            base[exponent] = 0;
            shift[exponent] = 24;
        }
        else if (e <= -15)
        {
            // For e = -15 the base is 0x0200 and the shift 14: the float's implicit leading 1
            // becomes an explicit denormal bit.
            base[exponent] = uint16_t(0x0400 >> (-e - 14));
            shift[exponent] = uint8_t(-e - 1);
        }
        else if (e <= 15)
        {
            base[exponent] = uint16_t((e + 15) << 10);
            shift[exponent] = 13;
        }
        else if (e <= 127)
        {
            base[exponent] = 0x7C00;
            shift[exponent] = 24;
        }
        else
        {
            base[exponent] = 0x7C00;
            shift[exponent] = 13;
        }
    }
    // Stored last, so a reader that sees 1 also sees both complete arrays.
    initialized.store(1, std::memory_order_release);
}

void FloatArrayToHalf(HalfConversionTable& table, int count, const float* source, uint16_t* destination)
{
    if (count <= 0)
        return;
    if (!table.IsBuilt())
        table.Build();
    for (int i = 0; i < count; ++i)
        destination[i] = FloatToHalfBuilt(table, source[i]);
}
