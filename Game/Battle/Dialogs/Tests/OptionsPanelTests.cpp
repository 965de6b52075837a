// The options panel's widgets, opening and commands: knobs and tabs in
// screen pixels, pages, the end of a drag, the controls filled from the
// settings (brought into range), the owner and sound routing by mode, the
// choosing commands and tint refreshes, and closing back to each owner
// with the settings stored or the heard volumes put back.
#include "Game/Battle/Dialogs/Tests/DialogsTestFixture.h"

#include "Game/Battle/Dialogs/OptionsPanel.h"
#include "Game/Battle/PausePanel.h"
#include "Game/Effects/Audio/SoundManager.h"
#include "Game/State/GameState.h"
#include "Game/Toolkit/GridNavigator.h"
#include "Game/Toolkit/GuiPalette.h"
#include "Game/Toolkit/ScreenScale.h"

#include "ScriptingApi/Audio/AudioListener.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Text/GUIElement.h"

#include <cmath>
#include <functional>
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
using KeltoEngine::GUITexture;

// tint0 is the colour of a chosen button and of a track at rest, tint5 that of a button not
// chosen.
Color Bright() { return GuiPalette::Statics().tint0; }
Color Dim() { return GuiPalette::Statics().tint5; }

// "B" bright, "d" dim, "?" anything else, per texture.
std::string Tints(const Ref<Array<GUITexture>>& textures)
{
    std::string tints;
    for (int32_t i = 0; i < textures->Length(); ++i)
    {
        const Color color = textures[i]->get_color();
        // Colours are compared exactly. The six option buttons read as two sets followed by four
        // four-way choices, so "dBdddB" is set 1 with choice 3.
        tints += color == Bright() ? "B" : color == Dim() ? "d" : "?";
    }
    return tints;
}

// Joins the settings in entry order: 0 the chosen option set, 1 set 1's slider, 2 the effects
// volume, 3 the quality level, 4 set 1's four-way choice, 5 the music volume, 6 set 0's slider, 7
// set 0's four-way choice.
std::string Ints(const Ref<Array<int32_t>>& values)
{
    std::string text;
    for (int32_t i = 0; i < values->Length(); ++i)
        text += (i ? "," : "") + std::to_string(values[i]);
    return text;
}

float KnobX(const Ref<GUITexture>& knob) { return knob->get_pixelInset().get_x(); }
float InsetY(const Ref<GUITexture>& texture) { return texture->get_pixelInset().get_y(); }

// The panel is made asleep, and the owner and the player only when Open first needs them. A test
// can therefore change the settings or the navigator before the panel wakes, or put in an owner of
// its own.
class OptionsPanelTest : public DialogsFixture
{
protected:
    void SetUp() override
    {
        DialogsFixture::SetUp();
        panel = MakeOptionsPanel();
    }
    // An owner object of mode's recording type (none for other modes).
    Ref<GameObject> Owner(int32_t mode)
    {
        // Mode 1 drops this object and hands out the pause panel's own one.
        Ref<GameObject> object = New<GameObject>("Owner"_s);
        if (mode == 0)
            object->AddComponent<RecordingTitleMenu>();
        else if (mode == 1)
            object = MakePausePanel(panel)->get_gameObject();
        else if (mode == 2)
            object->AddComponent<RecordingTwinA>();
        else if (mode == 3)
            object->AddComponent<RecordingTwinB>();
        return object;
    }
    // As an owner opens it: shown (woken the first time), then opened.
    void Open(int32_t mode = 0)
    {
        // Modes 1 to 3 look up an object with the player tag while opening and raise when there is
        // none, so it has to exist before panel->Open. It is made once and then shared by later
        // opens.
        if (mode >= 1 && mode <= 3 && !player)
            player = MakePlayer();
        // Kept from one Open to the next. A test that changes the mode clears owner first, or the
        // old type would stay.
        if (!owner)
            owner = Owner(mode);
        panel->SetVisible(true);
        panel->Open(owner, mode);
        // Drops what opening recorded, so a test sees only the calls of its own steps.
        TakeCalls();
    }
    // The knob's x at scale 1. The range of 288 is the 308 track less the 20 knob, so At(30) is
    // 474 + 86.4 = 560.4.
    static float At(float percent) { return 474.0f + percent / 100.0f * 288.0f; }

