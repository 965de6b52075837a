#pragma once
// How C++ types map to managed classes and types:
//   System::Object and its subclasses (as T*)  -> that class
//   Aotrun::Ref<T>                             -> T's class
//   interfaces (KELTO_MANAGED_INTERFACE, as I*) -> that interface
//   bool, char16_t, int8_t ... uint64_t, float, double, void* -> the primitives
//   value types and enumerations declared with KELTO_VALUE_TYPE -> their class
//   U* or U& for any other U                   -> by-reference U (out/ref parameters)
//   Aotrun::Enumerator                         -> System.Collections.IEnumerator

#include "Platform/Aotrun/Object.h"
#include "Platform/Aotrun/Ref.h"

#include <atomic>
#include <cstdint>
#include <type_traits>

namespace Aotrun
{
class Enumerator;

// Specialised by KELTO_VALUE_TYPE for each value type and enumeration.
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
struct IsRef : std::false_type
{
};
template<class T>
struct IsRef<Ref<T>> : std::true_type
{
};

// True for the C++ types that stand for a managed reference.
template<class T>
constexpr bool IsReferenceType()
{
    if constexpr (std::is_pointer_v<T>)
        return kIsManagedReferenceTarget<std::remove_cv_t<std::remove_pointer_t<T>>>;
    else
        return IsRef<T>::value || std::is_same_v<T, Enumerator>;
}

// The class of a C++ type that names a managed class, value type or primitive.
template<class T>
RtClass* ClassOf()
{
    using U = std::remove_cv_t<T>;
    if constexpr (kIsManagedReferenceTarget<U>)
        return U::GetClass();
    else
    {
        static_assert(ValueTypeTraits<U>::kDeclared,
                      "not a managed type: declare it with KELTO_VALUE_TYPE or derive from System::Object");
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
    else if constexpr (std::is_pointer_v<U> && kIsManagedReferenceTarget<std::remove_cv_t<std::remove_pointer_t<U>>>)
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

// The element storage of Array<T>: managed references are kept as Ref<U>.
template<class T, class = void>
struct ArrayStorage
{
    using Type = T;
};
template<class U>
struct ArrayStorage<U*, std::enable_if_t<kIsManagedReferenceTarget<std::remove_cv_t<U>>>>
{
    using Type = Ref<std::remove_cv_t<U>>;
};
} // namespace Aotrun

// Declares the runtime record of a value type or enumeration. Use at global
// scope in the header that declares the type:
//   struct Vector3 { float x, y, z; };
//   KELTO_VALUE_TYPE(KeltoEngine::Vector3)
// and register it in one .cpp with KELTO_REGISTER_VALUE_TYPE.
#define KELTO_VALUE_TYPE(Type)                                                          \
    template<>                                                                         \
    struct Aotrun::ValueTypeTraits<Type>                                               \
    {                                                                                  \
        static constexpr bool kDeclared = true;                                        \
        static RtClass* GetClass()                                                     \
        {                                                                              \
            RtClass* registered = s_RtClass.load(std::memory_order_acquire);            \
            return registered ? registered : RtRegister();                             \
        }                                                                              \
        static RtClass* RtRegister();                                                  \
        static void RtDescribe(::Aotrun::ClassBuilder<Type>& c);                       \
        inline static std::atomic<RtClass*> s_RtClass{nullptr};                        \
        inline static RtClass* s_RtPending = nullptr;                                  \
    };

// Registers a value type (struct) or an enumeration and opens its
// description body, in which `c` is the builder:
//   KELTO_REGISTER_VALUE_TYPE(KeltoEngine::Vector3, "KeltoEngine", "KeltoEngine", "Vector3")
//   {
//       c.Field("x", &KeltoEngine::Vector3::x);
//   }
//   KELTO_REGISTER_VALUE_TYPE(KeltoEngine::Space, "KeltoEngine", "KeltoEngine", "Space")
//   {
//       c.EnumValue("World", 0);
//       c.EnumValue("Self", 1);
//   }
#define KELTO_REGISTER_VALUE_TYPE(Type, imageName, nameSpace, className)                 \
    RtClass* Aotrun::ValueTypeTraits<Type>::RtRegister()                               \
    {                                                                                  \
        return ::Aotrun::RegisterValueType<Type>(imageName, nameSpace, className);      \
    }                                                                                  \
    void Aotrun::ValueTypeTraits<Type>::RtDescribe([[maybe_unused]] ::Aotrun::ClassBuilder<Type>& c)

// Declares a managed interface. Interfaces are metadata, not C++ bases: an
// interface type is an empty struct whose methods dispatch through the
// object's interface map (Aotrun::CallInterface). Convert an object with
// Aotrun::Cast<I>(object) or Aotrun::As<I>(object), and back with AsObject().
#define KELTO_MANAGED_INTERFACE(Self)                                                   \
public:                                                                                \
    using ThisClass = Self;                                                            \
    static RtClass* GetClass()                                                         \
    {                                                                                  \
        RtClass* registered = s_RtClass.load(std::memory_order_acquire);                \
        return registered ? registered : RtRegister();                                 \
    }                                                                                  \
    static RtClass* RtRegister();                                                      \
    static void RtDescribe(::Aotrun::ClassBuilder<Self>& c);                           \
    inline static std::atomic<RtClass*> s_RtClass{nullptr};                            \
    inline static RtClass* s_RtPending = nullptr;                                      \
    System::Object* AsObject() { return reinterpret_cast<System::Object*>(this); }     \
                                                                                       \
public:

#define KELTO_REGISTER_INTERFACE(Self, imageName, nameSpace, className)                 \
    RtClass* Self::RtRegister()                                                        \
    {                                                                                  \
        return ::Aotrun::RegisterInterface<Self>(imageName, nameSpace, className);      \
    }                                                                                  \
    void Self::RtDescribe([[maybe_unused]] ::Aotrun::ClassBuilder<Self>& c)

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
