#pragma once
// The classes of Game/Menus, one line each in MenusClasses.cpp.

namespace Game
{
void RegisterMenusClasses();
} // namespace Game
