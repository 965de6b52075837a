#pragma once
// Texts the enemy scripts share with their scenes and the rest of the game:
// one spelling each (the manifest lists the tags).

#include "Platform/Aotrun/Managed.h"

namespace Game::EnemyLiterals
{
using namespace Aotrun;

// The player's object; enemies aim at, turn to and look for it.
inline Ref<System::String> PlayerTag() { return "Player"_s; }
// The child of a marker's path template that an enemy rides.
constexpr const char* kMarkerTag = "PathMarker";
inline Ref<System::String> MarkerTag() { return System::String::New(kMarkerTag); }
// The animation state of a marker's path template (its default clip) that a
// rider reads the ride's time from.
constexpr const char* kPathClipName = "Path";
inline Ref<System::String> PathClipName() { return System::String::New(kPathClipName); }
} // namespace Game::EnemyLiterals
