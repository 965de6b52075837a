// Value semantics of boxes: text forms, equality and hash codes of boxed
// primitives, enumerations and value types.
#include "Platform/Aotrun/CoreClasses.h"

#include "Platform/Aotrun/Runtime.h"
#include "Platform/Aotrun/String.h"
#include "Platform/Aotrun/System/Formatting.h"
#include "Platform/Aotrun/System/Number.h"

#include <cmath>
#include <cstring>

namespace Aotrun
{
namespace
{
// The payload follows the object header directly, so its address is the box plus
// sizeof(System::Object). The pointer borrows from the box and owns nothing.
const void* ValueOf(const System::Object* box)
{
    return reinterpret_cast<const char*>(box) + sizeof(System::Object);
}

// instanceSize counts the header too, so it is subtracted here: with a 16-byte header, an
// instanceSize of 28 leaves 12 bytes of value.
size_t ValueSize(const RtClass* klass)
{
    return static_cast<size_t>(klass->instanceSize) - sizeof(System::Object);
}

// Copying with memcpy lets T differ from the stored type without breaking aliasing rules;
// GetHashCode reads a float box as int32_t this way. T must not be larger than the payload.
template<class T>
T Read(const System::Object* box)
{
    T value;
    std::memcpy(&value, ValueOf(box), sizeof(T));
    return value;
}

// The primitive kind of a box, looking through enumerations.
uint8_t KindOf(const RtClass* klass)
{
    // An enumeration takes the kind of its elementClass, so Mood reads as its int32_t. Without an
    // elementClass the class's own kind is used.
    const RtClass* underlying = klass->Is(kRtClassEnum) && klass->elementClass ? klass->elementClass : klass;
    return underlying->byvalType.kind;
}

bool IsNumericKind(uint8_t kind)
{
    return (kind >= kRtTypeBoolean && kind <= kRtTypeR8) || kind == kRtTypeI || kind == kRtTypeU;
}

bool IsSignedKind(uint8_t kind)
{
    return kind == kRtTypeI1 || kind == kRtTypeI2 || kind == kRtTypeI4 || kind == kRtTypeI8 || kind == kRtTypeI;
}

// The integer value of an integral (or enumeration) box, sign-extended.
int64_t IntegerOf(const System::Object* box, uint8_t kind)
{
    // The type passed to Read decides how the value widens: the byte 0xFF becomes 255 as U1 but -1
    // as I1.
    switch (kind)
    {
    case kRtTypeBoolean:
    case kRtTypeU1:
        return Read<uint8_t>(box);
    case kRtTypeI1:
        return Read<int8_t>(box);
    case kRtTypeChar:
    case kRtTypeU2:
        return Read<uint16_t>(box);
    case kRtTypeI2:
        return Read<int16_t>(box);
    case kRtTypeI4:
        return Read<int32_t>(box);
    case kRtTypeU4:
        return Read<uint32_t>(box);
    default:
        return Read<int64_t>(box);
    }
}

int ByteSizeOf(uint8_t kind)
{
    switch (kind)
    {
    case kRtTypeI1:
    case kRtTypeU1:
    case kRtTypeBoolean:
        return 1;
    case kRtTypeI2:
    case kRtTypeU2:
    case kRtTypeChar:
        return 2;
    case kRtTypeI4:
    case kRtTypeU4:
    case kRtTypeR4:
        return 4;
    default:
        return 8;
    }
}

Aotrun::Ref<System::String> FromView(const std::u16string& text)
{
    return System::String::FromUtf16(text.data(), static_cast<int32_t>(text.size()));
}

// An empty format counts as G. For Mood::Angry, G and F give the name "Angry", D gives "7", and X
// formats 7 in hexadecimal, padded to the width of the underlying type.
Aotrun::Ref<System::String> EnumText(const System::Object* box, const RtClass* klass, std::u16string_view format)
{
    const uint8_t kind = KindOf(klass);
    const int64_t value = IntegerOf(box, kind);
    const char16_t letter = format.empty() ? u'G' : format[0];
    // Checked before the letter is looked at, so even a valid letter with a precision, such as
    // "D4", raises.
    if (format.size() > 1)
        RaiseFormat("Invalid format.");
    switch (letter)
    {
    case u'G':
    case u'g':
    case u'F':
    case u'f':
        // The first literal in field order wins when two names share a value. A value without a
        // literal of its own falls through to the decimal form, so a Mood of 5 prints as 5.
        for (const RtField* field : klass->fields)
            if ((field->flags & kRtFieldLiteral) && field->literalValue == value)
                return System::String::New(field->name);
        [[fallthrough]];
    case u'D':
    case u'd':
        if (IsSignedKind(kind))
            return FromView(Number::FormatInt64(value, u"D", ByteSizeOf(kind)));
        return FromView(Number::FormatUInt64(static_cast<uint64_t>(value), u"D"));
    case u'X':
    case u'x':
    {
        // Builds a two-digit precision of two hex digits per byte: 1 byte gives "X02", 4 bytes
        // "X08" and 8 bytes "X16".
        std::u16string hexFormat = u"X";
        hexFormat += static_cast<char16_t>(u'0' + ByteSizeOf(kind) * 2 / 10);
        hexFormat += static_cast<char16_t>(u'0' + ByteSizeOf(kind) * 2 % 10);
        return FromView(Number::FormatInt64(value, hexFormat, ByteSizeOf(kind)));
    }
    default:
        RaiseFormat("Format String can be only \"G\",\"g\",\"X\",\"x\",\"F\",\"f\",\"D\" or \"d\".");
    }
}

// The value type's own registered method name with parameterCount
// parameters, or null.
const RtMethod* OwnMethod(const RtClass* klass, const char* name, int32_t parameterCount)
{
    // Matching goes by name and parameter count, not by parameter types, and the first match in
    // list order is returned. Methods without an invoker are passed over because the callers hand
    // the result to Invoke.
    for (const RtMethod* method : klass->methods)
        if (!method->IsStatic() && method->invoker && method->ParameterCount() == parameterCount &&
            std::strcmp(method->name, name) == 0)
            return method;
    return nullptr;
}

// FNV-1a over the raw bytes: each byte is XORed in before the multiplication, which wraps modulo
// 2^32. A size of zero returns the starting value.
uint32_t HashBytes(const void* data, size_t size)
{
    uint32_t hash = 2166136261u;
    const auto bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i)
    {
        hash ^= bytes[i];
        hash *= 16777619u;
    }
    return hash;
}
} // namespace

