#pragma once
// The kit's property-list files: the XML form of bundle information files and
// of the user-defaults file. Elements read and written: plist, dict, key,
// array, string, integer, real, true, false, data (base64) and date (read as
// its text). Comments, the XML declaration and the document type are skipped.
//
// Reading is bounded: at most kMaxPropertyListBytes of text and
// kMaxPropertyListDepth nested containers; anything malformed (unknown
// element, bad number, bad base64, unbalanced tags, trailing content) fails
// with one line saying where and why. Thread-safe (no shared state).

#include <cstddef>
#include <string>

namespace ShellKit
{
class PropertyValue;

constexpr size_t kMaxPropertyListBytes = 16u << 20;
constexpr int kMaxPropertyListDepth = 64;

bool ParsePropertyList(const std::string& text, PropertyValue& value, std::string& error);
// A None value writes an empty dictionary. Reading the text back gives value.
std::string WritePropertyList(const PropertyValue& value);

// JSON text (one object, array or scalar) into a value: objects become
// dictionaries in their text order, integers that fit 64 bits integers, other
// numbers reals, null None. At most kMaxPropertyListDepth nested containers.
bool ParseJsonValue(const std::string& text, PropertyValue& value, std::string& error);
} // namespace ShellKit
