#pragma once
// Animator assets made from code for the animator's tests and benchmarks,
// in the object model of the caller's engine (the animation classes
// registered). probeClassID: a component class (below 236) with a float
// field "m_Value" on the animator's object, animated by the clips, such as
// AnimatedValueProbe.
//   NewTwoStateTestController: state "A" plays a clip moving child "Bone"
//     along x from 0 to 1 over a second and setting "m_Value" to 1; state
//     "B" holds x at 10 and "m_Value" at 5. The trigger "Go" cross-fades A
//     to B in 0.25 s; "Driven" is a bool animated by a clip curve; "Speed"
//     a float.
//   NewWalkTestController: one state "Walk" whose clip's motion moves speed
//     units along z per second and sets "m_Value" to 7.
// Both take layerCount layers over the one state machine (layers after the
// first at weight 0), with the IK pass on the layers ikLayers lists.

#include "Runtime/Objects/Component.h"

#include <cstdint>
#include <vector>

// A component with one animatable float, "m_Value" (class 7: bindable, as
// the binding cache keeps tables for classes below 236). Register it with
// RegisterAnimatedValueProbe before the class table is built.
class AnimatedValueProbe : public Kelto::Component
{
    KELTO_DECLARE_OBJECT_WITH_ID(AnimatedValueProbe, Component, 7, false)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    AnimatedValueProbe(MemLabel label, ObjectCreationMode mode) : Component(label, mode) {}
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    float value = 0.0f;
};
void RegisterAnimatedValueProbe();

class AnimationClip;
class AnimatorController;
class Avatar;
struct GenericBinding;

// A clip whose dense curves take frames[f][c] at time f / sampleRate, then
// the constant curves, bound in order; it loops over the frames' span.
AnimationClip* NewAnimatorTestClip(const std::vector<std::vector<float>>& frames, float sampleRate,
                                   const std::vector<float>& constants, const std::vector<GenericBinding>& bindings);
AnimatorController& NewTwoStateTestController(int32_t probeClassID, int layerCount = 1,
                                              const std::vector<int>& ikLayers = {});
AnimatorController& NewWalkTestController(float speed, int32_t probeClassID, int layerCount = 1,
                                          const std::vector<int>& ikLayers = {});
// The sample humanoid avatar (a root and 24 bones).
Avatar& NewHumanoidTestAvatar();
