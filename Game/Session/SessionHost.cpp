#include "Game/Session/SessionHost.h"

#include "Game/Core/NotBuilt.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
bool SessionHost::Request(Ref<System::String>, Ref<System::String>) { NotBuilt("SessionHost::Request"); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::SessionHost, "Assembly-CSharp", "Game", "SessionHost") {}
