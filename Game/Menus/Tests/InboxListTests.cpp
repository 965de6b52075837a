// The inbox list over a recording record screen: its pages as the list
// grows (numbers, texts, the label, hidden rows), wrapping both ways, a
// claim that empties the list, and the busy flag that blocks every button.
#include "Game/Effects/Records/RewardEntry.h"
#include "Game/Menus/Tests/RecordMenusTestFixture.h"
#include "Game/State/GameState.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Text/GUIElement.h"

#include <gtest/gtest.h>

namespace
{
using namespace RecordMenusTesting;
using Calls = std::vector<std::string>;
using Game::GameState;
using KeltoEngine::GameObject;
using KeltoEngine::GUIText;
using KeltoEngine::Rect;

// The four areas do not overlap, so a tap inside one can reach that button alone.
const Rect kBack(20, 20, 100, 50), kPrev(200, 20, 100, 50), kNext(400, 20, 100, 50), kClaim(600, 20, 100, 50);

// Each test calls Open first. It writes the inbox state into the GameState statics, builds the
// component and runs one frame, so the assertions start from a filled first page.
class InboxListTest : public RecordMenusTesting::RecordMenusTest
{
protected:
    // count waiting rewards, the first `listed` of them received ("gift i").
    Ref<RecordingInbox> Open(int32_t count, int32_t listed, bool withScreen = true)
    {
        GameState::StaticFields& s = GameState::Statics();
        // The count and the received entries are set apart on purpose: tests pass 12 with 2
        // received, or 0 with 1 received, to show that the count decides how many rows appear.
        s.recordIntB = count;
        s.recordHelpers = Array<Game::RewardEntry>::New(listed);
        for (int32_t i = 0; i < listed; ++i)
        {
            s.recordHelpers[i] = New<Game::RewardEntry>();
            s.recordHelpers[i]->label = System::String::New("gift " + std::to_string(i));
            // Kind -1 at index 3 means that row 4 gets its number but no text. Page() expects the
            // same exception.
            s.recordHelpers[i]->rewardKind = i == 3 ? -1 : 0; // 3 has nothing to show
        }
        Ref<GameObject> object = New<GameObject>("Inbox"_s);
        Ref<RecordingInbox> inbox = object->AddComponent<RecordingInbox>();
        for (int32_t i = 0; i < inbox->rows->Length(); ++i)
        {
            Ref<GUIText> number = MakeText(("Row " + std::to_string(i)).c_str());
            Ref<GUIText> entry = MakeText(("Row " + std::to_string(i) + " Text").c_str());
            // A marker text: a row that still reads "unchanged" was numbered without its entry
            // text being written.
            entry->set_text("unchanged"_s);
            // The text object must be the number's first child, because Rows() reaches it through
            // GetChild(0).
            entry->get_transform()->set_parent(number->get_transform());
            inbox->rows[i] = number->get_gameObject();
        }
        inbox->backButtonTexture = MakeTexture("Back", kBack);
        inbox->prevButtonTexture = MakeTexture("Previous", kPrev);
        inbox->nextButtonTexture = MakeTexture("Next", kNext);
        inbox->claimButtonTexture = MakeTexture("Claim", kClaim);
        inbox->pageLabel = MakeText("Page Label");
        // Without this panel recordBook stays unset, which is the case the last test covers.
        if (withScreen)
            inbox->recordBook = New<GameObject>("Record Panel"_s)->AddComponent<RecordingScreen>();
        ClearUpdated();
        AddUpdated(object);
        // One frame lets the component start and fill its rows, so the fields above must be set
        // before it.
        Step();
        return inbox;
    }
    // "number|text" per shown row, "-" per hidden one.
    static std::vector<std::string> Rows(const Ref<RecordingInbox>& inbox)
    {
        std::vector<std::string> rows;
        for (Ref<GameObject> row : *inbox->rows)
        {
            Ref<GUIText> entry = row->get_transform()->GetChild(0)->GetComponent<GUIText>();
            // A row counts as hidden when either its own object or its text object is inactive.
            // Both objects must be active for its strings to be compared.
            rows.push_back(row->get_activeSelf() && entry->get_gameObject()->get_activeSelf()
                               ? row->GetComponent<GUIText>()->get_text()->ToUtf8() + "|" + entry->get_text()->ToUtf8()
                               : "-");
        }
        return rows;
    }
};

// Builds the expected Rows() result for one page of ten. Page(21, 5) gives "21.|gift 20" to
// "25.|gift 24" and then five "-" entries, since numbers start at 1 and gifts at 0.
std::vector<std::string> Page(int32_t firstNumber, int32_t shown)
{
    std::vector<std::string> rows;
    for (int32_t i = 0; i < 10; ++i)
    {
        const int32_t n = firstNumber + i;
        rows.push_back(i >= shown ? "-" : std::to_string(n) + ".|" + (n == 4 ? "unchanged" : "gift " + std::to_string(n - 1)));
    }
    return rows;
}

TEST_F(InboxListTest, TwentyFiveEntriesPageTenAtATimeAndWrapBothWays)
{
    Ref<RecordingInbox> inbox = Open(25, 25);
    EXPECT_TRUE(inbox->claimButtonTexture->get_enabled());
    const struct
    {
        Rect button;
        int32_t page;
        std::vector<std::string> rows;
        // The label counts entries, not pages: the last number on the page out of the total, so
        // page 1 of 25 entries reads "20 of 25" and the short last page "25 of 25".
        const char* label;
    } steps[] = {
        {{}, 0, Page(1, 10), "10 of 25"},
        {kNext, 1, Page(11, 10), "20 of 25"},
        {kNext, 2, Page(21, 5), "25 of 25"},
        {kNext, 0, Page(1, 10), "10 of 25"},
        {kPrev, 2, Page(21, 5), "25 of 25"},
        {kPrev, 1, Page(11, 10), "20 of 25"},
    };
    // The steps build on each other: each tap starts from the page the step before it left, so
    // their order matters.
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.label + std::string(" on page ") + std::to_string(step.page));
        // The first step has an empty rectangle of width 0, so it checks the page as opened,
        // without a tap.
        if (step.button.get_width() > 0)
        {
            Tap(step.button);
            EXPECT_EQ(TakeCalls(), Calls{"sound 0"});
        }
        EXPECT_EQ(inbox->page, step.page);
        EXPECT_EQ(Rows(inbox), step.rows);
        EXPECT_EQ(inbox->pageLabel->get_text()->ToUtf8(), step.label);
    }
}

