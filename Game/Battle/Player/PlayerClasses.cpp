#include "Game/Battle/Player/PlayerClasses.h"

#include "Game/Battle/Player/PlayerController.h"

namespace Game
{
// Each class of the folder, one line: "Class::GetClass();".
void RegisterPlayerClasses()
{
    PlayerController::GetClass();
}
} // namespace Game
