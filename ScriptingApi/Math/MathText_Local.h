#pragma once
// The text forms of the math value types: boxed floats substituted into a
// fixed composite format.

#include "Platform/Aotrun/Managed.h"

#include <initializer_list>

namespace KeltoEngine
{
Aotrun::Ref<System::String> FormatFloats(const char* pattern, std::initializer_list<float> values);
// Each value formatted with the numeric format first, then the texts substituted.
Aotrun::Ref<System::String> FormatFloats(const char* pattern, Aotrun::Ref<System::String> numberFormat,
                                         std::initializer_list<float> values);
Aotrun::Ref<System::String> FormatObjects(const char* pattern, std::initializer_list<Aotrun::Ref<System::Object>> values);
} // namespace KeltoEngine
