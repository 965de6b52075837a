#include "Tools/ShaderWrap/GlslWrap.h"

#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Files/PathNameUtility.h"

#include <sstream>

namespace
{
constexpr const char kDirective[] = "#glsl";

bool CheckSource(const std::string& source, const char* which, std::string& error)
{
    if (source.empty())
    {
        error = std::string("the ") + which + " source is empty";
        return false;
    }
    if (source.find('"') != std::string::npos)
    {
        error = std::string("the ") + which + " source holds a '\"', which program text cannot carry";
        return false;
    }
    for (const char* stage : {"#ifdef VERTEX", "#ifdef FRAGMENT"})
    {
        if (source.find(stage) == std::string::npos)
        {
            error = std::string("the ") + which + " source has no \"" + stage + "\" block";
            return false;
        }
    }
    return true;
}

void AppendSubProgram(std::string& block, const char* platform, const char* header, const std::string& items,
                      const std::string& source)
{
    block += std::string("SubProgram \"") + platform + "\" { ";
    if (!items.empty())
        block += items + " ";
    block += std::string("\"") + header + "\n" + source;
    if (source.back() != '\n')
        block += '\n';
    block += "\" }\n";
}

// Parses `"Name" rest` after the directive; false when the name is not quoted.
bool SplitDirective(const std::string& line, std::string& name, std::string& items)
{
    size_t at = line.find(kDirective) + sizeof kDirective - 1;
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
        ++at;
    if (at >= line.size() || line[at] != '"')
        return false;
    const size_t close = line.find('"', at + 1);
    if (close == std::string::npos || close == at + 1)
        return false;
    name = line.substr(at + 1, close - at - 1);
    items = line.substr(close + 1);
    const size_t first = items.find_first_not_of(" \t\r");
    const size_t last = items.find_last_not_of(" \t\r");
    items = first == std::string::npos ? std::string() : items.substr(first, last - first + 1);
    return true;
}

bool IsDirectiveLine(const std::string& line)
{
    const size_t first = line.find_first_not_of(" \t");
    return first != std::string::npos && line.compare(first, sizeof kDirective - 1, kDirective) == 0 &&
           (first + sizeof kDirective - 1 == line.size() || line[first + sizeof kDirective - 1] == ' ' ||
            line[first + sizeof kDirective - 1] == '\t');
}
} // namespace

bool WrapGlslProgram(const GlslSources& sources, std::string& block, std::string& error)
{
    if (!CheckSource(sources.es100, "GLSL ES 1.00", error) || !CheckSource(sources.es300, "GLSL ES 3.00", error))
        return false;
    block = "Program \"vp\" {\n";
    AppendSubProgram(block, "gles ", "!!GLES", sources.items, sources.es100);
    AppendSubProgram(block, "gles3", "!!GLES3", sources.items, sources.es300);
    block += "}\n";
    return true;
}

bool ExpandGlslDirectives(const std::string& text, const std::string& folder, std::string& expanded,
                          std::string& error)
{
    expanded.clear();
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line))
    {
        ++number;
        if (!IsDirectiveLine(line))
        {
            expanded += line + "\n";
            continue;
        }
        const std::string where = "line " + std::to_string(number) + ": ";
        std::string name, items;
        if (!SplitDirective(line, name, items))
        {
            error = where + "expects #glsl \"Name\" followed by sub-program items";
            return false;
        }
        GlslSources sources;
        sources.items = items;
        const std::string base = folder.empty() ? name : AppendPathName(folder, name);
        for (auto [suffix, target] : {std::pair{".es100.glsl", &sources.es100}, std::pair{".es300.glsl", &sources.es300}})
        {
            const std::string path = base + suffix;
            if (DirectoryExists(path) || !ReadTextFile(path, *target))
            {
                error = where + "'" + path + "' could not be read";
                return false;
            }
        }
        std::string block;
        if (!WrapGlslProgram(sources, block, error))
        {
            error = where + name + ": " + error;
            return false;
        }
        expanded += block;
    }
    return true;
}
