// The record screen's flows, status table, panel and buttons' actions, as
// one table: each case acts on a fresh screen of its owner and is read back
// through the same observations (queue, panel, owner calls, status table).
#include "Game/Effects/Records/RecordRequest.h"
#include "Game/Effects/Records/Tests/RecordScreenFixture.h"
#include "Game/State/GameState.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Text/GUIElement.h"

#include <functional>

using namespace RecordsTest;
using Game::RecordScreen;

namespace
{
// Turns the queue and the status table into short strings, so that a table row can state what it
// expects as plain text. Each act receives this fixture and works through its public client, queue
// and screen.
class RecordScreenFlowTest : public RecordScreenTest
{
protected:
    // Pending requests as "kind" or "kind:argument", in queue order.
    std::string Queue() const
    {
        std::string text;
        for (int32_t i = 0; i < queue->pendingRequests->get_Count(); ++i)
        {
            Ref<Game::RecordRequest> request = queue->pendingRequests->get_Item(i);
            // The inner brackets are needed because ?: binds more loosely than +. A kind 5 request
            // with argument 37 reads "5:37"; four requests without arguments read "0,2,4,11".
            text += (i ? "," : "") + std::to_string(request->kind) +
                    (request->argument ? ":" + request->argument->ToString()->ToUtf8() : "");
        }
        return text;
    }
    // One character per kind: 0 awaited, 1 done, x failed.
    std::string Table() const
    {
        std::string text;
        // The position in the string is the kind. A value other than 0 and 1 reads as x, so {0,
        // -1} gives "0x".
        for (int32_t status : Status())
            text += status == 0 ? '0' : status == 1 ? '1' : 'x';
        return text;
    }
    // Replaces the whole static table with one as long as the list, so the overall status can be
    // tested on one or two entries instead of thirteen.
    static void SetTable(std::initializer_list<int32_t> values)
    {
        Ref<Array<int32_t>> table = Array<int32_t>::New(int32_t(values.size()));
        int32_t i = 0;
        for (int32_t value : values)
            table[i++] = value;
        RecordScreen::Statics().requestStatus = table;
    }
};

// Not checked where null.
struct FlowCase
{
    const char* name;
    Owner owner;
    // An empty string stands for a player who is not registered yet.
    const char* playerId;
    const char* scenario;
    // Acts on the screen; what it returns is compared with result.
    std::function<std::string(RecordScreenFlowTest&)> act;
    // A null act gives an empty result, so such a row leaves this null and checks only what
    // starting the screen did.
    const char* result;
    // An empty string demands an empty queue, which differs from null.
    const char* queued;
    const char* panel;
    // Covers the act only, since the calls noted while the screen started are thrown away first.
    const char* calls;
    const char* table;
    // Whether the act started a download (a request sent beside the queue).
    const char* sent;
    // Ticks until the flow ends, then its overall status.
    const char* overall;
    // A part of the log text is enough; the log is cleared just before the act.
    const char* log;
};

std::string Bool(bool value) { return value ? "true" : "false"; }
} // namespace

