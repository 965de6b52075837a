/*
 * Connects an animator's values to the scene by resolving path hashes to transforms, skeleton
 * nodes and bound properties, and later writes evaluated values back through them. Creation builds
 * a path table, matches bindings against it, registers destruction callbacks, and for generic
 * bindings also builds a value layout whose defaults are read from the scene or the avatar's
 * reference pose. Value slots are numbered per kind (position, rotation, scale) by counting curves
 * in order, so the loops that fill, map or write values must all count alike, even for curves
 * without a target. With a hierarchy, transforms are driven by curves or skeleton nodes; without
 * one, only direct children of the root are exposed and generic transform values go through the
 * node map. Callbacks null dead targets, and destruction must unregister them before the arrays
 * are freed.
 */
#include "Runtime/Animation/Binding/AnimatorBindings.h"

#include "Runtime/Animation/Vorlix/Avatar/Avatar.h"
#include "Runtime/Animation/Vorlix/Avatar/AvatarPasses.h"
#include "Runtime/Animation/Vorlix/Controller/Controller.h"
#include "Runtime/Animation/Vorlix/Controller/ControllerClipSet.h"
#include "Runtime/Animation/Vorlix/Skeleton/Skeleton.h"
#include "Runtime/Animation/Vorlix/Values/ValueArray.h"

#include "Runtime/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Meshes/Mesh.h"

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"

#include <cmath>
#include <unordered_set>
#include <vector>

namespace
{
using vorlix::float4;

// Below this squared length a rotation has no direction: write the identity.
constexpr float kMinRotationLengthSquared = 1e-12f;
// Absolute, per component: 1.000005 counts as equal to 1, while 1.00002 does not.
constexpr float kConstantTolerance = 1e-5f;

// The values match the attribute field of TransformBinding. Subtracting one gives the kind index
// used for the per-kind counters and for the columns of the node map.
enum TransformAttribute : uint32_t
{
    kAttributePosition = 1,
    kAttributeRotation = 2,
    kAttributeScale = 3,
};

// The unaligned store lets callers pass an ordinary stack array, which need not sit on a 16-byte
// boundary.
inline void Lanes(const float4& value, float (&lanes)[4]) { _mm_storeu_ps(lanes, value.v); }

inline Vector3f ToVector3(const float4& value)
{
    float lanes[4];
    Lanes(value, lanes);
    return Vector3f(lanes[0], lanes[1], lanes[2]);
}

// Scales the four components to unit length: (0, 0, 0, 2) has squared length 4, so it is scaled by
// 0.5 to (0, 0, 0, 1).
inline Quaternionf NormalizedRotation(const float4& value)
{
    float q[4];
    Lanes(value, q);
    const float lengthSquared = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3];
    // The comparison is negated so that a NaN length, for which every ordering test is false, also
    // takes the identity path.
    if (!(lengthSquared >= kMinRotationLengthSquared))
        return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    const float scale = 1.0f / std::sqrt(lengthSquared);
    return Quaternionf(q[0] * scale, q[1] * scale, q[2] * scale, q[3] * scale);
}

inline Quaternionf NormalizedRotation(const Quaternionf& q)
{
    return NormalizedRotation(float4(q.x, q.y, q.z, q.w));
}

// Maps 1, 2, 3 to 0, 1, 2 and anything else to -1. Callers test for -1 before using the result as
// an array index.
int32_t AttributeKindIndex(uint32_t attribute) { return attribute >= 1 && attribute <= 3 ? int32_t(attribute - 1) : -1; }

// --- Destruction callbacks.

void OnAvatarTargetDestroyed(void* userData, Object* object, int32_t kind)
{
    if (kind != kObjectEventDestroyed)
        return;
    auto& bindings = *static_cast<AvatarTransformBindings*>(userData);
    // The event is registered once per object, yet the object may sit in several nodes and exposed
    // entries, so both lists are scanned to the end instead of stopping at the first hit.
    for (int32_t n = 0; n < bindings.nodeCount; ++n)
        if (bindings.nodeTransforms[n] == object)
            bindings.nodeTransforms[n] = nullptr;
    for (size_t e = 0; e < bindings.exposedCount; ++e)
        if (bindings.exposed[e].transform == object)
            bindings.exposed[e].transform = nullptr;
}

