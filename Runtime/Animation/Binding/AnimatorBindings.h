#pragma once
// One animator's link between the animation runtime and its scene: which
// transform stands for which avatar skeleton node (AvatarTransformBindings),
// one bound curve per value of the controller's set bindings with the
// defaults the runtime starts from (AnimatorGenericBindings), and the
// write-back of evaluated values.
//
// With a transform hierarchy every animated object is a transform found by
// its path below the animator's root. Without one (an optimised hierarchy)
// only the root's direct children exist, matched to skeleton nodes by name;
// float and reference bindings whose path names no skeleton node stay
// unbound.
//
// Every raw pointer held is covered by a destruction callback: a destroyed
// target turns its curves unbound (or its node slot null) at once.
// Creation, destruction and the notifying writes run on the main thread;
// WriteTransformValues and WriteSkeletonPoseToTransforms may run in an
// animator's evaluation job (they only set fields and pending-change bits of
// that animator's own hierarchy).

#include "Runtime/Animation/Binding/AnimationBindingCache.h"
#include "Runtime/Animation/Binding/AnimationSetBindings.h"

#include "Runtime/Animation/Vorlix/Memory/Allocator.h"

#include <cstddef>
#include <cstdint>

class Transform;
namespace vorlix
{
struct AvatarConstant;
struct ControllerConstant;
struct SkeletonPose;
struct ValueArray;
struct ValueArrayConstant;
} // namespace vorlix

struct ExposedTransform
{
    Transform* transform;
    int32_t nameIndex;
    int32_t skeletonIndex;
};

struct AvatarTransformBindings
{
    int32_t nodeCount = 0;
    Transform** nodeTransforms = nullptr; // per skeleton node, null where none
    uint32_t changeMask = 0; // 3 when a node transform is bound
    size_t exposedCount = 0;
    ExposedTransform* exposed = nullptr; // optimised hierarchies only
};

struct AnimatorBindingConstant
{
    vorlix::ValueArrayConstant* values = nullptr; // the kept prefix of the set's values
    vorlix::ValueArray* defaultValues = nullptr;
    // Per skeleton node: position, rotation and scale value (−1 none); null
    // without skeleton nodes.
    int32_t* nodeValueMap = nullptr;
    uint32_t layerCount = 0;
    bool* layerRootMotion = nullptr; // per controller layer
    const vorlix::AvatarConstant* avatar = nullptr;
    const vorlix::ControllerConstant* controller = nullptr;
    const AnimationSetBindings* set = nullptr;
};

struct AnimatorGenericBindings
{
    size_t transformCurveCount = 0;
    BoundCurve* transformCurves = nullptr; // targetType: 1 position, 2 rotation, 3 scale; targetObject the Transform
    size_t floatCurveCount = 0;
    BoundCurve* floatCurves = nullptr;
    size_t referenceCurveCount = 0;
    BoundCurve* referenceCurves = nullptr;
    uint32_t changeMask = 0;
    bool hasRectTransform = false;
    AnimatorBindingConstant* bindingConstant = nullptr;
    bool allConstantsSkipped = false;
    int32_t rootPositionIndex = -1;
    int32_t rootRotationIndex = -1;
    int32_t rootScaleIndex = -1;
};

AvatarTransformBindings* CreateAvatarTransformBindings(Transform& root, const vorlix::AvatarConstant* avatar,
                                                       bool hasHierarchy, vorlix::memory::Allocator& allocator);
void DestroyAvatarTransformBindings(AvatarTransformBindings* bindings, vorlix::memory::Allocator& allocator);

// allowConstantOptimization: drop the trailing constant transform bindings
// already equal to the scene.
AnimatorGenericBindings* CreateAnimatorGenericBindings(const AnimationSetBindings& set, Transform& root,
                                                       const vorlix::AvatarConstant* avatar,
                                                       const vorlix::ControllerConstant* controller,
                                                       bool allowConstantOptimization, bool hasHierarchy,
                                                       vorlix::memory::Allocator& allocator);
void DestroyAnimatorGenericBindings(AnimatorGenericBindings* bindings, vorlix::memory::Allocator& allocator);

// How many transform bindings to keep: every animated one and every constant
// one up to the last that differs from the scene by 1e-5 or more (NaN
// differs). matches: per transform binding its transform (hierarchy) or null.
size_t CountTransformBindingsToKeep(const AnimationSetBindings& set, Transform* const* matches,
                                    const vorlix::AvatarConstant* avatar, bool hasHierarchy);

void SendTransformChanges(Transform& root, const AnimatorGenericBindings* generic,
                          const AvatarTransformBindings* avatar);
void WriteSkeletonPoseToTransforms(const AvatarTransformBindings& bindings, const vorlix::SkeletonPose& localPose);
void WriteExposedTransforms(const AvatarTransformBindings& bindings, const vorlix::SkeletonPose& globalPose);
bool HasRootTransformBinding(const AnimatorGenericBindings& bindings);
// The root curves onto target, then its hierarchy's pending changes delivered.
void WriteRootTransformValues(const AnimatorGenericBindings& bindings, const vorlix::ValueArray& values,
                              Transform& target);
// Every transform curve but those of skip (may be null); nothing delivered.
void WriteTransformValues(const AnimatorGenericBindings& bindings, const vorlix::ValueArray& values,
                          const Transform* skip);
