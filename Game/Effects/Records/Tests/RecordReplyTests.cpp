// The record screen's reply handling on the virtual clock, against the fake
// record service: time-outs and retries, the bonus code's answers, ranking
// tables, the title's reward check and notice, reward confirmation by
// owner, the halted panel and a flow whose requests were dropped.
#include "Game/Effects/Records/RecordEntry.h"
#include "Game/Effects/Records/RecordRequest.h"
#include "Game/Effects/Records/RewardEntry.h"
#include "Game/Effects/Records/Tests/RecordScreenFixture.h"
#include "Game/State/GameState.h"
#include "Game/State/PlayerProfile.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Text/GUIElement.h"

using namespace RecordsTest;
using Game::GameState;
using Game::RecordMessage;
using Game::RecordScreen;

namespace
{
class RecordReplyTest : public RecordScreenTest
{
protected:
    // Looks the profile up in the state on each call and needs the one made by the fixture's
    // SetUp. Tests compare the difference between two calls, so the starting balance doesn't
    // matter.
    static int32_t Currency() { return GameState::Statics().profile->currency; }
    // A ranking of count records with ids r0, r1...
    static std::string Ranking(int count)
    {
        // Ranking(2) gives r0 with stat5 100 and r1 with stat5 99, both with badge 3; the scores
        // fall by one per record. A count of 0 gives an empty list.
        std::string list = "[";
        for (int i = 0; i < count; ++i)
            list += std::string(i ? "," : "") + R"({"id": "r)" + std::to_string(i) + R"(", "stat5": )" +
                    std::to_string(100 - i) + R"(, "badge": 3})";
        return list + "]";
    }
};
} // namespace

TEST_F(RecordReplyTest, ATimedOutRankingFailsTheFlowThoughItsRetryRefreshesTheBoard)
{
    // The ranking is held back once only, so the first request runs into its time-out and the
    // retry gets its answer.
    StartService(R"({"records": {"p-1": {"stat1": 4}}, "ranking": [{"id": "r0"}], "silentOnce": ["ranking"]})");
    MakeScreen(Owner::Board);
    screen->OpenRanking();
    // Waits until the ranking, kind 6, is in flight at the head of the queue, with the own
    // record's request already done. The busy flag is tested first, so item 0 is read only while a
    // request is running.
    ASSERT_TRUE(StepUntil([&] { return queue->busy && queue->pendingRequests->get_Item(0)->kind == 6; },
                          {clientObject, queueObject, screenObject}));
    // Drops the board calls made so far; the later comparison then covers only the time-out and
    // the retry.
    TakeCalls();
    SetDebugBuild(true);
    Log().Clear();
    // At most 300 frames of 0.1 s, 30 virtual seconds, and the loop stops as soon as the ranking's
    // status leaves 0.
    for (int frame = 0; frame < 300 && Status()[6] == 0; ++frame)
        Tick({}, 0.1f); // the first ranking is held: its time-out runs out
    EXPECT_EQ(Log().Count("kind 6 ended in state 4"), 1) << Log().Text();
    // The status table is indexed by request kind: slot 6 belongs to the ranking, where 0 means
    // undecided and -1 failed.
    EXPECT_EQ(Status()[6], -1) << "failed at once";
    ASSERT_EQ(queue->GetPendingCount(), 1) << "re-queued";
    EXPECT_EQ(queue->pendingRequests->get_Item(0)->retriesLeft, 2);
    EXPECT_FALSE(screen->finished);

    // The flow ends only after the re-queued ranking has been answered. The board gets its rows,
    // but the -1 from the time-out stands, so the panel offers the retry and no "board busy 0" is
    // noted.
    ASSERT_TRUE(RunFlow());
    EXPECT_EQ(TakeCalls(), "board rows") << "the retry's ranking is applied";
    EXPECT_EQ(Text(GameState::Statics().recordBooks[0]->playerId), "r0");
    EXPECT_EQ(screen->GetOverallStatus(), -1);
    EXPECT_EQ(Panel(), "shown close retry");
    EXPECT_EQ(ShownPicture(), int32_t(RecordMessage::RequestFailed));
    EXPECT_EQ(GameState::Statics().recordValues[2], 4) << "the own record was applied too";
    // Comes before TearDown, where RemoveScreen waits for the client's coroutines to end.
    Service().Release();
}