void OnGenericTargetDestroyed(void* userData, Object* object, int32_t kind)
{
    if (kind != kObjectEventDestroyed)
        return;
    auto& bindings = *static_cast<AnimatorGenericBindings*>(userData);
    // A transform curve keeps its kind: later curves of the kind count it
    // to find their values.
    for (size_t i = 0; i < bindings.transformCurveCount; ++i)
        if (bindings.transformCurves[i].targetObject == object)
            bindings.transformCurves[i].targetObject = nullptr;
    // Float and reference curves use their own position in the list as their value index, so one
    // can be reset completely without shifting the others. The array itself keeps its length.
    for (auto [curves, count] : {std::pair{bindings.floatCurves, bindings.floatCurveCount},
                                 std::pair{bindings.referenceCurves, bindings.referenceCurveCount}})
        for (size_t i = 0; i < count; ++i)
            if (curves[i].targetObject == object)
                curves[i] = BoundCurve();
}

// Visits each live target once, however many entries point to it. Creation and destruction both go
// through here, which pairs one AddEvent with one RemoveEvent. Targets already nulled by the
// callback are skipped, so no event is removed from a dead object.
template<class Visit>
void ForEachAvatarTarget(const AvatarTransformBindings& bindings, Visit visit)
{
    std::unordered_set<Object*> seen;
    for (int32_t n = 0; n < bindings.nodeCount; ++n)
        if (bindings.nodeTransforms[n] != nullptr && seen.insert(bindings.nodeTransforms[n]).second)
            visit(bindings.nodeTransforms[n]);
    for (size_t e = 0; e < bindings.exposedCount; ++e)
        if (bindings.exposed[e].transform != nullptr && seen.insert(bindings.exposed[e].transform).second)
            visit(bindings.exposed[e].transform);
}

// The set of seen objects is shared by the three lists: a transform with position, rotation and
// scale curves is visited once, not three times.
template<class Visit>
void ForEachGenericTarget(const AnimatorGenericBindings& bindings, Visit visit)
{
    std::unordered_set<Object*> seen;
    for (auto [curves, count] : {std::pair{bindings.transformCurves, bindings.transformCurveCount},
                                 std::pair{bindings.floatCurves, bindings.floatCurveCount},
                                 std::pair{bindings.referenceCurves, bindings.referenceCurveCount}})
        for (size_t i = 0; i < count; ++i)
            if (curves[i].targetObject != nullptr && seen.insert(curves[i].targetObject).second)
                visit(curves[i].targetObject);
}

const vorlix::Skeleton* AvatarSkeleton(const vorlix::AvatarConstant* avatar)
{
    return avatar != nullptr ? avatar->m_AvatarSkeleton.Get() : nullptr;
}

// Gives -1 when there is no avatar or skeleton, the same negative result callers already handle
// for an unknown id.
int32_t FindSkeletonNode(const vorlix::AvatarConstant* avatar, uint32_t id)
{
    const vorlix::Skeleton* skeleton = AvatarSkeleton(avatar);
    return skeleton != nullptr ? vorlix::SkeletonFindNode(*skeleton, id) : -1;
}

// The avatar's reference pose at node, or null.
const vorlix::xform* AvatarPoseAt(const vorlix::AvatarConstant* avatar, int32_t node)
{
    const vorlix::SkeletonPose* pose = avatar != nullptr ? avatar->m_AvatarSkeletonPose.Get() : nullptr;
    // A negative node, as returned by a failed lookup, is rejected before the cast to unsigned, so
    // callers can pass the lookup result straight in.
    if (pose == nullptr || node < 0 || uint32_t(node) >= pose->m_Count)
        return nullptr;
    return &pose->m_X.Get()[node];
}

// True as soon as one component is off by the tolerance or more. The negated test makes NaN count
// as different, which keeps the binding. Rotations are compared component by component, so q and
// -q count as different although they turn the same way.
bool DiffersFrom(const float* current, const float* constant, uint32_t count)
{
    for (uint32_t c = 0; c < count; ++c)
        if (!(std::fabs(current[c] - constant[c]) < kConstantTolerance))
            return true;
    return false;
}

// The transform of a float or reference binding, or null.
Transform* BindingTransform(uint32_t path, const TransformPathTable& table, const vorlix::AvatarConstant* avatar,
                            bool hasHierarchy)
{
    if (hasHierarchy)
    {
        const TransformPathEntry* entry = FindPathEntry(table, path);
        return entry != nullptr ? entry->transform : nullptr;
    }
    // Without a hierarchy the path is resolved in two steps: the hash gives a skeleton node, then
    // the table is searched for the first entry carrying that node. A node that no remaining
    // transform represents gives null.
    const int32_t node = FindSkeletonNode(avatar, path);
    if (node < 0)
        return nullptr;
    for (const TransformPathEntry& entry : table)
        if (entry.skeletonIndex == node)
            return entry.transform;
    return nullptr;
}

