// The fade panel's scene changes on the virtual clock: which variant of a
// scene name loads on which layout, overlapping requests, the scene left,
// a change asked for in a paused game, and a scene the build lacks; then
// the panel's own fade and tip.
#include "Game/State/Tests/StateSceneTestFixture.h"

#include "Game/State/GameState.h"
#include "Game/Toolkit/ScreenScale.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Text/GUIElement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Aotrun;
using Game::FadePanel;
using Game::GameState;
using StateSceneTest::StateSceneTest;

namespace
{
std::string Utf8(const Ref<System::String>& text) { return text ? text->ToUtf8() : "<null>"; }

struct SceneChange
{
    const char* what;
    int32_t width, height;
    const char* leftScene; // the level loaded when the change is asked for
    std::vector<const char*> requests; // all in one frame
    bool resolveName;
    float timeScale;
    // Expected:
    std::vector<std::string> asked; // level loads asked for
    bool loaded;                    // the level loaded (it is in the build)
    const char* previous;           // previousSceneName afterwards
};

const SceneChange kSceneChanges[] = {
    {"phone layout: the plain name", 1136, 640, "Base", {"Title"}, true, 1, {"Title"}, true, "Base"},
    {"aspect exactly 1.5 is the phone's", 960, 640, "Base", {"Chapter1"}, true, 1, {"Chapter1"}, true, "Base"},
    {"tablet layout: the suffixed name", 1024, 768, "Base", {"Title"}, true, 1, {"Title_Tablet"}, true, "Base"},
    {"tablet layout: the base scene is never suffixed", 1024, 768, "Title_Tablet", {"Base"}, true, 1, {"Base"},
     true, "Title_Tablet"},
    {"tablet layout, resolve off: the name as given", 1024, 768, "Base", {"Chapter1"}, false, 1, {"Chapter1"}, true,
     "Base"},
    {"two requests in one frame: the first loads", 1136, 640, "Title", {"Chapter1", "Title"}, true, 1, {"Chapter1"},
     true, "Title"},
    {"the tablet scene left is recorded by its own name", 1024, 768, "Title_Tablet", {"Chapter1"}, true, 1,
     {"Chapter1_Tablet"}, true, "Title_Tablet"},
    {"paused game: completes on real time", 1136, 640, "Base", {"Title"}, true, 0, {"Title"}, true, "Base"},
    {"a scene the build lacks", 1136, 640, "Base", {"Nowhere"}, true, 1, {"Nowhere"}, false, "Base"},
};
} // namespace

TEST_F(StateSceneTest, FadeLoadsResolveTheNameCoverTheWaitAndClearTheFlag)
{
    for (const SceneChange& c : kSceneChanges)
    {
        SCOPED_TRACE(c.what);
        Game::ScreenScale::cctor(); // the layout is picked once per run
        SetScreen(c.width, c.height);
        Time().Manager()->SetTimeScale(c.timeScale);
        GameState::Statics().sceneLoading = false;
        SetLoadedLevel(c.leftScene);
        ForgetLoads();
        Ref<FadePanel> panel = MakePanel();
        PanelFrame(panel);

        const double asked = Time().Manager()->GetRealtimeSinceStartup();
        for (const char* request : c.requests)
        {
            if (c.resolveName)
                panel->LoadSceneDelayed(System::String::New(request), 0.5f);
            else
                panel->StartCoroutine_Auto(FadePanel::LoadSceneRoutine(System::String::New(request), false, panel, 0.5f));
            EXPECT_TRUE(GameState::Statics().sceneLoading);
        }
        EXPECT_TRUE(panel->panelRoot->get_activeSelf());
        EXPECT_EQ(panel->backgroundImage->get_color().a, 0.0f);

        for (int frame = 0; frame < 100 && LoadsAsked().empty(); ++frame)
            PanelFrame(panel);
        // The load comes with the first frame at 0.5 real seconds, under the
        // fully opaque panel; until it loads the flag stays set.
        const double waited = Time().Manager()->GetRealtimeSinceStartup() - asked;
        EXPECT_GE(waited, 0.5 - 1e-6);
        EXPECT_LT(waited, 0.5 + kFrame);
        EXPECT_EQ(panel->backgroundImage->get_color().a, 1.0f);
        EXPECT_EQ(panel->overlayImage->get_color().a, 1.0f);
        EXPECT_TRUE(GameState::Statics().sceneLoading);

        for (int frame = 0; frame < 5; ++frame)
            PanelFrame(panel);
        EXPECT_EQ(LoadsAsked(), c.asked);
        EXPECT_EQ(LevelsLoaded(), c.loaded ? c.asked : std::vector<std::string>());
        EXPECT_EQ(Utf8(GameState::Statics().previousSceneName), c.previous);
        EXPECT_FALSE(GameState::Statics().sceneLoading);
        EXPECT_FALSE(panel->panelRoot->get_activeSelf());
        EXPECT_EQ(Log().Contains("Fade load: scene Nowhere is not in the build"), !c.loaded);
    }
}