// A null box, a reference object or a non-numeric value type yields the default BoxedNumber, so
// callers must test ok before using the other members.
BoxedNumber ReadBoxedNumber(System::Object* box)
{
    BoxedNumber number;
    if (box == nullptr || !box->GetRtClass()->IsValueType())
        return number;
    const uint8_t kind = KindOf(box->GetRtClass());
    if (!IsNumericKind(kind))
        return number;
    number.ok = true;
    if (kind == kRtTypeR4 || kind == kRtTypeR8)
    {
        number.floating = true;
        number.real = kind == kRtTypeR4 ? Read<float>(box) : Read<double>(box);
        return number;
    }
    number.integer = IntegerOf(box, kind);
    // Narrower unsigned kinds fit in int64_t and need no flag. The largest U8 is stored as integer
    // -1 with isUnsigned set, and must be cast back to uint64_t.
    number.isUnsigned = kind == kRtTypeU8 || kind == kRtTypeU;
    return number;
}

// Returns false and leaves result untouched when the boxes cannot be compared here; otherwise
// result is -1, 0 or 1. Both boxes must be non-null and of the same class, so an int 3 and a long
// 3 are not comparable.
bool ComparePrimitiveBoxes(System::Object* a, System::Object* b, int32_t& result)
{
    RtClass* klass = a->GetRtClass();
    if (klass != b->GetRtClass() || !klass->IsValueType())
        return false;
    const uint8_t kind = KindOf(klass);
    if (!IsNumericKind(kind))
        return false;
    if (kind == kRtTypeR4 || kind == kRtTypeR8)
    {
        const double x = kind == kRtTypeR4 ? Read<float>(a) : Read<double>(a);
        const double y = kind == kRtTypeR4 ? Read<float>(b) : Read<double>(b);
        // With a NaN operand the three comparisons all fail and the last branch decides: NaN
        // against 1.0 gives -1, 1.0 against NaN gives 1, and two NaNs give 0. Sorting needs that
        // consistent order.
        if (x < y)
            result = -1;
        else if (x > y)
            result = 1;
        else if (x == y)
            result = 0;
        else
            result = std::isnan(x) ? (std::isnan(y) ? 0 : -1) : 1; // NaN first
        return true;
    }
    const int64_t x = IntegerOf(a, kind);
    const int64_t y = IntegerOf(b, kind);
    // As int64_t, 2^63 is negative and would sort below 0, so the 64-bit unsigned kinds are
    // compared after a cast. Narrower unsigned values are already non-negative.
    if (kind == kRtTypeU8 || kind == kRtTypeU)
        result = static_cast<uint64_t>(x) < static_cast<uint64_t>(y) ? -1 : (x == y ? 0 : 1);
    else
        result = x < y ? -1 : (x == y ? 0 : 1);
    return true;
}

