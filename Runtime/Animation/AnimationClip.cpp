/*
 * Answers a clip's time range and length, fires its events, converts rotation curves to and from
 * their compressed form, and manages the lifetime of the muscle clip. That muscle clip lives in
 * m_Allocator, so its pointer, its size and the allocator are cleared together. AwakeAfterLoad
 * marks the cached range stale, GetRange recomputes it on the next request, and GetLength falls
 * back on it. Legacy animation hears of loading and destruction through one process-wide callback,
 * other users through the modify-motion message.
 */
#include "Runtime/Animation/AnimationClip.h"

#include "Runtime/Animation/Constants/ConstantTransfer.h"
#include "Runtime/Animation/Vorlix/Clip/ClipMuscle.h"

#include "Runtime/Meshes/CompressedAnimationCurve.h"

#include "Runtime/Serialization/FormerFieldNames.h"

#include "Runtime/Objects/MessageIdentifiers.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"

#include <algorithm>
#include <limits>

KELTO_IMPLEMENT_OBJECT(AnimationClip)

namespace
{
AnimationClip::ClipChangedCallback s_ClipChangedCallback = nullptr;

constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Starting inverted lets the first key replace both ends: keys at 0.5 and 2 turn (inf, -inf) into
// (0.5, 2). In m_CachedRange the same value means not computed yet.
const std::pair<float, float> kInvalidRange{kInfinity, -kInfinity};

template<class Curves>
void EncapsulateCurveRanges(const Curves& curves, std::pair<float, float>& range)
{
    for (const auto& curve : curves)
    {
        const std::pair<float, float> keys = curve.curve.GetRange();
        range.first = std::min(range.first, keys.first);
        range.second = std::max(range.second, keys.second);
    }
}

QuaternionCurveRecord ToRecord(const QuaternionCurve& curve)
{
    QuaternionCurveRecord record;
    record.path = curve.path;
    record.preInfinity = curve.curve.GetPreInfinity();
    record.postInfinity = curve.curve.GetPostInfinity();
    record.keys.resize(size_t(curve.curve.GetKeyCount()));
    for (int i = 0; i < curve.curve.GetKeyCount(); ++i)
    {
        const KeyframeQuaternion& key = curve.curve.GetKey(i);
        record.keys[size_t(i)] = QuaternionKeyframe{key.time, key.value, key.inSlope, key.outSlope};
    }
    return record;
}

void FromRecord(const QuaternionCurveRecord& record, QuaternionCurve& curve)
{
    curve.path = record.path;
    std::vector<KeyframeQuaternion> keys;
    keys.reserve(record.keys.size());
    for (const QuaternionKeyframe& key : record.keys)
        keys.emplace_back(key.time, key.value, key.inSlope, key.outSlope);
    curve.curve.Assign(keys.data(), keys.data() + keys.size());
    curve.curve.SetPreInfinity(record.preInfinity);
    curve.curve.SetPostInfinity(record.postInfinity);
}
} // namespace

AnimationClip::AnimationClip(MemLabel label, ObjectCreationMode mode) : Motion(label, mode) {}

AnimationClip::~AnimationClip()
{
    // The null clip tells the listener that this one is going away; the state list it receives is
    // a member and still alive at this point.
    if (s_ClipChangedCallback != nullptr)
        s_ClipChangedCallback(nullptr, m_AnimationStates);
    // The users are told with the muscle clip and the bindings already gone,
    // so none of them picks up what is about to be freed. The curves, events
    // and state links go with their members.
    DropMuscleClip();
    m_ClipBindingConstant.genericBindings.ClearAndFree();
    m_ClipBindingConstant.pptrCurveMapping.ClearAndFree();
    NotifyUsers(kOnDidModifyMotion);
}

void AnimationClip::InitializeClass()
{
    RegisterRenamedField("AnimationClip", "m_UseCompression", "m_Compressed");
    RegisterRenamedField("AnimationClip", "m_MuscleClipInfo", "m_AnimationClipSettings");
}

void AnimationClip::SetClipChangedCallback(ClipChangedCallback callback) { s_ClipChangedCallback = callback; }

void AnimationClip::AwakeAfterLoad(AwakeMode mode)
{
    Super::AwakeAfterLoad(mode);
    NotifyUsers(kOnDidModifyMotion);
    // The only place that discards the cached range, so curves or events edited after a GetRange
    // call do not show in it until the next awake.
    m_CachedRange = kInvalidRange;
    if (s_ClipChangedCallback != nullptr)
        s_ClipChangedCallback(this, m_AnimationStates);
}

void AnimationClip::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_AnimationType >= kLegacy && m_AnimationType <= kHumanoid)
        return;
    DropMuscleClip();
    m_ClipBindingConstant.genericBindings.ClearAndFree();
    m_ClipBindingConstant.pptrCurveMapping.ClearAndFree();
    m_AnimationType = kLegacy;
}

void AnimationClip::DropMuscleClip()
{
    // Resetting the allocator frees the memory behind this pointer, so the two must always go
    // together.
    m_MuscleClip = nullptr;
    m_MuscleClipSize = 0;
    m_Allocator.Reset();
}

