#pragma once
// Shader property IDs for the material and shader internal calls.
//
// Main thread (the property-name registry is not guarded).

#include <cstdint>

class ICallStringArg;

// -1 for a null string; otherwise the ID of the string's UTF-8 text in the
// shader property-name registry (registered on first sight).
int32_t PropertyIDFromScriptString(const ICallStringArg& name);
