#pragma once
// The one script-facing random generator behind KeltoEngine.Random, shared by
// every script (not per script, not per thread). It is seeded when the program
// loads, before any script runs, from the calendar time in seconds truncated
// to 32 bits: two runs started within the same second draw the same sequence.
// Scripts cannot seed it; a deterministic run (tests, a headless player on the
// virtual clock) seeds it with SeedScriptingRandom.
//
// Thread: main thread only (a plain global, no lock).

#include <cstdint>

class Rand;

Rand& GetScriptingRandom();
void SeedScriptingRandom(uint32_t seed);
