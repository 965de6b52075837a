#pragma once
// The classes of Game/Toolkit, one line each in ToolkitClasses.cpp.

namespace Game
{
void RegisterToolkitClasses();
} // namespace Game
