// The gauge bar's rectangle for a table of levels, maxima and anchors, and
// the renderer blink's overlays: quads fitted to the screen, the overlay's
// switch and alpha, the hit flash in scaled time.
#include "Game/Battle/Tests/BattleTestFixture.h"

#include "Game/Battle/GaugeBar.h"
#include "Game/Battle/RendererBlink.h"

#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Rendering/Renderer.h"

#include "Runtime/Shaders/Material.h"

#include <cmath>

namespace BattleTest
{
namespace
{
using Game::GaugeBar;
using Game::RendererBlink;
using KeltoEngine::Color;
using KeltoEngine::GameObject;
using KeltoEngine::Rect;
using KeltoEngine::Renderer;
using KeltoEngine::Transform;
using KeltoEngine::Vector3;

// The bar draws itself by changing its texture's pixel inset, so the tests read the result from
// there. The full rectangle spans x 10 to 210, and these two edges are the fixed points of the
// expected values.
class GaugeBarTest : public BattleTest
{
protected:
    // A started bar over the full rectangle (10, 20, 200, 16).
    Ref<GaugeBar> StartedBar(int32_t anchor)
    {
        Ref<GaugeBar> bar = NewBar();
        bar->anchor = anchor;
        // The frame lets the bar start and measure its full width. The anchor is set first, so it
        // is already in place by then.
        Frame(kFrame, {});
        return bar;
    }
    Ref<GaugeBar> NewBar()
    {
        // Replaces the texture of any earlier bar, so Inset reads the newest one. The table test
        // relies on this when it makes a bar for each case.
        texture = MakeTexture("bar", Rect(10, 20, 200, 16));
        return texture->get_gameObject()->AddComponent<GaugeBar>();
    }
    Rect Inset() const { return texture->get_pixelInset(); }
    Ref<KeltoEngine::GUITexture> texture;
};

TEST_F(GaugeBarTest, TheWidthFollowsLevelOverMaximumFromTheAnchoredEdge)
{
    // Width is 200 times level over maximum. With anchor 1, x is 210 minus that width: 5 of 10
    // gives 100 wide at 110, and -5 of 10 gives -100 wide at 310. A zero, negative or NaN maximum
    // has to give width 0 instead of a division result, leaving x on the anchored edge, 10 or 210.
    const struct
    {
        int32_t anchor;
        float level, maximum;
        float x, width;
    } kCases[] = {
        {0, 5, 10, 10, 100},   // the left edge stays
        {1, 5, 10, 110, 100},  // the right edge stays at 210
        {2, 5, 10, 10, 100},   // another anchor moves nothing
        {0, 15, 10, 10, 300},  // not clamped above the maximum...
        {1, -5, 10, 310, -100}, // ...nor below zero
        {0, 5, 0, 10, 0},      // no maximum: an empty bar
        {1, 5, -2, 210, 0},
        {0, 5, NAN, 10, 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << "anchor " << c.anchor << " level " << c.level << " of " << c.maximum);
        Ref<GaugeBar> bar = StartedBar(c.anchor);
        bar->SetLevel(c.level, c.maximum);
        EXPECT_FLOAT_EQ(Inset().get_x(), c.x);
        EXPECT_FLOAT_EQ(Inset().get_width(), c.width);
        EXPECT_FLOAT_EQ(Inset().get_y(), 20);
        EXPECT_FLOAT_EQ(Inset().get_height(), 16);
    }
}

TEST_F(GaugeBarTest, ALevelBeforeStartIsDrawnWhenStartHasMeasuredTheBar)
{
    Ref<GaugeBar> bar = NewBar();
    bar->anchor = 1;
    bar->SetLevel(5, 10);
    // The level is only remembered here: until the bar has measured its full width there is
    // nothing to scale, so the texture keeps its 200.
    EXPECT_FLOAT_EQ(Inset().get_width(), 200);
    Frame(kFrame, {});
    EXPECT_FLOAT_EQ(bar->fullWidth, 200);
    EXPECT_FLOAT_EQ(Inset().get_width(), 100);
    EXPECT_FLOAT_EQ(Inset().get_x(), 110);
}

TEST_F(GaugeBarTest, SetMaximumAloneDoesNotRedrawAndAnchorsMoveOnlyForZeroAndOne)
{
    Ref<GaugeBar> bar = StartedBar(0);
    bar->SetLevel(10, 10);
    // The new maximum takes effect at the next SetValue: 10 of 20 then halves the bar to 100.
    bar->SetMaximum(20);
    EXPECT_FLOAT_EQ(Inset().get_width(), 200);
    bar->SetValue(10);
    EXPECT_FLOAT_EQ(Inset().get_width(), 100);

    // SetAnchor moves the bar at once, using the current width of 100: the right edge at 210 puts
    // x at 110. The 7 leaves x where the last valid anchor put it, and 0 brings it back to 10.
    bar->SetAnchor(1);
    EXPECT_FLOAT_EQ(Inset().get_x(), 110);
    bar->SetAnchor(7);
    EXPECT_FLOAT_EQ(Inset().get_x(), 110);
    bar->SetAnchor(0);
    EXPECT_FLOAT_EQ(Inset().get_x(), 10);
}

class RendererBlinkTest : public BattleTest
{
protected:
    Ref<Transform> Quad(const char* name, Vector3 scale)
    {
        Ref<GameObject> object = NewObject(name, Vector3(0, 0, 0), {"MeshRenderer"});
        // Each quad has a material of its own, so changing the overlay's alpha cannot alter the
        // flash quad.
        object->GetComponent<Renderer>()->set_material(Wrap<KeltoEngine::Material>(NewTextMaterial(name)));
        object->get_transform()->set_localScale(scale);
        return object->get_transform();
    }
    // A blink component at home (1, 2, 3) with both quads; set up on adding.
    Ref<RendererBlink> NewBlink(bool scaleFromY, Vector3 scale)
    {
        Ref<GameObject> object = New<GameObject>("Blink"_s);
        // Adding the component to an active object would set it up immediately, before the quads
        // and scaleFromY are assigned. The position also has to be set by then, since set-up
        // records it as home.
        object->SetActive(false);
        object->get_transform()->set_position(Vector3(1, 2, 3));
        Ref<RendererBlink> blink = object->AddComponent<RendererBlink>();
        blink->scaleFromY = scaleFromY;
        blink->flashQuad = Quad("flash", scale);
        blink->overlayQuad = Quad("overlay", scale);
        object->SetActive(true); // awakes now, with the fields set
        return blink;
    }
    static float Distance(Vector3 a, Vector3 b)
    {
        return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
    }
};

TEST_F(RendererBlinkTest, SetUpFitsBothQuadsToTheScreenAndHidesThem)
{
    // 960 by 640 is an aspect of 1.5, and the fitted x is the quad's height times that. Height 2
    // taken from y gives 3, and height 4 taken from z gives 6. The y and z scales stay as they
    // were.
    SetScreen(960, 640);
    const struct
    {
        bool scaleFromY;
        Vector3 scale;
        Vector3 fitted;
    } kCases[] = {
        {true, Vector3(1, 2, 1), Vector3(3, 2, 1)},
        {false, Vector3(1, 2, 4), Vector3(6, 2, 4)},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.scaleFromY ? "height from y" : "height from z");
        Ref<RendererBlink> blink = NewBlink(c.scaleFromY, c.scale);
        EXPECT_EQ(Show(blink->flashQuad->get_localScale()), Show(c.fitted));
        EXPECT_EQ(Show(blink->overlayQuad->get_localScale()), Show(c.fitted));
        EXPECT_FALSE(RendererBlink::Statics().flashRenderer->get_enabled());
        EXPECT_FALSE(RendererBlink::Statics().overlayRenderer->get_enabled());
        EXPECT_EQ(Show(RendererBlink::Statics().homePosition), "(1.00, 2.00, 3.00)");
    }
}

TEST_F(RendererBlinkTest, TheOverlayShowsWhileBlinkingAndTakesAnAlphaOnlyWhenGiven)
{
    NewBlink(true, Vector3(1, 1, 1));
    Ref<KeltoEngine::Material> material = RendererBlink::Statics().overlayRenderer->get_material();
    // A red base colour shows that SetOverlay replaces the alpha alone and leaves the other
    // channels.
    material->set_color(Color(1, 0, 0, 1));

    RendererBlink::SetOverlay(true, 0.5f);
    EXPECT_TRUE(RendererBlink::Statics().overlayRenderer->get_enabled());
    EXPECT_EQ(material->get_color(), Color(1, 0, 0, 0.5f));
    // SetBlinking only switches the renderer. The 0.5 alpha given earlier must survive being
    // switched off and on again.
    RendererBlink::SetBlinking(false);
    EXPECT_FALSE(RendererBlink::Statics().overlayRenderer->get_enabled());
    RendererBlink::SetBlinking(true);
    EXPECT_TRUE(RendererBlink::Statics().overlayRenderer->get_enabled());
    EXPECT_EQ(material->get_color(), Color(1, 0, 0, 0.5f));
}

TEST_F(RendererBlinkTest, TheFlashRunsInScaledTimeAndASecondHitStartsFromHome)
{
    Ref<RendererBlink> blink = NewBlink(true, Vector3(1, 1, 1));
    Ref<GameObject> object = blink->get_gameObject();
    const Vector3 home(1, 2, 3);
    RendererBlink::StaticFields& s = RendererBlink::Statics();

    RendererBlink::Flash();
    EXPECT_TRUE(s.flashRenderer->get_enabled());
    // The shake starts at an offset of at most shakeMagnitude, 0.1, from home, with a little room
    // for rounding. It stays in the x-y plane, so z is unchanged.
    EXPECT_LE(Distance(s.shakeStart, home), 0.1f + 1e-6f);
    EXPECT_EQ(s.shakeStart.z, home.z);
    Frame(kFrame, {object}); // 0.02 of 0.1 s back towards home
    const Vector3 shaken = object->get_transform()->get_position();
    EXPECT_EQ(Show(shaken), Show(Vector3::Lerp(s.shakeStart, home, 0.2f)));

    // Paused: the flash and the shake stand still.
    KeltoEngine::Time::set_timeScale(0.0f);
    // Thirty frames of 0.02 s make 0.6 s, longer than the 0.5 s flash, so a flash running in
    // unscaled time would have ended here.
    for (int i = 0; i < 30; ++i)
        Frame(kFrame, {object});
    EXPECT_EQ(Show(object->get_transform()->get_position()), Show(shaken));
    EXPECT_FLOAT_EQ(s.flashElapsed, kFrame);
    EXPECT_TRUE(s.flashRenderer->get_enabled());
    KeltoEngine::Time::set_timeScale(1.0f);

    // A second hit while the object is far off: the new shake starts from
    // home, not from where the object is.
    object->get_transform()->set_position(Vector3(9, 9, 9));
    // Shake time 0.1 s and flash time 0.3 s. Starting again also resets the elapsed time, which
    // the first hit had left at one frame.
    RendererBlink::StartFlash(0.1f, 0.3f);
    EXPECT_FLOAT_EQ(s.flashElapsed, 0);
    EXPECT_LE(Distance(s.shakeStart, home), 0.1f + 1e-6f);

    // Home after the shake time; hidden after the flash time (0.3 s).
    for (int i = 0; i < 5; ++i)
        Frame(kFrame, {object});
    EXPECT_EQ(Show(object->get_transform()->get_position()), Show(home));
    EXPECT_TRUE(s.flashRenderer->get_enabled());
    // With the five frames above this makes sixteen, or 0.32 s, one frame beyond the 0.3 s flash,
    // so the check does not depend on rounding at the exact end.
    for (int i = 0; i < 11; ++i)
        Frame(kFrame, {object});
    EXPECT_FALSE(s.flashRenderer->get_enabled());
    EXPECT_FALSE(s.flashing);
    // StartFlash writes its duration into the shared static, where it stays after the flash has
    // ended.
    EXPECT_FLOAT_EQ(s.flashTime, 0.3f);
}
} // namespace
} // namespace BattleTest
