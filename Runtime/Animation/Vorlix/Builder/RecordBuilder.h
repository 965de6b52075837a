#pragma once
// Builds runtime records from plain descriptions, through a caller's
// allocator: skeletons, poses, value constants and clips. For the runtime's
// tests and for the data builder's writers of the animation assets; the
// player never links it. Records come back as their creators make them and
// go with the matching destroyers (DestroySkeleton, DestroySkeletonPose,
// DestroyValueArrayConstant, DestroyClip).

#include "Runtime/Animation/Vorlix/Clip/Clip.h"
#include "Runtime/Animation/Vorlix/Skeleton/Skeleton.h"
#include "Runtime/Animation/Vorlix/Values/ValueArray.h"

#include "Runtime/Core/Math/AnimationCurve.h"

#include <span>
#include <string_view>
#include <vector>

namespace vorlix
{
namespace builder
{
struct NodeDesc
{
    int32_t parent; // −1 for the root
    uint32_t id; // name ID (NameID of the node's path)
    int32_t axes = -1; // index into the axes given to BuildSkeleton
};

// A skeleton of the given nodes and axes, as given (BuildSkeleton does not
// check them: ValidateSkeleton does).
Skeleton* BuildSkeleton(std::span<const NodeDesc> nodes, std::span<const Axes> axes, memory::Allocator& allocator);
SkeletonPose* BuildSkeletonPose(std::span<const xform> transforms, memory::Allocator& allocator);

struct ValueDesc
{
    uint32_t id;
    ValueType type;
    uint32_t typeID = 0;
};

// One entry per value, in order; "m_Index" counts per slot (bools and
// triggers share one), so the constant sizes its value arrays exactly.
ValueArrayConstant* BuildValueArrayConstant(std::span<const ValueDesc> values, memory::Allocator& allocator);

// One key of a streamed curve: from time on, a·x³ + b·x² + c·x + d with
// x = sample time − time.
struct CubicKey
{
    float time;
    float a, b, c, d;
};

// Collects a clip's curves, then builds it. Streamed curves come first in
// the clip, then dense, then constant ones, each in the order added.
class ClipBuilder
{
public:
    // Keys in ascending time; returns the curve's index in the clip.
    uint32_t AddStreamedCurve(std::vector<CubicKey> keys);
    // The curve's Hermite segments as cubic keys (Core's segment polynomial),
    // the last key holding its value. Before the first key a streamed curve
    // reads 0.
    uint32_t AddStreamedCurve(const AnimationCurve& curve);

    // The dense frames (before any dense curve is added).
    void SetDenseFrames(int32_t frameCount, float sampleRate, float beginTime);
    // frameCount samples; returns the curve's index in the clip.
    uint32_t AddDenseCurve(std::vector<float> samples);
    uint32_t AddConstantCurve(float value);

    // What the curves animate (optional).
    void SetBinding(std::vector<ValueDesc> binding) { m_Binding = std::move(binding); }

    // The stream words of the streamed curves: frames in ascending time, keys
    // of one time in one frame in curve order, closed by a frame at +∞.
    std::vector<uint32_t> EncodeStream() const;
    Clip* Build(memory::Allocator& allocator) const;

    uint32_t StreamedCount() const { return uint32_t(m_Streamed.size()); }
    uint32_t DenseCount() const { return uint32_t(m_Dense.size()); }
    uint32_t ConstantCount() const { return uint32_t(m_Constants.size()); }

private:
    std::vector<std::vector<CubicKey>> m_Streamed;
    std::vector<std::vector<float>> m_Dense;
    std::vector<float> m_Constants;
    std::vector<ValueDesc> m_Binding;
    int32_t m_FrameCount = 0;
    float m_SampleRate = 0.0f;
    float m_BeginTime = 0.0f;
};
} // namespace builder
} // namespace vorlix