// Writes one curve to its target. The index array holds one slot per kind, and only the slot of
// the curve's own kind is read, so the other two may hold anything. Neither the slot nor the
// target is checked here: the caller must pass a live target and a slot within the value array.
void WriteTransformCurve(const BoundCurve& curve, const vorlix::ValueArray& values, const int32_t (&index)[3],
                         bool rect)
{
    Transform& transform = *static_cast<Transform*>(curve.targetObject);
    switch (curve.targetType)
    {
        case kAttributePosition:
        {
            const Vector3f position = ToVector3(values.m_PositionValues.Get()[index[0]]);
            // The rect flag describes the whole set of bindings, not this transform: one
            // RectTransform among the targets sends every write through the deferred setters.
            rect ? transform.SetLocalPositionDeferred(position) : transform.SetLocalPositionPending(position);
            break;
        }
        case kAttributeRotation:
        {
            const Quaternionf rotation = NormalizedRotation(values.m_QuaternionValues.Get()[index[1]]);
            rect ? transform.SetLocalRotationDeferred(rotation) : transform.SetLocalRotationPending(rotation);
            break;
        }
        case kAttributeScale:
        {
            const Vector3f scale = ToVector3(values.m_ScaleValues.Get()[index[2]]);
            rect ? transform.SetLocalScaleDeferred(scale) : transform.SetLocalScalePending(scale);
            break;
        }
        default:
            break;
    }
}

// Fills the default values in three passes: transforms, then bound floats and references, then
// parameters. The order matters because a parameter may share a float slot that the second pass
// has just filled, and the controller's default must win. Slots without a source keep what
// CreateValueArray gave them.
void InitializeDefaultValues(AnimatorGenericBindings& bindings, bool hasHierarchy)
{
    AnimatorBindingConstant& constant = *bindings.bindingConstant;
    vorlix::ValueArray& defaults = *constant.defaultValues;
    if (hasHierarchy)
    {
        int32_t index[3] = {};
        for (size_t i = 0; i < bindings.transformCurveCount; ++i)
        {
            const BoundCurve& curve = bindings.transformCurves[i];
            const int32_t kind = AttributeKindIndex(curve.targetType);
            if (kind < 0)
                continue;
            // The slot is taken before the target is checked. If the second of three position
            // curves has no transform, the third still uses slot 2, as it does when values are
            // written.
            const int32_t slot = index[kind]++;
            const auto* transform = static_cast<const Transform*>(curve.targetObject);
            if (transform == nullptr)
                continue;
            if (kind == 0 && uint32_t(slot) < defaults.m_PositionCount)
            {
                const Vector3f& p = transform->GetLocalPosition();
                defaults.m_PositionValues.Get()[slot] = float4(p.x, p.y, p.z, 0.0f);
            }
            else if (kind == 1 && uint32_t(slot) < defaults.m_QuaternionCount)
            {
                const Quaternionf& q = transform->GetLocalRotation();
                defaults.m_QuaternionValues.Get()[slot] = float4(q.x, q.y, q.z, q.w);
            }
            else if (kind == 2 && uint32_t(slot) < defaults.m_ScaleCount)
            {
                const Vector3f& s = transform->GetLocalScale();
                defaults.m_ScaleValues.Get()[slot] = float4(s.x, s.y, s.z, 0.0f);
            }
        }
    }
    else if (constant.nodeValueMap != nullptr)
    {
        // The node map is allocated only when the avatar has a skeleton, so the avatar is known to
        // be non-null here.
        const vorlix::Skeleton* skeleton = AvatarSkeleton(constant.avatar);
        const vorlix::SkeletonPose* pose = constant.avatar->m_AvatarSkeletonPose.Get();
        // The pose must cover every node of the skeleton. A shorter one is ignored as a whole and
        // leaves the transform defaults as they were created.
        if (skeleton != nullptr && pose != nullptr && pose->m_Count >= skeleton->m_Count)
            vorlix::ValuesFromSkeletonPose(*skeleton, *pose, constant.nodeValueMap, defaults);
    }
    // Curve i reads into float value i. An unbound curve is skipped but still occupies its index.
    for (size_t i = 0; i < bindings.floatCurveCount && i < defaults.m_FloatCount; ++i)
        if (bindings.floatCurves[i].targetType != kUnbound)
            defaults.m_FloatValues.Get()[i] = GetBoundFloat(bindings.floatCurves[i]);
    for (size_t i = 0; i < bindings.referenceCurveCount && i < defaults.m_IntCount; ++i)
        if (bindings.referenceCurves[i].targetType != kUnbound)
            defaults.m_IntValues.Get()[i] = GetBoundReference(bindings.referenceCurves[i]);

    // Parameters that animator curves drive start at the controller's defaults.
    const vorlix::ControllerConstant* controller = constant.controller;
    const vorlix::ControllerClipSet* set = constant.set != nullptr ? constant.set->animationSet : nullptr;
    const vorlix::ValueArrayConstant* parameters = controller != nullptr ? controller->m_Values.Get() : nullptr;
    const vorlix::ValueArray* parameterDefaults = controller != nullptr ? controller->m_DefaultValues.Get() : nullptr;
    if (set == nullptr || parameters == nullptr || parameterDefaults == nullptr)
        return;
    for (uint32_t p = 0; p < set->m_ParameterCount && p < parameters->m_Count; ++p)
    {
        const int32_t value = set->m_ParameterMap[p];
        const vorlix::ValueConstant& parameter = parameters->m_ValueArray.Get()[p];
        // The map entry is a float slot in this layout, while m_Index is a slot in the
        // controller's own defaults. If entry 2 of the map is 5 and parameter 2 is a float with
        // m_Index 1, float value 5 takes the controller's float default 1. Negative entries and
        // parameters of other types are passed over.
        if (value < 0 || uint32_t(value) >= defaults.m_FloatCount ||
            parameter.m_Type != uint32_t(vorlix::ValueType::Float) || parameter.m_Index >= parameterDefaults->m_FloatCount)
            continue;
        defaults.m_FloatValues.Get()[value] = parameterDefaults->m_FloatValues.Get()[parameter.m_Index];
    }
}

