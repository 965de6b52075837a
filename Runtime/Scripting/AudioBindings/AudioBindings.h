#pragma once
// The internal calls of KeltoEngine.AudioClip, AudioListener and
// AudioSource, each turning its managed arguments into the native clip or
// source and calling the audio manager, the source or the clip.
//
// Thread: main thread, at start-up after the scripting runtime.

#include <cstdint>

void RegisterAudioInternalCalls();

// The names RegisterAudioInternalCalls registers (count into count).
const char* const* GetAudioInternalCallNames(int32_t& count);
