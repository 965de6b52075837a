// The record service client against the fake service: the address of every
// request, failures and non-list replies, the wait's time-out on the
// frame clock, the edition check, and an abandoned download.
#include "Game/Effects/Records/AdEventController.h"
#include "Game/Effects/Records/Tests/RecordsTestFixture.h"
#include "Game/State/GameState.h"

#include "ScriptingApi/Core/Time.h"

using namespace RecordsTest;
using Game::AdEventController;

namespace
{
using Client = Ref<AdEventController>;

// Puts a real client on its own object and points it at the fake service, so the tests see both
// the addresses that arrive and the flags and text the client keeps.
class AdEventControllerTest : public RecordsTest::RecordsTest
{
protected:
    // StartService comes first in the tests that send requests. The step lets the client's start
    // run before the caller sends anything.
    Client NewClient()
    {
        m_Object = NewObject("RecordService", {}, {});
        Client client = m_Object->AddComponent<AdEventController>();
        Step(); // its start
        return client;
    }
    // Waits for the client's download to finish.
    void Finish(const Client& client)
    {
        // A failed ASSERT returns from this helper only, so the calling test still runs its
        // remaining checks.
        ASSERT_TRUE(StepUntil([&] { return client->IsDone(); })) << "the download never finished";
    }
    // The enumerator is handed back without being started as a coroutine. The tests advance it by
    // hand, so one MoveNext is exactly one step of the wait.
    static Ref<System::Collections::IEnumerator> Wait(const Client& client, float timeout)
    {
        return client->WaitForDownload(timeout);
    }
    // Gives the empty text while nothing has arrived, so a comparison fails with a message and
    // does not read past an empty list.
    std::string LastTarget() { return Service().Targets().empty() ? "" : Service().Targets().back(); }

    Ref<KeltoEngine::GameObject> m_Object;
};
} // namespace

TEST_F(AdEventControllerTest, EveryRequestSendsItsAddressAndKeepsTheReply)
{
    StartService(R"({"players": ["p-1"], "ranking": [{"id": "a"}]})");
    Client client = NewClient();
    // The space and the ampersand must be escaped in a query: "a b&c" has to arrive as a%20b%26c,
    // or the ampersand would begin a new parameter.
    const Ref<System::String> odd = S("a b&c");
    // Request 2 takes only the id and sends badge and icon as 0, so it must give the same address
    // as request 3 with two "0" arguments. Case 14 shows escaping by UTF-8 byte: one accented
    // letter becomes %C3%A9, while the tilde stays as it is.
    const struct
    {
        const char* name;
        std::function<void()> send;
        std::string target;
    } cases[] = {
        {"1", [&] { client->Request1(); }, "/v1/register"},
        {"2", [&] { client->Request2(odd); }, "/v1/profile?id=a%20b%26c&badge=0&icon=0"},
        {"3", [&] { client->Request3(odd, S("0"), S("0")); }, "/v1/profile?id=a%20b%26c&badge=0&icon=0"},
        {"4", [&] { client->Request4(S("p")); }, "/v1/record?id=p"},
        {"5", [&] { client->Request5(S("p"), S("CODE 1")); }, "/v1/bonus?id=p&code=CODE%201"},
        {"6", [&] { client->Request6(S("p")); }, "/v1/rewards/list?id=p"},
        {"7", [&] { client->Request7(S("p"), S("-7")); }, "/v1/report?id=p&count=-7"},
        {"8", [&] { client->Request8(); }, "/v1/ranking"},
        {"9", [&] { client->Request9(S("p"), S("x")); }, "/v1/rewards/claim?id=p&value=x"},
        {"10", [&] { client->Request10(S("p"), S("x")); }, "/v1/mark?id=p&value=x"},
        {"11", [&] { client->Request11(S("p")); }, "/v1/reset?id=p"},
        {"12", [&] { client->Request12(S("p")); }, "/v1/delete?id=p"},
        {"13", [&] { client->Request13(); }, "/v1/notice"},
        {"14", [&] { client->Request14(S("\xC3\xA9~")); }, "/v1/rewards/check?id=%C3%A9~"},
        {"15", [&] { client->Request15(3, -2, 1, S("p"), S("x y"), -40); },
         "/v1/event/score?stage=3&chapter=-2&mode=1&id=p&label=x%20y&points=-40"},
        {"16", [&] { client->Request16(3, -2, 1, odd); },
         "/v1/event/finish?stage=3&chapter=-2&mode=1&result=clear&id=a%20b%26c"},
    };
    for (const auto& c : cases)
    {
        c.send();
        // Checked before any frame runs, so the send itself must clear the flag. If the previous
        // request's flag were still set, Finish would return at once and the old result would be
        // checked.
        EXPECT_FALSE(client->IsDone()) << "request " << c.name << ": a download starts cleared";
        Finish(client);
        EXPECT_EQ(LastTarget(), c.target) << "request " << c.name;
        EXPECT_FALSE(client->HasFailed()) << "request " << c.name;
    }
    // The list holds every request received, so a repeated or additional one would make it longer
    // than the sixteen cases.
    EXPECT_EQ(Service().Targets().size(), std::size(cases)) << "one request each";

    client->Request1();
    Finish(client);
    client->Request8();
    Finish(client);
    // The second reply has replaced the first one. The service writes its configured list without
    // spaces, hence the compact text.
    EXPECT_EQ(client->GetText()->ToUtf8(), R"([{"id":"a"}])");
    Ref<System::Collections::ArrayList> records = client->DecodeRecords();
    ASSERT_TRUE(records);
    // Decoding both returns the list and keeps it in the client's field; the two must be one
    // object, not equal copies.
    EXPECT_EQ(client->records.Get(), records.Get());
    EXPECT_EQ(client->GetField2(As<System::Collections::Hashtable>(records->get_Item(0)))->ToUtf8(), "a");
}

