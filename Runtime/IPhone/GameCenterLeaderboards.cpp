// The leaderboard side of the leaderboard service: score reports, the best
// score of a leaderboard, and the loads of GcLeaderboard queries.
//
// A GcLeaderboard's "m_Ptr" holds a box of a shared reference to its native
// record. The record holds the managed owner through a GC handle while a load
// is in flight, and the load holds the record: disposing the owner during a
// load only marks the record, whose last holder frees it.
#include "Runtime/IPhone/GameCenter_Local.h"

#include "Runtime/Scripting/Bindings/SocialPlatformBindings.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingNativePointer.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "ScriptingApi/Social/GcLeaderboard.h"
#include "ScriptingApi/Social/GcRecords.h"

#include "Platform/Aotrun/Handle.h"
#include "Platform/Services/GameService.h"

#include "Runtime/Core/Log/Log.h"

#include <atomic>
#include <memory>

using KeltoEngine::SocialPlatforms::GameCenter::GcScoreData;

namespace
{
struct GcLeaderboardNative
{
    // The owner, held while a load is in flight. Main thread only.
    Aotrun::Handle<System::Object> owner;
    // True from the start of a load until its delivery begins, so scripts called by the delivery
    // already read false.
    std::atomic<bool> loading{false};
    // Set on disposal so that a load still in flight answers failure and leaves the managed object
    // alone.
    bool disposed = false;
};

using GcLeaderboardRecord = std::shared_ptr<GcLeaderboardNative>;
using ScoreRecords = Aotrun::Array<GcScoreData>;

// Null until a load has attached a record, and null again after disposal.
GcLeaderboardRecord* LeaderboardRecordBox(ScriptingObjectPtr leaderboard)
{
    return static_cast<GcLeaderboardRecord*>(GetScriptingNativePointer(leaderboard));
}

void FillScoreRecord(GcScoreData& record, const Services::GameScore& score)
{
    // The 64-bit score crosses to scripts as two 32-bit halves. Going through unsigned keeps the
    // bits as they are: 4294967298 gives high 1 and low 2, and -1 gives -1 in both.
    const uint64_t value = static_cast<uint64_t>(score.value);
    record.category = GameCenterText(score.leaderboardId);
    record.valueLow = static_cast<int32_t>(static_cast<uint32_t>(value));
    record.valueHigh = static_cast<int32_t>(static_cast<uint32_t>(value >> 32));
    record.date = static_cast<int32_t>(score.date);
    record.formattedValue = GameCenterText(score.formattedValue);
    record.playerID = GameCenterText(score.playerId);
    record.rank = score.rank;
}

// The score array of a finished load; empty after an error.
Aotrun::Ref<ScoreRecords> ScoreRecordsOf(const Services::GameLeaderboardResult& result, const std::string& error)
{
    if (!error.empty())
    {
        ConsolePrintf("Failed to load scores %s\n", error.c_str());
        return ScoreRecords::New(0);
    }
    // The array is sized from the result and filled by index, so the records keep the order the
    // service gave.
    Aotrun::Ref<ScoreRecords> records = ScoreRecords::New(static_cast<int32_t>(result.scores.size()));
    for (size_t i = 0; i < result.scores.size(); ++i)
    {
        const Services::GameScore& score = result.scores[i];
        ConsolePrintf("Nr %d: %s - %s - %lld\n", static_cast<int>(i), score.playerId.c_str(),
                      score.formattedValue.c_str(), static_cast<long long>(score.date));
        FillScoreRecord(records[static_cast<int32_t>(i)], score);
    }
    return records;
}

// Invokes an instance method on the leaderboard object, unlike CallGameCenterPlatform, which
// passes no instance. The argument step is a plain function pointer, so its lambdas cannot capture
// and get their value through data. That value must live until the call returns.
void CallLeaderboardOwner(ScriptingObjectPtr owner, const char* method,
                          void (*addArguments)(ScriptingInvocation&, void*), void* data)
{
    NotifyGameCenterCallObserver(method, kGameCenterNoArgument);
    ScriptingInvocation invocation(GetScriptingObjectClass(owner), method);
    invocation.object = owner;
    addArguments(invocation, data);
    invocation.Invoke();
}

// Runs on the main thread at the end of a load. It hands scores, local score, range and title to
// the owner by direct calls, then queues the answer, so scripts find the object filled when their
// callback runs.
void DeliverLeaderboard(const GcLeaderboardRecord& record, const Services::GameLeaderboardResult& result,
                        const std::string& error)
{
    record->loading = false;
    // The owner is read before the handle is let go. The handle is released on the failure paths
    // too; left in place it would keep the managed object alive after the load.
    Aotrun::Ref<System::Object> owner = record->owner.Get();
    record->owner.Reset();
    // A disposed leaderboard, a vanished owner and a failed load are all answered with 0, and no
    // setter is called. Only the failed load is logged.
    if (record->disposed || !owner || !error.empty())
    {
        if (!error.empty())
            ConsolePrintf("Failed to load scores %s\n", error.c_str());
        QueueGameCenterCallback("LeaderboardCallbackWrapper", 0);
        return;
    }
    Aotrun::Ref<ScoreRecords> records = ScoreRecordsOf(result, error);
    CallLeaderboardOwner(owner.Get(), "SetScores",
                         [](ScriptingInvocation& invocation, void* scores) {
                             invocation.AddArray(static_cast<ScriptingArrayPtr>(scores));
                         },
                         records.Get());
    // Without a local player score SetLocalScore is not called, and the owner keeps what it had.
    if (result.hasLocalPlayerScore)
    {
        GcScoreData local{};
        FillScoreRecord(local, result.localPlayerScore);
        CallLeaderboardOwner(owner.Get(), "SetLocalScore",
                             [](ScriptingInvocation& invocation, void* score) { invocation.AddStruct(score); }, &local);
    }
    // The range and the title are copied into locals because the result is const, while the
    // argument helper takes a plain void pointer.
    uint32_t maxRange = result.maxRange;
    CallLeaderboardOwner(owner.Get(), "SetMaxRange",
                         [](ScriptingInvocation& invocation, void* value) { invocation.AddStruct(value); }, &maxRange);
    std::string title = result.title;
    CallLeaderboardOwner(owner.Get(), "SetTitle",
                         [](ScriptingInvocation& invocation, void* text) {
                             invocation.AddString(static_cast<std::string*>(text)->c_str());
                         },
                         &title);
    QueueGameCenterCallback("LeaderboardCallbackWrapper", 1);
}

void LoadGameCenterLeaderboard(ScriptingObjectPtr leaderboard, const SocialLeaderboardRequest& request)
{
    void** field = GetScriptingNativePointerField(leaderboard);
    Services::GameService* service = GameCenterBackend();
    // Needs a native field that is still empty, and a service. The field stays set after delivery,
    // so one object takes one load until it is disposed. Each refusal still queues a 0, so the
    // script gets its answer.
    if (!field || *field || !service)
    {
        // A record in place would be lost unreleased: the load is refused.
        if (field && *field)
            ErrorString("A leaderboard load was refused: this leaderboard object is loading or loaded already.");
        QueueGameCenterCallback("LeaderboardCallbackWrapper", 0);
        return;
    }
    auto* box = new GcLeaderboardRecord(std::make_shared<GcLeaderboardNative>());
    // A second reference beside the boxed one. The completion captures it, so the record survives
    // if the owner is disposed and the box deleted during the load.
    GcLeaderboardRecord record = *box;
    // Handle, flag and field are all set before LoadScores is called. A completion on the main
    // thread is delivered at once, and setting them afterwards would undo what the delivery had
    // cleared.
    record->owner = Aotrun::Handle<System::Object>(leaderboard);
    record->loading = true;
    *field = box;

    Services::GameLeaderboardQuery query;
    query.leaderboardId = request.leaderboardId;
    query.playerIds = request.playerIds;
    query.timeScope = request.timeScope;
    // The request's own scope and range count only when no players were named.
    if (request.playerIds.empty())
    {
        query.playerScope = request.playerScope;
        query.rangeStart = request.rangeStart;
        query.rangeLength = request.rangeLength;
    }
    else
    {
        // A load for given players always asks for the first ten of them.
        query.playerScope = 0;
        query.rangeStart = 1;
        query.rangeLength = 10;
    }
    service->LoadScores(query, [record](const Services::GameLeaderboardResult& result, const std::string& error) {
        // The result and error are copied into the work, since it may run after the completion's
        // references have ended.
        PostGameCenterWork([record, result, error] { DeliverLeaderboard(record, result, error); });
    });
}

bool GameCenterLeaderboardLoading(ScriptingObjectPtr leaderboard)
{
    // After disposal the box is gone, so asking then is reported in the same way as asking before
    // a load.
    const GcLeaderboardRecord* box = LeaderboardRecordBox(leaderboard);
    if (!box)
    {
        ErrorString("A leaderboard's loading state was asked before its load started.");
        return false;
    }
    return (*box)->loading;
}

void DisposeGameCenterLeaderboard(ScriptingObjectPtr leaderboard)
{
    // With no record attached there is nothing to release, which makes a second disposal harmless.
    void** field = GetScriptingNativePointerField(leaderboard);
    if (!field || !*field)
        return;
    // The mark is set while the box still holds the record. During a load the completion's
    // reference keeps the record alive to read that mark; with no load in flight, deleting the box
    // frees it.
    auto* box = static_cast<GcLeaderboardRecord*>(*field);
    (*box)->disposed = true;
    (*box)->owner.Reset();
    delete box;
    *field = nullptr;
}

void ReportGameCenterScore(int64_t score, const std::string& leaderboardId)
{
    Services::GameService* service = GameCenterBackend();
    if (!service)
    {
        QueueGameCenterCallback("ScoreCallbackWrapper", 0);
        return;
    }
    // Nothing but the queue is touched here, so the completion may come on any thread.
    service->ReportScore(leaderboardId, score, [](const std::string& error) {
        QueueGameCenterCallback("ScoreCallbackWrapper", error.empty() ? 1 : 0);
    });
}

// The best score of all time: rank range 1 to 1.
void LoadGameCenterTopScore(const std::string& leaderboardId)
{
    Services::GameService* service = GameCenterBackend();
    if (!service)
        return;
    Services::GameLeaderboardQuery query;
    query.leaderboardId = leaderboardId;
    query.timeScope = 2;
    query.rangeStart = 1;
    query.rangeLength = 1;
    service->LoadScores(query, [](const Services::GameLeaderboardResult& result, const std::string& error) {
        PostGameCenterWork([result, error] {
            // After an error the array is empty and the callback is still made.
            Aotrun::Ref<ScoreRecords> records = ScoreRecordsOf(result, error);
            CallGameCenterPlatform("ScoreLoaderCallbackWrapper", records.Get());
        });
    });
}

// The system's leaderboard screen does not exist here: asking for it is
// logged and nothing is shown.
void ShowGameCenterLeaderboard(const std::string& leaderboardId, int32_t timeScope)
{
    // An empty id is printed as "no leaderboard" to keep the log line readable.
    ConsolePrintf("The leaderboard screen is not available on this system (%s, time scope %d).\n",
                  leaderboardId.empty() ? "no leaderboard" : leaderboardId.c_str(), timeScope);
}
} // namespace

// Sets the leaderboard and score entries of the table that InstallGameCenterService passes through
// the fill functions.
void FillGameCenterLeaderboardCalls(SocialPlatformCalls& calls)
{
    calls.reportScore = &ReportGameCenterScore;
    calls.loadScores = &LoadGameCenterTopScore;
    calls.showLeaderboardUI = &ShowGameCenterLeaderboard;
    calls.loadLeaderboard = &LoadGameCenterLeaderboard;
    calls.leaderboardLoading = &GameCenterLeaderboardLoading;
    calls.disposeLeaderboard = &DisposeGameCenterLeaderboard;
}
