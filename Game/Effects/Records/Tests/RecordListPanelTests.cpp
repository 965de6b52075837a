// The record service's test panel against the fake service: its buttons,
// the actions they send with the registered id, the record listing, and
// the busy state that ignores presses.
#include "Game/Effects/Records/AdEventController.h"
#include "Game/Effects/Records/RecordListPanel.h"
#include "Game/Effects/Records/Tests/RecordsTestFixture.h"

#include "Runtime/IMGUI/GUIEventType.h"

using namespace RecordsTest;
using Game::RecordListPanel;

namespace
{
// Drives the panel through drawn buttons and simulated presses, with a real client beside it on
// the same object, so a press is followed all the way to the address the fake service receives.
class RecordListPanelTest : public RecordsTest::RecordsTest
{
protected:
    void MakePanel()
    {
        m_Object = NewObject("RecordPanel", {}, {});
        Ref<Game::AdEventController> service = m_Object->AddComponent<Game::AdEventController>();
        m_Panel = m_Object->AddComponent<RecordListPanel>();
        // Assigned before the first step, so the panel already has its client when its first frame
        // runs.
        m_Panel->service = service;
        Step({m_Object});
    }
    // Presses a button and runs frames until its reply is collected.
    void Act(const std::string& caption)
    {
        PressNext(caption);
        Step({m_Object});
        // Confirms that the press started an action. Without this, the wait below would succeed at
        // once on an idle panel, and the caller would check the previous action's results.
        ASSERT_TRUE(m_Panel->busy) << caption;
        ASSERT_TRUE(StepUntil([&] { return !m_Panel->busy; }, {m_Object})) << caption << " never finished";
    }
    // Valid only after a request has arrived, which Act ensures by waiting for the reply.
    std::string LastTarget() { return Service().Targets().back(); }
    // The buttons of the pass's last event (the layout event draws them too).
    static std::vector<DrawnButton> LastPass(std::vector<DrawnButton> buttons)
    {
        // One event draws all twelve buttons, so a layout event followed by a repaint gives 24;
        // the first 12 are dropped and index i is then action i.
        const size_t count = size_t(RecordListPanel::ActionCount);
        EXPECT_EQ(buttons.size() % count, 0u) << "whole passes of twelve";
        if (buttons.size() > count)
            buttons.erase(buttons.begin(), buttons.end() - count);
        return buttons;
    }

    Ref<KeltoEngine::GameObject> m_Object;
    Ref<RecordListPanel> m_Panel;
};
} // namespace

TEST_F(RecordListPanelTest, TwelveButtonsStandAtTheirPlaces)
{
    StartService();
    MakePanel();
    // Discards whatever the set-up frames drew, so that the next call returns only the buttons of
    // the event sent here.
    TakeButtons();
    GUIEvent(kGUIRepaint);
    const std::vector<DrawnButton> buttons = LastPass(TakeButtons());
    // Two columns at x 10 and 220, in rows 50 apart. Action 0 stands alone in the top row and
    // action 11 alone at y 400, below a gap.
    const float places[][2] = {{10, 50},  {10, 100},  {220, 100}, {10, 150},  {220, 150}, {10, 200},
                               {220, 200}, {10, 250}, {220, 250}, {10, 300}, {220, 300}, {10, 400}};
    ASSERT_EQ(buttons.size(), std::size(places));
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        EXPECT_EQ((std::vector<float>{buttons[i].x, buttons[i].y, buttons[i].width, buttons[i].height}),
                  (std::vector<float>{places[i][0], places[i][1], 200, 40}))
            << "action " << i << " (" << buttons[i].caption << ")";
        // The tests press a button by its caption, so two equal captions would make a press
        // ambiguous.
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(buttons[i].caption, buttons[j].caption);
    }
}

