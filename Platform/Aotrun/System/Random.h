#pragma once
// System.Random: the class library's subtractive generator (Knuth's
// algorithm as the class library implements it), so a seed gives the same
// sequence as there. The parameterless constructor seeds from
// Environment.TickCount. Thread: one thread at a time.

#include "Platform/Aotrun/Array.h"

namespace System
{
class Random : public Object
{
    KELTO_MANAGED_CLASS(Random, Object)

    void ctor();             // seeded from the tick count
    void ctor(int32_t seed); // any seed, negative ones included

    int32_t Next();                          // [0, Int32.MaxValue)
    int32_t Next(int32_t maxValue);          // [0, maxValue); negative raises
    int32_t Next(int32_t minValue, int32_t maxValue); // [min, max); min > max raises
    double NextDouble();                     // [0, 1)
    void NextBytes(Aotrun::ArrayOf<uint8_t>* buffer);

    KELTO_FIELD(internal, Aotrun::Ref<Aotrun::ArrayOf<int32_t>>, m_SeedArray);
    KELTO_FIELD(internal, int32_t, m_Next);
    KELTO_FIELD(internal, int32_t, m_NextP);

private:
    int32_t InternalSample();
    double Sample();
    double SampleForLargeRange();
};
} // namespace System
