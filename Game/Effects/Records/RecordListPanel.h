#pragma once
// Game.RecordListPanel: a developer's panel for trying the record service
// by hand. Its GUI pass draws twelve buttons; a press while no reply is
// awaited chooses an action, which the next Update sends (one request of
// the service, with the id of the last registration reply and fixed test
// texts). A later Update collects the reply once the service reports done
// or failed; a service that never answers leaves the panel busy, and
// presses while busy are ignored. Debug builds log the replies' records.
//
// Thread: main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace Game
{
using namespace Aotrun;

class AdEventController;

class RecordListPanel : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(RecordListPanel, KeltoEngine::ScriptBehaviour)

public:
    KELTO_FIELD(public, bool, busy);
    KELTO_FIELD(public, Ref<System::String>, playerId);
    KELTO_FIELD(public, Ref<System::String>, lastResponse);
    KELTO_FIELD(public, Ref<AdEventController>, service);
    KELTO_FIELD(public, int32_t, requestedAction);
    KELTO_FIELD(public, int32_t, lastAction);

    KELTO_CONSTANT(public, int32_t, NoAction, -1);
    KELTO_CONSTANT(public, int32_t, ActionCount, 12);

    void ctor();

    KELTO_METHOD(public_virtual, void, LogRecords, ());
    KELTO_METHOD(public_virtual, void, PerformRequestedAction, ());
    KELTO_METHOD(public_virtual, void, OnActionFinished, ());
    KELTO_METHOD(public_virtual, void, Update, ());
    KELTO_METHOD(public_virtual, void, OnGUI, ());
};
} // namespace Game
