// System.DateTime text forms and parsing, invariant culture.
#include "Platform/Aotrun/System/DateTime.h"

#include "Platform/Aotrun/Runtime.h"
#include "Platform/Aotrun/String.h"

#include <cstdio>
#include <ctime>
#include <string>

namespace System
{
namespace
{
// Writes dates as text from a pattern and reads them back. For output, PatternOf resolves the
// format to a custom pattern and FormatCustom expands it run by run. Input has two routes over a
// shared Cursor: TryParseText works out the layout from digit counts and separators, while
// ParseWithPattern follows a given pattern. Both answer false for malformed text, which Parse and
// ParseExact turn into a format error and TryParse passes on. These names are indexed by
// DayOfWeek, with Sunday first.
const char* const kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
// Indexed by month - 1. The three-letter forms are the first three characters of these names.
const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
constexpr const char* kBadText = "String was not recognized as a valid DateTime.";

// digits is a minimum width: 5 gives "05" for 2 and "5" for 1, and a longer number is not
// shortened.
std::string Padded(int64_t value, int digits)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%0*lld", digits, static_cast<long long>(value));
    return text;
}

// The pattern of a one-letter standard format, or null.
const char* StandardPattern(char letter)
{
    // Case matters for some letters (d and D, f and F, t and T) and not for others (m, o, r, y).
    // The GMT of r and the Z of u are quoted literals, so they appear whatever the kind and no
    // conversion takes place.
    switch (letter)
    {
    case 'd': return "MM/dd/yyyy";
    case 'D': return "dddd, dd MMMM yyyy";
    case 'f': return "dddd, dd MMMM yyyy HH:mm";
    case 'F': return "dddd, dd MMMM yyyy HH:mm:ss";
    case 'g': return "MM/dd/yyyy HH:mm";
    case 'G': return "MM/dd/yyyy HH:mm:ss";
    case 'm':
    case 'M': return "MMMM dd";
    case 'o':
    case 'O': return "yyyy'-'MM'-'dd'T'HH':'mm':'ss'.'fffffffK";
    case 'r':
    case 'R': return "ddd, dd MMM yyyy HH':'mm':'ss 'GMT'";
    case 's': return "yyyy'-'MM'-'dd'T'HH':'mm':'ss";
    case 't': return "HH:mm";
    case 'T': return "HH:mm:ss";
    case 'u': return "yyyy'-'MM'-'dd HH':'mm':'ss'Z'";
    // Same text as F; the conversion to UTC that sets it apart is made in ToString.
    case 'U': return "dddd, dd MMMM yyyy HH:mm:ss";
    case 'y':
    case 'Y': return "yyyy MMMM";
    default: return nullptr;
    }
}

// Length of the run of equal characters starting at position, itself included, so the result is at
// least 1. In "yyyy-MM" position 0 gives 4. position must lie inside the pattern.
size_t RepeatCount(const std::string& pattern, size_t position)
{
    size_t count = 1;
    while (position + count < pattern.size() && pattern[position + count] == pattern[position])
        ++count;
    return count;
}

std::string OffsetText(const DateTime& value, size_t count)
{
    int64_t seconds = 0;
    if (value.get_Kind() != DateTimeKind::Utc)
    {
        // The offset belongs to a moment, so the value goes to UTC first and the zone is asked for
        // that instant. An unspecified kind counts as local here, because ToUniversalTime treats
        // it so.
        const time_t unixSeconds = static_cast<time_t>(
            (value.ToUniversalTime().get_Ticks() - DateTime::UnixEpochTicks) / TimeSpan::TicksPerSecond);
        tm local{};
        localtime_r(&unixSeconds, &local);
        seconds = local.tm_gmtoff;
    }
    // The sign is taken off before dividing, otherwise an offset of under an hour west would lose
    // it. -12600 seconds gives 3 hours and 30 minutes, "-03:30" in the long form.
    const char sign = seconds < 0 ? '-' : '+';
    if (seconds < 0)
        seconds = -seconds;
    const int64_t hours = seconds / 3600;
    const int64_t minutes = seconds / 60 % 60;
    if (count == 1)
        return sign + std::to_string(hours);
    if (count == 2)
        return sign + Padded(hours, 2);
    return sign + Padded(hours, 2) + ":" + Padded(minutes, 2);
}

std::string FormatCustom(const DateTime& value, const std::string& pattern)
{
    std::string out;
    // There is no increment here: each case must move i past what it consumed, or the loop would
    // not end.
    for (size_t i = 0; i < pattern.size();)
    {
        const char ch = pattern[i];
        const size_t count = RepeatCount(pattern, i);
        switch (ch)
        {
        // One or two letters give the day number, three the short weekday name and more the full
        // one.
        case 'd':
            if (count == 1 || count == 2)
                out += Padded(value.get_Day(), static_cast<int>(count));
            else if (count == 3)
                out += std::string(kDayNames[static_cast<int>(value.get_DayOfWeek())], 3);
            else
                out += kDayNames[static_cast<int>(value.get_DayOfWeek())];
            i += count;
            break;
        case 'f':
        case 'F':
        {
            if (count > 7)
                Aotrun::RaiseFormat("Input string was not in a correct format.");
            // The ticks within the second, as seven digits, are cut and not rounded. 0.1239
            // seconds is 1239000, so fff writes "123".
            std::string digits = Padded(value.get_Ticks() % TimeSpan::TicksPerSecond, 7).substr(0, count);
            if (ch == 'F')
            {
                while (!digits.empty() && digits.back() == '0')
                    digits.pop_back();
                // When nothing is left of an F run, the point before it goes too: "ss.FFF" on a
                // whole second writes "09", not "09.".
                if (digits.empty() && !out.empty() && out.back() == '.')
                    out.pop_back();
            }
            out += digits;
            i += count;
            break;
        }
        case 'g':
            out += "A.D.";
            i += count;
            break;
        case 'h':
        {
            // Hours 0 and 12 both show as 12, and 17 shows as 5.
            const int32_t hour = value.get_Hour() % 12;
            out += Padded(hour == 0 ? 12 : hour, count >= 2 ? 2 : 1);
            i += count;
            break;
        }
        case 'H':
            out += Padded(value.get_Hour(), count >= 2 ? 2 : 1);
            i += count;
            break;
        case 'm':
            out += Padded(value.get_Minute(), count >= 2 ? 2 : 1);
            i += count;
            break;
        case 's':
            out += Padded(value.get_Second(), count >= 2 ? 2 : 1);
            i += count;
            break;
        case 'M':
            if (count <= 2)
                out += Padded(value.get_Month(), static_cast<int>(count));
            else if (count == 3)
                out += std::string(kMonthNames[value.get_Month() - 1], 3);
            else
                out += kMonthNames[value.get_Month() - 1];
            i += count;
            break;
        case 'y':
            // Up to two letters keep only the last two digits: 2005 is "5" for y and "05" for yy.
            // Longer runs write the whole year padded to the run, so 987 becomes "0987" for yyyy.
            if (count <= 2)
                out += Padded(value.get_Year() % 100, static_cast<int>(count));
            else
                out += Padded(value.get_Year(), static_cast<int>(count));
            i += count;
            break;
        case 't':
            out += count == 1 ? std::string(value.get_Hour() < 12 ? "A" : "P") : std::string(value.get_Hour() < 12 ? "AM" : "PM");
            i += count;
            break;
        case 'K':
            // An unspecified kind writes nothing, so the text does not claim a zone the value
            // lacks.
            if (value.get_Kind() == DateTimeKind::Utc)
                out += "Z";
            else if (value.get_Kind() == DateTimeKind::Local)
                out += OffsetText(value, 3);
            i += 1;
            break;
        case 'z':
            out += OffsetText(value, count > 3 ? 3 : count);
            i += count;
            break;
        case ':':
        case '/':
            out += ch;
            i += 1;
            break;
        case '\'':
        case '"':
        {
            // Only the same quote character closes the literal, so the other kind may stand inside
            // it. A backslash within quotes is ordinary text.
            size_t end = pattern.find(ch, i + 1);
            if (end == std::string::npos)
                Aotrun::RaiseFormat("Cannot find a matching quote character.");
            out += pattern.substr(i + 1, end - i - 1);
            i = end + 1;
            break;
        }
        case '%':
            // The percent sign lets a single letter be used as a custom pattern: "d" alone is the
            // standard short date, while "%d" is the day number.
            if (i + 1 >= pattern.size() || pattern[i + 1] == '%')
                Aotrun::RaiseFormat("Input string was not in a correct format.");
            i += 1; // the next letter stands alone as a custom pattern
            break;
        case '\\':
            if (i + 1 >= pattern.size())
                Aotrun::RaiseFormat("Input string was not in a correct format.");
            out += pattern[i + 1];
            i += 2;
            break;
        default:
            // A multi-byte UTF-8 character passes through here one byte at a time and comes out
            // intact.
            out += ch;
            i += 1;
            break;
        }
    }
    return out;
}

// ---- parsing ----

struct Cursor
{
    // A view, not a copy: the text must outlive the cursor.
    const std::u16string_view text;
    size_t position = 0;

