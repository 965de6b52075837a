// The sprite-sheet animator's tiles in its real-time pass and game-time
// loop, and the texture and inset selectors by index and layout.
#include "Game/Effects/Tests/EffectsTestFixture.h"

#include "Game/Effects/EffectTexts.h"
#include "Game/Effects/LayoutInsetSelector.h"
#include "Game/Effects/LayoutTextureSelector.h"
#include "Game/Effects/SpriteSheetAnimator.h"
#include "Game/Effects/TextureIndexSetter.h"
#include "Game/Toolkit/ScreenScale.h"

#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Rendering/Renderer.h"
#include "ScriptingApi/Rendering/Texture2D.h"

namespace EffectsTest
{
namespace
{
using Game::SpriteSheetAnimator;
using KeltoEngine::GameObject;
using KeltoEngine::Rect;
using KeltoEngine::Vector3;

// Runs a sprite-sheet animator and three selector components frame by frame and checks what their
// renderer or screen texture shows afterwards. The sheet tests add the animator to an object that
// already has a renderer and material, run one frame to start it, then advance the clock and
// compare its frame counter with the tile read back from the material. The selector tests fill
// arrays with named textures or insets, so the result tells which index was picked. Time scale and
// the screen layout are global state, so they are put back in teardown or before each case.
class SpriteSheetTest : public EffectsTest
{
protected:
    void SetUp() override
    {
        EffectsTest::SetUp();
        sheet = NewObject("sheet", Vector3(0, 0, 0), {"MeshRenderer"});
        renderer = WithMaterial(sheet, "sheet");
    }
    void TearDown() override
    {
        // The time scale outlives the test's objects, so a test that leaves it at 0.5 would slow
        // the clock of the next one.
        KeltoEngine::Time::set_timeScale(1);
        EffectsTest::TearDown();
    }
    // "offset (x, y) scale (x, y)" of the tile shown.
    std::string Tile() const
    {
        const Vector3 offset = MainTextureOffsetOf(renderer), scale = MainTextureScaleOf(renderer);
        char text[96];
        // Three significant digits hide float noise, so tiles can be compared as plain strings.
        std::snprintf(text, sizeof(text), "offset (%.3g, %.3g) scale (%.3g, %.3g)", double(offset.x), double(offset.y),
                      double(scale.x), double(scale.y));
        return text;
    }
    Ref<GameObject> sheet;
    Ref<KeltoEngine::Renderer> renderer;
};

TEST_F(SpriteSheetTest, TheRealTimePassShowsEachTileForAQuarterSecond)
{
    Ref<SpriteSheetAnimator> animator = sheet->AddComponent<SpriteSheetAnimator>();
    Frame(kFrame, {}); // start: the pass of 2 s over 4 x 2 tiles
    EXPECT_EQ(animator->lastFrame, 0);
    EXPECT_EQ(Tile(), "offset (0, 0.5) scale (0.25, 0.5)") << "tile 0 is the top-left tile";
    const struct
    {
        float at;
        int32_t frame;
        const char* tile;
    } kSteps[] = {
        {0.25f, 1, "offset (0.25, 0.5) scale (0.25, 0.5)"},
        {1.3f, 5, "offset (0.25, 0) scale (0.25, 0.5)"},
        {1.99f, 7, "offset (0.75, 0) scale (0.25, 0.5)"},
    };
    const float started = animator->lastRealtime;
    for (const auto& c : kSteps)
    {
        SCOPED_TRACE(c.at);
        // The step is worked out from the time already passed since the start, so each case lands
        // on its own time and rounding does not add up.
        Frame(c.at - (KeltoEngine::Time::get_realtimeSinceStartup() - started), {sheet});
        EXPECT_EQ(animator->lastFrame, c.frame);
        EXPECT_EQ(Tile(), c.tile);
    }
}

TEST_F(SpriteSheetTest, AtExactlyItsRateThePassShowsTileZeroAndEndsOnlyBeyond)
{
    Ref<SpriteSheetAnimator> animator = sheet->AddComponent<SpriteSheetAnimator>();
    Frame(kFrame, {});
    Frame(0.5f, {sheet});
    // Setting the time directly gives exactly 2.0, which a sum of frames might miss. Update then
    // runs with no real time passed since the last frame, so nothing is added to it.
    animator->SetElapsed(2.0f);
    animator->Update();
    EXPECT_EQ(animator->lastFrame, 0) << "frame 8 of 8 tiles";
    EXPECT_EQ(Tile(), "offset (0, 0.5) scale (0.25, 0.5)");
    EXPECT_TRUE(sheet->get_activeSelf());
    // Going past 2 s switches the whole object off, not just the animator.
    Frame(0.01f, {sheet});
    EXPECT_FALSE(sheet->get_activeSelf());
}

// The pass adds real time multiplied by the time scale, so it is not independent of a pause.
TEST_F(SpriteSheetTest, TimeScaleZeroHoldsTheRealTimePass)
{
    Ref<SpriteSheetAnimator> animator = sheet->AddComponent<SpriteSheetAnimator>();
    Frame(kFrame, {});
    Frame(0.3f, {sheet});
    ASSERT_EQ(animator->lastFrame, 1);
    KeltoEngine::Time::set_timeScale(0);
    // 20 frames of 0.25 s are 5 s of real time, well beyond the 2 s pass, so an unscaled timer
    // would have ended it and switched the object off.
    for (int frame = 0; frame < 20; ++frame)
        Frame(0.25f, {sheet});
    EXPECT_EQ(animator->lastFrame, 1);
    EXPECT_NEAR(animator->elapsed, 0.3f, 1e-4f);
    EXPECT_TRUE(sheet->get_activeSelf());
    KeltoEngine::Time::set_timeScale(0.5f);
    // One real second at scale 0.5 adds 0.5 s to the 0.3 s held so far.
    Frame(1.0f, {sheet});
    EXPECT_NEAR(animator->elapsed, 0.8f, 1e-4f) << "at the game's speed";
}

TEST_F(SpriteSheetTest, PlayCallsShowTheirTileInTheSameFrame)
{
    Ref<SpriteSheetAnimator> animator = sheet->AddComponent<SpriteSheetAnimator>();
    Frame(kFrame, {});
    Frame(0.6f, {sheet});
    ASSERT_EQ(animator->lastFrame, 2);
    // No frame runs between the call and the checks, so the tile must be set by the call itself.
    animator->PlayRealtime(4.0f);
    EXPECT_EQ(animator->lastFrame, 0);
    EXPECT_EQ(Tile(), "offset (0, 0.5) scale (0.25, 0.5)");
    animator->PlayScaled(2.0f);
    // The loop takes its tile from the absolute game time and not from the moment of the call, so
    // it may begin in the middle of the sheet. At 2 tiles a second, a game time of 4.6 s gives 9,
    // and 9 % 8 is tile 1.
    const int32_t expected = static_cast<int32_t>(KeltoEngine::Time::get_time() * 2.0f) % 8;
    EXPECT_EQ(animator->lastFrame, expected) << "the tile of the current game time";
    EXPECT_FALSE(animator->useRealtime);
    Frame(0.5f, {sheet});
    EXPECT_EQ(animator->lastFrame, static_cast<int32_t>(KeltoEngine::Time::get_time() * 2.0f) % 8);
    EXPECT_TRUE(sheet->get_activeSelf()) << "the loop never ends";
}

class SelectorTest : public EffectsTest
{
protected:
    // Names the textures t0, t1 and so on by index, so a shown name gives away the index chosen.
    static Ref<Array<KeltoEngine::Texture>> Textures(int32_t count)
    {
        Ref<Array<KeltoEngine::Texture>> textures = Array<KeltoEngine::Texture>::New(count);
        for (int32_t i = 0; i < count; ++i)
        {
            textures[i] = New<KeltoEngine::Texture2D>(2, 2);
            textures[i]->set_name(System::String::New("t" + std::to_string(i)));
        }
        return textures;
    }
    static std::string Shown(const Ref<KeltoEngine::GUITexture>& screen)
    {
        return screen->get_texture() ? screen->get_texture()->get_name()->ToUtf8() : "none";
    }
};

TEST_F(SelectorTest, TextureIndexSetterShowsOnlyExistingEntries)
{
    Ref<KeltoEngine::GUITexture> screen = MakeTexture("screen", Rect(0, 0, 1, 1));
    Ref<Game::TextureIndexSetter> setter = screen->get_gameObject()->AddComponent<Game::TextureIndexSetter>();
    setter->textures = Textures(3);
    setter->textures[1] = nullptr;
    setter->SetTextureIndex(2);
    EXPECT_EQ(Shown(screen), "t2");
    // Index 3 equals the length and entry 1 is null; both calls return quietly and leave t2 on
    // screen.
    setter->SetTextureIndex(3);
    setter->SetTextureIndex(1);
    EXPECT_EQ(Shown(screen), "t2") << "the length and an unset entry change nothing";
    // A negative index is not filtered like one past the end: it reaches the array and raises.
    // Finding the type name at position 0 means the raised text starts with it.
    EXPECT_EQ(Raised([&] { setter->SetTextureIndex(-1); }).rfind("System.IndexOutOfRangeException", 0), 0u);
    EXPECT_EQ(Shown(screen), "t2");
}

// Four textures give index 1 on a phone and 3 on a tablet, two or three give index 1, one gives
// singleIndex, and an empty array leaves the screen without a texture.
TEST_F(SelectorTest, LayoutTextureSelectorChoosesByCountAndReferenceHeight)
{
    const struct
    {
        int32_t count;
        bool tablet; // the layout detected first (else none has run: 640)
        const char* shown;
    } kCases[] = {
        {4, false, "t1"}, {4, true, "t3"}, {2, true, "t1"}, {3, false, "t1"}, {1, true, "t0"}, {0, false, "none"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(std::to_string(c.count) + (c.tablet ? " tablet" : " phone"));
        // The layout is kept in statics, so running the static constructor again clears what the
        // case before detected; otherwise a phone case after a tablet case would still see 768.
        Game::ScreenScale::cctor();
        if (c.tablet)
        {
            SetScreen(1024, 768);
            ASSERT_TRUE(Game::ScreenScale::IsTabletLayout());
        }
        ASSERT_EQ(Game::ScreenScale::GetReferenceHeight(), c.tablet ? 768.0f : 640.0f);
        Ref<KeltoEngine::GUITexture> screen = MakeTexture("screen", Rect(0, 0, 1, 1));
        Ref<Game::LayoutTextureSelector> selector = screen->get_gameObject()->AddComponent<Game::LayoutTextureSelector>();
        selector->textures = Textures(c.count);
        Frame(kFrame, {});
        EXPECT_EQ(Shown(screen), c.shown);
        // Two alternates are enough on a tablet too, because the alternate is taken at index 1 in
        // both layouts.
        selector->alternateTextures = Textures(2);
        selector->UseAlternateTexture();
        EXPECT_EQ(Shown(screen), "t1") << "the alternate at the phone's index";
    }
    Ref<KeltoEngine::GUITexture> screen = MakeTexture("screen", Rect(0, 0, 1, 1));
    Ref<Game::LayoutTextureSelector> selector = screen->get_gameObject()->AddComponent<Game::LayoutTextureSelector>();
    // With a single texture, singleIndex is used without a range check, so 2 in an array of length
    // 1 raises.
    selector->singleIndex = 2;
    selector->textures = Textures(1);
    // Start is called by hand so that the exception reaches Raised and not the frame loop.
    EXPECT_EQ(Raised([&] { selector->Start(); }).rfind("System.IndexOutOfRangeException", 0), 0u);
}

TEST_F(SelectorTest, LayoutInsetSelectorTakesTheLayoutsInset)
{
    for (bool tablet : {false, true})
    {
        SCOPED_TRACE(tablet);
        Game::ScreenScale::cctor();
        // Both sizes are set explicitly, and the inset index follows the layout: 0 for 1136 x 640
        // and 1 for 1024 x 768.
        SetScreen(tablet ? 1024 : 1136, tablet ? 768 : 640);
        Ref<KeltoEngine::GUITexture> screen = MakeTexture("screen", Rect(0, 0, 1, 1));
        Ref<Game::LayoutInsetSelector> selector = screen->get_gameObject()->AddComponent<Game::LayoutInsetSelector>();
        selector->insets = Array<Rect>::New(2);
        selector->insets[0] = Rect(1, 2, 30, 40);
        selector->insets[1] = Rect(5, 6, 70, 80);
        // Clearing the log first makes sure the height line found below was written while this
        // selector started.
        Log().Clear();
        Frame(kFrame, {});
        const Rect inset = screen->get_pixelInset();
        EXPECT_EQ(inset.get_x(), tablet ? 5.0f : 1.0f);
        EXPECT_EQ(inset.get_width(), tablet ? 70.0f : 30.0f);
        EXPECT_TRUE(Log().Contains(std::string(Game::EffectTexts::kLayoutHeight) + (tablet ? "768" : "640")))
            << Log().Text();
    }
}
} // namespace
} // namespace EffectsTest
