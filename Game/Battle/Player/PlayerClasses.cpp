#include "Game/Battle/Player/PlayerClasses.h"

#include "Game/Battle/Player/PlayerController.h"
#include "Game/Battle/Player/RaycastHitDistanceComparer.h"
#include "Game/Battle/Player/ScreenMarkers.h"

namespace Game
{
// Each class of the folder, one line: "Class::GetClass();".
void RegisterPlayerClasses()
{
    PlayerController::GetClass();
    ScreenMarkers::GetClass();
    RaycastHitDistanceComparer::GetClass();
}
} // namespace Game