// After the first change through the panel, every level load hides it and
// clears the flag; before it, a level load leaves both alone.
TEST_F(StateSceneTest, TheLevelLoadedMessageActsOnceALoadWasRequested)
{
    Ref<FadePanel> panel = MakePanel();
    panel->panelRoot->SetActive(true);
    GameState::Statics().sceneLoading = true;
    panel->OnLevelWasLoaded(1);
    EXPECT_TRUE(panel->panelRoot->get_activeSelf());
    EXPECT_TRUE(GameState::Statics().sceneLoading);
    panel->loadRequested = true;
    panel->OnLevelWasLoaded(1);
    EXPECT_FALSE(panel->panelRoot->get_activeSelf());
    EXPECT_FALSE(GameState::Statics().sceneLoading);
}

// The opacity rises with the real frame time, also in a paused game, and
// fades only the current language's tip element; the tip is text in
// language 0 and a picture otherwise.
TEST_F(StateSceneTest, TheFadeRampsOnRealTimeAndTheTipFollowsTheLanguage)
{
    Ref<FadePanel> panel = MakePanel();
    Ref<KeltoEngine::Material> textMaterial = panel->tipText->get_material();
    for (int32_t language : {0, 3})
    {
        SCOPED_TRACE(language);
        GameState::Statics().languageIndex = language;
        panel->tipText->set_text("before"_s);
        panel->ShowTip();
        EXPECT_EQ(panel->tipText->get_enabled(), language == 0);
        EXPECT_EQ(panel->tipPicture->get_enabled(), language != 0);
        EXPECT_EQ(Utf8(panel->tipText->get_text()) != "before", language == 0);

        Time().Manager()->SetTimeScale(0);
        panel->SetAlpha(0);
        panel->tipPicture->set_color(KeltoEngine::Color(0.5f, 0.5f, 0.5f, 0.25f));
        textMaterial->set_color(KeltoEngine::Color(1, 1, 1, 0.25f));
        panel->fadeDuration = 0.1f;
        panel->fadeElapsed = 0;
        panel->fadingIn = true;
        std::vector<float> ramp;
        for (int frame = 0; frame < 6; ++frame)
        {
            PanelFrame(panel, 0.025f);
            ramp.push_back(panel->backgroundImage->get_color().a);
        }
        const std::vector<float> expected = {0.25f, 0.5f, 0.75f, 1, 1, 1};
        for (size_t i = 0; i < ramp.size(); ++i)
            EXPECT_NEAR(ramp[i], expected[i], 1e-5f) << "frame " << i;
        EXPECT_FALSE(panel->fadingIn);
        EXPECT_EQ(panel->backgroundImage->get_color().r, 0.5f) << "colour kept";
        EXPECT_EQ(panel->tipPicture->get_color().a, language == 0 ? 0.25f : 1.0f);
        EXPECT_EQ(textMaterial->get_color().a, language == 0 ? 1.0f : 0.25f);
    }
}
