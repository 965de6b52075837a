#pragma once
// Internal calls from the managed side: a managed method implemented by a
// native function that the engine registered under the method's managed name
// ("KeltoEngine.Transform::get_position"). A call site resolves its function
// once, by full signature, and keeps it:
//
//   Vector3 Transform::get_position()
//   {
//       using Fn = void (*)(Transform*, Vector3*);
//       KELTO_ICALL(Fn, "KeltoEngine.Transform::INTERNAL_get_position(KeltoEngine.Vector3&)")(this, &result);
//   }
//
// A name registered under neither the full signature nor the text before "("
// raises MissingMethodException at the call.

#include <atomic>

namespace Aotrun
{
// The registered function for signature, or a raise of MissingMethodException.
const void* ResolveInternalCallOrRaise(const char* signature);
} // namespace Aotrun

#define KELTO_ICALL(FunctionType, signature)                                             \
    ([]() {                                                                            \
        using Function = FunctionType;                                                 \
        static std::atomic<Function> s_Function{nullptr};                              \
        Function function = s_Function.load(std::memory_order_relaxed);                \
        if (function == nullptr)                                                       \
        {                                                                              \
            function = reinterpret_cast<Function>(                                     \
                const_cast<void*>(::Aotrun::ResolveInternalCallOrRaise(signature)));   \
            s_Function.store(function, std::memory_order_relaxed);                     \
        }                                                                              \
        return function;                                                               \
    }())
