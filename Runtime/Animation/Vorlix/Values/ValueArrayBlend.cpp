#include "Runtime/Animation/Vorlix/Values/ValueArrayBlend.h"

#include "Runtime/Animation/Vorlix/Math/Quaternion.h"

namespace vorlix
{
namespace
{
// Weighted sum of one linear slot (positions, scales or floats) over the
// inputs, topped up with the default.
template<class T, class Get>
void BlendLinear(uint32_t count, const bool* mask, T* destination, const ValueArray* const* inputs,
                 const float* weights, uint32_t n, const T* defaults, float topUp, Get get)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        if (!mask[i])
            continue;
        T sum = get(*inputs[0])[i] * weights[0];
        for (uint32_t j = 1; j < n; ++j)
            sum = sum + get(*inputs[j])[i] * weights[j];
        if (defaults != nullptr)
            sum = sum + defaults[i] * topUp;
        destination[i] = sum;
    }
}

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
        if (!quaternionMask[i])
            continue;
        float4 q = Zero4();
        for (uint32_t j = 0; j < count; ++j)
            q = q + QuatAlign(inputs[j]->m_QuaternionValues.Get()[i], q) * weights[j];
        if (defaultQuaternions != nullptr)
            q = q + QuatAlign(defaultQuaternions[i], q) * rest;
        quaternions[i] = QuatNormalize(q);
    }

    BlendLinear(destination.m_ScaleCount, mask.m_ScaleValues.Get(), destination.m_ScaleValues.Get(), inputs, weights,
                count, topUp != nullptr ? topUp->m_ScaleValues.Get() : nullptr, rest,
                [](const ValueArray& a) { return a.m_ScaleValues.Get(); });
    BlendLinear(destination.m_FloatCount, mask.m_FloatValues.Get(), destination.m_FloatValues.Get(), inputs, weights,
                count, topUp != nullptr ? topUp->m_FloatValues.Get() : nullptr, rest,
                [](const ValueArray& a) { return a.m_FloatValues.Get(); });

    uint32_t heaviest = 0;
    for (uint32_t j = 1; j < count; ++j)
        if (weights[j] > weights[heaviest])
            heaviest = j;
    const bool* intMask = mask.m_IntValues.Get();
    int32_t* ints = destination.m_IntValues.Get();
    const int32_t* chosen = count != 0 ? inputs[heaviest]->m_IntValues.Get() : nullptr;
    for (uint32_t i = 0; i < destination.m_IntCount; ++i)
        if (intMask[i])
            ints[i] = chosen[i];
}

void ValueArrayLayerBlend(const ValueArray& defaults, const ValueArray& source, const ValueArrayMask& mask,
                          bool additive, ValueArray& destination, ValueArrayMask& pending, float weight)
{
    const bool full = IsFullWeight(weight);

    {
        const bool* m = mask.m_PositionValues.Get();
        bool* p = pending.m_PositionValues.Get();
        const float4* d = defaults.m_PositionValues.Get();
        const float4* s = source.m_PositionValues.Get();
        float4* out = destination.m_PositionValues.Get();
        for (uint32_t i = 0; i < destination.m_PositionCount; ++i)
        {
            if (!m[i])
                continue;
            const float4 b = p[i] ? d[i] : out[i];
            out[i] = additive ? b + s[i] * weight : (full ? s[i] : b + float4(weight) * (s[i] - b));
            p[i] = false;
        }
    }
    {
        const bool* m = mask.m_QuaternionValues.Get();
        bool* p = pending.m_QuaternionValues.Get();
        const float4* d = defaults.m_QuaternionValues.Get();
        const float4* s = source.m_QuaternionValues.Get();
        float4* out = destination.m_QuaternionValues.Get();
        for (uint32_t i = 0; i < destination.m_QuaternionCount; ++i)
        {
            if (!m[i])
                continue;
            const float4 b = p[i] ? d[i] : out[i];
            if (additive)
                out[i] = QuatMul(b, QuatWeight(s[i], weight));
            else
                out[i] = full ? s[i] : QuatNormalize(b + float4(weight) * (QuatAlign(s[i], b) - b));
            p[i] = false;
        }
    }
    {
        const bool* m = mask.m_ScaleValues.Get();
        bool* p = pending.m_ScaleValues.Get();
        const float4* d = defaults.m_ScaleValues.Get();
        const float4* s = source.m_ScaleValues.Get();
        float4* out = destination.m_ScaleValues.Get();
        for (uint32_t i = 0; i < destination.m_ScaleCount; ++i)
        {
            if (!m[i])
                continue;
            const float4 b = p[i] ? d[i] : out[i];
            out[i] = additive ? b + s[i] * weight : (full ? s[i] : Lerp(b, s[i], weight));
            p[i] = false;
        }
    }
    {
        const bool* m = mask.m_FloatValues.Get();
        bool* p = pending.m_FloatValues.Get();
        const float* d = defaults.m_FloatValues.Get();
        const float* s = source.m_FloatValues.Get();
        float* out = destination.m_FloatValues.Get();
        for (uint32_t i = 0; i < destination.m_FloatCount; ++i)
        {
            if (!m[i])
                continue;
            const float b = p[i] ? d[i] : out[i];
            out[i] = additive ? b + s[i] * weight : (full ? s[i] : s[i] * weight + (1.0f - weight) * b);
            p[i] = false;
        }
    }
    {
        const bool* m = mask.m_IntValues.Get();
        bool* p = pending.m_IntValues.Get();
        const int32_t* d = defaults.m_IntValues.Get();
        const int32_t* s = source.m_IntValues.Get();
        int32_t* out = destination.m_IntValues.Get();
        for (uint32_t i = 0; i < destination.m_IntCount; ++i)
        {
            if (!m[i])
                continue;
            const int32_t b = p[i] ? d[i] : out[i];
            out[i] = weight > 0.5f ? s[i] : b;
            p[i] = false;
        }
    }
}

void ValueArraySubtract(const ValueArray& reference, ValueArray& values, const ValueArrayMask& mask)
{
    ForMasked(values.m_PositionCount, mask.m_PositionValues.Get(),
              [p = values.m_PositionValues.Get(), r = reference.m_PositionValues.Get()](uint32_t i) { p[i] = p[i] - r[i]; });
    ForMasked(values.m_QuaternionCount, mask.m_QuaternionValues.Get(),
              [q = values.m_QuaternionValues.Get(), r = reference.m_QuaternionValues.Get()](uint32_t i) {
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
    ForMasked(values.m_PositionCount, mask.m_PositionValues.Get(),
              [p = values.m_PositionValues.Get(), x = a.m_PositionValues.Get(), y = b.m_PositionValues.Get(),
               weight](uint32_t i) { p[i] = p[i] + (x[i] - y[i]) * weight; });
    ForMasked(values.m_QuaternionCount, mask.m_QuaternionValues.Get(),
              [q = values.m_QuaternionValues.Get(), x = a.m_QuaternionValues.Get(), y = b.m_QuaternionValues.Get(),
               weight](uint32_t i) {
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
