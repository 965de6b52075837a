/*
 * Orders rational times by 128-bit cross products: 1/3 and 200/600 both give 600. Invalid times
 * become 0/1.
 */
#include "Platform/Media/MediaTime.h"

namespace Media
{
int CompareMediaTimes(const MediaTime& a, const MediaTime& b)
{
    const __int128 left = __int128(a.IsValid() ? a.value : 0) * (b.IsValid() ? b.timescale : 1);
    const __int128 right = __int128(b.IsValid() ? b.value : 0) * (a.IsValid() ? a.timescale : 1);
    return left < right ? -1 : left > right ? 1 : 0;
}
} // namespace Media
