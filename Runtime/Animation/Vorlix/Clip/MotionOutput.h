#pragma once
// The root motion of one evaluated clip, blend-tree leaf, layer or avatar,
// and the copy, blend and lerp that carry it from leaves to layers to the
// avatar. A generic flag, a human flag and a body mask choose the parts an
// operation touches:
//
//   root part     "m_DX" and "m_GravityWeight"   generic, or human and mask bit 0
//   generic part  "m_MotionX", "m_MotionStartX",  generic
//                 "m_MotionStopX"
//   leg part      "m_PrevRootX", "m_PrevLeftFootX", human and every leg muscle masked
//                 "m_PrevRightFootX"
//   target part   "m_TargetX"                    human and mask bit 0
//
// Plain data; the operations allocate nothing.

#include "Runtime/Animation/Vorlix/Human/HumanPose.h"
#include "Runtime/Animation/Vorlix/Math/xform.h"

#include <cstdint>

namespace vorlix
{
struct MotionOutput
{
    xform m_DX; // this frame's root motion: motion at the previous time inverted, times motion now
    xform m_MotionX; // motion at the current time
    xform m_MotionStartX; // motion at the clip start (generic clips)
    xform m_MotionStopX; // motion at the clip end (generic clips)
    xform m_PrevRootX; // body root at the previous time (humanoid clips)
    xform m_PrevLeftFootX;
    xform m_PrevRightFootX;
    xform m_TargetX; // target-matching transform, relative to the current motion
    float m_GravityWeight = 0.0f; // 1 when the clip keeps its height
};

// Eight identity transforms, gravity weight 0.
void ResetMotionOutput(MotionOutput& output);

// Copies the selected parts (the gravity weight with the root part).
void MotionOutputCopy(MotionOutput& destination, const MotionOutput& source, bool generic, bool human,
                      const HumanPoseMask& mask);

// destination = the weighted blend of count sources (destination not among
// them). Translations are weighted sums; rotations sign-aligned sums topped
// up with identity by 1 - (sum of weights) when it is below 1, then
// normalised; the gravity weight is the weighted mean (0 when the weights
// sum to 0). Unselected transforms end with zero rotation and scale 1.
void MotionOutputBlend(MotionOutput& destination, const MotionOutput* const* sources, const float* weights,
                       uint32_t count, bool generic, bool human, const HumanPoseMask& mask);

// Moves the selected parts of destination toward source by k (XformBlend;
// gravity weight by lerp). k within 0.000001 of 1, above, or NaN: a copy.
void MotionOutputLerp(MotionOutput& destination, const MotionOutput& source, bool generic, bool human,
                      const HumanPoseMask& mask, float k);
} // namespace vorlix
