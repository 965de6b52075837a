// The record queue on the virtual clock, over a service whose replies the
// test scripts: one request in flight in queue order, the outcomes (answer,
// failure, time-out), the player id rules, retries, the field readers'
// defaults and ranges, and the record tables of a reply.
#include "Game/Effects/Records/AdEventController.h"
#include "Game/Effects/Records/RecordLogic.h"
#include "Game/Effects/Records/Tests/RecordsTestFixture.h"
#include "Game/State/GameState.h"

#include "ScriptingApi/Core/Time.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace RecordsTest
{
// The service as the queue sees it: each request is noted and clears the
// results as a download's start does; the test sets the outcome.
class ScriptedService : public Game::AdEventController
{
    KELTO_MANAGED_CLASS(ScriptedService, Game::AdEventController)

public:
    // Null until the first request is noted; the fixture's Calls reads that as the empty text.
    KELTO_FIELD(public, Ref<System::String>, calls);

    // Each entry ends in a semicolon, so one comparison checks the number, order and arguments of
    // all requests so far. Clearing the flags matters as well: an earlier answer left in place
    // would finish the next request at once.
    void Note(const std::string& call)
    {
        calls = calls + System::String::New(call + ";");
        responseText = ""_s;
        done = false;
        failed = false;
        records = nullptr;
    }
    // Leaves failed as Note set it, so this is the success path; a test that wants a failure sets
    // the flags itself.
    void Answer(const char* text)
    {
        responseText = System::String::New(text);
        done = true;
    }
    // The quotes keep an empty id, shown as "", apart from a null one.
    static std::string Id(Ref<System::String> id) { return id ? "\"" + id->ToUtf8() + "\"" : "null"; }

    // The overrides send nothing over the network. Each notes its number and arguments, and the
    // request then stays open until the test answers it.
    void Request1() override { Note("1"); }
    void Request3(Ref<System::String> a, Ref<System::String> b, Ref<System::String> c) override
    {
        Note("3 " + Id(a) + " " + Id(b) + " " + Id(c));
    }
    void Request4(Ref<System::String> a) override { Note("4 " + Id(a)); }
    void Request6(Ref<System::String> a) override { Note("6 " + Id(a)); }
    void Request8() override { Note("8"); }
    void Request13() override { Note("13"); }
};
} // namespace RecordsTest

KELTO_REGISTER_CLASS(::RecordsTest::ScriptedService, "Assembly-CSharp", "RecordsTests", "ScriptedService") {}

using namespace RecordsTest;
using Game::RecordLogic;
using Game::RecordRequest;

namespace
{
// The queue and the scripted service live on separate objects, and only the queue's object is
// passed to Tick. Each Tick is therefore one update of the queue, and nothing changes between
// ticks except what the test does.
class RecordLogicTest : public RecordsTest::RecordsTest
{
protected:
    void SetUp() override
    {
        RecordsTest::RecordsTest::SetUp();
        m_ServiceObject = NewObject("RecordService", {}, {});
        m_Service = m_ServiceObject->AddComponent<ScriptedService>();
        m_Object = NewObject("RecordLogic", {}, {});
        m_Logic = m_Object->AddComponent<RecordLogic>();
        Step(); // the starts: the game state has no service here
        // Set after the starts have run, so that nothing they do to the field can replace the
        // scripted service.
        m_Logic->service = m_Service;
    }
    // One frame of dt with the queue's update.
    void Tick(float dt = kFrame) { Frame(dt, {m_Object}); }
    std::string Calls() { return m_Service->calls ? m_Service->calls->ToUtf8() : ""; }
    // The finished list is in order of completion and is not emptied here, so indices keep
    // counting through a whole test.
    Ref<RecordRequest> Finished(int32_t index) { return m_Logic->finishedRequests->get_Item(index); }
    int32_t FinishedCount() { return m_Logic->finishedRequests->get_Count(); }

    Ref<KeltoEngine::GameObject> m_ServiceObject;
    Ref<ScriptedService> m_Service;
    Ref<KeltoEngine::GameObject> m_Object;
    Ref<RecordLogic> m_Logic;
};
} // namespace