std::pair<float, float> AnimationClip::GetRange()
{
    if (m_CachedRange != kInvalidRange)
        return m_CachedRange;
    std::pair<float, float> range = kInvalidRange;
    EncapsulateCurveRanges(m_RotationCurves, range);
    EncapsulateCurveRanges(m_PositionCurves, range);
    EncapsulateCurveRanges(m_ScaleCurves, range);
    EncapsulateCurveRanges(m_FloatCurves, range);
    for (const PPtrCurve& curve : m_PPtrCurves)
    {
        if (curve.curve.empty())
            continue;
        // The last key holds for one frame.
        range.first = std::min(range.first, curve.curve.front().time);
        // With a last key at 2 seconds and 60 samples per second, the range stops at about 2.017.
        range.second = std::max(range.second, curve.curve.back().time + 1.0f / m_SampleRate);
    }
    if (!m_Events.empty())
    {
        // Relies on the events being in time order, so first and last bound them all; an event at
        // 1.5 extends curves that end at 1.
        range.first = std::min(range.first, m_Events.front().time);
        range.second = std::max(range.second, m_Events.back().time);
    }
    if (range == kInvalidRange)
        range = {0.0f, 1.0f};
    m_CachedRange = range;
    return range;
}

float AnimationClip::GetLength()
{
    // For times running from 1 to 3 this path gives 2, while the legacy path gives 3. Only the
    // pointer is tested, so a stored size of 0 does not matter here as it does in GetMuscleClip.
    if (m_AnimationType != kLegacy && m_MuscleClip != nullptr)
        return m_MuscleClip->m_StopTime - m_MuscleClip->m_StartTime;
    return GetRange().second;
}

// With events at 0, 0.5 and 1, going from 0 to 0.5 fires the first two, from 0.5 to 1 the last,
// and wrapping from 0.8 to 0.2 fires 1, then 0. A wrap that lands exactly on 0 leaves the event at
// 0 to the next forward call, which starts there.
void AnimationClip::FireAnimationEvents(Object& target, float from, float to)
{
    if (from == to || m_Events.empty())
        return;
    if (from < to)
    {
        // The loop below excludes its start time, so without this an event at 0 would be skipped
        // when playback begins at 0.
        if (from == 0.0f && m_Events.front().time == 0.0f)
            FireAnimationEvent(m_Events.front(), nullptr, target);
        for (size_t i = 0; i < m_Events.size(); ++i)
            if (m_Events[i].time > from && m_Events[i].time <= to)
                FireAnimationEvent(m_Events[i], nullptr, target);
        return;
    }
    for (size_t i = 0; i < m_Events.size(); ++i)
        if (m_Events[i].time > from)
            FireAnimationEvent(m_Events[i], nullptr, target);
    for (size_t i = 0; i < m_Events.size(); ++i)
        if (m_Events[i].time < to)
            FireAnimationEvent(m_Events[i], nullptr, target);
}

const vorlix::ClipMuscleConstant* AnimationClip::GetMuscleClip() const
{
    return m_MuscleClipSize != 0 ? m_MuscleClip : nullptr;
}

bool AnimationClip::IsAnimatorMotion() const { return m_AnimationType == kGeneric || m_AnimationType == kHumanoid; }

void AnimationClip::CompressRotationCurves(std::vector<CompressedAnimationCurve>& compressed)
{
    compressed.resize(m_RotationCurves.size());
    bool reported = false;
    for (size_t i = 0; i < m_RotationCurves.size(); ++i)
    {
        const QuaternionCurve& curve = m_RotationCurves[i];
        compressed[i].Compress(ToRecord(curve));
        // The key count is checked first because an empty curve has no key 0. A start at -0.000005
        // passes as rounding, one at -0.001 is logged; the curve is compressed either way.
        if (!reported && curve.curve.GetKeyCount() > 0 && curve.curve.GetKey(0).time < -0.00001f)
        {
            LogWithMode(FormatString("Animation Clip %s contains negative time keys. This may cause your animation to "
                                     "look wrong, as negative time keys are not supported in compressed animation clips!",
                                     GetName()),
                        kModeLog, GetInstanceID(), __LINE__);
            reported = true;
        }
    }
}

// Replaces the whole rotation list, one curve per compressed entry in the same order, so index i
// matches on both sides.
void AnimationClip::DecompressRotationCurves(const std::vector<CompressedAnimationCurve>& compressed)
{
    m_RotationCurves.resize(compressed.size());
    for (size_t i = 0; i < compressed.size(); ++i)
    {
        QuaternionCurveRecord record;
        compressed[i].Decompress(record);
        FromRecord(record, m_RotationCurves[i]);
    }
}

vorlix::ClipMuscleConstant* AnimationClip::MakeMuscleClip(size_t reservation)
{
    m_Allocator.Reserve(reservation);
    // May yield null, which the transfer handles by reading into a temporary. m_MuscleClipSize is
    // left untouched, so GetMuscleClip keeps returning null while that size is 0.
    m_MuscleClip = ConstantTransfer::NewRecord<vorlix::ClipMuscleConstant>(&m_Allocator, 16);
    return m_MuscleClip;
}
