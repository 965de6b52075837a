#pragma once
// The first level at start-up: build index 0, whose scene objects are stored
// in "mainData" beside the global managers (which are in memory already and
// are not read again). It is read through the preload manager like any level
// (PreloadLevelOperation.h, mode FirstLevel) and woken all at once, bucket by
// bucket; the time manager's clocks start afresh. Level managers missing from
// the file are made from code.
//
// Thread: main thread, after PlayerInitEngineGraphics.

// Called once, by the shell's start of the first level.
void PlayerStartFirstLevel();
// The load itself: the level record starts at index 0 (nothing kept), the
// level is queued with the preload manager, and the main thread steps the
// manager - integrating what the thread reads - until nothing is loading or
// queued.
void PlayerLoadFirstLevel();
