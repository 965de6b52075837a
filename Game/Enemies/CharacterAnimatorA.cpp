/*
 * Fills in the ten-clip layout that the base animator's Awake and Start work from.
 */
#include "Game/Enemies/CharacterAnimatorA.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void CharacterAnimatorA::InitHoldClips() { holdClips = Array<int32_t>::New({0, 1, 6, 7, 8, 9}); }

void CharacterAnimatorA::InitLoopClips() { loopClips = Array<int32_t>::New({2, 3, 4, 5}); }

void CharacterAnimatorA::Awake()
{
    // Fills clipNames and runs the overrides above before the pairs are set.
    CharacterAnimator::Awake();
    SetMovePair(4);
    SetStandPair(2);
    SetDeathPair(8);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::CharacterAnimatorA, "Assembly-CSharp", "Game", "CharacterAnimatorA") {}
