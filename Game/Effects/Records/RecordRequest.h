#pragma once
// Game.RecordRequest: one exchange of the record queue (RecordLogic): its
// kind and argument, the time left before it counts as timed out, and its
// outcome. Every constructor starts from a 5 s time-out and 3 attempts.
//
// Thread: main thread only.

#include "Platform/Aotrun/Managed.h"
#include "Platform/Aotrun/System/Collections/Hashtable.h"

#include <cstdint>

namespace Game
{
using namespace Aotrun;

class RecordRequest : public System::Object
{
    KELTO_MANAGED_CLASS(RecordRequest, System::Object)

public:
    KELTO_FIELD(public, int32_t, kind);
    KELTO_FIELD(public, Ref<System::Object>, argument);
    KELTO_FIELD(public, float, timeout);
    KELTO_FIELD(public, Ref<System::String>, result);
    // 0 new, 2 in flight, 3 succeeded, 4 timed out, 5 failed.
    KELTO_FIELD(public, int32_t, state);
    KELTO_FIELD(public, Ref<Array<System::Collections::Hashtable>>, records);
    KELTO_FIELD(public, int32_t, retriesLeft);

    KELTO_CONSTANT(public, int32_t, StateNew, 0);
    KELTO_CONSTANT(public, int32_t, StateSent, 2);
    KELTO_CONSTANT(public, int32_t, StateSucceeded, 3);
    KELTO_CONSTANT(public, int32_t, StateTimedOut, 4);
    KELTO_CONSTANT(public, int32_t, StateFailed, 5);

    void ctor();
    KELTO_CTOR(public, (int32_t kind));
    KELTO_CTOR(public, (int32_t kind, Ref<System::Object> argument));
    KELTO_CTOR(public, (int32_t kind, Ref<System::Object> argument, float timeout));
    KELTO_CTOR(public, (int32_t kind, float timeout));
    KELTO_CTOR(public, (int32_t kind, Ref<System::Object> argument, Ref<System::String> result, int32_t state));
    KELTO_CTOR(public, (Ref<RecordRequest> other));
};
} // namespace Game