    bool AtEnd() const { return position >= text.size(); }
    // The 0 at the end matches no digit, sign or separator, so callers can test Peek without
    // checking AtEnd first.
    char16_t Peek() const { return AtEnd() ? 0 : text[position]; }
    void SkipSpaces()
    {
        while (!AtEnd() && (text[position] == u' ' || text[position] == u'\t'))
            ++position;
    }
    // Up to maxDigits decimal digits; false when there is none.
    bool Number(int32_t& value, size_t maxDigits, size_t* digitsRead = nullptr)
    {
        // Stops at maxDigits and leaves further digits unread. Callers pass 2 or 4, which keeps
        // value far from overflow. With no digit, value is 0 and the position stays put.
        size_t digits = 0;
        value = 0;
        while (!AtEnd() && digits < maxDigits && text[position] >= u'0' && text[position] <= u'9')
        {
            value = value * 10 + (text[position++] - u'0');
            ++digits;
        }
        if (digitsRead)
            *digitsRead = digits;
        return digits > 0;
    }
    bool Accept(char16_t unit)
    {
        // The position moves only on a match, so a caller can go on to try an alternative.
        if (Peek() != unit)
            return false;
        ++position;
        return true;
    }
    bool AcceptWord(const char* word)
    {
        size_t i = 0;
        for (; word[i]; ++i)
        {
            const char16_t unit = position + i < text.size() ? text[position + i] : 0;
            // Only the text is folded to upper case, so word must be given in capitals. A partial
            // match leaves the position unchanged.
            const char16_t upper = unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - 32) : unit;
            if (upper != static_cast<char16_t>(word[i]))
                return false;
        }
        position += i;
        return true;
    }
};

