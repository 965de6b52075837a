#pragma once
// Safe raising of the kit's events: the handlers are called one by one, so
// that one failing handler does not keep the others from hearing the event.
// A handler whose target is an engine object that no longer exists is
// skipped with an error; a handler that raises is logged and the next one
// runs.
//
// Thread: main thread only.

#include "Platform/Aotrun/Managed.h"

namespace Game
{
using namespace Aotrun;

// Whether entry's target is a destroyed engine object (logged with
// eventName when it is).
bool SkipDeadHandler(const Aotrun::Ref<System::Delegate>& entry, const char* eventName);
// Logs what a handler raised.
void LogHandlerFailure(System::Exception* failure);

template<class D, class... A>
void RaiseSafely(const Aotrun::Event<D>& event, const char* eventName, A... args)
{
    Aotrun::Ref<D> handlers = event.Get();
    if (!handlers)
        return;
    // The list as it is now: handlers added or removed by a handler take
    // effect at the next raising, as for any event.
    Aotrun::Ref<Aotrun::ArrayOf<Aotrun::Ref<System::Delegate>>> entries = handlers->GetInvocationList();
    for (int32_t i = 0; i < entries->Length(); ++i)
    {
        Aotrun::Ref<System::Delegate> entry = entries[i];
        if (SkipDeadHandler(entry, eventName))
            continue;
        if (System::Exception* failure = Aotrun::Guard([&] { static_cast<D*>(entry.Get())->Invoke(args...); }))
            LogHandlerFailure(failure);
    }
}
} // namespace Game
