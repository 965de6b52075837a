/*
 * Mixes value arrays slot by slot under a mask: a weighted blend of several inputs, one layer laid
 * over a running result, and the two steps that turn clips into differences and apply them. Each
 * public function resolves the offset pointers of a slot and hands the loop to a helper that skips
 * unmasked values. Rotations get their own formulas because sums of quaternions need sign
 * alignment and normalising, and ints are picked rather than mixed. Layers applied in sequence
 * share the destination and the pending mask, so their order decides the result. Differences from
 * ValueArraySubtract fit the additive mode of ValueArrayLayerBlend.
 */
#include "Runtime/Animation/Vorlix/Values/ValueArrayBlend.h"

#include "Runtime/Animation/Vorlix/Math/Quaternion.h"

#include <cassert>

namespace vorlix
{
namespace
{
// Weighted sum of one linear slot (positions, scales or floats) over the
// inputs, topped up with the default.
// The inputs' slots are resolved once, not per value: stores through
// destination may alias the inputs' records as far as the compiler knows.
template<class T, class Get>
void BlendLinear(uint32_t count, const bool* mask, T* destination, const ValueArray* const* inputs,
                 const float* weights, uint32_t n, const T* defaults, float topUp, Get get)
{
    // An empty slot has null pointers, so nothing below may index them.
    if (count == 0)
        return;
    // The first 16 slot pointers are kept on the stack. With 18 inputs, the last two are looked up
    // again for each value, so the input count has no upper limit.
    constexpr uint32_t kResolved = 16;
    const T* slots[kResolved];
    const uint32_t resolved = n < kResolved ? n : kResolved;
    for (uint32_t j = 0; j < resolved; ++j)
        slots[j] = get(*inputs[j]);
    for (uint32_t i = 0; i < count; ++i)
    {
        if (!mask[i])
            continue;
        // Starting from input 0 instead of a zero T requires n to be at least 1, which
        // ValueArrayBlend ensures by returning early on a count of 0.
        T sum = slots[0][i] * weights[0];
        for (uint32_t j = 1; j < n; ++j)
            sum = sum + (j < kResolved ? slots[j] : get(*inputs[j]))[i] * weights[j];
        // Weights 0.5 and 0.3 leave a topUp of 0.2: inputs 10 and 20 with default 5 give 5 + 6 + 1
        // = 12.
        if (defaults != nullptr)
            sum = sum + defaults[i] * topUp;
        destination[i] = sum;
    }
}

// One slot of a layer: each masked value mixed from its base (the default
// while pending, else the destination) and the source; the pending flag is
// cleared.
template<class T, class Mix>
void LayerSlot(uint32_t count, const bool* mask, bool* pending, const T* defaults, const T* source, T* out, Mix mix)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        if (!mask[i])
            continue;
        // The flag must be read before it is cleared. With default 1, a first layer of 5 at weight
        // 0.5 gives 3; a second layer of 7 at 0.5 then starts from that 3 and gives 5. Even at
        // weight 0 a pending value is written, which replaces whatever the destination held with
        // the default.
        out[i] = mix(pending[i] ? defaults[i] : out[i], source[i]);
        pending[i] = false;
    }
}

// Calls f with each index whose flag is set. A count of 0 never reads mask, which is null for an
// empty slot.
template<class F>
void ForMasked(uint32_t count, const bool* mask, F&& f)
{
    for (uint32_t i = 0; i < count; ++i)
        if (mask[i])
            f(i);
}
} // namespace