TEST_F(RecordLogicTest, RequestsGoOneAtATimeInQueueOrder)
{
    // Without an id the queue would drop both requests below unsent.
    m_Logic->SetPlayerId(S("p"));
    Ref<RecordRequest> first = New<RecordRequest>(RecordLogic::FetchOwnRecord);
    m_Logic->Enqueue(first);
    m_Logic->Enqueue(New<RecordRequest>(RecordLogic::SendProfile, S("x")));
    EXPECT_EQ(m_Logic->GetPendingCount(), 2);
    EXPECT_EQ(m_Logic->pendingRequests->get_Item(0).Get(), first.Get()) << "queued itself, not a copy";

    // The first update sends the head of the queue and marks the queued object itself as sent.
    Tick();
    EXPECT_EQ(Calls(), "4 \"p\";");
    EXPECT_EQ(first->state, RecordRequest::StateSent);
    Tick();
    EXPECT_EQ(Calls(), "4 \"p\";") << "awaited, nothing more sent";

    m_Service->Answer("[]");
    // This update only collects the answer. Sending the next request takes an update of its own,
    // so a request and its reply occupy at least two frames.
    Tick();
    ASSERT_EQ(FinishedCount(), 1);
    EXPECT_NE(Finished(0).Get(), first.Get()) << "a copy is finished";
    EXPECT_EQ(Finished(0)->state, RecordRequest::StateSucceeded);
    EXPECT_EQ(Finished(0)->result->ToUtf8(), "[]");
    EXPECT_EQ(Calls(), "4 \"p\";") << "the next one goes in the following frame";

    Tick();
    // The profile request was queued with the single argument "x", which is sent in both places
    // after the id.
    EXPECT_EQ(Calls(), "4 \"p\";3 \"p\" \"x\" \"x\";");
    m_Service->Answer("ok");
    Tick();
    ASSERT_EQ(FinishedCount(), 2);
    EXPECT_EQ(Finished(1)->kind, RecordLogic::SendProfile);
    EXPECT_EQ(m_Logic->lastResponse->ToUtf8(), "ok");
    EXPECT_EQ(m_Logic->GetPendingCount(), 0);
    EXPECT_FALSE(m_Logic->busy);
}

TEST_F(RecordLogicTest, ASilentServiceTimesOutAfterFiveSecondsOfScaledTime)
{
    m_Logic->SetPlayerId(S("p"));
    m_Logic->Enqueue(New<RecordRequest>(RecordLogic::CheckNotice));
    float elapsed = 0;
    // The frame limit only keeps a queue that never times out from looping forever.
    for (int frame = 0; frame < 1000 && FinishedCount() == 0; ++frame)
    {
        Tick(0.25f);
        // Adds the engine's own frame time, not the requested 0.25, since that is the time the
        // queue is measured against. With frames of exactly 0.25 s, twenty make 5.0 and the
        // request is still awaited; the twenty-first makes 5.25 and ends it. The limit must be
        // passed, not just reached.
        elapsed += KeltoEngine::Time::get_deltaTime();
        if (FinishedCount() == 0)
        {
            ASSERT_LE(elapsed, 5.0f) << "still awaited past 5 s";
        }
    }
    ASSERT_EQ(FinishedCount(), 1);
    EXPECT_GT(elapsed, 5.0f);
    EXPECT_LT(elapsed, 5.0f + 0.25f + 1e-4f) << "the first frame past 5 s";
    EXPECT_EQ(Finished(0)->state, RecordRequest::StateTimedOut);
    // A request that timed out carries a null result, unlike one that was answered with an empty
    // text.
    EXPECT_FALSE(Finished(0)->result);

    // Stopped time never times out.
    m_Logic->Enqueue(New<RecordRequest>(RecordLogic::CheckNotice));
    // With the scale at 0 the 400 frames add no time. The request is still sent in the first of
    // them and then stays awaited, so the queue remains busy.
    Time().Manager()->SetTimeScale(0);
    for (int frame = 0; frame < 400; ++frame)
        Tick(0.25f);
    EXPECT_EQ(FinishedCount(), 1);
    EXPECT_TRUE(m_Logic->busy);
    Time().Manager()->SetTimeScale(1);
}

