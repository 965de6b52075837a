#include "Game/Core/CoreClasses.h"

#include "Game/Core/ComponentLookup.h"
#include "Game/Core/GameSettings.h"

namespace Game
{
// Each class of the folder, one line: "Class::GetClass();".
void RegisterCoreClasses()
{
    GameSettings::GetClass();
    ComponentLookup::GetClass();
}
} // namespace Game
