#pragma once
// The macros that declare the members of managed classes, value types and
// interfaces. Each member is written once, in the class; the macro declares
// the C++ member and a hook through which the class's registration records it,
// in declaration order, with its access and attributes (see Managed.h).
//
// One member macro per line: a member is keyed by its line counted from the
// class macro (a class body may span kMaxClassLines lines).

#include "Platform/Aotrun/Ref.h"

#include <cstdint>
#include <type_traits>

struct RtClass;

namespace Aotrun
{
inline constexpr int kMaxClassLines = 800;

// Line keys: MemberLine<N> converts to every MemberLine<M> with M < N, so the
// overload of kelto_prev with the greatest line up to N is the best match.
template<int N>
struct MemberLine : MemberLine<N - 1>
{
};
template<>
struct MemberLine<0>
{
};
template<int N>
struct MemberFound
{
    static constexpr int kLine = N;
};

// The registration walk over a class's declared members (ClassBuilder.h).
// Every managed class befriends it, so private members register too.
template<class T>
struct Reflect;
template<class T>
class ClassBuilder;

// The member pointer type of a method of C with signature Sig.
template<class C, class Sig, bool kStatic>
struct MethodPointerOf
{
    using Type = Sig C::*;
};
template<class C, class Sig>
struct MethodPointerOf<C, Sig, true>
{
    using Type = Sig*;
};
template<class C, class Sig, bool kStatic>
using MethodPointer = typename MethodPointerOf<C, Sig, kStatic>::Type;

// Attributes of fields and methods, written after the member's name:
//   KELTO_FIELD(private, float, speed, SerializeField, FormerlySerializedAs("m_Speed"));
namespace Declare
{
// An attribute class named by its full name, bound when the engine asks for
// it (the class need not be registered yet).
struct NamedAttribute
{
    const char* fullName;
    const char* text = nullptr;
    int64_t number = 0;
};
// An attribute of a registered attribute class A.
template<class A>
struct ClassAttribute
{
    const char* text = nullptr;
    int64_t number = 0;
};
// A field flag (NonSerialized).
struct FieldFlag
{
    uint32_t flag;
};

inline constexpr NamedAttribute SerializeField{"KeltoEngine.SerializeField"};
inline constexpr NamedAttribute HideInInspector{"KeltoEngine.HideInInspector"};
inline constexpr FieldFlag NonSerialized{0x80}; // FieldAttributes.NotSerialized
inline constexpr NamedAttribute ImageEffectOpaque{"KeltoEngine.ImageEffectOpaque"};
inline constexpr NamedAttribute ImageEffectTransformsToLDR{"KeltoEngine.ImageEffectTransformsToLDR"};
// A former serialized name of the field; stored data under it still loads.
constexpr NamedAttribute FormerlySerializedAs(const char* formerName)
{
    return NamedAttribute{"KeltoEngine.Serialization.FormerlySerializedAsAttribute", formerName, 0};
}
// Any registered attribute class, with its constructor's text or number.
template<class A>
constexpr ClassAttribute<A> Attribute(const char* text = nullptr, int64_t number = 0)
{
    return ClassAttribute<A>{text, number};
}
// Any attribute by full name.
constexpr NamedAttribute Attribute(const char* fullName, const char* text = nullptr, int64_t number = 0)
{
    return NamedAttribute{fullName, text, number};
}
} // namespace Declare
} // namespace Aotrun

// ---- helpers of the macros below ----

#define KELTO_CAT_(a, b) KELTO_CAT2_(a, b)
#define KELTO_CAT2_(a, b) a##b
// Removes one pair of parentheses around a type that holds commas:
// KELTO_UNPAREN((Dictionary<K, V>)) is Dictionary<K, V>; KELTO_UNPAREN(int) is int.
#define KELTO_UNPAREN(x) KELTO_UNPAREN_ESC_(KELTO_UNPAREN_ISH_ x)
#define KELTO_UNPAREN_ISH_(...) KELTO_UNPAREN_ISH_ __VA_ARGS__
#define KELTO_UNPAREN_ESC_(...) KELTO_UNPAREN_ESC2_(__VA_ARGS__)
#define KELTO_UNPAREN_ESC2_(...) KELTO_UNPAREN_VAN_##__VA_ARGS__
#define KELTO_UNPAREN_VAN_KELTO_UNPAREN_ISH_