TEST_F(AdEventControllerTest, AFailureAndAReplyThatIsNoListLeaveNoRecords)
{
    // The record reply is configured as a string holding an object's JSON, and it comes back
    // character for character, with its space. The notice request is answered with status 500.
    StartService(R"({"failures": {"notice": 500}, "replies": {"record": "{\"id\": \"p\"}"}})");
    Client client = NewClient();
    client->Request13();
    Finish(client);
    // A failed download also counts as done, so code that waits for the end must ask HasFailed as
    // well.
    EXPECT_TRUE(client->IsDone());
    EXPECT_TRUE(client->HasFailed());
    EXPECT_EQ(client->GetText()->ToUtf8(), "");
    EXPECT_FALSE(client->DecodeRecords());

    client->Request4(S("p"));
    Finish(client);
    EXPECT_FALSE(client->HasFailed());
    EXPECT_EQ(client->GetText()->ToUtf8(), R"({"id": "p"})");
    // The text is valid JSON but an object, not a list: decoding gives null and leaves the field
    // null too, although the download succeeded.
    EXPECT_FALSE(client->DecodeRecords());
    EXPECT_FALSE(client->records);
}

TEST_F(AdEventControllerTest, AFieldTheRecordLacksReadsAsTheEmptyText)
{
    StartService();
    Client client = NewClient();
    // The table covers four cases: a text, a number that reads as its digits, a key with a null
    // value, and a key that is absent.
    Ref<System::Collections::Hashtable> record = AdEventController::DecodeTable(S(R"({"id": "p", "badge": 7, "kind": null})"));
    EXPECT_EQ(client->GetField2(record)->ToUtf8(), "p");
    EXPECT_EQ(client->GetField3(record)->ToUtf8(), "7");
    EXPECT_EQ(client->GetField13(record)->ToUtf8(), "") << "a null value";
    EXPECT_EQ(client->GetField14(record)->ToUtf8(), "") << "a missing key";
}