    Ref<OptionsPanel> panel;
    Ref<GameObject> owner;
    Ref<Game::PlayerController> player;
};

TEST_F(OptionsPanelTest, KnobsAndTabsAreInScreenPixelsAndClampedToTheTrack)
{
    // The track ends are scaled and then shifted: 2 x 474 + 40 = 988, and 988 + 2 x 288 = 1564.
    // The tab drop is a distance, so it is scaled only: 2 x 6 = 12.
    struct Case
    {
        const char* screen;
        float scale, offsetX;
        float minX, maxX, drop;
    } cases[] = {
        {"phone, scale 1", 1.0f, 0.0f, 474.0f, 762.0f, 6.0f},
        {"scale 2 with an offset", 2.0f, 40.0f, 988.0f, 1564.0f, 12.0f},
    };
    for (const Case& c : cases)
    {
        // Set before a new panel is made, as the slider range and the tab drop are worked out when
        // it wakes. The fixture's own panel is not used here.
        Game::ScreenScale::Statics().scaleX = c.scale;
        Game::ScreenScale::Statics().offsetX = c.offsetX;
        Ref<OptionsPanel> woken = MakeOptionsPanel();
        woken->SetVisible(true);
        EXPECT_FLOAT_EQ(woken->sliderMinX, c.minX) << c.screen;
        EXPECT_FLOAT_EQ(woken->sliderMaxX, c.maxX) << c.screen;
        EXPECT_FLOAT_EQ(woken->tabDropOffset, c.drop) << c.screen;
        EXPECT_EQ(woken->keyInput.Get(), nullptr) << "key input off";
        EXPECT_EQ(woken->navigator.Get(), nullptr);
        EXPECT_FLOAT_EQ(woken->tabBaseY, Layout::kTabY) << c.screen;
        EXPECT_FLOAT_EQ(InsetY(woken->menuButtonTextures[0]), Layout::kTabY) << c.screen;
        // The tabs' base y stays 560 at both scales and only the drop grows, which puts the hidden
        // tab at 554 or 548.
        EXPECT_FLOAT_EQ(InsetY(woken->menuButtonTextures[1]), Layout::kTabY - c.drop) << c.screen << ": hidden tab";

        const struct
        {
            // 55 percent lands at 632.4 on the first screen and at 1304.8 on the second. The
            // values -5 and 130 stop at the ends of the track.
            int32_t percent;
            float x;
        } knobs[] = {{0, c.minX}, {100, c.maxX}, {55, c.minX + 0.55f * (c.maxX - c.minX)}, {-5, c.minX}, {130, c.maxX}};
        for (const auto& knob : knobs)
        {
            // Page 0's slider and page 1's have separate setters that must place their knobs
            // alike.
            woken->SetControlSliderValue(0, knob.percent);
            woken->SetVolumeSliderValue(1, knob.percent);
            EXPECT_FLOAT_EQ(KnobX(woken->controlSliderKnobs[0]), knob.x) << c.screen << " " << knob.percent;
            EXPECT_FLOAT_EQ(KnobX(woken->volumeSliderKnobs[1]), knob.x) << c.screen << " " << knob.percent;
        }
        const KeltoEngine::Rect inset = woken->volumeSliderKnobs[1]->get_pixelInset();
        EXPECT_EQ(inset.get_y(), Layout::kMusicTrackY);
        EXPECT_EQ(inset.get_width(), Layout::kKnobWidth);
        EXPECT_EQ(inset.get_height(), 40.0f) << "only x moves";
    }
    EXPECT_FALSE(Log().Contains("Exception"));
}

