/*
 * Joins the operation's name to a fixed text and raises a managed exception carrying it.
 */
#include "Game/Core/NotBuilt.h"

#include "Platform/Aotrun/Managed.h"

#include <string>

namespace Game
{
void NotBuilt(const char* operation)
{
    const std::string message = std::string("Not built yet: ") + operation;
    Aotrun::Raise<System::NotImplementedException>(message.c_str());
}
} // namespace Game
