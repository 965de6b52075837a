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

#include <span>
#include <vector>

namespace vorlix
{
namespace testing
{
class GenericAnimator
{
public:
    // clips: the controller's clip list (not owned; entry e plays clips[e]).
    // dynamicValues: what the Animator animates; each layer may write all.
    GenericAnimator(const ControllerConstant& controller, std::span<const ClipMuscleConstant* const> clips,
                    std::span<const builder::ValueDesc> dynamicValues, memory::Allocator& allocator);
    ~GenericAnimator();
    GenericAnimator(const GenericAnimator&) = delete;
    GenericAnimator& operator=(const GenericAnimator&) = delete;

    void Step(float deltaTime);

    ValueArray& Parameters() { return *m_Memory->m_ControllerMemory->m_Values; }
    const ValueArray& Output() const { return *m_Output->m_DynamicValues; }
    ValueArray& Defaults() { return *m_Defaults; }
    ControllerMemory& Controller() { return *m_Memory->m_ControllerMemory; }
    ControllerWorkspace& Workspace() { return *m_Workspace->m_ControllerWorkspace; }
    ControllerClipSet& ClipSet() { return *m_ClipSet; }
    const ValueArrayConstant& DynamicValues() const { return *m_ClipSet->m_DynamicValues; }
    AvatarInput& Input() { return *m_Input; }

private:
    memory::Allocator& m_Allocator;
    const ControllerConstant& m_Controller;
    AvatarConstant* m_Avatar = nullptr;
    AvatarInput* m_Input = nullptr;
    AvatarMemory* m_Memory = nullptr;
    AvatarWorkspace* m_Workspace = nullptr;
    AvatarOutput* m_Output = nullptr;
    ControllerClipSet* m_ClipSet = nullptr;
    ControllerClipMemories* m_ClipMemories = nullptr;
    ValueArray* m_Defaults = nullptr;
    EvaluationSet m_Set;
};
} // namespace testing
} // namespace vorlix
