#pragma once
// One generic Animator's evaluation records for the tests, the harness and
// the benchmarks: a controller over muscle clips whose generic curves feed
// the dynamic values by name (a position, rotation or scale value takes the
// curve named by its ID and the two or three that follow it), no avatar
// skeleton. Step runs a frame as the Animator does: state machines,
// controller, avatar integration.

#include "Runtime/Animation/Vorlix/Avatar/Avatar.h"
#include "Runtime/Animation/Vorlix/Builder/ControllerBuilder.h"
#include "Runtime/Animation/Vorlix/Clip/ClipMuscle.h"
#include "Runtime/Animation/Vorlix/Controller/ControllerClipSet.h"
#include "Runtime/Animation/Vorlix/Controller/ControllerEvaluation.h"
#include "Runtime/Animation/Vorlix/Testing/LinearAllocator.h"

#include <span>
#include <vector>

namespace vorlix
{
namespace testing
{
// An avatar for the Animator (parts not owned): a skeleton with its
// reference pose and, for a humanoid, its human.
struct AvatarParts
{
    Skeleton* skeleton = nullptr;
    SkeletonPose* pose = nullptr;
    Human* human = nullptr;
    bool hasTransformHierarchy = false;
    // Each node's position, rotation and scale bound to the dynamic value of
    // that type named by the node's ID, where there is one.
    bool bindNodesByID = false;
};

class GenericAnimator
{
public:
    // clips: the controller's clip list (not owned; entry e plays clips[e]).
    // dynamicValues: what the Animator animates; each layer may write all.
    // Without avatar parts the avatar has no skeleton.
    GenericAnimator(const ControllerConstant& controller, std::span<const ClipMuscleConstant* const> clips,
                    std::span<const builder::ValueDesc> dynamicValues, memory::Allocator& allocator,
                    const AvatarParts& avatar = {});
    ~GenericAnimator();
    GenericAnimator(const GenericAnimator&) = delete;
    GenericAnimator& operator=(const GenericAnimator&) = delete;

    // A frame as the Animator runs it: state machines, controller, avatar
    // integration, feet and goals, IK and retargeting (humanoids), the avatar
    // pose from the values (root placed, made global), output ready.
    void Step(float deltaTime);
    // The two halves of Step, each a job of its own in the harness.
    void Evaluate(float deltaTime);
    void RunPasses();
    // Whether the passes have a pose to build (a skeleton or a human); without
    // one they only mark the frame evaluated.
    bool HasPoseToBuild() const;

    ValueArray& Parameters() { return *m_Memory->m_ControllerMemory->m_Values; }
    const ValueArray& Output() const { return *m_Output->m_DynamicValues; }
    ValueArray& Defaults() { return *m_Defaults; }
    ControllerMemory& Controller() { return *m_Memory->m_ControllerMemory; }
    ControllerWorkspace& Workspace() { return *m_Workspace->m_ControllerWorkspace; }
    ControllerClipSet& ClipSet() { return *m_ClipSet; }
    const ValueArrayConstant& DynamicValues() const { return *m_ClipSet->m_DynamicValues; }
    AvatarInput& Input() { return *m_Input; }
    AvatarMemory& Memory() { return *m_Memory; }
    AvatarOutput& AvatarOut() { return *m_Output; }
    AvatarWorkspace& AvatarWork() { return *m_Workspace; }
    const AvatarConstant& Avatar() const { return *m_Avatar; }
    // The evaluated skeleton pose (global) once ready, else null.
    const SkeletonPose* EvaluatedPose() const;

private:
    memory::Allocator& m_Allocator;
    // Every record of this Animator, side by side (declared first: it outlives them).
    LinearAllocator m_Records;
    const ControllerConstant& m_Controller;
    AvatarConstant* m_Avatar = nullptr;
    AvatarInput* m_Input = nullptr;
    AvatarMemory* m_Memory = nullptr;
    AvatarWorkspace* m_Workspace = nullptr;
    AvatarOutput* m_Output = nullptr;
    ControllerClipSet* m_ClipSet = nullptr;
    ControllerClipMemories* m_ClipMemories = nullptr;
    ValueArray* m_Defaults = nullptr;
    int32_t* m_BindingIndices = nullptr; // 3 per avatar node, none bound
    EvaluationSet m_Set;
};
} // namespace testing
} // namespace vorlix
