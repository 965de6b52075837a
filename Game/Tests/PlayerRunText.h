#pragma once
// Text helpers of the tests that run the test player and the data builder as
// programs: shell quoting and the descriptions list a build passes joined.

#include <string>
#include <vector>

namespace GameRunTest
{
inline std::string Quote(const std::string& text) { return "'" + text + "'"; }

// Every piece between separators, empty ones kept.
inline std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    for (size_t start = 0, end; start <= text.size(); start = end + 1)
    {
        end = text.find(separator, start);
        if (end == std::string::npos)
            end = text.size();
        parts.push_back(text.substr(start, end - start));
    }
    return parts;
}
} // namespace GameRunTest
