// The small menu scripts: the once-per-run notice, the title return, the
// component self-remover and the random tip panel.
#include "Game/Menus/ComponentSelfRemover.h"
#include "Game/Menus/RandomTipPanel.h"
#include "Game/Menus/SmallMenuScripts.h"

#include "Game/Data/GameData.h"
#include "Game/State/GameState.h"
#include "Game/State/Tests/StateSceneTestFixture.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Rendering/Texture2D.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/GcAllocator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Aotrun;
using Game::GameState;
using KeltoEngine::GameObject;
using StateSceneTest::StateSceneTest;

namespace
{
// A null string becomes a readable marker, so a failed comparison prints it and does not
// dereference null.
std::string MenuUtf8(const Ref<System::String>& text) { return text ? text->ToUtf8() : "<null>"; }

} // namespace

// Each notice decides while waking whether it may stay. It needs timedNoticeEnabled set and
// timedNoticeShown still clear, and the one that stays sets the second flag, which turns away
// those that follow.
TEST_F(StateSceneTest, ATimedNoticeStaysOncePerRunAndOnlyWhenEnabled)
{
    GameState::StaticFields& s = GameState::Statics();
    struct Case
    {
        const char* what;
        bool enabled, shownBefore;
        std::vector<bool> keptFirstFrame; // one per notice made
    };
    const Case cases[] = {
        {"the default state keeps none", false, false, {false, false}},
        {"enabled: the first of the run stays", true, false, {true, false, false}},
        {"enabled, one already shown this run", true, true, {false}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        s.timedNoticeEnabled = c.enabled;
        s.timedNoticeShown = c.shownBefore;
        GcVector<Ref<GameObject>> notices;
        for (size_t i = 0; i < c.keptFirstFrame.size(); ++i)
        {
            notices.push_back(New<GameObject>("Notice"_s));
            notices.back()->AddComponent<Game::TimedNotice>();
            // The decision is visible as soon as AddComponent returns: a refused notice is already
            // inactive. Its object goes away with the next frame, which the loop after Frame
            // checks.
            EXPECT_EQ(notices.back()->get_activeSelf(), c.keptFirstFrame[i]) << "notice " << i << " on waking";
        }
        Frame(kFrame, {});
        for (size_t i = 0; i < notices.size(); ++i)
            EXPECT_EQ(bool(notices[i]), c.keptFirstFrame[i]) << "notice " << i << " after its first frame";
        // The flag ends equal to enabled in all three cases: untouched when disabled, set by the
        // first notice, or already set beforehand.
        EXPECT_EQ(s.timedNoticeShown, c.enabled);
        if (c.keptFirstFrame.empty() || !c.keptFirstFrame[0])
            continue;
        // The kept one lives its five seconds (frames of 1/4 s: the
        // engine caps a frame's game time at 1/3 s).
        for (int frame = 0; frame < 19; ++frame)
            Frame(0.25f, {});
        EXPECT_TRUE(bool(notices[0])) << "at 4.75 s";
        Frame(0.25f, {});
        Frame(0.25f, {});
        EXPECT_FALSE(bool(notices[0])) << "after 5 s";
    }
    // These statics outlive the test, so they are put back to the disabled, unshown state for
    // whatever runs next.
    s.timedNoticeEnabled = false;
    s.timedNoticeShown = false;
}

TEST_F(StateSceneTest, TitleReturnFadesToTheTitleInItsFirstFrame)
{
    GameState::StaticFields& s = GameState::Statics();
    Ref<GameState> instanceBefore = s.instance;
    s.sceneLoading = false;
    Ref<Game::FadePanel> panel = MakePanel();
    // The scene change goes through the fade panel of the current GameState, so a temporary
    // instance is placed on the panel's own object and wired to it. The previous instance is put
    // back at the end.
    s.instance = panel->get_gameObject()->AddComponent<GameState>();
    s.instance->fadePanel = panel;

    Ref<GameObject> holder = New<GameObject>("Return To Title"_s);
    holder->AddComponent<Game::TitleReturn>();
    // Adding the component starts nothing yet. The change begins when the first frame runs.
    EXPECT_FALSE(s.sceneLoading);
    PanelFrame(panel);
    EXPECT_TRUE(s.sceneLoading) << "the change starts in the first frame";
    EXPECT_TRUE(panel->panelRoot->get_activeSelf());
    // The loop stops at the first load request, and 40 frames are just an upper bound, so the test
    // does not fix the length of the fade.
    for (int frame = 0; frame < 40 && LoadsAsked().empty(); ++frame)
        PanelFrame(panel);
    EXPECT_EQ(LoadsAsked(), std::vector<std::string>{"Title"});
    s.instance = instanceBefore;
}

TEST_F(StateSceneTest, TheSelfRemoverTakesOnlyItselfOff)
{
    Ref<GameObject> holder = New<GameObject>("Holder"_s);
    Ref<Game::PlaceholderBehaviour> other = holder->AddComponent<Game::PlaceholderBehaviour>();
    Ref<Game::Menus::SelfRemover> remover = holder->AddComponent<Game::Menus::SelfRemover>();
    // Two frames give the remover time to run and its removal time to take effect. The object, its
    // transform and the other behaviour must all survive, so the component is destroyed and not
    // its object.
    Frame(kFrame, {holder});
    Frame(kFrame, {holder});
    EXPECT_FALSE(bool(remover));
    ASSERT_TRUE(bool(holder));
    EXPECT_TRUE(holder->get_activeSelf());
    EXPECT_TRUE(bool(other));
    EXPECT_TRUE(bool(holder->GetComponent<KeltoEngine::Transform>()));
}

TEST_F(StateSceneTest, TheTipPanelShowsTextInLanguageZeroAndAPictureOtherwise)
{
    GameState::StaticFields& s = GameState::Statics();
    // All four values are shared statics that the test overwrites. They are saved here and written
    // back at the end.
    Ref<Array<System::String>> tipsBefore = Game::GameData::Statics().loadingScreenTexts;
    Ref<Array<System::String>> namesBefore = s.loadingImageNames;
    Ref<System::String> pathBefore = s.loadingImagePath;
    const int32_t languageBefore = s.languageIndex;
    // One tip fits the 36-character line and the other, with 51 characters, does not. The pick is
    // random, so the check further down accepts either.
    Game::GameData::Statics().loadingScreenTexts =
        Array<System::String>::New({"Short tip."_s, "Reload before the wave ends to keep the pressure on"_s});
    s.loadingImagePath = "Tips/"_s;
    // A single name leaves the random pick no choice, and joined to the path it gives "Tips/Tip0",
    // the resource registered below.
    s.loadingImageNames = Array<System::String>::New({"Tip0"_s});
    Ref<KeltoEngine::Texture2D> picture = New<KeltoEngine::Texture2D>(4, 4);
    SetResource("Tips/Tip0", picture);

    struct Case
    {
        int32_t language;
        bool text;
    };
    for (const Case& c : {Case{0, true}, Case{1, false}, Case{4, false}})
    {
        SCOPED_TRACE(c.language);
        s.languageIndex = c.language;
        Ref<GameObject> holder = New<GameObject>("Tips"_s);
        // The panel picks its tip when it is enabled, so the object stays inactive until the text
        // and picture elements are attached.
        holder->SetActive(false);
        Ref<Game::RandomTipPanel> tips = holder->AddComponent<Game::RandomTipPanel>();
        tips->tipText = MakeText("Tip Text");
        tips->tipPicture = MakeTexture("Tip Picture", KeltoEngine::Rect(0, 0, 256, 128));
        // A known text is put in first, so the picture languages can prove that they do not write
        // to the hidden element.
        tips->tipText->set_text("before"_s);
        holder->SetActive(true); // shown: a fresh tip
        EXPECT_EQ(tips->tipText->get_enabled(), c.text);
        EXPECT_EQ(tips->tipPicture->get_enabled(), !c.text);
        if (c.text)
        {
            // A short tip unchanged, a long one wrapped at 36 characters.
            const std::string shown = MenuUtf8(tips->tipText->get_text());
            const std::string wrapped = MenuUtf8(Game::GuiUtil::WrapText(
                "Reload before the wave ends to keep the pressure on"_s, 36, true));
            // The wrapped form must really contain a break, otherwise matching it would prove
            // nothing about wrapping.
            EXPECT_NE(wrapped.find('\n'), std::string::npos);
            EXPECT_TRUE(shown == "Short tip." || shown == wrapped) << shown;
        }
        else
        {
            EXPECT_EQ(MenuUtf8(tips->tipText->get_text()), "before") << "the hidden text is left alone";
            EXPECT_TRUE(tips->tipPicture->get_texture() == picture);
        }
    }
    Game::GameData::Statics().loadingScreenTexts = tipsBefore;
    s.loadingImageNames = namesBefore;
    s.loadingImagePath = pathBefore;
    s.languageIndex = languageBefore;
}
