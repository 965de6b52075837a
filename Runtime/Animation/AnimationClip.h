#pragma once
// AnimationClip (class 74): one animation. For the legacy Animation
// component it carries keyframe curves sampled directly (rotation,
// position, scale, float and object-reference curves, each addressed by a
// transform path); for the Animator it carries a prebuilt muscle clip of the
// animation runtime and the generic bindings of its curves. Both kinds carry
// a sample rate, a wrap mode, local bounds and time-ordered events.
//
// The clip evaluates nothing: it answers its range and length, fires its
// events between two times, owns its muscle clip (inside its own chained
// allocator, freed all at once) and tells its users when it was loaded or
// destroyed.
//
// Stream form (version 4, a file format), in order: "m_Name";
// "m_AnimationType" int; "m_Compressed", "m_UseHighQualityCurve" bools,
// align; "m_RotationCurves"; "m_CompressedRotationCurves" (exactly one of the
// two is filled, as "m_Compressed" says; files only); "m_PositionCurves";
// "m_ScaleCurves"; "m_FloatCurves"; "m_PPtrCurves"; "m_SampleRate" float;
// "m_WrapMode" int; "m_Bounds"; "m_MuscleClipSize" uint; "m_MuscleClip"
// (always present); "m_ClipBindingConstant"; "m_Events". Data stored under
// "m_UseCompression" loads into "m_Compressed".
//
// Reading is hardened against bad files and downloaded bundles: every count
// is bounded by the bytes left, the muscle clip's reservation by them too,
// and a muscle clip that is cut short or refused by the runtime's checks is
// dropped with a logged error (the clip then holds none).
//
// Main thread (loading may run the read on the loading thread; nothing else
// touches the clip meanwhile).

#include "Runtime/Animation/AnimationClipCurves.h"
#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/Animation/Memory/ChainedAllocator.h"
#include "Runtime/Animation/Motion.h"

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Memory/StlAllocator.h"
#include "Runtime/Core/Utilities/IntrusiveList.h"

#include <cstdint>
#include <utility>
#include <vector>

class AnimationState;
class CompressedAnimationCurve;

namespace vorlix
{
struct ClipMuscleConstant;
}

class AnimationClip : public Motion
{
    KELTO_DECLARE_OBJECT(AnimationClip, Motion)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    template<class T>
    using List = std::vector<T, StlAllocator<T, kMemAnimation>>;
    using StateList = IntrusiveList<AnimationState>;
    // (clip or null when it goes, the clip's state list).
    using ClipChangedCallback = void (*)(AnimationClip* clip, StateList& states);

    enum AnimationType : int32_t
    {
        kLegacy = 1,
        kGeneric = 2,
        kHumanoid = 3,
    };

    AnimationClip(MemLabel label, ObjectCreationMode mode);
    ~AnimationClip() override;

    static void InitializeClass();
    // The process-wide callback of the legacy animation (null removes it).
    static void SetClipChangedCallback(ClipChangedCallback callback);

    // Tells the users ("OnDidModifyMotion"), invalidates the range and calls
    // the clip-changed callback.
    void AwakeAfterLoad(AwakeMode mode) override;
    // A type outside 1..3 becomes legacy: the muscle clip, its allocator and
    // the generic bindings are dropped.
    void CheckConsistency() override;

    // (start, stop) in seconds, computed once and cached; (0, 1) for a clip
    // without keys or events; (0, 0) before the first AwakeAfterLoad.
    std::pair<float, float> GetRange();
    // An animator clip with a muscle clip: its stop minus start time; else
    // the stop of GetRange (the end time, not the span).
    float GetLength();
    bool HasEvents() const { return !m_Events.empty(); }
    // Fires the events crossed between two clip times on target, in stored
    // order: forward (from < to) those in (from, to], plus one at exactly 0
    // when from is exactly 0; wrapped (to < from) those after from, then
    // those before to; nothing when from equals to.
    void FireAnimationEvents(Object& target, float from, float to);
    // Null without a muscle clip or when "m_MuscleClipSize" is 0.
    const vorlix::ClipMuscleConstant* GetMuscleClip() const;
    virtual bool IsAnimatorMotion() const;

