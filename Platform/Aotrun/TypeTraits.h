#pragma once
// How C++ types map to managed classes and types:
//   System::Object and its subclasses (Ref<T>) -> that class
//   interfaces (KELTO_MANAGED_INTERFACE, Ref<I>) -> that interface
//   bool, char16_t, int8_t ... uint64_t, float, double, void* -> the primitives
//   value types (KELTO_VALUE_STRUCT) and enumerations (KELTO_VALUE_TYPE)
//   U& (or a U* of a non-managed U)           -> by-reference U (out/ref parameters)
//   any other pointer, in a field             -> System.IntPtr (a native pointer)
//   Aotrun::Enumerator                         -> System.Collections.IEnumerator
// The runtime's own code may still pass raw T* of managed classes; managed
// code holds Ref<T>.

#include "Platform/Aotrun/Enum.h"
#include "Platform/Aotrun/Object.h"
#include "Platform/Aotrun/Ref.h"

#include <atomic>
#include <cstdint>
#include <type_traits>

namespace Aotrun
{
class Enumerator;

// Specialised by KELTO_VALUE_TYPE for each primitive and enumeration.
template<class T>
struct ValueTypeTraits
{
    static constexpr bool kDeclared = false;
};

struct InterfaceTag
{
};

template<class T>
inline constexpr bool kIsManagedClass = std::is_base_of_v<System::Object, T>;
template<class T>
inline constexpr bool kIsInterface = std::is_base_of_v<InterfaceTag, T>;
template<class T>
inline constexpr bool kIsManagedReferenceTarget = kIsManagedClass<T> || kIsInterface<T>;
template<class T>
concept ValueStruct = requires { requires T::kelto_value_struct; };

template<class T>
struct IsRef : std::false_type
{
};
template<class T>
struct IsRef<Ref<T>> : std::true_type
{
};

// A raw pointer to a managed class or interface: what managed code must hold
// as Ref<T> instead.
template<class T>
inline constexpr bool kIsRawManagedPointer =
    std::is_pointer_v<T> && kIsManagedReferenceTarget<std::remove_cv_t<std::remove_pointer_t<T>>>;

// A one-reference wrapper that a field may hold (Event<D>): the field's type
// is its ReferencedClass.
template<class T>
concept ReferenceWrapper = requires { typename T::ReferencedClass; } && sizeof(T) == sizeof(void*);

// True for the C++ types that stand for a managed reference.
template<class T>
constexpr bool IsReferenceType()
{
    if constexpr (std::is_pointer_v<T>)
        return kIsManagedReferenceTarget<std::remove_cv_t<std::remove_pointer_t<T>>>;
    else
        return IsRef<T>::value || std::is_same_v<T, Enumerator> || ReferenceWrapper<T>;
}

// The class record of a C++ type that names a managed class, interface,
// value type or primitive. A class whose body lacks its own class macro
// would inherit its base's record (and size): refused here.
template<class T>
RtClass* ClassOf()
{
    using U = std::remove_cv_t<T>;
    if constexpr (kIsManagedReferenceTarget<U> || ValueStruct<U>)
    {
        static_assert(std::is_same_v<typename U::ThisClass, U>,
                      "this class lacks KELTO_MANAGED_CLASS(Self, Base): it would take its base's class record");
        return U::GetClass();
    }
    else
    {
        static_assert(ValueTypeTraits<U>::kDeclared,
                      "not a managed type: a managed class, KELTO_VALUE_STRUCT or KELTO_VALUE_TYPE");
        return ValueTypeTraits<U>::GetClass();
    }
}

RtClass* EnumeratorInterfaceClass();

// The managed class a field, parameter or result of C++ type T holds.
template<class T>
RtClass* ClassOfValue()
{
    using U = std::remove_cv_t<std::remove_reference_t<T>>;
    if constexpr (std::is_same_v<U, Enumerator>)
        return EnumeratorInterfaceClass();
    else if constexpr (IsRef<U>::value)
        return ClassOf<typename U::Element>();
    else if constexpr (ReferenceWrapper<U>)
        return ClassOf<typename U::ReferencedClass>();
    else if constexpr (kIsRawManagedPointer<U>)
        return ClassOf<std::remove_pointer_t<U>>();
    else
        return ClassOf<U>();
}

// The runtime type of a field, parameter or result of C++ type T.
template<class T>
const RtType* RtTypeOf()
{
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_reference_v<U>)
    {
        using V = std::remove_cv_t<std::remove_reference_t<U>>;
        if constexpr (std::is_const_v<std::remove_reference_t<U>> && !std::is_pointer_v<V>)
            return &ClassOfValue<V>()->byvalType; // const V& passes by value
        else
            return &ClassOfValue<V>()->byrefType;
    }
    else if constexpr (std::is_void_v<U>)
        return &ClassOf<void>()->byvalType;
    else if constexpr (std::is_pointer_v<U> && !IsReferenceType<U>() && !std::is_same_v<U, void*>)
        return &ClassOfValue<std::remove_pointer_t<U>>()->byrefType;
    else
        return &ClassOfValue<U>()->byvalType;
}

