#pragma once
// Game.RecordLogic: the record screen's queue to the record service. It
// sends one request at a time, in queue order, and moves each finished
// request (a copy carrying its final state) to finishedRequests: state 3
// when the service answered, 5 when the download failed, 4 when the
// request's time-out of scaled game time ran out first. While playerId is
// the empty text every request but registration (kind 0) is dropped
// unsent. The field readers turn a record table's texts into values with
// their defaults and range rules. The component removes its own object at
// start unless the language index is 4.
//
// Thread: main thread only.

#include "Game/Effects/Records/RecordRequest.h"

#include "ScriptingApi/Core/ScriptBehaviour.h"

#include "Platform/Aotrun/Managed.h"
#include "Platform/Aotrun/System/Collections/Hashtable.h"

#include <cstdint>

namespace Game
{
using namespace Aotrun;

class AdEventController;

class RecordLogic : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(RecordLogic, KeltoEngine::ScriptBehaviour)

public:
    using Table = System::Collections::Hashtable;
    using Requests = System::Collections::Generic::List<RecordRequest>;

    KELTO_FIELD(public, Ref<Requests>, pendingRequests);
    KELTO_FIELD(public, Ref<Requests>, finishedRequests);
    KELTO_FIELD(public, bool, busy);
    KELTO_FIELD(public, Ref<System::String>, playerId);
    KELTO_FIELD(public, Ref<System::String>, lastResponse);
    KELTO_FIELD(public, Ref<AdEventController>, service);

    KELTO_CONSTANT(public, int32_t, NoKind, -1);
    KELTO_CONSTANT(public, int32_t, Register, 0);
    KELTO_CONSTANT(public, int32_t, SendProfile, 1);
    KELTO_CONSTANT(public, int32_t, FetchOwnRecord, 2);
    KELTO_CONSTANT(public, int32_t, ClaimBonus, 3);
    KELTO_CONSTANT(public, int32_t, FetchRewards, 4);
    KELTO_CONSTANT(public, int32_t, SendReport, 5);
    KELTO_CONSTANT(public, int32_t, FetchRanking, 6);
    KELTO_CONSTANT(public, int32_t, ConfirmRewards, 7);
    KELTO_CONSTANT(public, int32_t, SendValue, 8);
    KELTO_CONSTANT(public, int32_t, ResetRecord, 9);
    KELTO_CONSTANT(public, int32_t, DeleteRecord, 10);
    KELTO_CONSTANT(public, int32_t, CheckNotice, 11);
    KELTO_CONSTANT(public, int32_t, CheckRewards, 12);

    void ctor();

    KELTO_METHOD(public_virtual, void, Start, ());
    KELTO_METHOD(public_virtual, void, QueueRegistration, ());
    KELTO_METHOD(public_virtual, void, SetPlayerId, (Ref<System::String> id));
    // Queues the request object itself.
    KELTO_METHOD(public_virtual, void, Enqueue, (Ref<RecordRequest> request));
    KELTO_METHOD(public_virtual, int32_t, GetPendingCount, ());
    // Resets request in place (empty result, state 0, a 5 s time-out, one
    // attempt fewer) and queues a copy while attempts are left.
    KELTO_METHOD(public_virtual, void, Retry, (Ref<RecordRequest> request));
    // The reply's list elements as record tables, in order; elements that
    // are no object are skipped. None without a service or a list reply.
    KELTO_METHOD(public_virtual, Ref<Array<Table>>, GetRecords, ());
    KELTO_METHOD(public_virtual, Ref<System::String>, GetField1, (Ref<Table> table));
    KELTO_METHOD(public_virtual, Ref<System::String>, GetField2, (Ref<Table> table));
    KELTO_METHOD(public_virtual, int32_t, GetField3, (Ref<Table> table));
    KELTO_METHOD(public_virtual, Ref<System::String>, GetField4, (Ref<Table> table));
    KELTO_METHOD(public_virtual, int32_t, GetField5, (Ref<Table> table));
    KELTO_METHOD(public_virtual, int32_t, GetField6, (Ref<Table> table));
    KELTO_METHOD(public_virtual, Ref<System::String>, GetField7, (Ref<Table> table));
    KELTO_METHOD(public_virtual, int32_t, GetField8, (Ref<Table> table));
    KELTO_METHOD(public_virtual, int32_t, GetField9, (Ref<Table> table));
    KELTO_METHOD(public_virtual, int32_t, GetField10, (Ref<Table> table));
    KELTO_METHOD(public_virtual, int32_t, GetField11, (Ref<Table> table));
    KELTO_METHOD(public_virtual, Ref<System::String>, GetField12, (Ref<Table> table));
    KELTO_METHOD(public_virtual, int32_t, GetField13, (Ref<Table> table));
    KELTO_METHOD(public_virtual, int32_t, GetField14, (Ref<Table> table));
    KELTO_METHOD(public_virtual, void, Dispatch, (int32_t kind, Ref<System::Object> argument));
    KELTO_METHOD(public_virtual, Ref<System::String>, HandleResponse, (int32_t kind, Ref<RecordRequest> request));
    KELTO_METHOD(public_virtual, void, Update, ());

private:
    bool HasService();
    // The text as a decimal int32 (blanks and a sign allowed), 0 when it
    // does not parse.
    static int32_t ParseWhole(Ref<System::String> text);
};
} // namespace Game
