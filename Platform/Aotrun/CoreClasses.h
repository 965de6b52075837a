#pragma once
// Core library classes that carry no state of their own: the bases of value
// types and enumerations, and the base of custom attributes.

#include "Platform/Aotrun/Object.h"

namespace System
{
// Base of every value type's box. Value types themselves are plain structs.
class ValueType : public Object
{
    KELTO_MANAGED_CLASS(ValueType, Object)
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
