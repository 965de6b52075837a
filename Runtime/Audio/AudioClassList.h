#pragma once
// The audio module's class list, called from the start-up list after the
// lists of the areas below it: the manager, listener, source, clip, the
// audio behaviour base, the six filters, the reverb zone, the filter base
// and the web-camera texture, in the module's order (each register function enters its base
// first, so the order only decides which callbacks run first).

#include <cstdint>

inline constexpr int32_t kAudioModuleClassOrder[] = {
    11,  // AudioManager
    81,  // AudioListener
    82,  // AudioSource
    83,  // AudioClip
    180, // AudioBehaviour
    164, // AudioReverbFilter
    165, // AudioHighPassFilter
    166, // AudioChorusFilter
    167, // AudioReverbZone
    168, // AudioEchoFilter
    169, // AudioLowPassFilter
    170, // AudioDistortionFilter
    181, // AudioFilter
    158, // WebCamTexture
};

void RegisterAudioClasses();
