#pragma once
// System.DateTime: a moment of the proleptic Gregorian calendar, years 1 to
// 9999, in ticks of 100 nanoseconds since 0001-01-01 00:00, with a kind
// (unspecified, UTC, local). Local time comes from the C library's time
// zone. Text forms use the invariant culture: ToString() is
// "MM/dd/yyyy HH:mm:ss"; ToString(format) takes the standard formats
// (d D f F g G m o r s t T u U y) and custom patterns (yyyy MM dd HH mm ss
// fff tt ddd MMMM 'literal' ...). Values outside the range raise
// ArgumentOutOfRangeException; malformed formats and texts FormatException.
// Thread: any.

#include "Platform/Aotrun/System/TimeSpan.h"

namespace System
{
KELTO_ENUM(DateTimeKind, int32_t, Unspecified = 0, Utc = 1, Local = 2)
KELTO_ENUM(DayOfWeek, int32_t, Sunday = 0, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday)

struct DateTime
{
    KELTO_VALUE_STRUCT(DateTime)

    static constexpr int64_t MaxTicks = 3155378975999999999LL;
    static constexpr int64_t UnixEpochTicks = 621355968000000000LL;

    KELTO_FIELD(public, uint64_t, dateData); // ticks in the low 62 bits, the kind in the top two

    static DateTime FromTicks(int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified);
    // Raises ArgumentOutOfRangeException for an invalid date or time.
    static DateTime Make(int32_t year, int32_t month, int32_t day);
    static DateTime Make(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
                         int32_t millisecond = 0, DateTimeKind kind = DateTimeKind::Unspecified);

    static DateTime get_Now();    // local
    static DateTime get_UtcNow();
    // The local clock tests and headless runs set: while a source is set,
    // Now answers its value (as local time), Today its date and UtcNow its
    // universal time; null gives the system clock back. Any thread.
    using LocalClock = DateTime (*)();
    static void SetLocalClock(LocalClock clock);
    static DateTime get_Today();  // local midnight
    static bool IsLeapYear(int32_t year);
    static int32_t DaysInMonth(int32_t year, int32_t month);

    int64_t get_Ticks() const { return static_cast<int64_t>(dateData & 0x3FFFFFFFFFFFFFFFull); }
    DateTimeKind get_Kind() const { return static_cast<DateTimeKind>(dateData >> 62); }
    int32_t get_Year() const;
    int32_t get_Month() const;
    int32_t get_Day() const;
    int32_t get_DayOfYear() const;
    DayOfWeek get_DayOfWeek() const;
    int32_t get_Hour() const { return static_cast<int32_t>(get_Ticks() / TimeSpan::TicksPerHour % 24); }
    int32_t get_Minute() const { return static_cast<int32_t>(get_Ticks() / TimeSpan::TicksPerMinute % 60); }
    int32_t get_Second() const { return static_cast<int32_t>(get_Ticks() / TimeSpan::TicksPerSecond % 60); }
    int32_t get_Millisecond() const { return static_cast<int32_t>(get_Ticks() / TimeSpan::TicksPerMillisecond % 1000); }
    DateTime get_Date() const;
    TimeSpan get_TimeOfDay() const { return TimeSpan{get_Ticks() % TimeSpan::TicksPerDay}; }

    DateTime AddTicks(int64_t ticks) const;
    DateTime Add(TimeSpan value) const { return AddTicks(value._ticks); }
    DateTime AddMilliseconds(double value) const;
    DateTime AddSeconds(double value) const { return AddMilliseconds(value * 1000); }
    DateTime AddMinutes(double value) const { return AddMilliseconds(value * 60000); }
    DateTime AddHours(double value) const { return AddMilliseconds(value * 3600000); }
    DateTime AddDays(double value) const { return AddMilliseconds(value * 86400000); }
    // The day is clamped to the length of the new month.
    DateTime AddMonths(int32_t months) const;
    DateTime AddYears(int32_t years) const { return AddMonths(years * 12); }
    TimeSpan Subtract(DateTime other) const { return TimeSpan{get_Ticks() - other.get_Ticks()}; }
    DateTime Subtract(TimeSpan value) const { return AddTicks(-value._ticks); }
    int32_t CompareTo(DateTime other) const;
    DateTime ToLocalTime() const;
    DateTime ToUniversalTime() const;

    Aotrun::Ref<String> ToString() const;
    Aotrun::Ref<String> ToString(String* format) const;
    // Invariant forms: "2014-03-05", "2014-03-05 17:04:09", "2014-03-05T17:04:09.123Z"
    // (converted to local time), "3/5/2014", "3/5/2014 5:04:09 PM",
    // "2014/03/05 17:04".
    static DateTime Parse(String* text);
    static bool TryParse(String* text, DateTime& result);
    // text must follow format exactly (custom or standard patterns).
    static DateTime ParseExact(String* text, String* format);

    friend TimeSpan operator-(DateTime a, DateTime b) { return a.Subtract(b); }
    friend DateTime operator+(DateTime a, TimeSpan b) { return a.Add(b); }
    friend DateTime operator-(DateTime a, TimeSpan b) { return a.Subtract(b); }
    friend bool operator==(DateTime a, DateTime b) { return a.get_Ticks() == b.get_Ticks(); }
    friend bool operator!=(DateTime a, DateTime b) { return a.get_Ticks() != b.get_Ticks(); }
    friend bool operator<(DateTime a, DateTime b) { return a.get_Ticks() < b.get_Ticks(); }
    friend bool operator>(DateTime a, DateTime b) { return a.get_Ticks() > b.get_Ticks(); }
    friend bool operator<=(DateTime a, DateTime b) { return a.get_Ticks() <= b.get_Ticks(); }
    friend bool operator>=(DateTime a, DateTime b) { return a.get_Ticks() >= b.get_Ticks(); }
};
} // namespace System

KELTO_VALUE_TYPE(System::DateTimeKind)
KELTO_VALUE_TYPE(System::DayOfWeek)
