#pragma once
// The classes of Game/Tweening, one line each in TweeningClasses.cpp.

namespace Game
{
void RegisterTweeningClasses();
} // namespace Game
