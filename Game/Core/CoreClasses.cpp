#include "Game/Core/CoreClasses.h"

namespace Game
{
// Each class of the folder, one line: "Class::GetClass();".
void RegisterCoreClasses() {}
} // namespace Game