TEST_F(RecordLogicTest, AFailureFinishesAsFailedThoughDoneIsSet)
{
    m_Logic->SetPlayerId(S("p"));
    m_Logic->Enqueue(New<RecordRequest>(RecordLogic::CheckNotice));
    Tick();
    // A failed download sets both flags. The queue has to look at the failure first, or this
    // request would count as succeeded with an empty reply.
    m_Service->failed = true;
    m_Service->done = true;
    Tick();
    ASSERT_EQ(FinishedCount(), 1);
    EXPECT_EQ(Finished(0)->state, RecordRequest::StateFailed);
    EXPECT_FALSE(Finished(0)->result);
}

TEST_F(RecordLogicTest, WithoutAnIdOnlyRegistrationIsSentAndItsReplySetsTheId)
{
    EXPECT_EQ(m_Logic->playerId->ToUtf8(), "") << "no id before registration";
    m_Logic->Enqueue(New<RecordRequest>(RecordLogic::FetchOwnRecord));
    m_Logic->QueueRegistration();
    // Dropping the request uses up this update: the registration behind it is still pending
    // afterwards and goes out with the next one.
    Tick();
    EXPECT_EQ(Calls(), "") << "kind 2 dropped unsent";
    EXPECT_EQ(m_Logic->GetPendingCount(), 1);
    Tick();
    EXPECT_EQ(Calls(), "1;");
    m_Service->Answer("p7");
    Tick();
    EXPECT_EQ(FinishedCount(), 1) << "the dropped request never finishes";
    // The registration's whole reply text becomes the id, and the request below is sent with it.
    EXPECT_EQ(m_Logic->playerId->ToUtf8(), "p7");

    m_Logic->Enqueue(New<RecordRequest>(RecordLogic::FetchRewards));
    Tick();
    EXPECT_EQ(Calls(), "1;6 \"p7\";");
}

TEST_F(RecordLogicTest, RetryResetsTheRequestAndQueuesACopyWhileAttemptsAreLeft)
{
    // With 3 attempts, one is used up and a copy with 2 left is queued. With 1, the count falls to
    // 0 and nothing is queued, though the request itself is reset all the same.
    for (int32_t attempts : {3, 1})
    {
        // Result, state and time-out start with values other than the defaults, so that each reset
        // shows.
        Ref<RecordRequest> request = New<RecordRequest>(RecordLogic::FetchRanking, S("a"), S("old"), 4);
        request->timeout = 0.5f;
        request->retriesLeft = attempts;
        // Nothing is ticked here, so the first round's copy is still pending in the second; the
        // count is compared with the one before the call. It is also the index at which a new copy
        // lands.
        const int32_t before = m_Logic->GetPendingCount();
        m_Logic->Retry(request);
        EXPECT_EQ(request->result->ToUtf8(), "") << attempts;
        EXPECT_EQ(request->state, 0) << attempts;
        EXPECT_EQ(request->timeout, 5.0f) << attempts;
        EXPECT_EQ(request->retriesLeft, attempts - 1) << attempts;
        ASSERT_EQ(m_Logic->GetPendingCount(), before + (attempts > 1 ? 1 : 0)) << attempts;
        if (attempts > 1)
        {
            Ref<RecordRequest> copy = m_Logic->pendingRequests->get_Item(before);
            EXPECT_NE(copy.Get(), request.Get());
            EXPECT_EQ(copy->retriesLeft, 2);
            EXPECT_EQ(copy->timeout, 5.0f);
            // The copy is a separate request but shares the argument's string object.
            EXPECT_EQ(copy->argument.Get(), request->argument.Get());
        }
    }
}

