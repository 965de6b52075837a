#pragma once
// The channel-mask bit of a vertex channel, as the mesh tests spell masks.

#include <cstdint>

inline constexpr uint32_t Bit(int channel) { return 1u << channel; }
