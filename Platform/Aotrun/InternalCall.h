#pragma once
// Internal calls from the managed side: a managed method implemented by a
// native function that the engine registered under the method's managed name
// ("KeltoEngine.Transform::get_position") together with its C++ signature
// (Aotrun::AddInternalCall). A call site resolves its function once, by full
// signature, compares the registered C++ signature with its own and keeps it:
//
//   Vector3 Transform::get_position()
//   {
//       using Fn = void (*)(System::Object*, Vector3*);
//       Vector3 result;
//       KELTO_ICALL(Fn, "KeltoEngine.Transform::INTERNAL_get_position(KeltoEngine.Vector3&)")(this, &result);
//       return result;
//   }
//
// Managed references cross as the engine's raw types (System::Object*,
// System::String*...), values by value or by address. A name registered
// under neither the full signature nor the text before "(" raises
// MissingMethodException at the call; so does a registration whose C++
// signature differs from the call site's (the message names both).

#include <atomic>
#include <string>

namespace Aotrun
{
// One address per C++ function type: equal types, equal keys.
template<class F>
struct CallSignatureKey
{
    static inline const char kKey = 0;
};

// The C++ spelling of type T ("void (*)(int)"), for messages.
template<class T>
std::string TypeSpelling()
{
    const std::string pretty = __PRETTY_FUNCTION__; // "... [with T = void (*)(int); ...]"
    const size_t start = pretty.find("T = ");
    if (start == std::string::npos)
        return pretty;
    const size_t end = pretty.find_first_of(";]", start);
    return pretty.substr(start + 4, end == std::string::npos ? std::string::npos : end - start - 4);
}

template<class T>
const char* TypeText()
{
    static const std::string s_Text = TypeSpelling<T>();
    return s_Text.c_str();
}

// The registered function for signature, or a raise of MissingMethodException
// (unregistered, or registered with another C++ signature than key names).
const void* ResolveInternalCallOrRaise(const char* signature, const void* key, const char* typeText);

void RegisterInternalCall(const char* name, const void* function, const void* key, const char* typeText);

// Registers function under name ("Namespace.Class::method"); a later
// registration of the same name replaces the earlier one.
template<class R, class... A>
void AddInternalCall(const char* name, R (*function)(A...))
{
    using Function = R (*)(A...);
    RegisterInternalCall(name, reinterpret_cast<const void*>(function), &CallSignatureKey<Function>::kKey,
                         TypeText<Function>());
}
} // namespace Aotrun

#define KELTO_ICALL(FunctionType, signature)                                             \
    ([]() {                                                                            \
        using Function = FunctionType;                                                 \
        static std::atomic<Function> s_Function{nullptr};                              \
        Function function = s_Function.load(std::memory_order_relaxed);                \
        if (function == nullptr)                                                       \
        {                                                                              \
            function = reinterpret_cast<Function>(const_cast<void*>(::Aotrun::ResolveInternalCallOrRaise( \
                signature, &::Aotrun::CallSignatureKey<Function>::kKey, ::Aotrun::TypeText<Function>()))); \
            s_Function.store(function, std::memory_order_relaxed);                     \
        }                                                                              \
        return function;                                                               \
    }())
