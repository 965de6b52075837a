#pragma once
// The 27 fixed reverb presets shared by the reverb zone and the reverb
// filter: 0 turns the reverb off, 1-26 are the kit's environments 0-25;
// 27 means the user's own values.

#include "Platform/AudioKit/AudioKitTypes.h"

#include <cstdint>

constexpr int32_t kReverbPresetCount = 27;
constexpr int32_t kReverbPresetUser = 27;

// The record of preset 0..26; null outside.
const FMOD_REVERB_PROPERTIES* GetReverbPreset(int32_t preset);
