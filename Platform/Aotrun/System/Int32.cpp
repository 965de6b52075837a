// System.Int32 parsing and text forms.
#include "Platform/Aotrun/System/Int32.h"

#include "Platform/Aotrun/Runtime.h"
#include "Platform/Aotrun/String.h"
#include "Platform/Aotrun/System/Number.h"

#include <climits>
#include <cstdint>

namespace System
{
namespace
{
// Parses and formats 32-bit integers through the shared 64-bit routines in Number. Parsing passes
// the 32-bit limits down, so narrowing an accepted value loses nothing. Both ToString forms end
// here, and a missing format becomes an empty view.
Aotrun::Ref<String> FormatValue(int32_t value, std::u16string_view format)
{
    const std::u16string text = Aotrun::Number::FormatInt64(value, format, 4);
    return String::FromUtf16(text.data(), static_cast<int32_t>(text.size()));
}
} // namespace

using namespace Aotrun;

int32_t Int32::Parse(String* text)
{
    if (text == nullptr)
        RaiseArgumentNull("s");
    int64_t value = 0;
    const Number::ParseResult result = Number::ParseInt64(text->View(), INT32_MIN, INT32_MAX, value);
    if (result != Number::ParseResult::Ok)
        Number::RaiseParseFailure(result, "Int32");
    return static_cast<int32_t>(value);
}

bool Int32::TryParse(String* text, int32_t& result)
{
    int64_t value = 0;
    // Set before any test, so every failure leaves 0.
    result = 0;
    // Null is tested first because View() needs a string. Parsing goes into a local, so the
    // caller's result changes only on success.
    if (text == nullptr || Number::ParseInt64(text->View(), INT32_MIN, INT32_MAX, value) != Number::ParseResult::Ok)
        return false;
    result = static_cast<int32_t>(value);
    return true;
}

Aotrun::Ref<String> Int32::ToString(int32_t value)
{
    return FormatValue(value, {});
}

Aotrun::Ref<String> Int32::ToString(int32_t value, String* format)
{
    return FormatValue(value, format ? format->View() : std::u16string_view());
}
} // namespace System
