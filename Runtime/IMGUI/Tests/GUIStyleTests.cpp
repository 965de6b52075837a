/*
 * Tests how a style measures content, picks a state record and draws, with text sizes made
 * predictable by a fake measuring function. The fixture installs that function as the GUI text
 * service and a recorder that collects draws in m_Draws, so expected values can be worked out by
 * hand from the padding and the letter count. Drawing tests first open a repaint event with a
 * clip, then read the recorded draws in order. Image and text placement is checked as a plain
 * function without the fixture. The last test replaces the fake with the real text services and a
 * layout font.
 */
#include "Runtime/IMGUI/Tests/IMGUITestFixture.h"

#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIContentPlacement.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUITextServices.h"
#include "Runtime/IMGUI/IMGUIDrawing_Local.h"

#include "Runtime/Text/Font.h"
#include "Runtime/Text/CachedTextMesh.h"
#include "Runtime/Text/Testing/LayoutTestFont.h"
#include "Runtime/Text/Testing/TextTestSupport.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Textures/BuiltinTextures.h"

#include "Runtime/Objects/Object.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace IMGUITest
{
namespace
{
// Text measures 7 units per code unit and 14 per line; wrapping breaks at
// the wrap width. The last request is kept for inspection.
GUITextRequest s_LastRequest;

// A wrap width of 0 or less means no wrapping. Twenty letters are 140 wide; wrapped at 100 they
// take ceil(1.4) = 2 lines and report 100 by 28.
bool FakeMeasure(const GUITextRequest& request, Vector2f* extents)
{
    s_LastRequest = request;
    const float width = 7.0f * static_cast<float>(request.text->length);
    if (request.wrapWidth > 0.0f && width > request.wrapWidth)
    {
        const float lines = std::ceil(width / request.wrapWidth);
        *extents = Vector2f(request.wrapWidth, 14.0f * lines);
        return true;
    }
    *extents = Vector2f(width, 14.0f);
    return true;
}

class GUIStyleFixture : public IMGUIFixture
{
protected:
    // The device comes first because the text engine gets a raw pointer to it, and the fake goes
    // in after the base set-up.
    void SetUp() override
    {
        m_Device = std::make_unique<SubUploadCapturingDevice>();
        StartTextEngine(m_Device.get());
        IMGUIFixture::SetUp();
        GUITextServices services;
        services.measure = &FakeMeasure;
        SetGUITextServices(services);
        SetGUIDrawRecorder(&m_Draws);
    }
    void TearDown() override
    {
        // The recorder points at a member of this fixture, so it is detached before the fixture
        // goes away.
        SetGUIDrawRecorder(nullptr);
        SetGUITextServices(GUITextServices());
        // The test's fonts and textures go while the text engine is still running; the device goes
        // last, after the engine that uses it has stopped.
        for (Object* object : m_Objects)
            DestroySingleObject(object);
        IMGUIFixture::TearDown();
        StopTextEngine();
        m_Device.reset();
    }

    // Returns the instance ID, since GUIContent refers to its image by ID; the fixture keeps the
    // pointer and destroys the texture in TearDown.
    int32_t MakeImage(int width, int height)
    {
        Texture2D* texture = NewTexture2DFromCode(AwakeMode(4), kMemBaseObject);
        EXPECT_TRUE(texture->InitStorage(width, height, kTexFormatAlpha8, 0, 1, nullptr));
        m_Objects.push_back(texture);
        return texture->GetInstanceID();
    }
    // A repaint event with a clip (0, 0, 200, 100) open and the mouse at (x, y).
    void BeginRepaint(float x, float y)
    {
        // Kept in a member because currentEvent holds its address and Draw runs after this method
        // has returned. The clip stays open for the test.
        m_Event = MakeEvent(kGUIRepaint, x, y);
        State().currentEvent = &m_Event;
        State().clip.BeginEvent(m_Event);
        State().clip.Push(m_Event, Rectf(0, 0, 200, 100), Vector2f(0, 0), Vector2f(0, 0), false);
    }

    std::unique_ptr<SubUploadCapturingDevice> m_Device;
    std::vector<Object*> m_Objects;
    std::vector<GUIDrawRecord> m_Draws;
    InputEvent m_Event;
};

// Left 2, right 3, top 4 and bottom 5, so padding adds 5 to a width and 9 to a height throughout
// these tests.
GUIStyle PaddedStyle()
{
    GUIStyle style;
    style.offsets[kGUIOffsetPadding] = RectOffset{2, 3, 4, 5};
    return style;
}
} // namespace

// CalcSize and CalcHeight by image position and fixed sizes, padding added.
TEST_F(GUIStyleFixture, MeasuringTable)
{
    Font* font = NewStaticFont();
    // Differs from the fake's 14 per line, so the empty case shows which height was used: 12 + 9 =
    // 21 comes from the font, not from measuring.
    font->SetLineSpacing(12.0f);
    m_Objects.push_back(font);
    const int32_t image = MakeImage(20, 10);
    struct MeasureCase
    {
        const char* name;
        int32_t imagePosition;
        float fixedWidth, fixedHeight;
        const char* text;
        bool withImage;
        Vector2f size;
        float heightFor100;
    };
    // Image left: 20 + 14 + 5 = 39 wide and max(10, 14) + 9 = 23 high. Image above: max(20, 14) +
    // 5 = 25 wide and 10 + 14 + 9 = 33 high. A fixed size replaces the measured one and gets no
    // padding on top. For empty content CalcHeight expects the padding alone, 9, unlike CalcSize.
    const std::vector<MeasureCase> cases = {
        {"fixed width only", kGUIImageLeft, 50, 0, "abcd", false, Vector2f(50, 23), 23},
        {"both fixed", kGUIImageLeft, 50, 40, "abcd", false, Vector2f(50, 40), 40},
        {"empty content: a line", kGUIImageLeft, 0, 0, "", false, Vector2f(5, 21), 9},
        {"image left", kGUIImageLeft, 0, 0, "ab", true, Vector2f(39, 23), 23},
        {"image above", kGUIImageAbove, 0, 0, "ab", true, Vector2f(25, 33), 33},
        {"image only", kGUIImageOnly, 0, 0, "ab", true, Vector2f(25, 19), 19},
        {"text only", kGUITextOnly, 0, 0, "ab", true, Vector2f(19, 23), 23},
    };
    for (const MeasureCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        GUIStyle style = PaddedStyle();
        style.font.instanceID = font->GetInstanceID();
        style.imagePosition = c.imagePosition;
        style.fixedWidth = c.fixedWidth;
        style.fixedHeight = c.fixedHeight;
        const GUIContent content(c.text, "", c.withImage ? image : 0);
        const Vector2f size = style.CalcSize(State(), content);
        EXPECT_EQ(size.x, c.size.x);
        EXPECT_EQ(size.y, c.size.y);
        EXPECT_EQ(style.CalcHeight(State(), content, 100.0f), c.heightFor100);
    }
}

// Minimum and maximum widths: word wrap allows 32 for long texts; a style
// without its own font measures at the font's own size.
TEST_F(GUIStyleFixture, MinMaxWidth)
{
    GUIStyle style = PaddedStyle();
    style.wordWrap = true;
    // Set without a font on the style, so the request below must not carry it.
    style.fontSize = 30;
    float low = 0.0f;
    float high = 0.0f;
    // 29 * 7 = 203 exceeds 32, so the minimum drops to 32 while the maximum keeps the whole line.
    style.CalcMinMaxWidth(GUIContent(std::string(29, 'x')), &low, &high); // 203 wide
    EXPECT_EQ(low, 32.0f + 5.0f);
    EXPECT_EQ(high, 203.0f + 5.0f);
    EXPECT_EQ(s_LastRequest.fontSize, 0) << "no own font: the font's own size";
    // 21 is below 32, so wrapping has nothing to gain and both limits are the text's own width.
    style.CalcMinMaxWidth(GUIContent("abc"), &low, &high); // 21 wide
    EXPECT_EQ(low, 21.0f + 5.0f);
    EXPECT_EQ(high, 21.0f + 5.0f);
    // A fixed width overrides both limits and already includes the padding.
    style.fixedWidth = 60.0f;
    style.CalcMinMaxWidth(GUIContent("abc"), &low, &high);
    EXPECT_EQ(low, 60.0f);
    EXPECT_EQ(high, 60.0f);
}

// Which state record a situation draws, and with which colours.
TEST_F(GUIStyleFixture, StateChoiceAndDisabledAlpha)
{
    GUIStyle style;
    // Each record gets its own red value, so a recorded text colour tells which state was drawn.
    for (int i = 0; i < kGUIStateCount; ++i)
        style.states[i].textColor = ColorRGBA(0.1f * static_cast<float>(i + 1), 0, 0, 1);
    // Only these three records have a background; the choice depends on that, since a state
    // without one gives way to another.
    style.states[kGUIStateNormal].background.instanceID = 100;
    style.states[kGUIStateActive].background.instanceID = 102;
    style.states[kGUIStateOnHover].background.instanceID = 105;
    struct ChoiceCase
    {
        const char* name;
        bool enabled, hover, active, on, focus;
        int32_t expectedState;
    };
    const std::vector<ChoiceCase> cases = {
        {"hover without background keeps normal", true, true, false, false, false, kGUIStateNormal},
        {"pressed", true, true, true, false, false, kGUIStateActive},
        {"pressed but not hovered", true, false, true, false, false, kGUIStateNormal},
        {"disabled", false, true, true, false, false, kGUIStateNormal},
        {"on without onNormal background", true, false, false, true, false, kGUIStateNormal},
        {"on and hovered", true, true, false, true, false, kGUIStateOnHover},
        {"focus falls back to hover", true, false, false, true, true, kGUIStateOnHover},
    };
    for (const ChoiceCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        State().enabled = c.enabled;
        // Compares addresses, so ChooseState must return the style's own record and not an equal
        // one.
        EXPECT_EQ(&style.ChooseState(State(), c.hover, c.active, c.on, c.focus), &style.states[c.expectedState]);
    }

    State().enabled = false;
    BeginRepaint(10, 10);
    // Pressed and hovered, yet the disabled GUI draws the normal record: background 100, red 0.1,
    // and an alpha of 1 halved to 0.5.
    style.Draw(State(), Rectf(10, 10, 50, 20), GUIContent("ab"), true, true, false, false);
    ASSERT_EQ(m_Draws.size(), 2u);
    EXPECT_EQ(m_Draws[0].kind, GUIDrawRecord::kBackground);
    EXPECT_EQ(m_Draws[0].instanceID, 100);
    EXPECT_EQ(m_Draws[0].color.a, 0.5f);
    EXPECT_EQ(m_Draws[1].kind, GUIDrawRecord::kText);
    EXPECT_FLOAT_EQ(m_Draws[1].color.r, 0.1f);
    EXPECT_EQ(m_Draws[1].color.a, 0.5f);
}

// Text clipping cuts at the content rectangle moved by the content offset;
// a control below the visible area draws nothing, one right of it still runs.
TEST_F(GUIStyleFixture, ClippingAndVisibility)
{
    GUIStyle style = PaddedStyle();
    style.states[kGUIStateNormal].background.instanceID = 100;
    style.textClipping = 1;
    style.contentOffset = Vector2f(3, 1);
    BeginRepaint(0, 0);
    // 20 * 7 = 140 units of text against a content width of 35, so the text needs cutting. The
    // background keeps the whole clip as its limit.
    style.Draw(State(), Rectf(10, 10, 40, 30), GUIContent(std::string(20, 'x')), false, false, false, false);
    ASSERT_EQ(m_Draws.size(), 2u);
    EXPECT_EQ(m_Draws[0].rect, Rectf(10, 10, 40, 30));
    EXPECT_EQ(m_Draws[0].clipRect, Rectf(0, 0, 200, 100));
    EXPECT_EQ(m_Draws[1].clipRect, Rectf(15, 15, 35, 21)) << "content rect (12, 14, 35, 21) moved by (3, 1)";

    // The recorder appends, so earlier draws have to go before checking for none.
    m_Draws.clear();
    // The top edge at 120 lies past the clip's height of 100; the next call starts at 400, past
    // its width of 200, and is still drawn.
    style.Draw(State(), Rectf(10, 120, 40, 30), GUIContent("a"), false, false, false, false);
    EXPECT_TRUE(m_Draws.empty()) << "below the visible area";
    style.Draw(State(), Rectf(400, 10, 40, 30), GUIContent("a"), false, false, false, false);
    EXPECT_FALSE(m_Draws.empty()) << "no horizontal test";
}

// Placement of image and text by image position and alignment.
TEST(GUIContentPlacement, ImageAndTextPlacement)
{
    const Rectf box(0, 0, 100, 40);
    // The image is centred on the taller text: (14 - 10) / 2 = 2.
    const GUIContentPlacement left = PlaceGUIContent(box, Vector2f(20, 10), Vector2f(30, 14), 0, 0, Vector2f(0, 0));
    EXPECT_EQ(left.imageRect, Rectf(0, 2, 20, 10));
    EXPECT_EQ(left.textRect, Rectf(21, 0, 30, 14)) << "one unit right of the image";
    // Alignment 4 centres the stack of 10 + 14 = 24: y is (40 - 24) / 2 = 8, the image's x is (100
    // - 20) / 2 = 40 and the text's is (100 - 30) / 2 = 35.
    const GUIContentPlacement above = PlaceGUIContent(box, Vector2f(20, 10), Vector2f(30, 14), 1, 4, Vector2f(0, 0));
    EXPECT_EQ(above.needed.y, 24.0f);
    EXPECT_EQ(above.imageRect, Rectf(40, 8, 20, 10));
    EXPECT_EQ(above.textRect, Rectf(35, 18, 30, 14));
    // 200 by 80 is halved to fit and then fills the box exactly.
    const GUIContentPlacement shrunk = PlaceGUIContent(box, Vector2f(200, 80), Vector2f(0, 0), 2, 8, Vector2f(0, 0));
    EXPECT_EQ(shrunk.imageRect, Rectf(0, 0, 100, 40)) << "fitted, bottom right";
    // Right-aligned at 100 - 30 = 70, then moved by the content offset (1, 2).
    const GUIContentPlacement textOnly = PlaceGUIContent(box, Vector2f(0, 0), Vector2f(30, 14), 3, 2, Vector2f(1, 2));
    EXPECT_EQ(textOnly.textRect, Rectf(71, 2, 30, 14));
}
// The installed text services lay text out for real through the cached text meshes.
TEST_F(GUIStyleFixture, StylesMeasureTextThroughTheCachedTextMeshes)
{
    // Replaces FakeMeasure for this test; TearDown clears the services again.
    InstallGUITextDrawing();
    Font* font = NewLayoutTestFont(); // letters 10 wide, lines 10 high
    m_Objects.push_back(font);
    GUIStyle style = PaddedStyle();
    style.font.instanceID = font->GetInstanceID();
    const Vector2f two = style.CalcSize(State(), GUIContent("ab"));
    const Vector2f four = style.CalcSize(State(), GUIContent("abcd"));
    const Vector2f lines = style.CalcSize(State(), GUIContent("ab\nab"));
    // Comparing differences cancels the padding: two more letters add 2 * 10, and a second line
    // adds 10.
    EXPECT_EQ(four.x - two.x, 20);
    EXPECT_EQ(four.y, two.y);
    EXPECT_EQ(lines.y - two.y, 10);
    // Empties the cache while the font is still alive, since TearDown destroys it.
    TextMeshCache::Flush();
}
} // namespace IMGUITest
