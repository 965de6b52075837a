#include "Game/State/StateClasses.h"

#include "Game/Battle/Dialogs/FadePanel.h"
#include "Game/State/GameGlobals.h"
#include "Game/State/GameState.h"
#include "Game/State/PlayerProfile.h"
#include "Game/State/TargetFollower.h"

namespace Game
{
void RegisterStateClasses()
{
    GameState::GetClass();
    PlayerProfile::GetClass();
    TargetFollower::GetClass();
    GameGlobals::GetClass();
    // Declared for the state's fields; each moves to its own folder's list
    // when its folder gets one.
    FadePanel::GetClass();
}
} // namespace Game
