#pragma once
// System.Type: the managed object describing a class. There is one per class,
// made on first request and never collected, so types compare by address.
// Reflection over methods and constructors lives in System/Reflection
// (System/Type_Reflection.cpp implements those members here).

#include "Platform/Aotrun/Enum.h"
#include "Platform/Aotrun/TypeTraits.h"

namespace Aotrun
{
template<class E>
class ArrayOf;
}

namespace System
{
namespace Reflection
{
class MethodInfo;
class ConstructorInfo;

// System.Reflection.BindingFlags: which members a search looks at.
KELTO_ENUM(BindingFlags, int32_t, Default = 0, IgnoreCase = 1, DeclaredOnly = 2, Instance = 4, Static = 8, Public = 16,
           NonPublic = 32, FlattenHierarchy = 64, InvokeMethod = 256)
constexpr BindingFlags operator|(BindingFlags a, BindingFlags b)
{
    return static_cast<BindingFlags>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
} // namespace Reflection

class Type : public Object
{
    KELTO_MANAGED_CLASS(Type, Object)

public:
    using TypeArray = Aotrun::ArrayOf<Aotrun::Ref<Type>>;
    using MethodArray = Aotrun::ArrayOf<Aotrun::Ref<Reflection::MethodInfo>>;
    using ObjectArray = Aotrun::ArrayOf<Aotrun::Ref<Object>>;

    // The type object of klass; null for null. Raises OutOfMemoryException.
    static Aotrun::Ref<Type> FromClass(RtClass* klass);
    RtClass* GetRtClassOfType() const { return m_Class; }
    using Object::GetType;

    // Type.GetType("Namespace.Name") or ("Namespace.Name, Assembly"): the
    // registered class of that name, searching every image (or the one
    // named); a closed generic class made at run time is found by its full
    // name too. Null when there is none. Raises ArgumentNullException.
    KELTO_METHOD(public_static, Aotrun::Ref<Type>, GetType, (Aotrun::Ref<String> typeName));

    KELTO_METHOD(public, Aotrun::Ref<String>, get_Name, ());
    KELTO_METHOD(public, Aotrun::Ref<String>, get_Namespace, ());
    KELTO_METHOD(public, Aotrun::Ref<String>, get_FullName, ());
    KELTO_METHOD(public, Aotrun::Ref<Type>, get_BaseType, ());
    KELTO_METHOD(public, bool, get_IsValueType, ());
    KELTO_METHOD(public, bool, get_IsEnum, ());
    KELTO_METHOD(public, bool, get_IsArray, ());
    KELTO_METHOD(public, bool, get_IsInterface, ());
    KELTO_METHOD(public, bool, get_IsAbstract, ());
    KELTO_METHOD(public, bool, get_IsSealed, ());
    KELTO_METHOD(public, bool, get_IsClass, ());
    // Boolean, Char, the integers, Single, Double, IntPtr, UIntPtr.
    KELTO_METHOD(public, bool, get_IsPrimitive, ());
    KELTO_METHOD(public, Aotrun::Ref<Type>, GetElementType, ());
    // other is this type, derives from it or implements it.
    KELTO_METHOD(public, bool, IsAssignableFrom, (Aotrun::Ref<Type> other));
    KELTO_METHOD(public, bool, IsSubclassOf, (Aotrun::Ref<Type> other));
    KELTO_METHOD(public, bool, IsInstanceOfType, (Aotrun::Ref<Object> object));
    Aotrun::Ref<String> ToString() override;

    // ---- generics ----
    KELTO_METHOD(public, bool, get_IsGenericType, ());
    KELTO_METHOD(public, bool, get_IsGenericTypeDefinition, ());
    // Raises InvalidOperationException when this is no generic type.
    KELTO_METHOD(public, Aotrun::Ref<Type>, GetGenericTypeDefinition, ());
    KELTO_METHOD(public, Aotrun::Ref<TypeArray>, GetGenericArguments, ());
    // The closed type of this definition for typeArguments: a C++
    // instantiation registered for them, or, for reference arguments
    // deriving from a shared instantiation's base, a class made now over
    // that shared instantiation (one per argument, kept for good). Raises
    // InvalidOperationException (no definition), ArgumentException (wrong
    // count, unsuitable argument) or NotSupportedException (no
    // instantiation can stand for the arguments).
    KELTO_METHOD(public, Aotrun::Ref<Type>, MakeGenericType, (Aotrun::Ref<TypeArray> typeArguments));

    // ---- methods and constructors (the default binder) ----
    // The public method of that name (instance or static); null when there
    // is none; AmbiguousMatchException when several overloads have it.
    KELTO_METHOD(public, Aotrun::Ref<Reflection::MethodInfo>, GetMethod, (Aotrun::Ref<String> name));
    KELTO_METHOD(public, Aotrun::Ref<Reflection::MethodInfo>, GetMethod,
                 (Aotrun::Ref<String> name, Reflection::BindingFlags flags));
    // The public method whose parameters take types (exact types first,
    // else the most specific method they convert to).
    KELTO_METHOD(public, Aotrun::Ref<Reflection::MethodInfo>, GetMethod,
                 (Aotrun::Ref<String> name, Aotrun::Ref<TypeArray> types));
    // The form the engine's event system uses; binder and modifiers must be
    // null (the default binder). Searches this type, then its bases unless
    // DeclaredOnly; private methods of base types are not found.
    KELTO_METHOD(public, Aotrun::Ref<Reflection::MethodInfo>, GetMethod,
                 (Aotrun::Ref<String> name, Reflection::BindingFlags flags, Aotrun::Ref<Object> binder,
                  Aotrun::Ref<TypeArray> types, Aotrun::Ref<Object> modifiers));
    KELTO_METHOD(public, Aotrun::Ref<MethodArray>, GetMethods, (Reflection::BindingFlags flags));
    // The public instance constructor taking types; null when none.
    KELTO_METHOD(public, Aotrun::Ref<Reflection::ConstructorInfo>, GetConstructor, (Aotrun::Ref<TypeArray> types));

    // ---- attributes (System/Type_Attributes.cpp) ----
    // New objects of the attributes of this class that are attributeType or
    // derive from it, in declaration order, each made from its recorded
    // constructor arguments (types, else text, else none); with inherit, the
    // bases' follow, nearest first. Raises ArgumentNullException.
    KELTO_METHOD(public, Aotrun::Ref<ObjectArray>, GetCustomAttributes, (Aotrun::Ref<Type> attributeType, bool inherit));
    // GetCustomAttributes would give at least one; makes no objects.
    KELTO_METHOD(public, bool, IsDefined, (Aotrun::Ref<Type> attributeType, bool inherit));

    // ---- late binding ----
    // Calls the method name chosen by the default binder for args (null: no
    // arguments): among the instance methods of this type with target as
    // receiver when invokeAttr has Instance, else among its static methods;
    // non-public ones too when it has NonPublic (a base's private methods
    // stay hidden). Returns the result, boxed. Raises NullReferenceException
    // for an instance call without target, MissingMethodException when no
    // method of that name takes args; the method's own exceptions leave.
    KELTO_METHOD(public, Aotrun::Ref<Object>, InvokeMember,
                 (Aotrun::Ref<String> name, Reflection::BindingFlags invokeAttr, Aotrun::Ref<Object> binder,
                  Aotrun::Ref<Object> target, Aotrun::Ref<ObjectArray> args));

    KELTO_FIELD(private, RtClass*, m_Class);
};
} // namespace System

KELTO_VALUE_TYPE(System::Reflection::BindingFlags)