TEST_F(RecordReplyTest, ABonusCodeIsPaidOnceAndRefusedAfterwards)
{
    StartService(R"({"bonusCodes": ["GIFT"]})");
    MakeScreen(Owner::Bonus);
    // The cases share one screen and one service and depend on their order: the second GIFT is
    // refused because the first was paid.
    const struct
    {
        const char* code;
        int32_t paid;
        int32_t claimed;
        RecordMessage shown;
        const char* calls;
    } cases[] = {
        {"WRONG", 0, 0, RecordMessage::BonusRejected, ""},
        {"GIFT", 1000, 1, RecordMessage::BonusGranted, "bonus claim 0"},
        {"GIFT", 0, 1, RecordMessage::BonusRejected, "bonus claim 0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.code);
        // Cleared before each claim, so the 1 expected after the refused GIFT is set by that
        // refusal: a code already used marks the bonus as claimed and hides the button, but pays
        // nothing.
        GameState::Statics().recordIntD = 0;
        const int32_t before = Currency();
        screen->ClaimBonus(S(c.code));
        ASSERT_TRUE(RunFlow());
        EXPECT_EQ(Currency() - before, c.paid);
        EXPECT_EQ(GameState::Statics().recordIntD, c.claimed);
        EXPECT_EQ(ShownPicture(), int32_t(c.shown));
        EXPECT_EQ(TakeCalls(), c.calls) << "the panel is not closed by the flow";
        EXPECT_EQ(Panel(), "shown close");
        // Ten frames without a touch show that the message doesn't time out; the tap on the close
        // button is what hides the panel and ends the busy state.
        for (int frame = 0; frame < 10; ++frame)
            Tick();
        EXPECT_EQ(Panel(), "shown close") << "the message stays";
        Tap(kCloseX, kCloseY);
        EXPECT_EQ(TakeCalls(), "bonus sound 3; bonus busy 0");
        EXPECT_EQ(Panel(), "hidden");
    }
}

TEST_F(RecordReplyTest, ARankingReplyFillsTheBoardSlotsItHasRecordsFor)
{
    // One count below the board's ten slots and one above it. With 3, slots 3 to 9 keep their
    // entries; with 12, r10 and r11 have no slot.
    for (int count : {3, 12})
    {
        SCOPED_TRACE(count);
        StartService(R"({"records": {"p-1": {}}, "ranking": )" + Ranking(count) + "}");
        MakeScreen(Owner::Board);
        // Keeps the entry objects themselves, since the check for untouched slots compares
        // identity and not contents.
        Ref<Array<Game::RecordEntry>> before = Array<Game::RecordEntry>::New(10);
        for (int32_t i = 0; i < 10; ++i)
            before[i] = GameState::Statics().recordBooks[i];
        screen->OpenRanking();
        ASSERT_TRUE(RunFlow());
        EXPECT_EQ(screen->GetOverallStatus(), 1);
        for (int32_t i = 0; i < 10; ++i)
        {
            Ref<Game::RecordEntry> slot = GameState::Statics().recordBooks[i];
            if (i < count)
            {
                // The board shares the entry objects of the screen's working table, so a change to
                // one is seen in the other.
                EXPECT_EQ(slot.Get(), screen->workingTable[i].Get()) << "slot " << i;
                EXPECT_EQ(Text(slot->playerId), "r" + std::to_string(i));
                EXPECT_EQ(slot->stat5, 100 - i);
                EXPECT_EQ(slot->badgeIndex, 3);
            }
            else
                EXPECT_EQ(slot.Get(), before[i].Get()) << "slot " << i << " kept";
        }
        EXPECT_EQ(TakeCalls(), "board rows; board rows; board busy 0") << "own record, ranking, close";
        // Each pass builds a new service and screen, so the old one must go before MakeScreen
        // overwrites the references.
        RemoveScreen();
    }
}

TEST_F(RecordReplyTest, TitleFlowsEndByTheirRewardCheckNoticeAndOwnRecord)
{
    const struct
    {
        const char* name;
        const char* scenario;
        bool check; // CheckRewards, else SignIn with the stored id
        const char* calls;
        const char* notice;
        // Coroutines still running on the screen when the flow has finished; only the notice
        // leaves one.
        int32_t waits;
        int32_t overall;
    } cases[] = {
        {"rewards waiting", R"({"replies": {"rewards/check": "waiting"}})", true,
         "title panel 0; title badge 1", "", 0, 1},
        {"another answer hides the badge", R"({"replies": {"rewards/check": "later"}})", true,
         "title panel 0; title badge 0", "", 0, 1},
        // No reward list keeps the count waiting from before.
        {"no notice", R"({"records": {"p-1": {}}})", false, "title panel 0; title badge 1", "", 0, 1},
        {"a notice is waited on", R"({"records": {"p-1": {}}, "notice": "maintenance"})", false,
         "title panel 0; title badge 1", RecordScreen::kNoticeText, 1, 1},
        {"no own record: registration again", "{}", false, "title wait 1", "", 0, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        StartService(c.scenario);
        MakeScreen(Owner::Title);
        // A reward count left from before. The sign-in cases without a reward list show the badge
        // because of it, while the answer "later" must hide the badge in spite of it.
        GameState::Statics().recordIntB = 1;
        if (c.check)
            screen->CheckRewards();
        else
            screen->SignIn(S("p-1"));
        // Drops what the title was told when the flow started; the expected calls are those of its
        // end.
        TakeCalls();
        ASSERT_TRUE(RunFlow());
        EXPECT_EQ(TakeCalls(), c.calls);
        EXPECT_EQ(screen->GetOverallStatus(), c.overall);
        EXPECT_EQ(Text(screen->noticeText), c.notice);
        EXPECT_EQ(CoroutinesOf(screen), c.waits);
        // A service without records has no own record for the stored id, so slot 0, the sign-in,
        // fails and the title goes back to waiting.
        if (c.overall < 0)
        {
            EXPECT_EQ(Status()[0], -1);
            EXPECT_EQ(ShownPicture(), int32_t(RecordMessage::SignInFailed));
            EXPECT_EQ(Panel(), "shown close retry");
        }
        for (int frame = 0; frame < 60; ++frame)
            Tick();
        EXPECT_EQ(CoroutinesOf(screen), 0) << "the wait lasts a second";
        RemoveScreen();
    }
}

TEST_F(RecordReplyTest, AConfirmationGrantsOnlyOnTheRewardsScreen)
{
    // Both owners get the same reward and the same accepted reply; the owner alone decides whether
    // it is granted.
    for (Owner owner : {Owner::Inbox, Owner::Other})
    {
        const bool inbox = owner == Owner::Inbox;
        SCOPED_TRACE(inbox ? "inbox" : "other owner");
        StartService();
        MakeScreen(owner);
        Ref<Game::RewardEntry> reward = New<Game::RewardEntry>();
        reward->rewardKind = 0;
        reward->amount = 500;
        // The list and the waiting count are set before the confirmation, because the grant works
        // on the state. Kind 0 is currency, so the inbox adds 500 to the balance and clears the
        // count.
        GameState::Statics().recordHelpers = Array<Game::RewardEntry>::New(1);
        GameState::Statics().recordHelpers[0] = reward;
        GameState::Statics().recordIntB = 1;
        const int32_t before = Currency();
        screen->ConfirmRewards();
        ASSERT_TRUE(RunFlow());
        EXPECT_EQ(screen->GetOverallStatus(), 1) << "the reply is accepted";
        EXPECT_EQ(Currency() - before, inbox ? 500 : 0);
        EXPECT_EQ(GameState::Statics().recordIntB, inbox ? 0 : 1);
        EXPECT_EQ(TakeCalls(), inbox ? "inbox clear; inbox busy 0" : "");
        RemoveScreen();
    }
}

TEST_F(RecordReplyTest, AHaltedPanelKeepsTheFinishedRepliesAndOnlyClosing)
{
    StartService(R"({"records": {"p-1": {}}, "ranking": []})");
    MakeScreen(Owner::Board);
    screen->OpenRanking();
    // Halted with both requests still queued: the queue goes on and completes them, but the screen
    // no longer takes the replies.
    screen->Halt();
    // Waits on the queue instead of using RunFlow, which watches the screen's finished flag.
    ASSERT_TRUE(StepUntil([&] { return queue->GetPendingCount() == 0 && !queue->busy; },
                          {clientObject, queueObject, screenObject}));
    for (int frame = 0; frame < 10; ++frame)
        Tick();
    EXPECT_EQ(queue->finishedRequests->get_Count(), 2) << "not consumed";
    EXPECT_EQ(Panel(), "shown close");
    EXPECT_EQ(ShownPicture(), int32_t(RecordMessage::Halted));
    TakeCalls();
    // Taps the spot where the retry button would be.
    Tap(kRetryX, kRetryY);
    EXPECT_EQ(TakeCalls(), "") << "the retry button is gone";
    Tap(kCloseX, kCloseY);
    EXPECT_EQ(TakeCalls(), "board sound 1; board busy 0");
    // Closing the panel doesn't consume the two replies either.
    EXPECT_EQ(queue->finishedRequests->get_Count(), 2);
}

TEST_F(RecordReplyTest, AFlowWhoseRequestsWereDroppedFailsAndCanBeClosed)
{
    StartService();
    MakeScreen(Owner::Board, "");
    screen->OpenRanking();
    TakeCalls();
    // A few frames are enough, as nothing is sent and no answer has to arrive.
    for (int frame = 0; frame < 10 && !screen->finished; ++frame)
        Tick();
    ASSERT_TRUE(screen->finished) << "the queue dropped both requests unsent";
    EXPECT_EQ(Service().RequestCount(), 0u);
    // Slots 2 and 6 are the two requests of a ranking flow, the own record and the ranking.
    // Dropped requests count as failed, so the flow still ends and the panel can be closed.
    EXPECT_EQ(Status()[2], -1);
    EXPECT_EQ(Status()[6], -1);
    EXPECT_EQ(Panel(), "shown close retry");
    EXPECT_EQ(ShownPicture(), int32_t(RecordMessage::RequestFailed));
    Tap(kCloseX, kCloseY);
    EXPECT_EQ(TakeCalls(), "board sound 1; board busy 0");
    EXPECT_EQ(Panel(), "hidden");
}