void ValueArrayBlend(const ValueArray* defaults, ValueArray& destination, const ValueArray* const* inputs,
                     const float* weights, uint32_t count, const ValueArrayMask& mask)
{
    assert(count >= 1);
    if (count == 0)
        return;
    // The sum decides only whether defaults join in; the weights are not rescaled. Linear values
    // therefore keep a sum of 1.2 as it is, and without defaults a lone weight of 0.5 halves the
    // value.
    float sum = 0.0f;
    for (uint32_t j = 0; j < count; ++j)
        sum += weights[j];
    // The default array only tops up an incomplete mix.
    const ValueArray* topUp = defaults != nullptr && !IsFullWeight(sum) ? defaults : nullptr;
    const float rest = 1.0f - sum;

    BlendLinear(destination.m_PositionCount, mask.m_PositionValues.Get(), destination.m_PositionValues.Get(), inputs,
                weights, count, topUp != nullptr ? topUp->m_PositionValues.Get() : nullptr, rest,
                [](const ValueArray& a) { return a.m_PositionValues.Get(); });

    const bool* quaternionMask = mask.m_QuaternionValues.Get();
    float4* quaternions = destination.m_QuaternionValues.Get();
    const float4* defaultQuaternions = topUp != nullptr ? topUp->m_QuaternionValues.Get() : nullptr;
    for (uint32_t i = 0; i < destination.m_QuaternionCount; ++i)
    {
        // Unmasked entries keep what the destination already held.
        if (!quaternionMask[i])
            continue;
        // A quaternion and its negative are the same rotation, so each input is flipped to the
        // side of the running sum first; otherwise opposite signs would cancel out. The sum
        // depends on input order for that reason.
        float4 q = Zero4();
        for (uint32_t j = 0; j < count; ++j)
            q = q + QuatAlign(inputs[j]->m_QuaternionValues.Get()[i], q) * weights[j];
        if (defaultQuaternions != nullptr)
            q = q + QuatAlign(defaultQuaternions[i], q) * rest;
        // Normalising removes the scale left by weights that do not add up to 1.
        quaternions[i] = QuatNormalize(q);
    }

    BlendLinear(destination.m_ScaleCount, mask.m_ScaleValues.Get(), destination.m_ScaleValues.Get(), inputs, weights,
                count, topUp != nullptr ? topUp->m_ScaleValues.Get() : nullptr, rest,
                [](const ValueArray& a) { return a.m_ScaleValues.Get(); });
    BlendLinear(destination.m_FloatCount, mask.m_FloatValues.Get(), destination.m_FloatValues.Get(), inputs, weights,
                count, topUp != nullptr ? topUp->m_FloatValues.Get() : nullptr, rest,
                [](const ValueArray& a) { return a.m_FloatValues.Get(); });

    // The strict comparison keeps the first of equal maxima: weights 0.4, 0.4, 0.2 choose input 0.
    // Ints take no part in the top-up, even if the missing weight is larger than any input's.
    uint32_t heaviest = 0;
    for (uint32_t j = 1; j < count; ++j)
        if (weights[j] > weights[heaviest])
            heaviest = j;
    const bool* intMask = mask.m_IntValues.Get();
    int32_t* ints = destination.m_IntValues.Get();
    const int32_t* chosen = inputs[heaviest]->m_IntValues.Get();
    for (uint32_t i = 0; i < destination.m_IntCount; ++i)
        if (intMask[i])
            ints[i] = chosen[i];
}

void ValueArrayLayerBlend(const ValueArray& defaults, const ValueArray& source, const ValueArrayMask& mask,
                          bool additive, ValueArray& destination, ValueArrayMask& pending, float weight)
{
    // Full weight matters only to overriding layers, where the source is then copied exactly,
    // without rounding from a mix.
    const bool full = IsFullWeight(weight);
    // The mode is chosen once per slot, not per value.
    auto slot = [&](uint32_t count, const bool* m, bool* p, const auto* d, const auto* s, auto* out, auto add,
                    auto replace, auto mix) {
        // Additive is tested first, so an additive layer at full weight still adds instead of
        // replacing.
        if (additive)
            LayerSlot(count, m, p, d, s, out, add);
        else if (full)
            LayerSlot(count, m, p, d, s, out, replace);
        else
            LayerSlot(count, m, p, d, s, out, mix);
    };
    const auto take = [](auto, auto s) { return s; };
    slot(destination.m_PositionCount, mask.m_PositionValues.Get(), pending.m_PositionValues.Get(),
         defaults.m_PositionValues.Get(), source.m_PositionValues.Get(), destination.m_PositionValues.Get(),
         [&](float4 b, float4 s) { return b + s * weight; }, take,
         [&](float4 b, float4 s) { return b + float4(weight) * (s - b); });
    // The weighted source is multiplied on the right, matching the conj(reference) ⊗ value form of
    // ValueArraySubtract: a base equal to the reference gives back the value at full weight. The
    // overriding mix aligns the source with the base to take the shorter way round, then
    // normalises.
    slot(destination.m_QuaternionCount, mask.m_QuaternionValues.Get(), pending.m_QuaternionValues.Get(),
         defaults.m_QuaternionValues.Get(), source.m_QuaternionValues.Get(), destination.m_QuaternionValues.Get(),
         [&](float4 b, float4 s) { return QuatMul(b, QuatWeight(s, weight)); }, take,
         [&](float4 b, float4 s) { return QuatNormalize(b + float4(weight) * (QuatAlign(s, b) - b)); });
    // An additive scale is a difference, not a factor: base 2 with source 0.5 at weight 0.5 gives
    // 2.25.
    slot(destination.m_ScaleCount, mask.m_ScaleValues.Get(), pending.m_ScaleValues.Get(),
         defaults.m_ScaleValues.Get(), source.m_ScaleValues.Get(), destination.m_ScaleValues.Get(),
         [&](float4 b, float4 s) { return b + s * weight; }, take,
         [&](float4 b, float4 s) { return Lerp(b, s, weight); });
    slot(destination.m_FloatCount, mask.m_FloatValues.Get(), pending.m_FloatValues.Get(),
         defaults.m_FloatValues.Get(), source.m_FloatValues.Get(), destination.m_FloatValues.Get(),
         [&](float b, float s) { return b + s * weight; }, take,
         [&](float b, float s) { return s * weight + (1.0f - weight) * b; });
    // Ints bypass the mode choice, so additive layers also replace them. At exactly 0.5 the base
    // stays, and a pending int then receives its default.
    LayerSlot(destination.m_IntCount, mask.m_IntValues.Get(), pending.m_IntValues.Get(), defaults.m_IntValues.Get(),
              source.m_IntValues.Get(), destination.m_IntValues.Get(),
              [&](int32_t b, int32_t s) { return weight > 0.5f ? s : b; });
}

