// Screen scaling and the element and camera-viewport layout on the screens
// the game meets: phones, tablets, portrait and the single-precision edges
// of the size classes.
#include "Game/Toolkit/Tests/ToolkitTestFixture.h"

#include "Game/Toolkit/GuiElementLayout.h"
#include "Game/Toolkit/ScreenScale.h"

#include "ScriptingApi/Rendering/Camera.h"
#include "ScriptingApi/Text/Font.h"

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/Testing/LayoutTestFont.h"

#include <cmath>

using namespace ToolkitTest;
using Game::GuiCameraViewport;
using Game::GuiElementLayout;
using Game::ScreenFit;
using Game::ScreenScale;
using KeltoEngine::Rect;
using KeltoEngine::Vector2;

namespace
{
// NaN marks an expected value that a row leaves unchecked. It compares unequal even to itself, so
// the loop has to ask std::isnan and cannot compare with kAny.
constexpr float kAny = NAN;

// Compares the four fields one by one, so a failure shows which of them moved. The tolerance is
// absolute and in pixels.
void ExpectRect(const Rect& actual, float x, float y, float w, float h, float tolerance = 0.001f)
{
    EXPECT_NEAR(actual.get_x(), x, tolerance);
    EXPECT_NEAR(actual.get_y(), y, tolerance);
    EXPECT_NEAR(actual.get_width(), w, tolerance);
    EXPECT_NEAR(actual.get_height(), h, tolerance);
}

class ScreenLayoutTest : public ToolkitTest::ToolkitTest
{
protected:
    // An element authored at inset on an active object with its layout
    // component (fit height, anchor 0 unless changed).
    Ref<GuiElementLayout> LayoutOn(Ref<KeltoEngine::GUITexture> element)
    {
        // The layout goes on the texture's own object, because it is the component beside it that
        // Refresh places. Fields set afterwards take effect at the next Refresh.
        return element->get_gameObject()->AddComponent<GuiElementLayout>();
    }
};
} // namespace

// Each row resets the statics, sets the screen and runs Setup, then reads the results back through
// the getters and the static fields.
TEST_F(ScreenLayoutTest, ScreenScaleChoosesItsLayoutAndFitsEachScreen)
{
    // The width ratio of an 1136 wide screen to the 960 wide phone reference, about 1.1833.
    const float wide = 1136.0f / 960.0f;
    const struct
    {
        int32_t width, height;
        ScreenFit fit;
        bool tablet;
        float scaleX, scaleY, offsetX, offsetY;
        // The rows tie the class to the scale: 0.5 gives class 3, 1 gives class 1, 1.8f gives
        // class 0 and 2 gives class 7.
        int32_t sizeClass;
        // Both follow the x scale, as 8 and 128 times it: at 0.5 they are 4 and 64, at 2 they are
        // 16 and 256.
        float unitSizeX, sizeX128;
    } kCases[] = {
        {960, 640, ScreenFit::FitHeight, false, 1, 1, 0, 0, 1, 8, 128},
        {1136, 640, ScreenFit::FitHeight, false, 1, 1, 88, 0, 1, 8, 128},
        {480, 320, ScreenFit::FitHeight, false, 0.5f, 0.5f, 0, 0, 3, 4, 64}, // 0.5 is not above 0.5
        {1024, 768, ScreenFit::FitHeight, true, 1, 1, 0, 0, 1, 8, 128},
        {2048, 1536, ScreenFit::FitHeight, true, 2, 2, 0, 0, 7, 16, 256},
        {640, 1136, ScreenFit::FitHeight, true, kAny, kAny, kAny, 0, 1, kAny, kAny}, // portrait
        // Single-precision scales against double thresholds: 1.8f < 1.8 and
        // 0.8f > 0.8.
        {1728, 1152, ScreenFit::FitHeight, false, 1.8f, 1.8f, 0, 0, 0, kAny, kAny},
        {768, 512, ScreenFit::FitHeight, false, 0.8f, 0.8f, 0, 0, 1, kAny, kAny},
        {1136, 640, ScreenFit::FitWidth, false, wide, wide, 0, (640 - 640 * wide) / 2, 1, 8 * wide, 128 * wide},
        {1136, 640, ScreenFit::Stretch, false, wide, 1, 0, 0, 1, 8 * wide, kAny},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " fit " << int32_t(c.fit));
        // Detection latches, so without this reset the first tablet row would keep the phone
        // answer of the rows before it.
        ScreenScale::cctor();
        SetScreen(c.width, c.height);
        ScreenScale::Setup(c.fit);
        // A reference to the live statics, taken after Setup, so unitSizeX and sizeX128 below are
        // the values this row produced.
        const auto& s = ScreenScale::Statics();
        EXPECT_EQ(ScreenScale::IsTabletLayout(), c.tablet);
        // The scales are relative to this reference: 2048 / 1024 gives 2 on the large tablet,
        // while 480 / 960 gives 0.5 on the small phone.
        EXPECT_EQ(ScreenScale::GetReferenceWidth(), c.tablet ? 1024 : 960);
        EXPECT_EQ(ScreenScale::GetReferenceHeight(), c.tablet ? 768 : 640);
        // With height fitted at scale 1, the 1136 wide screen leaves 1136 - 960 = 176 pixels over,
        // and half of that is the x offset of 88.
        for (auto [actual, expected] : {std::pair{ScreenScale::GetScale(), c.scaleX}, {ScreenScale::GetScaleY(), c.scaleY},
                                        {ScreenScale::GetOffsetX(), c.offsetX}, {ScreenScale::GetOffsetY(), c.offsetY},
                                        {s.unitSizeX, c.unitSizeX}, {s.sizeX128, c.sizeX128}})
        {
            if (!std::isnan(expected))
            {
                EXPECT_FLOAT_EQ(actual, expected);
            }
        }
        // Checked for every row, even where the scale itself is left open, as in the portrait row.
        EXPECT_EQ(ScreenScale::GetSizeClass(), c.sizeClass);
    }
    EXPECT_NEAR(ScreenScale::GetOffsetY(), 0, 0.001f);
    // The reset touches only the scale's statics. The screen is still the last row's 1136 x 640,
    // so fitting the width makes the reference 640 x 1.1833 = 757.33 high, and (640 - 757.33) / 2
    // is -58.67.
    ScreenScale::cctor();
    ScreenScale::Setup(ScreenFit::FitWidth);
    EXPECT_NEAR(ScreenScale::GetOffsetY(), -58.67f, 0.01f); // the scaled reference is taller than the screen
}

