// Method objects, reflective invocation and the default binder.
#include "Platform/Aotrun/System/Reflection/MethodBase.h"

#include "Platform/Aotrun/Aotrun_Local.h"
#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/Operations.h"
#include "Platform/Aotrun/String.h"

#include "Runtime/Core/Strings/StringUtility.h"

#define GC_THREADS
#define GC_NO_THREAD_REDIRECTS
#include <gc/gc.h>

#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

namespace Aotrun
{
namespace
{
// Provides reflection over RtMethod records: it picks a method for given argument types, wraps a
// record in a managed object and calls it with converted arguments. SelectMethod ranks candidates
// with CanConvertArgument, while InvokeWithArguments prepares raw argument pointers, using
// CoerceValue for by-value value types, and hands them to Aotrun::Invoke. FromMethod caches one
// wrapper in each record, and this mutex guards its creation, so all threads get the same object.
// ConstructorInfo creates the instance first and then shares the argument path of ordinary
// methods.
std::mutex s_MethodObjectMutex;

// Widening conversions of primitives the default binder accepts
// (Byte -> Int32, Int32 -> Int64, Single, Double...).
bool CanWidenPrimitive(uint8_t from, uint8_t to)
{
    if (from == to)
        return true;
    // Conversions run one way, and a signed kind never goes to an unsigned one. Integer to
    // floating point is accepted even where digits can be lost: Int32 16777217 becomes 16777216 as
    // a Single. Kinds without a case convert only to themselves.
    switch (from)
    {
    case kRtTypeU1:
        return to == kRtTypeChar || to == kRtTypeU2 || to == kRtTypeI2 || to == kRtTypeU4 || to == kRtTypeI4 ||
               to == kRtTypeU8 || to == kRtTypeI8 || to == kRtTypeR4 || to == kRtTypeR8;
    case kRtTypeI1:
        return to == kRtTypeI2 || to == kRtTypeI4 || to == kRtTypeI8 || to == kRtTypeR4 || to == kRtTypeR8;
    // Char shares the UInt16 row, but the row does not list Char as a target: a Char passes as
    // UInt16, while a UInt16 does not pass as Char.
    case kRtTypeChar:
    case kRtTypeU2:
        return to == kRtTypeU2 || to == kRtTypeU4 || to == kRtTypeI4 || to == kRtTypeU8 || to == kRtTypeI8 ||
               to == kRtTypeR4 || to == kRtTypeR8;
    case kRtTypeI2:
        return to == kRtTypeI4 || to == kRtTypeI8 || to == kRtTypeR4 || to == kRtTypeR8;
    case kRtTypeI4:
        return to == kRtTypeI8 || to == kRtTypeR4 || to == kRtTypeR8;
    case kRtTypeU4:
        return to == kRtTypeU8 || to == kRtTypeI8 || to == kRtTypeR4 || to == kRtTypeR8;
    case kRtTypeI8:
    case kRtTypeU8:
        return to == kRtTypeR4 || to == kRtTypeR8;
    case kRtTypeR4:
        return to == kRtTypeR8;
    default:
        return false;
    }
}

// Enums do not count as primitives here, so the widening table is never applied to them.
bool IsPrimitiveClass(const RtClass* klass)
{
    return klass && klass->Is(kRtClassPrimitive) && !klass->Is(kRtClassEnum);
}

// Candidate a is at least as specific as b for every parameter.
bool AtLeastAsSpecific(const RtMethod* a, const RtMethod* b)
{
    // Both methods must have the same number of parameters, which SelectMethod ensures by
    // filtering on the argument count. (Int32) is at least as specific as (Int64) because Int32
    // widens to Int64, but not the other way round.
    for (size_t i = 0; i < a->parameters.size(); ++i)
        if (!CanConvertArgument(a->parameters[i]->klass, b->parameters[i]->klass))
            return false;
    return true;
}

bool SameParameters(const RtMethod* a, const RtMethod* b)
{
    if (a->parameters.size() != b->parameters.size())
        return false;
    // A by-reference parameter differs from a plain one of the same class. Return types play no
    // part.
    for (size_t i = 0; i < a->parameters.size(); ++i)
        if (a->parameters[i]->klass != b->parameters[i]->klass || a->parameters[i]->byRef != b->parameters[i]->byRef)
            return false;
    return true;
}

// A box holding argument's value as the class expected: argument itself
// when it already is one, a default value for null, or a widened primitive.
System::Object* CoerceValue(System::Object* argument, RtClass* expected)
{
    if (argument == nullptr)
        return Box(expected, nullptr); // default(T)
    RtClass* actual = argument->GetRtClass();
    // An enum and its underlying type hold the same bits, so the box is passed on unchanged and
    // keeps its own class.
    if (actual == expected || (actual->Is(kRtClassEnum) && actual->elementClass == expected) ||
        (expected->Is(kRtClassEnum) && expected->elementClass == actual))
        return argument;
    if (!IsPrimitiveClass(actual) || !IsPrimitiveClass(expected) ||
        !CanWidenPrimitive(actual->byvalType.kind, expected->byvalType.kind))
        RaiseArgument(FormatString("Object of type '%s' cannot be converted to type '%s'.", ClassFullName(actual),
                                   ClassFullName(expected))
                          .c_str());
    // The value of a box starts straight after the Object header; the pointers built in
    // InvokeWithArguments rely on the same layout.
    const char* value = reinterpret_cast<const char*>(argument) + sizeof(System::Object);
    int64_t integer = 0;
    double real = 0;
    bool floating = false;
    // The source is read with its own width and signedness before it is widened: an SByte of -1
    // extends to -1, a Byte of 255 to 255.
    switch (actual->byvalType.kind)
    {
    case kRtTypeU1: integer = *reinterpret_cast<const uint8_t*>(value); break;
    case kRtTypeI1: integer = *reinterpret_cast<const int8_t*>(value); break;
    case kRtTypeChar:
    case kRtTypeU2: integer = *reinterpret_cast<const uint16_t*>(value); break;
    case kRtTypeI2: integer = *reinterpret_cast<const int16_t*>(value); break;
    case kRtTypeI4: integer = *reinterpret_cast<const int32_t*>(value); break;
    case kRtTypeU4: integer = *reinterpret_cast<const uint32_t*>(value); break;
    case kRtTypeI8: integer = *reinterpret_cast<const int64_t*>(value); break;
    case kRtTypeU8: integer = static_cast<int64_t>(*reinterpret_cast<const uint64_t*>(value)); break;
    case kRtTypeR4: real = *reinterpret_cast<const float*>(value); floating = true; break;
    default: break;
    }
    // All members start at the same address, so whichever one is written, &widened points to a
    // value of the expected type.
    union
    {
        uint16_t u16;
        int16_t i16;
        int32_t i32;
        uint32_t u32;
        int64_t i64;
        float r4;
        double r8;
    } widened{};
    switch (expected->byvalType.kind)
    {
    case kRtTypeU2:
    case kRtTypeChar: widened.u16 = static_cast<uint16_t>(integer); break;
    case kRtTypeI2: widened.i16 = static_cast<int16_t>(integer); break;
    case kRtTypeI4: widened.i32 = static_cast<int32_t>(integer); break;
    case kRtTypeU4: widened.u32 = static_cast<uint32_t>(integer); break;
    case kRtTypeI8:
    case kRtTypeU8: widened.i64 = integer; break;
    // Only integers arrive here: a Single either matched its own class above or is going to
    // Double.
    case kRtTypeR4: widened.r4 = static_cast<float>(integer); break;
    case kRtTypeR8: widened.r8 = floating ? real : static_cast<double>(integer); break;
    default: break;
    }
    return Box(expected, &widened);
}
} // namespace

bool CanConvertArgument(const RtClass* from, const RtClass* to)
{
    if (from == to)
        return true;
    if (from == nullptr || to == nullptr)
        return false;
    if (IsPrimitiveClass(from) && IsPrimitiveClass(to))
        return CanWidenPrimitive(from->byvalType.kind, to->byvalType.kind);
    // Reference conversion, or boxing into Object, ValueType, Enum or an
    // implemented interface.
    return !to->IsValueType() && IsSubclassOf(from, to);
}

const RtMethod* ImplicitConstructorOf(RtClass* klass)
{
    static std::mutex s_Mutex;
    // The map and its records are never freed, so a returned pointer stays valid for the life of
    // the process, even while other statics are being destroyed.
    static std::unordered_map<RtClass*, RtMethod*>* s_Constructors = new std::unordered_map<RtClass*, RtMethod*>;
    std::lock_guard<std::mutex> lock(s_Mutex);
    // operator[] inserts a null entry for a new class, and the assignment below fills it through
    // this reference. The lock covers both steps, so two threads cannot make two records for one
    // class.
    RtMethod*& constructor = (*s_Constructors)[klass];
    if (constructor == nullptr)
    {
        // Running it does nothing: the default constructor chain runs anyway.
        constructor = new RtMethod;
        constructor->name = ".ctor";
        constructor->klass = klass;
        constructor->flags = kRtMethodPublic | kRtMethodHideBySig | kRtMethodSpecialName | kRtMethodRTSpecialName;
        constructor->returnType = &ClassOf<void>()->byvalType;
        constructor->invoker = [](const RtMethod*, System::Object*, void**) -> System::Object* { return nullptr; };
    }
    return constructor;
}

const RtMethod* SelectMethod(const std::vector<const RtMethod*>& candidates, const std::vector<RtClass*>& argumentTypes)
{
    std::vector<const RtMethod*> exact;
    std::vector<const RtMethod*> applicable;
    for (const RtMethod* method : candidates)
    {
        if (method->parameters.size() != argumentTypes.size())
            continue;
        bool isExact = true;
        bool fits = true;
        // The loop ends at the first argument that does not fit, and by then isExact is already
        // false, since equal classes always convert. With no arguments both flags stay true, so a
        // parameterless method counts as exact.
        for (size_t i = 0; i < argumentTypes.size() && fits; ++i)
        {
            const RtClass* parameter = method->parameters[i]->klass;
            isExact = isExact && parameter == argumentTypes[i];
            fits = CanConvertArgument(argumentTypes[i], parameter);
        }
        if (isExact)
            exact.push_back(method);
        else if (fits)
            applicable.push_back(method);
    }
    // Candidates come most derived class first: an equal signature further
    // up is hidden by it.
    const std::vector<const RtMethod*>& pool = exact.empty() ? applicable : exact;
    const RtMethod* best = nullptr;
    bool ambiguous = false;
    for (const RtMethod* method : pool)
    {
        if (best == nullptr)
        {
            best = method;
            continue;
        }
        if (SameParameters(best, method))
            continue; // hidden by the more derived one already chosen
        // For a Byte argument, (Int32) beats (Int64) because only Int32 converts to the other. For
        // two Int16 arguments, (Int32, Int64) and (Int64, Int32) each win one position, so neither
        // is better and the pair is ambiguous.
        const bool better = AtLeastAsSpecific(method, best);
        const bool worse = AtLeastAsSpecific(best, method);
        if (better && !worse)
        {
            best = method;
            ambiguous = false;
        }
        else if (better == worse)
            ambiguous = true;
    }
    // Raised only after the loop, since a later candidate can settle a tie: (Int32, Int32)
    // following the two methods of that example becomes the best and clears the flag.
    if (ambiguous)
        Raise(NewException(System::Reflection::AmbiguousMatchException::GetClass(),
                           FormatString("Ambiguous match found for %s.", best->name).c_str()));
    return best;
}
} // namespace Aotrun

