// The names of KELTO_ENUM enumerations, read from their declaration text.
#include "Platform/Aotrun/Enum.h"

#include <cctype>

namespace Aotrun
{
EnumTable MakeEnumTable(const char* declaration, const int64_t* values, size_t count)
{
    EnumTable table;
    // Split the enumerator list at top-level commas; each entry is
    // "Name" or "Name = value".
    std::string entry;
    int depth = 0;
    auto finish = [&] {
        size_t start = 0;
        while (start < entry.size() && std::isspace(static_cast<unsigned char>(entry[start])))
            ++start;
        size_t end = start;
        while (end < entry.size() && (std::isalnum(static_cast<unsigned char>(entry[end])) || entry[end] == '_'))
            ++end;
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
    table.names.resize(count);
    table.values.assign(values, values + count);
    return table;
}
} // namespace Aotrun
