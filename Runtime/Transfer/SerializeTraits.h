#pragma once
// SerializeTraits<T>: how a value of type T passes through a transfer visitor.
// Each visitor's Transfer(data, name, metaFlags) opens the field (type tree:
// a node of type GetTypeString(); remapping: the field's meta flags) and runs
// SerializeTraits<T>::Transfer(data, visitor). Provided here:
//   integers of every width, float, double, bool, char  -> TransferBasicData
//   enumerations                                        -> their underlying integer
//   strings (std::string and any char string with c_str, data, size, resize)
//                                                       -> "string": an array of char, then Align
//   resizable arrays (std::vector, DynamicArray, anything with value_type,
//   size, resize, begin, end)                           -> "vector": count, then elements
//   std::map and map-like containers                    -> "map": count, then (key, value) pairs
//   std::pair                                           -> "pair": first, second
//   fixed arrays T[N]                                   -> N elements, no count
//   any other class                                     -> its own Transfer(TransferFunction&)
// Arrays of plain numbers, and of plain structures (below), are read and
// written as one block of bytes.
// A class takes its type name from a static GetTypeString(), else kTypeName,
// else kClassName (engine objects); it may declare
//   static constexpr bool kMightContainPPtr = false;
// when it holds no persistent reference, so that remapping skips it.
// Specialise SerializeTraits for a type that needs another stream form.
//
// A plain structure is one whose stream form is exactly its bytes in memory:
// its transfer routine transfers its fields in declaration order, each a
// plain number (not bool), a fixed array of them or another plain structure,
// with no Align, and its memory holds them without padding. The engine reads
// and writes only its own byte order, so memory order is stream order. It is
// declared after the structure, the fields listed in routine order:
//   KELTO_TRANSFER_PLAIN_LAYOUT(Particle, position, velocity, color, id);
// which checks the sizes and offsets at compile time (up to 27 fields).

#include "Runtime/Transfer/TransferFlags.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

template<class T>
concept TransferBasicType =
    std::is_arithmetic_v<T> && !std::is_same_v<T, long double> && !std::is_same_v<T, wchar_t> &&
    !std::is_same_v<T, char8_t> && !std::is_same_v<T, char16_t> && !std::is_same_v<T, char32_t>;

template<class T>
concept TransferStringType = requires(T& text, const T& constText, size_t count) {
    typename T::value_type;
    requires std::is_same_v<typename T::value_type, char>;
    { constText.c_str() } -> std::convertible_to<const char*>;
    { text.data() } -> std::convertible_to<char*>;
    { constText.size() } -> std::convertible_to<size_t>;
    text.resize(count);
};

template<class T>
concept TransferMapType = requires(T& map) {
    typename T::key_type;
    typename T::mapped_type;
    map.clear();
    map.size();
    map.begin();
    map.end();
};

template<class T>
concept TransferArrayType = !TransferStringType<T> && !TransferMapType<T> && requires(T& array, size_t count) {
    typename T::value_type;
    array.resize(count);
    array.size();
    array.begin();
    array.end();
};

template<class T>
struct IsStdPair : std::false_type
{
};
template<class A, class B>
struct IsStdPair<std::pair<A, B>> : std::true_type
{
};

// Element types whose arrays are copied as one block of bytes: plain numbers
// (bool is not one: a stored byte other than 0 and 1 must not become a bool).
template<class T>
concept TransferBlockCopyType = TransferBasicType<T> && !std::is_same_v<T, bool>;

template<class T>
struct TransferPlainLayout : std::false_type
{
};

template<class T>
constexpr bool IsTransferPlain()
{
    if constexpr (std::is_array_v<T>)
        return IsTransferPlain<std::remove_extent_t<T>>();
    else
        return TransferBlockCopyType<T> || TransferPlainLayout<T>::value;
}

namespace TransferPlainLayoutDetail
{
struct Field
{
    size_t offset;
    size_t size;
    bool plain;
};

// Each field plain and right after the one before; together the whole type.
template<size_t N>
consteval bool FieldsFillTheType(const Field (&fields)[N], size_t typeSize)
{
    size_t next = 0;
    for (const Field& field : fields)
    {
        if (!field.plain || field.offset != next)
            return false;
        next += field.size;
    }
    return next == typeSize;
}
} // namespace TransferPlainLayoutDetail

