// System.Boolean parsing and text forms.
#include "Platform/Aotrun/System/Boolean.h"

#include "Platform/Aotrun/Runtime.h"
#include "Platform/Aotrun/String.h"
#include "Platform/Aotrun/System/Char.h"
#include "Platform/Aotrun/System/CompareInfo.h"

namespace System
{
namespace
{
// Trims white space and NUL units from both ends, then compares without regard to case. text must
// not be null, which both callers check. result is written only on a match.
bool ParseBool(String* text, bool& result)
{
    std::u16string_view view = text->View();
    while (!view.empty() && (Char::IsWhiteSpace(view.front()) || view.front() == 0))
        view.remove_prefix(1);
    while (!view.empty() && (Char::IsWhiteSpace(view.back()) || view.back() == 0))
        view.remove_suffix(1);
    // The comma expression stores the parsed value and then returns true for "recognised". The
    // "False" branch therefore also returns true, with result set to false.
    if (Globalization::CompareInfo::CompareOrdinalIgnoreCase(view, u"True") == 0)
        return result = true, true;
    if (Globalization::CompareInfo::CompareOrdinalIgnoreCase(view, u"False") == 0)
        return result = false, true;
    return false;
}
} // namespace

Aotrun::Ref<String> Boolean::TrueString() { return String::New("True"); }
Aotrun::Ref<String> Boolean::FalseString() { return String::New("False"); }

bool Boolean::Parse(String* text)
{
    if (text == nullptr)
        Aotrun::RaiseArgumentNull("value");
    bool result = false;
    if (!ParseBool(text, result))
        Aotrun::RaiseFormat("String was not recognized as a valid Boolean.");
    return result;
}

bool Boolean::TryParse(String* text, bool& result)
{
    // Set up front because ParseBool leaves result alone when it fails, so null or unrecognised
    // text yields false.
    result = false;
    return text != nullptr && ParseBool(text, result);
}
} // namespace System
