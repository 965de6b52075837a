#pragma once
// The engine's string for short-lived text: its storage comes from the
// calling thread's temporary stack (label TempAlloc), so it must be destroyed
// on the thread that built it.

#include "Runtime/Core/Memory/StlAllocator.h"

#include <string>

using TempString = std::basic_string<char, std::char_traits<char>, StlAllocator<char, kMemTempAlloc>>;

// printf into a 10240-byte buffer (longer results are cut), as a TempString.
TempString FormatTempString(const char* format, ...) __attribute__((format(printf, 1, 2)));