// The element storage of Array<T>, List<T> and the other collections: a
// managed class or interface T (or Ref<T>) is held as Ref<T>; value types
// and primitives as themselves.
template<class T>
struct ElementStorage
{
    static_assert(!kIsRawManagedPointer<T>, "collections hold Ref<T>: write Array<T> or List<T>, not T*");
    using Type = std::conditional_t<kIsManagedReferenceTarget<T>, Ref<T>, T>;
};
template<class T>
using ElementOf = typename ElementStorage<std::remove_cv_t<T>>::Type;
} // namespace Aotrun

// Declares the record of a primitive or an enumeration. At global scope, in
// the header that declares the type:
//   KELTO_ENUM(Space, int32_t, World = 0, Self = 1)   // in its namespace
//   KELTO_VALUE_TYPE(KeltoEngine::Space)              // at global scope
// and register it in one .cpp with KELTO_REGISTER_VALUE_TYPE.
#define KELTO_VALUE_TYPE(Type)                                                          \
    template<>                                                                         \
    struct Aotrun::ValueTypeTraits<Type>                                               \
    {                                                                                  \
        static constexpr bool kDeclared = true;                                        \
        KELTO_CLASS_RECORD_(Type)                                                      \
    };

// Registers an enumeration or primitive and opens its description body, in
// which `c` is the builder. The values of a KELTO_ENUM register themselves:
//   KELTO_REGISTER_VALUE_TYPE(KeltoEngine::Space, "KeltoEngine", "KeltoEngine", "Space") {}
#define KELTO_REGISTER_VALUE_TYPE(Type, imageName, nameSpace, className)                 \
    RtClass* Aotrun::ValueTypeTraits<Type>::RtRegister()                               \
    {                                                                                  \
        return ::Aotrun::RegisterValueType<Type>(imageName, nameSpace, className);      \
    }                                                                                  \
    void Aotrun::ValueTypeTraits<Type>::RtDescribe([[maybe_unused]] ::Aotrun::ClassBuilder<Type>& c)

// Declares a managed interface. Interfaces are metadata, not C++ bases: an
// interface type is an empty struct whose methods (KELTO_INTERFACE_METHOD)
// dispatch through the object's interface map. Convert an object with
// Aotrun::Cast<I>(object) or Aotrun::As<I>(object), and back with AsObject().
#define KELTO_MANAGED_INTERFACE(Self)                                                   \
public:                                                                                \
    KELTO_MEMBERS_(Self)                                                               \
    KELTO_CLASS_RECORD_(Self)                                                          \
    System::Object* AsObject() { return reinterpret_cast<System::Object*>(this); }     \
                                                                                       \
public:

#define KELTO_REGISTER_INTERFACE(Self, imageName, nameSpace, className)                 \
    RtClass* Self::RtRegister()                                                        \
    {                                                                                  \
        return ::Aotrun::RegisterInterface<Self>(imageName, nameSpace, className);      \
    }                                                                                  \
    void Self::RtDescribe([[maybe_unused]] ::Aotrun::ClassBuilder<Self>& c)

// KELTO_INTERFACE_METHOD(R, Name, (parameters), (arguments)): a method of an
// interface; its slot is its place among the interface's methods.
//   KELTO_INTERFACE_METHOD(int32_t, Greet, (int32_t times), (times));
#define KELTO_INTERFACE_METHOD(R, Name, Params, Arguments)                              \
    KELTO_MEMBER_HOOK_(b.template DeclaredInterfaceMethod<KELTO_UNPAREN(R) Params>(#Name)) \
    KELTO_UNPAREN(R) Name Params                                                       \
    {                                                                                  \
        constexpr int32_t kSlot = ::Aotrun::Reflect<ThisClass>::template IndexOf<__LINE__ - kelto_line>(); \
        return ::Aotrun::CallInterface<KELTO_UNPAREN(R)>(this, GetClass(), kSlot KELTO_INTERFACE_ARGS_ Arguments); \
    }
#define KELTO_INTERFACE_ARGS_(...) __VA_OPT__(, ) __VA_ARGS__

// The primitives of the core library.
KELTO_VALUE_TYPE(void)
KELTO_VALUE_TYPE(bool)
KELTO_VALUE_TYPE(char16_t)
KELTO_VALUE_TYPE(int8_t)
KELTO_VALUE_TYPE(uint8_t)
KELTO_VALUE_TYPE(int16_t)
KELTO_VALUE_TYPE(uint16_t)
KELTO_VALUE_TYPE(int32_t)
KELTO_VALUE_TYPE(uint32_t)
KELTO_VALUE_TYPE(int64_t)
KELTO_VALUE_TYPE(uint64_t)
KELTO_VALUE_TYPE(float)
KELTO_VALUE_TYPE(double)
KELTO_VALUE_TYPE(void*) // System.IntPtr
