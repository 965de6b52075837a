// Line drawing in the GUI pass: where the one white texture lands under the
// GUI matrix of each draw (the angle table, the rect diagonals), the colour
// and width defaults, the state left as it was, and the texture made again
// once destroyed.
#include "Game/Menus/GuiLine.h"
#include "Game/Menus/Tests/DeveloperMenusTestFixture.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/IMGUI/GUI.h"
#include "ScriptingApi/Rendering/Texture2D.h"

#include "Platform/Aotrun/ClassBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace GuiLineTestClasses
{
using namespace Aotrun;

// Runs the test's drawing in each GUI event.
class LineProbe : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(LineProbe, KeltoEngine::ScriptBehaviour)

public:
    KELTO_METHOD(public_virtual, void, OnGUI, ());
};

// The lambda placed here may capture a test's locals by reference, so it has to be emptied before
// they go out of scope; Draw does so after its repaint.
std::function<void()> s_Draw;
void LineProbe::OnGUI()
{
    if (s_Draw)
        s_Draw();
}
} // namespace GuiLineTestClasses

KELTO_REGISTER_CLASS(GuiLineTestClasses::LineProbe, "Assembly-CSharp", "GuiLineTestClasses", "LineProbe") {}

using namespace DeveloperMenusTest;
using Game::GuiLine;
using GuiLineTestClasses::s_Draw;
using KeltoEngine::Color;
using KeltoEngine::GUI;
using KeltoEngine::Rect;
using KeltoEngine::Vector2;