// hh:mm[:ss[.fffffff]] [AM|PM]; false when malformed.
bool ParseTime(Cursor& cursor, int64_t& ticks)
{
    int32_t hour = 0, minute = 0, second = 0;
    if (!cursor.Number(hour, 2) || !cursor.Accept(u':') || !cursor.Number(minute, 2))
        return false;
    int64_t fraction = 0;
    if (cursor.Accept(u':'))
    {
        if (!cursor.Number(second, 2))
            return false;
        if (cursor.Accept(u'.'))
        {
            int64_t scale = TimeSpan::TicksPerSecond;
            bool any = false;
            while (!cursor.AtEnd() && cursor.Peek() >= u'0' && cursor.Peek() <= u'9')
            {
                // Each digit is worth a tenth of the one before: ".123" adds 1000000 + 200000 +
                // 30000 ticks. After seven digits scale is 0, so further ones are consumed without
                // effect.
                scale /= 10;
                fraction += (cursor.text[cursor.position++] - u'0') * scale;
                any = true;
            }
            if (!any)
                return false;
        }
    }
    cursor.SkipSpaces();
    if (cursor.AcceptWord("AM") || cursor.AcceptWord("PM"))
    {
        // Both words have two letters, so the one that tells them apart is two units behind the
        // cursor.
        const bool pm = cursor.text[cursor.position - 2] == u'P' || cursor.text[cursor.position - 2] == u'p';
        if (hour < 1 || hour > 12)
            return false;
        // 12 AM becomes 0, 12 PM stays 12 and 5 PM becomes 17.
        hour = hour % 12 + (pm ? 12 : 0);
    }
    // Two digits can read up to 99, so the ranges are checked here, after the hour has its 24-hour
    // value.
    if (hour > 23 || minute > 59 || second > 59)
        return false;
    ticks = ((hour * 60LL + minute) * 60 + second) * TimeSpan::TicksPerSecond + fraction;
    return true;
}

bool ValidDate(int32_t year, int32_t month, int32_t day)
{
    // The order matters: DaysInMonth raises for a bad year or month, and the tests before it make
    // such input return false instead.
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DateTime::DaysInMonth(year, month);
}