// A null result means the box has no primitive text; ValueType::ToString depends on that to move
// on to the type's own method.
Aotrun::Ref<System::String> PrimitiveText(System::Object* box, std::u16string_view format)
{
    if (box == nullptr)
        return nullptr;
    RtClass* klass = box->GetRtClass();
    if (!klass->IsValueType())
        return nullptr;
    // Enumerations must leave here, because the switch below uses the class's own kind and does
    // not look through to the underlying type.
    if (klass->Is(kRtClassEnum))
        return EnumText(box, klass, format);
    const uint8_t kind = klass->byvalType.kind;
    switch (kind)
    {
    case kRtTypeBoolean:
        return System::String::New(Read<bool>(box) ? "True" : "False");
    case kRtTypeChar:
    {
        const char16_t unit = Read<char16_t>(box);
        return System::String::FromUtf16(&unit, 1);
    }
    case kRtTypeR4:
        return FromView(Number::FormatSingle(Read<float>(box), format));
    case kRtTypeR8:
        return FromView(Number::FormatDouble(Read<double>(box), format));
    case kRtTypeU1:
    case kRtTypeU2:
    case kRtTypeU4:
    case kRtTypeU8:
    case kRtTypeU:
        return FromView(Number::FormatUInt64(static_cast<uint64_t>(IntegerOf(box, kind)), format));
    case kRtTypeI1:
    case kRtTypeI2:
    case kRtTypeI4:
    case kRtTypeI8:
    case kRtTypeI:
        // IntegerOf has widened the value to 64 bits, so its original width is passed along: an I1
        // of -1 arrives as -1 with a size of 1.
        return FromView(Number::FormatInt64(IntegerOf(box, kind), format, ByteSizeOf(kind)));
    default:
        return nullptr;
    }
}
} // namespace Aotrun