// Opens the member list of a class, value type, interface or statics block.
#define KELTO_MEMBERS_(Self)                                                           \
    using ThisClass = Self;                                                            \
    using kelto_members_of = Self;                                                     \
    static constexpr int kelto_line = __LINE__;                                        \
    static ::Aotrun::MemberFound<0> kelto_prev(::Aotrun::MemberLine<0>);               \
    template<class>                                                                    \
    friend struct ::Aotrun::Reflect;                                                   \
    template<class>                                                                    \
    friend class ::Aotrun::ClassBuilder;

#define KELTO_MEMBER_KEY_ ::Aotrun::MemberLine<__LINE__ - kelto_line>
// Declares the hook of the member on this line: body runs with the builder b.
#define KELTO_MEMBER_HOOK_(...)                                                        \
    static_assert(__LINE__ - kelto_line < ::Aotrun::kMaxClassLines, "class body too long: split the class"); \
    static ::Aotrun::MemberFound<__LINE__ - kelto_line> kelto_prev(KELTO_MEMBER_KEY_); \
    template<class KeltoBuilder>                                                       \
    static void kelto_member(KELTO_MEMBER_KEY_, KeltoBuilder& b)                       \
    {                                                                                  \
        using namespace ::Aotrun::Declare;                                             \
        __VA_ARGS__;                                                                   \
    }

// C++ access of each managed access word.
#define KELTO_ACCESS_public public:
#define KELTO_ACCESS_internal public:
#define KELTO_ACCESS_protected protected:
#define KELTO_ACCESS_private private:
// ECMA-335 access flags (fields and methods use the same values).
#define KELTO_ACCESS_FLAGS_public 0x6u
#define KELTO_ACCESS_FLAGS_internal 0x3u
#define KELTO_ACCESS_FLAGS_protected 0x4u
#define KELTO_ACCESS_FLAGS_private 0x1u

