#pragma once
// System.Delegate and System.MulticastDelegate, and the template that gives
// delegate types their typed Invoke.
//
// A delegate is one call (a target object and a method) or an invocation
// list of such calls. Two calls are equal when they have the same target
// and the same method; Combine appends lists; Remove takes out the last
// occurrence of the removed delegate's whole list, as the class library
// does, and answers null when nothing is left.
//
// Delegate types derive from Aotrun::DelegateImpl<Self, R(Args...)>:
//
//   class ScoreChanged final : public Aotrun::DelegateImpl<ScoreChanged, void(int32_t)>
//   {
//       KELTO_MANAGED_CLASS(ScoreChanged, System::MulticastDelegate)
//   };
//   KELTO_REGISTER_CLASS(Game::ScoreChanged, "Assembly-CSharp", "Game", "ScoreChanged") {}
//
//   auto a = ScoreChanged::From<&Hud::OnScore>(hud);  // instance method
//   auto b = ScoreChanged::From<&Log::Score>();       // static function
//   auto c = ScoreChanged::FromLambda([=](int32_t s) { ... }); // a closure
//   auto d = ScoreChanged::FromMethod(hud, method);   // a method record
//   handlers = Delegate::Combine(handlers, a);         // +=
//   handlers = Delegate::Remove(handlers, a);          // -=
//   if (handlers) handlers->Invoke(10);
//
// The library's generic delegates are in Action.h, Func.h, Predicate.h and
// Comparison.h. Lambdas must be trivially copyable and destructible; their
// captures live in a collected closure object, so captured managed pointers
// keep their objects alive. Each FromLambda call makes a distinct closure,
// equal only to itself (and copies of it), as a C# lambda's delegate is.

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/Operations.h"

#include <cstring>
#include <type_traits>
#include <utility>

namespace System
{
namespace Reflection
{
class MethodInfo;
}

class Delegate : public Object
{
    KELTO_MANAGED_CLASS(Delegate, Object)

    using Entries = Aotrun::ArrayOf<Aotrun::Ref<Delegate>>;
    // Calls the delegate's single method with boxed-convention arguments.
    using BoxedCall = Object* (*)(Delegate* entry, void** args);

    // The target of the last call (null for static methods and lambdas'
    // closures are their target).
    KELTO_METHOD(public, Aotrun::Ref<Object>, get_Target, ()) { return m_Target; }
    // The method of the last call: the bound method record, or the
    // registered method of the member function it was made from; null for
    // a lambda or an unregistered function.
    KELTO_METHOD(public, Aotrun::Ref<Reflection::MethodInfo>, get_Method, ());
    // A delegate of class type calling method (on target, for an instance
    // method). Raises ArgumentException when type is no delegate type, the
    // method's parameters and result do not match the delegate's, or target
    // does not fit the method.
    KELTO_METHOD(public_static, Aotrun::Ref<Delegate>, CreateDelegate,
                 (Aotrun::Ref<Type> type, Aotrun::Ref<Object> target, Aotrun::Ref<Reflection::MethodInfo> method));
    // The last call is method on target (the event system's Find): the same
    // target reference and the same method, however the delegate was made.
    bool Calls(Object* target, const RtMethod* method) const;
    // The method record of the last call; null when made from a C++
    // function or lambda.
    const RtMethod* Method() const { return m_Method; }

    // Null and empty combine to the other operand. Raises ArgumentException
    // when the two are of different delegate types.
    static Aotrun::Ref<Delegate> Combine(Delegate* a, Delegate* b);
    static Aotrun::Ref<Delegate> Remove(Delegate* source, Delegate* value);
    // Removes every occurrence of value's list.
    static Aotrun::Ref<Delegate> RemoveAll(Delegate* source, Delegate* value);
    static bool op_Equality(Delegate* a, Delegate* b);

