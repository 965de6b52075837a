// The splash picture sequence and the blink-and-reveal sequence on the
// virtual clock.
#include "Game/Menus/BlinkFadeSequence.h"
#include "Game/Menus/SplashLoader.h"

#include "Game/State/GameState.h"
#include "Game/State/Tests/StateSceneTestFixture.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Rendering/Texture2D.h"
#include "ScriptingApi/Text/GUIElement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Aotrun;
using Game::BlinkFadeSequence;
using Game::SplashLoader;
using KeltoEngine::GameObject;
using KeltoEngine::GUITexture;
using StateSceneTest::StateSceneTest;

namespace
{
using Loads = std::vector<std::string>;
}

TEST_F(StateSceneTest, TheSplashShowsOnePicturePerFrameAtMostThenLoadsAfterTheHold)
{
    struct Case
    {
        const char* what;
        int pictures;
        float dt, timeScale;
        int frames;                  // frames run after the start
        std::vector<int> shownAfter; // pictures shown after each frame
        bool loaded;
    };
    const Case cases[] = {
        // One picture: held 2 s (frames of 1/4 s: the 8th reaches 2.0).
        {"one picture", 1, 0.25f, 1, 8, {1, 1, 1, 1, 1, 1, 1, 1}, true},
        {"one picture, a frame short", 1, 0.25f, 1, 7, {1, 1, 1, 1, 1, 1, 1}, false},
        // Frames of 5/16 s (the engine caps game time at 1/3 s a frame):
        // each shows exactly one new picture; the hold needs 7 of them.
        {"long frames skip no picture", 4, 0.3125f, 1, 10, {2, 3, 4, 4, 4, 4, 4, 4, 4, 4}, true},
        {"long frames, a frame short of the hold", 4, 0.3125f, 1, 9, {2, 3, 4, 4, 4, 4, 4, 4, 4}, false},
        {"a paused game holds the sequence", 3, 0.25f, 0, 10, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Time().Manager()->SetTimeScale(c.timeScale);
        ForgetLoads();
        Ref<GUITexture> screen = MakeTexture("Splash", KeltoEngine::Rect(0, 0, 1136, 640));
        Ref<GameObject> holder = screen->get_gameObject();
        Ref<SplashLoader> splash = holder->AddComponent<SplashLoader>();
        splash->frames = Array<KeltoEngine::Texture>::New(c.pictures);
        for (int i = 0; i < c.pictures; ++i)
            splash->frames[i] = New<KeltoEngine::Texture2D>(2, 2);
        Frame(c.dt, {}); // the start message shows the first picture
        ASSERT_TRUE(screen->get_texture() == splash->frames[0]);
        for (int frame = 0; frame < c.frames; ++frame)
        {
            Frame(c.dt, {holder});
            EXPECT_EQ(splash->frameIndex, c.shownAfter[frame]) << "frame " << frame;
            EXPECT_TRUE(screen->get_texture() == splash->frames[splash->frameIndex - 1]) << "frame " << frame;
        }
        EXPECT_EQ(LoadsAsked(), c.loaded ? Loads{"Title"} : Loads()) << "by its plain name";
    }
}

TEST_F(StateSceneTest, TheBlinkFadesInAndOutThenRevealsAndGoes)
{
    struct Case
    {
        const char* what;
        int reveals;
        float fade, dt, limit;
        std::vector<float> ownAlpha; // after each blink frame
    };
    const Case cases[] = {
        // Frames of 1/4 s, one fade a second: out to 0 and past it (the
        // frame after 1 s flips), then back in.
        {"the default blink", 2, 1, 0.25f, 5, {0.75f, 0.5f, 0.25f, 0, 0, 0.25f, 0.5f, 0.75f, 1, 1}},
        {"a frame longer than a fade flips once", 1, 0.25f, 0.3125f, 5, {0, 1, 0}},
        {"an empty reveal list", 0, 1, 0.25f, 1, {0.75f, 0.5f, 0.25f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Game::GameState::Statics().blinkSequenceSkipped = false;
        Ref<GUITexture> own = MakeTexture("Press Start", KeltoEngine::Rect(0, 0, 200, 50));
        Ref<GameObject> holder = own->get_gameObject();
        Ref<BlinkFadeSequence> blink = holder->AddComponent<BlinkFadeSequence>();
        blink->blinkTimeLimit = c.limit;
        blink->fadeDuration = c.fade;
        blink->revealTextures = Array<GUITexture>::New(c.reveals);
        for (int i = 0; i < c.reveals; ++i)
        {
            blink->revealTextures[i] = MakeTexture("Menu Item", KeltoEngine::Rect(0, 60.0f * i, 200, 50));
            blink->revealTextures[i]->set_enabled(false);
        }
        for (size_t frame = 0; frame < c.ownAlpha.size(); ++frame)
        {
            Frame(c.dt, {holder});
            EXPECT_NEAR(own->get_color().a, c.ownAlpha[frame], 1e-5f) << "frame " << frame;
            EXPECT_TRUE(own->get_enabled()) << "frame " << frame;
        }
        // The reveal comes with the frame reaching the limit.
        while (!blink->isRevealing && blink->blinkTotalTime < 20)
            Frame(0.25f, {holder});
        EXPECT_NEAR(blink->blinkTotalTime, c.limit, 0.25f + 1e-5f);
        EXPECT_FALSE(own->get_enabled());
        for (int i = 0; i < c.reveals; ++i)
        {
            EXPECT_TRUE(blink->revealTextures[i]->get_enabled());
            EXPECT_EQ(blink->revealTextures[i]->get_color().a, 0.0f);
        }
        // The reveal fades in over one fade and the object goes in the
        // frame that passes it.
        Ref<Array<GUITexture>> reveals = blink->revealTextures;
        for (int frame = 0; frame < 4; ++frame)
            Frame(c.fade / 4, {holder});
        ASSERT_TRUE(bool(holder)) << "at exactly one fade";
        for (int i = 0; i < c.reveals; ++i)
            EXPECT_EQ(reveals[i]->get_color().a, 1.0f);
        Frame(c.fade / 4, {holder});
        Frame(c.fade / 4, {});
        EXPECT_FALSE(bool(holder));
        EXPECT_FALSE(Game::GameState::Statics().blinkSequenceSkipped) << "only a skip records it";
    }
}

// Skip starts the reveal at once and records it; a second skip restarts it.
TEST_F(StateSceneTest, SkippingTheBlinkRevealsAndRecordsIt)
{
    Game::GameState::Statics().blinkSequenceSkipped = false;
    Ref<GUITexture> own = MakeTexture("Press Start", KeltoEngine::Rect(0, 0, 200, 50));
    Ref<BlinkFadeSequence> blink = own->get_gameObject()->AddComponent<BlinkFadeSequence>();
    blink->revealTextures = Array<GUITexture>::New({MakeTexture("Menu", KeltoEngine::Rect(0, 60, 200, 50))});
    Frame(0.25f, {own->get_gameObject()});
    own->get_gameObject()->SendMessage("Skip"_s, KeltoEngine::SendMessageOptions::RequireReceiver);
    EXPECT_TRUE(blink->isRevealing);
    EXPECT_TRUE(Game::GameState::Statics().blinkSequenceSkipped);
    Frame(0.25f, {own->get_gameObject()});
    Frame(0.25f, {own->get_gameObject()});
    EXPECT_EQ(blink->revealTextures[0]->get_color().a, 0.5f);
    blink->Skip();
    EXPECT_EQ(blink->revealTextures[0]->get_color().a, 0.0f) << "the reveal starts again";
    EXPECT_EQ(blink->fadeTimer, 0.0f);
    Game::GameState::Statics().blinkSequenceSkipped = false;
}
