// The fade panel frame by frame on the virtual clock: the opacity and the
// load of a scene change for a few delays and time scales, the log of a
// dropped request, and the fade-out.
#include "Game/State/Tests/StateSceneTestFixture.h"

#include "Game/State/GameState.h"
#include "Game/Toolkit/ScreenScale.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Text/GUIElement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Aotrun;
using Game::FadePanel;
using Game::GameState;
using StateSceneTest::StateSceneTest;

namespace
{
struct Trace
{
    const char* what;
    float delay;
    float timeScale;
    float dt;
    int loadFrame; // the frame (from 1) whose routine step asks for the load
};

const Trace kTraces[] = {
    // Frame times exact in binary, so the frame the wait ends on is exact.
    {"delay 0: opaque on the first update, the load on the next step", 0, 1, 0.03125f, 1},
    {"delay 0.5 at 32 frames a second", 0.5f, 1, 0.03125f, 16},
    {"delay 0.5 in a paused game", 0.5f, 0, 0.03125f, 16},
    {"delay 0.5 with long frames", 0.5f, 1, 0.3125f, 2},
};
} // namespace

TEST_F(StateSceneTest, AFadeLoadTracedFrameByFrame)
{
    for (const Trace& c : kTraces)
    {
        SCOPED_TRACE(c.what);
        Game::ScreenScale::cctor();
        SetScreen(1136, 640);
        Time().Manager()->SetTimeScale(c.timeScale);
        GameState::Statics().sceneLoading = false;
        ForgetLoads();
        Ref<FadePanel> panel = MakePanel();
        PanelFrame(panel);
        panel->LoadSceneDelayed("Title"_s, c.delay);
        EXPECT_EQ(panel->backgroundImage->get_color().a, 0.0f);

        int frame = 0;
        while (LoadsAsked().empty() && frame < 100)
        {
            PanelFrame(panel, c.dt);
            ++frame;
            const float expected = c.delay == 0 ? 1.0f : std::fmin(1.0f, frame * c.dt / c.delay);
            EXPECT_NEAR(panel->backgroundImage->get_color().a, expected, 1e-4f) << "frame " << frame;
            EXPECT_TRUE(panel->panelRoot->get_activeSelf()) << "frame " << frame;
        }
        EXPECT_EQ(frame, c.loadFrame);
        EXPECT_EQ(LoadsAsked(), std::vector<std::string>{"Title"});
        EXPECT_TRUE(GameState::Statics().sceneLoading) << "set until the level reports in";

        // The level arrives by the next frame; the panel, on the persistent
        // object, hides itself.
        PanelFrame(panel, c.dt);
        EXPECT_EQ(LevelsLoaded(), std::vector<std::string>{"Title"});
        EXPECT_FALSE(panel->panelRoot->get_activeSelf());
        EXPECT_FALSE(GameState::Statics().sceneLoading);
        EXPECT_EQ(panel->backgroundImage->get_color().a, 1.0f) << "opacity stays until the next change";
    }
}

TEST_F(StateSceneTest, ARequestDroppedDuringAChangeIsLoggedInDevelopmentBuildsOnly)
{
    for (bool development : {false, true}) // the log is kept across both
    {
        SCOPED_TRACE(development);
        SetDebugBuild(development);
        GameState::Statics().sceneLoading = true;
        const size_t loadsBefore = LoadsAsked().size();
        Ref<FadePanel> panel = MakePanel();
        panel->LoadSceneDelayed("Chapter1"_s, 0.5f);
        EXPECT_FALSE(panel->panelRoot->get_activeSelf());
        for (int frame = 0; frame < 40; ++frame)
            PanelFrame(panel);
        EXPECT_EQ(LoadsAsked().size(), loadsBefore);
        EXPECT_EQ(Log().Contains("Fade load of Chapter1 dropped: a scene change is under way"), development);
    }
    SetDebugBuild(false);
}

// The fade-out lowers the opacity to exactly 0 on real time; both fades
// share fadeElapsed, so a frame running both counts its time twice.
TEST_F(StateSceneTest, TheFadeOutRampsDownOnTheSharedElapsedTime)
{
    struct Fade
    {
        const char* what;
        bool in, out;
        std::vector<float> opacity; // after each frame of 1/32 s, fadeDuration 0.125
    };
    const Fade fades[] = {
        {"fade-out", false, true, {0.75f, 0.5f, 0.25f, 0, 0}},
        {"both: the fade-out ends first, the fade-in a frame later", true, true, {0.5f, 0, 1, 1}},
    };
    Time().Manager()->SetTimeScale(0);
    for (const Fade& f : fades)
    {
        SCOPED_TRACE(f.what);
        Ref<FadePanel> panel = MakePanel();
        panel->SetAlpha(1);
        panel->fadeDuration = 0.125f;
        panel->fadeElapsed = 0;
        panel->fadingIn = f.in;
        panel->fadingOut = f.out;
        for (size_t i = 0; i < f.opacity.size(); ++i)
        {
            PanelFrame(panel, 0.03125f);
            EXPECT_NEAR(panel->overlayImage->get_color().a, f.opacity[i], 1e-5f) << "frame " << i;
        }
        EXPECT_FALSE(panel->fadingIn || panel->fadingOut);
    }
}
