#pragma once
// Checks of the runtime constants that come from files and downloaded
// bundles, one per constant family, run by the asset loaders before a
// constant is used. Evaluation trusts what they accept: parents before
// children, indices inside their arrays and slots, arrays present where
// their counts say so, dense samples covering frames × curves, streamed keys
// addressing streamed curves.
//
// Each returns true when the constant is sound; otherwise it logs one error
// ("Invalid animation data: ..."), tied to instanceID (0 for none), and
// returns false. Main thread or loading thread; reads only.

#include <cstdint>

namespace vorlix
{
struct BlendTreeConstant;
struct Clip;
struct ClipMuscleConstant;
struct Human;
struct Skeleton;
struct SkeletonPose;
struct StateMachineConstant;
struct ControllerConstant;
struct ValueArrayConstant;

bool ValidateValueArrayConstant(const ValueArrayConstant& constant, int instanceID = 0);
bool ValidateSkeleton(const Skeleton& skeleton, int instanceID = 0);
// A pose used with skeleton: at least as many transforms as it has nodes.
bool ValidateSkeletonPose(const SkeletonPose& pose, const Skeleton& skeleton, int instanceID = 0);
// Includes the clip's binding, when it has one.
bool ValidateClip(const Clip& clip, int instanceID = 0);
// A human constant: skeleton and reference pose sound, every human bone −1
// or inside the skeleton, the required bones mapped, the limb bones (legs,
// feet, arms, hands) with axes, each flagged hand present and every hand's
// finger bones −1 or inside the skeleton, handle and collider arrays present
// where counted. A human whose skeleton is absent or has no node is accepted
// as no human (callers skip it).
bool ValidateHuman(const Human& human, int instanceID = 0);
// A map of count entries, each −1 or below targetCount; what names the
// targets in the message ("values", "nodes").
bool ValidateIndexMap(const int32_t* map, uint32_t count, uint32_t targetCount, const char* what,
                      int instanceID = 0);
// A muscle clip: its clip sound (a null clip has no curves), every index
// slot -1 or one of the clip's curves, value deltas absent or at least one
// per curve.
bool ValidateClipMuscleConstant(const ClipMuscleConstant& constant, int instanceID = 0);
// A blend tree played with the parameters: nodes present, each node's
// children after it and inside the tree with one parent each, the blend data
// of every inner node present and sized for its children (neighbours inside
// them), and every parameter an inner node blends by a float parameter of
// the constant.
bool ValidateBlendTree(const BlendTreeConstant& tree, const ValueArrayConstant* parameters, int instanceID = 0);
// A state machine played with the parameters over a clip set of clipCount
// entries: states, transitions and conditions present; the default state and
// every destination a state; at most 19,999 own transitions per state and
// 9,999 any-state ones (the numbering of running transitions); each state
// with the machine's motion set count, every blend tree index -1 or one of
// its trees (each sound), every leaf info's clips inside the clip set.
bool ValidateStateMachine(const StateMachineConstant& constant, const ValueArrayConstant* parameters,
                          uint32_t clipCount, int instanceID = 0);
// A controller over a clip set of clipCount entries: its layers present, each
// naming no state machine or one of them and a motion set that machine has;
// its parameters sound; every state machine sound (ValidateStateMachine).
bool ValidateController(const ControllerConstant& controller, uint32_t clipCount, int instanceID = 0);
} // namespace vorlix
