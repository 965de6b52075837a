#pragma once
// A controller's clips merged into one value layout. Every distinct binding
// of every clip gets one value (transforms first, then floats and object
// references) and every clip gets five 16-bit maps from those values to its
// own curve numbers (0xFFFF: the clip has no curve for it). Transform
// bindings that every clip holds only in its constant part, always with the
// same values, are constant: they are listed after the animated ones with
// their values, so an animator can drop those already equal to its scene.
//
// The set refers to its clips' muscle clips and reference lists without
// owning them: it is rebuilt whenever a clip changes. Main thread.

#include "Runtime/Objects/AnimationBinding.h"

#include "Runtime/Animation/Vorlix/Memory/Allocator.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorlix
{
struct ControllerClipSet;
struct ControllerConstant;
} // namespace vorlix

struct TransformBinding
{
    uint32_t path;
    uint32_t attribute; // 1 position, 2 rotation, 3 scale
};

struct AnimationSetBindings
{
    size_t floatBindingCount = 0;
    GenericBinding* floatBindings = nullptr;
    size_t referenceBindingCount = 0;
    GenericBinding* referenceBindings = nullptr;
    size_t animatedTransformCount = 0; // the first of the transform bindings
    size_t transformBindingCount = 0;
    TransformBinding* transformBindings = nullptr;
    size_t constantValueCount = 0;
    float* constantValues = nullptr; // 3 or 4 per constant transform binding, in order
    vorlix::ControllerClipSet* animationSet = nullptr;
};

// Curve numbers are 16-bit: a clip with more curves gives no bindings (an
// error is logged) and keeps an empty entry.
inline constexpr uint32_t kMaxSetClipCurves = 0xFFFF;

// clips: instance IDs of the controller's clips, in clip-index order. Null
// when controller is null.
AnimationSetBindings* CreateAnimationSetBindings(const vorlix::ControllerConstant* controller,
                                                 const std::vector<int32_t>& clips,
                                                 vorlix::memory::Allocator& allocator);
// Null does nothing.
void DestroyAnimationSetBindings(AnimationSetBindings* bindings, vorlix::memory::Allocator& allocator);

// The curves of one clip binding: 4 for a rotation, 3 for a position or a
// scale, 1 for anything else.
uint32_t GetBindingCurveCount(const GenericBinding& binding);
