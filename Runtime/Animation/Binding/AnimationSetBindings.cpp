/*
 * Merges the bindings of all clips of a controller into one shared set of values and records, per
 * clip, which curve feeds each value. CreateAnimationSetBindings first collects the usable clips,
 * then merges their bindings in an ordered map, numbers the values by kind, and from that
 * numbering fills the curve maps, the value layout, the layer masks and the parameter map. These
 * steps must keep that order, because every later table relies on the same numbering. Transform
 * values that hold the same constant in every clip that binds them are split off behind the
 * animated ones. DestroyAnimationSetBindings releases the result through the same allocator.
 */
#include "Runtime/Animation/Binding/AnimationSetBindings.h"

#include "Runtime/Animation/AnimationClip.h"

#include "Runtime/Animation/Vorlix/Clip/Clip.h"
#include "Runtime/Animation/Vorlix/Clip/ClipMuscle.h"
#include "Runtime/Animation/Vorlix/Controller/Controller.h"
#include "Runtime/Animation/Vorlix/Controller/ControllerClipSet.h"
#include "Runtime/Animation/Vorlix/Values/GraphValueNames.h"
#include "Runtime/Animation/Vorlix/Values/ValueArray.h"

#include "Runtime/Objects/ClassIDs.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace
{
using vorlix::ValueType;

constexpr uint8_t kAnimatorBindingType = 8; // on class 95: no value of its own

// A binding moves from kNotSeen to kConstant or kAnimated, and from kConstant to kAnimated, never
// back. After the merge no map entry is left at kNotSeen, since each path through MergeBinding
// that starts there sets a state.
enum BindingState : uint8_t
{
    kNotSeen = 0,
    kConstant = 2,
    kAnimated = 3,
};

// The numbers index the counts and maps arrays, which are sized kKindNone + 1. For transforms they
// are also stored as the type of a value constant and read back as ValueType, so 6, 7 and 8 have
// to agree with Position, Quaternion and Scale there.
enum ValueKind : uint32_t
{
    kKindFloat = 1,
    kKindInt = 3,
    kKindPosition = 6,
    kKindRotation = 7,
    kKindScale = 8,
    kKindNone = 10,
};

bool IsTransformBinding(const GenericBinding& binding) { return binding.classID == ClassID::Transform; }

// Transforms first (class 4 counts as −1), ordered by attribute then path;
// the rest by class, reference flag, custom type, path, script, attribute.
struct SetBindingOrder
{
    // Two bindings that compare equal share one map entry and so one value. For transforms only
    // attribute and path count; their custom type, script and reference flag are ignored.
    bool operator()(const GenericBinding& a, const GenericBinding& b) const
    {
        const int32_t classA = IsTransformBinding(a) ? -1 : int32_t(a.classID);
        const int32_t classB = IsTransformBinding(b) ? -1 : int32_t(b.classID);
        if (classA == -1 && classB == -1)
        {
            if (a.attribute != b.attribute)
                return a.attribute < b.attribute;
            return a.path < b.path;
        }
        if (classA != classB)
            return classA < classB;
        if (a.isPPtrCurve != b.isPPtrCurve)
            return a.isPPtrCurve < b.isPPtrCurve;
        if (a.customType != b.customType)
            return a.customType < b.customType;
        if (a.path != b.path)
            return a.path < b.path;
        if (a.script.GetInstanceID() != b.script.GetInstanceID())
            return a.script.GetInstanceID() < b.script.GetInstanceID();
        return a.attribute < b.attribute;
    }
};

// The merged record of one binding across all clips. The index counts within its kind and stays −1
// for kKindNone.
struct SetBindingInfo
{
    uint32_t kind = kKindFloat;
    int32_t index = -1;
    uint32_t curveCount = 1;
    uint8_t state = kNotSeen;
    // Room for the largest case, a rotation's four floats; positions and scales use the first
    // three. Filled from the first clip that holds the binding as a constant.
    float constants[4] = {};
};

using SetBindingMap = std::map<GenericBinding, SetBindingInfo, SetBindingOrder>;

// Joins a clip's slot in the set with its source data for the later passes. It owns nothing, so
// the clip has to stay loaded while the set is built.
struct MergedClip
{
    vorlix::ClipSetEntry* entry;
    const vorlix::ClipMuscleConstant* muscle;
    const DynamicArray<GenericBinding>* bindings;
};

// Must agree with GetBindingCurveCount on transforms: attributes 1 and 3 take three curves,
// attribute 2 takes four. A transform binding with another attribute falls through and becomes a
// reference or float value.
uint32_t KindOf(const GenericBinding& binding)
{
    if (IsTransformBinding(binding))
    {
        if (binding.attribute == 3)
            return kKindScale;
        if (binding.attribute == 2)
            return kKindRotation;
        if (binding.attribute == 1)
            return kKindPosition;
    }
    if (binding.isPPtrCurve != 0)
        return kKindInt;
    // Such a binding gets no value slot, but its curve still counts when the curve positions of
    // the following bindings are worked out.
    if (binding.classID == ClassID::Animator && binding.customType == kAnimatorBindingType)
        return kKindNone;
    return kKindFloat;
}

// The state a clip gives a binding whose curves start at curve.
void MergeBinding(SetBindingInfo& info, const GenericBinding& binding, const vorlix::Clip& clip, uint32_t curve)
{
    // A clip numbers its curves streamed first, then dense, then constant. Anything that starts
    // below this sum varies over time; bindings that are not transforms count as animated even
    // when their curve is constant.
    const uint32_t animatedCurves = clip.m_StreamedClip.curveCount + clip.m_DenseClip.m_CurveCount;
    if (curve < animatedCurves || !IsTransformBinding(binding))
    {
        info.state = kAnimated;
        return;
    }
    // With 10 streamed and 4 dense curves, a binding that starts at curve 17 reads its constants
    // from position 3.
    const uint32_t position = curve - animatedCurves;
    const float* data = clip.m_ConstantClip.data.Get();
    // Curves past the clip's constants cannot be compared: keep them animated.
    if (data == nullptr || uint64_t(position) + info.curveCount > clip.m_ConstantClip.curveCount)
    {
        info.state = kAnimated;
        return;
    }
    const size_t bytes = info.curveCount * sizeof(float);
    if (info.state == kNotSeen)
    {
        // The first constant seen becomes the reference that later clips are compared with.
        std::memcpy(info.constants, data + position, bytes);
        info.state = kConstant;
    }
    else if (info.state == kConstant && std::memcmp(info.constants, data + position, bytes) != 0)
    {
        // The comparison is bitwise, so 0.0 and −0.0 count as different and make the binding
        // animated. That costs a little work at run time but never loses a value. An entry that is
        // already animated matches neither branch and stays so.
        info.state = kAnimated;
    }
}

// The copy belongs to the allocator, so the temporary vectors can go out of scope when the build
// ends.
template<class T>
T* CopyToAllocator(const std::vector<T>& source, vorlix::memory::Allocator& allocator)
{
    T* copy = vorlix::memory::ConstructArray<T>(allocator, source.size());
    std::copy(source.begin(), source.end(), copy);
    return copy;
}

// Every slot starts as kNoCurve, so a value the clip does not bind is not mistaken for one fed by
// curve 0.
uint16_t* NewCurveMap(uint32_t count, vorlix::memory::Allocator& allocator)
{
    uint16_t* map = vorlix::memory::ConstructArray<uint16_t>(allocator, count, 2);
    std::fill(map, map + count, vorlix::kNoCurve);
    return map;
}
} // namespace

