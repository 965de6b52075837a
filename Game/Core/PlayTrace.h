#pragma once
// The play trace: one "Play: <frame>: <text>" line in the log for each step
// a scripted run checks (scene changes, shots and what they hit, kills,
// knock-downs, results). Off unless the player runs with the environment
// variable KELTO_PLAY_TRACE set to 1 (the scripts see the program name
// alone of its command line), so a shipped run logs none of it; a
// development build's own debug lines stay as they were.
//
// Thread: main thread only.

#include "Platform/Aotrun/Managed.h"

namespace Game
{
// Whether the environment asks for the trace (read once).
bool IsPlayTraced();
// Writes the line when traced.
void TracePlay(Aotrun::Ref<System::String> text);
} // namespace Game
