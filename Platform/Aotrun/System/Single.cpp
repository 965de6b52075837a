// System.Single parsing and text forms.
#include "Platform/Aotrun/System/Single.h"

#include "Platform/Aotrun/Runtime.h"
#include "Platform/Aotrun/String.h"
#include "Platform/Aotrun/System/Number.h"

#include <climits>
#include <cstdint>

namespace System
{
namespace
{
// Both ToString overloads end here; the text is built in a std::u16string before the managed
// String is made from it.
Aotrun::Ref<String> FormatValue(float value, std::u16string_view format)
{
    const std::u16string text = Aotrun::Number::FormatSingle(value, format);
    return String::FromUtf16(text.data(), static_cast<int32_t>(text.size()));
}
} // namespace

using namespace Aotrun;

float Single::Parse(String* text)
{
    if (text == nullptr)
        RaiseArgumentNull("s");
    float value = 0;
    const Number::ParseResult result = Number::ParseSingle(text->View(), value);
    if (result != Number::ParseResult::Ok)
        Number::RaiseParseFailure(result, "Single");
    return value;
}

bool Single::TryParse(String* text, float& result)
{
    float value = 0;
    // Cleared before the checks, so null and failed parses both leave 0. The parser writes to the
    // local value, which reaches the caller only after Ok.
    result = 0;
    if (text == nullptr || Number::ParseSingle(text->View(), value) != Number::ParseResult::Ok)
        return false;
    result = value;
    return true;
}

Aotrun::Ref<String> Single::ToString(float value)
{
    return FormatValue(value, {});
}

Aotrun::Ref<String> Single::ToString(float value, String* format)
{
    // A null format becomes an empty view, which gives the same text as the overload without a
    // format.
    return FormatValue(value, format ? format->View() : std::u16string_view());
}
} // namespace System
