#pragma once
// The zero values a sheet look-up answers with when nothing holds the name;
// callers keep references to them, so there is one of each.

#include "Runtime/Core/Math/Vector4f.h"

#include <cstdint>

namespace Shadewright
{
inline const float kZeroFloat = 0;
inline const Vector4f kZeroVector(0, 0, 0, 0);
inline const uint64_t kZeroBuffer = 0;
} // namespace Shadewright
