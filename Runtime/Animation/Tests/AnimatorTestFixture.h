#pragma once
// Animator tests: the physics test engine (rendering, mesh components,
// physics, its script stand-in) with the animation classes and a component
// with an animatable float, and the test assets of AnimatorTestAssets.h
// animating it.

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Testing/AnimatorTestAssets.h"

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

struct AnimatorTestScene
{
    Kelto::GameObject* root = nullptr;
    Kelto::GameObject* bone = nullptr;
    Animator* animator = nullptr;
    AnimatedValueProbe* probe = nullptr;
};

class AnimatorTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The test assets (AnimatorTestAssets.h) on AnimatedValueProbe.
    AnimatorController& TwoStateController(int layerCount = 1, const std::vector<int>& ikLayers = {});
    AnimatorController& WalkController(float speed, int layerCount = 1, const std::vector<int>& ikLayers = {});
    Avatar& HumanoidAvatar();
    // "Root" (animator, probe) with child "Bone"; the controller is set when
    // given.
    AnimatorTestScene MakeScene(const char* name, AnimatorController* controller);

    // One frame of both passes over the animators.
    static void Frame(std::vector<Animator*> animators, float deltaTime, float unscaledDeltaTime = 0.0f);
    static float BoneX(const AnimatorTestScene& scene);
};
