// System.String's searching, case, trimming, padding, splitting, joining and
// comparison operations.
#include "Platform/Aotrun/String.h"

#include "Platform/Aotrun/Array.h"
#include "Platform/Aotrun/Exception.h"
#include "Platform/Aotrun/System/Char.h"
#include "Platform/Aotrun/System/CompareInfo.h"
#include "Platform/Aotrun/System/GC.h"

#include <cstring>
#include <string>
#include <vector>

namespace System
{
namespace
{
using Aotrun::RaiseArgumentNull;
using Aotrun::RaiseArgumentOutOfRange;
using Globalization::CompareInfo;

Aotrun::Ref<String> FromView(std::u16string_view text)
{
    return String::FromUtf16(text.data(), static_cast<int32_t>(text.size()));
}

// Looks for the first unit that map changes and returns the same String when there is none, so
// unchanged text allocates nothing. Otherwise the prefix is copied and the rest mapped: lowering
// "abC" gives first = 2, copies "ab" and maps "C". Mapping is unit by unit, so the length can't
// change.
Aotrun::Ref<String> MapUnits(String* text, char16_t (*map)(char16_t))
{
    const int32_t length = text->Length();
    int32_t first = 0;
    while (first < length && map(text->Chars()[first]) == text->Chars()[first])
        ++first;
    if (first == length)
        return text;
    String* result = String::Allocate(length);
    char16_t* out = result->MutableChars();
    std::memcpy(out, text->Chars(), static_cast<size_t>(first) * sizeof(char16_t));
    for (int32_t i = first; i < length; ++i)
        out[i] = map(text->Chars()[i]);
    return result;
}

// A null or empty set stands for white space. Trimming and the Split overloads that take a
// CharArray both depend on this.
bool InSet(char16_t unit, String::CharArray* units)
{
    if (units == nullptr || units->Length() == 0)
        return Char::IsWhiteSpace(unit);
    for (char16_t candidate : *units)
        if (candidate == unit)
            return true;
    return false;
}

// Bit flags; Trim passes both joined with |.
enum TrimSides
{
    kTrimStart = 1,
    kTrimEnd = 2,
};

// Moves two bounds inwards and takes what is left: " ab " ends with start 1 and end 3, so
// Substring(1, 2). The bounds can't cross; for blank text start reaches end and the length is 0.
Aotrun::Ref<String> TrimUnits(String* text, String::CharArray* units, int sides)
{
    int32_t start = 0;
    int32_t end = text->Length();
    if (sides & kTrimStart)
        while (start < end && InSet(text->Chars()[start], units))
            ++start;
    if (sides & kTrimEnd)
        while (end > start && InSet(text->Chars()[end - 1], units))
            --end;
    return text->Substring(start, end - start);
}

// The pieces are views into the text being split, and a String is allocated for each one in the
// loop. The source must therefore stay alive until this returns, which is why the Split methods
// call KeepAlive afterwards.
String::StringArray* ToArray(const std::vector<std::u16string_view>& pieces)
{
    String::StringArray* result = String::StringArray::New(static_cast<int32_t>(pieces.size()));
    for (size_t i = 0; i < pieces.size(); ++i)
        result->Data()[i] = FromView(pieces[i]);
    return result;
}

bool IgnoresCase(StringComparison comparison)
{
    return comparison == StringComparison::CurrentCultureIgnoreCase ||
           comparison == StringComparison::InvariantCultureIgnoreCase ||
           comparison == StringComparison::OrdinalIgnoreCase;
}

bool IsOrdinal(StringComparison comparison)
{
    return comparison == StringComparison::Ordinal || comparison == StringComparison::OrdinalIgnoreCase;
}

// An enum variable can hold numbers outside its named values, so the range 0 to 5 is tested on the
// integer.
void CheckComparison(StringComparison comparison)
{
    if (static_cast<int32_t>(comparison) < 0 || static_cast<int32_t>(comparison) > 5)
        Aotrun::RaiseArgument("The string comparison type passed in is currently not supported.", "comparisonType");
}

// Different lengths settle the matter only for the ordinal kinds. For the culture kinds the
// decision is left to CompareInfo::Compare, even when the sizes differ.
bool SameText(std::u16string_view a, std::u16string_view b, StringComparison comparison)
{
    if (a.size() != b.size() && IsOrdinal(comparison))
        return false;
    if (comparison == StringComparison::Ordinal)
        return a == b;
    if (comparison == StringComparison::OrdinalIgnoreCase)
        return CompareInfo::CompareOrdinalIgnoreCase(a, b) == 0;
    return CompareInfo::Compare(a, b, IgnoresCase(comparison)) == 0;
}
} // namespace

Aotrun::Ref<String> String::FromChar(char16_t unit, int32_t count)
{
    if (count < 0)
        RaiseArgumentOutOfRange("count");
    String* text = Allocate(count);
    for (int32_t i = 0; i < count; ++i)
        text->MutableChars()[i] = unit;
    return text;
}

// Null gives the empty string here, while the overload with a range raises for it.
Aotrun::Ref<String> String::FromChars(CharArray* units)
{
    if (units == nullptr)
        return Empty();
    return FromUtf16(units->Data(), units->Length());
}

Aotrun::Ref<String> String::FromChars(CharArray* units, int32_t start, int32_t length)
{
    if (units == nullptr)
        RaiseArgumentNull("value");
    // Written as a subtraction because start + length could overflow; length is known to be
    // non-negative by then. With 5 units, start 3 and length 3, the test is 3 > 2 and "length" is
    // blamed.
    if (start < 0 || length < 0 || start > units->Length() - length)
        RaiseArgumentOutOfRange(start < 0 ? "startIndex" : "length");
    return FromUtf16(units->Data() + start, length);
}

// ---- searching ----

int32_t String::IndexOf(char16_t unit, int32_t start) const
{
    // start may equal the length: nothing is left to search and the result is -1.
    if (start < 0 || start > m_Length)
        RaiseArgumentOutOfRange("startIndex");
    return IndexOf(unit, start, m_Length - start);
}

int32_t String::IndexOf(char16_t unit, int32_t start, int32_t count) const
{
    if (start < 0 || start > m_Length)
        RaiseArgumentOutOfRange("startIndex");
    if (count < 0 || start > m_Length - count)
        RaiseArgumentOutOfRange("count");
    for (int32_t i = start; i < start + count; ++i)
        if (Chars()[i] == unit)
            return i;
    return -1;
}

int32_t String::IndexOf(String* value, int32_t start) const
{
    if (start < 0 || start > m_Length)
        RaiseArgumentOutOfRange("startIndex");
    return IndexOf(value, start, m_Length - start);
}

int32_t String::IndexOf(String* value, int32_t start, int32_t count) const
{
    if (value == nullptr)
        RaiseArgumentNull("value");
    if (start < 0 || start > m_Length)
        RaiseArgumentOutOfRange("startIndex");
    if (count < 0 || start > m_Length - count)
        RaiseArgumentOutOfRange("count");
    // Cutting the view at start + count keeps a match wholly inside the window, while the result
    // still counts from the start of the string. In "abcabc" with start 1 and count 3, the view is
    // "abca" and "abc" is not found. An empty value is found at start.
    const size_t found = View().substr(0, static_cast<size_t>(start + count)).find(value->View(), static_cast<size_t>(start));
    return found == std::u16string_view::npos ? -1 : static_cast<int32_t>(found);
}

int32_t String::IndexOf(String* value, StringComparison comparison) const
{
    if (value == nullptr)
        RaiseArgumentNull("value");
    CheckComparison(comparison);
    // Only the case sensitivity of comparison matters here: case-sensitive kinds use the plain
    // unit search, and the others share the ordinal ignore-case comparison below.
    if (!IgnoresCase(comparison))
        return IndexOf(value);
    const int32_t length = value->Length();
    // Tries each position where value still fits, so a longer value never enters the loop and
    // gives -1.
    for (int32_t i = 0; i + length <= m_Length; ++i)
        if (CompareInfo::CompareOrdinalIgnoreCase(View().substr(static_cast<size_t>(i), static_cast<size_t>(length)),
                                                  value->View()) == 0)
            return i;
    return -1;
}

int32_t String::IndexOfAny(CharArray* anyOf) const
{
    return IndexOfAny(anyOf, 0);
}

int32_t String::IndexOfAny(CharArray* anyOf, int32_t start) const
{
    if (anyOf == nullptr)
        RaiseArgumentNull("anyOf");
    if (start < 0 || start > m_Length)
        RaiseArgumentOutOfRange("startIndex");
    // The outer loop runs over the text, so the lowest position wins whatever the order of anyOf:
    // "cab" with {b, a} gives 1. An empty set gives -1.
    for (int32_t i = start; i < m_Length; ++i)
        for (char16_t unit : *anyOf)
            if (Chars()[i] == unit)
                return i;
    return -1;
}

int32_t String::LastIndexOf(char16_t unit) const
{
    for (int32_t i = m_Length - 1; i >= 0; --i)
        if (Chars()[i] == unit)
            return i;
    return -1;
}

int32_t String::LastIndexOf(char16_t unit, int32_t start) const
{
    // Comes before the range check because an empty string has no valid start; without it every
    // start would raise.
    if (m_Length == 0)
        return -1;
    if (start < 0 || start >= m_Length)
        RaiseArgumentOutOfRange("startIndex");
    // start is included and the search runs towards 0.
    for (int32_t i = start; i >= 0; --i)
        if (Chars()[i] == unit)
            return i;
    return -1;
}

int32_t String::LastIndexOf(String* value) const
{
    if (value == nullptr)
        RaiseArgumentNull("value");
    // An empty value gives the last index, 2 for "abc" and 0 for an empty string; rfind would
    // return the length instead.
    if (value->Length() == 0)
        return m_Length > 0 ? m_Length - 1 : 0;
    const size_t found = View().rfind(value->View());
    return found == std::u16string_view::npos ? -1 : static_cast<int32_t>(found);
}

int32_t String::LastIndexOfAny(CharArray* anyOf) const
{
    if (anyOf == nullptr)
        RaiseArgumentNull("anyOf");
    for (int32_t i = m_Length - 1; i >= 0; --i)
        for (char16_t unit : *anyOf)
            if (Chars()[i] == unit)
                return i;
    return -1;
}

bool String::StartsWith(String* value, StringComparison comparison) const
{
    if (value == nullptr)
        RaiseArgumentNull("value");
    CheckComparison(comparison);
    // A longer value can't be an ordinal prefix. For the culture kinds the whole text is compared
    // with it and CompareInfo decides.
    if (value->Length() > m_Length)
        return IsOrdinal(comparison) ? false : SameText(View(), value->View(), comparison);
    return SameText(View().substr(0, static_cast<size_t>(value->Length())), value->View(), comparison);
}

bool String::EndsWith(String* value, StringComparison comparison) const
{
    if (value == nullptr)
        RaiseArgumentNull("value");
    CheckComparison(comparison);
    // Besides answering, this keeps m_Length - value->Length() from going negative; cast to size_t
    // that would be a huge offset, and substr would throw.
    if (value->Length() > m_Length)
        return false;
    return SameText(View().substr(static_cast<size_t>(m_Length - value->Length())), value->View(), comparison);
}

// ---- case ----

Aotrun::Ref<String> String::ToLower() { return MapUnits(this, &Char::ToLower); }
Aotrun::Ref<String> String::ToUpper() { return MapUnits(this, &Char::ToUpper); }
// Uses the same mapping as ToLower, so the current culture makes no difference to either.
Aotrun::Ref<String> String::ToLowerInvariant() { return MapUnits(this, &Char::ToLower); }
Aotrun::Ref<String> String::ToUpperInvariant() { return MapUnits(this, &Char::ToUpper); }

// ---- editing ----

Aotrun::Ref<String> String::Replace(char16_t oldUnit, char16_t newUnit)
{
    const int32_t first = IndexOf(oldUnit);
    if (first < 0)
        return this;
    // The units are changed in the new String; this one keeps its text. Units before first are
    // known not to match, so the loop starts there.
    String* result = FromUtf16(Chars(), m_Length);
    for (int32_t i = first; i < m_Length; ++i)
        if (result->Chars()[i] == oldUnit)
            result->MutableChars()[i] = newUnit;
    return result;
}

Aotrun::Ref<String> String::Insert(int32_t start, String* value)
{
    if (value == nullptr)
        RaiseArgumentNull("value");
    // start may equal the length, which appends. Inserting "XY" at 1 in "abc" gives "aXYbc".
    if (start < 0 || start > m_Length)
        RaiseArgumentOutOfRange("startIndex");
    std::u16string text(View().substr(0, static_cast<size_t>(start)));
    text.append(value->View());
    text.append(View().substr(static_cast<size_t>(start)));
    return FromView(text);
}

Aotrun::Ref<String> String::Remove(int32_t start)
{
    // start equal to the length is rejected here, whereas the overload with a count accepts it
    // when count is 0.
    if (start < 0 || start >= m_Length)
        RaiseArgumentOutOfRange("startIndex", "startIndex must be less than length of string.");
    return Substring(0, start);
}

Aotrun::Ref<String> String::Remove(int32_t start, int32_t count)
{
    if (start < 0)
        RaiseArgumentOutOfRange("startIndex");
    // Subtracting avoids overflow in start + count, which the second substr below relies on.
    // Removing 2 units at 1 from "abcdef" leaves "adef".
    if (count < 0 || start > m_Length - count)
        RaiseArgumentOutOfRange("count");
    std::u16string text(View().substr(0, static_cast<size_t>(start)));
    text.append(View().substr(static_cast<size_t>(start + count)));
    return FromView(text);
}

// The null set makes InSet test for white space, as in the other trims without an argument.
Aotrun::Ref<String> String::Trim() { return TrimUnits(this, nullptr, kTrimStart | kTrimEnd); }
Aotrun::Ref<String> String::Trim(CharArray* units) { return TrimUnits(this, units, kTrimStart | kTrimEnd); }
Aotrun::Ref<String> String::TrimStart() { return TrimUnits(this, nullptr, kTrimStart); }
Aotrun::Ref<String> String::TrimStart(CharArray* units) { return TrimUnits(this, units, kTrimStart); }
Aotrun::Ref<String> String::TrimEnd() { return TrimUnits(this, nullptr, kTrimEnd); }
Aotrun::Ref<String> String::TrimEnd(CharArray* units) { return TrimUnits(this, units, kTrimEnd); }

Aotrun::Ref<String> String::PadLeft(int32_t totalWidth) { return PadLeft(totalWidth, u' '); }
Aotrun::Ref<String> String::PadRight(int32_t totalWidth) { return PadRight(totalWidth, u' '); }

// totalWidth is the length of the result, not the number of units added. Text that is already long
// enough is returned as the same object, never shortened.
Aotrun::Ref<String> String::PadLeft(int32_t totalWidth, char16_t padding)
{
    if (totalWidth < 0)
        RaiseArgumentOutOfRange("totalWidth", "Non-negative number required.");
    if (totalWidth <= m_Length)
        return this;
    String* result = Allocate(totalWidth);
    // "7" padded to 3 with "0" has pad 2: two zeros are written, then the text is copied in behind
    // them as "007".
    const int32_t pad = totalWidth - m_Length;
    for (int32_t i = 0; i < pad; ++i)
        result->MutableChars()[i] = padding;
    std::memcpy(result->MutableChars() + pad, Chars(), static_cast<size_t>(m_Length) * sizeof(char16_t));
    return result;
}

Aotrun::Ref<String> String::PadRight(int32_t totalWidth, char16_t padding)
{
    if (totalWidth < 0)
        RaiseArgumentOutOfRange("totalWidth", "Non-negative number required.");
    if (totalWidth <= m_Length)
        return this;
    String* result = Allocate(totalWidth);
    std::memcpy(result->MutableChars(), Chars(), static_cast<size_t>(m_Length) * sizeof(char16_t));
    // Filling starts right behind the copied text, so every unit of the new String is written.
    for (int32_t i = m_Length; i < totalWidth; ++i)
        result->MutableChars()[i] = padding;
    return result;
}

Aotrun::Ref<String::CharArray> String::ToCharArray()
{
    return ToCharArray(0, m_Length);
}

Aotrun::Ref<String::CharArray> String::ToCharArray(int32_t start, int32_t length)
{
    // The same overflow-proof range test as in FromChars; the message names startIndex when start
    // itself lies outside the text, and length otherwise.
    if (start < 0 || start > m_Length || length < 0 || start > m_Length - length)
        RaiseArgumentOutOfRange(start < 0 || start > m_Length ? "startIndex" : "length");
    CharArray* units = CharArray::New(length);
    if (length > 0)
        std::memcpy(units->Data(), Chars() + start, static_cast<size_t>(length) * sizeof(char16_t));
    return units;
}

// ---- splitting and joining ----

Aotrun::Ref<String::StringArray> String::Split(CharArray* separators)
{
    // The largest int32_t, so the number of pieces is in effect unlimited.
    return Split(separators, 0x7FFFFFFF, StringSplitOptions::None);
}

Aotrun::Ref<String::StringArray> String::Split(char16_t separator)
{
    const char16_t units[1] = {separator};
    std::vector<std::u16string_view> pieces;
    const std::u16string_view text = View();
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == units[0])
        {
            pieces.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    // The tail is added even when it is empty: "a,b," gives "a", "b" and "", and an empty text
    // gives one empty piece.
    pieces.push_back(text.substr(start));
    String::StringArray* result = ToArray(pieces);
    GC::KeepAlive(this); // the pieces point into this text
    return result;
}

Aotrun::Ref<String::StringArray> String::Split(CharArray* separators, int32_t count)
{
    return Split(separators, count, StringSplitOptions::None);
}

Aotrun::Ref<String::StringArray> String::Split(CharArray* separators, StringSplitOptions options)
{
    return Split(separators, 0x7FFFFFFF, options);
}

Aotrun::Ref<String::StringArray> String::Split(CharArray* separators, int32_t count, StringSplitOptions options)
{
    if (count < 0)
        RaiseArgumentOutOfRange("count", "Count cannot be less than zero.");
    if (options != StringSplitOptions::None && options != StringSplitOptions::RemoveEmptyEntries)
        Aotrun::RaiseArgument("Illegal enum value.", "options");
    const bool removeEmpty = options == StringSplitOptions::RemoveEmptyEntries;
    std::vector<std::u16string_view> pieces;
    // Two cases give an array with no elements: a count of 0, and empty text when empty entries
    // are removed. Without removal, empty text gives one empty piece.
    if (count == 0 || (removeEmpty && m_Length == 0))
        return ToArray(pieces);
    const std::u16string_view text = View();
    size_t start = 0;
    // Stops one short of count, so that the last piece takes the rest unsplit: "a,b,c" with count
    // 2 gives "a" and "b,c". With count 1 the loop never runs and the whole text is one piece.
    for (size_t i = 0; i < text.size() && static_cast<int32_t>(pieces.size()) < count - 1; ++i)
    {
        if (!InSet(text[i], separators))
            continue;
        // i > start means the piece has at least one unit. Dropped pieces are not stored, so they
        // don't use up count.
        if (!removeEmpty || i > start)
            pieces.push_back(text.substr(start, i - start));
        start = i + 1;
    }
    // With removal on, a separator at the very end leaves start at the text size, and no empty
    // tail is added.
    if (!removeEmpty || start < text.size())
        pieces.push_back(text.substr(start));
    String::StringArray* result = ToArray(pieces);
    GC::KeepAlive(this); // the pieces point into this text
    return result;
}

Aotrun::Ref<String::StringArray> String::Split(StringArray* separators, StringSplitOptions options)
{
    if (options != StringSplitOptions::None && options != StringSplitOptions::RemoveEmptyEntries)
        Aotrun::RaiseArgument("Illegal enum value.", "options");
    const bool removeEmpty = options == StringSplitOptions::RemoveEmptyEntries;
    // A null or empty array means white space. An array holding just null or empty strings
    // doesn't: it matches nothing, and the text stays in one piece.
    bool whiteSpace = separators == nullptr || separators->Length() == 0;
    std::vector<std::u16string_view> pieces;
    const std::u16string_view text = View();
    size_t start = 0;
    size_t i = 0;
    while (i < text.size())
    {
        size_t matched = 0;
        if (whiteSpace)
            matched = Char::IsWhiteSpace(text[i]) ? 1 : 0;
        else
        {
            for (const Aotrun::Ref<String>& separator : *separators)
            {
                String* candidate = separator.Get();
                // An empty separator would match at every position with length 0 and end the loop,
                // hiding the separators after it.
                if (candidate == nullptr || candidate->Length() == 0)
                    continue;
                // The first match in array order wins, not the longest: "xaby" with {"a", "ab"}
                // gives "x" and "by". Near the end substr returns fewer units, so a separator that
                // no longer fits is unequal.
                if (text.substr(i, static_cast<size_t>(candidate->Length())) == candidate->View())
                {
                    matched = static_cast<size_t>(candidate->Length());
                    break;
                }
            }
        }
        if (matched == 0)
        {
            ++i;
            continue;
        }
        if (!removeEmpty || i > start)
            pieces.push_back(text.substr(start, i - start));
        // Jumps over the whole separator, so matches can't overlap: "aaa" split by "aa" gives ""
        // and "a".
        i += matched;
        start = i;
    }
    if (!removeEmpty || start < text.size())
        pieces.push_back(text.substr(start));
    String::StringArray* result = ToArray(pieces);
    GC::KeepAlive(this); // the pieces point into this text
    return result;
}

Aotrun::Ref<String> String::Join(String* separator, StringArray* values)
{
    if (values == nullptr)
        RaiseArgumentNull("value");
    return Join(separator, values, 0, values->Length());
}

Aotrun::Ref<String> String::Join(String* separator, StringArray* values, int32_t start, int32_t count)
{
    if (values == nullptr)
        RaiseArgumentNull("value");
    // Subtracting keeps start + count in the loop below from overflowing.
    if (start < 0 || count < 0 || start > values->Length() - count)
        RaiseArgumentOutOfRange(start < 0 ? "startIndex" : "count");
    std::u16string text;
    for (int32_t i = start; i < start + count; ++i)
    {
        // Separators go between elements only. A null element adds no text but keeps its
        // separator, so "a", null, "b" joined with "," gives "a,,b".
        if (i > start && separator)
            text.append(separator->View());
        if (String* value = values->Data()[i].Get())
            text.append(value->View());
    }
    return FromView(text);
}

Aotrun::Ref<String> String::Concat(StringArray* values)
{
    if (values == nullptr)
        RaiseArgumentNull("values");
    // A null separator adds nothing between the elements.
    return Join(nullptr, values);
}

Aotrun::Ref<String> String::Concat(Object* a, Object* b)
{
    // Null objects are passed on as null strings. The cast gives the third argument the type
    // String*, which overload resolution takes into account; a bare nullptr would carry no such
    // type.
    return Concat(a ? a->ToString() : nullptr, b ? b->ToString() : nullptr, static_cast<String*>(nullptr));
}

Aotrun::Ref<String> String::Concat(Object* a, Object* b, Object* c)
{
    return Concat(a ? a->ToString() : nullptr, b ? b->ToString() : nullptr, c ? c->ToString() : nullptr);
}

Aotrun::Ref<String> String::ConcatObjects(ObjectArray* values)
{
    if (values == nullptr)
        RaiseArgumentNull("args");
    std::u16string text;
    // Null elements and objects whose ToString returns null add nothing.
    for (const Aotrun::Ref<Object>& value : *values)
        if (Object* object = value.Get())
            if (String* form = object->ToString())
                text.append(form->View());
    return FromView(text);
}

// ---- comparison ----

int32_t String::Compare(String* a, String* b)
{
    return Compare(a, b, false);
}

int32_t String::Compare(String* a, String* b, bool ignoreCase)
{
    // Also covers two nulls, so the tests below see at most one null. A null sorts before any
    // string, the empty one included.
    if (a == b)
        return 0;
    if (a == nullptr)
        return -1;
    if (b == nullptr)
        return 1;
    return CompareInfo::Compare(a->View(), b->View(), ignoreCase);
}

int32_t String::Compare(String* a, String* b, StringComparison comparison)
{
    // Checked before the shortcut for equal references, so an invalid comparison raises even when
    // both arguments are the same string.
    CheckComparison(comparison);
    if (a == b)
        return 0;
    if (a == nullptr)
        return -1;
    if (b == nullptr)
        return 1;
    if (comparison == StringComparison::Ordinal)
        return CompareOrdinal(a, b);
    if (comparison == StringComparison::OrdinalIgnoreCase)
        return CompareInfo::CompareOrdinalIgnoreCase(a->View(), b->View());
    return CompareInfo::Compare(a->View(), b->View(), IgnoresCase(comparison));
}

int32_t String::Compare(String* a, int32_t indexA, String* b, int32_t indexB, int32_t length)
{
    if (length < 0)
        RaiseArgumentOutOfRange("length");
    // Nulls are settled before the indexes are looked at, so a bad index raises only when both
    // strings are present. A negative length has already raised.
    if (a == nullptr || b == nullptr)
        return a == b ? 0 : (a == nullptr ? -1 : 1);
    if (indexA < 0 || indexA > a->Length() || indexB < 0 || indexB > b->Length())
        RaiseArgumentOutOfRange(indexA < 0 || indexA > a->Length() ? "indexA" : "indexB");
    // substr clamps to what is left, so length may exceed it: "abc" at index 1 with length 10
    // compares "bc".
    const std::u16string_view left = a->View().substr(static_cast<size_t>(indexA), static_cast<size_t>(length));
    const std::u16string_view right = b->View().substr(static_cast<size_t>(indexB), static_cast<size_t>(length));
    return CompareInfo::Compare(left, right, false);
}

bool String::Equals(String* a, String* b, StringComparison comparison)
{
    CheckComparison(comparison);
    if (a == b)
        return true;
    // Two nulls were already equal above, so here exactly one side may be null.
    if (a == nullptr || b == nullptr)
        return false;
    return SameText(a->View(), b->View(), comparison);
}

int32_t String::CompareTo(Object* other)
{
    if (other == nullptr)
        return 1;
    // This exact class test is what makes the static_cast below valid. Null returned 1 earlier,
    // placing it before any string.
    if (other->GetRtClass() != GetClass())
        Aotrun::RaiseArgument("Object must be of type String.");
    return Compare(this, static_cast<String*>(other));
}
} // namespace System
