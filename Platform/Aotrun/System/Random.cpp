// System.Random.
#include "Platform/Aotrun/System/Random.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/Environment.h"

#include <climits>

namespace System
{
namespace
{
// Produces a repeatable pseudo-random sequence from a table of 55 numbers. The seeding constructor
// fills and mixes the table and sets two indexes; InternalSample advances both, and the public
// draws all go through it. A constructor must therefore run before the first draw, and the number
// of earlier draws decides what a later one returns.
constexpr int32_t kBig = INT32_MAX;
constexpr int32_t kSeed = 161803398;
} // namespace

void Random::ctor()
{
    ctor(Environment::get_TickCount());
}

void Random::ctor(int32_t seed)
{
    // INT32_MIN has no positive counterpart, so it shares the sequence of INT32_MAX. Likewise, 5
    // and -5 give the same one.
    const int32_t subtraction = seed == INT32_MIN ? INT32_MAX : (seed < 0 ? -seed : seed);
    int32_t mj = kSeed - subtraction;
    // Slots 1 to 55 are used and slot 0 is not, hence 56.
    m_SeedArray = Aotrun::ArrayOf<int32_t>::New(56);
    m_SeedArray[55] = mj;
    int32_t mk = 1;
    for (int32_t i = 1; i < 55; ++i)
    {
        // 21 and 55 share no factor, so slots 1 to 54 are each filled once, in the order 21, 42, 8
        // and so on.
        const int32_t ii = (21 * i) % 55;
        m_SeedArray[ii] = mk;
        mk = mj - mk;
        if (mk < 0)
            mk += kBig;
        mj = m_SeedArray[ii];
    }
    for (int32_t k = 1; k < 5; ++k)
        for (int32_t i = 1; i < 56; ++i)
        {
            m_SeedArray[i] -= m_SeedArray[1 + (i + 30) % 55];
            if (m_SeedArray[i] < 0)
                m_SeedArray[i] += kBig;
        }
    m_Next = 0;
    m_NextP = 21;
}

int32_t Random::InternalSample()
{
    int32_t next = m_Next;
    int32_t nextP = m_NextP;
    if (++next >= 56)
        next = 1;
    if (++nextP >= 56)
        nextP = 1;
    int32_t result = m_SeedArray[next] - m_SeedArray[nextP];
    // Keeps the result below kBig, so that Sample stays below 1.
    if (result == kBig)
        --result;
    if (result < 0)
        result += kBig;
    m_SeedArray[next] = result;
    m_Next = next;
    m_NextP = nextP;
    return result;
}

double Random::Sample()
{
    return InternalSample() * (1.0 / kBig);
}

double Random::SampleForLargeRange()
{
    int32_t result = InternalSample();
    // A second draw picks the sign. The shift then gives 0 to 2 * INT32_MAX - 2, and the division
    // brings that into [0, 1).
    if (InternalSample() % 2 == 0)
        result = -result;
    double d = result;
    d += INT32_MAX - 1;
    d /= 2.0 * INT32_MAX - 1;
    return d;
}

int32_t Random::Next()
{
    return InternalSample();
}

int32_t Random::Next(int32_t maxValue)
{
    if (maxValue < 0)
        Aotrun::RaiseArgumentOutOfRange("maxValue", "'maxValue' must be greater than zero.");
    return static_cast<int32_t>(Sample() * maxValue);
}

int32_t Random::Next(int32_t minValue, int32_t maxValue)
{
    if (minValue > maxValue)
        Aotrun::RaiseArgumentOutOfRange("minValue", "'minValue' cannot be greater than maxValue.");
    const int64_t range = static_cast<int64_t>(maxValue) - minValue;
    if (range <= INT32_MAX)
        return static_cast<int32_t>(Sample() * static_cast<double>(range)) + minValue;
    // The range can reach 4294967295, so the sum is made in 64 bits before narrowing.
    return static_cast<int32_t>(static_cast<int64_t>(SampleForLargeRange() * static_cast<double>(range)) + minValue);
}

double Random::NextDouble()
{
    return Sample();
}

void Random::NextBytes(Aotrun::ArrayOf<uint8_t>* buffer)
{
    if (buffer == nullptr)
        Aotrun::RaiseArgumentNull("buffer");
    for (uint8_t& byte : *buffer)
        byte = static_cast<uint8_t>(InternalSample() % 256);
}
} // namespace System

using System::Random;

KELTO_REGISTER_CLASS(System::Random, "mscorlib", "System", "Random")
{
    c.Serializable();
    // The casts choose one overload each.
    c.Constructor<static_cast<void (Random::*)(int32_t)>(&Random::ctor)>();
    c.Method<static_cast<int32_t (Random::*)()>(&Random::Next)>("Next");
    c.Method<static_cast<int32_t (Random::*)(int32_t)>(&Random::Next)>("Next");
    c.Method<static_cast<int32_t (Random::*)(int32_t, int32_t)>(&Random::Next)>("Next");
    KELTO_LIBRARY_METHOD(NextDouble);
    KELTO_LIBRARY_METHOD(NextBytes);
}
