#pragma once
// Invoke's body, inline for the runtime's own boundary (aotrun_runtime_invoke)
// as well as Invoke. Only the runtime's own files include this.

#include "Platform/Aotrun/Aotrun_Local.h"
#include "Platform/Aotrun/Object.h"

namespace Aotrun
{
// The call itself, inside a script frame of its own (for stack traces).
inline System::Object* CallInFrame(const RtMethod* method, System::Object* self, void** args)
{
    FrameRecord frame{method, nullptr, nullptr, t_TopFrame};
    t_TopFrame = &frame;
    struct PopFrame
    {
        FrameRecord* parent;
        ~PopFrame() { t_TopFrame = parent; }
    } pop{frame.parent};
    return method->invoker(method, self, args);
}

// Invoke's checks (the method, the target: a static method's class is
// initialised and self cleared, the arguments), then the call. Out of line,
// so that the plain call keeps nothing for them.
[[gnu::cold, gnu::noinline]] System::Object* CheckAndCall(const RtMethod* method, System::Object* self, void** args);

inline System::Object* InvokeInline(const RtMethod* method, System::Object* self, void** args)
{
    // The plain call (an instance method without parameters on an object of
    // exactly its class, as behaviours' messages are) passes every check of
    // CheckAndCall by these compares; anything else takes the checks.
    const bool plain = method != nullptr && self != nullptr && self->GetRtClass() == method->klass &&
                       !method->IsStatic() && method->invoker != nullptr && method->parameters.empty();
    if (__builtin_expect(!plain, 0))
        return CheckAndCall(method, self, args);
    return CallInFrame(method, self, args);
}
} // namespace Aotrun