namespace
{
// Where a point of the drawn unit square lands under a draw's matrix.
Vector2 Place(const TextureDraw& draw, float x, float y)
{
    // Applies the matrix's x and y rows with z taken as 0. In the first band case x is scaled by
    // 100 and shifted by -990, y scaled by 3 and shifted by -21, so (10, 10) lands on (10, 9) and
    // (11, 11) on (110, 12).
    const KeltoEngine::Matrix4x4& m = draw.matrix;
    return Vector2(m.get_Item(0, 0) * x + m.get_Item(0, 1) * y + m.get_Item(0, 3),
                   m.get_Item(1, 0) * x + m.get_Item(1, 1) * y + m.get_Item(1, 3));
}

::testing::AssertionResult Near(Vector2 actual, Vector2 expected)
{
    // Rotation leaves float error, so each axis may be off by less than 0.001; a NaN fails the
    // comparison and is reported.
    if (std::fabs(actual.x - expected.x) < 1e-3f && std::fabs(actual.y - expected.y) < 1e-3f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ") instead of (" << expected.x
                                         << ", " << expected.y << ")";
}

class GuiLineTest : public DeveloperMenusTest::DeveloperMenusTest
{
protected:
    void SetUp() override
    {
        DeveloperMenusTest::DeveloperMenusTest::SetUp();
        SetScreen(400, 300);
        // The texture is held in a static that outlives a test, so dropping it makes each test
        // start without one.
        GuiLine::Statics().lineTexture = nullptr;
        m_Object = New<KeltoEngine::GameObject>("Lines"_s);
        m_Object->AddComponent<GuiLineTestClasses::LineProbe>();
        Frame(kFrame, {m_Object});
    }
    void TearDown() override
    {
        s_Draw = nullptr;
        DeveloperMenusTest::DeveloperMenusTest::TearDown();
    }
    // The texture draws of one repaint running draw.
    static std::vector<TextureDraw> Draw(std::function<void()> draw)
    {
        s_Draw = std::move(draw);
        // This first Take throws earlier draws away, so the one at the end returns just those of
        // this repaint.
        TakeTextureDraws();
        Repaint();
        s_Draw = nullptr;
        return TakeTextureDraws();
    }
    Ref<KeltoEngine::GameObject> m_Object;
};
} // namespace

// At width 3 the band reaches from 1 pixel before the line to 2 past it, so its middle lies half a
// pixel off. The offset turns with the line: the top edge is at y = 9 for angle 0, y = 11 for 180
// and x = 9 for -90.
TEST_F(GuiLineTest, TheBandRunsFromAToBAtItsAngle)
{
    // Corners of the unit square (top left, top right, bottom left) under the
    // draw's matrix, for lines 3 pixels wide.
    const struct
    {
        const char* what;
        Vector2 a, b;
        Vector2 topLeft, topRight, bottomLeft;
    } cases[] = {
        {"angle 0", {10, 10}, {110, 10}, {10, 9}, {110, 9}, {10, 12}},
        {"angle 180: B level with A", {110, 10}, {10, 10}, {110, 11}, {10, 11}, {110, 8}},
        {"angle -90: B above A", {10, 110}, {10, 10}, {9, 110}, {9, 10}, {12, 110}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::vector<TextureDraw> draws = Draw([&] { GuiLine::DrawLine(c.a, c.b, Color(1, 1, 1, 1), 3.0f); });
        ASSERT_EQ(draws.size(), 1u);
        const TextureDraw& d = draws[0];
        // The rectangle drawn is a unit square at A; length, angle and thickness come from the
        // matrix alone.
        EXPECT_EQ(std::vector<float>({d.x, d.y, d.width, d.height}), std::vector<float>({c.a.x, c.a.y, 1, 1}));
        EXPECT_TRUE(Near(Place(d, d.x, d.y), c.topLeft));
        EXPECT_TRUE(Near(Place(d, d.x + 1, d.y), c.topRight));
        EXPECT_TRUE(Near(Place(d, d.x, d.y + 1), c.bottomLeft));
    }
}

// Scaling by a zero length or width would give a matrix with no inverse. Besides the missing draw,
// the log must hold no complaint about such a matrix, which shows that none was handed to the GUI.
TEST_F(GuiLineTest, ALineOfNoLengthOrWidthDrawsNothing)
{
    const struct
    {
        const char* what;
        Vector2 a, b;
        float width;
    } cases[] = {{"A = B", {50, 50}, {50, 50}, 3}, {"width 0", {10, 10}, {60, 10}, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Log().Clear();
        KeltoEngine::Matrix4x4 before, after;
        const std::vector<TextureDraw> draws = Draw([&] {
            before = GUI::get_matrix();
            GuiLine::DrawLine(c.a, c.b, Color(1, 1, 1, 1), c.width);
            after = GUI::get_matrix();
        });
        EXPECT_TRUE(draws.empty());
        EXPECT_TRUE(before == after);
        EXPECT_EQ(Log().Count("Ignoring invalid matrix"), 0) << Log().Text();
    }
}

TEST_F(GuiLineTest, RectFormsDrawTheDiagonalAndDefaultsApply)
{
    const Rect rect(0, 0, 100, 50);
    // Two unlike colours show which one a form used: without a colour argument the line takes the
    // content colour, and without a width it is 1 pixel wide.
    const Color given(1, 0, 0, 1), content(0, 0, 1, 1);
    // Forms with the diagonal's end points, the colour and width they draw in.
    const struct
    {
        const char* what;
        std::function<void()> draw;
        Vector2 a, b;
        Color color;
        float width;
    } cases[] = {
        {"rect", [&] { GuiLine::DrawLine(rect); }, {0, 0}, {100, 50}, content, 1},
        {"rect, colour", [&] { GuiLine::DrawLine(rect, given); }, {0, 0}, {100, 50}, given, 1},
        {"rect, width", [&] { GuiLine::DrawLine(rect, 4.0f); }, {0, 0}, {100, 50}, content, 4},
        {"rect, colour, width", [&] { GuiLine::DrawLine(rect, given, 4.0f); }, {0, 0}, {100, 50}, given, 4},
        {"points", [&] { GuiLine::DrawLine(Vector2(5, 5), Vector2(45, 35)); }, {5, 5}, {45, 35}, content, 1},
        {"points, colour", [&] { GuiLine::DrawLine(Vector2(5, 5), Vector2(45, 35), given); }, {5, 5}, {45, 35}, given, 1},
        {"points, width", [&] { GuiLine::DrawLine(Vector2(5, 5), Vector2(45, 35), 4.0f); }, {5, 5}, {45, 35}, content, 4},
    };
    // A plain texture in the colour, for the tint the GUI gives it.
    auto tintOf = [](Color color) {
        // The recorded bytes needn't equal the colour given, so the expected ones are measured by
        // drawing a plain texture in that colour. at(0) throws if nothing was drawn.
        Ref<KeltoEngine::Texture2D> plain = New<KeltoEngine::Texture2D>(1, 1);
        const std::vector<TextureDraw> draws = Draw([&] {
            const Color before = GUI::get_color();
            GUI::set_color(color);
            GUI::DrawTexture(Rect(0, 0, 1, 1), plain);
            GUI::set_color(before);
        });
        return std::vector<uint8_t>(draws.at(0).color, draws.at(0).color + 4);
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        KeltoEngine::Matrix4x4 matrixBefore;
        Color colorBefore, colorAfter;
        KeltoEngine::Matrix4x4 matrixAfter;
        const std::vector<TextureDraw> draws = Draw([&] {
            GUI::set_contentColor(content);
            // A grey that no case expects shows both that the line doesn't draw in the current GUI
            // colour and that it puts that colour back.
            GUI::set_color(Color(0.5f, 0.5f, 0.5f, 1));
            matrixBefore = GUI::get_matrix();
            colorBefore = GUI::get_color();
            c.draw();
            matrixAfter = GUI::get_matrix();
            colorAfter = GUI::get_color();
        });
        ASSERT_EQ(draws.size(), 1u);
        const TextureDraw& d = draws[0];
        // tintOf runs its own Draw, which replaces s_Draw and empties the recordings, so it may
        // run only after this case's draws have been taken.
        EXPECT_EQ(std::vector<uint8_t>(d.color, d.color + 4), tintOf(c.color));
        EXPECT_TRUE(matrixBefore == matrixAfter) << "the GUI matrix is put back";
        EXPECT_TRUE(colorBefore == colorAfter) << "the GUI colour is put back";
        // The band's centre line ends half a pixel under B, turned with it;
        // its thickness is the width.
        const float angle = std::atan2(c.b.y - c.a.y, c.b.x - c.a.x);
        // For (5, 5) to (45, 35) the sine is 0.6 and the cosine 0.8, so the middle of the band's
        // end is (45 - 0.3, 35 + 0.4) = (44.7, 35.4).
        const Vector2 end(c.b.x - 0.5f * std::sin(angle), c.b.y + 0.5f * std::cos(angle));
        EXPECT_TRUE(Near(Place(d, d.x + 1, d.y + 0.5f), end));
        const Vector2 top = Place(d, d.x, d.y), bottom = Place(d, d.x, d.y + 1);
        EXPECT_NEAR((bottom - top).get_magnitude(), c.width, 1e-3f);
    }
}

TEST_F(GuiLineTest, OneTextureServesEveryLineUntilItIsDestroyed)
{
    auto lineTexture = [] {
        const std::vector<TextureDraw> draws = Draw([] { GuiLine::DrawLine(Vector2(1, 1), Vector2(20, 1)); });
        // Gives 0 unless exactly one texture was drawn; a draw without a texture is recorded as 0
        // too, so the check for non-zero covers both.
        return draws.size() == 1 ? draws[0].textureID : 0;
    };
    const int32_t first = lineTexture();
    ASSERT_NE(first, 0);
    EXPECT_EQ(lineTexture(), first) << "made once";
    Ref<KeltoEngine::Texture2D> texture = GuiLine::Statics().lineTexture;
    ASSERT_TRUE(texture);
    EXPECT_EQ(std::make_pair(texture->get_width(), texture->get_height()), std::make_pair(1, 1));
    // One white pixel leaves the line's look to the GUI colour alone.
    EXPECT_TRUE(texture->GetPixelBilinear(0.5f, 0.5f) == Color(1, 1, 1, 1));
    // The native texture goes while the static still refers to its script object, so GuiLine has
    // to test for a live texture and not just for a reference. The different ID below shows that
    // it made a new one.
    KeltoEngine::Object::DestroyImmediate(texture);
    const int32_t again = lineTexture();
    EXPECT_NE(again, 0);
    EXPECT_NE(again, first) << "a destroyed texture is made again";
    EXPECT_TRUE(GuiLine::Statics().lineTexture);
}