// Builds the value layout and the lookups that go with it. The avatar, controller and set are kept
// as plain pointers and are not freed with the result, so they must outlive it. The value layout,
// default values, node map and layer flags are owned.
AnimatorBindingConstant* CreateAnimatorBindingConstant(const AnimationSetBindings& set, uint32_t valueCount,
                                                       const vorlix::AvatarConstant* avatar,
                                                       const vorlix::ControllerConstant* controller,
                                                       vorlix::memory::Allocator& allocator)
{
    auto* constant = vorlix::memory::Construct<AnimatorBindingConstant>(allocator);
    constant->avatar = avatar;
    constant->controller = controller;
    constant->set = &set;
    constant->values = vorlix::CopyValueArrayConstant(*set.animationSet->m_DynamicValues, valueCount, allocator);
    // The default array is shaped by the layout just copied, so the copy has to exist first.
    constant->defaultValues = vorlix::CreateValueArray(*constant->values, allocator);
    const vorlix::Skeleton* skeleton = AvatarSkeleton(avatar);
    if (skeleton != nullptr && skeleton->m_Count > 0)
    {
        // Three entries per node, for position, rotation and scale, with -1 meaning that no value
        // drives it. The rotation of node 2 is at 3 * 2 + 1 = 7. The entries are filled later,
        // once the kept bindings are known.
        constant->nodeValueMap = vorlix::memory::ConstructArray<int32_t>(allocator, size_t(skeleton->m_Count) * 3);
        std::fill(constant->nodeValueMap, constant->nodeValueMap + size_t(skeleton->m_Count) * 3, -1);
    }
    // A layer moves the root when its mask weighs the root-motion bone.
    uint32_t rootMotionID = 0;
    // A non-null skeleton implies a non-null avatar. The bone index is checked against the node
    // count because it may be negative or out of range.
    if (skeleton != nullptr && avatar->m_RootMotionBoneIndex >= 0 && uint32_t(avatar->m_RootMotionBoneIndex) < skeleton->m_Count)
        rootMotionID = skeleton->m_ID.Get()[avatar->m_RootMotionBoneIndex];
    constant->layerCount = controller != nullptr ? controller->m_LayerCount : 0;
    constant->layerRootMotion = vorlix::memory::ConstructArray<bool>(allocator, constant->layerCount);
    for (uint32_t l = 0; l < constant->layerCount; ++l)
    {
        const vorlix::LayerConstant* layer = controller->m_LayerArray.Get()[l].Get();
        const vorlix::SkeletonMask* mask = layer != nullptr ? layer->m_SkeletonMask.Get() : nullptr;
        const vorlix::SkeletonMaskElement* elements = mask != nullptr ? mask->m_Data.Get() : nullptr;
        // The first element with the matching hash decides. A layer with no mask, or whose mask
        // lacks the hash, keeps the value its flag was constructed with.
        for (uint32_t e = 0; elements != nullptr && e < mask->m_Count; ++e)
            if (elements[e].m_PathHash == rootMotionID)
            {
                constant->layerRootMotion[l] = elements[e].m_Weight > 0.0f;
                break;
            }
    }
    return constant;
}

// Frees only what the constant owns. The avatar, controller and set it points to are left alone.
void DestroyAnimatorBindingConstant(AnimatorBindingConstant* constant, vorlix::memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    vorlix::DestroyValueArrayConstant(constant->values, allocator);
    vorlix::DestroyValueArray(constant->defaultValues, allocator);
    vorlix::memory::Free(allocator, constant->nodeValueMap);
    vorlix::memory::Free(allocator, constant->layerRootMotion);
    vorlix::memory::Free(allocator, constant);
}
} // namespace

