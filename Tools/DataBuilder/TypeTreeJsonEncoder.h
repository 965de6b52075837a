#pragma once
// Turns JSON field values into the stream form of an object, walking the
// object's type tree: a field given in JSON is encoded from it, any other
// field is copied from the object's current (default) stream. The stream is
// the in-memory form (no serialized-file flag): references are instance IDs.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TypeTree;

// Turns a JSON reference into an instance ID (0 for null); false with error.
// referencedType: the class name inside "PPtr<...>".
using JsonReferenceResolver =
    std::function<bool(const nlohmann::json& reference, const std::string& referencedType, int32_t& instanceID,
                       std::string& error)>;

// fields: a JSON object (or array in field order) for root. defaults: root's
// stream as the object holds it now. On failure error names the field path.
bool EncodeFieldsFromJson(const TypeTree& root, const nlohmann::json& fields, const std::vector<uint8_t>& defaults,
                          const JsonReferenceResolver& resolver, std::vector<uint8_t>& out, std::string& error);
