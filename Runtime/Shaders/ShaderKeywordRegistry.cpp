/*
 * Maps keyword names to small IDs and back through one table that is built on demand. Registration
 * and look-up share Insert, which finds the name, refuses it or appends it; the built-ins go
 * through it first, so their IDs equal their places in the array. Cleanup drops the table and
 * moves the generation on, which makes a CachedShaderKeyword ask again at its next GetID.
 */
#include "Runtime/Shaders/ShaderKeywordRegistry.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
const char* const kBuiltinKeywords[kBuiltinShaderKeywordCount] = {
    "SPOT",           "DIRECTIONAL",    "DIRECTIONAL_COOKIE",   "POINT",           "POINT_COOKIE",
    "SHADOWS_OFF",    "SHADOWS_DEPTH",  "SHADOWS_SCREEN",       "SHADOWS_CUBE",    "SHADOWS_SOFT",
    "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE", "LIGHTMAP_OFF",  "LIGHTMAP_ON",     "DIRLIGHTMAP_OFF",
    "DIRLIGHTMAP_ON", "VERTEXLIGHT_ON", "SOFTPARTICLES_ON",     "HDR_LIGHT_PREPASS_ON",
};

struct KeywordTable
{
    std::map<std::string, int> ids;  // std::string orders bytes like strcmp
    // Points at the keys inside ids; map nodes do not move on insertion, so the pointers hold as
    // long as nothing is erased.
    std::vector<const std::string*> names; // by ID
    std::set<std::string> refused; // names already reported as refused
};

std::unique_ptr<KeywordTable> s_Table;
uint32_t s_Generation = 1;

int Insert(KeywordTable& table, const char* name)
{
    const auto found = table.ids.find(name);
    if (found != table.ids.end())
        return found->second;
    const int count = int(table.names.size());
    // IDs run 0..63, so a new name is turned away once 64 are present; names already registered
    // were answered above.
    if (count >= kMaxShaderKeywords)
    {
        if (table.refused.insert(name).second)
            ErrorString(FormatString("Maximum number (%d) of shader keywords exceeded, keyword '%s' is ignored",
                                     int(kMaxShaderKeywords), name));
        return kMaxShaderKeywords;
    }
    const auto inserted = table.ids.emplace(name, count).first;
    table.names.push_back(&inserted->first);
    return count;
}
} // namespace

ShaderKeywordSet gShaderKeywords = 0;

void ShaderKeywordRegistry::RegisterBuiltins()
{
    if (s_Table)
        return;
    s_Table = std::make_unique<KeywordTable>();
    for (const char* name : kBuiltinKeywords)
        Insert(*s_Table, name);
}

int ShaderKeywordRegistry::GetOrCreate(const char* name)
{
    RegisterBuiltins();
    return Insert(*s_Table, name ? name : "");
}

void ShaderKeywordRegistry::Cleanup()
{
    s_Table.reset();
    // Zero is skipped on wrap-around because it marks a CachedShaderKeyword that has not looked up
    // its ID yet.
    if (++s_Generation == 0)
        s_Generation = 1;
}

int ShaderKeywordRegistry::GetCount()
{
    return s_Table ? int(s_Table->names.size()) : 0;
}

const char* ShaderKeywordRegistry::GetName(int id)
{
    if (!s_Table || id < 0 || id >= int(s_Table->names.size()))
        return nullptr;
    return s_Table->names[size_t(id)]->c_str();
}

uint32_t ShaderKeywordRegistry::GetGeneration()
{
    return s_Generation;
}

int CachedShaderKeyword::GetID()
{
    // A registry that does not exist yet has the current generation too, but
    // the look-up below creates it, so the ID stays right.
    if (m_Generation != ShaderKeywordRegistry::GetGeneration() || m_ID < 0)
    {
        // A refused name caches 64, which is not negative, so it is not asked for again until the
        // next Cleanup.
        m_ID = ShaderKeywordRegistry::GetOrCreate(m_Name);
        m_Generation = ShaderKeywordRegistry::GetGeneration();
    }
    return m_ID;
}

uint64_t CachedShaderKeyword::GetMask()
{
    return ShaderKeywordMask(GetID());
}
