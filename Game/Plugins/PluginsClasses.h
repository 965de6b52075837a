#pragma once
// The plugin kit's classes (Game/Plugins), image "Assembly-CSharp-firstpass",
// one line each in PluginsClasses.cpp.

namespace Game
{
void RegisterPluginsClasses();
} // namespace Game
