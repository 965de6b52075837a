// System.DateTime: calendar arithmetic and the local clock.
#include "Platform/Aotrun/System/DateTime.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/String.h"

#include <atomic>
#include <cmath>
#include <ctime>

namespace System
{
namespace
{
// Turns calendar dates into 100-nanosecond tick counts and back, and reads the current time.
// DateToTicks and SplitDate are the two directions of the calendar rule: Make and AddMonths build
// through the first, and the year, month and day getters read through the second. The kind travels
// in the top two bits of the same word, so arithmetic either masks it across or goes through
// FromTicks, which range-checks and stamps it. This pointer is the one piece of shared mutable
// state: while it is set, get_Now and get_UtcNow take their time from it, and get_Today follows
// through get_Now.
std::atomic<DateTime::LocalClock> s_LocalClock{nullptr};

// Days before each month, cumulative. Entry month - 1 is the count before the month and entry
// month the count through its end, so the thirteenth entry lets December use the same subtraction.
constexpr int32_t kDaysToMonth365[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
constexpr int32_t kDaysToMonth366[] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366};

[[noreturn]] void RaiseBadDate()
{
    Aotrun::RaiseArgumentOutOfRange(nullptr, "Year, Month, and Day parameters describe an un-representable DateTime.");
}

int64_t DateToTicks(int32_t year, int32_t month, int32_t day)
{
    // The range test comes first because IsLeapYear raises its own error for a bad year and the
    // month indexes the table below.
    if (year < 1 || year > 9999 || month < 1 || month > 12)
        RaiseBadDate();
    const int32_t* days = DateTime::IsLeapYear(year) ? kDaysToMonth366 : kDaysToMonth365;
    if (day < 1 || day > days[month] - days[month - 1])
        RaiseBadDate();
    const int64_t y = year - 1;
    // Whole days since 0001-01-01, counting leap days of the finished years only. For 1970-01-01,
    // y is 1969: 718685 + 492 - 19 + 4 = 719162 days, which is UnixEpochTicks once multiplied by
    // the ticks of a day.
    const int64_t n = y * 365 + y / 4 - y / 100 + y / 400 + days[month - 1] + day - 1;
    return n * TimeSpan::TicksPerDay;
}

// Year, month and day of a tick count.
void SplitDate(int64_t ticks, int32_t& year, int32_t& month, int32_t& day, int32_t& dayOfYear)
{
    int64_t n = ticks / TimeSpan::TicksPerDay;
    const int64_t y400 = n / 146097;
    n -= y400 * 146097;
    // The last day of a 400-year cycle has n = 146096, which divides to 4 because the fourth
    // century is one day longer. It is held at 3 so that the day stays in that century; y1 needs
    // the same for day 366 of a leap year.
    int64_t y100 = n / 36524;
    if (y100 == 4)
        y100 = 3;
    n -= y100 * 36524;
    const int64_t y4 = n / 1461;
    n -= y4 * 1461;
    int64_t y1 = n / 365;
    if (y1 == 4)
        y1 = 3;
    year = static_cast<int32_t>(y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1);
    n -= y1 * 365;
    dayOfYear = static_cast<int32_t>(n + 1);
    // The fourth year of a group is a leap year, except in the last group of a century (y4 is 24),
    // where only the fourth century of the cycle has one.
    const int32_t* days = (y1 == 3 && (y4 != 24 || y100 == 3)) ? kDaysToMonth366 : kDaysToMonth365;
    // No month exceeds 31 days, so n / 32 + 1 never overshoots and the loop only has to step
    // forward. In a common year n = 59 starts at 2, moves to 3 and gives March 1.
    int32_t m = static_cast<int32_t>(n >> 5) + 1;
    while (n >= days[m])
        ++m;
    month = m;
    day = static_cast<int32_t>(n - days[m - 1] + 1);
}

DateTime FromUnix(time_t seconds, long nanoseconds, DateTimeKind kind)
{
    return DateTime::FromTicks(DateTime::UnixEpochTicks + static_cast<int64_t>(seconds) * TimeSpan::TicksPerSecond +
                                   nanoseconds / 100,
                               kind);
}

// Seconds east of UTC of the local zone at the UTC moment unixSeconds.
int64_t LocalOffsetAt(time_t unixSeconds)
{
    // The offset is asked for a given moment, since daylight saving changes it over the year.
    tm local{};
    localtime_r(&unixSeconds, &local);
    return local.tm_gmtoff;
}
} // namespace

DateTime DateTime::FromTicks(int64_t ticks, DateTimeKind kind)
{
    if (ticks < 0 || ticks > MaxTicks)
        Aotrun::RaiseArgumentOutOfRange("ticks", "Ticks must be between DateTime.MinValue.Ticks and "
                                                 "DateTime.MaxValue.Ticks.");
    // MaxTicks is below 2^62, so a checked tick count cannot run into the kind bits.
    return DateTime{static_cast<uint64_t>(ticks) | (static_cast<uint64_t>(kind) << 62)};
}

DateTime DateTime::Make(int32_t year, int32_t month, int32_t day)
{
    return FromTicks(DateToTicks(year, month, day));
}

DateTime DateTime::Make(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
                        int32_t millisecond, DateTimeKind kind)
{
    // Second 60 is rejected, so a leap second has no representation here.
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        Aotrun::RaiseArgumentOutOfRange(nullptr, "Hour, Minute, and Second parameters describe an un-representable "
                                                 "DateTime.");
    if (millisecond < 0 || millisecond > 999)
        Aotrun::RaiseArgumentOutOfRange("millisecond");
    // The 60LL widens the sum to 64 bits before it is scaled to ticks.
    const int64_t time = ((hour * 60LL + minute) * 60 + second) * TimeSpan::TicksPerSecond +
                         millisecond * TimeSpan::TicksPerMillisecond;
    return FromTicks(DateToTicks(year, month, day) + time, kind);
}

void DateTime::SetLocalClock(LocalClock clock) { s_LocalClock.store(clock); }

DateTime DateTime::get_UtcNow()
{
    // The pointer is loaded once and then called, so a concurrent SetLocalClock(nullptr) cannot
    // slip in between test and call. Only the ticks of the source are used; its kind is replaced
    // by Local.
    if (const LocalClock clock = s_LocalClock.load())
        return FromTicks(clock().get_Ticks(), DateTimeKind::Local).ToUniversalTime();
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return FromUnix(now.tv_sec, now.tv_nsec, DateTimeKind::Utc);
}

DateTime DateTime::get_Now()
{
    if (const LocalClock clock = s_LocalClock.load())
        return FromTicks(clock().get_Ticks(), DateTimeKind::Local);
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // The zone offset is added to the seconds, so the ticks spell the local wall time rather than
    // a UTC moment.
    return FromUnix(now.tv_sec + static_cast<time_t>(LocalOffsetAt(now.tv_sec)), now.tv_nsec, DateTimeKind::Local);
}

DateTime DateTime::get_Today()
{
    const DateTime now = get_Now();
    return FromTicks(now.get_Date().get_Ticks(), DateTimeKind::Local);
}

bool DateTime::IsLeapYear(int32_t year)
{
    if (year < 1 || year > 9999)
        Aotrun::RaiseArgumentOutOfRange("year", "Year must be between 1 and 9999.");
    // 1900 is not a leap year, 2000 is.
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int32_t DateTime::DaysInMonth(int32_t year, int32_t month)
{
    if (month < 1 || month > 12)
        Aotrun::RaiseArgumentOutOfRange("month", "Month must be between one and twelve.");
    const int32_t* days = IsLeapYear(year) ? kDaysToMonth366 : kDaysToMonth365;
    return days[month] - days[month - 1];
}

int32_t DateTime::get_Year() const
{
    // The calendar getters store nothing: each call splits the ticks afresh. Code that needs
    // several parts does the work once by calling SplitDate itself, as AddMonths does.
    int32_t year, month, day, dayOfYear;
    SplitDate(get_Ticks(), year, month, day, dayOfYear);
    return year;
}

int32_t DateTime::get_Month() const
{
    int32_t year, month, day, dayOfYear;
    SplitDate(get_Ticks(), year, month, day, dayOfYear);
    return month;
}

int32_t DateTime::get_Day() const
{
    int32_t year, month, day, dayOfYear;
    SplitDate(get_Ticks(), year, month, day, dayOfYear);
    return day;
}

int32_t DateTime::get_DayOfYear() const
{
    int32_t year, month, day, dayOfYear;
    SplitDate(get_Ticks(), year, month, day, dayOfYear);
    return dayOfYear;
}

DayOfWeek DateTime::get_DayOfWeek() const
{
    // Day 0, 0001-01-01, is a Monday, hence the + 1 with Sunday as 0. Day 719162 gives 719163 % 7
    // = 4, Thursday.
    return static_cast<DayOfWeek>((get_Ticks() / TimeSpan::TicksPerDay + 1) % 7);
}

DateTime DateTime::get_Date() const
{
    const int64_t ticks = get_Ticks();
    return DateTime{static_cast<uint64_t>(ticks - ticks % TimeSpan::TicksPerDay) | (dateData & 0xC000000000000000ull)};
}

DateTime DateTime::AddTicks(int64_t ticks) const
{
    const int64_t current = get_Ticks();
    // Comparing against the remaining room avoids forming current + ticks, which could overflow.
    if (ticks > MaxTicks - current || ticks < -current)
        Aotrun::RaiseArgumentOutOfRange("value", "The added or subtracted value results in an un-representable "
                                                 "DateTime.");
    return DateTime{static_cast<uint64_t>(current + ticks) | (dateData & 0xC000000000000000ull)};
}

DateTime DateTime::AddMilliseconds(double value) const
{
    // Rounds to whole milliseconds, halves away from zero: 1.5 adds 2, -1.5 subtracts 2 and 0.4
    // adds nothing. AddSeconds, AddMinutes, AddHours and AddDays inherit this.
    const double milliseconds = value + (value >= 0 ? 0.5 : -0.5);
    // The limit is the length of 9999 years in milliseconds. The negated form also rejects NaN,
    // which fails both comparisons, and keeps the cast below within int64_t.
    if (!(milliseconds > -315537897600000.0 && milliseconds < 315537897600000.0))
        Aotrun::RaiseArgumentOutOfRange("value", "Value to add was out of range.");
    return AddTicks(static_cast<int64_t>(milliseconds) * TimeSpan::TicksPerMillisecond);
}

DateTime DateTime::AddMonths(int32_t months) const
{
    if (months < -120000 || months > 120000)
        Aotrun::RaiseArgumentOutOfRange("months", "Months value must be between +/-120000.");
    int32_t year, month, day, dayOfYear;
    SplitDate(get_Ticks(), year, month, day, dayOfYear);
    int32_t index = month - 1 + months;
    if (index >= 0)
    {
        month = index % 12 + 1;
        year += index / 12;
    }
    else
    {
        // Division truncates toward zero, so negative indexes need their own formulas. January
        // minus one month has index -1: month 12 + 0 = 12, year + (-12 / 12), one year back.
        month = 12 + (index + 1) % 12;
        year += (index - 11) / 12;
    }
    if (year < 1 || year > 9999)
        Aotrun::RaiseArgumentOutOfRange("months", "The added or subtracted value results in an un-representable "
                                                  "DateTime.");
    const int32_t days = DaysInMonth(year, month);
    // January 31 plus one month becomes February 28 or 29. The time of day and the kind are
    // carried over unchanged.
    if (day > days)
        day = days;
    return DateTime{static_cast<uint64_t>(DateToTicks(year, month, day) + get_Ticks() % TimeSpan::TicksPerDay) |
                    (dateData & 0xC000000000000000ull)};
}

int32_t DateTime::CompareTo(DateTime other) const
{
    // Kinds are ignored: a UTC and a local value with equal ticks compare as equal.
    return get_Ticks() < other.get_Ticks() ? -1 : (get_Ticks() > other.get_Ticks() ? 1 : 0);
}

DateTime DateTime::ToLocalTime() const
{
    // An unspecified kind is taken as UTC here, but as local in ToUniversalTime.
    if (get_Kind() == DateTimeKind::Local)
        return *this;
    const int64_t ticks = get_Ticks();
    const time_t unixSeconds = static_cast<time_t>((ticks - UnixEpochTicks) / TimeSpan::TicksPerSecond);
    const int64_t local = ticks + LocalOffsetAt(unixSeconds) * TimeSpan::TicksPerSecond;
    // A shift past either end of the range is clamped instead of raising.
    return FromTicks(local < 0 ? 0 : (local > MaxTicks ? MaxTicks : local), DateTimeKind::Local);
}

DateTime DateTime::ToUniversalTime() const
{
    if (get_Kind() == DateTimeKind::Utc)
        return *this;
    const int64_t ticks = get_Ticks();
    int32_t year, month, day, dayOfYear;
    SplitDate(ticks, year, month, day, dayOfYear);
    tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = get_Hour();
    local.tm_min = get_Minute();
    local.tm_sec = get_Second();
    // A negative value makes mktime decide whether daylight saving applies at that local time.
    local.tm_isdst = -1;
    mktime(&local); // fills in the zone's offset at that local time
    const int64_t utc = ticks - static_cast<int64_t>(local.tm_gmtoff) * TimeSpan::TicksPerSecond;
    return FromTicks(utc < 0 ? 0 : (utc > MaxTicks ? MaxTicks : utc), DateTimeKind::Utc);
}
} // namespace System

using System::DateTime;

KELTO_REGISTER_CLASS(System::DateTime, "mscorlib", "System", "DateTime")
{
    c.Serializable();
    c.Method<&DateTime::get_Now>("get_Now");
    c.Method<&DateTime::get_UtcNow>("get_UtcNow");
    c.Method<&DateTime::get_Today>("get_Today");
    c.Method<&DateTime::get_Ticks>("get_Ticks");
    c.Method<&DateTime::get_Year>("get_Year");
    c.Method<&DateTime::get_Month>("get_Month");
    c.Method<&DateTime::get_Day>("get_Day");
    c.Method<&DateTime::get_Hour>("get_Hour");
    c.Method<&DateTime::get_Minute>("get_Minute");
    c.Method<&DateTime::get_Second>("get_Second");
    c.Method<&DateTime::get_Millisecond>("get_Millisecond");
    c.Method<&DateTime::get_DayOfWeek>("get_DayOfWeek");
    c.Method<&DateTime::AddDays>("AddDays");
    c.Method<&DateTime::AddSeconds>("AddSeconds");
    // ToString is overloaded, so the casts pick which member each entry binds; both are registered
    // under the same name.
    c.Method<static_cast<Aotrun::Ref<System::String> (DateTime::*)() const>(&DateTime::ToString)>("ToString");
    c.Method<static_cast<Aotrun::Ref<System::String> (DateTime::*)(System::String*) const>(&DateTime::ToString)>("ToString");
    c.Method<&DateTime::Parse>("Parse");
}

KELTO_REGISTER_VALUE_TYPE(System::DateTimeKind, "mscorlib", "System", "DateTimeKind")
{
}

KELTO_REGISTER_VALUE_TYPE(System::DayOfWeek, "mscorlib", "System", "DayOfWeek")
{
}
