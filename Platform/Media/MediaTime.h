#pragma once
// MediaTime: a rational time (value / timescale seconds) with the platform's
// flags and epoch. Times with the valid flag compare by their value in
// seconds; invalid times are zero.
//
// Threads: any (plain value).

#include <cstdint>

namespace Media
{
constexpr uint32_t kMediaTimeValid = 1;

struct MediaTime
{
    int64_t value = 0;
    int32_t timescale = 0;
    uint32_t flags = 0;
    int64_t epoch = 0;

    bool IsValid() const { return (flags & kMediaTimeValid) != 0 && timescale > 0; }
    // Seconds; 0 for an invalid time.
    double Seconds() const { return IsValid() ? double(value) / double(timescale) : 0.0; }
};

inline MediaTime MakeMediaTime(int64_t value, int32_t timescale)
{
    return MediaTime{value, timescale, kMediaTimeValid, 0};
}
inline MediaTime ZeroMediaTime() { return MakeMediaTime(0, 1); }

// <0, 0, >0 by exact rational comparison (invalid times count as zero).
int CompareMediaTimes(const MediaTime& a, const MediaTime& b);
inline bool operator==(const MediaTime& a, const MediaTime& b) { return CompareMediaTimes(a, b) == 0; }
inline bool operator!=(const MediaTime& a, const MediaTime& b) { return CompareMediaTimes(a, b) != 0; }
inline bool operator<(const MediaTime& a, const MediaTime& b) { return CompareMediaTimes(a, b) < 0; }
inline bool operator<=(const MediaTime& a, const MediaTime& b) { return CompareMediaTimes(a, b) <= 0; }
} // namespace Media