// KELTO_FIELD(access, Type, name, attributes...): an instance field (or a
// static field inside a KELTO_STATIC_FIELDS block). access is public,
// internal, protected or private and applies to what follows, as a C++
// access specifier does. Type is a value type, a primitive, Ref<T>, Event<D>
// or a native pointer (IntPtr); a type with commas goes in parentheses.
// Attributes: SerializeField, HideInInspector, NonSerialized,
// FormerlySerializedAs("old"), Attribute<A>(text, number).
#define KELTO_FIELD(access, Type, name, ...)                                           \
    KELTO_MEMBER_HOOK_(b.DeclaredField(#name, &ThisClass::name,                        \
                                       KELTO_ACCESS_FLAGS_##access __VA_OPT__(, ) __VA_ARGS__)) \
    KELTO_ACCESS_##access KELTO_UNPAREN(Type) name

// KELTO_CONSTANT(access, Type, name, value): a constant (C#'s const), a
// static constexpr member registered as a literal field.
#define KELTO_CONSTANT(access, Type, name, value)                                      \
    KELTO_MEMBER_HOOK_(b.template DeclaredConstant<KELTO_UNPAREN(Type)>(#name, static_cast<int64_t>(value), \
                                                                         KELTO_ACCESS_FLAGS_##access)) \
    KELTO_ACCESS_##access static constexpr KELTO_UNPAREN(Type) name = value

// Method modifiers: the access word alone, or followed by _static, _virtual,
// _override, _sealed (override final) or _abstract (pure virtual).
#define KELTO_METHOD_PRE_public public:
#define KELTO_METHOD_PRE_internal public:
#define KELTO_METHOD_PRE_protected protected:
#define KELTO_METHOD_PRE_private private:
#define KELTO_METHOD_PRE_public_static public: static
#define KELTO_METHOD_PRE_internal_static public: static
#define KELTO_METHOD_PRE_protected_static protected: static
#define KELTO_METHOD_PRE_private_static private: static
#define KELTO_METHOD_PRE_public_virtual public: virtual
#define KELTO_METHOD_PRE_internal_virtual public: virtual
#define KELTO_METHOD_PRE_protected_virtual protected: virtual
#define KELTO_METHOD_PRE_public_override public:
#define KELTO_METHOD_PRE_internal_override public:
#define KELTO_METHOD_PRE_protected_override protected:
#define KELTO_METHOD_PRE_public_sealed public:
#define KELTO_METHOD_PRE_internal_sealed public:
#define KELTO_METHOD_PRE_protected_sealed protected:
#define KELTO_METHOD_PRE_public_abstract public: virtual
#define KELTO_METHOD_PRE_internal_abstract public: virtual
#define KELTO_METHOD_PRE_protected_abstract protected: virtual
#define KELTO_METHOD_POST_public
#define KELTO_METHOD_POST_internal
#define KELTO_METHOD_POST_protected
#define KELTO_METHOD_POST_private
#define KELTO_METHOD_POST_public_static
#define KELTO_METHOD_POST_internal_static
#define KELTO_METHOD_POST_protected_static
#define KELTO_METHOD_POST_private_static
#define KELTO_METHOD_POST_public_virtual
#define KELTO_METHOD_POST_internal_virtual
#define KELTO_METHOD_POST_protected_virtual
#define KELTO_METHOD_POST_public_override override
#define KELTO_METHOD_POST_internal_override override
#define KELTO_METHOD_POST_protected_override override
#define KELTO_METHOD_POST_public_sealed override final
#define KELTO_METHOD_POST_internal_sealed override final
#define KELTO_METHOD_POST_protected_sealed override final
#define KELTO_METHOD_POST_public_abstract = 0
#define KELTO_METHOD_POST_internal_abstract = 0
#define KELTO_METHOD_POST_protected_abstract = 0
#define KELTO_METHOD_STATIC_public false
#define KELTO_METHOD_STATIC_internal false
#define KELTO_METHOD_STATIC_protected false
#define KELTO_METHOD_STATIC_private false
#define KELTO_METHOD_STATIC_public_static true
#define KELTO_METHOD_STATIC_internal_static true
#define KELTO_METHOD_STATIC_protected_static true
#define KELTO_METHOD_STATIC_private_static true
#define KELTO_METHOD_STATIC_public_virtual false
#define KELTO_METHOD_STATIC_internal_virtual false
#define KELTO_METHOD_STATIC_protected_virtual false
#define KELTO_METHOD_STATIC_public_override false
#define KELTO_METHOD_STATIC_internal_override false
#define KELTO_METHOD_STATIC_protected_override false
#define KELTO_METHOD_STATIC_public_sealed false
#define KELTO_METHOD_STATIC_internal_sealed false
#define KELTO_METHOD_STATIC_protected_sealed false
#define KELTO_METHOD_STATIC_public_abstract false
#define KELTO_METHOD_STATIC_internal_abstract false
#define KELTO_METHOD_STATIC_protected_abstract false
// ECMA-335 flags: access | HideBySig (0x80) | Static 0x10, Final 0x20, Abstract 0x400.
#define KELTO_METHOD_FLAGS_public (0x6u | 0x80u)
#define KELTO_METHOD_FLAGS_internal (0x3u | 0x80u)
#define KELTO_METHOD_FLAGS_protected (0x4u | 0x80u)
#define KELTO_METHOD_FLAGS_private (0x1u | 0x80u)
#define KELTO_METHOD_FLAGS_public_static (0x6u | 0x80u | 0x10u)
#define KELTO_METHOD_FLAGS_internal_static (0x3u | 0x80u | 0x10u)
#define KELTO_METHOD_FLAGS_protected_static (0x4u | 0x80u | 0x10u)
#define KELTO_METHOD_FLAGS_private_static (0x1u | 0x80u | 0x10u)
#define KELTO_METHOD_FLAGS_public_virtual (0x6u | 0x80u)
#define KELTO_METHOD_FLAGS_internal_virtual (0x3u | 0x80u)
#define KELTO_METHOD_FLAGS_protected_virtual (0x4u | 0x80u)
#define KELTO_METHOD_FLAGS_public_override (0x6u | 0x80u)
#define KELTO_METHOD_FLAGS_internal_override (0x3u | 0x80u)
#define KELTO_METHOD_FLAGS_protected_override (0x4u | 0x80u)
#define KELTO_METHOD_FLAGS_public_sealed (0x6u | 0x80u | 0x20u)
#define KELTO_METHOD_FLAGS_internal_sealed (0x3u | 0x80u | 0x20u)
#define KELTO_METHOD_FLAGS_protected_sealed (0x4u | 0x80u | 0x20u)
#define KELTO_METHOD_FLAGS_public_abstract (0x6u | 0x80u | 0x400u)
#define KELTO_METHOD_FLAGS_internal_abstract (0x3u | 0x80u | 0x400u)
#define KELTO_METHOD_FLAGS_protected_abstract (0x4u | 0x80u | 0x400u)

#define KELTO_METHOD_POINTER_(modifiers, R, Name, Params)                                \
    static_cast<::Aotrun::MethodPointer<ThisClass, KELTO_UNPAREN(R) Params, KELTO_METHOD_STATIC_##modifiers>>( \
        &ThisClass::Name)

// KELTO_METHOD(modifiers, R, Name, (parameters), attributes...): a method.
// modifiers: public, internal, protected, private, or one of them followed by
// _static, _virtual, _override, _sealed or _abstract (not private). The C++
// declaration is `R Name(parameters)`, with the modifiers' meaning; define it
// in the .cpp as usual. Parameters have no default arguments (write an
// overload). Overloads register by their own signatures.
#define KELTO_METHOD(modifiers, R, Name, Params, ...)                                  \
    KELTO_MEMBER_HOOK_(b.template DeclaredMethod<KELTO_METHOD_POINTER_(modifiers, R, Name, Params)>( \
        #Name, KELTO_METHOD_FLAGS_##modifiers __VA_OPT__(, ) __VA_ARGS__))             \
    KELTO_METHOD_PRE_##modifiers KELTO_UNPAREN(R) Name Params KELTO_METHOD_POST_##modifiers

// KELTO_CTOR(access, (parameters)): a constructor with parameters, the C++
// method `void ctor(parameters)`. New<T>(args...) runs the parameterless
// constructors base first, then this one. The parameterless constructor and
// the static constructor are plain `void ctor();` and `static void cctor();`,
// found by name like messages.
#define KELTO_CTOR(access, Params, ...)                                                \
    KELTO_MEMBER_HOOK_(b.template DeclaredConstructor<static_cast<void(ThisClass::*) Params>(&ThisClass::ctor)>( \
        KELTO_ACCESS_FLAGS_##access __VA_OPT__(, ) __VA_ARGS__))                        \
    KELTO_ACCESS_##access void ctor Params

// In a public section: this class's ctor() is the body of its parameterless
// constructor (it acquires something, such as a native record), not field
// initialisers, so New<T>(args...) runs T::ctor(args...) without it.
#define KELTO_PARAMETERLESS_CONSTRUCTOR() using ParameterlessConstructorOwner = ThisClass

// Opens a block of static fields:
//   struct StaticFields
//   {
//       KELTO_STATIC_FIELDS
//       KELTO_FIELD(public, Ref<Player>, instance);
//   };
//   KELTO_STATICS(StaticFields)
#define KELTO_STATIC_FIELDS                                                            \
    KELTO_MEMBERS_(StaticFields)                                                       \
    static constexpr bool kelto_statics = true;
