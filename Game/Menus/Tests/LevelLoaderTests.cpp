// The two level loaders on the virtual clock and real touches.
#include "Game/Menus/LevelLoaders.h"

#include "Game/State/Tests/StateSceneTestFixture.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Text/GUIElement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Aotrun;
using Game::TapLevelLoader;
using Game::TimedLevelLoader;
using KeltoEngine::GameObject;
using StateSceneTest::StateSceneTest;
using ToolkitTest::FingerEvent;

namespace
{
using Loads = std::vector<std::string>;
}

// Frames of 1/8 s (exact): Start runs in the first frame, at real time t0;
// the deadline t0 + 1 is reached exactly 8 frames later, so the first load
// comes in the 9th.
TEST_F(StateSceneTest, TheTimedLoaderLoadsStrictlyAfterItsDelayOfRealTime)
{
    struct Case
    {
        const char* what;
        const char* levelName;
        float timeScale;
        std::string load;
    };
    const Case cases[] = {
        {"an empty name loads build index 1", "", 1, "#1"},
        {"a name loads by name", "Chapter1", 1, "Chapter1"},
        {"a paused game does not hold it back", "", 0, "#1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A scale of 0 stops scaled game time, so the paused case passes only if the loader
        // measures real time.
        Time().Manager()->SetTimeScale(c.timeScale);
        ForgetLoads();
        // A fresh loader for each case, since the delay counts from the loader's own first frame.
        Ref<GameObject> holder = New<GameObject>("Loader"_s);
        Ref<TimedLevelLoader> loader = holder->AddComponent<TimedLevelLoader>();
        // The frame counts below rest on this default: 8 frames of 0.125 s make exactly 1.0 s.
        // Another delay would need other counts.
        EXPECT_EQ(loader->delay, 1.0f);
        loader->levelName = System::String::New(c.levelName);
        // Nine frames, 0 to 8. Frame 0 only sets the starting time and frame 8 falls on the
        // deadline, where a comparison that also accepted equality would already load.
        for (int frame = 0; frame <= 8; ++frame)
            Frame(0.125f, {holder});
        EXPECT_EQ(LoadsAsked(), Loads()) << "not at the deadline itself";
        Frame(0.125f, {holder});
        EXPECT_EQ(LoadsAsked(), Loads{c.load});
        // The loader keeps no note of having asked, so each further frame past the deadline adds
        // another request.
        Frame(0.125f, {holder});
        EXPECT_EQ(LoadsAsked(), (Loads{c.load, c.load})) << "asked again until the scene goes";
    }
}

TEST_F(StateSceneTest, TheTapLoaderLoadsIndexZeroOnATapEndingOverALiveElement)
{
    constexpr int32_t kBegan = 0, kEnded = 3;
    // The four states other than Live must all be ignored without an error. Missing leaves the
    // field unset, while Destroyed leaves it pointing at an element that has been destroyed.
    enum class Element { Live, Missing, Destroyed, Inactive, Disabled };
    struct Case
    {
        const char* what;
        Element element;
        FingerEvent down, up; // the element covers 100..200 x 100..150
        Loads loads;
    };
    const Case cases[] = {
        {"a tap on it", Element::Live, {0, kBegan, 150, 120}, {0, kEnded, 150, 120}, {"#0"}},
        {"started outside, ended over it", Element::Live, {0, kBegan, 500, 500}, {0, kEnded, 150, 120}, {"#0"}},
        {"started over it, ended outside", Element::Live, {0, kBegan, 150, 120}, {0, kEnded, 500, 500}, {}},
        {"missing", Element::Missing, {0, kBegan, 150, 120}, {0, kEnded, 150, 120}, {}},
        {"destroyed", Element::Destroyed, {0, kBegan, 150, 120}, {0, kEnded, 150, 120}, {}},
        {"inactive", Element::Inactive, {0, kBegan, 150, 120}, {0, kEnded, 150, 120}, {}},
        {"disabled", Element::Disabled, {0, kBegan, 150, 120}, {0, kEnded, 150, 120}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Loads add up across cases, so the list is emptied before each one.
        ForgetLoads();
        Ref<GameObject> holder = New<GameObject>("Return"_s);
        Ref<TapLevelLoader> loader = holder->AddComponent<TapLevelLoader>();
        Ref<KeltoEngine::GUITexture> element = MakeTexture("Return Button", KeltoEngine::Rect(100, 100, 100, 50));
        if (c.element != Element::Missing)
            loader->element = element;
        // The element is destroyed after it was assigned, so the loader still holds a reference
        // that looks set.
        if (c.element == Element::Destroyed)
            KeltoEngine::Object::DestroyImmediate(element->get_gameObject());
        if (c.element == Element::Inactive)
            element->get_gameObject()->SetActive(false);
        // Only the element is switched off and its object stays active, unlike the inactive case
        // above.
        if (c.element == Element::Disabled)
            element->set_enabled(false);

        TouchFrame({c.down});
        // The check is called directly, once for each touch frame, so no other part of the loader
        // has a say in the result.
        loader->CheckReturn();
        NextFrame();
        EXPECT_EQ(LoadsAsked(), Loads()) << "the touch's start never counts";
        TouchFrame({c.up});
        loader->CheckReturn();
        NextFrame();
        // Only the point where the touch ends decides. A tap from (500, 500) to (150, 120) loads
        // and the reverse does not.
        EXPECT_EQ(LoadsAsked(), c.loads);
    }
}

// The back keys answer only on the editor platforms (0 and 7), in the frame
// they are released.
TEST_F(StateSceneTest, TheTapLoadersBackKeysLoadIndexZeroOnlyInTheEditor)
{
    struct Case
    {
        int32_t platform;
        const char* key;
        Loads loads;
    };
    const Case cases[] = {{7, "escape", {"#0"}}, {0, "menu", {"#0"}}, {8, "escape", {}}, {8, "menu", {}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.key) + " on platform " + std::to_string(c.platform));
        SetPlatform(c.platform);
        ForgetLoads();
        Ref<GameObject> holder = New<GameObject>("Return"_s);
        // No element is assigned, so the keys must work without one.
        holder->AddComponent<TapLevelLoader>();
        Key(c.key, true);
        Frame(kFrame, {holder});
        EXPECT_EQ(LoadsAsked(), Loads()) << "not while held";
        Key(c.key, false);
        // The release is seen in this frame and the load must be asked for in the same one.
        Frame(kFrame, {holder});
        EXPECT_EQ(LoadsAsked(), c.loads);
        Frame(kFrame, {holder});
        EXPECT_EQ(LoadsAsked(), c.loads) << "once per release";
    }
    // The last case already leaves 8, but setting it here keeps later tests independent of the
    // order of the cases.
    SetPlatform(8);
}