#define KELTO_TRANSFER_PARENS ()
#define KELTO_TRANSFER_EXPAND(...) KELTO_TRANSFER_EXPAND3(KELTO_TRANSFER_EXPAND3(KELTO_TRANSFER_EXPAND3(__VA_ARGS__)))
#define KELTO_TRANSFER_EXPAND3(...) KELTO_TRANSFER_EXPAND2(KELTO_TRANSFER_EXPAND2(KELTO_TRANSFER_EXPAND2(__VA_ARGS__)))
#define KELTO_TRANSFER_EXPAND2(...) KELTO_TRANSFER_EXPAND1(KELTO_TRANSFER_EXPAND1(KELTO_TRANSFER_EXPAND1(__VA_ARGS__)))
#define KELTO_TRANSFER_EXPAND1(...) __VA_ARGS__
#define KELTO_TRANSFER_FOR_EACH(macro, context, ...)                                                               \
    __VA_OPT__(KELTO_TRANSFER_EXPAND(KELTO_TRANSFER_FOR_EACH_STEP(macro, context, __VA_ARGS__)))
#define KELTO_TRANSFER_FOR_EACH_STEP(macro, context, first, ...)                                                   \
    macro(context, first) __VA_OPT__(KELTO_TRANSFER_FOR_EACH_AGAIN KELTO_TRANSFER_PARENS(macro, context, __VA_ARGS__))
#define KELTO_TRANSFER_FOR_EACH_AGAIN() KELTO_TRANSFER_FOR_EACH_STEP
#define KELTO_TRANSFER_PLAIN_FIELD(Type, field)                                                                    \
    TransferPlainLayoutDetail::Field{offsetof(Type, field), sizeof(Type::field), IsTransferPlain<decltype(Type::field)>()},

