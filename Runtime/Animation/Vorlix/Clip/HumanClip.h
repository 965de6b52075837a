#pragma once
// Evaluation of a humanoid clip for one blend-tree leaf: the pose from the
// clip's root, goal and muscle curves, expressed relative to the motion;
// the motion from the clip's motion curves or, without them, from the body
// root through the clip's root-motion options; the frame's delta with the
// loop wrap; the loop-pose correction ("m_LoopBlend"); the previous feet for
// foot stabilisation; the target-matching transform; and the mirror.
//
// Per leaf and frame: EvaluateHumanPreviousX before the clip is sampled at
// the current time, EvaluateHumanClip after. Nothing is allocated.

#include "Runtime/Animation/Vorlix/Clip/ClipMuscle.h"
#include "Runtime/Animation/Vorlix/Clip/MotionOutput.h"

namespace vorlix
{
// "m_PrevRootX", "m_PrevLeftFootX" and "m_PrevRightFootX" of output: the
// body root and the two foot goals (in the root's frame) at the input's
// previous time.
void EvaluateHumanPreviousX(const ClipMuscleConstant& constant, const ClipMuscleInput& input,
                            MotionOutput& output, ClipMemory& memory);

// values: one float per curve of the clip, sampled at the input's current
// time (the pose and the current motion are read from them); output's
// previous root and feet are those EvaluateHumanPreviousX wrote. Writes
// pose (root, goals, muscles; relative to the motion) and output's "m_DX",
// "m_MotionX", "m_PrevLeftFootX", "m_PrevRightFootX" and "m_TargetX"; the
// rest of output stays. Target index 0 targets the
// motion, 1 the body root, 2-5 goals 0-3; any other index leaves
// "m_TargetX" the identity. A target n whole cycles ahead of a looping,
// loop-blended clip carries n cycles of motion.
void EvaluateHumanClip(const ClipMuscleConstant& constant, const ClipMuscleInput& input, const float* values,
                       MotionOutput& output, HumanPose& pose, ClipMemory& memory);
} // namespace vorlix
