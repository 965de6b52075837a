// The options panel's frames traced with injected touches and keys: the
// slider drag and the volumes it applies (heard in the mix at once), the
// key steps and the navigator's ring of columns, the buttons, and the debug
// gesture and GUI taking the touches.
#include "Game/Battle/Dialogs/Tests/DialogsTestFixture.h"

#include "Game/Battle/Dialogs/OptionsPanel.h"
#include "Game/Effects/Audio/SoundManager.h"
#include "Game/State/GameState.h"
#include "Game/Toolkit/GridNavigator.h"
#include "Game/Toolkit/GuiPalette.h"

#include "ScriptingApi/Core/Behaviour.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Text/GUIElement.h"

#include <string>
#include <vector>

namespace DialogsTest
{
namespace
{
using Game::GameState;
using Game::GuiPalette;
using Game::OptionsPanel;
using KeltoEngine::Color;
using KeltoEngine::GameObject;
using KeltoEngine::Rect;
using ToolkitTest::FingerEvent;

// The middle of each track, and x at a percentage of the knob's range.
constexpr float kControlY = Layout::kControlTrackY + 20, kEffectsY = Layout::kEffectsTrackY + 20,
                kMusicY = Layout::kMusicTrackY + 20;
float X(float percent) { return 474.0f + percent / 100.0f * 288.0f; }

class OptionsPanelInputTest : public DialogsFixture
{
protected:
    void SetUp() override
    {
        DialogsFixture::SetUp();
        SetDebugBuild(false); // the debug GUI starts off
        panel = MakeOptionsPanel();
        title = New<GameObject>("Title"_s);
        title->AddComponent<RecordingTitleMenu>();
    }
    void Open()
    {
        panel->SetVisible(true);
        panel->Open(title, 0);
        TakeCalls();
    }
    // One frame of the panel with these touches (none: fingers all up).
    void Step(std::vector<FingerEvent> events)
    {
        if (events.empty())
            NextFrame();
        else
            TouchFrame(events);
        panel->Update();
    }
    void Tap(float x, float y)
    {
        Step({{0, kBegan, x, y}});
        Step({{0, kEnded, x, y}});
        Step({});
    }
    // A key released in the panel's frame (the editor platform answers keys).
    void Release(const char* key)
    {
        Key(key, true);
        Frame(kFrame, {panel->get_gameObject()});
        Key(key, false);
        Frame(kFrame, {panel->get_gameObject()});
    }
    double Heard()
    {
        const unsigned kBlock = 4410;
        Mix(kBlock);
        return Rms(Mix(kBlock), 0, kBlock);
    }

