#pragma once
// Mixing value arrays: the leaves of a blend tree by their weights, the
// layers of a controller over each other (overriding or adding), and
// additive clips made relative to a reference. Every array and mask of one
// call comes from one ValueArrayConstant, so their counts agree; only values
// whose mask flag is set are touched, bools never. Nothing is allocated.
//
// A weight within 0.000001 of 1 counts as 1.

#include "Runtime/Animation/Vorlix/Values/ValueArray.h"

namespace vorlix
{
// Weighted mix of count (≥ 1) inputs into destination. With a default array
// and a weight sum S below 1, the default values top the mix up with weight
// 1 − S. Quaternions are summed sign-aligned to the running sum and
// normalised; ints take the input of the largest weight (the first of equal
// maxima). defaults may be null.
void ValueArrayBlend(const ValueArray* defaults, ValueArray& destination, const ValueArray* const* inputs,
                     const float* weights, uint32_t count, const ValueArrayMask& mask);

// Lays one layer's source values over destination with weight. A value whose
// pending flag is set (no lower layer wrote it yet) starts from the default
// array, else from destination; additive layers add the weighted source,
// overriding layers mix toward it (weight 1: take it). Ints take the source
// above a weight of 0.5. Clears the pending flag of every value written.
void ValueArrayLayerBlend(const ValueArray& defaults, const ValueArray& source, const ValueArrayMask& mask,
                          bool additive, ValueArray& destination, ValueArrayMask& pending, float weight);

// values := values relative to reference (positions, scales and floats
// subtracted, rotations conj(reference) ⊗ value). Ints untouched.
void ValueArraySubtract(const ValueArray& reference, ValueArray& values, const ValueArrayMask& mask);

// values += weight · (a − b); rotations value ⊗ (conj(b) ⊗ a weighted by
// weight). Ints untouched.
void ValueArrayAddDifference(const ValueArray& a, const ValueArray& b, ValueArray& values,
                             const ValueArrayMask& mask, float weight);

// Whether w counts as a full weight (within 0.000001 of 1, or above).
inline bool IsFullWeight(float w) { return w >= 1.0f - 0.000001f; }
} // namespace vorlix
