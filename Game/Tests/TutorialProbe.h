#pragma once
// Test-kit battle controller of the tutorial prompt scene through the
// player: it stands in for the main controller on the player's object,
// does nothing of its own and logs "TutorialProbe: tutorial finished at
// <game time>" for each FinishTutorial call.

#include "Game/Battle/BattleController.h"

namespace Game::Tests
{
using namespace Aotrun;

class TutorialProbe : public BattleController
{
    KELTO_MANAGED_CLASS(TutorialProbe, BattleController)

    KELTO_METHOD(public_override, void, Awake, ());
    KELTO_METHOD(public_override, void, Start, ());
    KELTO_METHOD(public_override, void, Update, ());
    KELTO_METHOD(public_override, void, FinishTutorial, ());
};
} // namespace Game::Tests