    Ref<OptionsPanel> panel;
    Ref<GameObject> title;
};

TEST_F(OptionsPanelInputTest, AVolumeDragIsAppliedAndHeardAtOnceAndCancelGivesTheOldOneBack)
{
    PlayMusicTone();
    GameState::SetMusicVolume(80);
    const double opening = Heard();
    Open();
    panel->SelectPage1();

    // The effects track at a quarter: volume 25 in the same frame.
    Step({{0, kBegan, X(25), kEffectsY}});
    EXPECT_TRUE(panel->isDragging);
    EXPECT_EQ(panel->editedSettings[2], 25);
    EXPECT_FLOAT_EQ(Game::SoundManager::GetEffectsVolume(), 0.25f);
    EXPECT_EQ(panel->volumeSliderBars[0]->get_color(), GuiPalette::Statics().tint3) << "lit while dragged";
    Step({{0, kMoved, 10, kEffectsY}});
    EXPECT_EQ(panel->editedSettings[2], 0) << "left of the track";
    Step({{0, kEnded, 950, kEffectsY}});
    EXPECT_EQ(panel->editedSettings[2], 100) << "the lifting frame still counts";
    Step({});
    EXPECT_FALSE(panel->isDragging);
    EXPECT_EQ(panel->volumeSliderBars[0]->get_color(), GuiPalette::Statics().tint0);

    // The music track: heard at the new volume at once.
    Step({{0, kBegan, X(25), kMusicY}});
    Step({{0, kEnded, X(25), kMusicY}});
    Step({});
    EXPECT_EQ(panel->editedSettings[5], 25);
    EXPECT_NEAR(Heard(), 25.0 / 80.0 * opening, 0.005);
    EXPECT_FLOAT_EQ(panel->volumeSliderKnobs[1]->get_pixelInset().get_x(), X(25));

    Tap(Layout::ButtonX(3) + 60, Layout::kMenuY + 25); // cancel
    EXPECT_NEAR(Heard(), opening, 0.005);
    EXPECT_FLOAT_EQ(Game::SoundManager::GetEffectsVolume(), 1.0f);
    EXPECT_EQ(GameState::Statics().settings[5], 80);
}

TEST_F(OptionsPanelInputTest, OnlyATouchBeginningOnATrackDragsIt)
{
    Open();
    const Color marked(0.9f, 0.0f, 0.0f, 1.0f);
    panel->controlSliderBars[0]->set_color(marked);
    Step({});
    EXPECT_EQ(panel->controlSliderBars[0]->get_color(), GuiPalette::Statics().tint0) << "every frame without touches";

    Step({{0, kBegan, 300, kControlY}});
    Step({{0, kMoved, X(40), kControlY}});
    EXPECT_FALSE(panel->isDragging) << "began beside the track";
    EXPECT_EQ(panel->editedSettings[6], 50);
    Step({{0, kEnded, X(40), kControlY}});
    Step({});

    // Set 0's slider is entry 6; leaving the track keeps the drag.
    // Half a percent in: the percentage is truncated.
    Step({{0, kBegan, X(60.5f), kControlY}});
    Step({{0, kMoved, X(70.5f), 600}});
    EXPECT_EQ(panel->editedSettings[6], 70);
    EXPECT_EQ(panel->editedSettings[1], 50) << "set 1's value untouched";
    EXPECT_FLOAT_EQ(panel->controlSliderKnobs[0]->get_pixelInset().get_x(), X(70));
    // A second finger ends the frame before the drag: the value stays.
    Step({{0, kMoved, X(90), kControlY}, {1, kBegan, 800, 100}});
    EXPECT_EQ(panel->editedSettings[6], 70);
    EXPECT_TRUE(panel->isDragging);
    EXPECT_FALSE(panel->showDebugGui) << "two fingers are no gesture";
    EXPECT_FALSE(panel->debugGuiBehaviour->get_enabled());
    Step({{0, kEnded, X(90), kControlY}, {1, kEnded, 800, 100}});
    Step({});

    panel->ChooseOptionSet1();
    Step({{0, kBegan, X(20.5f), kControlY}});
    EXPECT_EQ(panel->editedSettings[1], 20);
    EXPECT_EQ(panel->editedSettings[6], 70);
}

TEST_F(OptionsPanelInputTest, TappedButtonsRunTheirCommandsAndAHeldMenuButtonEndsTheFrame)
{
    Open();
    struct Case
    {
        const char* button;
        float x, y;
        const char* settings;
        int32_t page;
    };
    using namespace Layout;
    const Case cases[] = {
        {"set 1", ButtonX(1) + 60, kOptionSetY + 25, "1,50,100,1,1,80,50,1", 0},
        {"four-way 3", ButtonX(3) + 60, kFourWayY + 25, "1,50,100,1,3,80,50,1", 0},
        {"set 0", ButtonX(0) + 60, kOptionSetY + 25, "0,50,100,1,3,80,50,1", 0},
        {"four-way 0", ButtonX(0) + 60, kFourWayY + 25, "0,50,100,1,3,80,50,0", 0},
        {"page-1 tab", ButtonX(1) + 60, kTabY + 25, "0,50,100,1,3,80,50,0", 1},
        {"quality 2", ButtonX(1) + 60, kQualityY + 25, "0,50,100,2,3,80,50,0", 1},
        {"page-0 tab", ButtonX(0) + 60, kTabY + 25, "0,50,100,2,3,80,50,0", 0},
    };
    for (const Case& c : cases)
    {
        Tap(c.x, c.y);
        std::string settings;
        for (int32_t i = 0; i < 8; ++i)
            settings += (i ? "," : "") + std::to_string(panel->editedSettings[i]);
        EXPECT_EQ(settings, c.settings) << c.button;
        EXPECT_EQ(panel->currentPage, c.page) << c.button;
        EXPECT_EQ(TakeCalls(), std::vector<std::string>{"title sound 0"}) << c.button;
    }

    // The option-set-1 button under the OK button: only OK is looked at.
    panel->optionButtonTextures[1]->set_pixelInset(Rect(ButtonX(4), kMenuY, 120, 50));
    const Color before = panel->optionButtonTextures[1]->get_color();
    Step({{0, kBegan, ButtonX(4) + 60, kMenuY + 25}});
    EXPECT_EQ(panel->optionButtonTextures[1]->get_color(), before) << "not tested";
    Step({{0, kEnded, ButtonX(4) + 60, kMenuY + 25}});
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"title sound 0", "title panel open 0"})) << "OK, once";
    EXPECT_EQ(GameState::Statics().settings[3], 2);
    EXPECT_EQ(StoredSettings(), "0,50,100,2,3,80,50,0");
}

