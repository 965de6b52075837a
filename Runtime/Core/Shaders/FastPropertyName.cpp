/*
 * Gives each name an id and keeps both in one registry, created by the first Init with a real name
 * and dropped by the release function. Init answers from the registry if it can, then asks the
 * built-in lists, and only then hands out the next counter value. GetName goes the other way by
 * the id's kind bits, and the hash lookup searches only names that Init has already seen.
 */
#include "Runtime/Core/Shaders/FastPropertyName.h"

#include "Runtime/Core/Shaders/BuiltinShaderParamNames.h"
#include "Runtime/Core/Utilities/InitCleanup.h"

#include <map>
#include <memory>
#include <string>

namespace
{
const char kNotInitialised[] = "<noninit>";

struct PropertyRegistry
{
    // std::string compares bytes as unsigned char, i.e. like strcmp.
    std::map<std::string, int32_t> names;
    // Next id for a name outside the built-in lists; built-in names are stored in the map without
    // using one up.
    int32_t counter = 0;
};

std::unique_ptr<PropertyRegistry> s_Registry;

struct Crc32Table
{
    uint32_t entries[256];
};

constexpr Crc32Table MakeCrc32Table()
{
    Crc32Table table{};
    for (uint32_t i = 0; i < 256; ++i)
    {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table.entries[i] = c;
    }
    return table;
}

constexpr Crc32Table kCrc32Table = MakeCrc32Table();

// The standard reflected CRC-32 (initial value all ones, final complement).
uint32_t Crc32(const char* text)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        crc = kCrc32Table.entries[(crc ^ *p) & 0xFF] ^ (crc >> 8);
    return ~crc;
}
} // namespace

void FastPropertyName::Init(const char* name)
{
    if (!name)
    {
        index = -1;
        return;
    }
    if (!s_Registry)
    {
        InitBuiltinParamNames();
        s_Registry = std::make_unique<PropertyRegistry>();
    }
    const auto found = s_Registry->names.find(name);
    if (found != s_Registry->names.end())
    {
        index = found->second;
        return;
    }
    // The first list that knows the name decides its kind. Position 5 in the vector list, for
    // example, becomes 0x40000005.
    int builtin;
    if (IsBuiltinVectorParam(name, builtin))
        index = int32_t(uint32_t(builtin) | kBuiltinVector);
    else if (IsBuiltinMatrixParam(name, builtin))
        index = int32_t(uint32_t(builtin) | kBuiltinMatrix);
    else if (IsBuiltinTexEnvParam(name, builtin))
        index = int32_t(uint32_t(builtin) | kBuiltinTexture);
    else
        index = s_Registry->counter++;
    // Built-in names are stored too, so that later calls skip the list searches and
    // FindPropertyByHash can find them.
    s_Registry->names.emplace(name, index);
}

const char* FastPropertyName::GetName() const
{
    // This test must come before the switch: the top bits of -1 are 11, which would pass for a
    // built-in texture.
    if (index == -1)
        return kNotInitialised;
    const char* builtin = nullptr;
    switch (uint32_t(index) & kKindMask)
    {
    case kBuiltinVector:
        builtin = GetBuiltinVectorParamName(GetBuiltinIndex());
        break;
    case kBuiltinMatrix:
        builtin = GetBuiltinMatrixParamName(GetBuiltinIndex());
        break;
    case kBuiltinTexture:
        builtin = GetBuiltinTexEnvParamName(GetBuiltinIndex());
        break;
    default:
        // A linear search, since the map is ordered by name. The returned pointer belongs to the
        // map's key and dies with the registry.
        if (s_Registry)
            for (const auto& entry : s_Registry->names)
                if (entry.second == index)
                    return entry.first.c_str();
        return kNotInitialised;
    }
    return builtin ? builtin : kNotInitialised;
}

uint32_t GetPropertyNameHash(const char* name)
{
    return Crc32(name) & 0x0FFFFFFFu;
}

int32_t FindPropertyByHash(uint32_t hash)
{
    int32_t result = -1;
    if (!s_Registry)
        return result;
    for (const auto& entry : s_Registry->names)
        if (GetPropertyNameHash(entry.first.c_str()) == hash)
            result = entry.second;
    return result;
}

void ReleasePropertyNames()
{
    s_Registry.reset();
    CleanupBuiltinParamNames();
}

void RegisterPropertyNameCallbacks()
{
    GetInitCleanupRegistry().Register(nullptr, &ReleasePropertyNames, 0);
}
