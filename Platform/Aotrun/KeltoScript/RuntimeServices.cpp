// Late binding of the script language: calls, members and indexers by name,
// conversions and enumeration.
#include "Platform/Aotrun/KeltoScript/RuntimeServices.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/KeltoScript/KeltoScriptArray.h"
#include "Platform/Aotrun/List.h"
#include "Platform/Aotrun/Interfaces.h"
#include "Platform/Aotrun/Operations.h"
#include "Platform/Aotrun/String.h"
#include "Platform/Aotrun/System/Collections/ArrayList.h"
#include "Platform/Aotrun/System/Collections/Hashtable.h"
#include "Platform/Aotrun/System/Convert.h"
#include "Platform/Aotrun/System/Formatting.h"
#include "Platform/Aotrun/System/GC.h"

#include <cstring>
#include <string>
#include <vector>

namespace KeltoScript::Lang::Runtime
{
namespace
{
using Aotrun::Ref;
using System::Object;
using System::String;

// Binds script calls, members, indexers and conversions at run time. The invoking methods check
// name and target, let Choose score the methods of that name through Fit, and hand the winner to
// Call, which converts the arguments with Coerce; Coerce therefore has to accept what Fit scores
// as fitting. Properties try an accessor by the same path and then a field, and indexers handle
// arrays directly before falling back to get_Item and set_Item. ObjectEnumerator gives arrays,
// strings, lists, tables and enumerators one way of being walked.
constexpr int kNoFit = 1 << 20;

bool IsNumericKind(uint8_t kind)
{
    // The range test relies on the kind constants from char to R8 being consecutive and all
    // numeric.
    return (kind >= kRtTypeChar && kind <= kRtTypeR8) || kind == kRtTypeI || kind == kRtTypeU;
}

uint8_t KindOf(const RtClass* klass)
{
    if (klass == nullptr)
        return kRtTypeEnd;
    // An enum answers with the kind of its elementClass, so enum values are scored and converted
    // as numbers.
    const RtClass* underlying = klass->Is(kRtClassEnum) && klass->elementClass ? klass->elementClass : klass;
    return underlying->byvalType.kind;
}

// The class library's implicit widening conversions between primitives.
bool Widens(uint8_t from, uint8_t to)
{
    switch (from)
    {
    case kRtTypeI1: return to == kRtTypeI2 || to == kRtTypeI4 || to == kRtTypeI8 || to == kRtTypeR4 || to == kRtTypeR8;
    case kRtTypeU1:
        return to == kRtTypeI2 || to == kRtTypeU2 || to == kRtTypeI4 || to == kRtTypeU4 || to == kRtTypeI8 ||
               to == kRtTypeU8 || to == kRtTypeR4 || to == kRtTypeR8;
    case kRtTypeI2: return to == kRtTypeI4 || to == kRtTypeI8 || to == kRtTypeR4 || to == kRtTypeR8;
    case kRtTypeU2:
    case kRtTypeChar:
        return to == kRtTypeI4 || to == kRtTypeU4 || to == kRtTypeI8 || to == kRtTypeU8 || to == kRtTypeR4 ||
               to == kRtTypeR8 || (from == kRtTypeChar && to == kRtTypeU2);
    case kRtTypeI4: return to == kRtTypeI8 || to == kRtTypeR4 || to == kRtTypeR8;
    case kRtTypeU4: return to == kRtTypeI8 || to == kRtTypeU8 || to == kRtTypeR4 || to == kRtTypeR8;
    case kRtTypeI8:
    case kRtTypeU8: return to == kRtTypeR4 || to == kRtTypeR8;
    case kRtTypeR4: return to == kRtTypeR8;
    default: return false;
    }
}

// How well argument fits a parameter of class klass: 0 exact, 1 a base
// class or interface, 2 a widening conversion, 3 a narrowing one, kNoFit
// when it does not.
int Fit(Object* argument, RtClass* klass, Binding binding)
{
    if (klass == nullptr)
        return kNoFit;
    // Null fits reference parameters alike with 1, so overloads that differ in just their
    // reference type tie for it.
    if (argument == nullptr)
        return klass->IsValueType() ? kNoFit : 1;
    RtClass* actual = argument->GetRtClass();
    if (actual == klass)
        return 0;
    if (Aotrun::IsInstanceOf(argument, klass))
        return 1;
    // Past this test both sides are value types, so what remains is a conversion between numbers
    // or no fit.
    if (!actual->IsValueType() || !klass->IsValueType())
        return kNoFit;
    const uint8_t from = KindOf(actual);
    const uint8_t to = KindOf(klass);
    if (!IsNumericKind(from) || !IsNumericKind(to))
        return kNoFit;
    if (Widens(from, to))
        return 2;
    // An int for a byte parameter scores 3, but does not fit under Binding::Default. Equal kinds
    // of different classes, such as an enum and its underlying integer, can also end up here,
    // because Widens does not list equal kinds.
    return binding == Binding::Default ? kNoFit : 3;
}

// A box of klass holding number converted.
Aotrun::Ref<Object> ConvertNumber(const Aotrun::BoxedNumber& number, Object* original, RtClass* klass)
{
    const uint8_t kind = KindOf(klass);
    // The members share one address, so &value points at the converted number whichever member the
    // switch wrote.
    union
    {
        int8_t i1;
        uint8_t u1;
        int16_t i2;
        uint16_t u2;
        int32_t i4;
        uint32_t u4;
        int64_t i8;
        uint64_t u8;
        float r4;
        double r8;
        bool boolean;
    } value{};
    switch (kind)
    {
    case kRtTypeR4:
        // The cast to uint64_t matters for large unsigned sources: the bits of -1 then count as
        // 18446744073709551615 instead of as a negative number.
        value.r4 = number.floating ? static_cast<float>(number.real)
                                   : (number.isUnsigned ? static_cast<float>(static_cast<uint64_t>(number.integer))
                                                        : static_cast<float>(number.integer));
        break;
    case kRtTypeR8:
        value.r8 = number.floating ? number.real
                                   : (number.isUnsigned ? static_cast<double>(static_cast<uint64_t>(number.integer))
                                                        : static_cast<double>(number.integer));
        break;
    case kRtTypeBoolean:
        // Compared with zero before any truncation, so 0.5 becomes true.
        value.boolean = number.floating ? number.real != 0 : number.integer != 0;
        break;
    case kRtTypeI1: value.i1 = static_cast<int8_t>(System::Convert::ToInt64(original)); break;
    case kRtTypeU1: value.u1 = System::Convert::ToByte(original); break;
    case kRtTypeI2: value.i2 = System::Convert::ToInt16(original); break;
    case kRtTypeChar: value.u2 = System::Convert::ToChar(original); break;
    case kRtTypeU2:
    {
        // Converted through a wider type so that the range can be tested: 65535 passes, while
        // 65536 and -1 raise.
        const int32_t wide = System::Convert::ToInt32(original);
        if (wide < 0 || wide > 0xFFFF)
            Aotrun::RaiseOverflow("Value was either too large or too small for a UInt16.");
        value.u2 = static_cast<uint16_t>(wide);
        break;
    }
    case kRtTypeI4: value.i4 = System::Convert::ToInt32(original); break;
    case kRtTypeU4: value.u4 = System::Convert::ToUInt32(original); break;
    default: value.i8 = System::Convert::ToInt64(original); break;
    }
    return Aotrun::Box(klass, &value);
}

// Gives the name in UTF-8 for comparison with the runtime's method and field names, and raises for
// null before any lookup starts.
std::string Name(String* name)
{
    if (name == nullptr)
        Aotrun::RaiseArgumentNull("name");
    return name->ToUtf8();
}

int32_t ArgumentCount(ObjectArray* args)
{
    // A null argument array means no arguments; GetProperty relies on this when it looks for a
    // getter.
    return args ? args->Length() : 0;
}

// The index must be below ArgumentCount. A null args has a count of zero, so the loops in Choose
// and Call do not get here with it.
Aotrun::Ref<Object> ArgumentAt(ObjectArray* args, int32_t index)
{
    return args->Data()[index].Get();
}

// Adds up Fit over the arguments and keeps the method with the lowest total. For one int argument
// under Binding::Duck, f(int) scores 0, f(long) 2 and f(byte) 3, so f(int) is taken. In a tie the
// method collected first stays, because a later one must score strictly lower. Null means that
// nothing fits, and the caller then raises or tries a field.
const RtMethod* Choose(RtClass* klass, const std::string& name, ObjectArray* args, Binding binding, int flags,
                       bool includePrivate)
{
    std::vector<const RtMethod*> methods;
    aotrun_class_collect_methods(klass, methods, flags);
    const int32_t count = ArgumentCount(args);
    const RtMethod* best = nullptr;
    // Starting at kNoFit keeps out a method with even one unfit argument, since its total cannot
    // be lower. Fitting arguments add at most 3 each, far below that limit.
    int bestScore = kNoFit;
    for (const RtMethod* method : methods)
    {
        // The count must match exactly, so optional parameters are not filled in. A method without
        // an invoker is passed over.
        if (method->ParameterCount() != count || method->invoker == nullptr || std::strcmp(method->name, name.c_str()) != 0)
            continue;
        if (!includePrivate && (method->flags & kRtMethodAccessMask) != kRtMethodPublic)
            continue;
        // A base's private methods are not the class's members.
        if (method->klass != klass && (method->flags & kRtMethodAccessMask) == kRtMethodPrivate)
            continue;
        int score = 0;
        // Stops at the first argument that does not fit, so kNoFit is added at most once and the
        // sum cannot overflow.
        for (int32_t i = 0; i < count && score < kNoFit; ++i)
        {
            const RtType* type = method->parameters[static_cast<size_t>(i)];
            // A by-reference parameter counts as unfit whatever the argument is, so a method that
            // has one is not bound.
            score += type->byRef ? kNoFit : Fit(ArgumentAt(args, i), type->klass, binding);
        }
        if (score < bestScore)
        {
            best = method;
            bestScore = score;
        }
    }
    return best;
}

// Expects a method that Choose picked for the same args, since the parameters are indexed by the
// argument count without a further check. target is null for static methods.
Aotrun::Ref<Object> Call(const RtMethod* method, Object* target, ObjectArray* args)
{
    const int32_t count = ArgumentCount(args);
    // Converted arguments live in a managed array while the call runs.
    ObjectArray* converted = ObjectArray::New(count);
    // The collector does not see this vector's storage, which is why converted has to hold the
    // objects. The extra slot gives data() a real entry even when there are no arguments.
    std::vector<void*> pointers(static_cast<size_t>(count) + 1, nullptr);
    for (int32_t i = 0; i < count; ++i)
    {
        RtClass* klass = method->parameters[static_cast<size_t>(i)]->klass;
        Object* value = RuntimeServices::Coerce(ArgumentAt(args, i), klass);
        converted->Data()[i] = value;
        // A value type is passed as the address of its data, just behind the object header in the
        // box; a reference type is passed as the object itself.
        pointers[static_cast<size_t>(i)] =
            klass->IsValueType() ? static_cast<void*>(reinterpret_cast<char*>(value) + sizeof(Object)) : value;
    }
    Object* result = Aotrun::Invoke(method, target, pointers.data());
    // converted is not used after the loop, so without this line the collector could free the
    // boxes while the callee still reads them through pointers.
    System::GC::KeepAlive(converted);
    return result;
}

[[noreturn]] void RaiseMissing(RtClass* klass, const std::string& name)
{
    Aotrun::Raise<System::MissingMethodException>(
        ("Method '" + std::string(Aotrun::ClassFullName(klass)) + "." + name + "' not found.").c_str());
}

Aotrun::Ref<Object> ReadField(Object* target, RtField* field)
{
    RtClass* klass = field->type->klass;
    // A static field has an address of its own from the runtime, while an instance field lies at
    // its offset from the start of the object.
    char* address = field->flags & kRtFieldStatic ? static_cast<char*>(aotrun_field_static_address(field))
                                                  : reinterpret_cast<char*>(target) + field->offset;
    if (address == nullptr)
        return nullptr;
    // The caller gets a box with a copy, so changing that box does not change the field.
    if (klass->IsValueType())
        return Aotrun::Box(klass, address);
    return *reinterpret_cast<Object**>(address);
}

void WriteField(Object* target, RtField* field, Object* value)
{
    RtClass* klass = field->type->klass;
    char* address = field->flags & kRtFieldStatic ? static_cast<char*>(aotrun_field_static_address(field))
                                                  : reinterpret_cast<char*>(target) + field->offset;
    // Tested before the conversion, so a constant field raises this exception even when the value
    // would not convert either.
    if (address == nullptr || (field->flags & kRtFieldLiteral))
        Aotrun::Raise<System::MemberAccessException>("Cannot set a constant field.");
    // Raises before anything is written, so a failed conversion leaves the field as it was. It
    // also refuses null for a value type, so the memcpy below has a box to read.
    Object* converted = RuntimeServices::Coerce(value, klass);
    // instanceSize includes the object header; subtracting it leaves just the bytes of the value.
    if (klass->IsValueType())
        std::memcpy(address, reinterpret_cast<char*>(converted) + sizeof(Object),
                    static_cast<size_t>(klass->instanceSize) - sizeof(Object));
    else
        *reinterpret_cast<Object**>(address) = converted;
}

Aotrun::Ref<ObjectArray> One(Object* value)
{
    ObjectArray* args = ObjectArray::New(1);
    args->Data()[0] = value;
    return args;
}
} // namespace

Aotrun::Ref<Object> RuntimeServices::Invoke(Object* target, String* name, ObjectArray* args)
{
    // Scripts' plain calls allow narrowing conversions but see public methods only.
    return InvokeWith(target, name, args, Binding::Duck, false);
}

Aotrun::Ref<Object> RuntimeServices::InvokeWith(Object* target, String* name, ObjectArray* args, Binding binding,
                                    bool includePrivate)
{
    const std::string text = Name(name);
    if (target == nullptr)
        Aotrun::RaiseNullReference();
    // The search starts at the target's actual class, whatever static type the caller knows it by.
    // The name was checked first, so a null name is reported even when the target is null too.
    const RtMethod* method = Choose(target->GetRtClass(), text, args, binding, kAotrunSearchInstanceOnly, includePrivate);
    if (method == nullptr)
        RaiseMissing(target->GetRtClass(), text);
    return Call(method, target, args);
}

Aotrun::Ref<Object> RuntimeServices::InvokeStatic(RtClass* klass, String* name, ObjectArray* args)
{
    const std::string text = Name(name);
    if (klass == nullptr)
        Aotrun::RaiseNullReference();
    const RtMethod* method = Choose(klass, text, args, Binding::Duck, kAotrunSearchStaticOnly, false);
    if (method == nullptr)
        RaiseMissing(klass, text);
    return Call(method, nullptr, args);
}

// Searches klass instead of the target's own class, so a method that just a derived class declares
// is not found. Binding::Default rules out narrowing: a double passed for an int parameter ends in
// MissingMethodException, where Invoke would convert it.
Aotrun::Ref<Object> RuntimeServices::InvokeOn(RtClass* klass, Object* target, String* name, ObjectArray* args,
                                              bool isStatic, bool includePrivate)
{
    const std::string text = Name(name);
    if (klass == nullptr || (!isStatic && target == nullptr))
        Aotrun::RaiseNullReference();
    const RtMethod* method = Choose(klass, text, args, Binding::Default,
                                    isStatic ? kAotrunSearchStaticOnly : kAotrunSearchInstanceOnly, includePrivate);
    if (method == nullptr)
        RaiseMissing(klass, text);
    return Call(method, isStatic ? nullptr : target, args);
}

Aotrun::Ref<Object> RuntimeServices::GetProperty(Object* target, String* name)
{
    const std::string text = Name(name);
    if (target == nullptr)
        Aotrun::RaiseNullReference();
    RtClass* klass = target->GetRtClass();
    // For "speed" this looks for get_speed() without parameters, private accessors of the class
    // included, and a field named speed comes next.
    if (const RtMethod* getter = Choose(klass, "get_" + text, nullptr, Binding::Duck, kAotrunSearchInstanceOnly, true))
        return Call(getter, target, nullptr);
    if (RtField* field = aotrun_class_get_field_from_name(klass, text.c_str()))
        return ReadField(target, field);
    Aotrun::Raise<System::MissingMemberException>(
        ("Member '" + std::string(Aotrun::ClassFullName(klass)) + "." + text + "' not found.").c_str());
}

void RuntimeServices::SetProperty(Object* target, String* name, Object* value)
{
    const std::string text = Name(name);
    if (target == nullptr)
        Aotrun::RaiseNullReference();
    RtClass* klass = target->GetRtClass();
    ObjectArray* args = One(value);
    // The value takes part in the choice: when it does not fit the setter's parameter, the setter
    // is passed over and a field of the same name is tried.
    if (const RtMethod* setter = Choose(klass, "set_" + text, args, Binding::Duck, kAotrunSearchInstanceOnly, true))
    {
        Call(setter, target, args);
        return;
    }
    if (RtField* field = aotrun_class_get_field_from_name(klass, text.c_str()))
        return WriteField(target, field, value);
    Aotrun::Raise<System::MissingMemberException>(
        ("Member '" + std::string(Aotrun::ClassFullName(klass)) + "." + text + "' not found.").c_str());
}

Aotrun::Ref<Object> RuntimeServices::GetSlice(Object* target, Object* index)
{
    if (target == nullptr)
        Aotrun::RaiseNullReference();
    RtClass* klass = target->GetRtClass();
    // Arrays and strings are read directly. Other targets go through get_Item, where the index
    // takes part in choosing the overload, so a string key and an integer can reach different
    // indexers.
    if (klass->Is(kRtClassArray))
        return static_cast<System::Array*>(target)->GetValue(UnboxInt32(index));
    if (klass == String::GetClass())
        return Aotrun::BoxValue(static_cast<String*>(target)->get_Chars(UnboxInt32(index)));
    return Invoke(target, String::New("get_Item"), One(index));
}

void RuntimeServices::SetSlice(Object* target, Object* index, Object* value)
{
    if (target == nullptr)
        Aotrun::RaiseNullReference();
    RtClass* klass = target->GetRtClass();
    if (klass->Is(kRtClassArray))
    {
        auto array = static_cast<System::Array*>(target);
        // Converted to the element class first, so the int 3 is stored in a float array as 3.0.
        array->SetValue(Coerce(value, array->ElementClass()), UnboxInt32(index));
        return;
    }
    ObjectArray* args = ObjectArray::New(2);
    // The order is that of set_Item's parameters: index first, then value.
    args->Data()[0] = index;
    args->Data()[1] = value;
    Invoke(target, String::New("set_Item"), args);
}

// Returns value itself when it already suits klass, otherwise a new box with the converted number,
// leaving the original untouched. Callers must not count on getting a copy.
Aotrun::Ref<Object> RuntimeServices::Coerce(Object* value, RtClass* klass)
{
    // Comes before the null test, so null also passes unchanged when no particular class is asked
    // for.
    if (klass == nullptr || klass == Object::GetClass())
        return value;
    if (value == nullptr)
    {
        if (klass->IsValueType())
            Aotrun::RaiseInvalidCast(Object::GetClass(), klass);
        return nullptr;
    }
    if (Aotrun::IsInstanceOf(value, klass))
        return value;
    const Aotrun::BoxedNumber number = Aotrun::ReadBoxedNumber(value);
    // Boolean is named separately because IsNumericKind does not cover it. Targets that are not
    // value types are left to the raise below, so a number does not turn into a string here.
    if (number.ok && klass->IsValueType() && (IsNumericKind(KindOf(klass)) || KindOf(klass) == kRtTypeBoolean))
        return ConvertNumber(number, value, klass);
    Aotrun::RaiseInvalidCast(value->GetRtClass(), klass);
}

int32_t RuntimeServices::UnboxInt32(Object* value) { return System::Convert::ToInt32(value); }
int64_t RuntimeServices::UnboxInt64(Object* value) { return System::Convert::ToInt64(value); }
float RuntimeServices::UnboxSingle(Object* value) { return System::Convert::ToSingle(value); }
double RuntimeServices::UnboxDouble(Object* value) { return System::Convert::ToDouble(value); }
bool RuntimeServices::UnboxBoolean(Object* value) { return System::Convert::ToBoolean(value); }

bool RuntimeServices::ToBool(Object* value)
{
    // IsAlive decides instead of a plain null test, so an object that exists but is reported as no
    // longer alive is false as well.
    if (!Aotrun::IsAlive(value))
        return false;
    // Judged by length alone: "" is false, while "0" and "false" are true.
    if (value->GetRtClass() == String::GetClass())
        return static_cast<String*>(value)->Length() > 0;
    const Aotrun::BoxedNumber number = Aotrun::ReadBoxedNumber(value);
    if (number.ok)
        return number.floating ? number.real != 0 : number.integer != 0;
    return true;
}

bool RuntimeServices::EqualityOperator(Object* a, Object* b)
{
    if (a == b)
        return true;
    // With one side null, the result is true if the other is not alive either, so comparing such
    // an object with null agrees with ToBool.
    if (a == nullptr || b == nullptr)
        return !Aotrun::IsAlive(a) && !Aotrun::IsAlive(b);
    const Aotrun::BoxedNumber x = Aotrun::ReadBoxedNumber(a);
    const Aotrun::BoxedNumber y = Aotrun::ReadBoxedNumber(b);
    if (x.ok && y.ok)
    {
        // One floating side makes the comparison run in double, so the int 1 equals 1.0 although
        // their boxes have different classes.
        if (x.floating || y.floating)
        {
            const double left = x.floating ? x.real : static_cast<double>(x.integer);
            const double right = y.floating ? y.real : static_cast<double>(y.integer);
            return left == right;
        }
        return x.integer == y.integer;
    }
    // Anything but two numbers is left to the Equals of the left operand.
    return a->Equals(b);
}

Aotrun::Ref<ObjectArray> RuntimeServices::GetEnumerable(Object* collection)
{
    // Gathered in a list first because the number of items is not known until the walk ends. The
    // result is a separate array, so later additions to the collection do not show in it.
    auto items = Aotrun::New<System::Collections::Generic::List<Object>>();
    ObjectEnumerator walk(collection);
    while (walk.MoveNext())
        items->Add(walk.Current());
    return items->ToArray();
}

// Picks the way of walking once, from the collection's class, and the first match wins. The index
// starts at -1, before the first item, so MoveNext has to be called before Current means anything.
// Null and values that are no collection raise here, not during the walk.
ObjectEnumerator::ObjectEnumerator(Object* collection)
    : m_Collection(collection), m_Enumerator(nullptr), m_Current(nullptr), m_Kind(Kind::Array), m_Index(-1)
{
    if (collection == nullptr)
        Aotrun::RaiseNullReference();
    RtClass* klass = collection->GetRtClass();
    // List<int> and List<string> share this definition class, so one comparison recognises both.
    RtClass* listDefinition = System::Collections::Generic::ListDefinitionClass();
    if (klass->Is(kRtClassArray))
        m_Kind = Kind::Array;
    else if (klass == String::GetClass())
        m_Kind = Kind::String;
    else if (klass->genericDefinition == listDefinition || Aotrun::IsSubclassOf(klass, System::Collections::ArrayList::GetClass()))
        m_Kind = Kind::List;
    else if (Aotrun::IsSubclassOf(klass, System::Collections::Hashtable::GetClass()))
        m_Kind = Kind::Table;
    else if (Aotrun::IsInstanceOf(collection, System::Collections::IEnumerator::GetClass()))
    {
        // Tested before IEnumerable, so an object that is both continues from its present position
        // instead of being asked for a new enumerator.
        m_Kind = Kind::Enumerator;
        m_Enumerator = collection;
    }
    else if (Aotrun::IsInstanceOf(collection, System::Collections::IEnumerable::GetClass()))
    {
        m_Kind = Kind::Enumerator;
        // Kept as a plain Object; m_Kind tells MoveNext to cast it back to the interface.
        m_Enumerator = reinterpret_cast<System::Collections::IEnumerable*>(collection)->GetEnumerator()->AsObject();
    }
    else
        Aotrun::RaiseInvalidCast(klass, System::Collections::IEnumerable::GetClass());
}

// Steps in the way m_Kind names. m_Current changes on success alone, so after the end it still
// holds the last item.
bool ObjectEnumerator::MoveNext()
{
    switch (m_Kind)
    {
    case Kind::Array:
    {
        auto array = static_cast<System::Array*>(m_Collection);
        if (++m_Index >= array->Length())
            return false;
        m_Current = array->GetValue(m_Index);
        return true;
    }
    case Kind::String:
    {
        auto text = static_cast<String*>(m_Collection);
        if (++m_Index >= text->Length())
            return false;
        // Characters are handed out as boxes, since Current is an object for all kinds.
        m_Current = Aotrun::BoxValue(text->Chars()[m_Index]);
        return true;
    }
    case Kind::List:
    {
        // List<T>, ArrayList and the script array share the layout: the item
        // array at +16, the size at +24.
        auto items = *reinterpret_cast<System::Array**>(reinterpret_cast<char*>(m_Collection) + 16);
        // Read again at each step, so items appended during the walk are visited too. The size
        // ends the walk, not the length of the item array, which may have spare slots.
        const int32_t size = *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(m_Collection) + 24);
        if (++m_Index >= size || items == nullptr)
            return false;
        // GetValue gives an object whatever the element type, so a List<int> is walked by the same
        // code as an ArrayList.
        m_Current = items->GetValue(m_Index);
        return true;
    }
    case Kind::Table:
    {
        auto table = static_cast<System::Collections::Hashtable*>(m_Collection);
        // Slots with a negative hash code hold no entry and are skipped: with codes 5, -1, 9 the
        // walk stops at indexes 0 and 2.
        do
            ++m_Index;
        while (m_Index < table->m_Used && table->m_HashCodes->Data()[m_Index] < 0);
        if (m_Index >= table->m_Used)
            return false;
        // The pair is copied into a box, so it keeps its key and value when the table changes
        // later.
        System::Collections::DictionaryEntry entry{table->m_Keys->Data()[m_Index], table->m_Values->Data()[m_Index]};
        m_Current = Aotrun::BoxValue(entry);
        return true;
    }
    case Kind::Enumerator:
    {
        // The enumerator keeps its own position, so m_Index plays no part here.
        auto enumerator = reinterpret_cast<System::Collections::IEnumerator*>(m_Enumerator);
        if (!enumerator->MoveNext())
            return false;
        m_Current = enumerator->get_Current();
        return true;
    }
    }
    return false;
}
} // namespace KeltoScript::Lang::Runtime
