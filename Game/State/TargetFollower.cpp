/*
 * Start caches the object's own transform, and LateUpdate moves it through FollowTarget, which
 * therefore needs CacheTransform to have run first. When both options are set, followRotation wins
 * and followForward is ignored.
 */
#include "Game/State/TargetFollower.h"

#include "ScriptingApi/Core/Transform.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void TargetFollower::Start() { CacheTransform(); }

// Late: the target has made its move of the frame.
void TargetFollower::LateUpdate() { FollowTarget(); }

void TargetFollower::CacheTransform() { ownTransform = get_transform(); }

void TargetFollower::FollowTarget()
{
    ownTransform->set_position(target->get_position());
    if (followRotation)
        ownTransform->set_rotation(target->get_rotation());
    else if (followForward)
        ownTransform->set_forward(target->get_forward());
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::TargetFollower, "Assembly-CSharp", "Game", "TargetFollower") {}
