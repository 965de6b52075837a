#pragma once
// Text forms of managed values as composite formatting and concatenation
// produce them, and the C++ shorthand that boxes its arguments:
//
//   String* text = Aotrun::Format("{0} hits, {1:F1}%", hits, accuracy);
//
// Thread: any attached thread.

#include "Platform/Aotrun/Array.h"
#include "Platform/Aotrun/Operations.h"
#include "Platform/Aotrun/String.h"

#include <cstddef>
#include <string_view>
#include <type_traits>

namespace Aotrun
{
// value->ToString(); the empty string for null.
Aotrun::Ref<System::String> TextOf(System::Object* value);
// The form for a format item: boxed numbers and enumerations format with
// format, IFormattable objects receive it, others use ToString(). Raises
// FormatException for a format the value's type rejects.
Aotrun::Ref<System::String> TextOf(System::Object* value, std::u16string_view format);
// The form of a boxed primitive or enumeration, or null for other objects.
Aotrun::Ref<System::String> PrimitiveText(System::Object* box, std::u16string_view format);

// The value of a boxed primitive or enumeration (bool and char count as
// integers); ok is false for null and every other object.
struct BoxedNumber
{
    bool ok = false;
    bool floating = false;
    bool isUnsigned = false;
    double real = 0;     // floating values
    int64_t integer = 0; // integral values (unsigned 64-bit ones bit-cast)
};
BoxedNumber ReadBoxedNumber(System::Object* box);

// One C++ argument as the object a format item receives.
template<class T>
Aotrun::Ref<System::Object> ToArgument(const T& value)
{
    using U = std::remove_cv_t<std::decay_t<T>>;
    if constexpr (std::is_same_v<U, std::nullptr_t>)
        return nullptr;
    else if constexpr (std::is_same_v<U, const char*> || std::is_same_v<U, char*>)
        return System::String::New(value);
    else if constexpr (IsReferenceType<U>())
        return ToObject(value);
    else
        return BoxValue(value);
}

template<class... A>
Aotrun::Ref<System::String> Format(System::String* format, const A&... args)
{
    auto array = ArrayOf<Ref<System::Object>>::New(static_cast<int32_t>(sizeof...(A)));
    int32_t index = 0;
    ((array->Data()[index++] = ToArgument(args)), ...);
    return System::String::Format(format, array);
}

template<class... A>
Aotrun::Ref<System::String> Format(const char* format, const A&... args)
{
    return Format(System::String::New(format), args...);
}
} // namespace Aotrun
