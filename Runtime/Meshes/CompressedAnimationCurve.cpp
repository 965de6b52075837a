/*
 * Packs a rotation curve into bit vectors and rebuilds it. Compress turns key times into
 * differences of hundredths and lays slopes out as one block of in-slopes, followed by a block of
 * out-slopes only when needed. No flag records that choice: Decompress infers it from the slope
 * count relative to the key count, so both methods must keep the same layout.
 */
#include "Runtime/Meshes/CompressedAnimationCurve.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include <algorithm>
#include <cstring>

namespace
{
const int kSlopeBits = 6;

// Exact comparison, because out-slopes are dropped only if nothing is lost; a NaN component counts
// as different and keeps both blocks.
bool SameSlope(const Quaternionf& a, const Quaternionf& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
// Items the stored bytes hold at bitSize bits each; every count when the
// items take no bits.
uint64_t CurveItemsInData(size_t bytes, uint32_t bitSize)
{
    return bitSize == 0 ? UINT64_MAX : uint64_t(bytes) * 8 / std::min<uint32_t>(bitSize, 32);
}
} // namespace

void CompressedAnimationCurve::Compress(const QuaternionCurveRecord& curve)
{
    const std::vector<QuaternionKeyframe>& keys = curve.keys;
    const uint32_t k = uint32_t(keys.size());

    // Starting from 0 means only negative times shift the curve: keys at -0.5 and 0 are stored as
    // 0 and 50, while a curve starting at 2 keeps its offset.
    float base = 0.0f;
    for (const QuaternionKeyframe& key : keys)
        base = std::min(base, key.time);
    std::vector<uint32_t> deltas(k);
    uint32_t previous = 0;
    for (uint32_t i = 0; i < k; ++i)
    {
        const float scaled = (keys[i].time - base) * 100.0f;
        // Converting a float outside the uint32_t range is undefined, so large values saturate;
        // NaN fails both tests and becomes 0.
        const uint32_t q = scaled >= 4294967296.0f ? 0xFFFFFFFFu : scaled > 0.0f ? uint32_t(scaled) : 0u;
        // Times 0, 0.25 and 1 give 0, 25 and 100, stored as 0, 25 and 75. If a key goes back in
        // time the unsigned difference wraps, and the equally wrapping sum in Decompress undoes
        // it.
        deltas[i] = q - previous;
        previous = q;
    }
    m_Times.Pack(deltas.data(), k);

    std::vector<float> values(size_t(k) * 4);
    for (uint32_t i = 0; i < k; ++i)
        std::memcpy(&values[size_t(i) * 4], &keys[i].value, sizeof(Quaternionf));
    m_Values.Pack(values.data(), k);

    std::vector<float> slopes(size_t(k) * 8);
    bool sameSlopes = true;
    for (uint32_t i = 0; i < k; ++i)
    {
        std::memcpy(&slopes[size_t(i) * 4], &keys[i].inSlope, sizeof(Quaternionf));
        // Out-slopes start after all k in-slopes: with 3 keys, key 1 has its in-slope at float 4
        // and its out-slope at float 16.
        std::memcpy(&slopes[size_t(k + i) * 4], &keys[i].outSlope, sizeof(Quaternionf));
        sameSlopes = sameSlopes && SameSlope(keys[i].inSlope, keys[i].outSlope);
    }
    // Packing only the first k * 4 floats cuts off the out-slope block.
    const uint32_t slopeCount = sameSlopes ? k * 4 : k * 8;
    m_Slopes.Pack(slopes.data(), 1, sizeof(float), slopeCount, kSlopeBits, false);

    m_PreInfinity = curve.preInfinity;
    m_PostInfinity = curve.postInfinity;
    m_Path = curve.path;
}

void CompressedAnimationCurve::Decompress(QuaternionCurveRecord& curve) const
{
    // Counts read from a file are believed only as far as the stored bytes
    // back them: a forged count would otherwise ask for gigabytes. Keys whose
    // deltas take no bits are bounded by the values stored for them, as
    // Compress always stores one value per key.
    const uint64_t storedValues = std::min<uint64_t>(m_Values.m_NumItems, m_Values.m_Data.size() / 4);
    uint64_t keyLimit = CurveItemsInData(m_Times.m_Data.size(), m_Times.m_BitSize);
    if (m_Times.m_BitSize == 0)
        keyLimit = storedValues;
    const uint32_t k = uint32_t(std::min<uint64_t>(m_Times.m_NumItems, keyLimit));
    PackedBitVectorInt times = m_Times;
    times.m_NumItems = k;
    std::vector<uint32_t> deltas(k);
    times.Unpack(deltas.data());
    curve.keys.resize(k);
    uint32_t sum = 0;
    for (uint32_t i = 0; i < k; ++i)
    {
        // The running sum stays an integer, so rounding does not build up from key to key; double
        // then holds any 32-bit sum exactly, which float could not.
        sum += deltas[i];
        curve.keys[i].time = float(double(sum) * 0.01);
    }

    // A stored record may hold more (or fewer) values and slopes than keys:
    // only the keys that exist are filled.
    PackedBitVectorQuat values = m_Values;
    values.m_NumItems = uint32_t(std::min<uint64_t>(storedValues, k));
    std::vector<float> valueFloats(size_t(values.m_NumItems) * 4);
    values.Unpack(valueFloats.data());
    for (uint32_t i = 0; i < values.m_NumItems; ++i)
        std::memcpy(&curve.keys[i].value, &valueFloats[size_t(i) * 4], sizeof(Quaternionf));

    const uint32_t slopeCount = m_Slopes.m_NumItems;
    // Exactly eight floats per key means both blocks are present. With any other count the
    // out-slope is copied from the in-slope.
    const bool separateOut = uint64_t(slopeCount) == uint64_t(k) * 8;
    const uint32_t slopesUsed = uint32_t(std::min<uint64_t>(slopeCount, uint64_t(k) * 8));
    std::vector<float> slopes(slopesUsed);
    m_Slopes.Unpack(slopes.data(), 1, sizeof(float), 0, slopesUsed);
    // Stops at the last complete group of four, so a truncated slope array is never read past its
    // end.
    for (uint32_t i = 0; i < k && (uint64_t(i) + 1) * 4 <= slopesUsed; ++i)
    {
        std::memcpy(&curve.keys[i].inSlope, &slopes[size_t(i) * 4], sizeof(Quaternionf));
        const size_t out = separateOut ? size_t(k + i) * 4 : size_t(i) * 4;
        std::memcpy(&curve.keys[i].outSlope, &slopes[out], sizeof(Quaternionf));
    }

    curve.SetPreInfinity(m_PreInfinity);
    curve.SetPostInfinity(m_PostInfinity);
    curve.path = m_Path;
}

template<class TransferFunction>
void CompressedAnimationCurve::Transfer(TransferFunction& transfer)
{
    // Reading and writing share this one field order, so moving a line changes the stored layout.
    transfer.Transfer(m_Path, "m_Path");
    transfer.Transfer(m_Times, "m_Times");
    transfer.Transfer(m_Values, "m_Values");
    transfer.Transfer(m_Slopes, "m_Slopes");
    transfer.Transfer(m_PreInfinity, "m_PreInfinity");
    transfer.Transfer(m_PostInfinity, "m_PostInfinity");
}

// The template body is visible only here, so each transfer type used elsewhere needs its own
// instantiation.
template void CompressedAnimationCurve::Transfer(StreamWriteTransfer&);
template void CompressedAnimationCurve::Transfer(StreamReadTransfer&);
template void CompressedAnimationCurve::Transfer(PPtrRemapTransfer&);
template void CompressedAnimationCurve::Transfer(TypeTreeTransfer&);