#define KELTO_TRANSFER_PLAIN_LAYOUT(Type, ...)                                                                     \
    template<>                                                                                                     \
    struct TransferPlainLayout<Type> : std::true_type                                                              \
    {                                                                                                              \
        static_assert(std::is_standard_layout_v<Type> && std::is_trivially_copyable_v<Type>,                       \
                      #Type " is not a plain structure");                                                          \
        static constexpr TransferPlainLayoutDetail::Field kFields[] = {                                            \
            KELTO_TRANSFER_FOR_EACH(KELTO_TRANSFER_PLAIN_FIELD, Type, __VA_ARGS__)};                               \
        static_assert(TransferPlainLayoutDetail::FieldsFillTheType(kFields, sizeof(Type)),                         \
                      "the listed fields of " #Type " are not all plain, or not its whole memory without padding"); \
    }

template<class T>
constexpr const char* GetBasicTypeString()
{
    if constexpr (std::is_same_v<T, bool>)
        return "bool";
    else if constexpr (std::is_same_v<T, char>)
        return "char";
    else if constexpr (std::is_same_v<T, float>)
        return "float";
    else if constexpr (std::is_same_v<T, double>)
        return "double";
    else if constexpr (std::is_signed_v<T>)
        return sizeof(T) == 1 ? "SInt8" : sizeof(T) == 2 ? "SInt16" : sizeof(T) == 4 ? "int" : "SInt64";
    else
        return sizeof(T) == 1 ? "UInt8" : sizeof(T) == 2 ? "UInt16" : sizeof(T) == 4 ? "unsigned int" : "UInt64";
}

// The generic case: a structure or class with its own Transfer routine.
template<class T>
struct SerializeTraits
{
    static const char* GetTypeString()
    {
        if constexpr (requires { T::GetTypeString(); })
            return T::GetTypeString();
        else if constexpr (requires { T::kTypeName; })
            return T::kTypeName;
        else if constexpr (requires { T::kClassName; })
            return T::kClassName;
        else
            static_assert(sizeof(T) == 0, "a transferred class needs GetTypeString(), kTypeName or kClassName");
    }
    static constexpr bool kMightContainPPtr = [] {
        if constexpr (requires { T::kMightContainPPtr; })
            return static_cast<bool>(T::kMightContainPPtr);
        else
            return !TransferPlainLayout<T>::value;
    }();
    // Least number of stream bytes one value takes; bounds the element count
    // of an array read from outside data. A structure may declare its own
    // kMinStreamSize; a plain one takes exactly its size; otherwise it is
    // taken to write at least one byte (an element that writes nothing cannot
    // be told apart from a corrupt count).
    static constexpr size_t kMinStreamSize = [] {
        if constexpr (requires { T::kMinStreamSize; })
            return static_cast<size_t>(T::kMinStreamSize);
        else if constexpr (TransferPlainLayout<T>::value)
            return sizeof(T);
        else
            return size_t{1};
    }();

    template<class TransferFunction>
    static void Transfer(T& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

template<TransferBasicType T>
struct SerializeTraits<T>
{
    static const char* GetTypeString() { return GetBasicTypeString<T>(); }
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinStreamSize = sizeof(T);

    template<class TransferFunction>
    static void Transfer(T& data, TransferFunction& transfer)
    {
        transfer.TransferBasicData(data);
    }
};

template<class T>
    requires std::is_enum_v<T>
struct SerializeTraits<T>
{
    using Underlying = std::underlying_type_t<T>;
    static const char* GetTypeString() { return GetBasicTypeString<Underlying>(); }
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinStreamSize = sizeof(Underlying);

    template<class TransferFunction>
    static void Transfer(T& data, TransferFunction& transfer)
    {
        Underlying value = static_cast<Underlying>(data);
        transfer.TransferBasicData(value);
        if constexpr (TransferFunction::IsReading())
            data = static_cast<T>(value);
    }
};

template<TransferStringType T>
struct SerializeTraits<T>
{
    static const char* GetTypeString() { return "string"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinStreamSize = 4;

    template<class TransferFunction>
    static void Transfer(T& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data, kMetaHidden);
        transfer.Align();
    }
};

template<TransferArrayType T>
struct SerializeTraits<T>
{
    using Element = typename T::value_type;
    static const char* GetTypeString() { return "vector"; }
    static constexpr bool kMightContainPPtr = SerializeTraits<Element>::kMightContainPPtr;
    static constexpr size_t kMinStreamSize = 4;

    template<class TransferFunction>
    static void Transfer(T& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data, kMetaNone);
    }
};

template<TransferMapType T>
struct SerializeTraits<T>
{
    using Key = typename T::key_type;
    using Value = typename T::mapped_type;
    static const char* GetTypeString() { return "map"; }
    static constexpr bool kMightContainPPtr =
        SerializeTraits<Key>::kMightContainPPtr || SerializeTraits<Value>::kMightContainPPtr;
    static constexpr size_t kMinStreamSize = 4;

    template<class TransferFunction>
    static void Transfer(T& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleMap(data, kMetaNone);
    }
};

template<class T>
    requires IsStdPair<T>::value
struct SerializeTraits<T>
{
    using First = typename T::first_type;
    using Second = typename T::second_type;
    static const char* GetTypeString() { return "pair"; }
    static constexpr bool kMightContainPPtr =
        SerializeTraits<First>::kMightContainPPtr || SerializeTraits<Second>::kMightContainPPtr;
    static constexpr size_t kMinStreamSize =
        SerializeTraits<First>::kMinStreamSize + SerializeTraits<Second>::kMinStreamSize;

    template<class TransferFunction>
    static void Transfer(T& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.first, "first");
        transfer.Transfer(data.second, "second");
    }
};

template<class T, size_t N>
struct SerializeTraits<T[N]>
{
    // As declared in C++: "float[4]", "float[2][3]".
    static const char* GetTypeString()
    {
        static const std::string s_Name = [] {
            std::string name = SerializeTraits<T>::GetTypeString();
            const std::string extent = "[" + std::to_string(N) + "]";
            if constexpr (std::is_array_v<T>)
                return name.insert(name.find('['), extent);
            else
                return name + extent;
        }();
        return s_Name.c_str();
    }
    static constexpr bool kMightContainPPtr = SerializeTraits<T>::kMightContainPPtr;
    static constexpr size_t kMinStreamSize = SerializeTraits<T>::kMinStreamSize * N;

    template<class TransferFunction>
    static void Transfer(T (&data)[N], TransferFunction& transfer)
    {
        transfer.TransferFixedArray(data, N);
    }
};
