#pragma once
// UTF-8 encoding shared by managed strings and System.Text.Encoding.

#include <cstdint>
#include <string>

namespace Aotrun
{
// Appends codePoint (up to 0x10FFFF; surrogates are encoded as they are) as
// one to four UTF-8 bytes.
void AppendUtf8(std::string& out, uint32_t codePoint);
} // namespace Aotrun