// Gives each row a new service and screen, runs its act and compares what the row names. The
// queue, panel, calls and table are read before any further tick, so they show the state straight
// after the act. Only rows with an overall status then run the flow to its end.
TEST_F(RecordScreenFlowTest, FlowsStatusPanelAndButtonActions)
{
    // Used by the sign-in row, which still expects an overall status of 1 after these failures.
    constexpr const char* kAllFailing = R"({"failures": {"record": 500, "rewards/list": 500, "notice": 500}})";
    // In the first row the table "0111111111111" awaits only kind 0, although kinds 0, 2, 4 and 11
    // are queued: the sign-in requests that follow a registration do not hold up the flow's
    // status.
    const FlowCase cases[] = {
        {"an empty id registers first", Owner::Other, "", "{}",
         [](auto& t) { return Bool(t.screen->SignIn(S(""))); }, "true", "0,2,4,11", "shown busy", "",
         "0111111111111", nullptr, nullptr, nullptr},
        {"a title panel registers an unregistered player at start", Owner::Title, "", "{}", nullptr, nullptr,
         "0,2,4,11", "shown busy", "", "0111111111111", nullptr, nullptr, nullptr},
        {"an id signs in with the stored id, hidden, and succeeds whatever the replies", Owner::Other, "p-1",
         kAllFailing,
         [](auto& t) {
             // The argument differs from the stored id on purpose: the expected "false p-1" shows
             // that the queue keeps the stored one.
             const bool empty = t.screen->SignIn(S("other"));
             return Bool(empty) + " " + Text(t.queue->playerId);
         },
         "false p-1", "2,4,11", "hidden", "", "1111111111111", nullptr, "1", nullptr},
        {"a done kind stays done", Owner::Other, "p-1", "{}",
         [](auto& t) {
             // Awaits kind 4 alone. The success turns its 0 into 1, and the failure reported after
             // it must not change that.
             t.screen->Statics().requestStatus = RecordScreen::StatusTable({4});
             t.screen->SetRequestStatus(4, 1);
             t.screen->SetRequestStatus(4, -1);
             return std::string();
         },
         "", nullptr, nullptr, nullptr, "1111111111111", nullptr, nullptr, nullptr},
        {"an awaited kind fails", Owner::Other, "p-1", "{}",
         [](auto& t) {
             // The same start without the success: the entry at index 4 goes from 0 to -1, so the
             // fifth character reads x.
             t.screen->Statics().requestStatus = RecordScreen::StatusTable({4});
             t.screen->SetRequestStatus(4, -1);
             return std::string();
         },
         "", nullptr, nullptr, nullptr, "1111x11111111", nullptr, nullptr, nullptr},
        {"awaited and failed: still awaited", Owner::Other, "p-1", "{}",
         [](auto& t) {
             // An awaited entry outweighs a failed one, so a failure does not decide the overall
             // status while a reply is still due.
             SetTable({0, -1});
             return std::to_string(t.screen->GetOverallStatus());
         },
         "0", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
        {"done and failed: failed", Owner::Other, "p-1", "{}",
         [](auto& t) {
             // With nothing awaited, one failure outweighs the successes.
             SetTable({1, -1});
             return std::to_string(t.screen->GetOverallStatus());
         },
         "-1", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
        {"all done: done", Owner::Other, "p-1", "{}",
         [](auto& t) {
             SetTable({1});
             return std::to_string(t.screen->GetOverallStatus());
         },
         "1", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
        {"closing the title after a failed registration quits", Owner::Title, "p-1", "{}",
         [](auto& t) {
             // Registration is kind 0. Its failure is the one that makes closing the title end in
             // "quit", with no "title end wait" before it.
             t.screen->Statics().requestStatus = RecordScreen::StatusTable({0});
             t.screen->SetRequestStatus(0, -1);
             t.screen->OnClose();
             return std::string();
         },
         "", nullptr, "hidden", "title sound 1; title panel 0; quit", nullptr, nullptr, nullptr, nullptr},
        {"closing the title after a failed ranking gives it back its menu", Owner::Title, "p-1", "{}",
         [](auto& t) {
             // Begins the wait by hand so that closing has one to end; "title wait 1" in the
             // expected calls comes from this line. "title end wait 0 1" means no longer waiting,
             // buttons enabled.
             t.screen->titleScreen->BeginRecordWait(true);
             t.screen->Statics().requestStatus = RecordScreen::StatusTable({6});
             t.screen->SetRequestStatus(6, -1);
             t.screen->OnClose();
             return std::string();
         },
         "", nullptr, "hidden", "title wait 1; title sound 1; title end wait 0 1; title panel 0", nullptr, nullptr,
         nullptr, nullptr},
        {"closing the board only closes", Owner::Board, "p-1", "{}",
         [](auto& t) {
             // The same failed registration as in the title row, but here the expected calls hold
             // no quit.
             t.screen->Statics().requestStatus = RecordScreen::StatusTable({0});
             t.screen->SetRequestStatus(0, -1);
             t.screen->OnClose();
             return std::string();
         },
         "", nullptr, "hidden", "board sound 1; board busy 0", nullptr, nullptr, nullptr, nullptr},
        {"retry on the inbox with list and confirmation failed restarts the list", Owner::Inbox, "p-1", "{}",
         [](auto& t) {
             // Fails both kinds, yet the retry is expected to queue only 4. Its entry returns to
             // 0, and the entry of 7 reads 1 again instead of x.
             t.screen->Statics().requestStatus = RecordScreen::StatusTable({4, 7});
             t.screen->SetRequestStatus(4, -1);
             t.screen->SetRequestStatus(7, -1);
             t.screen->OnRetry();
             return std::string();
         },
         "", "4", "shown busy", "inbox sound 0", "1111011111111", nullptr, nullptr, nullptr},
        {"a count report leaves the panel as it was", Owner::Other, "p-1", "{}",
         [](auto& t) {
             // Hides the panel first, so that a report which opened it would show. The count still
             // becomes awaited: index 5 of the table reads 0.
             t.screen->SetPanelVisible(false);
             t.screen->ReportCount(37);
             return std::string();
         },
         "", "5:37", "hidden", "", "1111101111111", nullptr, nullptr, nullptr},
        {"a profile before registration is not sent", Owner::Other, "", "{}",
         [](auto& t) {
             t.screen->SubmitProfile(S("3"), S("4"));
             return std::string();
         },
         "", "", nullptr, "", nullptr, "no", nullptr, "no player id yet"},
        {"a registered profile is sent beside the queue", Owner::Other, "p-1", "{}",
         [](auto& t) {
             // The queue stays empty as in the row before, so the running download is what tells
             // the two apart.
             t.screen->SubmitProfile(S("3"), S("4"));
             return std::string();
         },
         "", "", nullptr, "", nullptr, "yes", nullptr, nullptr},
        {"two owners are logged", Owner::Title, "p-1", "{}",
         [](auto& t) {
             // The screen already has its title as owner. Adding a board and calling Start again
             // makes it meet both.
             t.screen->rankingScreen = NewObject("Board", {}, {})->AddComponent<RecordingBoard>();
             t.screen->Start();
             return std::string();
         },
         "", "", nullptr, "", nullptr, nullptr, nullptr, "2 owners on one panel"},
    };
    // Two rows look for a text in the log, so development output is switched on before the first
    // screen starts.
    SetDebugBuild(true);
    for (const FlowCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        StartService(c.scenario);
        MakeScreen(c.owner, c.playerId);
        // Drops what starting the screen noted, so that the row's calls and log text come from the
        // act alone.
        TakeCalls();
        Log().Clear();
        const std::string result = c.act ? c.act(*this) : "";
        if (c.result)
        {
            EXPECT_EQ(result, c.result);
        }
        if (c.queued)
        {
            EXPECT_EQ(Queue(), c.queued);
        }
        if (c.panel)
        {
            EXPECT_EQ(Panel(), c.panel);
        }
        if (c.calls)
        {
            EXPECT_EQ(TakeCalls(), c.calls);
        }
        if (c.table)
        {
            EXPECT_EQ(Table(), c.table);
        }
        if (c.sent)
        {
            // A coroutine running on the client is the sign of a download. It is counted before
            // the next tick, so a quick reply cannot have ended it yet.
            EXPECT_EQ(CoroutinesOf(client) > 0 ? "yes" : "no", std::string(c.sent));
        }
        if (c.log)
        {
            EXPECT_NE(Log().Text().find(c.log), std::string::npos) << Log().Text();
        }
        if (c.overall)
        {
            // Unlike the EXPECT checks, this one leaves the whole test, so the rows after a flow
            // that hangs do not run.
            ASSERT_TRUE(RunFlow()) << "the flow never ended";
            EXPECT_EQ(std::to_string(screen->GetOverallStatus()), c.overall);
            EXPECT_EQ(Panel(), "hidden");
        }
        RemoveScreen();
        // The acts replace the static status table, which outlives the screen; running the static
        // constructor again keeps it from reaching the next row.
        Game::RecordScreen::cctor();
    }
}
