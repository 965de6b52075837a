#pragma once
// The first level at start-up: the scene objects of build index 0, which are
// stored in "mainData" together with the global managers, are read as a level
// (fresh instance IDs, not persistent, so they can be active), woken all at
// once bucket by bucket, and the time manager's clocks start afresh. The
// managers that are in memory already are not read again. This covers the
// start of a player only; replacing and adding levels belong to the level
// loader.
//
// Thread: main thread, after PlayerInitEngineGraphics; nothing else may be
// loading meanwhile.

void PlayerStartFirstLevel();
