#pragma once
// Animator tests: the physics test engine (rendering, mesh components,
// physics, its script stand-in) with the animation classes and a component
// with an animatable float, and a small generic controller built from code:
// state "A" plays a clip moving child "Bone" along x from 0 to 1 over a
// second and setting the probe's "m_Value" to 1; state "B" holds x at 10 and
// "m_Value" at 5. The trigger "Go" cross-fades A to B in 0.25 s; "Driven" is
// a bool that a clip curve animates; "Speed" is a float.

#include "Runtime/Animation/Animator.h"

#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

class AnimationClip;
class AnimatorController;
class Avatar;
struct GenericBinding;

class AnimatedProbe : public Kelto::Component
{
    KELTO_DECLARE_OBJECT_WITH_ID(AnimatedProbe, Component, 7, false) // bindable: below 236
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    AnimatedProbe(MemLabel label, ObjectCreationMode mode) : Component(label, mode) {}
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    float value = 0.0f;
};

// A clip whose dense curves take frames[f][c] at time f / sampleRate, then
// the constant curves, bound in order; its state length is the frames' span.
AnimationClip* NewAnimatorTestClip(const std::vector<std::vector<float>>& frames, float sampleRate,
                                   const std::vector<float>& constants, const std::vector<GenericBinding>& bindings);

struct AnimatorTestScene
{
    Kelto::GameObject* root = nullptr;
    Kelto::GameObject* bone = nullptr;
    Animator* animator = nullptr;
    AnimatedProbe* probe = nullptr;
};

class AnimatorTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The two-state controller (layerCount layers over one machine; layer
    // IK passes set where ikLayers says).
    AnimatorController& TwoStateController(int layerCount = 1, const std::vector<int>& ikLayers = {});
    // One state "Walk" whose clip's motion moves speed units along z per
    // second and sets the probe's value to 7; layerCount layers, IK passes
    // as above.
    AnimatorController& WalkController(float speed, int layerCount = 1, const std::vector<int>& ikLayers = {});
    // The sample humanoid avatar (a root and 24 bones).
    Avatar& HumanoidAvatar();
    // "Root" (animator, probe) with child "Bone"; the controller is set when
    // given.
    AnimatorTestScene MakeScene(const char* name, AnimatorController* controller);

    // One frame of both passes over the animators.
    static void Frame(std::vector<Animator*> animators, float deltaTime, float unscaledDeltaTime = 0.0f);
    static float BoneX(const AnimatorTestScene& scene);
};
