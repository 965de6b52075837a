#pragma once
// Runs the Animator's per-frame sequence for many Animators on a job
// scheduler, as the Animator update does: jobs over runs of Animators for
// the evaluation (state machines, controller, avatar integration), then,
// once all are done, for the passes (feet and goals, IK and retargeting, the
// avatar pose). Each job touches only its own Animator's
// records; constants are shared read-only.

#include "Runtime/Animation/Vorlix/Testing/GenericAnimator.h"

#include <span>

class JobScheduler;

namespace vorlix
{
namespace testing
{
// One frame of deltaTime for every Animator. Without a free job group the
// Animators run on the calling thread.
void RunAnimatorFrame(JobScheduler& scheduler, std::span<GenericAnimator* const> animators, float deltaTime);
} // namespace testing
} // namespace vorlix