void ValueArraySubtract(const ValueArray& reference, ValueArray& values, const ValueArrayMask& mask)
{
    ForMasked(values.m_PositionCount, mask.m_PositionValues.Get(),
              [p = values.m_PositionValues.Get(), r = reference.m_PositionValues.Get()](uint32_t i) { p[i] = p[i] - r[i]; });
    ForMasked(values.m_QuaternionCount, mask.m_QuaternionValues.Get(),
              [q = values.m_QuaternionValues.Get(), r = reference.m_QuaternionValues.Get()](uint32_t i) {
                  // The conjugate goes on the left, giving the rotation that leads from the
                  // reference to the value in the reference's own frame. Swapping the factors
                  // would break the match with the right-hand multiplication used when layering.
                  q[i] = QuatNormalize(QuatMul(QuatConj(r[i]), q[i]));
              });
    ForMasked(values.m_ScaleCount, mask.m_ScaleValues.Get(),
              [s = values.m_ScaleValues.Get(), r = reference.m_ScaleValues.Get()](uint32_t i) { s[i] = s[i] - r[i]; });
    ForMasked(values.m_FloatCount, mask.m_FloatValues.Get(),
              [f = values.m_FloatValues.Get(), r = reference.m_FloatValues.Get()](uint32_t i) { f[i] = f[i] - r[i]; });
}

void ValueArrayAddDifference(const ValueArray& a, const ValueArray& b, ValueArray& values,
                             const ValueArrayMask& mask, float weight)
{
    // Works in place on top of the current value: 3 with a = 5, b = 4 and weight 0.5 becomes 3.5.
    ForMasked(values.m_PositionCount, mask.m_PositionValues.Get(),
              [p = values.m_PositionValues.Get(), x = a.m_PositionValues.Get(), y = b.m_PositionValues.Get(),
               weight](uint32_t i) { p[i] = p[i] + (x[i] - y[i]) * weight; });
    ForMasked(values.m_QuaternionCount, mask.m_QuaternionValues.Get(),
              [q = values.m_QuaternionValues.Get(), x = a.m_QuaternionValues.Get(), y = b.m_QuaternionValues.Get(),
               weight](uint32_t i) {
                  // conj(b) ⊗ a is the rotation from b to a; it is weighted before being applied,
                  // and the product is normalised so that repeated application does not drift from
                  // unit length.
                  q[i] = QuatNormalize(QuatMul(q[i], QuatWeight(QuatMul(QuatConj(y[i]), x[i]), weight)));
              });
    ForMasked(values.m_ScaleCount, mask.m_ScaleValues.Get(),
              [s = values.m_ScaleValues.Get(), x = a.m_ScaleValues.Get(), y = b.m_ScaleValues.Get(),
               weight](uint32_t i) { s[i] = s[i] + (x[i] - y[i]) * weight; });
    ForMasked(values.m_FloatCount, mask.m_FloatValues.Get(),
              [f = values.m_FloatValues.Get(), x = a.m_FloatValues.Get(), y = b.m_FloatValues.Get(),
               weight](uint32_t i) { f[i] = f[i] + (x[i] - y[i]) * weight; });
}
} // namespace vorlix