namespace System
{
Aotrun::Ref<String> ValueType::ToString()
{
    if (String* text = Aotrun::PrimitiveText(this, {}))
        return text;
    // Reached for structs, whose kind has no primitive text. A registered ToString is preferred to
    // the general one of Object.
    if (const RtMethod* method = Aotrun::OwnMethod(m_RtClass, "ToString", 0))
        return static_cast<String*>(Aotrun::Invoke(method, this, nullptr));
    return Object::ToString();
}

bool ValueType::Equals(Aotrun::Ref<Object> otherRef)
{
    Object* other = otherRef.Get();
    // The classes must be identical: a boxed int 3 never equals a boxed long 3.
    if (other == nullptr || other->GetRtClass() != m_RtClass)
        return false;
    const uint8_t kind = Aotrun::KindOf(m_RtClass);
    // Floating kinds cannot use the byte comparison below: +0 and -0 differ in bits but are equal,
    // and two NaNs count as equal here although == denies it.
    if (kind == kRtTypeR4)
    {
        const float a = Aotrun::Read<float>(this);
        const float b = Aotrun::Read<float>(other);
        return a == b || (std::isnan(a) && std::isnan(b));
    }
    if (kind == kRtTypeR8)
    {
        const double a = Aotrun::Read<double>(this);
        const double b = Aotrun::Read<double>(other);
        return a == b || (std::isnan(a) && std::isnan(b));
    }
    // Primitives and enumerations go straight to the byte comparison; only other value types are
    // searched for an Equals of their own.
    if (!Aotrun::IsNumericKind(kind) && !m_RtClass->Is(kRtClassEnum))
    {
        if (const RtMethod* method = Aotrun::OwnMethod(m_RtClass, "Equals", 1))
        {
            void* args[1] = {other};
            Object* result = Aotrun::Invoke(method, this, args);
            return result && *static_cast<bool*>(Aotrun::UnboxAddress(result, Aotrun::ClassOf<bool>()));
        }
    }
    // The raw payload decides, so fields inside a struct get no Equals call of their own.
    return std::memcmp(Aotrun::ValueOf(this), Aotrun::ValueOf(other), Aotrun::ValueSize(m_RtClass)) == 0;
}

// KindOf looks through enumerations, so Mood::Angry hashes as the int 7. Kinds without a case try
// the type's own GetHashCode and then fall back to hashing the payload.
int32_t ValueType::GetHashCode()
{
    const uint8_t kind = Aotrun::KindOf(m_RtClass);
    switch (kind)
    {
    case kRtTypeBoolean:
        return Aotrun::Read<bool>(this) ? 1 : 0;
    case kRtTypeChar:
    {
        const int32_t unit = Aotrun::Read<char16_t>(this);
        // Repeats the code unit in both halves: 'A' (0x41) gives 0x00410041.
        return unit | (unit << 16);
    }
    case kRtTypeI1:
    case kRtTypeU1:
    case kRtTypeU2:
    case kRtTypeI4:
    case kRtTypeU4:
        return static_cast<int32_t>(Aotrun::IntegerOf(this, kind));
    case kRtTypeI2:
    {
        const int32_t value = Aotrun::Read<int16_t>(this);
        // The cast to uint16_t keeps the sign bits of a negative value out of the upper half: -2
        // gives 0xFFFEFFFE, where a plain OR would give 0xFFFFFFFE.
        return static_cast<int32_t>(static_cast<uint16_t>(value)) | (value << 16);
    }
    case kRtTypeI8:
    case kRtTypeU8:
    case kRtTypeI:
    case kRtTypeU:
    {
        const int64_t value = Aotrun::Read<int64_t>(this);
        // Folds the upper half into the lower one: 0x100000002 gives 2 ^ 1 = 3, and -1 gives 0.
        return static_cast<int32_t>(value) ^ static_cast<int32_t>(value >> 32);
    }
    case kRtTypeR4:
    {
        const float value = Aotrun::Read<float>(this);
        if (value == 0)
            return 0; // +0 and -0 are equal, so they hash alike
        return Aotrun::Read<int32_t>(this);
    }
    case kRtTypeR8:
    {
        const double value = Aotrun::Read<double>(this);
        // Without this test -0.0, whose only set bit is the sign, would hash as 0x80000000 while
        // +0.0 hashes as 0.
        if (value == 0)
            return 0;
        const int64_t bits = Aotrun::Read<int64_t>(this);
        return static_cast<int32_t>(bits) ^ static_cast<int32_t>(bits >> 32);
    }
    default:
        break;
    }
    if (const RtMethod* method = Aotrun::OwnMethod(m_RtClass, "GetHashCode", 0))
    {
        Object* result = Aotrun::Invoke(method, this, nullptr);
        return *static_cast<int32_t*>(Aotrun::UnboxAddress(result, Aotrun::ClassOf<int32_t>()));
    }
    // Hashes the same bytes that the fallback in Equals compares, so boxes equal by that
    // comparison hash alike.
    return static_cast<int32_t>(Aotrun::HashBytes(Aotrun::ValueOf(this), Aotrun::ValueSize(m_RtClass)));
}
} // namespace System