TEST_F(OptionsPanelTest, ShowPageSwitchesThePageButLeavesCurrentPageToTheCaller)
{
    Open();
    // Set away from 0 to show that ShowPage resets it.
    panel->dragSliderIndex = 1;
    panel->ShowPage(1);
    // ShowPage changes what is seen but not the page number. A caller that forgets to set
    // currentPage leaves the two apart.
    EXPECT_EQ(panel->currentPage, 0);
    EXPECT_EQ(panel->dragSliderIndex, 0);
    EXPECT_FALSE(panel->page0Root->get_activeSelf());
    EXPECT_TRUE(panel->page1Root->get_activeSelf());
    EXPECT_TRUE(panel->volumeSliderKnobs[0]->get_gameObject()->get_activeSelf()) << "with the page's elements";
    // The tabs change places: the one of the page now hidden drops to 554 and the other rises to
    // 560.
    EXPECT_FLOAT_EQ(InsetY(panel->menuButtonTextures[0]), Layout::kTabY - 6);
    EXPECT_FLOAT_EQ(InsetY(panel->menuButtonTextures[1]), Layout::kTabY);
    EXPECT_EQ(panel->pageTitleTexture->get_texture().Get(), panel->pageTitleImages[1].Get());
}

TEST_F(OptionsPanelTest, EndingADragClearsItAndTintsOnlyATrackThePageHas)
{
    Open();
    const Color marked(0.9f, 0.1f, 0.1f, 1.0f);
    struct Case
    {
        // Page 0 has one track and page 1 has two, so index 1 on page 0 and index 2 on page 1 are
        // the first ones past the end.
        int32_t page, index;
        bool tinted;
    } cases[] = {{0, 0, true}, {0, 1, false}, {1, 1, true}, {1, 2, false}};
    for (const Case& c : cases)
    {
        panel->currentPage = c.page;
        panel->dragSliderIndex = c.index;
        panel->isDragging = true;
        panel->dragFingerId = 3;
        Ref<Array<GUITexture>> bars = c.page == 0 ? panel->controlSliderBars : panel->volumeSliderBars;
        // A colour that is neither bright nor dim, so a track left alone can be told from one that
        // was tinted.
        for (int32_t i = 0; i < bars->Length(); ++i)
            bars[i]->set_color(marked);
        // The log runs on through all the cases, so each one compares with the count before it.
        const int errors = Log().Count("bad slider index");
        panel->EndSliderDrag();
        // The drag ends even with a bad index: only the tint is skipped, and one error is logged.
        EXPECT_EQ(panel->dragFingerId, -1);
        EXPECT_FALSE(panel->isDragging);
        for (int32_t i = 0; i < bars->Length(); ++i)
            EXPECT_EQ(bars[i]->get_color(), c.tinted && i == c.index ? Bright() : marked)
                << "page " << c.page << " index " << c.index << " track " << i;
        EXPECT_EQ(Log().Count("bad slider index"), errors + (c.tinted ? 0 : 1));
    }
}

TEST_F(OptionsPanelTest, OpenFillsTheControlsFromTheSettings)
{
    // The two sets differ in slider and in choice, so a control filled from the wrong set's entry
    // shows up: entry 1 gives 30 where entry 6 would give 80.
    GameState::Statics().settings = Array<int32_t>::New({1, 30, 40, 2, 3, 60, 80, 0});
    // Ahead of Open, because the panel picks up its navigator when it wakes.
    Ref<Game::GridNavigator> navigator = UseNavigator();
    Open();
    EXPECT_FLOAT_EQ(KnobX(panel->controlSliderKnobs[0]), At(30)) << "option set 1's slider";
    EXPECT_FLOAT_EQ(KnobX(panel->volumeSliderKnobs[0]), At(40));
    EXPECT_FLOAT_EQ(KnobX(panel->volumeSliderKnobs[1]), At(60));
    // The volumes at opening are kept apart from the working copy, for Cancel to bring back.
    EXPECT_EQ(panel->savedEffectsVolume, 40);
    EXPECT_EQ(panel->savedMusicVolume, 60);
    EXPECT_EQ(Tints(panel->optionButtonTextures), "dBdddB") << "set 1, its four-way choice 3";
    EXPECT_FALSE(panel->optionSet0Element->get_enabled());
    EXPECT_TRUE(panel->optionSet1Element->get_enabled());
    EXPECT_EQ(Tints(panel->qualityButtonTextures), "dB");
    // The first two are the page tabs. The others are Cancel and OK, which stay bright on either
    // page.
    EXPECT_EQ(Tints(panel->menuButtonTextures), "BdBB");
    EXPECT_FLOAT_EQ(InsetY(panel->menuButtonTextures[0]), Layout::kTabY);
    EXPECT_FLOAT_EQ(InsetY(panel->menuButtonTextures[1]), Layout::kTabY - 6);
    EXPECT_TRUE(panel->page0Root->get_activeSelf());
    EXPECT_FALSE(panel->page1Root->get_activeSelf());
    EXPECT_EQ(panel->pageTitleTexture->get_texture().Get(), panel->pageTitleImages[0].Get());
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(panel->optionButtonColors[i], panel->optionButtonTextures[i]->get_color()) << "tint kept " << i;

    // The grid: fifteen cells in eight columns, the page-0 tab highlighted.
    EXPECT_EQ(panel->navigator.Get(), navigator.Get());
    // Columns 0 to 7 hold 2 tabs, 2 menu buttons, 2 option sets, 1 slider, 4 four-way choices, 1
    // and 1 volume sliders and 2 quality buttons, which makes 15.
    EXPECT_EQ(navigator->entries->Count(), 15);
    EXPECT_EQ(navigator->GetColumn(), 0);
    EXPECT_EQ(navigator->GetRow(), 0);
    EXPECT_EQ(navigator->columnCount, 8);

    // The quality buttons show the stored level.
    const struct
    {
        int32_t level;
        const char* tints;
    } levels[] = {{0, "dd"}, {1, "Bd"}, {2, "dB"}};
    for (const auto& level : levels)
    {
        GameState::Statics().settings[3] = level.level;
        // Opened again without being hidden; Open reads the settings afresh each time.
        panel->Open(owner, 0);
        EXPECT_EQ(Tints(panel->qualityButtonTextures), level.tints) << "level " << level.level;
    }
}