TEST_F(ScreenLayoutTest, DetectionWaitsForAScreenAndThenLatchesForTheRun)
{
    // Before the display exists: the phone answer, nothing latched.
    SetScreen(0, 0);
    // The query itself tries to detect, so it has to come before the look at layoutDetected to
    // show that an empty screen latches nothing.
    EXPECT_FALSE(ScreenScale::IsTabletLayout());
    EXPECT_FALSE(ScreenScale::Statics().layoutDetected);
    SetScreen(1024, 768);
    // No Setup has run in this test so far: asking for the layout is enough to detect it once the
    // screen has a size.
    EXPECT_TRUE(ScreenScale::IsTabletLayout());
    SetScreen(1136, 640); // latched: a later size changes nothing
    EXPECT_TRUE(ScreenScale::IsTabletLayout());

    // The same wait, this time through Setup: the call on the empty screen must not latch, or the
    // second could not settle the layout. The offset of 88 shows that the second call also
    // computed the placement.
    ScreenScale::cctor();
    SetScreen(0, 0);
    ScreenScale::Setup(ScreenFit::FitHeight);
    SetScreen(1136, 640);
    ScreenScale::Setup(ScreenFit::FitHeight);
    EXPECT_FALSE(ScreenScale::IsTabletLayout());
    EXPECT_FLOAT_EQ(ScreenScale::GetOffsetX(), 88);

    // The ratios do not detect: the phone reference until something does.
    ScreenScale::cctor();
    SetScreen(1024, 768);
    // A detected tablet would give 1024 / 1024 = 1. The 1.0667 expected here shows that the phone
    // width of 960 is still in use.
    EXPECT_FLOAT_EQ(ScreenScale::GetWidthRatio(), 1024.0f / 960.0f);
    ScreenScale::SetReferenceSize(100, 200); // replaced by the detection
    // The first argument serves as the reference height: 768 / 100 is 7.68, whereas 768 / 200
    // would be 3.84.
    EXPECT_FLOAT_EQ(ScreenScale::GetHeightRatio(), 7.68f);
    ScreenScale::DetectLayout();
    // Detection has put the tablet width of 1024 in place of the size set by hand, so the ratio is
    // 1024 / 1024.
    EXPECT_FLOAT_EQ(ScreenScale::GetWidthRatio(), 1);
}

TEST_F(ScreenLayoutTest, ScaleValuesMultipliesTheArrayInPlace)
{
    // The fixture's 1136 x 640 screen has scale 1 when its height is fitted, which makes the unit
    // size 8. That is the factor behind the 8 and 16 below.
    ScreenScale::Setup(ScreenFit::FitHeight);
    Ref<Array<float>> values = Array<float>::New({1, 2});
    // Compares the references: the caller gets its own array back, so the values it passed in are
    // overwritten.
    EXPECT_EQ(ScreenScale::ScaleValues(ScreenFit::FitHeight, values).Get(), values.Get());
    EXPECT_FLOAT_EQ(values[0], 8);
    EXPECT_FLOAT_EQ(values[1], 16);
    EXPECT_EQ(Raised([] { ScreenScale::ScaleValues(ScreenFit::FitHeight, nullptr); }), "System.NullReferenceException: Object reference not set to an instance of an object");
}

