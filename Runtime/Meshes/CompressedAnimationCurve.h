#pragma once
// CompressedAnimationCurve: the stored form of one rotation curve of an
// animation clip - key times as 1/100-second integer deltas, values as packed
// quaternions and slopes as 6-bit floats (out-slopes only when some differ
// from the in-slopes). Times are truncated to hundredths; a curve whose first
// key is below 0 comes back starting at 0.
//
// The curve type belongs to the animation code; this record relies only on
// its path, its keys (time, value, in-slope, out-slope), a resize of the keys
// and the two infinity setters, as QuaternionCurveRecord shows.

#include "Runtime/Meshes/PackedBitVector.h"

#include "Runtime/Core/Math/Quaternionf.h"

#include <cstdint>
#include <string>
#include <vector>

struct QuaternionKeyframe
{
    float time = 0;
    Quaternionf value = Quaternionf(0, 0, 0, 1);
    Quaternionf inSlope = Quaternionf(0, 0, 0, 0);
    Quaternionf outSlope = Quaternionf(0, 0, 0, 0);
};

// A rotation curve as the animation code keeps it: a path and keyframes.
struct QuaternionCurveRecord
{
    std::string path;
    std::vector<QuaternionKeyframe> keys;
    int32_t preInfinity = 2;
    int32_t postInfinity = 2;

    void SetPreInfinity(int32_t mode) { preInfinity = mode; }
    void SetPostInfinity(int32_t mode) { postInfinity = mode; }
};

class CompressedAnimationCurve
{
public:
    void Compress(const QuaternionCurveRecord& curve);
    // Keys come from the times' count; values and slopes fill as many keys
    // as they hold.
    void Decompress(QuaternionCurveRecord& curve) const;

    std::string m_Path;
    PackedBitVectorInt m_Times;
    PackedBitVectorQuat m_Values;
    PackedBitVectorFloat m_Slopes;
    int32_t m_PreInfinity = 0;
    int32_t m_PostInfinity = 0;

    static constexpr const char* kTypeName = "CompressedAnimationCurve";
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
