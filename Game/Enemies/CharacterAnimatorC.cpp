/*
 * Fills in a sixteen-clip layout with the same pair numbers as B.
 */
#include "Game/Enemies/CharacterAnimatorC.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
// Pair 8 is absent here and listed as looping below, whereas B holds its last frame.
void CharacterAnimatorC::InitHoldClips() { holdClips = Array<int32_t>::New({0, 1, 4, 5, 10, 11}); }

void CharacterAnimatorC::InitLoopClips() { loopClips = Array<int32_t>::New({2, 3, 8, 9, 6, 7}); }

void CharacterAnimatorC::Awake()
{
    CharacterAnimator::Awake();
    SetMovePair(6);
    SetStandPair(2);
    SetDeathPair(10);
    SetStunPair(12);
    SetRecoverPair(14);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::CharacterAnimatorC, "Assembly-CSharp", "Game", "CharacterAnimatorC") {}
