#pragma once
// System.Math: the class library's double-precision math. Round rounds
// half to even (banker's rounding) as Math.Round does by default;
// Round(value, digits) scales by a power of ten first, as that era did.
// Abs of the smallest integer raises OverflowException; Sign of NaN raises
// ArithmeticException. Thread: any.

#include <cmath>
#include <cstdint>

namespace System
{
struct Math
{
    static constexpr double PI = 3.14159265358979323846;
    static constexpr double E = 2.7182818284590452354;

    static int32_t Abs(int32_t value);
    static int64_t Abs(int64_t value);
    static float Abs(float value) { return std::fabs(value); }
    static double Abs(double value) { return std::fabs(value); }
    static int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }
    static int64_t Min(int64_t a, int64_t b) { return a < b ? a : b; }
    static float Min(float a, float b) { return a < b || std::isnan(a) ? a : b; } // NaN wins
    static double Min(double a, double b) { return a < b || std::isnan(a) ? a : b; }
    static int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }
    static int64_t Max(int64_t a, int64_t b) { return a > b ? a : b; }
    static float Max(float a, float b) { return a > b || std::isnan(a) ? a : b; }
    static double Max(double a, double b) { return a > b || std::isnan(a) ? a : b; }
    static int32_t Sign(int32_t value) { return value > 0 ? 1 : (value < 0 ? -1 : 0); }
    static int32_t Sign(double value);

    static double Floor(double value) { return std::floor(value); }
    static double Ceiling(double value) { return std::ceil(value); }
    static double Truncate(double value) { return std::trunc(value); }
    static double Round(double value);
    // digits 0..15; others raise ArgumentOutOfRangeException.
    static double Round(double value, int32_t digits);
    static double Sqrt(double value) { return std::sqrt(value); }
    static double Pow(double x, double y) { return std::pow(x, y); }
    static double Exp(double value) { return std::exp(value); }
    static double Log(double value) { return std::log(value); }
    static double Log(double value, double base) { return std::log(value) / std::log(base); }
    static double Log10(double value) { return std::log10(value); }
    static double Sin(double value) { return std::sin(value); }
    static double Cos(double value) { return std::cos(value); }
    static double Tan(double value) { return std::tan(value); }
    static double Asin(double value) { return std::asin(value); }
    static double Acos(double value) { return std::acos(value); }
    static double Atan(double value) { return std::atan(value); }
    static double Atan2(double y, double x) { return std::atan2(y, x); }
    static double Sinh(double value) { return std::sinh(value); }
    static double Cosh(double value) { return std::cosh(value); }
    static double Tanh(double value) { return std::tanh(value); }
    static double IEEERemainder(double x, double y) { return std::remainder(x, y); }
    static int64_t BigMul(int32_t a, int32_t b) { return static_cast<int64_t>(a) * b; }
    // Quotient, with the remainder stored; raises DivideByZeroException.
    static int32_t DivRem(int32_t a, int32_t b, int32_t& remainder);
};
} // namespace System
