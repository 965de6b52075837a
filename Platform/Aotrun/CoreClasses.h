#pragma once
// Core library classes that carry no state of their own: the bases of value
// types and enumerations, and the base of custom attributes.

#include "Platform/Aotrun/Object.h"

namespace System
{
// Base of every value type's box. Value types themselves are plain structs;
// their boxes are ValueType objects whose record is the value type's class,
// so these overrides give boxes their value semantics (System/ValueType.cpp):
// primitives and enumerations format, compare and hash by value; other value
// types use their own registered ToString/Equals/GetHashCode when they have
// one, else the class name, equal bytes and a hash of the bytes.
class ValueType : public Object
{
    KELTO_MANAGED_CLASS(ValueType, Object)

    Aotrun::Ref<String> ToString() override;
    bool Equals(Aotrun::Ref<Object> other) override;
    int32_t GetHashCode() override;
};

class Enum : public ValueType
{
    KELTO_MANAGED_CLASS(Enum, ValueType)
};

// Base of custom attribute classes (SerializeField, HideInInspector...).
class Attribute : public Object
{
    KELTO_MANAGED_CLASS(Attribute, Object)
};
} // namespace System