TEST_F(RecordListPanelTest, ActionsSendTheIdOfTheLastRegistration)
{
    StartService(R"({"players": ["p-1"]})");
    MakePanel();
    // The captions are read from the drawn buttons and used by index, so the test depends on the
    // order of the actions and not on their wording.
    const auto captions = [] {
        GUIEvent(kGUIRepaint);
        std::vector<std::string> texts;
        for (const DrawnButton& button : LastPass(TakeButtons()))
            texts.push_back(button.caption);
        return texts;
    }();
    Act(captions[1]);
    EXPECT_EQ(LastTarget(), "/v1/profile?id=&badge=0&icon=0") << "no id before registering";
    Act(captions[0]);
    EXPECT_EQ(m_Panel->playerId->ToUtf8(), "p-1");
    EXPECT_EQ(m_Panel->lastResponse->ToUtf8(), "p-1");
    const char* expected[] = {"/v1/profile?id=p-1&badge=0&icon=0", "/v1/record?id=p-1",
                              "/v1/bonus?id=p-1&code=TESTCODE",    "/v1/rewards/list?id=p-1",
                              "/v1/report?id=p-1&count=5",         "/v1/ranking",
                              "/v1/rewards/claim?id=p-1&value=1",  "/v1/mark?id=p-1&value=1",
                              "/v1/reset?id=p-1",                  "/v1/delete?id=p-1",
                              "/v1/notice"};
    // Action 0 is the registration and has no row in the table, hence the shift by one: action 1
    // is compared with expected[0]. The last action is the notice, whose reply is checked below
    // the loop.
    for (size_t action = 1; action < captions.size(); ++action)
    {
        Act(captions[action]);
        EXPECT_EQ(LastTarget(), expected[action - 1]) << "action " << action;
    }
    EXPECT_EQ(m_Panel->lastResponse->ToUtf8(), "no notice");
    // Once a reply is collected, no action is remembered as being under way.
    EXPECT_EQ(m_Panel->lastAction, -1);
}

TEST_F(RecordListPanelTest, ListingActionsLogEveryRecordInOrder)
{
    // The 7 among the records is not an object and must be passed over without a line, so four
    // elements still give three records.
    StartService(R"({"replies": {"record": [{"id": "a", "badge": 1}, 7, {"id": "b", "badge": 2}, {"id": "c", "badge": 3}]},)"
                 R"( "ranking": [{"label": "x1"}, {"label": "x2"}, {"label": "x3"}]})");
    MakePanel();
    GUIEvent(kGUIRepaint);
    const std::vector<DrawnButton> buttons = LastPass(TakeButtons());
    // Action 2 fetches the records and logs their ids; action 6 fetches the ranking and logs the
    // labels.
    const struct
    {
        size_t action;
        const char* lines[3];
    } cases[] = {{2, {"record id = a", "record id = b", "record id = c"}},
                 {6, {"record label = x1", "record label = x2", "record label = x3"}}};
    for (const auto& c : cases)
    {
        // Cleared for each case, so that the lines and the count below belong to this action
        // alone.
        Log().Clear();
        Act(buttons[c.action].caption);
        const std::string text = Log().Text();
        size_t at = 0;
        for (const char* line : c.lines)
        {
            // Each search begins where the previous line was found, so the lines have to appear in
            // the order of the records.
            const size_t found = text.find(std::string("RecordListPanel: ") + line, at);
            ASSERT_NE(found, std::string::npos) << "action " << c.action << ": " << line << " in order\n" << text;
            at = found;
        }
        // The ranking records have no badge, yet the getter is still called once for each of them.
        EXPECT_EQ(Log().Count("AdEventController: field badge"), 3) << "one getter call each";
    }
}

TEST_F(RecordListPanelTest, WhileAReplyIsAwaitedPressesAreIgnoredAndForgotten)
{
    StartService(R"({"silent": ["notice"]})");
    MakePanel();
    GUIEvent(kGUIRepaint);
    const std::vector<DrawnButton> buttons = LastPass(TakeButtons());
    PressNext(buttons[11].caption);
    Step({m_Object});
    // Waits until the request is really held by the service, so that the hundred frames below all
    // fall inside the busy time.
    ASSERT_TRUE(StepUntil([&] { return Service().RequestCount() >= 1; }, {m_Object}));
    for (int frame = 0; frame < 100; ++frame)
    {
        // Pressed in the middle of the wait, with many frames left in which a queued action would
        // show.
        if (frame == 10)
            PressNext(buttons[4].caption);
        Step({m_Object});
        ASSERT_TRUE(m_Panel->busy) << "a service that never answers keeps the panel busy";
        ASSERT_EQ(m_Panel->requestedAction, -1) << "a press while busy is ignored";
    }
    // Releasing ends the held request as a failure, and that too must free the panel.
    Service().Release();
    ASSERT_TRUE(StepUntil([&] { return !m_Panel->busy; }, {m_Object}));
    EXPECT_TRUE(m_Panel->service->HasFailed());
    EXPECT_EQ(m_Panel->lastResponse->ToUtf8(), "") << "a failed action leaves the empty reply";
    // A few idle frames give a remembered press the chance to be sent; the request count of 1 then
    // proves that there was none.
    for (int frame = 0; frame < 5; ++frame)
        Step({m_Object});
    EXPECT_EQ(Service().Targets().size(), 1u) << "the ignored press was not remembered";
}
