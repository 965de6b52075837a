#pragma once
// The one block of eight callback arrays through which modules hook into a
// few moments of the player's life; the player runs an array by its number
// without knowing what it holds:
//   0  each level load that replaces the scene, after "OnLevelWasLoaded"
//   2  the same load, after the previous scene was destroyed (before the
//      unload time is printed)
//   5  once, as the last step of the engine's graphics start
//   1, 3, 4, 6, 7  never run by the player
// Nothing is allocated: six callbacks per array, 48 in all. A registration
// into a full array is dropped with an error naming the array.
//
// Main thread only.

class CallbackArray6;

enum StartupCallbackArrayIndex
{
    kLevelLoadedCallbacks = 0,
    kSceneUnloadedCallbacks = 2,
    kGraphicsInitializedCallbacks = 5,
    kStartupCallbackArrayCount = 8,
};

// Array 0; array k is element k. Never null.
CallbackArray6* GetStartupCallbackArray();
// Empties arrays 0 to 7 in order. The block starts empty at program load.
void ClearStartupCallbackArrays();