TEST_F(OptionsPanelTest, StoredValuesOutOfRangeAreBroughtIntoRangeInTheCopyOnly)
{
    GameState::Statics().settings = Array<int32_t>::New({7, 150, -20, 9, 8, 300, -1, -3});
    Open();
    // Percentages stop at 0 or 100, the set 7 becomes 1 and the quality level 9 becomes 2. A
    // four-way choice out of range falls back to 0 instead of the nearest: 8 becomes 0, not 3.
    EXPECT_EQ(Ints(panel->editedSettings), "1,100,0,2,0,100,0,0");
    EXPECT_EQ(Ints(GameState::Statics().settings), "7,150,-20,9,8,300,-1,-3") << "stored until OK";
    EXPECT_FLOAT_EQ(KnobX(panel->controlSliderKnobs[0]), At(100));
    EXPECT_FLOAT_EQ(KnobX(panel->volumeSliderKnobs[0]), At(0));
    // Set 1 is chosen, so the lit choice comes from entry 4, where the 8 has become 0.
    EXPECT_EQ(Tints(panel->optionButtonTextures), "dBBddd");
    // The four-way choice now moves from a button the panel has.
    panel->ChooseFourWay(2);
    EXPECT_EQ(panel->editedSettings[4], 2);
    EXPECT_EQ(Tints(panel->optionButtonTextures), "dBddBd");
    EXPECT_FALSE(Log().Contains("Exception"));
}

TEST_F(OptionsPanelTest, OpeningTwiceIsOpeningOnceAndACancelledEditIsForgotten)
{
    Open();
    // The tints of a first opening, which both the second one and the one after Cancel must match.
    const std::string tints = Tints(panel->optionButtonTextures) + Tints(panel->menuButtonTextures);
    panel->Open(owner, 0);
    EXPECT_EQ(Tints(panel->optionButtonTextures) + Tints(panel->menuButtonTextures), tints);

    panel->ChooseOptionSet1();
    panel->ChooseFourWay(3);
    panel->SelectPage1();
    panel->ChooseQualityLevel2();
    // The four-way choice goes to entry 4 because set 1 was chosen just before. Set 0's choice in
    // entry 7 is still 1.
    EXPECT_EQ(Ints(panel->editedSettings), "1,50,100,2,3,80,50,1");
    panel->Cancel();
    // Each of the four commands plays sound 0. Cancel plays sound 1 before it closes, so the sound
    // still reaches the title menu ahead of the panel call.
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"title sound 0", "title sound 0", "title sound 0", "title sound 0",
                                                     "title sound 1", "title panel open 0"}));
    // The edits went to the working copy, so Cancel has nothing to undo in the stored settings.
    EXPECT_EQ(Ints(GameState::Statics().settings), "0,50,100,1,1,80,50,1");
    EXPECT_EQ(StoredSettings(), "<none>");

    Open();
    EXPECT_EQ(Ints(panel->editedSettings), "0,50,100,1,1,80,50,1");
    // Cancelled on page 1, but every opening starts on page 0.
    EXPECT_EQ(panel->currentPage, 0);
    EXPECT_EQ(Tints(panel->optionButtonTextures) + Tints(panel->menuButtonTextures), tints);
    EXPECT_FLOAT_EQ(KnobX(panel->controlSliderKnobs[0]), At(50));
}