    // The single-call delegates in call order (this one alone when single).
    Aotrun::Ref<Entries> GetInvocationList();
    int32_t InvocationCount() const;
    Aotrun::Ref<Delegate> InvocationAt(int32_t index);

    // Calls every entry with args boxed (null: none); returns the last
    // result, boxed. Raises TargetParameterCountException-style
    // ArgumentException when the count does not match.
    Aotrun::Ref<Object> DynamicInvoke(Aotrun::ArrayOf<Aotrun::Ref<Object>>* args);

    bool Equals(Aotrun::Ref<Object> other) override;
    int32_t GetHashCode() override;

    // Same target and method as other (single calls only).
    bool SameCall(const Delegate* other) const;

    KELTO_FIELD(internal, Aotrun::Ref<Object>, m_Target);
    KELTO_FIELD(internal, const RtMethod*, m_Method);
    KELTO_FIELD(internal, void*, m_Function);       // typed thunk R(*)(Object* target, Args...), or null
    KELTO_FIELD(internal, const void*, m_Identity); // the method's identity (the key equal calls share)
    KELTO_FIELD(internal, BoxedCall, m_BoxedCall);
};

class MulticastDelegate : public Delegate
{
    KELTO_MANAGED_CLASS(MulticastDelegate, Delegate)

    // Null: this delegate is its single call.
    KELTO_FIELD(internal, Aotrun::Ref<Entries>, m_InvocationList);
};
} // namespace System

namespace Aotrun
{
// The collected object holding a lambda's captures.
class Closure final : public System::Object
{
    KELTO_MANAGED_CLASS(Closure, System::Object)

    static constexpr size_t kStorageOffset = 16; // after the header, 16-byte aligned
    void* Storage() { return reinterpret_cast<char*>(this) + kStorageOffset; }
    // A closure holding a copy of lambda.
    template<class L>
    static Closure* Make(const L& lambda)
    {
        static_assert(std::is_trivially_copyable_v<L> && std::is_trivially_destructible_v<L>,
                      "delegate lambdas capture trivially copyable values (pointers, numbers, Ref<>)");
        static_assert(alignof(L) <= 16, "over-aligned captures");
        Closure* closure = Allocate(sizeof(L));
        std::memcpy(closure->Storage(), &lambda, sizeof(L));
        return closure;
    }

private:
    static Closure* Allocate(size_t captureSize);
};

// "Delegates must be of the same type." and friends.
[[noreturn]] void RaiseDelegateBinding();

template<class Self, class Signature>
class DelegateImpl;

template<class Self, class R, class... A>
class DelegateImpl<Self, R(A...)> : public System::MulticastDelegate
{
public:
    using Function = R (*)(System::Object*, A...);

    // Calls each entry in order and returns the last result. An exception
    // stops the chain and leaves Invoke.
    R Invoke(A... args)
    {
        if (m_InvocationList == nullptr)
            return InvokeSingle(this, args...);
        const int32_t count = m_InvocationList->Length();
        for (int32_t i = 0; i + 1 < count; ++i)
            InvokeSingle(m_InvocationList->Data()[i].Get(), args...);
        return InvokeSingle(m_InvocationList->Data()[count - 1].Get(), args...);
    }

    // A delegate of the member or static function F; target is ignored for
    // static functions and must not be null for members (ArgumentException).
    template<auto F>
    static Aotrun::Ref<Self> From(typename FunctionTraits<decltype(F)>::Class* target)
    {
        using Traits = FunctionTraits<decltype(F)>;
        static_assert(!Traits::kStatic, "static functions take no target: From<&F>()");
        if (target == nullptr)
            RaiseArgument("Delegate to an instance method cannot have null 'this'.");
        return Make(ToObject(target), nullptr, reinterpret_cast<void*>(&DirectThunk<F, R(A...)>::Call),
                    IdentityOf<F>());
    }
    template<auto F>
    static Aotrun::Ref<Self> From()
    {
        static_assert(FunctionTraits<decltype(F)>::kStatic, "member functions need a target: From<&C::F>(target)");
        return Make(nullptr, nullptr, reinterpret_cast<void*>(&DirectThunk<F, R(A...)>::Call), IdentityOf<F>());
    }

