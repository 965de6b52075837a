#include "Game/Enemies/CharacterAnimatorB.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void CharacterAnimatorB::cctor()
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
    s.clip10 = 10;
    s.clip11 = 11;
    s.clip12 = 12;
    s.clip13 = 13;
    s.clip14 = 14;
    s.clip15 = 15;
    s.pair0 = 0;
    s.pair2 = 2;
    s.pair4 = 4;
    s.pair6 = 6;
    s.pair8 = 8;
    s.pair10 = 10;
    s.pair12 = 12;
    s.pair14 = 14;
}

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