TEST_F(OptionsPanelTest, SoundsAndClosingGoToTheOwnerOfTheMode)
{
    struct Case
    {
        int32_t mode;
        std::vector<std::string> calls; // PlaySound(1), then Close
    };
    const Case cases[] = {
        {0, {"title sound 1", "title panel open 0"}},
        {1, {"sound 1"}}, // the pause panel itself is shown again
        {2, {"sound 1", "twin A show 1"}},
        {3, {"sound 1", "twin B show 1"}},
    };
    for (const Case& c : cases)
    {
        // Makes Open build an owner of this case's type, while the player carries over from case
        // to case.
        owner = nullptr;
        Open(c.mode);
        panel->PlaySound(1);
        panel->Close();
        EXPECT_EQ(TakeCalls(), c.calls) << "mode " << c.mode;
        EXPECT_FALSE(panel->get_gameObject()->get_activeSelf()) << "mode " << c.mode;
        // The pause panel is a real one and records nothing, so its object is checked instead. In
        // mode 0, which runs first, no player has been made yet and both sides are null.
        if (c.mode == 1)
            EXPECT_TRUE(owner->get_activeSelf());
        else
            EXPECT_EQ(panel->playerController.Get(), player.Get()) << "mode 0 keeps the player";
    }

    // Another mode keeps the owner and the player and plays nothing.
    Ref<KeltoEngine::Component> kept = panel->owner;
    // Mode 5 has no branch of its own, so the owner found for mode 3 stays and neither the sound
    // nor the closing is passed on to it.
    panel->Open(Owner(0), 5);
    panel->PlaySound(0);
    panel->Close();
    EXPECT_EQ(panel->owner.Get(), kept.Get());
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{});
    EXPECT_FALSE(Log().Contains("Exception"));
}

TEST_F(OptionsPanelTest, AMissingOwnerOrPlayerFailsAsTheRuntimeDoes)
{
    // An owner object without the mode's component.
    owner = New<GameObject>("Stranger"_s);
    // The look-up finds no pause panel on the object and leaves owner null, yet opening goes
    // through. The failure comes only when something uses the owner.
    Open(1);
    EXPECT_EQ(panel->owner.Get(), nullptr);
    // Raised gives the exception as text that begins with its type, and only that start is
    // compared.
    EXPECT_EQ(Raised([&] { panel->Close(); }).rfind("System.NullReferenceException", 0), 0u);
    EXPECT_FALSE(panel->get_gameObject()->get_activeSelf()) << "hidden first";
    // In mode 0 sounds go through the owner, which is null here. In modes 1 to 3 they go through
    // the player.
    panel->ownerMode = 0;
    EXPECT_EQ(Raised([&] { panel->PlaySound(0); }).rfind("System.NullReferenceException", 0), 0u);

    // A tagged object without a player controller: no sounds, a debug note.
    KeltoEngine::Object::DestroyImmediate(player->get_gameObject());
    // The real player is destroyed at once, so the tag look-up can find only this object.
    Ref<GameObject> bare = New<GameObject>("Bare"_s);
    SetTag(bare, kPlayerTag);
    owner = Owner(1);
    panel->Open(owner, 1);
    // A tagged object without the component is tolerated: the player stays null and PlaySound
    // leaves a note in the log. Only a missing tagged object raises.
    EXPECT_EQ(panel->playerController.Get(), nullptr);
    panel->PlaySound(0);
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{});
    EXPECT_TRUE(Log().Contains("no player controller"));

    // No object with the player tag at all: the look-up raises after owner.
    KeltoEngine::Object::DestroyImmediate(bare);
    for (int32_t mode : {1, 2, 3})
    {
        // Both are cleared to show how far Open got: the owner is set before the player look-up
        // raises, and the settings are copied only after it.
        panel->owner = nullptr;
        panel->editedSettings = nullptr;
        // Built outside the lambda, so that an exception caught below can only come from Open.
        Ref<GameObject> next = Owner(mode);
        EXPECT_EQ(Raised([&] { panel->Open(next, mode); }).rfind("System.NullReferenceException", 0), 0u);
        EXPECT_NE(panel->owner.Get(), nullptr) << "mode " << mode;
        EXPECT_EQ(panel->editedSettings.Get(), nullptr) << "mode " << mode;
    }
}

