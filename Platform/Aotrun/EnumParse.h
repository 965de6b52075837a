#pragma once
// The class library's Enum.Parse over a KELTO_ENUM table: text is a member
// name, a comma-separated list of names (their values or-ed together) or an
// integer, with white space around each part ignored; names match exactly,
// or ignoring ASCII case when ignoreCase. False (value untouched) when a
// part names no member or the text is empty.

#include "Platform/Aotrun/Enum.h"

#include <cstdint>
#include <string_view>

namespace Aotrun
{
bool ParseEnumText(const EnumTable& table, std::u16string_view text, bool ignoreCase, int64_t& value);
} // namespace Aotrun
