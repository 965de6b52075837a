// Delegate combination, removal, equality and dynamic invocation.
#include "Platform/Aotrun/System/Delegate.h"

#include "Platform/Aotrun/System/Reflection/MethodBase.h"

#include <cstring>
#include <new>
#include <vector>

namespace System
{
namespace
{
using Aotrun::Ref;
using Entries = Delegate::Entries;

// The single calls of a delegate, in order, in a new managed array (the
// collector must see them while new delegates are made).
Aotrun::Ref<Entries> CallsOf(Delegate* target)
{
    // A delegate without a list counts as one call and answers itself at index 0, so the result
    // has at least one entry for a single delegate and callers need no special case.
    const int32_t count = target->InvocationCount();
    Entries* calls = Entries::New(count);
    for (int32_t i = 0; i < count; ++i)
        calls->Data()[i] = target->InvocationAt(i);
    return calls;
}

// Null means that the delegate is its own single call, either because it is no MulticastDelegate
// or because its list was never set.
MulticastDelegate::Entries* ListOf(Delegate* target)
{
    if (!Aotrun::IsInstanceOf(target, MulticastDelegate::GetClass()))
        return nullptr;
    return static_cast<MulticastDelegate*>(target)->m_InvocationList;
}

// A delegate of type like calling calls[0, count) (null when none, the call
// itself when one).
Aotrun::Ref<Delegate> FromCalls(Delegate* like, Entries* calls, int32_t count)
{
    if (count == 0)
        return nullptr;
    if (count == 1)
        return calls->Data()[0].Get();
    // The combined delegate looks like its last call (Target, Method), as in
    // the class library.
    auto combined = static_cast<Delegate*>(Aotrun::ObjectAccess::Clone(calls->Data()[count - 1].Get()));
    // The list is about to be stored in the clone, and callers treat the result as another
    // delegate of like's type, so the last entry must be of exactly that class.
    if (combined->GetRtClass() != like->GetRtClass())
        Aotrun::RaiseDelegateBinding();
    // A fresh array of exactly count entries is needed: Remove passes an array whose tail still
    // holds leftover calls, and InvocationCount takes the array's length as the number of calls.
    Entries* entries = Entries::New(count);
    std::memcpy(static_cast<void*>(entries->Data()), static_cast<const void*>(calls->Data()),
                sizeof(Ref<Delegate>) * static_cast<size_t>(count));
    static_cast<MulticastDelegate*>(combined)->m_InvocationList = entries;
    return combined;
}

void CheckSameType(Delegate* a, Delegate* b)
{
    // The classes must be identical; a common base is not enough, since every entry of a list is
    // later invoked with the one signature of the delegate type.
    if (a->GetRtClass() != b->GetRtClass())
        Aotrun::RaiseArgument("Delegates must be of the same type.");
}

// Start of the last occurrence of part in whole, or -1.
int32_t LastOccurrence(Entries* whole, Entries* part)
{
    // Searching from the end finds the last match first: A B A B with part A B gives 2. When part
    // is longer than whole, start is negative at once and the answer is -1.
    for (int32_t start = whole->Length() - part->Length(); start >= 0; --start)
    {
        bool match = true;
        for (int32_t i = 0; i < part->Length() && match; ++i)
            match = whole->Data()[start + i]->SameCall(part->Data()[i].Get());
        if (match)
            return start;
    }
    return -1;
}
} // namespace

int32_t Delegate::InvocationCount() const
{
    auto self = const_cast<Delegate*>(this);
    MulticastDelegate::Entries* list = ListOf(self);
    return list ? list->Length() : 1;
}

Aotrun::Ref<Delegate> Delegate::InvocationAt(int32_t index)
{
    MulticastDelegate::Entries* list = ListOf(this);
    if (list == nullptr)
    {
        if (index != 0)
            Aotrun::RaiseIndexOutOfRange();
        // A single delegate is its own entry, so no new object is made and reference comparisons
        // still hold.
        return this;
    }
    return list->At(index).Get();
}

Aotrun::Ref<Delegate::Entries> Delegate::GetInvocationList()
{
    return CallsOf(this);
}

bool Delegate::SameCall(const Delegate* other) const
{
    // Targets are compared by reference, not through their Equals. The method is compared by
    // m_Identity rather than m_Method, because a delegate made by From has no method record, yet
    // must equal one made by FromMethod for the same function.
    return other != nullptr && m_RtClass == other->m_RtClass && m_Target.Get() == other->m_Target.Get() &&
           m_Identity == other->m_Identity;
}

// Neither operand is changed: their calls are copied into a new array, a's before b's. With a null
// operand the other one is returned as it is, not a copy.
Aotrun::Ref<Delegate> Delegate::Combine(Delegate* a, Delegate* b)
{
    if (a == nullptr)
        return b;
    if (b == nullptr)
        return a;
    CheckSameType(a, b);
    Entries* first = CallsOf(a);
    Entries* second = CallsOf(b);
    Entries* calls = Entries::New(first->Length() + second->Length());
    for (int32_t i = 0; i < first->Length(); ++i)
        calls->Data()[i] = first->Data()[i];
    for (int32_t i = 0; i < second->Length(); ++i)
        calls->Data()[first->Length() + i] = second->Data()[i];
    // Both lists have at least one call here, so the result is a newly cloned delegate with its
    // own list.
    return FromCalls(a, calls, calls->Length());
}

Aotrun::Ref<Delegate> Delegate::Remove(Delegate* source, Delegate* value)
{
    if (source == nullptr || value == nullptr)
        return source;
    CheckSameType(source, value);
    Entries* calls = CallsOf(source);
    Entries* removed = CallsOf(value);
    const int32_t start = LastOccurrence(calls, removed);
    // Returning source itself, not an equal copy, is what tells RemoveAll that nothing was found.
    if (start < 0)
        return source;
    const int32_t count = calls->Length() - removed->Length();
    // Closes the gap in the private copy, leaving source untouched. Removing B from A B C gives
    // start 1 and count 2, so C moves to index 1. With one call left FromCalls returns that entry
    // itself, and with none it returns null.
    for (int32_t i = start; i < count; ++i)
        calls->Data()[i] = calls->Data()[i + removed->Length()];
    return FromCalls(source, calls, count);
}

Aotrun::Ref<Delegate> Delegate::RemoveAll(Delegate* source, Delegate* value)
{
    Delegate* current = source;
    for (;;)
    {
        Delegate* next = Remove(current, value);
        // Remove hands back the same reference when there is no match, when value is null and when
        // current has become null, so each of these ends the loop. Every other pass shortens the
        // list, so the loop finishes.
        if (next == current)
            return current;
        current = next;
    }
}

bool Delegate::op_Equality(Delegate* a, Delegate* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    // Both are non-null here, and the virtual Equals compares the calls, not just the references.
    return a->Equals(b);
}

bool Delegate::Equals(Aotrun::Ref<Object> otherRef)
{
    Object* other = otherRef.Get();
    if (other == this)
        return true;
    if (other == nullptr || other->GetRtClass() != m_RtClass)
        return false;
    auto that = static_cast<Delegate*>(other);
    const int32_t count = InvocationCount();
    if (count != that->InvocationCount())
        return false;
    // Calls are compared position by position, so A+B does not equal B+A.
    for (int32_t i = 0; i < count; ++i)
        if (!InvocationAt(i)->SameCall(that->InvocationAt(i)))
            return false;
    return true;
}

int32_t Delegate::GetHashCode()
{
    // Equal delegates share their last call's identity and target.
    Delegate* last = InvocationAt(InvocationCount() - 1);
    const auto identity = reinterpret_cast<uintptr_t>(last->m_Identity);
    const auto target = reinterpret_cast<uintptr_t>(last->m_Target.Get());
    // The multiplication binds tighter than the XOR, so only the target is scaled by 31. A null
    // target, as for a static function, contributes 0. The values are addresses, so the hash means
    // nothing outside this run.
    const uintptr_t mixed = (identity >> 4) ^ (target >> 4) * 31;
    return static_cast<int32_t>(static_cast<uint32_t>(mixed ^ (mixed >> 32)));
}

Aotrun::Ref<Reflection::MethodInfo> Delegate::get_Method()
{
    Delegate* last = InvocationAt(InvocationCount() - 1);
    const RtMethod* method = last->m_Method;
    // A delegate made from a member function pointer calls the thunk its
    // method record was registered with: that record is its method.
    if (method == nullptr && last->m_Identity && last->m_Target)
        for (RtClass* klass = last->m_Target->GetRtClass(); klass && !method; klass = klass->parent)
            for (const RtMethod* candidate : klass->methods)
                if (candidate->direct == last->m_Identity)
                {
                    method = candidate;
                    break;
                }
    return static_cast<Reflection::MethodInfo*>(Reflection::MethodBase::FromMethod(method));
}

bool Delegate::Calls(Object* target, const RtMethod* method) const
{
    auto* self = const_cast<Delegate*>(this);
    const Delegate* last = self->InvocationAt(self->InvocationCount() - 1);
    if (last->m_Target.Get() != target || method == nullptr)
        return false;
    // The first test covers delegates bound to this record, the second those made from the
    // function itself. The check on direct keeps a record without a direct thunk from matching by
    // a null pointer.
    return last->m_Method == method || (method->direct && last->m_Identity == method->direct);
}

Aotrun::Ref<Delegate> Delegate::CreateDelegate(Aotrun::Ref<Type> type, Aotrun::Ref<Object> target,
                                               Aotrun::Ref<Reflection::MethodInfo> method)
{
    if (!type)
        Aotrun::RaiseArgumentNull("type");
    if (!method)
        Aotrun::RaiseArgumentNull("method");
    RtClass* klass = type->GetRtClassOfType();
    // The factory is set by DescribeDelegate, so a class registered without it, such as
    // MulticastDelegate itself, is refused here.
    if (!Aotrun::IsSubclassOf(klass, MulticastDelegate::GetClass()) || klass->delegateFactory == nullptr)
        Aotrun::RaiseArgument("Type must derive from Delegate.", "type");
    const RtMethod* invoke = nullptr;
    for (const RtMethod* candidate : klass->methods)
        if (std::strcmp(candidate->name, "Invoke") == 0)
            invoke = candidate;
    const RtMethod* bound = method->Method();
    // Parameters are contravariant and the result covariant for references;
    // value types match exactly.
    auto fits = [](const RtType* from, const RtType* to) {
        if (from->byRef != to->byRef)
            return false;
        if (from->klass == to->klass)
            return true;
        return !from->klass->IsValueType() && !to->klass->IsValueType() && Aotrun::IsSubclassOf(from->klass, to->klass);
    };
    // A type with no Invoke record leaves compatible false, and the short circuit keeps the null
    // pointer from being read.
    bool compatible = invoke && invoke->ParameterCount() == bound->ParameterCount() &&
                      fits(bound->returnType, invoke->returnType);
    // The arguments to fits swap sides compared with the result: the delegate's parameter must
    // convert to the method's. A delegate taking a String can therefore bind a method taking an
    // Object, but not the other way round.
    for (int32_t i = 0; compatible && i < bound->ParameterCount(); ++i)
        compatible = fits(invoke->parameters[static_cast<size_t>(i)], bound->parameters[static_cast<size_t>(i)]);
    // A static method must come without a target, while an instance method needs one of the class
    // that declares it.
    if (bound->IsStatic())
        compatible = compatible && !target;
    else
        compatible = compatible && target && Aotrun::IsInstanceOf(target.Get(), bound->klass);
    if (!compatible)
        Aotrun::RaiseArgument("Cannot bind to the target method because its signature or security transparency is not "
                              "compatible with that of the delegate type.");
    // The factory forwards to FromMethod of the concrete delegate type, which makes its own checks
    // and can still raise the binding error.
    return static_cast<Delegate*>(klass->delegateFactory(klass, target.Get(), bound));
}

Aotrun::Ref<Object> Delegate::DynamicInvoke(Aotrun::ArrayOf<Ref<Object>>* args)
{
    const int32_t given = args ? args->Length() : 0;
    Object* result = nullptr;
    // Works on a copy of the calls, in order; each result overwrites the one before, so the caller
    // gets the last.
    Entries* calls = CallsOf(this);
    for (const Ref<Delegate>& entry : *calls)
    {
        Delegate* call = entry.Get();
        const RtMethod* method = call->m_Method;
        // The extra slot keeps the array non-empty, and so its data pointer usable, when there are
        // no arguments.
        std::vector<void*> pointers(static_cast<size_t>(given) + 1, nullptr);
        // Value-type arguments go by the address of their boxed value.
        for (int32_t i = 0; i < given; ++i)
        {
            Object* argument = args->Data()[i].Get();
            const bool byValue = argument != nullptr && argument->GetRtClass()->IsValueType();
            // A boxed value lies right behind the object header, hence the offset of
            // sizeof(Object). References are passed as they are, and a null argument stays a null
            // pointer.
            pointers[static_cast<size_t>(i)] =
                byValue ? static_cast<void*>(reinterpret_cast<char*>(argument) + sizeof(Object)) : argument;
        }
        if (method != nullptr && method->ParameterCount() != given)
            Aotrun::RaiseArgument("Parameter count mismatch.");
        // An entry bound to a record whose signature differs from the delegate's has no typed
        // thunk, so it goes through the record's invoker. The others use m_BoxedCall, which
        // unpacks the pointers into the delegate's own parameter types and boxes the result.
        if (method != nullptr && call->m_Function == nullptr)
            result = Aotrun::Invoke(method, call->m_Target.Get(), pointers.data());
        else
            result = call->m_BoxedCall(call, pointers.data());
    }
    return result;
}
} // namespace System

