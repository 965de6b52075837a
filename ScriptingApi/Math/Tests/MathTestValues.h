#pragma once
// Special float values the math tests feed in.

#include <limits>

inline const float kNaN = std::numeric_limits<float>::quiet_NaN();
inline const float kInf = std::numeric_limits<float>::infinity();