TEST_F(OptionsPanelTest, FourWayAndOptionSetChoicesTintAndMoveTheKnob)
{
    // Set 0 has slider 70 and choice 1, set 1 has slider 30 and choice 2, so every switch between
    // the sets moves both the knob and the lit button.
    GameState::Statics().settings = Array<int32_t>::New({0, 30, 100, 1, 2, 80, 70, 1});
    Open();
    EXPECT_EQ(Tints(panel->optionButtonTextures), "BddBdd");

    panel->ChooseFourWay(1); // already active
    EXPECT_EQ(panel->editedSettings[7], 1);
    // The old choice and the new one are the same button here, and it must end up bright, not
    // dimmed as the one being left.
    EXPECT_EQ(Tints(panel->optionButtonTextures), "BddBdd");
    panel->ChooseFourWay(3);
    EXPECT_EQ(panel->editedSettings[7], 3);
    EXPECT_EQ(panel->editedSettings[4], 2) << "set 1's choice untouched";
    EXPECT_EQ(Tints(panel->optionButtonTextures), "BddddB");

    panel->ChooseOptionSet1();
    EXPECT_EQ(panel->editedSettings[0], 1);
    // The one knob on page 0 serves both sets: it moves from 675.6 to 560.4 and back again with
    // set 0.
    EXPECT_FLOAT_EQ(KnobX(panel->controlSliderKnobs[0]), At(30));
    EXPECT_EQ(Tints(panel->optionButtonTextures), "dBddBd") << "entry 4's choice lit";
    EXPECT_FALSE(panel->optionSet0Element->get_enabled());
    EXPECT_TRUE(panel->optionSet1Element->get_enabled());
    panel->ChooseOptionSet0();
    EXPECT_FLOAT_EQ(KnobX(panel->controlSliderKnobs[0]), At(70));
    EXPECT_EQ(Tints(panel->optionButtonTextures), "BddddB");
    EXPECT_TRUE(panel->optionSet0Element->get_enabled());

    panel->ChooseQualityLevel2();
    EXPECT_EQ(panel->editedSettings[3], 2);
    EXPECT_EQ(Tints(panel->qualityButtonTextures), "dB");
    panel->ChooseQualityLevel1();
    EXPECT_EQ(Tints(panel->qualityButtonTextures), "Bd");
    // One sound for each of the six commands, the choice that was already active included.
    EXPECT_EQ(TakeCalls(), std::vector<std::string>(6, "title sound 0"));
    EXPECT_EQ(GameState::GetQualityLevel(), 1) << "nothing stored before OK";
}

TEST_F(OptionsPanelTest, SelectPage1SwitchesOnlyFromPage0)
{
    Open();
    panel->dragSliderIndex = 1;
    panel->SelectPage1();
    EXPECT_EQ(panel->currentPage, 1);
    EXPECT_EQ(panel->dragSliderIndex, 0);
    EXPECT_TRUE(panel->page1Root->get_activeSelf());
    EXPECT_EQ(Tints(panel->menuButtonTextures), "dBBB");

    // The index and the red tab tell the two effects apart: a real page switch would reset the
    // index, while a refresh of the tints alone only recolours the tab.
    panel->dragSliderIndex = 1;
    panel->menuButtonTextures[1]->set_color(Color(1, 0, 0, 1));
    panel->SelectPage1();
    EXPECT_EQ(panel->dragSliderIndex, 1) << "no page switch";
    EXPECT_EQ(Tints(panel->menuButtonTextures), "dBBB") << "only the tints";
    panel->SelectPage0();
    EXPECT_EQ(panel->currentPage, 0);
    EXPECT_TRUE(panel->page0Root->get_activeSelf());
    EXPECT_FALSE(panel->page1Root->get_activeSelf());
}

