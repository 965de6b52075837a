/*
 * Turns the values of the math types into text and checks their component indices. The three
 * formatters share one path: fill an object array in argument order, then let String::Format
 * replace the numbered placeholders. They differ only in how a value becomes an object.
 */
#include "ScriptingApi/Math/MathText_Local.h"

#include "Platform/Aotrun/String.h"
#include "Platform/Aotrun/System/Single.h"

namespace KeltoEngine
{
using namespace Aotrun;

float& CheckedComponent(float* first, int32_t index, int32_t count, const char* message)
{
    // Must precede the access below. With a count of 16, index 15 is the last one accepted and 16
    // raises.
    if (index < 0 || index >= count)
        Raise<System::IndexOutOfRangeException>(message);
    // Returns a reference, so one check serves reading and writing; the components must lie one
    // after another from first.
    return first[index];
}

Ref<System::String> FormatObjects(const char* pattern, std::initializer_list<Ref<System::Object>> values)
{
    Ref<System::String::ObjectArray> args = System::String::ObjectArray::New(static_cast<int32_t>(values.size()));
    int32_t i = 0;
    for (const Ref<System::Object>& value : values)
        (*args)[i++] = value;
    return System::String::Format(System::String::New(pattern).Get(), args.Get());
}

Ref<System::String> FormatFloats(const char* pattern, std::initializer_list<float> values)
{
    Ref<System::String::ObjectArray> args = System::String::ObjectArray::New(static_cast<int32_t>(values.size()));
    int32_t i = 0;
    for (float value : values)
        (*args)[i++] = BoxValue(value);
    return System::String::Format(System::String::New(pattern).Get(), args.Get());
}

Ref<System::String> FormatFloats(const char* pattern, Ref<System::String> numberFormat,
                                 std::initializer_list<float> values)
{
    Ref<System::String::ObjectArray> args = System::String::ObjectArray::New(static_cast<int32_t>(values.size()));
    int32_t i = 0;
    // Values are already text here, so the pattern needs plain placeholders such as {0}, without a
    // numeric format.
    for (float value : values)
        (*args)[i++] = System::Single::ToString(value, numberFormat.Get());
    return System::String::Format(System::String::New(pattern).Get(), args.Get());
}
} // namespace KeltoEngine
