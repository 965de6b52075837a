// System.Double parsing and text forms.
#include "Platform/Aotrun/System/Double.h"

#include "Platform/Aotrun/Runtime.h"
#include "Platform/Aotrun/String.h"
#include "Platform/Aotrun/System/Number.h"

#include <climits>
#include <cstdint>

namespace System
{
namespace
{
// Converts doubles to and from managed strings by handing the work to Aotrun::Number. Both
// ToString overloads meet in FormatValue, where an empty view stands for a missing format. Both
// parsers share Number::ParseDouble: Parse turns a failed result into an exception, TryParse into
// false.
Aotrun::Ref<String> FormatValue(double value, std::u16string_view format)
{
    const std::u16string text = Aotrun::Number::FormatDouble(value, format);
    return String::FromUtf16(text.data(), static_cast<int32_t>(text.size()));
}
} // namespace

using namespace Aotrun;

double Double::Parse(String* text)
{
    if (text == nullptr)
        RaiseArgumentNull("s");
    double value = 0;
    const Number::ParseResult result = Number::ParseDouble(text->View(), value);
    if (result != Number::ParseResult::Ok)
        Number::RaiseParseFailure(result, "Double");
    return value;
}

bool Double::TryParse(String* text, double& result)
{
    double value = 0;
    result = 0;
    // The null test must come first because View() needs an object. Parsing into a local keeps
    // result at 0 on failure.
    if (text == nullptr || Number::ParseDouble(text->View(), value) != Number::ParseResult::Ok)
        return false;
    result = value;
    return true;
}

Aotrun::Ref<String> Double::ToString(double value)
{
    return FormatValue(value, {});
}

Aotrun::Ref<String> Double::ToString(double value, String* format)
{
    return FormatValue(value, format ? format->View() : std::u16string_view());
}
} // namespace System
