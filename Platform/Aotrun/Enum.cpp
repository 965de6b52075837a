// The names of KELTO_ENUM enumerations, read from their declaration text.
#include "Platform/Aotrun/EnumParse.h"

#include <cctype>

namespace Aotrun
{
// Turns the source text of an enumerator list into a table of names and values, and parses text
// back into a value through such a table. MakeEnumTable cuts the names out of the declaration and
// copies the computed values beside them, so one index serves both lists. ParseEnumText splits its
// input at commas, has ParseEnumPart resolve each piece as a number or a name, and ors the
// results.
EnumTable MakeEnumTable(const char* declaration, const int64_t* values, size_t count)
{
    EnumTable table;
    // Split the enumerator list at top-level commas; each entry is
    // "Name" or "Name = value".
    std::string entry;
    // Counts open parentheses, so the comma in "A = F(1, 2)" does not end the entry.
    int depth = 0;
    auto finish = [&] {
        size_t start = 0;
        while (start < entry.size() && std::isspace(static_cast<unsigned char>(entry[start])))
            ++start;
        size_t end = start;
        while (end < entry.size() && (std::isalnum(static_cast<unsigned char>(entry[end])) || entry[end] == '_'))
            ++end;
        // The text after a trailing comma holds no name and adds nothing. For "World = 0" the scan
        // stops at the space and keeps "World".
        if (end > start)
            table.names.push_back(entry.substr(start, end - start));
        entry.clear();
    };
    for (const char* c = declaration; *c; ++c)
    {
        if (*c == '(')
            ++depth;
        else if (*c == ')')
            --depth;
        if (*c == ',' && depth == 0)
            finish();
        else
            entry += *c;
    }
    finish();
    // Both lists must have the same length, because ParseEnumPart uses a name's position to index
    // the values.
    table.names.resize(count);
    table.values.assign(values, values + count);
    return table;
}

namespace
{
bool IsSpace(char16_t unit) { return unit == u' ' || (unit >= u'\t' && unit <= u'\r') || unit == 0xA0; }

char16_t FoldAscii(char16_t unit) { return unit >= u'a' && unit <= u'z' ? char16_t(unit - u'a' + u'A') : unit; }

bool ParseEnumPart(const EnumTable& table, std::u16string_view part, bool ignoreCase, int64_t& value)
{
    while (!part.empty() && IsSpace(part.front()))
        part.remove_prefix(1);
    while (!part.empty() && IsSpace(part.back()))
        part.remove_suffix(1);
    if (part.empty())
        return false;
    // No member name can start with a digit or a sign, so this branch never hides one.
    if ((part[0] >= u'0' && part[0] <= u'9') || part[0] == u'-' || part[0] == u'+')
    {
        const bool negative = part[0] == u'-';
        size_t i = (part[0] == u'-' || part[0] == u'+') ? 1 : 0;
        if (i == part.size())
            return false;
        uint64_t number = 0;
        for (; i < part.size(); ++i)
        {
            if (part[i] < u'0' || part[i] > u'9' || number > (uint64_t(1) << 62))
                return false;
            number = number * 10 + uint64_t(part[i] - u'0');
        }
        value = negative ? -int64_t(number) : int64_t(number);
        return true;
    }
    // With ignoreCase, members that differ only in case resolve to the one declared first.
    for (size_t n = 0; n < table.names.size(); ++n)
    {
        const std::string& name = table.names[n];
        if (name.size() != part.size())
            continue;
        bool same = true;
        for (size_t i = 0; i < name.size() && same; ++i)
        {
            const char16_t unit = char16_t(static_cast<unsigned char>(name[i]));
            same = ignoreCase ? FoldAscii(unit) == FoldAscii(part[i]) : unit == part[i];
        }
        if (same)
        {
            value = table.values[n];
            return true;
        }
    }
    return false;
}
} // namespace

bool ParseEnumText(const EnumTable& table, std::u16string_view text, bool ignoreCase, int64_t& value)
{
    int64_t result = 0;
    size_t start = 0;
    while (true)
    {
        const size_t comma = text.find(u',', start);
        int64_t part = 0;
        if (!ParseEnumPart(table, text.substr(start, comma == std::u16string_view::npos ? text.npos : comma - start),
                           ignoreCase, part))
            return false;
        // With World = 0 and Self = 1, "World, Self" gives 0 | 1 = 1.
        result |= part;
        if (comma == std::u16string_view::npos)
            break;
        // After a trailing comma the next part is empty, so "Self," fails as a whole.
        start = comma + 1;
    }
    value = result;
    return true;
}
} // namespace Aotrun