TEST_F(OptionsPanelTest, RefreshesNeedTheNavigatorAndPutTheChosenTintsBack)
{
    Open();
    // Neither bright nor dim, so Tints shows "?" for every button that a refresh leaves alone.
    const Color blink(0.8f, 0.8f, 0.8f, 0.5f);
    auto Blink = [&] {
        for (auto textures : {panel->menuButtonTextures, panel->optionButtonTextures, panel->qualityButtonTextures})
            for (int32_t i = 0; i < textures->Length(); ++i)
                textures[i]->set_color(blink);
    };
    Blink();
    panel->RefreshAllColors();
    panel->RefreshColumnColors();
    panel->SelectNavigatorColumn(2);
    // Six option buttons and four menu buttons, all untouched: without a navigator the three calls
    // do nothing to them.
    EXPECT_EQ(Tints(panel->optionButtonTextures) + Tints(panel->menuButtonTextures), "??????????") << "no navigator";

    // Assigned by hand because the panel woke without one. Opening again then fills the grid.
    panel->navigator = UseNavigator();
    panel->Open(owner, 0);
    Blink();
    panel->RefreshAllColors();
    EXPECT_EQ(Tints(panel->optionButtonTextures) + Tints(panel->qualityButtonTextures) +
                  Tints(panel->menuButtonTextures),
              "BddBdd" "Bd" "BdBB");

    // Only the navigator's column.
    struct Case
    {
        // Column 2 covers the first two option buttons and column 4 the last four. Column 3 is the
        // slider, which has no button to tint.
        int32_t column;
        const char* tints; // option, quality, menu buttons
    } cases[] = {{0, "??????" "??" "Bd??"}, {1, "??????" "??" "??BB"}, {2, "Bd????" "??" "????"},
                 {3, "??????" "??" "????"}, {4, "??dBdd" "??" "????"}, {7, "??????" "Bd" "????"}};
    for (const Case& c : cases)
    {
        // Repeated for each case, or the tints put back for the column before would still show.
        Blink();
        panel->navigator->SetColumn(c.column);
        panel->RefreshColumnColors();
        EXPECT_EQ(Tints(panel->optionButtonTextures) + Tints(panel->qualityButtonTextures) +
                      Tints(panel->menuButtonTextures),
                  c.tints)
            << "column " << c.column;
    }
}

TEST_F(OptionsPanelTest, SelectNavigatorColumnSelectsTheCellOfTheColumnsValue)
{
    Ref<Game::GridNavigator> navigator = UseNavigator();
    GameState::Statics().settings = Array<int32_t>::New({1, 30, 100, 0, 3, 80, 70, 1});
    Open();
    struct Case
    {
        // The row comes from what the column stands for: the page for the tabs, the chosen set,
        // the four-way choice, and row 0 for the menu buttons and the sliders. The quality row is
        // the level less 1 but not below 0.
        int32_t column, page, row;
    } cases[] = {{0, 0, 0}, {0, 1, 1}, {1, 0, 0}, {2, 0, 1}, {3, 0, 0}, {4, 0, 3}, {5, 1, 0}, {6, 1, 0},
                 {7, 1, 0}}; // quality level 0 selects row 0
    for (const Case& c : cases)
    {
        panel->currentPage = c.page;
        // No case expects row 2, so a row left as it was would fail.
        navigator->SetRow(2);
        panel->SelectNavigatorColumn(c.column);
        EXPECT_EQ(navigator->GetColumn(), c.column);
        EXPECT_EQ(navigator->GetRow(), c.row) << "column " << c.column;
    }
    panel->editedSettings[3] = 2;
    panel->SelectNavigatorColumn(7);
    // Level 2 is the second of the two quality buttons.
    EXPECT_EQ(navigator->GetRow(), 1);
    EXPECT_EQ(navigator->GetRowCount(), 2);
}

