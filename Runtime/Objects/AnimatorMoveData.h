#pragma once
// AnimatorMoveData: the argument of "OnAnimatorMoveBuiltin" (type code
// kMessageParameterRootMotion, by address), by which an animator hands its
// frame's root motion to the component that moves the body (a rigid body, a
// character controller, a 2D body). A receiver that moved the body itself
// sets consumed; otherwise the animator moves the transform.

#include "Runtime/Core/Math/Quaternionf.h"
#include "Runtime/Core/Math/Vector3f.h"

struct AnimatorMoveData
{
    Vector3f deltaPosition;   // the frame's root-motion translation, world space
    Quaternionf rotation;     // the avatar's new world rotation, normalised
    float gravityWeight;      // 0 when the animator has no motion output
    bool consumed;            // false when sent
};