// --- Avatar transform bindings.

AvatarTransformBindings* CreateAvatarTransformBindings(Transform& root, const vorlix::AvatarConstant* avatar,
                                                       bool hasHierarchy, vorlix::memory::Allocator& allocator)
{
    auto* bindings = vorlix::memory::Construct<AvatarTransformBindings>(allocator);
    const vorlix::Skeleton* skeleton = AvatarSkeleton(avatar);
    TransformPathTable table;
    // The flag for the hierarchy is handed on to the table builder too, so the entries have to be
    // read below in the same mode they were built for.
    BuildTransformPathTable(root, kCrc32Initial, table, avatar, hasHierarchy);
    if (hasHierarchy)
    {
        bindings->nodeCount = skeleton != nullptr ? int32_t(skeleton->m_Count) : 0;
        bindings->nodeTransforms = vorlix::memory::ConstructArray<Transform*>(allocator, size_t(bindings->nodeCount));
        // A human binds its bones and every ancestor of its first bone.
        std::vector<bool> wanted(size_t(bindings->nodeCount), false);
        const int32_t* humanIndices = avatar != nullptr ? avatar->m_HumanSkeletonIndexArray.Get() : nullptr;
        const uint32_t humanCount = humanIndices != nullptr ? avatar->m_HumanSkeletonIndexCount : 0;
        // Without human bones no node is marked wanted, so no node transform is bound and the
        // change mask is left untouched.
        if (humanCount > 0)
        {
            // Climbs from the first human bone through its parents until the index leaves the
            // valid range, as a root's parent of -1 does. For a first bone 3 with parent 1, whose
            // parent is 0, nodes 3, 1 and 0 are marked.
            for (int32_t node = humanIndices[0]; node >= 0 && node < bindings->nodeCount;
                 node = skeleton->m_Node.Get()[node].m_ParentId)
            {
                if (wanted[size_t(node)])
                    break; // a loop in a bad skeleton ends here
                wanted[size_t(node)] = true;
            }
            // Entries outside the skeleton, such as a negative index, are skipped here rather than
            // used to index the vector.
            for (uint32_t h = 0; h < humanCount; ++h)
                if (humanIndices[h] >= 0 && humanIndices[h] < bindings->nodeCount)
                    wanted[size_t(humanIndices[h])] = true;
        }
        // If several transforms map to the same node, the first in table order is bound and the
        // later ones are ignored.
        for (const TransformPathEntry& entry : table)
            if (entry.skeletonIndex >= 0 && entry.skeletonIndex < bindings->nodeCount &&
                wanted[size_t(entry.skeletonIndex)] && bindings->nodeTransforms[entry.skeletonIndex] == nullptr)
            {
                bindings->nodeTransforms[entry.skeletonIndex] = entry.transform;
                // Scale is left out of the mask because WriteSkeletonPoseToTransforms writes only
                // positions and rotations.
                bindings->changeMask = Transform::kPositionChanged | Transform::kRotationChanged;
            }
    }
    else
    {
        std::vector<ExposedTransform> exposed;
        for (const TransformPathEntry& entry : table)
        {
            // Only direct children of the root are exposed. Deeper transforms in the table are
            // passed over.
            if (entry.transform->GetParent() != &root)
                continue;
            int32_t node = entry.skeletonIndex;
            // A skinned mesh follows its root bone's node, not its own name's.
            Kelto::GameObject* gameObject = entry.transform->GetGameObjectPtr();
            auto* skinned = gameObject != nullptr ? gameObject->QueryComponent<SkinnedMeshRenderer>() : nullptr;
            Mesh* mesh = skinned != nullptr ? skinned->GetMesh() : nullptr;
            if (mesh != nullptr && mesh->GetRootBoneNameHash() != 0 && skeleton != nullptr)
            {
                const int32_t boneNode = vorlix::SkeletonFindNode(*skeleton, mesh->GetRootBoneNameHash());
                // When the root bone's name is not in the skeleton, the node found for the
                // transform itself stays in use.
                if (boneNode >= 0)
                    node = boneNode;
            }
            // A transform with neither a node of its own nor a root bone node has nothing to
            // follow and is dropped. For the others, both indices are stored.
            if (node != -1)
                exposed.push_back({entry.transform, entry.skeletonIndex, node});
        }
        bindings->exposedCount = exposed.size();
        bindings->exposed = vorlix::memory::ConstructArray<ExposedTransform>(allocator, exposed.size());
        std::copy(exposed.begin(), exposed.end(), bindings->exposed);
    }
    // Registered after the arrays are complete, since the callback searches them. The bindings
    // pointer is the user data, so the object must stay at this address until the events are
    // removed.
    ForEachAvatarTarget(*bindings, [&](Object* target) { Object::AddEvent(target, &OnAvatarTargetDestroyed, bindings); });
    return bindings;
}