TEST_F(AdEventControllerTest, TheWaitCountsScaledFrameTimeFromTheFirstFrame)
{
    // A silent request is held unanswered, so in this test only time can end the wait until
    // Release is called.
    StartService(R"({"silent": ["notice"]})");
    Client client = NewClient();
    client->Request13();
    ASSERT_TRUE(StepUntil([&] { return Service().RequestCount() >= 1; }));
    // One more frame gives a fresh frame time to measure the limits against; the waits below add
    // this same value up.
    Step();
    const float frame = KeltoEngine::Time::get_deltaTime();
    ASSERT_GT(frame, 0.0f);

    // A time-out not above the first frame ends without yielding; a longer
    // one yields until the summed frames reach it.
    EXPECT_FALSE(Wait(client, frame * 0.5f)->MoveNext());
    EXPECT_FALSE(Wait(client, frame)->MoveNext());
    // With a limit of 2.5 frames, the sums after each MoveNext are 1, 2 and 3 frames. The first
    // two are below the limit and yield; the third passes it and ends the wait.
    Ref<System::Collections::IEnumerator> wait = Wait(client, frame * 2.5f);
    EXPECT_TRUE(wait->MoveNext());
    Step();
    EXPECT_TRUE(wait->MoveNext());
    Step();
    EXPECT_FALSE(wait->MoveNext()) << "the third frame passes the time-out";
    // Running out of time ends only the wait; the download itself is still open.
    EXPECT_FALSE(client->IsDone());

    // Stopped time: the wait goes on whatever its time-out, until the
    // download ends.
    Time().Manager()->SetTimeScale(0);
    // The frame time read by the wait changes to 0 only with the next frame, so one must pass
    // before the wait begins.
    Step();
    Ref<System::Collections::IEnumerator> stopped = Wait(client, 0.001f);
    for (int frame = 0; frame < 200; ++frame)
    {
        ASSERT_TRUE(stopped->MoveNext()) << "frame " << frame;
        Step();
    }
    Service().Release();
    Finish(client);
    EXPECT_FALSE(stopped->MoveNext()) << "done ends it";
    Time().Manager()->SetTimeScale(1);
}

TEST_F(AdEventControllerTest, ALaterDownloadAbandonsAnEarlierOne)
{
    StartService(R"({"silent": ["ranking"]})");
    Client client = NewClient();
    client->Request8();
    ASSERT_TRUE(StepUntil([&] { return Service().RequestCount() >= 1; }));
    // Sent while the first request is still held, so two downloads of one client overlap from
    // here.
    client->Request11(S("p"));
    Finish(client);
    EXPECT_EQ(client->GetText()->ToUtf8(), "ok");

    // The held request now fails; its late end writes nothing.
    Service().Release();
    // Both downloads must have ended before the checks below; otherwise they could pass simply
    // because the first one had not yet come to its end.
    ASSERT_TRUE(StepUntil([&] { return CoroutinesOf(client) == 0; })) << "the first download never ended";
    EXPECT_TRUE(client->IsDone());
    EXPECT_FALSE(client->HasFailed());
    EXPECT_EQ(client->GetText()->ToUtf8(), "ok");
}

TEST_F(AdEventControllerTest, OnlyTheRecordEditionKeepsTheClient)
{
    // Only 4 keeps the component's object. One step runs the start, which asks for the
    // destruction, and the next carries it out; a destroyed object then reads as false through its
    // reference.
    for (int32_t language : {0, 2, 3, 4})
    {
        Game::GameState::Statics().languageIndex = language;
        Ref<KeltoEngine::GameObject> object = NewObject("RecordService", {}, {});
        object->AddComponent<AdEventController>();
        Step();
        Step(); // the destruction pass
        EXPECT_EQ(bool(object), language == 4) << "language " << language;
    }
}
