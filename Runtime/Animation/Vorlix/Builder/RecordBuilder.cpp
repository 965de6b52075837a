/*
 * Builds skeletons, poses, value tables and clips as allocated records from plain input. The clip
 * part works in two stages: ClipBuilder gathers streamed, dense and constant curves in separate
 * lists, then Build merges the streamed keys into one word stream, interleaves the dense samples
 * by frame and copies the constants. A clip's curve index counts through the three lists in that
 * order. Build leaves the builder unchanged, so it can be called again.
 */
#include "Runtime/Animation/Vorlix/Builder/RecordBuilder.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace vorlix
{
namespace builder
{
namespace
{
uint32_t FloatWord(float value)
{
    uint32_t word;
    std::memcpy(&word, &value, sizeof word);
    return word;
}

uint32_t SlotOf(ValueType type) { return type == ValueType::Trigger ? uint32_t(ValueType::Bool) : uint32_t(type); }
} // namespace

Skeleton* BuildSkeleton(std::span<const NodeDesc> nodes, std::span<const Axes> axes, memory::Allocator& allocator)
{
    // The counts passed here size the node, ID and axes arrays that are filled below.
    Skeleton* skeleton = CreateSkeleton(uint32_t(nodes.size()), uint32_t(axes.size()), allocator);
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        skeleton->m_Node[i].m_ParentId = nodes[i].parent;
        skeleton->m_Node[i].m_AxesId = nodes[i].axes;
        skeleton->m_ID[i] = nodes[i].id;
    }
    std::copy(axes.begin(), axes.end(), skeleton->m_AxesArray.Get());
    return skeleton;
}

SkeletonPose* BuildSkeletonPose(std::span<const xform> transforms, memory::Allocator& allocator)
{
    SkeletonPose* pose = memory::Construct<SkeletonPose>(allocator, 16);
    pose->m_Count = uint32_t(transforms.size());
    xform* x = memory::ConstructArray<xform>(allocator, transforms.size(), 16);
    std::copy(transforms.begin(), transforms.end(), x);
    pose->m_X = x;
    return pose;
}

ValueArrayConstant* BuildValueArrayConstant(std::span<const ValueDesc> values, memory::Allocator& allocator)
{
    ValueArrayConstant* constant =
        CreateValueArrayConstant(uint32_t(ValueType::Last), uint32_t(values.size()), allocator);
    uint32_t next[11] = {};
    for (size_t i = 0; i < values.size(); ++i)
    {
        ValueConstant& entry = constant->m_ValueArray[i];
        entry.m_ID = values[i].id;
        entry.m_TypeID = values[i].typeID;
        entry.m_Type = uint32_t(values[i].type);
        const uint32_t slot = SlotOf(values[i].type);
        // Types Float, Bool, Trigger, Float get indices 0, 0, 1, 1. A type that is not stored gets
        // 0 and advances no counter, and the bound check comes before next is accessed.
        entry.m_Index = IsStoredValueType(entry.m_Type) && slot < 11 ? next[slot]++ : 0;
    }
    return constant;
}

uint32_t ClipBuilder::AddStreamedCurve(std::vector<CubicKey> keys)
{
    m_Streamed.push_back(std::move(keys));
    return uint32_t(m_Streamed.size() - 1);
}

uint32_t ClipBuilder::AddStreamedCurve(const AnimationCurve& curve)
{
    std::vector<CubicKey> keys;
    const int count = curve.GetKeyCount();
    // Each pair of neighbouring keys gives one cubic, so three curve keys give two segments plus
    // the holding key added below.
    for (int i = 0; i + 1 < count; ++i)
    {
        AnimationCurve::Cache segment;
        curve.CalculateCacheData(segment, i, i + 1, 0.0f);
        keys.push_back({curve.GetKey(i).time, segment.coeff[0], segment.coeff[1], segment.coeff[2], segment.coeff[3]});
    }
    // With a, b and c at zero the polynomial stays at d. A curve with one key becomes just this
    // key, and a curve without keys adds an empty list.
    if (count > 0)
        keys.push_back({curve.GetKey(count - 1).time, 0.0f, 0.0f, 0.0f, curve.GetKey(count - 1).value});
    return AddStreamedCurve(std::move(keys));
}

void ClipBuilder::SetDenseFrames(int32_t frameCount, float sampleRate, float beginTime)
{
    m_FrameCount = frameCount;
    m_SampleRate = sampleRate;
    m_BeginTime = beginTime;
}

uint32_t ClipBuilder::AddDenseCurve(std::vector<float> samples)
{
    // Every dense curve must have exactly one sample per frame, because Build reads them all by
    // frame number. With 4 frames, {1, 2} becomes {1, 2, 2, 2}; extra samples are cut and an empty
    // input becomes zeros.
    samples.resize(size_t(std::max(m_FrameCount, 0)), samples.empty() ? 0.0f : samples.back());
    m_Dense.push_back(std::move(samples));
    // The index counts the streamed curves present now, so it holds only if no streamed curve is
    // added later. The third dense curve after two streamed ones gets 2 + 2 = 4.
    return StreamedCount() + uint32_t(m_Dense.size() - 1);
}

uint32_t ClipBuilder::AddConstantCurve(float value)
{
    m_Constants.push_back(value);
    // Likewise valid only once all streamed and dense curves have been added.
    return StreamedCount() + DenseCount() + uint32_t(m_Constants.size() - 1);
}

std::vector<uint32_t> ClipBuilder::EncodeStream() const
{
    struct Entry
    {
        uint32_t curve;
        CubicKey key;
    };
    std::vector<Entry> entries;
    for (uint32_t curve = 0; curve < m_Streamed.size(); ++curve)
        for (const CubicKey& key : m_Streamed[curve])
            entries.push_back({curve, key});
    // Ordering by time and then by curve puts the keys of one frame next to each other for the
    // grouping below.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& l, const Entry& r) {
        return l.key.time < r.key.time || (l.key.time == r.key.time && l.curve < r.curve);
    });

    std::vector<uint32_t> words;
    for (size_t i = 0; i < entries.size();)
    {
        const float time = entries[i].key.time;
        size_t end = i;
        while (end < entries.size() && entries[end].key.time == time)
            ++end;
        // A frame is its time, its key count, then five words per key. Curves 0 and 1 with keys at
        // time 0, and curve 0 with another at time 1, take 12 + 7 words, plus 2 for the closing
        // frame.
        words.push_back(FloatWord(time));
        words.push_back(uint32_t(end - i));
        for (; i < end; ++i)
        {
            const CubicKey& key = entries[i].key;
            words.insert(words.end(), {entries[i].curve, FloatWord(key.a), FloatWord(key.b), FloatWord(key.c),
                                       FloatWord(key.d)});
        }
    }
    // The closing frame is written even if the streamed curves have no keys; without streamed
    // curves the stream stays empty.
    if (!m_Streamed.empty())
    {
        words.push_back(FloatWord(std::numeric_limits<float>::infinity()));
        words.push_back(0);
    }
    return words;
}

