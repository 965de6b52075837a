/*
 * Starts the engine an animator test runs in, builds its small scene and steps it by hand. SetUp
 * creates the binding cache before the engine starts and TearDown releases it after the engine
 * stops, so the cache outlives the objects that the engine holds. Scenes and test controllers can
 * only be made between the two. Frame then drives the given animators, and BoneX reads back what
 * was written to the child transform.
 */
#include "Runtime/Animation/Tests/AnimatorTestFixture.h"

#include "Runtime/Animation/AnimationClassList.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorManager.h"
#include "Runtime/Animation/Binding/AnimationBindingCache.h"

#include "Runtime/Physics/Tests/PhysicsTestEngine.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ManagerContext.h"

#include "Runtime/Transfer/TransferFunctions.h"

namespace
{
// Handed to the engine start as a callback; registering the probe's class is what lets MakeScene
// add that component by name.
void RegisterAnimatorTestClasses()
{
    RegisterAnimationClasses();
    RegisterAnimatedValueProbe();
}
} // namespace

void AnimatorTest::SetUp()
{
    CreateAnimationBindingCache();
    StartPhysicsTestEngine(&RegisterAnimatorTestClasses);
    SetIsPlaying(true);
}

void AnimatorTest::TearDown()
{
    StopPhysicsTestEngine();
    ReleaseAnimationBindingCache();
}

AnimatorController& AnimatorTest::TwoStateController(int layerCount, const std::vector<int>& ikLayers)
{
    return NewTwoStateTestController(AnimatedValueProbe::kClassID, layerCount, ikLayers);
}

AnimatorController& AnimatorTest::WalkController(float speed, int layerCount, const std::vector<int>& ikLayers)
{
    return NewWalkTestController(speed, AnimatedValueProbe::kClassID, layerCount, ikLayers);
}

Avatar& AnimatorTest::HumanoidAvatar() { return NewHumanoidTestAvatar(); }

AnimatorTestScene AnimatorTest::MakeScene(const char* name, AnimatorController* controller)
{
    AnimatorTestScene scene;
    scene.root = &NewPhysicsTestObject(name, Vector3f(0, 0, 0), {"Animator"});
    scene.bone = &NewPhysicsTestObject("Bone", Vector3f(0, 0, 0), {}, scene.root);
    scene.probe = static_cast<AnimatedValueProbe*>(Kelto::AddComponent(*scene.root, "AnimatedValueProbe", nullptr));
    scene.animator = scene.root->QueryComponent<Animator>();
    // The controller is set last, when the child and the probe it animates already exist.
    if (controller != nullptr)
        scene.animator->SetRuntimeAnimatorController(controller);
    return scene;
}

// The vector is taken by value, so the pointers stay put during both passes even when the caller
// passes the manager's own list.
void AnimatorTest::Frame(std::vector<Animator*> animators, float deltaTime, float unscaledDeltaTime)
{
    UpdateAnimators(animators.data(), animators.size(), AnimatorPassTimes{true, false, deltaTime, unscaledDeltaTime});
    UpdateAnimators(animators.data(), animators.size(), AnimatorPassTimes{false, true, deltaTime, unscaledDeltaTime});
}

float AnimatorTest::BoneX(const AnimatorTestScene& scene)
{
    return scene.bone->QueryComponent<Transform>()->GetLocalPosition().x;
}
