#pragma once
// The record system's classes in the game's image.

namespace Game
{
void RegisterRecordsClasses();
}