TEST_F(ScreenLayoutTest, ElementLayoutPlacesAuthoredTexturesForThePhone)
{
    // On the phone, the letterboxed row moves this by the x offset: 100 + 88 = 188. Scale 1 leaves
    // y and the size alone.
    const Rect authored(100, 50, 200, 100);
    const struct
    {
        const char* name;
        bool fullScreen, byRatio;
        int32_t edgeMode, anchor;
        Rect expected;
    } kCases[] = {
        {"letterboxed", false, false, 0, 0, Rect(188, 50, 200, 100)},
        {"full screen", true, false, 0, 0, Rect(0, 0, 1136, 640)},
        // The far x edge keeps its ratio-scaled distance from the screen's.
        {"edge mode 7", false, true, 7, 0, Rect(1136 - 660 * (1136.0f / 960.0f) - 200, 50, 200, 100)},
        {"anchor 3", false, false, 0, 3, authored},
        {"anchor 4", false, false, 0, 4, authored},
        {"anchor 8", false, false, 0, 8, authored},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // A new element for each row, because Refresh writes the inset and an earlier row's result
        // would otherwise be the next one's input.
        Ref<KeltoEngine::GUITexture> element = MakeTexture(c.name, authored);
        Ref<GuiElementLayout> layout = LayoutOn(element);
        layout->fullScreen = c.fullScreen;
        layout->placeByScreenRatio = c.byRatio;
        layout->edgeMode = c.edgeMode;
        layout->anchor = c.anchor;
        // Refresh works from the fields, so they are all set before it. Nothing here calls
        // ScreenScale::Setup: the layout brings the scale up by itself.
        layout->Refresh();
        ExpectRect(element->get_pixelInset(), c.expected.get_x(), c.expected.get_y(), c.expected.get_width(),
                   c.expected.get_height());
    }
    // Pins the number behind edge mode 7. The authored far edge is at 300, so it lies 660 from the
    // reference's 960. Scaled by 1.1833 that is 781, and 1136 - 781 - 200 leaves 155.
    EXPECT_NEAR(1136 - 660 * (1136.0f / 960.0f) - 200, 155, 0.01f);

    // A design taller than the screen, centred: it hangs over both edges.
    Ref<KeltoEngine::GUITexture> tall = MakeTexture("tall", Rect(0, 0, 400, 800));
    Ref<GuiElementLayout> layout = LayoutOn(tall);
    layout->anchor = 5;
    layout->Refresh();
    // Centred on both axes: (1136 - 400) / 2 = 368 and (640 - 800) / 2 = -80.
    ExpectRect(tall->get_pixelInset(), 368, -80, 400, 800);
    // The overflow is what hangs over one edge, 80, and not the 160 of both together.
    EXPECT_FLOAT_EQ(layout->GetOverflow(), 80);
}

TEST_F(ScreenLayoutTest, ExtraScaleZoomsAroundItsAlignmentOnce)
{
    Ref<KeltoEngine::GUITexture> element = MakeTexture("zoomed", Rect(100, 50, 200, 100));
    Ref<GuiElementLayout> layout = LayoutOn(element);
    // The first Refresh puts the element at (188, 50), and the zooms below start from there.
    layout->Refresh();
    layout->SetExtraScale(2);
    // Alignment 0 zooms around the centre. That lies at (288, 100), so doubling 200 x 100 puts the
    // corner at (288 - 200, 100 - 100).
    ExpectRect(element->get_pixelInset(), 88, 0, 400, 200);
    // The scale is absolute, not a factor on the present size: setting 2 again leaves 400 x 200
    // and does not make it 800 x 400.
    layout->SetExtraScale(2);
    ExpectRect(element->get_pixelInset(), 88, 0, 400, 200);
    layout->SetExtraScaleAligned(5, 2); // same scale: the alignment is not taken either
    EXPECT_EQ(layout->alignment, 0);
    layout->SetExtraScaleAligned(6, 1); // near corner kept
    // Alignment 6 holds the corner at (88, 0) while the size halves. Shrinking around the centre
    // would have gone back to (188, 50).
    ExpectRect(element->get_pixelInset(), 88, 0, 200, 100);
    EXPECT_EQ(layout->alignment, 6);

    // Texts and full-screen textures are not zoomed.
    layout->fullScreen = true;
    layout->Refresh();
    // On a full-screen texture the call changes neither the rect nor the stored alignment, which
    // stays at 6.
    layout->AlignWithin(3);
    ExpectRect(element->get_pixelInset(), 0, 0, 1136, 640);
    EXPECT_EQ(layout->alignment, 6);
}

