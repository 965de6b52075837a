#pragma once
// What GameData's table sources share: texts the way the game's literals
// are held (interned, so equal texts are one object), small arrays from
// lists of constants, and the numbering of identifier runs.

#include "Game/Data/GameData.h"

#include <cstring>
#include <initializer_list>
#include <string>

namespace Game::DataBuild
{
using namespace Aotrun;

inline Ref<System::String> TableText(const char* utf8) { return InternLiteral(utf8, std::strlen(utf8)); }

inline Ref<Array<System::String>> TableTexts(std::initializer_list<const char*> texts)
{
    Ref<Array<System::String>> array = Array<System::String>::New(static_cast<int32_t>(texts.size()));
    int32_t index = 0;
    for (const char* text : texts)
        array[index++] = TableText(text);
    return array;
}

// An identifier of a service: its catalogue's prefix and the entry's key.
inline Ref<System::String> PrefixedText(const char* prefix, const char* key)
{
    return TableText((std::string(prefix) + key).c_str());
}

// Stores K into the run's member K; member 0 keeps its default 0.
template<size_t N>
void NumberIdRun(GameData::StaticFields& s, int32_t GameData::StaticFields::* const (&run)[N])
{
    for (int32_t value = 1; value < static_cast<int32_t>(N); ++value)
        s.*run[value] = value;
}

inline Ref<Array<int32_t>> TableInts(std::initializer_list<int32_t> values) { return Array<int32_t>::New(values); }
} // namespace Game::DataBuild
