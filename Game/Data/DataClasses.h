#pragma once
// The classes of Game/Data, one line each in DataClasses.cpp.

namespace Game
{
void RegisterDataClasses();
} // namespace Game