    // A delegate of a registered method; static methods ignore target.
    // Raises ArgumentException when the method cannot take the delegate's
    // arguments or an instance method has no target.
    static Aotrun::Ref<Self> FromMethod(System::Object* target, const RtMethod* method)
    {
        if (method == nullptr)
            RaiseArgumentNull("method");
        if (method->ParameterCount() != static_cast<int32_t>(sizeof...(A)) || method->invoker == nullptr ||
            (!method->IsStatic() && target == nullptr))
            RaiseDelegateBinding();
        void* function = method->signatureKey == &SignatureKey<R(A...)>::kKey ? method->direct : nullptr;
        return Make(method->IsStatic() ? nullptr : target, method, function,
                    method->direct ? static_cast<const void*>(method->direct) : static_cast<const void*>(method));
    }

    // A delegate running lambda (see the header comment).
    template<class L>
    static Aotrun::Ref<Self> FromLambda(const L& lambda)
    {
        return Make(Closure::Make(lambda), nullptr, reinterpret_cast<void*>(&LambdaThunk<L>),
                    reinterpret_cast<const void*>(&LambdaThunk<L>));
    }

private:
    template<auto F>
    static const void* IdentityOf()
    {
        // The thunk the class registration makes for F: a delegate of F and
        // one of F's method record are the same call.
        return reinterpret_cast<const void*>(&DirectThunk<F, typename FunctionTraits<decltype(F)>::Signature>::Call);
    }

    template<class L>
    static R LambdaThunk(System::Object* closure, A... args)
    {
        return (*static_cast<L*>(static_cast<Closure*>(closure)->Storage()))(std::forward<A>(args)...);
    }

    static Self* Make(System::Object* target, const RtMethod* method, void* function, const void* identity)
    {
        Self* self = static_cast<Self*>(CreateInstance(Self::GetClass()));
        self->m_Target = target;
        self->m_Method = method;
        self->m_Function = function;
        self->m_Identity = identity;
        self->m_BoxedCall = &BoxedInvoke;
        return self;
    }

    static R InvokeSingle(System::Delegate* entry, A... args)
    {
        if (entry->m_Function)
            return reinterpret_cast<Function>(entry->m_Function)(entry->m_Target.Get(), args...);
        void* pointers[sizeof...(A) + 1] = {ArgumentPointer(args)..., nullptr};
        System::Object* result = Aotrun::Invoke(entry->m_Method, entry->m_Target.Get(), pointers);
        if constexpr (!std::is_void_v<R>)
            return ResultFrom<R>(result);
        else
            (void)result;
    }

    template<size_t... I>
    static System::Object* BoxedInvokeWith(System::Delegate* entry, void** args, std::index_sequence<I...>)
    {
        if constexpr (std::is_void_v<R>)
        {
            InvokeSingle(entry, ArgumentFrom<A>(args[I])...);
            return nullptr;
        }
        else
            return BoxResult<R>(InvokeSingle(entry, ArgumentFrom<A>(args[I])...));
    }
    static System::Object* BoxedInvoke(System::Delegate* entry, void** args)
    {
        return BoxedInvokeWith(entry, args, std::index_sequence_for<A...>{});
    }
};

// Describes the Invoke method of a delegate type and lets
// Delegate.CreateDelegate make it; call from RtDescribe.
template<class Self>
void DescribeDelegate(ClassBuilder<Self>& c)
{
    c.Sealed();
    c.template Method<&Self::Invoke>("Invoke");
    c.Class()->delegateFactory = [](RtClass*, System::Object* target, const RtMethod* method) -> System::Object* {
        return Self::FromMethod(target, method);
    };
}
} // namespace Aotrun
