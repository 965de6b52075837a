#pragma once
// The classes of Game/DataIO, one line each in DataIOClasses.cpp.

namespace Game
{
void RegisterDataIOClasses();
} // namespace Game
