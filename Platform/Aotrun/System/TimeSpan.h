/*
 * Represents an interval as one signed 64-bit tick count and derives every other figure from it by
 * dividing by the TicksPer constants. The factories and Make produce a value, the getters split or
 * scale it, and the arithmetic methods return new values without changing their operands. The +
 * and - operators go through Add and Subtract and so share their overflow checks, while
 * comparisons work on the raw ticks.
 */
#pragma once
// System.TimeSpan: a signed interval in ticks of 100 nanoseconds. The From*
// factories round to whole milliseconds as the class library of the era
// did; a result outside the range raises OverflowException.
// Text form: "[-][d.]hh:mm:ss[.fffffff]". Thread: any.

#include "Platform/Aotrun/TypeTraits.h"

#include <cstdint>

namespace System
{
class String;

struct TimeSpan
{
    KELTO_VALUE_STRUCT(TimeSpan)

    static constexpr int64_t TicksPerMillisecond = 10000;
    // Each constant builds on the one before: 10000000 ticks per second, up to 864000000000 per
    // day.
    static constexpr int64_t TicksPerSecond = TicksPerMillisecond * 1000;
    static constexpr int64_t TicksPerMinute = TicksPerSecond * 60;
    static constexpr int64_t TicksPerHour = TicksPerMinute * 60;
    static constexpr int64_t TicksPerDay = TicksPerHour * 24;

    // The only state. The code builds values as TimeSpan{ticks}, which relies on this being the
    // sole field.
    KELTO_FIELD(public, int64_t, _ticks);

    // Takes the count as it is; every int64_t is a valid interval.
    static TimeSpan FromTicks(int64_t ticks) { return TimeSpan{ticks}; }
    static TimeSpan FromDays(double value);
    static TimeSpan FromHours(double value);
    static TimeSpan FromMinutes(double value);
    static TimeSpan FromSeconds(double value);
    static TimeSpan FromMilliseconds(double value);
    static TimeSpan Make(int32_t hours, int32_t minutes, int32_t seconds);
    // Four or five arguments start with days, three with hours: Make(1, 2, 3) begins with 1 hour,
    // Make(1, 2, 3, 4) with 1 day.
    static TimeSpan Make(int32_t days, int32_t hours, int32_t minutes, int32_t seconds, int32_t milliseconds = 0);

    int64_t get_Ticks() const { return _ticks; }
    // The whole range spans about 10.7 million days either way, so the narrowing cast loses
    // nothing.
    int32_t get_Days() const { return static_cast<int32_t>(_ticks / TicksPerDay); }
    // Division and remainder truncate toward zero, so the parts of a negative interval are
    // negative or zero: -90 minutes gives hours -1 and minutes -30.
    int32_t get_Hours() const { return static_cast<int32_t>(_ticks / TicksPerHour % 24); }
    int32_t get_Minutes() const { return static_cast<int32_t>(_ticks / TicksPerMinute % 60); }
    int32_t get_Seconds() const { return static_cast<int32_t>(_ticks / TicksPerSecond % 60); }
    int32_t get_Milliseconds() const { return static_cast<int32_t>(_ticks / TicksPerMillisecond % 1000); }
    // The Total getters express the whole interval in one unit, so 90 minutes gives 1.5 total
    // hours. Very large tick counts lose precision in the conversion to double.
    double get_TotalDays() const { return static_cast<double>(_ticks) / TicksPerDay; }
    double get_TotalHours() const { return static_cast<double>(_ticks) / TicksPerHour; }
    double get_TotalMinutes() const { return static_cast<double>(_ticks) / TicksPerMinute; }
    double get_TotalSeconds() const { return static_cast<double>(_ticks) / TicksPerSecond; }
    double get_TotalMilliseconds() const { return static_cast<double>(_ticks) / TicksPerMillisecond; }

    TimeSpan Add(TimeSpan other) const;      // raises OverflowException
    TimeSpan Subtract(TimeSpan other) const; // raises OverflowException
    TimeSpan Negate() const;
    TimeSpan Duration() const;
    // Compares instead of subtracting, since a difference of distant values could overflow.
    int32_t CompareTo(TimeSpan other) const { return _ticks < other._ticks ? -1 : (_ticks > other._ticks ? 1 : 0); }
    Aotrun::Ref<String> ToString() const;

    friend TimeSpan operator+(TimeSpan a, TimeSpan b) { return a.Add(b); }
    friend TimeSpan operator-(TimeSpan a, TimeSpan b) { return a.Subtract(b); }
    friend bool operator==(TimeSpan a, TimeSpan b) { return a._ticks == b._ticks; }
    friend bool operator!=(TimeSpan a, TimeSpan b) { return a._ticks != b._ticks; }
    friend bool operator<(TimeSpan a, TimeSpan b) { return a._ticks < b._ticks; }
    friend bool operator>(TimeSpan a, TimeSpan b) { return a._ticks > b._ticks; }
    friend bool operator<=(TimeSpan a, TimeSpan b) { return a._ticks <= b._ticks; }
    friend bool operator>=(TimeSpan a, TimeSpan b) { return a._ticks >= b._ticks; }
};
} // namespace System