namespace Aotrun
{
void RaiseDelegateBinding()
{
    RaiseArgument("Error binding to target method.");
}

Closure* Closure::Allocate(size_t captureSize)
{
    RtClass* klass = GetClass();
    // The captures sit in the same block as the object, from kStorageOffset on: a lambda of 24
    // bytes needs 40. Make copies them in after this returns, so the storage must not be read
    // before then.
    void* memory = AllocateInstance(klass, kStorageOffset + captureSize);
    auto closure = new (memory) Closure;
    FinishInstance(closure, klass);
    return closure;
}
} // namespace Aotrun

// Being abstract and without a delegateFactory, this class only supplies the shared operations;
// concrete delegate types add the typed Invoke.
KELTO_REGISTER_CLASS(System::Delegate, "mscorlib", "System", "Delegate")
{
    c.Abstract().Serializable();
    KELTO_LIBRARY_METHOD(Combine);
    c.Method<&System::Delegate::Remove>("Remove");
    KELTO_LIBRARY_METHOD(RemoveAll);
    KELTO_LIBRARY_METHOD(op_Equality);
    KELTO_LIBRARY_METHOD(GetInvocationList);
    KELTO_LIBRARY_METHOD(DynamicInvoke);
}

KELTO_REGISTER_CLASS(System::MulticastDelegate, "mscorlib", "System", "MulticastDelegate")
{
    c.Abstract().Serializable();
}

KELTO_REGISTER_CLASS(Aotrun::Closure, "mscorlib", "System.Runtime.CompilerServices", "Closure")
{
    c.Sealed();
}