TEST_F(ScreenLayoutTest, OnlyTheScalableFontGrowsWithTheScreenTruncated)
{
    Font* scalable = NewLayoutTestFont();
    // The layout tells the scalable font by its name alone. Both fonts here come from the same
    // maker, so the name is the only difference between them.
    scalable->SetName(GuiElementLayout::kScalableFontName);
    Font* other = NewLayoutTestFont();
    other->SetName("Other");
    const struct
    {
        int32_t width, height, fit;
        Font* font;
        int32_t expected;
    } kCases[] = {
        {1440, 960, 1, scalable, 30}, // 20 x 1.5
        {1136, 640, 2, scalable, 23}, // 20 x 1.18: truncated
        {1440, 960, 1, other, 20},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.expected);
        // Clears the scale of the row before. No Setup follows, so the layout has to pick up the
        // new screen through its own fit when it refreshes.
        ScreenScale::cctor();
        SetScreen(c.width, c.height);
        Ref<KeltoEngine::GUIText> text = MakeText("label");
        text->set_font(Wrap<KeltoEngine::Font>(c.font));
        // Set anew for each row on a new text, so truncation shows clearly: 20 x 1.1833 is 23.67,
        // which becomes 23 and not 24.
        text->set_fontSize(20);
        text->set_pixelOffset(Vector2(10, 20));
        Ref<GuiElementLayout> layout = text->get_gameObject()->AddComponent<GuiElementLayout>();
        // Kind 1 makes the layout handle the text on its object. The texture tests leave this
        // field at its default.
        layout->elementKind = 1;
        layout->fit = c.fit;
        layout->Refresh();
        EXPECT_EQ(text->get_fontSize(), c.expected);
    }
}

TEST_F(ScreenLayoutTest, CameraViewportIsCentredScaledAndKeptOnScreen)
{
    SetScreen(2048, 1536);
    Ref<KeltoEngine::GUITexture> frame = MakeTexture("frame", Rect(0, 0, 200, 200));
    Ref<GuiElementLayout> frameLayout = LayoutOn(frame);
    Kelto::GameObject* eye = Kelto::CreateGameObject("eye", {"Camera"});
    // Switched off before the viewport is added, so that it does not wake while its frame is still
    // unset.
    eye->SetActive(false);
    Ref<KeltoEngine::GameObject> eyeObject = Wrap<KeltoEngine::GameObject>(eye);
    Ref<GuiCameraViewport> viewport = eyeObject->AddComponent<GuiCameraViewport>();
    viewport->frame = frame;
    eye->SetActive(true); // wakes it: the camera and the frame's layout are cached
    // An assertion, because the lines below use the camera and would fail without a useful message
    // if waking had not found it.
    ASSERT_TRUE(viewport->viewCamera);
    EXPECT_TRUE(viewport->frameLayout == frameLayout);

    viewport->Place();
    EXPECT_FLOAT_EQ(viewport->viewSize.x, 320);
    Ref<KeltoEngine::Camera> camera = viewport->viewCamera;
    // Centred on the 2048 x 1536 screen: (2048 - 320) / 2 = 864 and (1536 - 320) / 2 = 608.
    ExpectRect(camera->get_pixelRect(), 864, 608, 320, 320);
    ExpectRect(frame->get_pixelInset(), 160, 160, 200, 200);

    // Within a tenth of a pixel the rect stays; beyond, it is put back whole.
    camera->set_pixelRect(Rect(100, 100, 319.95f, 320));
    viewport->KeepOnScreen();
    // The width is short by 0.05, inside the tolerance of 0.1, so nothing is written back.
    ExpectRect(camera->get_pixelRect(), 100, 100, 319.95f, 320, 0.01f);
    camera->set_pixelRect(Rect(1900, 100, 319.8f, 320));
    viewport->KeepOnScreen();
    // Here it is short by 0.2, so the full 320 returns. From 1900 that would end at 2220, so x
    // moves back to 1728.
    ExpectRect(camera->get_pixelRect(), 2048 - 320, 100, 320, 320, 0.01f);

    // Zoomed around its centre, the view reads back cut by the screen; at
    // least its unzoomed size, it is left so.
    viewport->SetZoom(2);
    // The zoom is also handed to the frame's layout, so that frame and view grow together.
    EXPECT_FLOAT_EQ(frameLayout->extraScale, 2);
    // The centre is (1888, 260), so a 640 square would start at (1568, -60). The screen cuts it to
    // 2048 - 1568 = 480 across and 260 + 320 = 580 up.
    ExpectRect(camera->get_pixelRect(), 2048 - 320 - 160, 0, 480, 580, 0.01f);
    viewport->KeepOnScreen();
    // Both 480 and 580 exceed the unzoomed 320, so KeepOnScreen does not take the cut rect for a
    // damaged one.
    ExpectRect(camera->get_pixelRect(), 2048 - 320 - 160, 0, 480, 580, 0.01f);
}
