#pragma once
// Invoke's body, inline for the runtime's own boundary (aotrun_runtime_invoke)
// as well as Invoke. Only the runtime's own files include this.

#include "Platform/Aotrun/Aotrun_Local.h"
#include "Platform/Aotrun/Object.h"

namespace Aotrun
{
// call() inside a script frame of its own (for stack traces). The parent is
// kept apart from the frame, whose address escapes, so that it stays in a
// register across the call instead of being stored and loaded again.
template<class F>
inline auto InFrame(const RtMethod* method, F&& call)
{
    FrameRecord* const parent = t_TopFrame;
    FrameRecord frame{method, nullptr, nullptr, parent};
    t_TopFrame = &frame;
    struct PopFrame
    {
        FrameRecord* parent;
        ~PopFrame() { t_TopFrame = parent; }
    } pop{parent};
    return call();
}

inline System::Object* CallInFrame(const RtMethod* method, System::Object* self, void** args)
{
    return InFrame(method, [&] { return method->invoker(method, self, args); });
}

// Invoke's checks (the method, the target: a static method's class is
// initialised and self cleared, the arguments), then the call. Out of line,
// so that the plain call keeps nothing for them.
[[gnu::cold, gnu::noinline]] System::Object* CheckAndCall(const RtMethod* method, System::Object* self, void** args);

inline System::Object* InvokeInline(const RtMethod* method, System::Object* self, void** args)
{
    // An instance method called on an object of exactly its class passes
    // every check of CheckAndCall once it takes no parameters. A void one
    // (behaviours' messages) goes straight to its C++ function; one with a
    // result goes through its invoker, which boxes it.
    if (__builtin_expect(method != nullptr && self != nullptr && self->GetRtClass() == method->klass, 1))
    {
        if (void (*entry)(System::Object*) = method->plainEntry)
        {
            InFrame(method, [&] { entry(self); });
            return nullptr;
        }
        if (!method->IsStatic() && method->invoker != nullptr && method->parameters.empty())
            return CallInFrame(method, self, args);
    }
    return CheckAndCall(method, self, args);
}
} // namespace Aotrun
