/*
 * Fills in a sixteen-clip layout for the base animator, holding pair 8.
 */
#include "Game/Enemies/CharacterAnimatorB.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
// Clips 12 to 15 are in neither list, so they keep Start's Loop mode.
void CharacterAnimatorB::InitHoldClips() { holdClips = Array<int32_t>::New({0, 1, 8, 9, 4, 5, 10, 11}); }

void CharacterAnimatorB::InitLoopClips() { loopClips = Array<int32_t>::New({2, 3, 6, 7}); }

void CharacterAnimatorB::Awake()
{
    CharacterAnimator::Awake();
    SetMovePair(6);
    SetStandPair(2);
    SetDeathPair(10);
    SetStunPair(12);
    SetRecoverPair(14);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::CharacterAnimatorB, "Assembly-CSharp", "Game", "CharacterAnimatorB") {}
