#pragma once
// Builds muscle clips (ClipMuscleConstant) from keyframe tracks: motion,
// body root, goals, muscles and finger muscles in their slots, and generic
// value curves, each stored streamed, dense or constant. Build measures what
// an importer measures: each curve's start and stop value, the start and
// stop motion, the body root and feet at the start, the delta pose (start
// relative to end) and the average speeds. For the runtime's tests, its
// benchmarks and the data builder; the player never links it.

#include "Runtime/Animation/Vorlix/Clip/ClipMuscle.h"
#include "Runtime/Animation/Vorlix/Memory/Allocator.h"

#include "Runtime/Core/Math/AnimationCurve.h"

#include <functional>
#include <span>
#include <vector>

namespace vorlix
{
namespace builder
{
enum class CurveEncoding
{
    Streamed, // cubic keys, one per curve segment
    Dense, // samples at the dense rate from the start time
    Constant, // the curve's value at the start time
};

struct TransformKey
{
    float time;
    xform x;
};

// A curve through (times[i], values[i]) with smooth slopes (the centred
// difference; one-sided at the ends). Times ascending.
AnimationCurve SmoothCurve(std::span<const float> times, std::span<const float> values);
// keyCount ≥ 2 keys of f at even times over [start, stop].
std::vector<TransformKey> SampleTransformTrack(const std::function<xform(float)>& f, float start, float stop,
                                               int keyCount);

class MuscleClipBuilder
{
public:
    // Clip time range [startTime, stopTime]; dense curves hold frames at
    // denseSampleRate from startTime until the first frame at or past
    // stopTime.
    MuscleClipBuilder(float startTime, float stopTime, float denseSampleRate = 30.0f);

    // The curve of one slot (0 .. 133), replacing any earlier one.
    void SetSlotCurve(int32_t slot, const AnimationCurve& curve, CurveEncoding encoding);
    void SetSlotConstant(int32_t slot, float value) { SetSlotCurve(slot, ConstantCurve(value), CurveEncoding::Constant); }
    // The seven curves of a transform group (kMotionXSlot, kRootXSlot,
    // kGoalXSlot + 7g) from keyed transforms; rotations are sign-aligned key
    // to key. withRotation false leaves the four rotation slots empty.
    void SetTransformTrack(int32_t firstSlot, std::span<const TransformKey> keys, CurveEncoding encoding,
                           bool withRotation = true);
    // A curve bound to no slot, named id in the clip's binding.
    void AddGenericCurve(uint32_t id, const AnimationCurve& curve, CurveEncoding encoding);

    // Time range, offsets and options copied into the built constant (its
    // clip, index array, deltas and measured references are ignored).
    ClipMuscleConstant& Settings() { return m_Settings; }

    // Curves streamed first, then dense, then constant; within each the slot
    // curves in slot order, then the generic curves in the order added. The
    // binding names every curve (slot curves by their generic binding name).
    // Goes with DestroyClipMuscleConstant.
    ClipMuscleConstant* Build(memory::Allocator& allocator) const;

private:
    struct Curve
    {
        AnimationCurve curve;
        CurveEncoding encoding;
        int32_t slot; // -1 for a generic curve
        uint32_t id;
    };
    static AnimationCurve ConstantCurve(float value);

    ClipMuscleConstant m_Settings;
    float m_DenseSampleRate;
    std::vector<Curve> m_Curves;
};
} // namespace builder
} // namespace vorlix
