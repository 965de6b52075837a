#pragma once
// System.Type: the managed object describing a class. There is one per class,
// made on first request and never collected, so types compare by address.

#include "Platform/Aotrun/Object.h"

namespace System
{
class Type : public Object
{
    KELTO_MANAGED_CLASS(Type, Object)

    // The type object of klass; null for null. Raises OutOfMemoryException.
    static Type* FromClass(RtClass* klass);
    // Type.GetType("Namespace.Name") or ("Namespace.Name, Assembly"): the
    // registered class of that name, searching every image (or the one
    // named); null when there is none. Raises ArgumentNullException.
    // (System/Type_Lookup.cpp)
    static Type* GetType(String* typeName);
    using Object::GetType;
    RtClass* GetRtClassOfType() const { return m_Class; }

    String* get_Name();
    String* get_Namespace();
    String* get_FullName();
    Type* get_BaseType();
    bool get_IsValueType();
    bool get_IsEnum();
    bool get_IsArray();
    bool get_IsInterface();
    bool get_IsAbstract();
    Type* GetElementType();
    // other is this type, derives from it or implements it.
    bool IsAssignableFrom(Type* other);
    bool IsSubclassOf(Type* other);
    bool IsInstanceOfType(Object* object);
    String* ToString() override;

    RtClass* m_Class;
};
} // namespace System