TEST_F(RecordLogicTest, FieldReadersApplyTheirRangesAndDefaults)
{
    auto table = [](const char* json) { return Game::AdEventController::DecodeTable(S(json)); };
    // A badge outside its range, 12 or -2, reads as 0, while " +9 " is accepted despite the spaces
    // and the sign. A kind of -5 becomes -1, but one that is no number becomes 0. 99999999999 does
    // not fit 32 bits and reads as 0, whereas 2147483647, the largest value that does, is kept. A
    // missing key also reads as 0.
    const struct
    {
        const char* json;
        int32_t (RecordLogic::*reader)(Ref<System::Collections::Hashtable>);
        int32_t expected;
    } cases[] = {
        {R"({"badge": "7"})", &RecordLogic::GetField3, 7},
        {R"({"badge": "12"})", &RecordLogic::GetField3, 0},
        {R"({"badge": "-2"})", &RecordLogic::GetField3, 0},
        {R"({"badge": " +9 "})", &RecordLogic::GetField3, 9},
        {R"({"kind": "-5"})", &RecordLogic::GetField13, -1},
        {R"({"kind": "abc"})", &RecordLogic::GetField13, 0},
        {R"({"amount": 4})", &RecordLogic::GetField14, 4},
        {R"({"stat2": "-3"})", &RecordLogic::GetField5, 0},
        {R"({"stat4": "99999999999"})", &RecordLogic::GetField10, 0},
        {R"({"stat5": 2147483647})", &RecordLogic::GetField11, 2147483647},
        {R"({"id": "p"})", &RecordLogic::GetField11, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(((*m_Logic).*c.reader)(table(c.json)), c.expected) << c.json;
    EXPECT_EQ(m_Logic->GetField2(table(R"({"id": "p"})"))->ToUtf8(), "p");

    // No table, or no service: the defaults, without asking.
    EXPECT_EQ(m_Logic->GetField10(nullptr), 99999999);
    m_Logic->service = nullptr;
    // The badge, stat4, kind and id here would all be readable, so getting the defaults proves
    // that the table is not consulted without a service. The missing amount shows it too: with a
    // service it would read as 0, not -1.
    const Ref<System::Collections::Hashtable> full = table(R"({"badge": 3, "stat4": 1, "kind": 2, "id": "p"})");
    EXPECT_EQ(m_Logic->GetField10(full), 99999999);
    EXPECT_EQ(m_Logic->GetField11(full), 99999999);
    EXPECT_EQ(m_Logic->GetField13(full), -1);
    EXPECT_EQ(m_Logic->GetField14(full), -1);
    EXPECT_EQ(m_Logic->GetField3(full), 0);
    EXPECT_EQ(m_Logic->GetField2(full)->ToUtf8(), "");
    EXPECT_FALSE(m_Logic->GetRecords());
}

TEST_F(RecordLogicTest, AListReplyGivesItsObjectsAsRecordsAndAnObjectReplyNone)
{
    m_Logic->SetPlayerId(S("p"));
    // The first reply has four elements, of which two are objects, giving 2 records. An object
    // reply gives no array at all, and an empty list gives an array of length 0; -1 keeps those
    // two apart.
    const struct
    {
        const char* reply;
        int32_t records; // -1: none
    } cases[] = {{R"([{"id": "a"}, 3, "x", {"id": "b"}])", 2}, {R"({"id": "a"})", -1}, {"[]", 0}};
    for (const auto& c : cases)
    {
        m_Logic->Enqueue(New<RecordRequest>(RecordLogic::FetchOwnRecord));
        // One update sends the request and the one after the answer collects it, so each round
        // adds exactly one finished request at the end of the list.
        Tick();
        m_Service->Answer(c.reply);
        Tick();
        Ref<RecordRequest> finished = Finished(FinishedCount() - 1);
        // Success depends on the download alone: a reply without records still finishes as
        // succeeded.
        EXPECT_EQ(finished->state, RecordRequest::StateSucceeded) << c.reply;
        EXPECT_EQ(finished->records ? finished->records->Length() : -1, c.records) << c.reply;
    }
    // The first request keeps its own records after two later replies. Index 1 is "b" because the
    // elements that are not objects leave no gaps.
    Ref<RecordRequest> first = Finished(0);
    EXPECT_EQ(m_Logic->GetField2(first->records[1])->ToUtf8(), "b");
}

TEST_F(RecordLogicTest, OutsideTheRecordEditionTheQueueRemovesItself)
{
    Game::GameState::Statics().languageIndex = 2;
    Ref<KeltoEngine::GameObject> object = NewObject("RecordLogic", {}, {});
    object->AddComponent<RecordLogic>();
    // The first step runs the start, which asks for the removal; the second carries it out, after
    // which the reference reads as false.
    Step();
    Step();
    EXPECT_FALSE(object);
}
