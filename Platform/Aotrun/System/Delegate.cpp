// Delegate combination, removal, equality and dynamic invocation.
#include "Platform/Aotrun/System/Delegate.h"

#include <new>
#include <vector>

namespace System
{
namespace
{
using Aotrun::Ref;

// The single calls of a delegate, in order.
std::vector<Delegate*> CallsOf(Delegate* target)
{
    std::vector<Delegate*> calls;
    const int32_t count = target->InvocationCount();
    calls.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        calls.push_back(target->InvocationAt(i));
    return calls;
}

MulticastDelegate::Entries* ListOf(Delegate* target)
{
    if (!Aotrun::IsInstanceOf(target, MulticastDelegate::GetClass()))
        return nullptr;
    return static_cast<MulticastDelegate*>(target)->m_InvocationList;
}

// A delegate of type like calling calls (null when none, the call itself
// when one).
Delegate* FromCalls(Delegate* like, const std::vector<Delegate*>& calls)
{
    if (calls.empty())
        return nullptr;
    if (calls.size() == 1)
        return calls[0];
    // The combined delegate looks like its last call (Target, Method), as in
    // the class library.
    auto* combined = static_cast<Delegate*>(calls.back()->MemberwiseClone());
    if (combined->GetRtClass() != like->GetRtClass())
        Aotrun::RaiseDelegateBinding();
    auto* entries = Delegate::Entries::New(static_cast<int32_t>(calls.size()));
    for (size_t i = 0; i < calls.size(); ++i)
        entries->Data()[i] = calls[i];
    static_cast<MulticastDelegate*>(combined)->m_InvocationList = entries;
    return combined;
}

void CheckSameType(Delegate* a, Delegate* b)
{
    if (a->GetRtClass() != b->GetRtClass())
        Aotrun::RaiseArgument("Delegates must be of the same type.");
}

// Start of the last occurrence of part in whole, or -1.
int32_t LastOccurrence(const std::vector<Delegate*>& whole, const std::vector<Delegate*>& part)
{
    for (int32_t start = static_cast<int32_t>(whole.size()) - static_cast<int32_t>(part.size()); start >= 0; --start)
    {
        bool match = true;
        for (size_t i = 0; i < part.size() && match; ++i)
            match = whole[static_cast<size_t>(start) + i]->SameCall(part[i]);
        if (match)
            return start;
    }
    return -1;
}
} // namespace

int32_t Delegate::InvocationCount() const
{
    auto* self = const_cast<Delegate*>(this);
    MulticastDelegate::Entries* list = ListOf(self);
    return list ? list->Length() : 1;
}

Delegate* Delegate::InvocationAt(int32_t index)
{
    MulticastDelegate::Entries* list = ListOf(this);
    if (list == nullptr)
    {
        if (index != 0)
            Aotrun::RaiseIndexOutOfRange();
        return this;
    }
    return list->At(index).Get();
}

Delegate::Entries* Delegate::GetInvocationList()
{
    const std::vector<Delegate*> calls = CallsOf(this);
    Entries* entries = Entries::New(static_cast<int32_t>(calls.size()));
    for (size_t i = 0; i < calls.size(); ++i)
        entries->Data()[i] = calls[i];
    return entries;
}

bool Delegate::SameCall(const Delegate* other) const
{
    return other != nullptr && m_RtClass == other->m_RtClass && m_Target.Get() == other->m_Target.Get() &&
           m_Identity == other->m_Identity;
}

Delegate* Delegate::Combine(Delegate* a, Delegate* b)
{
    if (a == nullptr)
        return b;
    if (b == nullptr)
        return a;
    CheckSameType(a, b);
    std::vector<Delegate*> calls = CallsOf(a);
    const std::vector<Delegate*> more = CallsOf(b);
    calls.insert(calls.end(), more.begin(), more.end());
    return FromCalls(a, calls);
}

Delegate* Delegate::Remove(Delegate* source, Delegate* value)
{
    if (source == nullptr || value == nullptr)
        return source;
    CheckSameType(source, value);
    std::vector<Delegate*> calls = CallsOf(source);
    const std::vector<Delegate*> removed = CallsOf(value);
    const int32_t start = LastOccurrence(calls, removed);
    if (start < 0)
        return source;
    calls.erase(calls.begin() + start, calls.begin() + start + static_cast<int32_t>(removed.size()));
    return FromCalls(source, calls);
}

Delegate* Delegate::RemoveAll(Delegate* source, Delegate* value)
{
    Delegate* current = source;
    for (;;)
    {
        Delegate* next = Remove(current, value);
        if (next == current)
            return current;
        current = next;
    }
}

bool Delegate::op_Equality(Delegate* a, Delegate* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return a->Equals(b);
}

bool Delegate::Equals(Object* other)
{
    if (other == this)
        return true;
    if (other == nullptr || other->GetRtClass() != m_RtClass)
        return false;
    const std::vector<Delegate*> mine = CallsOf(this);
    const std::vector<Delegate*> theirs = CallsOf(static_cast<Delegate*>(other));
    if (mine.size() != theirs.size())
        return false;
    for (size_t i = 0; i < mine.size(); ++i)
        if (!mine[i]->SameCall(theirs[i]))
            return false;
    return true;
}

int32_t Delegate::GetHashCode()
{
    // Equal delegates share their last call's identity and target.
    Delegate* last = InvocationAt(InvocationCount() - 1);
    const auto identity = reinterpret_cast<uintptr_t>(last->m_Identity);
    const auto target = reinterpret_cast<uintptr_t>(last->m_Target.Get());
    const uintptr_t mixed = (identity >> 4) ^ (target >> 4) * 31;
    return static_cast<int32_t>(static_cast<uint32_t>(mixed ^ (mixed >> 32)));
}

Object* Delegate::DynamicInvoke(Aotrun::ArrayOf<Ref<Object>>* args)
{
    const int32_t given = args ? args->Length() : 0;
    Object* result = nullptr;
    for (Delegate* call : CallsOf(this))
    {
        const RtMethod* method = call->m_Method;
        std::vector<void*> pointers(static_cast<size_t>(given) + 1, nullptr);
        // Value-type arguments go by the address of their boxed value.
        for (int32_t i = 0; i < given; ++i)
        {
            Object* argument = args->Data()[i].Get();
            const bool byValue = argument != nullptr && argument->GetRtClass()->IsValueType();
            pointers[static_cast<size_t>(i)] =
                byValue ? static_cast<void*>(reinterpret_cast<char*>(argument) + sizeof(Object)) : argument;
        }
        if (method != nullptr && method->ParameterCount() != given)
            Aotrun::RaiseArgument("Parameter count mismatch.");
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
    void* memory = AllocateInstance(klass, kStorageOffset + captureSize);
    auto* closure = new (memory) Closure;
    FinishInstance(closure, klass);
    return closure;
}
} // namespace Aotrun

KELTO_REGISTER_CLASS(System::Delegate, "mscorlib", "System", "Delegate")
{
    c.Abstract().Serializable();
    c.Field("m_target", &System::Delegate::m_Target, kRtFieldPrivate);
    KELTO_METHOD(get_Target);
    KELTO_METHOD(Combine);
    c.Method<&System::Delegate::Remove>("Remove");
    KELTO_METHOD(RemoveAll);
    KELTO_METHOD(op_Equality);
    KELTO_METHOD(GetInvocationList);
    KELTO_METHOD(DynamicInvoke);
}

KELTO_REGISTER_CLASS(System::MulticastDelegate, "mscorlib", "System", "MulticastDelegate")
{
    c.Abstract().Serializable();
    c.Field("delegates", &System::MulticastDelegate::m_InvocationList, kRtFieldPrivate);
}

KELTO_REGISTER_CLASS(Aotrun::Closure, "mscorlib", "System.Runtime.CompilerServices", "Closure")
{
    c.Sealed();
}