TEST_F(OptionsPanelTest, AShortWorkingCopyRaisesInTheFirstCommandReadingAMissingEntry)
{
    Open();
    // Entries 0 to 2 only, so each command below reaches past the end at an entry of its own.
    panel->editedSettings = Array<int32_t>::New({0, 50, 100});
    const std::function<void()> commands[] = {
        [&] { panel->ChooseOptionSet0(); },   // reads entry 6
        [&] { panel->ChooseQualityLevel1(); }, // writes entry 3
        [&] { panel->ChooseFourWay(1); },     // reads entry 7
        [&] { panel->Confirm(); },            // the state reads entry 5
    };
    for (const auto& command : commands)
        EXPECT_EQ(Raised(command).rfind("System.IndexOutOfRangeException", 0), 0u);
    // The failed OK raised before the short copy could replace the stored settings.
    EXPECT_EQ(Ints(GameState::Statics().settings), "0,50,100,1,1,80,50,1");
    // Closing comes after the settings are taken over, so the player keeps the panel when that
    // step fails.
    EXPECT_TRUE(panel->get_gameObject()->get_activeSelf()) << "a failed OK does not close";
}

// The music is heard at the panel's volume at once, Cancel gives back the
// opening volume, OK keeps the new one and stores it.
TEST_F(OptionsPanelTest, TheHeardMusicFollowsTheEditAndCancelRestoresIt)
{
    PlayMusicTone();
    // Equal to entry 5 of the settings, so the volume that Open saves is also the one being heard.
    GameState::SetMusicVolume(80);
    // A block to let a volume change settle, then one measured.
    auto Heard = [&] {
        const unsigned kBlock = 4410;
        Mix(kBlock);
        return Rms(Mix(kBlock), 0, kBlock);
    };
    const double opening = Heard();
    // Proves that the tone is really in the mix. With silence the comparisons below would pass
    // without testing anything.
    EXPECT_GT(opening, 0.05);

    Open();
    // Sets the heard volume and the working copy together. With the entry alone changed, the tone
    // would play on at 80 and Cancel would have nothing to restore.
    GameState::SetMusicVolume(0); // as the panel's music slider applies it
    panel->editedSettings[5] = 0;
    EXPECT_LT(Heard(), 0.001);
    panel->Cancel();
    EXPECT_NEAR(Heard(), opening, 0.005) << "the opening volume is heard again";
    EXPECT_EQ(StoredSettings(), "<none>");
    EXPECT_FALSE(SaveFileWritten());

    Open();
    panel->editedSettings[5] = 30;
    panel->Confirm();
    // The level follows the volume in proportion: from 80 to 30 leaves 0.375 of the opening level.
    EXPECT_NEAR(Heard(), 0.3 / 0.8 * opening, 0.005);
    EXPECT_EQ(StoredSettings(), "0,50,100,1,1,30,50,1");
    EXPECT_TRUE(SaveFileWritten());
    // OK hands over the working copy itself, not another copy of it. Later edits stay out of the
    // stored settings only because the next Open makes a new working copy.
    EXPECT_EQ(GameState::Statics().settings.Get(), panel->editedSettings.Get());
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"title sound 0", "title panel open 0"}));
}

TEST_F(OptionsPanelTest, BothVolumesAtZeroPauseTheAudioUntilOneRises)
{
    PlayMusicTone();
    Open();
    // Entry 2 is the effects volume and entry 5 the music volume; OK applies both.
    panel->editedSettings[2] = 0;
    panel->editedSettings[5] = 0;
    panel->Confirm();
    EXPECT_TRUE(KeltoEngine::AudioListener::get_pause());
    Open();
    // The panel still opens while the audio is paused, and it saves the volume as 0.
    EXPECT_EQ(panel->savedEffectsVolume, 0);
    panel->editedSettings[2] = 20;
    panel->Confirm();
    // One volume above 0 is enough to resume the audio: the music is still at 0 here.
    EXPECT_FALSE(KeltoEngine::AudioListener::get_pause());
    EXPECT_FLOAT_EQ(Game::SoundManager::GetEffectsVolume(), 0.2f);
}
} // namespace
} // namespace DialogsTest
