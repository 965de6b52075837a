// JSON text into property values; nlohmann's parser stays in this one file.
#include "Platform/ShellKit/PropertyList.h"

#include "Platform/ShellKit/PropertyValue.h"

#include <nlohmann/json.hpp>

namespace ShellKit
{
namespace
{
// Copies one JSON node and, by calling itself, all below it. The root is depth 0, so a node at
// depth kMaxPropertyListDepth is still accepted. On failure value may hold half a tree.
bool Convert(const nlohmann::ordered_json& json, PropertyValue& value, int depth, std::string& error)
{
    if (depth > kMaxPropertyListDepth)
    {
        error = "JSON nested too deeply";
        return false;
    }
    switch (json.type())
    {
    case nlohmann::ordered_json::value_t::null: value = PropertyValue(); return true;
    case nlohmann::ordered_json::value_t::boolean: value = PropertyValue(json.get<bool>()); return true;
    case nlohmann::ordered_json::value_t::number_integer: value = PropertyValue(json.get<int64_t>()); return true;
    // The parser gives whole numbers without a minus sign this type, so an ordinary 5 comes this
    // way and ends as int64_t. From 9223372036854775808 up they don't fit and become doubles,
    // which may round them.
    case nlohmann::ordered_json::value_t::number_unsigned:
        if (json.get<uint64_t>() <= uint64_t(INT64_MAX))
            value = PropertyValue(int64_t(json.get<uint64_t>()));
        else
            value = PropertyValue(json.get<double>());
        return true;
    case nlohmann::ordered_json::value_t::number_float: value = PropertyValue(json.get<double>()); return true;
    case nlohmann::ordered_json::value_t::string: value = PropertyValue(json.get<std::string>()); return true;
    case nlohmann::ordered_json::value_t::array:
        value = PropertyValue::MakeArray();
        for (const auto& item : json)
        {
            PropertyValue element;
            if (!Convert(item, element, depth + 1, error))
                return false;
            value.Append(std::move(element));
        }
        return true;
    case nlohmann::ordered_json::value_t::object:
        value = PropertyValue::MakeDictionary();
        // ordered_json keeps the members in the order of the text, so they are set in that order.
        for (auto it = json.begin(); it != json.end(); ++it)
        {
            PropertyValue element;
            if (!Convert(it.value(), element, depth + 1, error))
                return false;
            value.Set(it.key(), std::move(element));
        }
        return true;
    // Covers the library's remaining kinds, binary and discarded values, which have no counterpart
    // here.
    default: error = "unsupported JSON value"; return false;
    }
}
} // namespace

bool ParseJsonValue(const std::string& text, PropertyValue& value, std::string& error)
{
    if (text.size() > kMaxPropertyListBytes)
    {
        error = "JSON text too large";
        return false;
    }
    // The depth callback stops the parser before deep nesting can exhaust
    // the stack; Convert checks again on the finished tree.
    bool tooDeep = false;
    // The flag stays set once raised, so whatever follows is discarded too. The bound is one
    // looser than Convert's, which applies the exact limit.
    const auto limit = [&tooDeep](int depth, nlohmann::ordered_json::parse_event_t, nlohmann::ordered_json&) {
        if (depth > kMaxPropertyListDepth + 1)
            tooDeep = true;
        return !tooDeep;
    };
    // The last argument turns exceptions off: a syntax error gives a discarded value instead.
    nlohmann::ordered_json json = nlohmann::ordered_json::parse(text, limit, false);
    // Tested before is_discarded, because stopping at the depth limit can also leave a discarded
    // value, which would be reported as malformed.
    if (tooDeep)
    {
        error = "JSON nested too deeply";
        return false;
    }
    if (json.is_discarded())
    {
        error = "malformed JSON";
        return false;
    }
    // Converted into a local first, so a failure leaves the caller's value unchanged.
    PropertyValue result;
    if (!Convert(json, result, 0, error))
        return false;
    value = std::move(result);
    return true;
}
} // namespace ShellKit