void DestroyAvatarTransformBindings(AvatarTransformBindings* bindings, vorlix::memory::Allocator& allocator)
{
    if (bindings == nullptr)
        return;
    // The targets are read from the arrays, so the events must go before the arrays are freed. A
    // target destroyed later would otherwise call back into freed memory.
    ForEachAvatarTarget(*bindings,
                        [&](Object* target) { Object::RemoveEvent(target, &OnAvatarTargetDestroyed, bindings); });
    vorlix::memory::Free(allocator, bindings->nodeTransforms);
    vorlix::memory::Free(allocator, bindings->exposed);
    vorlix::memory::Free(allocator, bindings);
}

// --- Generic bindings.

size_t CountTransformBindingsToKeep(const AnimationSetBindings& set, Transform* const* matches,
                                    const vorlix::AvatarConstant* avatar, bool hasHierarchy)
{
    // Animated bindings come first and are kept unconditionally; the loop can only extend this
    // count into the constant ones.
    size_t keep = set.animatedTransformCount;
    size_t cursor = 0;
    for (size_t i = set.animatedTransformCount; i < set.transformBindingCount; ++i)
    {
        const TransformBinding& binding = set.transformBindings[i];
        const uint32_t count = binding.attribute == kAttributeRotation ? 4 : 3;
        const size_t at = cursor;
        // The cursor moves before any skip, so later constants stay aligned with their values. A
        // position, a rotation and a scale start at 0, 3 and 7 and use 10 floats in all.
        cursor += count;
        if (at + count > set.constantValueCount)
            break;
        const float* constant = set.constantValues + at;
        float current[4] = {};
        if (hasHierarchy)
        {
            const Transform* transform = matches != nullptr ? matches[i] : nullptr;
            // A constant without a transform has nothing to correct, so it does not extend the
            // kept range by itself.
            if (transform == nullptr)
                continue;
            const Vector3f& p = transform->GetLocalPosition();
            const Quaternionf& q = transform->GetLocalRotation();
            const Vector3f& s = transform->GetLocalScale();
            if (binding.attribute == kAttributePosition)
                current[0] = p.x, current[1] = p.y, current[2] = p.z;
            else if (binding.attribute == kAttributeRotation)
                current[0] = q.x, current[1] = q.y, current[2] = q.z, current[3] = q.w;
            else
                current[0] = s.x, current[1] = s.y, current[2] = s.z;
        }
        else
        {
            // Without a hierarchy the constant is compared with the avatar's reference pose, which
            // also supplies the defaults in that mode.
            const vorlix::xform* x = AvatarPoseAt(avatar, FindSkeletonNode(avatar, binding.path));
            if (x == nullptr)
                continue;
            Lanes(binding.attribute == kAttributePosition ? x->t : binding.attribute == kAttributeRotation ? x->q : x->s,
                  current);
        }
        // What is kept is a prefix, so a constant that differs also keeps those before it. With 5
        // animated bindings and constants at 5 to 8, a difference at 6 alone gives 7, and only
        // bindings 7 and 8 are dropped.
        if (DiffersFrom(current, constant, count))
            keep = i + 1;
    }
    return keep;
}

