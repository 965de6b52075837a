#pragma once
// One script instance's field stream written to and read from memory, the
// read in 16-byte blocks so that values cross block ends. Shared by the
// stream tests and the stream fuzz target.

#include "Runtime/Objects/ScriptingFwd.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ScriptFieldTest
{
std::vector<uint8_t> WriteScriptFields(ScriptingObjectPtr instance, ScriptingClass* klass);
// True when the reader ended without error.
bool ReadScriptFields(ScriptingObjectPtr instance, ScriptingClass* klass, const uint8_t* data, size_t size,
                      uint32_t transferFlags = 0);
} // namespace ScriptFieldTest