namespace System::Reflection
{
using Aotrun::Ref;

Ref<Type> ParameterInfo::get_ParameterType()
{
    return Type::FromClass(m_Type->klass);
}

bool ParameterInfo::get_IsOut()
{
    return m_Type->byRef;
}

MethodBase* MethodBase::FromMethod(const RtMethod* method)
{
    if (method == nullptr)
        return nullptr;
    // The usual path takes no lock. Acquire pairs with the release store below, so a thread that
    // sees the pointer also sees the object's class and m_Method.
    if (Object* existing = method->methodObject.load(std::memory_order_acquire))
        return static_cast<MethodBase*>(existing);
    std::lock_guard<std::mutex> lock(Aotrun::s_MethodObjectMutex);
    // Another thread may have made the object while this one waited for the lock; without the
    // second look the record would get two objects.
    if (Object* existing = method->methodObject.load(std::memory_order_acquire))
        return static_cast<MethodBase*>(existing);
    const bool constructor = std::strcmp(method->name, ".ctor") == 0;
    RtClass* klass = constructor ? ConstructorInfo::GetClass() : MethodInfo::GetClass();
    Aotrun::EnsureCollector();
    // Uncollectable: the method record (native memory) keeps the only
    // pointer, and one object per method gives reflection its identity.
    void* memory = GC_MALLOC_UNCOLLECTABLE(static_cast<size_t>(klass->instanceSize));
    if (memory == nullptr)
        Aotrun::RaiseOutOfMemory();
    MethodBase* object;
    if (constructor)
    {
        auto info = new (memory) ConstructorInfo;
        // Starts out as the declaring class; Invoke creates an instance of whatever class this
        // field holds.
        info->m_CreatedClass = method->klass;
        object = info;
    }
    else
        object = new (memory) MethodInfo;
    // The object is built by placement new on raw collector memory, so its runtime class has to be
    // set by hand.
    Aotrun::ObjectAccess::SetClass(object, klass);
    object->m_Method = method;
    // Stored last, once the object is complete, because readers on the path without the lock use
    // it at once. The const_cast is needed as callers hold records as const, and this field is a
    // cache inside them.
    const_cast<RtMethod*>(method)->methodObject.store(object, std::memory_order_release);
    return object;
}

Ref<String> MethodBase::get_Name()
{
    return String::New(m_Method->name);
}

Ref<Type> MethodBase::get_DeclaringType()
{
    return Type::FromClass(m_Method->klass);
}

bool MethodBase::get_IsStatic() { return m_Method->IsStatic(); }
bool MethodBase::get_IsPublic() { return (m_Method->flags & kRtMethodAccessMask) == kRtMethodPublic; }
bool MethodBase::get_IsPrivate() { return (m_Method->flags & kRtMethodAccessMask) == kRtMethodPrivate; }
bool MethodBase::get_IsVirtual() { return (m_Method->flags & kRtMethodVirtual) != 0; }
bool MethodBase::get_IsAbstract() { return (m_Method->flags & kRtMethodAbstract) != 0; }

Ref<MethodBase::ParameterArray> MethodBase::GetParameters()
{
    // The array and its ParameterInfo objects are new on every call. A caller may change the array
    // freely, but parameters cannot be compared by identity as methods can.
    Ref<ParameterArray> parameters = ParameterArray::New(m_Method->ParameterCount());
    for (int32_t i = 0; i < m_Method->ParameterCount(); ++i)
    {
        Ref<ParameterInfo> parameter = Aotrun::New<ParameterInfo>();
        parameter->m_Type = m_Method->parameters[static_cast<size_t>(i)];
        parameter->m_Position = i;
        parameters[i] = parameter;
    }
    return parameters;
}

Ref<String> MethodBase::ToString()
{
    // Builds text such as "System.Int32 Find(System.String, System.Int32&)"; a record without a
    // return type is shown as System.Void.
    std::string text = m_Method->returnType ? m_Method->returnType->klass->fullName : std::string("System.Void");
    text += " ";
    text += m_Method->name;
    text += "(";
    for (size_t i = 0; i < m_Method->parameters.size(); ++i)
    {
        if (i)
            text += ", ";
        text += m_Method->parameters[i]->klass->fullName;
        if (m_Method->parameters[i]->byRef)
            text += "&";
    }
    return String::New(text + ")");
}

Object* MethodBase::InvokeWithArguments(Object* target, ObjectArray* arguments)
{
    // A null array counts as no arguments, so it is accepted for a parameterless method and raises
    // a count mismatch for any other.
    const int32_t given = arguments ? arguments->Length() : 0;
    if (given != m_Method->ParameterCount())
        Aotrun::RaiseArgument(FormatString("Parameter count mismatch: %s takes %d, %d given.", m_Method->name,
                                           m_Method->ParameterCount(), given)
                                  .c_str());
    // The extra slot keeps data() pointing at real storage when there are no arguments.
    std::vector<void*> pointers(static_cast<size_t>(given) + 1, nullptr);
    // Value arguments pass the address of a box's value; ref arguments go
    // through boxes written back after the call. The array keeps them alive.
    Ref<ObjectArray> boxes = ObjectArray::New(given);
    for (int32_t i = 0; i < given; ++i)
    {
        const RtType* type = m_Method->parameters[static_cast<size_t>(i)];
        Object* argument = arguments->Data()[i].Get();
        if (type->byRef)
        {
            if (type->klass->IsValueType())
            {
                // The callee writes into this fresh box, not into the one the caller passed, which
                // other references may share. A null argument leaves the default value in place;
                // otherwise the bytes after the header are copied, which is instanceSize less the
                // header.
                Ref<Object> box = Aotrun::Box(type->klass, nullptr);
                if (argument)
                    std::memcpy(reinterpret_cast<char*>(box.Get()) + sizeof(Object),
                                Aotrun::UnboxAddress(argument, type->klass),
                                static_cast<size_t>(type->klass->instanceSize) - sizeof(Object));
                boxes[i] = box;
                pointers[static_cast<size_t>(i)] = reinterpret_cast<char*>(box.Get()) + sizeof(Object);
            }
            else
            {
                boxes[i] = argument; // the box slot holds the reference itself
                // The address of the slot, not the reference itself, so that the callee can put
                // another object there for the copy back.
                pointers[static_cast<size_t>(i)] = &boxes->Data()[i];
            }
        }
        else if (type->klass->IsValueType())
        {
            Object* box = Aotrun::CoerceValue(argument, type->klass);
            boxes[i] = box;
            pointers[static_cast<size_t>(i)] = reinterpret_cast<char*>(box) + sizeof(Object);
        }
        else
            pointers[static_cast<size_t>(i)] = argument;
    }
    // If the method raises, the copy back below does not run and the caller's array keeps its old
    // entries.
    Object* result = Aotrun::Invoke(m_Method, target, pointers.data());
    for (int32_t i = 0; i < given; ++i)
    {
        const RtType* type = m_Method->parameters[static_cast<size_t>(i)];
        // Only by-reference entries are replaced. A by-value argument that was widened stays in
        // the caller's array in its original type, while a by-reference value type now refers to
        // the new box.
        if (type->byRef)
            arguments->Data()[i] = boxes->Data()[i];
    }
    return result;
}

Ref<Type> MethodInfo::get_ReturnType()
{
    return Type::FromClass(Method()->returnType ? Method()->returnType->klass : nullptr);
}

Ref<Object> MethodInfo::Invoke(Ref<Object> target, Ref<ObjectArray> arguments)
{
    return InvokeWithArguments(target.Get(), arguments.Get());
}

Ref<Object> ConstructorInfo::Invoke(Ref<ObjectArray> arguments)
{
    // The order matters: the object is allocated, the parameterless constructors run, and only
    // then does this constructor run with its arguments on an object already set up.
    Object* created = Aotrun::CreateInstance(m_CreatedClass);
    Aotrun::RunDefaultConstructors(created);
    // A parameterless constructor has already been covered by the step above and is not run a
    // second time. Surplus arguments still go through InvokeWithArguments, so that the count
    // mismatch is raised instead of being ignored.
    if (Method()->ParameterCount() > 0 || (arguments && arguments->Length() > 0))
        InvokeWithArguments(created, arguments.Get());
    return created;
}
} // namespace System::Reflection

using namespace System::Reflection;

KELTO_REGISTER_CLASS(System::Reflection::ParameterInfo, "mscorlib", "System.Reflection", "ParameterInfo")
{
    c.Serializable();
}

KELTO_REGISTER_CLASS(System::Reflection::MethodBase, "mscorlib", "System.Reflection", "MethodBase")
{
    // FromMethod makes only MethodInfo and ConstructorInfo objects, so no instance has this class
    // as its exact type.
    c.Serializable().Abstract();
    KELTO_LIBRARY_METHOD(ToString);
}

KELTO_REGISTER_CLASS(System::Reflection::MethodInfo, "mscorlib", "System.Reflection", "MethodInfo")
{
    c.Serializable();
}

KELTO_REGISTER_CLASS(System::Reflection::ConstructorInfo, "mscorlib", "System.Reflection", "ConstructorInfo")
{
    c.Serializable();
}
