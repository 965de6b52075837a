// System.TimeSpan.
#include "Platform/Aotrun/System/TimeSpan.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/String.h"

#include <cmath>
#include <cstdio>

namespace System
{
namespace
{
// Converts value, in units of scale milliseconds, to ticks by way of whole milliseconds. Halves
// round away from zero: 1.5 ms becomes 2.0 and gives 20000 ticks, while -1.5 ms becomes -2.0 and
// gives -20000.
TimeSpan Interval(double value, double scale)
{
    // NaN fails both range comparisons below, so without this test it would reach the integer
    // cast, which is undefined for it.
    if (std::isnan(value))
        Aotrun::RaiseArgument("TimeSpan does not accept floating point Not-a-Number values.");
    const double milliseconds = value * scale + (value >= 0 ? 0.5 : -0.5);
    // The bound is INT64_MAX / 10000 rounded down, so the multiplication by TicksPerMillisecond
    // cannot overflow. Infinities are caught here too.
    if (milliseconds > 922337203685477.0 || milliseconds < -922337203685477.0)
        Aotrun::RaiseOverflow("TimeSpan overflowed because the duration is too long.");
    return TimeSpan{static_cast<int64_t>(milliseconds) * TimeSpan::TicksPerMillisecond};
}

// Sums the parts without limiting any of them to its usual range, so they may be negative or carry
// over: 1 hour and 90 minutes make 150 minutes, 9000 seconds and 90000000000 ticks. Overflow
// raises ArgumentOutOfRange here, whereas Interval raises Overflow.
TimeSpan FromParts(int64_t days, int64_t hours, int64_t minutes, int64_t seconds, int64_t milliseconds)
{
    // The cast on days widens the whole expression to 128 bits. The largest int32 day count alone
    // needs about 1.8e21 ticks, far beyond 64 bits, so the range can only be tested after the sum.
    const __int128 total =
        ((((__int128)days * 24 + hours) * 60 + minutes) * 60 + seconds) * 1000 + milliseconds;
    const __int128 ticks = total * TimeSpan::TicksPerMillisecond;
    if (ticks > INT64_MAX || ticks < INT64_MIN)
        Aotrun::RaiseArgumentOutOfRange(nullptr, "TimeSpan overflowed because the duration is too long.");
    return TimeSpan{static_cast<int64_t>(ticks)};
}
} // namespace

TimeSpan TimeSpan::FromDays(double value) { return Interval(value, 86400000.0); }
TimeSpan TimeSpan::FromHours(double value) { return Interval(value, 3600000.0); }
TimeSpan TimeSpan::FromMinutes(double value) { return Interval(value, 60000.0); }
TimeSpan TimeSpan::FromSeconds(double value) { return Interval(value, 1000.0); }
TimeSpan TimeSpan::FromMilliseconds(double value) { return Interval(value, 1.0); }

TimeSpan TimeSpan::Make(int32_t hours, int32_t minutes, int32_t seconds)
{
    return FromParts(0, hours, minutes, seconds, 0);
}

TimeSpan TimeSpan::Make(int32_t days, int32_t hours, int32_t minutes, int32_t seconds, int32_t milliseconds)
{
    return FromParts(days, hours, minutes, seconds, milliseconds);
}

TimeSpan TimeSpan::Add(TimeSpan other) const
{
    int64_t result = 0;
    // The builtin reports the overflow without performing a signed wrap, which would be undefined
    // behaviour.
    if (__builtin_add_overflow(_ticks, other._ticks, &result))
        Aotrun::RaiseOverflow("TimeSpan overflowed because the duration is too long.");
    return TimeSpan{result};
}

TimeSpan TimeSpan::Subtract(TimeSpan other) const
{
    int64_t result = 0;
    if (__builtin_sub_overflow(_ticks, other._ticks, &result))
        Aotrun::RaiseOverflow("TimeSpan overflowed because the duration is too long.");
    return TimeSpan{result};
}

TimeSpan TimeSpan::Negate() const
{
    // INT64_MIN has no positive counterpart in 64 bits, so it must be refused before the negation.
    if (_ticks == INT64_MIN)
        Aotrun::RaiseOverflow("Negating the minimum value of a twos complement number is invalid.");
    return TimeSpan{-_ticks};
}

TimeSpan TimeSpan::Duration() const
{
    // Same limit as in Negate: the magnitude of INT64_MIN does not fit in a signed tick count.
    if (_ticks == INT64_MIN)
        Aotrun::RaiseOverflow("The duration cannot be returned for TimeSpan.MinValue because the absolute value of "
                              "TimeSpan.MinValue exceeds the value of TimeSpan.MaxValue.");
    return TimeSpan{_ticks < 0 ? -_ticks : _ticks};
}

Aotrun::Ref<String> TimeSpan::ToString() const
{
    const bool negative = _ticks < 0;
    // Negating in unsigned arithmetic gives the right magnitude even for INT64_MIN, namely 2^63.
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(_ticks) : static_cast<uint64_t>(_ticks);
    const uint64_t days = magnitude / TicksPerDay;
    const uint64_t rest = magnitude % TicksPerDay;
    // The longest text is that of the minimum value, -10675199.02:48:05.4775808, at 26 characters,
    // so the buffer never truncates.
    char text[64];
    int length = std::snprintf(text, sizeof(text), "%s", negative ? "-" : "");
    if (days > 0)
        length += std::snprintf(text + length, sizeof(text) - static_cast<size_t>(length), "%llu.",
                                static_cast<unsigned long long>(days));
    // Hours need no modulo because rest is already less than a day.
    length += std::snprintf(text + length, sizeof(text) - static_cast<size_t>(length), "%02llu:%02llu:%02llu",
                            static_cast<unsigned long long>(rest / TicksPerHour),
                            static_cast<unsigned long long>(rest / TicksPerMinute % 60),
                            static_cast<unsigned long long>(rest / TicksPerSecond % 60));
    // The fraction is left out when zero and otherwise has seven digits, one per tick position.
    // For example, -864015000000 ticks print as -1.00:00:01.5000000.
    if (rest % TicksPerSecond != 0)
        std::snprintf(text + length, sizeof(text) - static_cast<size_t>(length), ".%07llu",
                      static_cast<unsigned long long>(rest % TicksPerSecond));
    return String::New(text);
}
} // namespace System

using System::TimeSpan;

KELTO_REGISTER_CLASS(System::TimeSpan, "mscorlib", "System", "TimeSpan")
{
    c.Serializable();
    c.Method<&TimeSpan::get_Ticks>("get_Ticks");
    c.Method<&TimeSpan::get_Days>("get_Days");
    c.Method<&TimeSpan::get_Hours>("get_Hours");
    c.Method<&TimeSpan::get_Minutes>("get_Minutes");
    c.Method<&TimeSpan::get_Seconds>("get_Seconds");
    c.Method<&TimeSpan::get_Milliseconds>("get_Milliseconds");
    c.Method<&TimeSpan::get_TotalDays>("get_TotalDays");
    c.Method<&TimeSpan::get_TotalHours>("get_TotalHours");
    c.Method<&TimeSpan::get_TotalMinutes>("get_TotalMinutes");
    c.Method<&TimeSpan::get_TotalSeconds>("get_TotalSeconds");
    c.Method<&TimeSpan::get_TotalMilliseconds>("get_TotalMilliseconds");
    c.Method<&TimeSpan::FromSeconds>("FromSeconds");
    c.Method<&TimeSpan::FromMilliseconds>("FromMilliseconds");
    c.Method<&TimeSpan::FromDays>("FromDays");
    c.Method<&TimeSpan::ToString>("ToString");
}