AnimatorGenericBindings* CreateAnimatorGenericBindings(const AnimationSetBindings& set, Transform& root,
                                                       const vorlix::AvatarConstant* avatar,
                                                       const vorlix::ControllerConstant* controller,
                                                       bool allowConstantOptimization, bool hasHierarchy,
                                                       vorlix::memory::Allocator& allocator)
{
    auto* bindings = vorlix::memory::Construct<AnimatorGenericBindings>(allocator);
    TransformPathTable table;
    BuildTransformPathTable(root, kCrc32Initial, table, avatar, hasHierarchy);

    // One entry per binding of the set, in the same order. All stay null without a hierarchy or
    // where the path is not found.
    std::vector<Transform*> matches(set.transformBindingCount, nullptr);
    if (hasHierarchy)
        for (size_t i = 0; i < set.transformBindingCount; ++i)
            if (const TransformPathEntry* entry = FindPathEntry(table, set.transformBindings[i].path))
                matches[i] = entry->transform;

    const size_t kept = allowConstantOptimization
                            ? CountTransformBindingsToKeep(set, matches.data(), avatar, hasHierarchy)
                            : set.transformBindingCount;
    // Also true when the set has no constant transform bindings at all, because the two counts are
    // then equal.
    bindings->allConstantsSkipped = allowConstantOptimization && kept == set.animatedTransformCount;

    if (hasHierarchy)
    {
        bindings->transformCurveCount = kept;
        bindings->transformCurves = vorlix::memory::ConstructArray<BoundCurve>(allocator, kept);
        int32_t perKind[3] = {};
        for (size_t i = 0; i < kept; ++i)
        {
            const uint32_t attribute = set.transformBindings[i].attribute;
            BoundCurve& curve = bindings->transformCurves[i];
            curve.targetType = attribute;
            curve.targetObject = matches[i];
            const int32_t kind = AttributeKindIndex(attribute);
            // The number is taken even when the transform is missing, which keeps it equal to the
            // slot WriteTransformValues reaches by counting the same curves.
            const int32_t index = kind >= 0 ? perKind[kind]++ : -1;
            if (matches[i] == nullptr)
                continue;
            // The root's slots are remembered so WriteRootTransformValues can apply them to
            // another transform. If the root's rotation is the third rotation binding, its index
            // is 2.
            if (matches[i] == &root)
            {
                if (kind == 0)
                    bindings->rootPositionIndex = index;
                else if (kind == 1)
                    bindings->rootRotationIndex = index;
                else if (kind == 2)
                    bindings->rootScaleIndex = index;
            }
            bindings->changeMask |= attribute == kAttributeScale ? Transform::kPositionRotationScale
                                                                 : Transform::kPositionChanged | Transform::kRotationChanged;
            if (IsDerivedFrom(matches[i]->GetClassID(), ClassID::RectTransform))
                bindings->hasRectTransform = true;
        }
    }

    // Without a cache the arrays still get their full length, but the curves stay as constructed.
    // The same holds for each binding whose transform is not found, so value indices never shift.
    AnimationBindingCache* cache = GetAnimationBindingCache();
    bindings->floatCurveCount = set.floatBindingCount;
    bindings->floatCurves = vorlix::memory::ConstructArray<BoundCurve>(allocator, set.floatBindingCount);
    for (size_t i = 0; i < set.floatBindingCount && cache != nullptr; ++i)
        if (Transform* target = BindingTransform(set.floatBindings[i].path, table, avatar, hasHierarchy))
            cache->BindFloat(set.floatBindings[i], *target, bindings->floatCurves[i]);
    bindings->referenceCurveCount = set.referenceBindingCount;
    bindings->referenceCurves = vorlix::memory::ConstructArray<BoundCurve>(allocator, set.referenceBindingCount);
    for (size_t i = 0; i < set.referenceBindingCount && cache != nullptr; ++i)
        if (Transform* target = BindingTransform(set.referenceBindings[i].path, table, avatar, hasHierarchy))
            cache->BindReference(set.referenceBindings[i], *target, bindings->referenceCurves[i]);

    const uint32_t setValues = set.animationSet->m_DynamicValues->m_Count;
    // Each dropped transform binding takes one value with it: 12 transform bindings of which 9 are
    // kept, in a set of 20 values, leave 17.
    const uint32_t dropped = uint32_t(set.transformBindingCount - kept);
    bindings->bindingConstant =
        CreateAnimatorBindingConstant(set, setValues - dropped, avatar, controller, allocator);

    if (int32_t* map = bindings->bindingConstant->nodeValueMap)
    {
        int32_t perKind[3] = {};
        for (size_t i = 0; i < kept; ++i)
        {
            const TransformBinding& binding = set.transformBindings[i];
            const int32_t kind = AttributeKindIndex(binding.attribute);
            if (kind < 0)
                continue;
            // Counted over the kept bindings in the same order as the curves above, so an index
            // means the same value slot in both places.
            const int32_t index = perKind[kind]++;
            int32_t node = -1;
            if (hasHierarchy)
            {
                const TransformPathEntry* entry = FindPathEntry(table, binding.path);
                node = entry != nullptr ? entry->skeletonIndex : -1;
            }
            else
            {
                node = FindSkeletonNode(avatar, binding.path);
            }
            // If the first scale binding belongs to node 4, entry 3 * 4 + 2 = 14 becomes 0.
            // Bindings whose path has no skeleton node still use up an index but leave the map
            // unchanged.
            if (node >= 0)
                map[3 * node + kind] = index;
        }
    }

    ForEachGenericTarget(*bindings, [&](Object* target) { Object::AddEvent(target, &OnGenericTargetDestroyed, bindings); });
    // Must come after the node map is filled: without a hierarchy, the reference pose reaches the
    // defaults through that map.
    InitializeDefaultValues(*bindings, hasHierarchy);
    return bindings;
}