bool TryParseText(std::u16string_view text, DateTime& result)
{
    Cursor cursor{text};
    cursor.SkipSpaces();
    int32_t first = 0, second = 0, third = 0;
    size_t firstDigits = 0;
    if (!cursor.Number(first, 4, &firstDigits))
        return false;
    const char16_t separator = cursor.Peek();
    if (separator != u'-' && separator != u'/' && separator != u'.')
        return false;
    ++cursor.position;
    // The second separator must equal the first, so "2014-03/05" fails.
    if (!cursor.Number(second, 2) || !cursor.Accept(separator))
        return false;
    size_t thirdDigits = 0;
    if (!cursor.Number(third, 4, &thirdDigits))
        return false;
    int32_t year, month, day;
    // A four-digit first number settles the order as year, month, day. Otherwise the third must
    // have four digits, and the separator decides: "3/5/2014" is March 5, "3.5.2014" is May 3.
    if (firstDigits == 4)
        year = first, month = second, day = third; // yyyy-MM-dd, yyyy/MM/dd
    else if (thirdDigits == 4 && separator == u'/')
        year = third, month = first, day = second; // M/d/yyyy
    else if (thirdDigits == 4)
        year = third, month = second, day = first; // dd.MM.yyyy, dd-MM-yyyy
    else
        return false;
    if (!ValidDate(year, month, day))
        return false;
    int64_t time = 0;
    bool utc = false;
    int64_t offsetSeconds = 0;
    bool hasOffset = false;
    if (cursor.Accept(u'T') || cursor.Peek() == u' ')
    {
        cursor.SkipSpaces();
        // A date followed by nothing but spaces, or by a bare T, is midnight.
        if (!cursor.AtEnd())
        {
            if (!ParseTime(cursor, time))
                return false;
            cursor.SkipSpaces();
            if (cursor.Accept(u'Z'))
                utc = true;
            else if (cursor.Peek() == u'+' || cursor.Peek() == u'-')
            {
                const bool negative = cursor.text[cursor.position++] == u'-';
                int32_t hours = 0, minutes = 0;
                if (!cursor.Number(hours, 2))
                    return false;
                // The colon and the minutes are optional, so both results are ignored: "+05:30",
                // "+0530" and "+05" are all read, the last with minutes 0.
                cursor.Accept(u':');
                cursor.Number(minutes, 2);
                // "+05:30" gives 19800 seconds.
                offsetSeconds = (hours * 3600LL + minutes * 60LL) * (negative ? -1 : 1);
                hasOffset = true;
            }
        }
    }
    cursor.SkipSpaces();
    // Anything left over makes the whole text invalid.
    if (!cursor.AtEnd())
        return false;
    result = DateTime::Make(year, month, day).AddTicks(time);
    if (utc || hasOffset)
    {
        // Local time is UTC plus the offset, so the offset is subtracted: 17:04 at +02:00 is 15:04
        // UTC, which is then moved to this machine's zone. Text without a zone keeps its digits
        // and an unspecified kind.
        const DateTime universal = DateTime::FromTicks(result.get_Ticks(), DateTimeKind::Utc)
                                       .AddTicks(-offsetSeconds * TimeSpan::TicksPerSecond);
        result = universal.ToLocalTime();
    }
    return true;
}

