/*
 * Hands out integer IDs for tag strings from one function-local map and finds values in tag maps
 * keyed by such IDs. Entries leave the table only through a full clear, so the IDs stay dense and
 * unique. A TagMap filled before ClearShaderTags does not match IDs handed out after it.
 */
#include "Runtime/Shaders/ShaderTags.h"

#include <string>

namespace
{
const char kUnknownTag[] = "<unknown tag>";

std::map<std::string, int>& Table()
{
    static std::map<std::string, int> s_Table;
    return s_Table;
}
} // namespace

int GetTagID(const char* text)
{
    std::map<std::string, int>& table = Table();
    const std::string key = text ? text : "";
    const auto found = table.find(key);
    if (found != table.end())
        return found->second;
    const int id = int(table.size());
    table.emplace(key, id);
    return id;
}

const char* GetTagName(int id)
{
    // Names are rarely asked for (messages): a scan keeps the table one map.
    for (const auto& entry : Table())
    {
        // The returned text is the map's own key and lasts until ClearShaderTags.
        if (entry.second == id)
            return entry.first.c_str();
    }
    return kUnknownTag;
}

void ClearShaderTags()
{
    Table().clear();
}

int FindTag(const Shadewright::TagMap& tags, int name)
{
    const auto found = tags.find(name);
    return found != tags.end() ? found->second : -1;
}