void DestroyAnimatorGenericBindings(AnimatorGenericBindings* bindings, vorlix::memory::Allocator& allocator)
{
    if (bindings == nullptr)
        return;
    // As with the avatar bindings, the callbacks are removed while the curve arrays they are found
    // through still exist.
    ForEachGenericTarget(*bindings,
                         [&](Object* target) { Object::RemoveEvent(target, &OnGenericTargetDestroyed, bindings); });
    DestroyAnimatorBindingConstant(bindings->bindingConstant, allocator);
    vorlix::memory::Free(allocator, bindings->transformCurves);
    vorlix::memory::Free(allocator, bindings->floatCurves);
    vorlix::memory::Free(allocator, bindings->referenceCurves);
    vorlix::memory::Free(allocator, bindings);
}

// --- Writes.

void SendTransformChanges(Transform& root, const AnimatorGenericBindings* generic,
                          const AvatarTransformBindings* avatar)
{
    // Both sets of bindings share one send from the root, to be made after their pending writes.
    // It is skipped when neither mask has a bit set.
    const uint32_t mask = (generic != nullptr ? generic->changeMask : 0) | (avatar != nullptr ? avatar->changeMask : 0);
    if (mask != 0)
        root.SendPendingChanges();
}

void WriteSkeletonPoseToTransforms(const AvatarTransformBindings& bindings, const vorlix::SkeletonPose& localPose)
{
    const vorlix::xform* x = localPose.m_X.Get();
    // Starts at 1, so node 0 is not written here. The loop also stops at the shorter of the node
    // list and the pose. The writes are only pending until SendTransformChanges is called.
    for (int32_t n = 1; n < bindings.nodeCount && uint32_t(n) < localPose.m_Count; ++n)
    {
        Transform* transform = bindings.nodeTransforms[n];
        if (transform == nullptr)
            continue;
        transform->SetLocalPositionPending(ToVector3(x[n].t));
        transform->SetLocalRotationPending(NormalizedRotation(x[n].q));
    }
}

void WriteExposedTransforms(const AvatarTransformBindings& bindings, const vorlix::SkeletonPose& globalPose)
{
    const vorlix::xform* x = globalPose.m_X.Get();
    for (size_t e = 0; e < bindings.exposedCount; ++e)
    {
        const ExposedTransform& exposed = bindings.exposed[e];
        // Skips targets nulled by the destruction callback and nodes that this pose does not
        // cover.
        if (exposed.transform == nullptr || exposed.skeletonIndex < 0 || uint32_t(exposed.skeletonIndex) >= globalPose.m_Count)
            continue;
        const vorlix::xform& node = x[exposed.skeletonIndex];
        exposed.transform->SetPositionAndRotation(ToVector3(node.t), NormalizedRotation(node.q));
    }
}

bool HasRootTransformBinding(const AnimatorGenericBindings& bindings)
{
    return bindings.rootPositionIndex != -1 || bindings.rootRotationIndex != -1 || bindings.rootScaleIndex != -1;
}

// Applies the values animated for the root to the given target, which need not be the root itself.
// Unlike WriteTransformValues, it sends the pending changes on its own, even if no root binding
// exists.
void WriteRootTransformValues(const AnimatorGenericBindings& bindings, const vorlix::ValueArray& values,
                              Transform& target)
{
    const int32_t index[3] = {bindings.rootPositionIndex, bindings.rootRotationIndex, bindings.rootScaleIndex};
    for (uint32_t kind = 0; kind < 3; ++kind)
    {
        if (index[kind] == -1)
            continue;
        // A temporary curve redirects the write to the target. Adding one to the kind turns it
        // back into the attribute number that WriteTransformCurve switches on.
        BoundCurve curve;
        curve.targetType = kind + 1;
        curve.targetObject = &target;
        int32_t slots[3] = {};
        slots[kind] = index[kind];
        WriteTransformCurve(curve, values, slots, bindings.hasRectTransform);
    }
    target.SendPendingChanges();
}

void WriteTransformValues(const AnimatorGenericBindings& bindings, const vorlix::ValueArray& values,
                          const Transform* skip)
{
    // Counters start at -1 and are raised before use, so each holds the slot of the latest curve
    // of its kind. For position, rotation, position, the slots written are 0, 0 and 1.
    int32_t index[3] = {-1, -1, -1};
    for (size_t i = 0; i < bindings.transformCurveCount; ++i)
    {
        const BoundCurve& curve = bindings.transformCurves[i];
        const int32_t kind = AttributeKindIndex(curve.targetType);
        if (kind < 0)
            continue;
        ++index[kind];
        // Tested after the counter is raised, so a destroyed or skipped target still uses up its
        // slot. The skip argument lets a caller leave out one transform, for example a root it
        // writes separately; null leaves out no live target.
        if (curve.targetObject == nullptr || curve.targetObject == skip)
            continue;
        WriteTransformCurve(curve, values, index, bindings.hasRectTransform);
    }
}
