#include "Game/Core/NotBuilt.h"

#include "Platform/Aotrun/Managed.h"

#include <string>

namespace Game
{
void NotBuilt(const char* operation)
{
    Aotrun::Raise<System::NotImplementedException>((std::string(operation) + " is not built yet").c_str());
}
} // namespace Game
