#pragma once
// The least of the engine that audio needs, for the fuzz target and the
// benchmark: the object model with messages built and the audio classes
// registered, and an audio manager placed in the context whose kit runs on
// the given default output. Main thread.

#include "Platform/AudioKit/AudioKitTypes.h"

class AudioManager;

void StartAudioTestEngine();
// Destroys every object left, then undoes the start.
void StopAudioTestEngine();
// A manager made from code, in context slot 3, awake (its kit started).
AudioManager* CreateAudioManagerForTest(AudioKit::OutputType output);
