/*
 * Implements a tagged value whose kind decides which field counts: booleans and integers share the
 * integer field, strings and data share the text field, and containers keep their children in one
 * vector. Dictionaries add a vector of keys in step with the children, so Set and Remove must
 * change both at the same position. Look-ups scan the keys in order. The rectangle helpers build
 * on this by mapping a Rect to a dictionary and back.
 */
#include "Platform/ShellKit/PropertyValue.h"

#include "Platform/ShellKit/Geometry.h"

#include <cmath>
#include <limits>

namespace ShellKit
{
PropertyValue PropertyValue::MakeData(std::string bytes)
{
    PropertyValue value;
    value.m_Kind = Kind::Data;
    value.m_Text = std::move(bytes);
    return value;
}

PropertyValue PropertyValue::MakeArray()
{
    PropertyValue value;
    value.m_Kind = Kind::Array;
    return value;
}

PropertyValue PropertyValue::MakeDictionary()
{
    PropertyValue value;
    value.m_Kind = Kind::Dictionary;
    return value;
}

char PropertyValue::NumberTypeCode() const
{
    switch (m_Kind)
    {
    case Kind::Boolean: return 'c';
    case Kind::Integer: return 'q';
    case Kind::Real: return 'd';
    default: return 0;
    }
}

bool PropertyValue::AsBool() const
{
    if (m_Kind == Kind::Real)
        return m_Real != 0;
    return (m_Kind == Kind::Boolean || m_Kind == Kind::Integer) && m_Integer != 0;
}

int64_t PropertyValue::AsInteger() const
{
    if (m_Kind == Kind::Boolean || m_Kind == Kind::Integer)
        return m_Integer;
    if (m_Kind != Kind::Real || std::isnan(m_Real))
        return 0;
    // As a double this literal rounds to 2^63, one past the largest int64_t, so the test must
    // include equality; casting an out-of-range real is undefined. For example 1e19 gives the
    // maximum, while -2.9 reaches the cast and gives -2.
    if (m_Real >= 9223372036854775807.0)
        return std::numeric_limits<int64_t>::max();
    if (m_Real <= -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(m_Real);
}

double PropertyValue::AsReal() const
{
    if (m_Kind == Kind::Real)
        return m_Real;
    if (m_Kind == Kind::Boolean || m_Kind == Kind::Integer)
        return static_cast<double>(m_Integer);
    return 0;
}

// Kinds other than None and Array ignore the call, and the passed value is dropped.
void PropertyValue::Append(PropertyValue value)
{
    if (m_Kind == Kind::None)
        m_Kind = Kind::Array;
    if (m_Kind == Kind::Array)
        m_Items.push_back(std::move(value));
}

// The result points into m_Items, so a later Set or Remove on this dictionary can invalidate it.
const PropertyValue* PropertyValue::Find(const std::string& key) const
{
    if (m_Kind != Kind::Dictionary)
        return nullptr;
    for (size_t i = 0; i < m_Keys.size(); ++i)
        if (m_Keys[i] == key)
            return &m_Items[i];
    return nullptr;
}

void PropertyValue::Set(const std::string& key, PropertyValue value)
{
    if (m_Kind == Kind::None)
        m_Kind = Kind::Dictionary;
    if (m_Kind != Kind::Dictionary)
        return;
    // Replacing keeps the key's original position; a new key goes to the end of both vectors.
    for (size_t i = 0; i < m_Keys.size(); ++i)
        if (m_Keys[i] == key)
        {
            m_Items[i] = std::move(value);
            return;
        }
    m_Keys.push_back(key);
    m_Items.push_back(std::move(value));
}

bool PropertyValue::Remove(const std::string& key)
{
    for (size_t i = 0; i < m_Keys.size(); ++i)
        if (m_Keys[i] == key)
        {
            m_Keys.erase(m_Keys.begin() + static_cast<std::ptrdiff_t>(i));
            m_Items.erase(m_Items.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    return false;
}

// Kinds must match first, so Integer 1 differs from Real 1.0. Dictionaries compare in insertion
// order: the same pairs set in another order are unequal.
bool operator==(const PropertyValue& a, const PropertyValue& b)
{
    if (a.m_Kind != b.m_Kind)
        return false;
    switch (a.m_Kind)
    {
    case PropertyValue::Kind::None: return true;
    case PropertyValue::Kind::Boolean:
    case PropertyValue::Kind::Integer: return a.m_Integer == b.m_Integer;
    case PropertyValue::Kind::Real: return a.m_Real == b.m_Real;
    case PropertyValue::Kind::String:
    case PropertyValue::Kind::Data: return a.m_Text == b.m_Text;
    case PropertyValue::Kind::Array:
    case PropertyValue::Kind::Dictionary: return a.m_Keys == b.m_Keys && a.m_Items == b.m_Items;
    }
    return false;
}

PropertyValue MakeRectValue(const Rect& rect)
{
    PropertyValue value = PropertyValue::MakeDictionary();
    value.Set("x", PropertyValue(rect.origin.x));
    value.Set("y", PropertyValue(rect.origin.y));
    value.Set("width", PropertyValue(rect.size.width));
    value.Set("height", PropertyValue(rect.size.height));
    return value;
}

bool GetRectValue(const PropertyValue& value, Rect& rect)
{
    const PropertyValue* x = value.Find("x");
    const PropertyValue* y = value.Find("y");
    const PropertyValue* w = value.Find("width");
    const PropertyValue* h = value.Find("height");
    // Find gives null for a value that is not a dictionary, so the null tests cover a wrong kind
    // too.
    if (!x || !y || !w || !h || !x->IsNumber() || !y->IsNumber() || !w->IsNumber() || !h->IsNumber())
        return false;
    rect = MakeRect(x->AsReal(), y->AsReal(), w->AsReal(), h->AsReal());
    return true;
}
} // namespace ShellKit
