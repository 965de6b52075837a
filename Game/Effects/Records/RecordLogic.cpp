/*
 * Runs a first-in, first-out queue of service requests and converts reply fields into checked
 * values. Update sends the head of the queue through Dispatch, then polls the service in that and
 * later frames until an answer, a failure or the time-out settles it. HandleResponse stores the
 * answer, and a copy of the request goes to the finished list before the head is removed. The
 * service tracks one download, so busy must stay set until the head is settled. Without a service
 * the queue can grow but nothing is sent.
 */
#include "Game/Effects/Records/RecordLogic.h"

#include "Game/Core/DevelopmentLog.h"
#include "Game/Effects/Records/AdEventController.h"
#include "Game/State/GameState.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Time.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/Collections/ArrayList.h"
#include "Platform/Aotrun/System/Int32.h"

namespace Game
{
using System::String;
using Table = System::Collections::Hashtable;

namespace
{
constexpr float kRetryTimeout = 5.0f;
constexpr int32_t kUnlisted = 99999999;

// A null argument stays null here and ends up as an empty query value in EncodeValue.
Ref<String> ArgumentText(Ref<System::Object> argument) { return argument ? argument->ToString() : nullptr; }
} // namespace

void RecordLogic::ctor()
{
    pendingRequests = New<Requests>();
    finishedRequests = New<Requests>();
    // The empty id stands for "not registered" and makes Update drop other kinds of request.
    playerId = ""_s;
    lastResponse = ""_s;
}

void RecordLogic::Start()
{
    if (GameState::Statics().languageIndex != AdEventController::RecordEdition)
    {
        Destroy(get_gameObject());
        // Leaves service null, so an Update that still runs on this object does nothing.
        return;
    }
    Ref<GameState> state = GameState::Statics().instance;
    // The service is picked up only here; if the game state has none at this moment, the field
    // keeps the value it had.
    if (state)
        service = state->recordService;
    if (!service)
        LogInDevelopment("RecordLogic: no record service"_s);
}

bool RecordLogic::HasService() { return bool(service); }

void RecordLogic::QueueRegistration() { Enqueue(New<RecordRequest>(Register)); }
void RecordLogic::SetPlayerId(Ref<String> id) { playerId = id; }

void RecordLogic::Enqueue(Ref<RecordRequest> request)
{
    LogInDevelopment("RecordLogic: queued kind "_s + request->kind);
    // The caller's own object is queued, so its state, result and timeout change under the caller
    // as Update works on it.
    pendingRequests->Add(request);
}

int32_t RecordLogic::GetPendingCount() { return pendingRequests->get_Count(); }

void RecordLogic::Retry(Ref<RecordRequest> request)
{
    request->result = ""_s;
    request->state = RecordRequest::StateNew;
    request->timeout = kRetryTimeout;
    // Counted down before the test: 3 becomes 2 and a copy is queued, while 1 becomes 0 and
    // nothing is queued, though the request has been reset all the same.
    request->retriesLeft = request->retriesLeft - 1;
    if (request->retriesLeft > 0)
        Enqueue(New<RecordRequest>(request));
}

// Two passes, because the array's size is fixed when it is created. For a list of table, text,
// table the first pass counts 2 and the second fills indexes 0 and 1.
Ref<Array<Table>> RecordLogic::GetRecords()
{
    if (!HasService())
        return nullptr;
    Ref<System::Collections::ArrayList> list = service->DecodeRecords();
    if (!list)
        return nullptr;
    int32_t tables = 0;
    for (int32_t i = 0; i < list->get_Count(); ++i)
        tables += Is<Table>(list->get_Item(i)) ? 1 : 0;
    Ref<Array<Table>> result = Array<Table>::New(tables);
    int32_t next = 0;
    for (int32_t i = 0; i < list->get_Count(); ++i)
    {
        Ref<Table> table = As<Table>(list->get_Item(i));
        // The index advances only for tables, so the result has no gaps and no null elements.
        if (table)
            result[next++] = table;
        else
            LogInDevelopment("RecordLogic: skipped a reply element that is no record"_s);
    }
    return result;
}

// A result of 0 may mean the number 0, a null text or one that does not parse, such as "12x";
// callers cannot tell these apart.
int32_t RecordLogic::ParseWhole(Ref<String> text)
{
    int32_t value = 0;
    return text && System::Int32::TryParse(text, value) ? value : 0;
}

namespace
{
int32_t AtLeastZero(int32_t value) { return value < 0 ? 0 : value; }
// Folds every negative number into -1, so -7 reads as -1 while 0 stays a real value.
int32_t OrNone(int32_t value) { return value < 0 ? -1 : value; }
} // namespace

// The pasted number names both this method and the service getter it calls, which keeps the two
// numberings in step.
#define KELTO_RECORD_TEXT_READER(N)                                                                                    \
    Ref<String> RecordLogic::GetField##N(Ref<Table> table)                                                             \
    {                                                                                                                  \
        if (!HasService() || !table)                                                                                   \
            return ""_s;                                                                                               \
        return service->GetField##N(table);                                                                            \
    }
// DEFAULT is returned only without a service or a table. A missing or unparsable field is parsed
// as 0 and passes through RULE instead.
#define KELTO_RECORD_WHOLE_READER(N, DEFAULT, RULE)                                                                    \
    int32_t RecordLogic::GetField##N(Ref<Table> table)                                                                 \
    {                                                                                                                  \
        if (!HasService() || !table)                                                                                   \
            return DEFAULT;                                                                                            \
        return RULE(ParseWhole(service->GetField##N(table)));                                                          \
    }

// Examples of the rules: GetField10 gives 99999999 for a null table but 0 for the text "-3", and
// GetField13 gives -1 for both.
KELTO_RECORD_TEXT_READER(1)
KELTO_RECORD_TEXT_READER(2)
KELTO_RECORD_TEXT_READER(4)
KELTO_RECORD_TEXT_READER(7)
KELTO_RECORD_TEXT_READER(12)
KELTO_RECORD_WHOLE_READER(5, 0, AtLeastZero)
KELTO_RECORD_WHOLE_READER(6, 0, AtLeastZero)
KELTO_RECORD_WHOLE_READER(8, 0, AtLeastZero)
KELTO_RECORD_WHOLE_READER(9, 0, AtLeastZero)
KELTO_RECORD_WHOLE_READER(10, kUnlisted, AtLeastZero)
KELTO_RECORD_WHOLE_READER(11, kUnlisted, AtLeastZero)
KELTO_RECORD_WHOLE_READER(13, -1, OrNone)
KELTO_RECORD_WHOLE_READER(14, -1, OrNone)

int32_t RecordLogic::GetField3(Ref<Table> table)
{
    if (!HasService() || !table)
        return 0;
    const int32_t badge = ParseWhole(service->GetField3(table));
    // A badge out of range falls back to 0 and is not clamped to the nearest end, so 12 gives 0,
    // not 9.
    return badge < 0 || badge > 9 ? 0 : badge;
}

void RecordLogic::Dispatch(int32_t kind, Ref<System::Object> argument)
{
    if (!HasService())
        return;
    LogInDevelopment("RecordLogic: sending kind "_s + kind + " with "_s + argument);
    Ref<String> value = ArgumentText(argument);
    switch (kind)
    {
    case Register: service->Request1(); break;
    // The one argument fills both the badge and the icon parameter.
    case SendProfile: service->Request3(playerId, value, value); break;
    case FetchOwnRecord: service->Request4(playerId); break;
    case ClaimBonus: service->Request5(playerId, value); break;
    case FetchRewards: service->Request6(playerId); break;
    case SendReport: service->Request7(playerId, value); break;
    case FetchRanking: service->Request8(); break;
    case ConfirmRewards: service->Request9(playerId, value); break;
    case SendValue: service->Request10(playerId, value); break;
    case ResetRecord: service->Request11(playerId); break;
    case DeleteRecord: service->Request12(playerId); break;
    case CheckNotice: service->Request13(); break;
    case CheckRewards: service->Request14(playerId); break;
    default: break;
    }
}

Ref<String> RecordLogic::HandleResponse(int32_t kind, Ref<RecordRequest> request)
{
    if (!HasService())
        return nullptr;
    lastResponse = service->GetText();
    LogInDevelopment("RecordLogic: answered kind "_s + kind);
    // The whole reply text becomes the id, which lets the requests queued behind the registration
    // be sent.
    if (kind == Register)
        playerId = lastResponse;
    else if (kind == FetchOwnRecord || kind == FetchRanking || kind == FetchRewards)
        request->records = GetRecords();
    return lastResponse;
}

void RecordLogic::Update()
{
    if (!HasService())
        return;
    if (!busy)
    {
        if (pendingRequests->get_Count() == 0)
            return;
        Ref<RecordRequest> head = pendingRequests->get_Item(0);
        // Only an empty id blocks a request; a null id passes. One blocked request is dropped per
        // frame, without an entry in finishedRequests.
        if (playerId && playerId == ""_s && head->kind != Register)
        {
            pendingRequests->RemoveAt(0);
            return;
        }
        Dispatch(head->kind, head->argument);
        head->state = RecordRequest::StateSent;
        busy = true;
    }
    if (pendingRequests->get_Count() == 0)
        return;
    // Fetched again because the block above is skipped in frames where the request is already
    // under way.
    Ref<RecordRequest> head = pendingRequests->get_Item(0);
    // The countdown starts in the frame of sending. With a timeout of 5 and frames of 0.5 s, the
    // tenth frame reaches 0 and still waits; the eleventh goes below zero and times out.
    head->timeout = head->timeout - KeltoEngine::Time::get_deltaTime();
    const bool answered = service->IsDone();
    const bool failed = service->HasFailed();
    if (!answered && !failed && head->timeout >= 0)
        return;
    // Failure is tested first because the service reports done for a failed download as well. An
    // answer seen in the frame where time runs out still counts as an answer.
    if (failed)
        head->state = RecordRequest::StateFailed;
    else if (answered)
    {
        head->result = HandleResponse(head->kind, head);
        head->state = RecordRequest::StateSucceeded;
    }
    else
        head->state = RecordRequest::StateTimedOut;
    // The copy is taken after state and result are set, so that it carries the final values.
    finishedRequests->Add(New<RecordRequest>(head));
    pendingRequests->RemoveAt(0);
    // The next request goes out in the next Update at the earliest.
    busy = false;
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::RecordLogic, "Assembly-CSharp", "Game", "RecordLogic") {}