// Advances the running curve position through a clip's binding list, so the counts have to match
// the order and width in which the clip stores its curves.
uint32_t GetBindingCurveCount(const GenericBinding& binding)
{
    if (IsTransformBinding(binding))
    {
        if (binding.attribute == 2)
            return 4;
        if (binding.attribute == 1 || binding.attribute == 3)
            return 3;
    }
    return 1;
}

// Returns null without a controller. Otherwise the caller owns the result and passes it to
// DestroyAnimationSetBindings with the same allocator.
AnimationSetBindings* CreateAnimationSetBindings(const vorlix::ControllerConstant* controller,
                                                 const std::vector<int32_t>& clips,
                                                 vorlix::memory::Allocator& allocator)
{
    if (controller == nullptr)
        return nullptr;
    vorlix::ControllerClipSet* set = vorlix::CreateControllerClipSet(*controller, uint32_t(clips.size()), allocator);
    set->m_IntegerValueStride = sizeof(int32_t); // reference values pick instance IDs

    // Clips that take part: those with a muscle clip of at most 65,535 curves.
    std::vector<MergedClip> merged;
    // The slot in the set follows the position in clips, so a skipped clip leaves its entry as it
    // was created and does not shift the others.
    for (size_t i = 0; i < clips.size(); ++i)
    {
        AnimationClip* clip = PPtr<AnimationClip>(clips[i]).Dereference();
        const vorlix::ClipMuscleConstant* muscle = clip != nullptr ? clip->GetMuscleClip() : nullptr;
        if (muscle == nullptr || muscle->m_Clip.IsNull())
            continue;
        // Summed in 64 bits so that a huge binding list cannot wrap round and slip under the
        // limit.
        uint64_t curves = 0;
        for (const GenericBinding& binding : clip->GetBindingConstant().genericBindings)
            curves += GetBindingCurveCount(binding);
        // The bindings and the clip data may disagree on the number of curves. Taking the larger
        // keeps every position reached below within the 16 bits of the curve maps.
        curves = std::max<uint64_t>(curves, vorlix::GetClipCurveCount(*muscle->m_Clip.Get()));
        if (curves > kMaxSetClipCurves)
        {
            LogWithMode(FormatString("The animation clip '%s' has %llu curves, more than the %u an animator "
                                     "controller can address; it is played without bindings.",
                                     clip->GetName(), static_cast<unsigned long long>(curves), kMaxSetClipCurves),
                        kModeError, clip->GetInstanceID(), __LINE__);
            continue;
        }
        vorlix::ClipSetEntry& entry = set->m_Entries[i];
        entry.m_Clip = muscle;
        entry.m_ClipIndex = int32_t(i);
        const auto& references = clip->GetBindingConstant().pptrCurveMapping;
        // Points into the clip's own mapping without copying it, so the clip must outlive the set
        // and its mapping must not be reallocated. The size below is in bytes, four per instance
        // ID.
        entry.m_IntegerValueTable = references.empty() ? nullptr : reinterpret_cast<const uint8_t*>(references.data());
        entry.m_IntegerValueTableSize = uint32_t(references.size() * sizeof(int32_t));
        merged.push_back({&entry, muscle, &clip->GetBindingConstant().genericBindings});
    }

    // Merge every clip's bindings, noting which transform bindings stay constant.
    SetBindingMap map;
    for (const MergedClip& clip : merged)
    {
        // Bindings carry no curve number; it follows from the widths of those before them.
        // Position, rotation, float start at curves 0, 3 and 7.
        uint32_t curve = 0;
        for (const GenericBinding& binding : *clip.bindings)
        {
            // Inserts a fresh entry the first time a binding is met. The map is complete after
            // this loop, and the pointers to its nodes taken below stay valid because nothing is
            // added or removed later.
            SetBindingInfo& info = map[binding];
            info.curveCount = GetBindingCurveCount(binding);
            MergeBinding(info, binding, *clip.muscle->m_Clip.Get(), curve);
            curve += info.curveCount;
        }
    }

    // Animated bindings first, then constant ones, each in map order.
    std::vector<std::pair<const GenericBinding*, SetBindingInfo*>> ordered;
    for (uint8_t state : {kAnimated, kConstant})
        for (auto& [binding, info] : map)
            if (info.state == state)
                ordered.push_back({&binding, &info});

    uint32_t counts[kKindNone + 1] = {};
    std::vector<GenericBinding> floats, references;
    std::vector<TransformBinding> transforms;
    std::vector<float> constants;
    // Because animated bindings come first, this ends up as the length of the animated prefix of
    // transforms. The constant ones start there, in the same order as their floats in constants: a
    // constant position followed by a constant rotation gives 3 + 4 = 7 floats.
    size_t animatedTransforms = 0;
    for (auto& [binding, info] : ordered)
    {
        info->kind = KindOf(*binding);
        // Numbered separately per kind in the order of the list, so the index of a float or
        // reference is also its position in floats or references.
        info->index = info->kind == kKindNone ? -1 : int32_t(counts[info->kind]++);
        if (info->kind == kKindFloat)
            floats.push_back(*binding);
        else if (info->kind == kKindInt)
            references.push_back(*binding);
        else if (info->kind != kKindNone)
        {
            transforms.push_back({binding->path, binding->attribute});
            if (info->state == kAnimated)
                animatedTransforms = transforms.size();
            else
                constants.insert(constants.end(), info->constants, info->constants + info->curveCount);
        }
    }

    // Per clip: which curve feeds each value.
    for (const MergedClip& clip : merged)
    {
        vorlix::ClipSetEntry& entry = *clip.entry;
        entry.m_PositionIndices = NewCurveMap(counts[kKindPosition], allocator);
        entry.m_RotationIndices = NewCurveMap(counts[kKindRotation], allocator);
        entry.m_ScaleIndices = NewCurveMap(counts[kKindScale], allocator);
        entry.m_FloatIndices = NewCurveMap(counts[kKindFloat], allocator);
        entry.m_IntIndices = NewCurveMap(counts[kKindInt], allocator);
        // Indexed by ValueKind; kinds without a map stay null, which is why kKindNone is tested
        // before the write.
        uint16_t* maps[kKindNone + 1] = {};
        maps[kKindFloat] = entry.m_FloatIndices;
        maps[kKindInt] = entry.m_IntIndices;
        maps[kKindPosition] = entry.m_PositionIndices;
        maps[kKindRotation] = entry.m_RotationIndices;
        maps[kKindScale] = entry.m_ScaleIndices;
        const uint32_t clipCurves = vorlix::GetClipCurveCount(*clip.muscle->m_Clip.Get());
        uint32_t curve = 0;
        uint32_t animatedEnd = 0;
        for (const GenericBinding& binding : *clip.bindings)
        {
            // The lookup cannot miss, since the merge pass inserted every binding of every clip in
            // merged.
            const SetBindingInfo& info = map.find(binding)->second;
            // A binding whose curves the clip does not hold reads no curve.
            if (info.kind != kKindNone && curve + info.curveCount <= clipCurves)
                maps[info.kind][info.index] = uint16_t(curve);
            curve += info.curveCount;
            if (info.state == kAnimated)
                animatedEnd = curve;
        }
        // Curves after the last animated binding need no sampling, as their constants are kept in
        // the set. With an animated position and rotation followed by a constant scale this gives
        // 7 of 10 curves. The clip's own index array can still refer to a later curve, so slot 8
        // raises the count to 9; a slot of −1 changes nothing.
        int32_t used = int32_t(std::min(animatedEnd, clipCurves));
        for (int32_t slot : clip.muscle->m_IndexArray)
            used = std::max(used, slot + 1);
        entry.m_UsedCurveCount = used;
    }

    // The value layout: floats, references, transforms.
    const uint32_t valueCount = uint32_t(floats.size() + references.size() + transforms.size());
    vorlix::ValueArrayConstant* values = vorlix::CreateValueArrayConstant(uint32_t(ValueType::Float), valueCount, allocator);
    vorlix::ValueConstant* value = values->m_ValueArray.Get();
    for (size_t i = 0; i < floats.size(); ++i, ++value)
        *value = {floats[i].attribute, 0, uint32_t(ValueType::Float), uint32_t(i)};
    for (size_t i = 0; i < references.size(); ++i, ++value)
        *value = {references[i].attribute, 0, uint32_t(ValueType::Int), uint32_t(i)};
    // Counts again per kind over the same order as the numbering pass, so each index here equals
    // the one used in the clips' curve maps.
    uint32_t transformIndex[kKindNone + 1] = {};
    for (const TransformBinding& transform : transforms)
    {
        const uint32_t kind = transform.attribute == 1 ? kKindPosition : transform.attribute == 2 ? kKindRotation : kKindScale;
        *value++ = {transform.path, 0, kind, transformIndex[kind]++};
    }
    set->m_DynamicValues = values;

    // Layer masks from the layers' skeleton masks.
    for (uint32_t l = 0; l < controller->m_LayerCount; ++l)
    {
        vorlix::ValueArrayMask* mask = vorlix::CreateValueArrayMask(*values, allocator);
        set->m_LayerMasks[l] = mask;
        const vorlix::LayerConstant* layer = controller->m_LayerArray.Get()[l].Get();
        const vorlix::SkeletonMask* skeletonMask = layer != nullptr ? layer->m_SkeletonMask.Get() : nullptr;
        // A mask with no elements acts like no mask at all: every value is included.
        const uint32_t elementCount = skeletonMask != nullptr ? skeletonMask->m_Count : 0;
        const vorlix::SkeletonMaskElement* elements = elementCount != 0 ? skeletonMask->m_Data.Get() : nullptr;
        for (uint32_t v = 0; v < valueCount; ++v)
        {
            const vorlix::ValueConstant& entry = values->m_ValueArray.Get()[v];
            // Float values pass every layer mask. A transform value passes when an element with
            // its path hash has a weight above zero.
            bool included = elements == nullptr || entry.m_Type == uint32_t(ValueType::Float);
            for (uint32_t e = 0; !included && e < elementCount; ++e)
                included = elements[e].m_Weight > 0.0f && elements[e].m_PathHash == entry.m_ID;
            bool* flags = nullptr;
            switch (ValueType(entry.m_Type))
            {
                case ValueType::Float: flags = mask->m_FloatValues.Get(); break;
                case ValueType::Int: flags = mask->m_IntValues.Get(); break;
                case ValueType::Position: flags = mask->m_PositionValues.Get(); break;
                case ValueType::Quaternion: flags = mask->m_QuaternionValues.Get(); break;
                case ValueType::Scale: flags = mask->m_ScaleValues.Get(); break;
                default: break;
            }
            if (flags != nullptr)
                flags[entry.m_Index] = included;
        }
    }

    // Parameters driven by animator curves.
    for (size_t i = 0; i < floats.size(); ++i)
    {
        if (floats[i].classID != ClassID::Animator)
            continue;
        // An animator float whose attribute matches the ID of a controller value drives that
        // parameter. The map then holds the float's index; parameters without such a curve keep
        // the entry the set was created with.
        const int32_t parameter = vorlix::FindValueIndex(controller->m_Values.Get(), floats[i].attribute);
        if (parameter >= 0 && uint32_t(parameter) < set->m_ParameterCount)
            set->m_ParameterMap[parameter] = int32_t(i);
    }
    const int32_t gravity = vorlix::FindValueIndex(values, vorlix::GetGraphValueID(vorlix::kGravityWeightGraphValue));
    // The search gives a position in the whole value list, while the set needs the index within
    // the value's own type. −1 means that no clip in the set binds it.
    set->m_GravityWeightIndex = gravity >= 0 ? int32_t(values->m_ValueArray.Get()[gravity].m_Index) : -1;

    AnimationSetBindings* bindings = vorlix::memory::Construct<AnimationSetBindings>(allocator);
    bindings->floatBindingCount = floats.size();
    bindings->floatBindings = CopyToAllocator(floats, allocator);
    bindings->referenceBindingCount = references.size();
    bindings->referenceBindings = CopyToAllocator(references, allocator);
    bindings->animatedTransformCount = animatedTransforms;
    bindings->transformBindingCount = transforms.size();
    bindings->transformBindings = CopyToAllocator(transforms, allocator);
    bindings->constantValueCount = constants.size();
    bindings->constantValues = CopyToAllocator(constants, allocator);
    bindings->animationSet = set;
    return bindings;
}

// Accepts null. The struct goes last because the arrays and the set are reached through it. The
// reference tables the entries point to belong to the clips.
void DestroyAnimationSetBindings(AnimationSetBindings* bindings, vorlix::memory::Allocator& allocator)
{
    if (bindings == nullptr)
        return;
    vorlix::memory::Free(allocator, bindings->floatBindings);
    vorlix::memory::Free(allocator, bindings->referenceBindings);
    vorlix::memory::Free(allocator, bindings->transformBindings);
    vorlix::memory::Free(allocator, bindings->constantValues);
    vorlix::DestroyControllerClipSet(bindings->animationSet, allocator);
    vorlix::memory::Free(allocator, bindings);
}
