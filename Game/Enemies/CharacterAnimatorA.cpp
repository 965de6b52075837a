#include "Game/Enemies/CharacterAnimatorA.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void CharacterAnimatorA::cctor()
{
    StaticFields& s = Statics();
    s.clip0 = 0;
    s.clip1 = 1;
    s.clip2 = 2;
    s.clip3 = 3;
    s.clip4 = 4;
    s.clip5 = 5;
    s.clip6 = 6;
    s.clip7 = 7;
    s.clip8 = 8;
    s.clip9 = 9;
    s.pair0 = 0;
    s.pair2 = 2;
    s.pair4 = 4;
    s.pair6 = 6;
    s.pair8 = 8;
}

void CharacterAnimatorA::InitHoldClips() { holdClips = Array<int32_t>::New({0, 1, 6, 7, 8, 9}); }

void CharacterAnimatorA::InitLoopClips() { loopClips = Array<int32_t>::New({2, 3, 4, 5}); }

void CharacterAnimatorA::Awake()
{
    CharacterAnimator::Awake();
    SetMovePair(4);
    SetStandPair(2);
    SetDeathPair(8);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::CharacterAnimatorA, "Assembly-CSharp", "Game", "CharacterAnimatorA") {}