TEST_F(InboxListTest, AnEmptyInboxHidesEveryRowAndStaysOnItsOnePage)
{
    // One entry is received but the count is 0, and the count wins: the row stays hidden and the
    // claim button is disabled.
    Ref<RecordingInbox> inbox = Open(0, 1);
    EXPECT_EQ(Rows(inbox), std::vector<std::string>(10, "-"));
    EXPECT_EQ(inbox->pageLabel->get_text()->ToUtf8(), "0 of 0");
    EXPECT_FALSE(inbox->claimButtonTexture->get_enabled());
    // With a single page, wrapping in either direction lands on page 0 again.
    for (Rect button : {kNext, kPrev})
    {
        Tap(button);
        EXPECT_EQ(inbox->page, 0);
    }
}

TEST_F(InboxListTest, EntriesNotReceivedShowTheirNumberOnly)
{
    Ref<RecordingInbox> inbox = Open(12, 2);
    std::vector<std::string> expected = {"1.|gift 0", "2.|gift 1"};
    for (int32_t n = 3; n <= 10; ++n)
        expected.push_back(std::to_string(n) + ".|unchanged");
    EXPECT_EQ(Rows(inbox), expected);
    // The new count reaches the game state and the label within the call, with no frame in
    // between.
    inbox->SetEntryCount(3);
    EXPECT_EQ(GameState::Statics().recordIntB, 3);
    EXPECT_EQ(inbox->pageLabel->get_text()->ToUtf8(), "3 of 3");
}

TEST_F(InboxListTest, AClaimBlocksTheScreenUntilTheRecordScreenEndsItAndEmptiesTheList)
{
    Ref<RecordingInbox> inbox = Open(12, 12);
    EXPECT_EQ(inbox->recordBook->rewardScreen.Get(), inbox.Get()) << "the panel answers to the screen";
    Tap(kNext);
    // Drops the page turn's sound, so the next check sees the claim's calls alone.
    TakeCalls();
    Tap(kClaim);
    EXPECT_EQ(TakeCalls(), (Calls{"sound 0", "confirm rewards"}));
    EXPECT_TRUE(inbox->IsBusy());

    // Busy: no button and no page turn reacts.
    for (Rect button : {kClaim, kNext, kPrev, kBack})
        Tap(button);
    EXPECT_EQ(TakeCalls(), Calls{});
    EXPECT_EQ(TakeLoads(), std::vector<std::string>{});
    EXPECT_EQ(inbox->page, 1);

    // The record screen's reply: granted, then the request ends.
    inbox->ClearRewards();
    // Busy ends only here; the claim itself leaves the flag set until the reply clears it.
    inbox->SetBusy(false);
    EXPECT_EQ(GameState::Statics().recordIntB, 0);
    // The list was on page 1, which no longer exists with no entries, so the page has to go back
    // to 0.
    EXPECT_EQ(inbox->page, 0);
    EXPECT_EQ(Rows(inbox), std::vector<std::string>(10, "-"));
    EXPECT_EQ(inbox->pageLabel->get_text()->ToUtf8(), "0 of 0");
    EXPECT_FALSE(inbox->claimButtonTexture->get_enabled());
    Tap(kClaim);
    EXPECT_EQ(TakeCalls(), Calls{}) << "a disabled claim button is no button";

    Tap(kBack);
    EXPECT_EQ(TakeCalls(), Calls{"sound 3"});
    EXPECT_EQ(TakeLoads(), std::vector<std::string>{"Title"});
}

TEST_F(InboxListTest, WithoutARecordScreenTheClaimOnlySounds)
{
    Ref<RecordingInbox> inbox = Open(4, 4, false);
    Tap(kClaim);
    EXPECT_EQ(TakeCalls(), Calls{"sound 0"});
    // With no panel to send the reply that ends a request, the flag must stay clear, and the four
    // rewards remain.
    EXPECT_FALSE(inbox->IsBusy());
    EXPECT_EQ(GameState::Statics().recordIntB, 4);
}
} // namespace
