#pragma once
// KELTO_ENUM: a managed enumeration whose values are written once.
//
//   namespace KeltoEngine
//   {
//   KELTO_ENUM(Space, int32_t, World = 0, Self = 1)
//   }
//   KELTO_VALUE_TYPE(KeltoEngine::Space)        // at global scope
//   // in one .cpp:
//   KELTO_REGISTER_VALUE_TYPE(KeltoEngine::Space, "KeltoEngine", "KeltoEngine", "Space") {}
//
// declares `enum class Space : int32_t { World = 0, Self = 1 };` and registers
// its values by name. Values are integer constants (or other values written
// Space::World); at most 1024 of them.

#include <cstdint>
#include <string>
#include <vector>

namespace Aotrun
{
// Evaluates `(EnumValue<E>)E::Name = value` to the value of E::Name.
template<class E>
struct EnumValue
{
    E value;
    constexpr EnumValue(E v) : value(v) {}
    template<class X>
    constexpr EnumValue& operator=(const X&)
    {
        return *this;
    }
};

struct EnumTable
{
    std::vector<std::string> names;
    std::vector<int64_t> values;
};

// The names of a stringized enumerator list, paired with values.
EnumTable MakeEnumTable(const char* declaration, const int64_t* values, size_t count);

template<class E, size_t N>
EnumTable MakeEnumTable(const char* declaration, const EnumValue<E> (&values)[N])
{
    int64_t numbers[N];
    for (size_t i = 0; i < N; ++i)
        numbers[i] = static_cast<int64_t>(values[i].value);
    return MakeEnumTable(declaration, numbers, N);
}
} // namespace Aotrun

#define KELTO_PARENS_ ()
#define KELTO_EXPAND_(...) KELTO_EXPAND4_(KELTO_EXPAND4_(KELTO_EXPAND4_(KELTO_EXPAND4_(__VA_ARGS__))))
#define KELTO_EXPAND4_(...) KELTO_EXPAND3_(KELTO_EXPAND3_(KELTO_EXPAND3_(KELTO_EXPAND3_(__VA_ARGS__))))
#define KELTO_EXPAND3_(...) KELTO_EXPAND2_(KELTO_EXPAND2_(KELTO_EXPAND2_(KELTO_EXPAND2_(__VA_ARGS__))))
#define KELTO_EXPAND2_(...) KELTO_EXPAND1_(KELTO_EXPAND1_(KELTO_EXPAND1_(KELTO_EXPAND1_(__VA_ARGS__))))
#define KELTO_EXPAND1_(...) KELTO_EXPAND0_(KELTO_EXPAND0_(KELTO_EXPAND0_(KELTO_EXPAND0_(__VA_ARGS__))))
#define KELTO_EXPAND0_(...) __VA_ARGS__
// macro(fixed, element) for each element.
#define KELTO_FOR_EACH_(macro, fixed, ...)                                               \
    __VA_OPT__(KELTO_EXPAND_(KELTO_FOR_EACH_HELPER_(macro, fixed, __VA_ARGS__)))
#define KELTO_FOR_EACH_HELPER_(macro, fixed, first, ...)                                 \
    macro(fixed, first) __VA_OPT__(KELTO_FOR_EACH_AGAIN_ KELTO_PARENS_(macro, fixed, __VA_ARGS__))
#define KELTO_FOR_EACH_AGAIN_() KELTO_FOR_EACH_HELPER_

#define KELTO_ENUM_VALUE_(Name, entry) ((::Aotrun::EnumValue<Name>)Name::entry),

#define KELTO_ENUM(Name, Underlying, ...)                                                \
    enum class Name : Underlying                                                       \
    {                                                                                  \
        __VA_ARGS__                                                                    \
    };                                                                                 \
    inline const ::Aotrun::EnumTable& kelto_enum_table(Name*)                          \
    {                                                                                  \
        static const ::Aotrun::EnumValue<Name> kValues[] = {KELTO_FOR_EACH_(KELTO_ENUM_VALUE_, Name, __VA_ARGS__)}; \
        static const ::Aotrun::EnumTable kTable = ::Aotrun::MakeEnumTable(#__VA_ARGS__, kValues); \
        return kTable;                                                                 \
    }