Clip* ClipBuilder::Build(memory::Allocator& allocator) const
{
    const std::vector<uint32_t> stream = EncodeStream();
    // Without dense curves the clip stores no frames, whatever SetDenseFrames was given.
    const int32_t frames = m_Dense.empty() ? 0 : m_FrameCount;
    Clip* clip = CreateClip(uint32_t(stream.size()), StreamedCount(), frames, DenseCount(), ConstantCount(), allocator);
    std::copy(stream.begin(), stream.end(), clip->m_StreamedClip.data.Get());
    DenseClip& dense = clip->m_DenseClip;
    dense.m_SampleRate = m_SampleRate;
    dense.m_BeginTime = m_BeginTime;
    // Samples of one frame lie together: with 3 dense curves, frame 2 of curve 1 is at 2 · 3 + 1 =
    // 7. The frame count must not have grown since the curves were added, or this would read past
    // their samples.
    for (int32_t frame = 0; frame < frames; ++frame)
        for (uint32_t curve = 0; curve < DenseCount(); ++curve)
            dense.m_SampleArray[size_t(frame) * DenseCount() + curve] = m_Dense[curve][size_t(frame)];
    std::copy(m_Constants.begin(), m_Constants.end(), clip->m_ConstantClip.data.Get());
    if (!m_Binding.empty())
        clip->m_Binding = BuildValueArrayConstant(m_Binding, allocator);
    return clip;
}
} // namespace builder
} // namespace vorlix
