#pragma once
// C#'s integer and conversion rules where C++'s differ. Managed code is
// compiled with -fwrapv (kelto_managed_code in CMake), so + - * on integers
// wrap as C#'s unchecked arithmetic does; what C++ leaves undefined is here:
//
//   Div(a, b), Rem(a, b)    b == 0 raises DivideByZeroException;
//                           MinValue / -1 raises OverflowException (as .NET)
//   Shl(a, n), Shr(a, n)    the count is masked to the width (n & 31, n & 63);
//                           Shr is arithmetic for signed, logical for unsigned
//   ToInt32(f) and friends  float to integer: truncated toward zero, NaN is 0,
//                           out-of-range values saturate (what the original
//                           ARM64 target's conversion instruction does)

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace Aotrun
{
[[noreturn]] void RaiseDivideByZero();
[[noreturn]] void RaiseOverflow(const char* message);

template<class I>
concept ManagedInteger = std::is_integral_v<I> && !std::is_same_v<I, bool>;

// Raises what C# raises for a / b and a % b.
template<ManagedInteger I>
void CheckDivision(I a, I b)
{
    if (b == 0)
        RaiseDivideByZero();
    if constexpr (std::is_signed_v<I>)
        if (b == -1 && a == std::numeric_limits<I>::min())
            RaiseOverflow("Arithmetic operation resulted in an overflow.");
}

template<ManagedInteger I>
I Div(I a, I b)
{
    CheckDivision(a, b);
    return static_cast<I>(a / b);
}

template<ManagedInteger I>
I Rem(I a, I b)
{
    CheckDivision(a, b);
    return static_cast<I>(a % b);
}

// Mixed widths promote as C# does: the wider operand's type.
template<ManagedInteger A, ManagedInteger B>
    requires(!std::is_same_v<A, B>)
auto Div(A a, B b)
{
    using C = std::common_type_t<A, B, int32_t>;
    return Div<C>(static_cast<C>(a), static_cast<C>(b));
}
template<ManagedInteger A, ManagedInteger B>
    requires(!std::is_same_v<A, B>)
auto Rem(A a, B b)
{
    using C = std::common_type_t<A, B, int32_t>;
    return Rem<C>(static_cast<C>(a), static_cast<C>(b));
}

// Shifts of int, uint, long and ulong (smaller operands shift as int).
template<ManagedInteger I>
auto Shl(I value, int32_t count)
{
    using P = std::conditional_t<(sizeof(I) < 4), int32_t, I>;
    using U = std::make_unsigned_t<P>;
    constexpr int32_t kMask = sizeof(P) * 8 - 1;
    return static_cast<P>(static_cast<U>(static_cast<P>(value)) << (count & kMask));
}

template<ManagedInteger I>
auto Shr(I value, int32_t count)
{
    using P = std::conditional_t<(sizeof(I) < 4), int32_t, I>;
    constexpr int32_t kMask = sizeof(P) * 8 - 1;
    return static_cast<P>(static_cast<P>(value) >> (count & kMask)); // arithmetic for signed (C++20)
}

// A float or double converted to integer type I.
template<ManagedInteger I, class F>
    requires std::is_floating_point_v<F>
I ConvertFloat(F value)
{
    if (std::isnan(value))
        return 0;
    if (value <= static_cast<F>(std::numeric_limits<I>::min()))
        return std::numeric_limits<I>::min();
    // max() may round up when converted (2^31 - 1 becomes 2^31 as a float):
    // anything at or above 2^bits saturates.
    constexpr F kLimit = static_cast<F>(std::numeric_limits<I>::max()) + static_cast<F>(1);
    if (value >= kLimit || std::isinf(value))
        return std::numeric_limits<I>::max();
    return static_cast<I>(value);
}

template<class F>
int32_t ToInt32(F value)
{
    return ConvertFloat<int32_t>(value);
}
template<class F>
int64_t ToInt64(F value)
{
    return ConvertFloat<int64_t>(value);
}
template<class F>
uint32_t ToUInt32(F value)
{
    return ConvertFloat<uint32_t>(value);
}
template<class F>
uint64_t ToUInt64(F value)
{
    return ConvertFloat<uint64_t>(value);
}
template<class F>
int16_t ToInt16(F value)
{
    return ConvertFloat<int16_t>(value);
}
template<class F>
uint8_t ToByte(F value)
{
    return ConvertFloat<uint8_t>(value);
}
} // namespace Aotrun