// text against a custom pattern (digits for numeric fields, literals as
// they are).
bool ParseWithPattern(std::u16string_view text, const std::string& pattern, DateTime& result)
{
    Cursor cursor{text};
    // Fields the pattern does not mention keep these values, so a time-only pattern gives a time
    // on 0001-01-01.
    int32_t year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    int64_t fraction = 0;
    // -1 until a t field is read, then 0 for AM and 1 for PM.
    int pm = -1;
    for (size_t i = 0; i < pattern.size();)
    {
        const char ch = pattern[i];
        const size_t count = RepeatCount(pattern, i);
        int32_t value = 0;
        size_t digits = 0;
        switch (ch)
        {
        case 'y':
            if (!cursor.Number(value, count <= 2 ? 2 : 4, &digits) || (count >= 2 && digits < 2))
                return false;
            // Two-digit years fall in 1930 to 2029: 29 gives 2029, and 30 gives 2030 - 100 = 1930.
            year = count <= 2 ? 2000 + value - (value > 29 ? 100 : 0) : value;
            i += count;
            break;
        case 'M':
        case 'd':
        case 'H':
        case 'h':
        case 'm':
        case 's':
            // A single letter takes one or two digits, a double one exactly two. Longer runs fail,
            // since day and month names are not read.
            if (count > 2 || !cursor.Number(value, 2, &digits) || (count == 2 && digits != 2))
                return false;
            (ch == 'M' ? month : ch == 'd' ? day : (ch == 'H' || ch == 'h') ? hour : ch == 'm' ? minute : second) = value;
            i += count;
            break;
        case 'f':
        case 'F':
        {
            int64_t scale = TimeSpan::TicksPerSecond;
            for (size_t k = 0; k < count; ++k)
            {
                if (cursor.Peek() < u'0' || cursor.Peek() > u'9')
                {
                    // f demands a digit for each letter, while F accepts fewer and ends at the
                    // first unit that is not a digit.
                    if (ch == 'f')
                        return false;
                    break;
                }
                scale /= 10;
                fraction += (cursor.text[cursor.position++] - u'0') * scale;
            }
            i += count;
            break;
        }
        case 't':
            // The longer word is tried first; "A" would otherwise match and leave the M behind to
            // fail the next step.
            if (cursor.AcceptWord("AM") || cursor.AcceptWord("A"))
                pm = 0;
            else if (cursor.AcceptWord("PM") || cursor.AcceptWord("P"))
                pm = 1;
            else
                return false;
            i += count;
            break;
        case '\'':
        case '"':
        {
            const size_t end = pattern.find(ch, i + 1);
            // An unclosed quote counts as a mismatch here, where FormatCustom raises for it.
            if (end == std::string::npos)
                return false;
            for (size_t k = i + 1; k < end; ++k)
                if (!cursor.Accept(static_cast<char16_t>(static_cast<unsigned char>(pattern[k]))))
                    return false;
            i = end + 1;
            break;
        }
        case '\\':
            if (i + 1 >= pattern.size() || !cursor.Accept(static_cast<char16_t>(pattern[i + 1])))
                return false;
            i += 2;
            break;
        default:
            // Literals match one for one and by case, so a space in the pattern needs exactly one
            // space in the text.
            if (!cursor.Accept(static_cast<char16_t>(static_cast<unsigned char>(ch))))
                return false;
            ++i;
            break;
        }
    }
    if (!cursor.AtEnd())
        return false;
    // Applied after the loop because the marker may stand before the hour in the pattern.
    if (pm >= 0)
    {
        if (hour < 1 || hour > 12)
            return false;
        hour = hour % 12 + (pm ? 12 : 0);
    }
    if (!ValidDate(year, month, day) || hour > 23 || minute > 59 || second > 59)
        return false;
    // Make takes whole milliseconds at the finest, so the fraction is added as ticks to keep all
    // seven digits.
    result = DateTime::Make(year, month, day, hour, minute, second).AddTicks(fraction);
    return true;
}

std::string PatternOf(String* format)
{
    std::string pattern = format ? format->ToUtf8() : std::string();
    // Null and empty formats share the pattern of the plain ToString().
    if (pattern.empty())
        return "MM/dd/yyyy HH:mm:ss";
    // One byte means one ASCII character, which must be a standard letter. Unknown ones raise
    // instead of being taken as a custom pattern.
    if (pattern.size() == 1)
    {
        const char* standard = StandardPattern(pattern[0]);
        if (standard == nullptr)
            Aotrun::RaiseFormat("Input string was not in a correct format.");
        return standard;
    }
    return pattern;
}
} // namespace

Aotrun::Ref<String> DateTime::ToString() const
{
    return String::New(FormatCustom(*this, "MM/dd/yyyy HH:mm:ss"));
}

Aotrun::Ref<String> DateTime::ToString(String* format) const
{
    const std::string pattern = PatternOf(format);
    // Tested on the original format, because the pattern returned for U no longer differs from
    // that of F.
    const bool universal = format && format->Length() == 1 && format->Chars()[0] == u'U';
    return String::New(FormatCustom(universal ? ToUniversalTime() : *this, pattern));
}

DateTime DateTime::Parse(String* text)
{
    if (text == nullptr)
        Aotrun::RaiseArgumentNull("s");
    DateTime result{};
    if (!TryParseText(text->View(), result))
        Aotrun::RaiseFormat(kBadText);
    return result;
}

bool DateTime::TryParse(String* text, DateTime& result)
{
    // Reset first, so after a failure the caller holds the default value and not an earlier one.
    result = DateTime{};
    return text != nullptr && TryParseText(text->View(), result);
}

DateTime DateTime::ParseExact(String* text, String* format)
{
    if (text == nullptr)
        Aotrun::RaiseArgumentNull("s");
    if (format == nullptr)
        Aotrun::RaiseArgumentNull("format");
    DateTime result{};
    // PatternOf runs before any matching, so an unknown one-letter format raises its own message
    // whatever the text is.
    if (!ParseWithPattern(text->View(), PatternOf(format), result))
        Aotrun::RaiseFormat(kBadText);
    return result;
}
} // namespace System
