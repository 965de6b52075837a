#pragma once
// The player's start-up steps on stderr, with the milliseconds since the
// program's static start and the thread that reached them, when KELTO_STARTUP_TRACE is
// set; a test of nothing else is all it costs otherwise. Any thread.

void StartupTraceMark(const char* step);
