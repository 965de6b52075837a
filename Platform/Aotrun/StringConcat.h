#pragma once
// C#'s + on strings for managed code (through Managed.h).

#include "Platform/Aotrun/Operations.h"
#include "Platform/Aotrun/String.h"

#include <type_traits>

namespace Aotrun
{
// C#'s + on strings: `"Score: "_s + score`, `name + " (" + level + ")"`,
// `text += count`. The other side becomes its text as string.Concat(object,
// object) makes it: null is empty, numbers and bool ("True") and value types
// through their ToString. Write C++ literals as "..."_s: a bare literal plus a
// number is pointer arithmetic, not text.
template<class V>
concept StringConcatValue = std::is_arithmetic_v<V> || ValueStruct<V> || ValueTypeTraits<V>::kDeclared;

inline Ref<System::String> operator+(const Ref<System::String>& a, const Ref<System::String>& b)
{
    return System::String::Concat(a.Get(), b.Get());
}
template<class T>
    requires(!std::is_same_v<T, System::String>)
Ref<System::String> operator+(const Ref<System::String>& a, const Ref<T>& b)
{
    return System::String::Concat(a.Get(), const_cast<System::Object*>(b.Object()));
}
template<class T>
    requires(!std::is_same_v<T, System::String>)
Ref<System::String> operator+(const Ref<T>& a, const Ref<System::String>& b)
{
    return System::String::Concat(const_cast<System::Object*>(a.Object()), b.Get());
}
template<StringConcatValue V>
Ref<System::String> operator+(const Ref<System::String>& a, const V& b)
{
    return System::String::Concat(a.Get(), BoxValue(b).Get());
}
template<StringConcatValue V>
Ref<System::String> operator+(const V& a, const Ref<System::String>& b)
{
    return System::String::Concat(BoxValue(a).Get(), b.Get());
}
template<class V>
    requires StringConcatValue<V> || IsRef<V>::value
Ref<System::String>& operator+=(Ref<System::String>& a, const V& b)
{
    return a = a + b;
}

} // namespace Aotrun