TEST_F(OptionsPanelInputTest, KeysStepTheSlidersAndWalkAndWrapTheColumns)
{
    SetPlatform(0); // an editor platform: key releases count
    Ref<Game::GridNavigator> navigator = UseNavigator();
    Open();

    // Down walks page 0's ring 0, 2, 3, 4, 1 and back to 0.
    for (int32_t column : {2, 3, 4, 1, 0})
    {
        Release("down");
        EXPECT_EQ(navigator->GetColumn(), column);
    }
    Release("up");
    EXPECT_EQ(navigator->GetColumn(), 1);
    EXPECT_EQ(TakeCalls(), std::vector<std::string>(6, "title sound 0"));

    // The page-0 slider in steps of 10, clamped.
    navigator->SetColumn(3);
    const struct
    {
        int32_t from;
        const char* key;
        int32_t to;
    } steps[] = {{5, "left", 0}, {95, "right", 100}, {50, "left", 40}};
    for (const auto& step : steps)
    {
        panel->editedSettings[6] = step.from;
        Release(step.key);
        EXPECT_EQ(panel->editedSettings[6], step.to) << step.from << " " << step.key;
        EXPECT_FLOAT_EQ(panel->controlSliderKnobs[0]->get_pixelInset().get_x(), X(float(step.to)));
        EXPECT_EQ(TakeCalls(), std::vector<std::string>{"title sound 0"});
    }

    // The four-way column wraps both ways.
    panel->SelectNavigatorColumn(4);
    navigator->SetRow(3);
    panel->editedSettings[7] = 3;
    Release("right");
    EXPECT_EQ(panel->editedSettings[7], 0);
    EXPECT_EQ(navigator->GetRow(), 0);
    Release("left");
    EXPECT_EQ(panel->editedSettings[7], 3);
    EXPECT_EQ(navigator->GetRow(), 3);

    // The tab column switches the page and the highlight follows.
    panel->SelectNavigatorColumn(0);
    Release("right");
    EXPECT_EQ(panel->currentPage, 1);
    EXPECT_EQ(navigator->GetRow(), 1);
    Release("up");
    EXPECT_EQ(navigator->GetColumn(), 1) << "page 1's ring: 0 up to 1";
    Release("up");
    EXPECT_EQ(navigator->GetColumn(), 7);

    // The music slider applies its step at once; X on OK stores.
    panel->SelectNavigatorColumn(6);
    Release("left");
    EXPECT_EQ(panel->editedSettings[5], 70);
    EXPECT_FLOAT_EQ(Game::SoundManager::GetVolume(), 0.7f);
    panel->SelectNavigatorColumn(1);
    navigator->SetRow(1);
    TakeCalls();
    Release("x");
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"title sound 0", "title panel open 0"}));
    EXPECT_EQ(GameState::Statics().settings[5], 70);
    EXPECT_FALSE(Log().Contains("Exception"));
}

TEST_F(OptionsPanelInputTest, TheDebugGuiTakesTheTouchesAndOnlyThreeFingersInTheCornersOpenIt)
{
    Open();
    panel->showDebugGui = true;
    Tap(Layout::ButtonX(1) + 60, Layout::kTabY + 25);
    EXPECT_EQ(panel->currentPage, 0) << "the tab is not looked at";
    panel->showDebugGui = false;

    // Three fingers, two in opposite corners: the gesture, in a development build.
    SetDebugBuild(true);
    Step({{0, kBegan, 10, 10}, {1, kBegan, 950, 630}, {2, kBegan, 480, 320}});
    EXPECT_TRUE(panel->showDebugGui);
    EXPECT_TRUE(panel->debugGuiBehaviour->get_enabled());
    Step({{0, kEnded, 10, 10}, {1, kEnded, 950, 630}, {2, kEnded, 480, 320}});
    Step({});
    Tap(Layout::ButtonX(1) + 60, Layout::kTabY + 25);
    EXPECT_EQ(panel->currentPage, 0);
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{});
}
} // namespace
} // namespace DialogsTest
