#pragma once
// Sample animator constants made with the animation runtime's record
// builder, for the data builder's generated assets, the tests and the fuzz
// target's seeds. Each goes into the asset's own allocator (reset first),
// with its size field.
//   FillSampleHumanoidAvatar: a root and the 24 human bones standing in a
//     T-pose, the human description over them (no fingers), the skeleton's
//     own name IDs.
//   FillSampleGenericController: two layers over one state machine (an
//     "Idle" state playing clip 0 and a "Move" state blending clips 0 and 1
//     by "Speed", switched by "Moving" both ways), the parameters "Speed",
//     "Moving", "Grounded" and "Jump" (a trigger) with defaults, and the
//     names of every ID. It plays two clips.

class Avatar;
class AnimatorController;

void FillSampleHumanoidAvatar(Avatar& avatar);
void FillSampleGenericController(AnimatorController& controller);