    // Rotation curves in their file form: one compressed curve per rotation
    // curve (paths and infinity modes carried). Compressing logs once per
    // call when a curve starts below −0.00001 seconds.
    void CompressRotationCurves(std::vector<CompressedAnimationCurve>& compressed);
    void DecompressRotationCurves(const std::vector<CompressedAnimationCurve>& compressed);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Fields (the legacy and binding code walk the lists directly).
    int32_t GetAnimationType() const { return m_AnimationType; }
    void SetAnimationType(int32_t type) { m_AnimationType = type; }
    bool GetCompressed() const { return m_Compressed; }
    void SetCompressed(bool compressed) { m_Compressed = compressed; }
    bool GetUseHighQualityCurve() const { return m_UseHighQualityCurve; }
    float GetSampleRate() const { return m_SampleRate; }
    void SetSampleRate(float rate) { m_SampleRate = rate; }
    int32_t GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int32_t mode) { m_WrapMode = mode; }
    const AABB& GetBounds() const { return m_Bounds; }
    void SetBounds(const AABB& bounds) { m_Bounds = bounds; }
    uint32_t GetMuscleClipSize() const { return m_MuscleClipSize; }
    void SetMuscleClipSize(uint32_t size) { m_MuscleClipSize = size; }
    // The muscle clip itself, also when "m_MuscleClipSize" is 0 (null when none).
    vorlix::ClipMuscleConstant* GetMuscleClipRecord() const { return m_MuscleClip; }
    vorlix::memory::ChainedAllocator& GetAllocator() { return m_Allocator; }

    List<QuaternionCurve>& GetRotationCurves() { return m_RotationCurves; }
    List<Vector3Curve>& GetPositionCurves() { return m_PositionCurves; }
    List<Vector3Curve>& GetScaleCurves() { return m_ScaleCurves; }
    List<FloatCurve>& GetFloatCurves() { return m_FloatCurves; }
    List<PPtrCurve>& GetPPtrCurves() { return m_PPtrCurves; }
    List<AnimationEvent>& GetEvents() { return m_Events; }
    AnimationClipBindingConstant& GetBindingConstant() { return m_ClipBindingConstant; }
    // Legacy states link their node here while they play the clip.
    StateList& GetStateList() { return m_AnimationStates; }

private:
    template<class TransferFunction>
    void TransferRotationCurves(TransferFunction& transfer);
    template<class TransferFunction>
    void TransferMuscleClip(TransferFunction& transfer);
    // The muscle clip, made with its defaults after reserving reservation
    // bytes; null when the allocator fails.
    vorlix::ClipMuscleConstant* MakeMuscleClip(size_t reservation);
    // Muscle clip pointer and size cleared, allocator reset.
    void DropMuscleClip();

    int32_t m_AnimationType = kLegacy;
    bool m_Compressed = false;
    bool m_UseHighQualityCurve = true;
    List<QuaternionCurve> m_RotationCurves;
    List<Vector3Curve> m_PositionCurves;
    List<Vector3Curve> m_ScaleCurves;
    List<FloatCurve> m_FloatCurves;
    List<PPtrCurve> m_PPtrCurves;
    float m_SampleRate = 60.0f;
    int32_t m_WrapMode = 0;
    AABB m_Bounds{Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)};
    uint32_t m_MuscleClipSize = 0;
    vorlix::ClipMuscleConstant* m_MuscleClip = nullptr;
    AnimationClipBindingConstant m_ClipBindingConstant;
    List<AnimationEvent> m_Events;

    std::pair<float, float> m_CachedRange{0.0f, 0.0f};
    vorlix::memory::ChainedAllocator m_Allocator{vorlix::memory::ChainedAllocator::kDefaultBlockSize};
    StateList m_AnimationStates;
};
