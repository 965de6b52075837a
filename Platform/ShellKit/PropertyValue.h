#pragma once
// PropertyValue: the one value type of the kit's property lists, user
// defaults, notification user info, push payloads and scripted input. A value
// is nothing, a boolean, a 64-bit integer, a real, a string (UTF-8), data
// (bytes), an array or a dictionary whose keys keep their insertion order.
//
// Plain value semantics; not thread-safe by itself.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ShellKit
{
struct Rect;

class PropertyValue
{
public:
    enum class Kind
    {
        None,
        Boolean,
        Integer,
        Real,
        String,
        Data,
        Array,
        Dictionary,
    };

    PropertyValue() = default;
    explicit PropertyValue(bool value) : m_Kind(Kind::Boolean), m_Integer(value ? 1 : 0) {}
    explicit PropertyValue(int value) : m_Kind(Kind::Integer), m_Integer(value) {}
    explicit PropertyValue(int64_t value) : m_Kind(Kind::Integer), m_Integer(value) {}
    explicit PropertyValue(double value) : m_Kind(Kind::Real), m_Real(value) {}
    explicit PropertyValue(std::string value) : m_Kind(Kind::String), m_Text(std::move(value)) {}
    explicit PropertyValue(const char* value) : m_Kind(Kind::String), m_Text(value ? value : "") {}
    static PropertyValue MakeData(std::string bytes);
    static PropertyValue MakeArray();
    static PropertyValue MakeDictionary();

    Kind GetKind() const { return m_Kind; }
    bool IsNone() const { return m_Kind == Kind::None; }
    bool IsBoolean() const { return m_Kind == Kind::Boolean; }
    bool IsInteger() const { return m_Kind == Kind::Integer; }
    bool IsReal() const { return m_Kind == Kind::Real; }
    // Booleans, integers and reals are numbers.
    bool IsNumber() const { return IsBoolean() || IsInteger() || IsReal(); }
    bool IsString() const { return m_Kind == Kind::String; }
    bool IsData() const { return m_Kind == Kind::Data; }
    bool IsArray() const { return m_Kind == Kind::Array; }
    bool IsDictionary() const { return m_Kind == Kind::Dictionary; }

    // A number's type code as a number object reports it: 'c' for a boolean,
    // 'q' for an integer, 'd' for a real; 0 for anything that is not a number.
    char NumberTypeCode() const;

    // Numbers convert (reals truncate towards zero, saturating); others give 0.
    bool AsBool() const;
    int64_t AsInteger() const;
    double AsReal() const;
    // The text of a string or the bytes of data; empty otherwise.
    const std::string& AsString() const { return m_Text; }

    // Arrays and dictionaries: the number of elements; 0 for anything else.
    size_t Count() const { return m_Items.size(); }
    // Array element or dictionary value by position; index < Count().
    const PropertyValue& At(size_t index) const { return m_Items[index]; }
    PropertyValue& At(size_t index) { return m_Items[index]; }
    // Appends to an array (a None value becomes an empty array first).
    void Append(PropertyValue value);

    // Dictionary: key by position, look-up (null when absent or not a
    // dictionary), insert or replace (a None value becomes a dictionary
    // first), removal (false when absent).
    const std::string& KeyAt(size_t index) const { return m_Keys[index]; }
    const PropertyValue* Find(const std::string& key) const;
    void Set(const std::string& key, PropertyValue value);
    bool Remove(const std::string& key);
    const std::vector<std::string>& Keys() const { return m_Keys; }

    friend bool operator==(const PropertyValue& a, const PropertyValue& b);
    friend bool operator!=(const PropertyValue& a, const PropertyValue& b) { return !(a == b); }

private:
    Kind m_Kind = Kind::None;
    int64_t m_Integer = 0;
    double m_Real = 0;
    std::string m_Text;
    std::vector<PropertyValue> m_Items;
    std::vector<std::string> m_Keys; // dictionaries only, parallel to m_Items
};

// A rectangle as a dictionary of reals "x", "y", "width" and "height", the
// form keyboard frames take in notification user info.
PropertyValue MakeRectValue(const Rect& rect);
// false (rect unchanged) when value does not hold all four numbers.
bool GetRectValue(const PropertyValue& value, Rect& rect);
} // namespace ShellKit
