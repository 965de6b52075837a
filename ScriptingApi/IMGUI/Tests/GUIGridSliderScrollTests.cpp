// Toolbars and selection grids, sliders and scrollbars, groups and scroll
// views, driven event by event; what they draw is read from the style draw
// recorder and the repeats run on a virtual real-time clock.
#include "ScriptingApi/IMGUI/Tests/GUIControlTestFixture.h"

#include "ScriptingApi/IMGUI/GUIContent.h"
#include "ScriptingApi/IMGUI/GUIScrollViewState.h"
#include "ScriptingApi/IMGUI/GUISliderHandler.h"
#include "ScriptingApi/IMGUI/RectOffset.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <cmath>

using namespace Aotrun;
using KeltoEngine::GUI;
using KeltoEngine::GUISliderHandler;
using ScriptStyle = KeltoEngine::GUIStyle;
using KeltoEngine::GUIUtility;
using KeltoEngine::Rect;
using KeltoEngine::Vector2;
using ScriptContent = KeltoEngine::GUIContent;
using GridContents = ArrayOf<Ref<ScriptContent>>;

namespace
{
Ref<GridContents> MakeContents(int32_t count)
{
    Ref<GridContents> contents = GridContents::New(count);
    for (int32_t i = 0; i < count; ++i)
        (*contents)[i] = New<ScriptContent>(System::String::New(std::to_string(i).c_str()));
    return contents;
}

void SetMargin(const Ref<ScriptStyle>& style, int32_t left, int32_t right, int32_t top, int32_t bottom)
{
    Ref<KeltoEngine::RectOffset> margin = style->get_margin();
    margin->set_left(left);
    margin->set_right(right);
    margin->set_top(top);
    margin->set_bottom(bottom);
}

class GUIGridSliderScrollTest : public GUIControlTest
{
protected:
    // Scrollbar styles 15 thick, their thumbs and buttons found in the skin.
    void MakeScrollbars(Ref<ScriptStyle>& hbar, Ref<ScriptStyle>& vbar)
    {
        hbar = MakeStyle("hbar", 0.0f, 15.0f);
        vbar = MakeStyle("vbar", 15.0f);
        m_Skin->set_customStyles(Array<ScriptStyle>::New(
            {hbar, vbar, MakeStyle("hbarthumb"), MakeStyle("hbarleftbutton"), MakeStyle("hbarrightbutton"),
             MakeStyle("vbarthumb"), MakeStyle("vbarupbutton"), MakeStyle("vbardownbutton")}));
    }

    // A horizontal scrollbar's styles: 10-wide buttons.
    void MakeButtonedBar(Ref<ScriptStyle>& track, Ref<ScriptStyle>& thumb, Ref<ScriptStyle>& left,
                         Ref<ScriptStyle>& right)
    {
        track = MakeStyle("bar");
        thumb = MakeStyle("barthumb");
        left = MakeStyle("barleft", 10.0f);
        right = MakeStyle("barright", 10.0f);
    }

    int32_t SliderID(Rect position)
    {
        return GUIUtility::GetControlID(GUI::Statics().sliderHint, KeltoEngine::FocusType::Passive, position);
    }
};
} // namespace

static Rectf AsRectf(const Rect& r) { return Rectf(r.get_x(), r.get_y(), r.get_width(), r.get_height()); }
static Rectf AsRectf(const Rectf& r) { return r; }

static ::testing::AssertionResult RectIs(const Rectf& r, float x, float y, float width, float height)
{
    auto near = [](float a, float b) { return std::fabs(a - b) <= 1e-3f; };
    if (near(r.x, x) && near(r.y, y) && near(r.width, width) && near(r.height, height))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height
                                         << ") is not (" << x << ", " << y << ", " << width << ", " << height << ")";
}
#define EXPECT_RECT(actual, ex, ey, ew, eh) EXPECT_TRUE(RectIs(AsRectf(actual), ex, ey, ew, eh))

// Equal cells whose rounded edges meet; the gap between segment styles is
// the larger of the touching margins.
TEST_F(GUIGridSliderScrollTest, GridCellLayout)
{
    Ref<ScriptStyle> plain = New<ScriptStyle>();
    struct Case
    {
        float width;
        float xs[3], widths[3];
    };
    for (const Case& c : {Case{300, {0, 100, 200}, {100, 100, 100}}, Case{100, {0, 33, 67}, {33, 34, 33}}})
    {
        Ref<Array<Rect>> cells = GUI::LayoutGridCells(Rect(0, 0, c.width, 20), 3, 3, c.width / 3.0f, 20.0f, plain,
                                                      plain, plain, plain);
        for (int32_t i = 0; i < 3; ++i)
        {
            const Rect cell = (*cells)[i];
            EXPECT_EQ(cell.get_x(), c.xs[i]) << c.width << " cell " << i;
            EXPECT_EQ(cell.get_width(), c.widths[i]) << c.width << " cell " << i;
            EXPECT_EQ(cell.get_height(), 20.0f);
        }
    }

    Ref<ScriptStyle> first = New<ScriptStyle>();
    Ref<ScriptStyle> mid = New<ScriptStyle>();
    Ref<ScriptStyle> last = New<ScriptStyle>();
    SetMargin(first, 0, 2, 0, 0);
    SetMargin(mid, 4, 4, 0, 0);
    SetMargin(last, 2, 0, 0, 0);
    EXPECT_EQ(GUI::SumCellGaps(4, first, mid, last), 12);
    EXPECT_EQ(GUI::SumCellGaps(2, first, mid, last), 2);
    EXPECT_EQ(GUI::SumCellGaps(1, first, mid, last), 0);
    Ref<Array<Rect>> cells = GUI::LayoutGridCells(Rect(0, 0, 412, 20), 4, 4, 100.0f, 20.0f, plain, first, mid, last);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ((*cells)[i].get_x(), 104.0f * static_cast<float>(i)) << "cell " << i;

    // Seven contents in three columns: three rows, the last holding one
    // cell at the left edge; the row gap is the grid style's larger margin.
    Ref<ScriptStyle> grid = MakeStyle("grid");
    SetMargin(grid, 0, 0, 3, 6);
    Pass(kGUIRepaint, 500, 500, [&] { return GUI::SelectionGrid(Rect(0, 0, 300, 102), -1, MakeContents(7), 3, grid); });
    const std::vector<Rectf> drawn = DrawnWith(BackgroundID(grid->get_normal()));
    ASSERT_EQ(drawn.size(), 7u);
    EXPECT_RECT(drawn[3], 0, 36, 100, 30);
    EXPECT_RECT(drawn[6], 0, 72, 100, 30);
}

// The selection changes on the release of a press begun on the grid, to the
// cell nearest the pointer wherever it is released (none beyond about 3162
// units), setting changed; a release without a press is not the grid's.
TEST_F(GUIGridSliderScrollTest, GridPressAndRelease)
{
    Ref<ScriptStyle> style = MakeStyle("button");
    Ref<GridContents> contents = MakeContents(3);
    const Rect position(0, 0, 300, 20);
    auto toolbar = [&] { return GUI::Toolbar(position, 0, contents, style); };
    struct Case
    {
        const char* name;
        bool press;
        float releaseX, releaseY;
        int32_t result;
        bool used, changed;
    };
    const Case cases[] = {
        {"release on a cell", true, 250, 10, 2, true, true},
        {"release below the middle cell", true, 150, 100, 1, true, true},
        {"release left of the grid", true, -40, 10, 0, true, true},
        {"release beyond every cell", true, 150, 5000, -1, true, true},
        {"release without a press", false, 250, 10, 0, false, false},
    };
    for (const Case& c : cases)
    {
        if (c.press)
        {
            EXPECT_EQ(Pass(kGUIMouseDown, 150, 10, toolbar), 0) << c.name;
            EXPECT_NE(HotControl(), 0) << c.name;
            Pass(kGUIMouseDrag, 170, 10, toolbar);
            EXPECT_TRUE(EventUsed()) << "a drag while pressed is the grid's";
        }
        GUI::set_changed(false);
        const int32_t result = Pass(kGUIMouseUp, c.releaseX, c.releaseY, [&] {
            const int32_t selected = toolbar();
            return GUI::get_changed() ? selected : selected + 100;
        });
        EXPECT_EQ(result, c.changed ? c.result : c.result + 100) << c.name;
        EXPECT_EQ(EventUsed(), c.used) << c.name;
        EXPECT_EQ(HotControl(), 0) << c.name;
    }
    EXPECT_EQ(Pass(kGUIMouseDown, 150, 30, toolbar), 0);
    EXPECT_EQ(HotControl(), 0) << "a press outside the grid";
}

// The selected cell is drawn last and "on"; an index outside the cells
// draws every cell off.
TEST_F(GUIGridSliderScrollTest, GridDrawsOnlyTheSelectedCellOn)
{
    Ref<ScriptStyle> style = MakeStyle("cell");
    const int32_t off = BackgroundID(style->get_normal());
    const int32_t on = BackgroundID(style->get_onNormal());
    for (int32_t selected : {-1, 1, 3})
    {
        m_Draws.clear();
        Pass(kGUIRepaint, 500, 500, [&] { return GUI::SelectionGrid(Rect(0, 0, 300, 20), selected, MakeContents(3), 3, style); });
        const bool inRange = selected == 1;
        EXPECT_EQ(DrawnWith(off).size(), inRange ? 2u : 3u) << selected;
        ASSERT_EQ(DrawnWith(on).size(), inRange ? 1u : 0u) << selected;
        if (inRange)
        {
            EXPECT_RECT(DrawnWith(on)[0], 100, 0, 100, 20);
            EXPECT_EQ(m_Draws.back().instanceID, on) << "drawn last";
        }
    }
    ConsoleCapture console;
    EXPECT_EQ(Pass(kGUIRepaint, 0, 0, [&] { return GUI::SelectionGrid(Rect(0, 0, 300, 20), 2, MakeContents(3), 0, style); }), 2);
    EXPECT_EQ(console.WriteCount(), 1u) << "no columns: a warning, the selection kept";
}

// A slider's thumb, presses and drags: at (0, 0, 100, 20) with a 10-wide
// thumb, 0.9 pixels per unit; a press on the track centres the thumb on
// the pointer and grabs it; a narrow thumb is hit within 12 units.
TEST_F(GUIGridSliderScrollTest, SliderThumbPressAndDrag)
{
    const Rect position(0, 0, 100, 20);
    Ref<ScriptStyle> track = MakeStyle("track");
    Ref<ScriptStyle> thumb = MakeStyle("thumb", 10.0f);
    const GUISliderHandler handler(position, 50, 0, 0, 100, track, thumb, true, 1);
    EXPECT_FLOAT_EQ(handler.PixelsPerUnit(), 0.9f);
    EXPECT_RECT(handler.ThumbRect(), 45, 0, 10, 20);

    float value = 50.0f;
    auto slider = [&] { return value = GUI::DoSlider(position, value, 0, 0, 100, track, thumb, true, SliderID(position)); };
    EXPECT_NEAR(Pass(kGUIMouseDown, 80, 10, slider), 83.333f, 1e-3f);
    const int32_t id = HotControl();
    ASSERT_NE(id, 0);
    auto drag = Cast<KeltoEngine::GUISliderDragState>(
        GUIUtility::GetStateObject(TypeObjectOf<KeltoEngine::GUISliderDragState>(), id));
    EXPECT_NEAR(drag->grabValue, 83.333f, 1e-3f);
    EXPECT_TRUE(drag->dragging);
    EXPECT_NEAR(Pass(kGUIMouseDrag, 89, 10, slider), 93.333f, 1e-3f);
    EXPECT_TRUE(GUI::get_changed());
    EXPECT_NEAR(Pass(kGUIMouseDrag, 500, 10, slider), 100.0f, 1e-3f) << "clamped";
    Pass(kGUIMouseUp, 500, 10, slider);
    EXPECT_EQ(HotControl(), 0);

    // A 6-wide thumb at 50 spans 47 to 53; its hit area 44 to 56.
    Ref<ScriptStyle> narrow = MakeStyle("narrow", 6.0f);
    for (const auto& [x, grabbed] : {std::pair{44.5f, true}, {55.5f, true}, {43.5f, false}, {56.5f, false}})
    {
        value = 50.0f;
        const float result = Pass(kGUIMouseDown, x, 10, [&] {
            return GUI::DoSlider(position, value, 0, 0, 100, track, narrow, true, SliderID(position));
        });
        EXPECT_EQ(result == 50.0f, grabbed) << "press at " << x;
        Pass(kGUIMouseUp, x, 10, slider);
    }
}

// With start equal to end the thumb sits at the track's start, as wide as
// the thumb style, and presses are ignored.
TEST_F(GUIGridSliderScrollTest, SliderWithoutRange)
{
    const Rect position(10, 0, 100, 20);
    Ref<ScriptStyle> track = MakeStyle("track");
    track->get_padding()->set_left(2);
    Ref<ScriptStyle> thumb = MakeStyle("thumb", 8.0f);
    auto slider = [&] { return GUI::DoSlider(position, 5, 0, 5, 5, track, thumb, true, SliderID(position)); };
    EXPECT_EQ(Pass(kGUIMouseDown, 50, 10, slider), 5.0f);
    EXPECT_EQ(HotControl(), 0);
    EXPECT_FALSE(EventUsed());
    Pass(kGUIRepaint, 50, 10, slider);
    ASSERT_EQ(DrawnWith(BackgroundID(thumb->get_normal())).size(), 1u);
    EXPECT_RECT(DrawnWith(BackgroundID(thumb->get_normal()))[0], 12, 0, 8, 20);
    EXPECT_EQ(DrawnWith(BackgroundID(track->get_normal())).size(), 1u);
}

// The scrollbar's value, clamped into its range: 120 wide with 10-wide
// buttons, so the track is (10, 0, 100, 20).
TEST_F(GUIGridSliderScrollTest, ScrollbarValues)
{
    const Rect position(0, 0, 120, 20);
    Ref<ScriptStyle> track, thumb, left, right;
    MakeButtonedBar(track, thumb, left, right);
    float value = 0.0f;
    float low = 0.0f, high = 100.0f, size = 20.0f;
    auto bar = [&] { return value = GUI::DoScrollbar(position, value, size, low, high, track, thumb, left, right, true); };
    struct Case
    {
        float low, high, size, value, result;
    };
    for (const Case& c : {Case{0, 100, 20, 90, 80}, Case{0, 100, 20, -5, 0}, Case{100, 0, 20, 90, 80},
                          Case{100, 0, 20, -5, 0}, Case{0, 50, 80, 10, -30}, Case{0, 50, 80, 0, -30}})
    {
        low = c.low, high = c.high, size = c.size, value = c.value;
        EXPECT_EQ(Pass(kGUILayout, 0, 0, bar), c.result) << c.low << ".." << c.high << " size " << c.size << " at " << c.value;
    }

    // A tap on a step button between two repaints steps once; reversed,
    // the first button adds.
    struct Tap
    {
        float low, high, x, result;
    };
    for (const Tap& t : {Tap{0, 100, 115, 60}, Tap{0, 100, 5, 40}, Tap{100, 0, 5, 60}, Tap{100, 0, 115, 40}})
    {
        low = t.low, high = t.high, size = 20.0f, value = 50.0f;
        Pass(kGUIRepaint, t.x, 10, bar);
        EXPECT_EQ(Pass(kGUIMouseDown, t.x, 10, bar), 50.0f);
        EXPECT_EQ(Pass(kGUIMouseUp, t.x, 10, bar), t.result) << t.low << ".." << t.high << " tap at " << t.x;
        EXPECT_EQ(Pass(kGUIRepaint, t.x, 10, bar), t.result);
        EXPECT_EQ(GUI::Statics().activeScrollerId, 0) << "the release ends the stepping";
    }

    // A press on the track pages by 0.9 of the thumb at once, again after
    // 250 ms of real time held, then every 30 ms, until the thumb reaches
    // the pointer.
    low = 0.0f, high = 100.0f, size = 20.0f, value = 0.0f;
    EXPECT_FLOAT_EQ(Pass(kGUIMouseDown, 105, 10, bar), 18.0f);
    EXPECT_EQ(GUI::Statics().scrollTrackSide, 1);
    EXPECT_FLOAT_EQ(Pass(kGUIRepaint, 105, 10, bar), 18.0f);
    AdvanceRealTime(0.249);
    EXPECT_FLOAT_EQ(Pass(kGUIRepaint, 105, 10, bar), 18.0f);
    AdvanceRealTime(0.002);
    EXPECT_FLOAT_EQ(Pass(kGUIRepaint, 105, 10, bar), 36.0f);
    EXPECT_FLOAT_EQ(Pass(kGUIRepaint, 105, 10, bar), 36.0f);
    for (float expected : {54.0f, 72.0f, 80.0f})
    {
        AdvanceRealTime(0.031);
        EXPECT_FLOAT_EQ(Pass(kGUIRepaint, 105, 10, bar), expected);
    }
    EXPECT_NE(HotControl(), 0);
    AdvanceRealTime(0.031);
    Pass(kGUIRepaint, 105, 10, bar);
    EXPECT_EQ(HotControl(), 0) << "the thumb reached the pointer";
}

// A held step button steps on its first report, after 250 ms, then every
// 30 ms of the engine's real-time clock.
TEST_F(GUIGridSliderScrollTest, HeldStepButtonRepeatsOnRealTime)
{
    const Rect position(0, 0, 120, 20);
    Ref<ScriptStyle> track, thumb, left, right;
    MakeButtonedBar(track, thumb, left, right);
    float value = 0.0f;
    auto bar = [&] { return value = GUI::DoScrollbar(position, value, 10, 0, 1000, track, thumb, left, right, true); };
    Pass(kGUIMouseDown, 115, 10, bar);
    const struct
    {
        double advance;
        float value;
    } steps[] = {{0.0, 10}, {0.0, 10}, {0.2, 10}, {0.05, 20}, {0.02, 20}, {0.01, 30}, {0.03, 40}, {1.0, 50}};
    for (size_t i = 0; i < std::size(steps); ++i)
    {
        AdvanceRealTime(steps[i].advance);
        EXPECT_EQ(Pass(kGUIRepaint, 115, 10, bar), steps[i].value) << "repaint " << i;
    }
    EXPECT_EQ(Pass(kGUIMouseUp, 115, 10, bar), 50.0f) << "released before the next 30 ms";
}

// Scrollbars appear where the content does not fit, on the outer edges of
// the view; the clip is what they leave.
TEST_F(GUIGridSliderScrollTest, ScrollViewPlacesItsScrollbars)
{
    Ref<ScriptStyle> hbar, vbar;
    MakeScrollbars(hbar, vbar);
    struct Case
    {
        const char* name;
        float contentWidth, contentHeight;
        int32_t hbarMarginTop;
        Rectf viewport, hbarRect, vbarRect; // zero size: no bar
    };
    const Case cases[] = {
        {"both", 400, 300, 0, Rectf(0, 0, 185, 185), Rectf(20, 215, 185, 15), Rectf(205, 30, 15, 185)},
        {"the second check", 190, 300, 0, Rectf(0, 0, 185, 185), Rectf(20, 215, 185, 15), Rectf(205, 30, 15, 185)},
        {"horizontal with margin", 400, 150, 4, Rectf(0, 0, 200, 181), Rectf(20, 215, 200, 15), Rectf()},
        {"fitting", 200, 200, 0, Rectf(0, 0, 200, 200), Rectf(), Rectf()},
    };
    const Rect position(20, 30, 200, 200);
    for (const Case& c : cases)
    {
        SetMargin(hbar, 0, 0, c.hbarMarginTop, 0);
        m_Draws.clear();
        Ref<KeltoEngine::GUIScrollViewState> state = Pass(kGUIRepaint, 0, 0, [&] {
            GUI::BeginScrollView(position, Vector2(0, 0), Rect(0, 0, c.contentWidth, c.contentHeight), false, false,
                                 hbar, vbar, ScriptStyle::get_none());
            Ref<KeltoEngine::GUIScrollViewState> open = GUI::Statics().scrollViewStates->Peek();
            GUI::EndScrollView(true);
            return open;
        });
        EXPECT_RECT(state->viewport, c.viewport.x, c.viewport.y, c.viewport.width, c.viewport.height) << c.name;
        const std::vector<Rectf> h = DrawnWith(BackgroundID(hbar->get_normal()));
        const std::vector<Rectf> v = DrawnWith(BackgroundID(vbar->get_normal()));
        ASSERT_EQ(h.size(), c.hbarRect.width > 0 ? 1u : 0u) << c.name;
        ASSERT_EQ(v.size(), c.vbarRect.width > 0 ? 1u : 0u) << c.name;
        if (!h.empty())
        {
            EXPECT_RECT(h[0], c.hbarRect.x, c.hbarRect.y, c.hbarRect.width, c.hbarRect.height) << c.name;
        }
        if (!v.empty())
        {
            EXPECT_RECT(v[0], c.vbarRect.x, c.vbarRect.y, c.vbarRect.width, c.vbarRect.height) << c.name;
        }
    }
}

// Hidden bars still take their IDs, so later controls keep theirs from the
// layout event to the next; the scroll position resets (or, without bar
// styles, is clamped); the layout event's offset is the rounded position.
TEST_F(GUIGridSliderScrollTest, ScrollViewIDsOffsetsAndPositions)
{
    Ref<ScriptStyle> hbar, vbar;
    MakeScrollbars(hbar, vbar);
    const Rect position(0, 0, 200, 200);
    struct Result
    {
        Vector2 scroll;
        int32_t idAfter;
        size_t cursor;
        Vector2f clipScroll;
    };
    auto view = [&](Vector2 scroll, Rect content, Ref<ScriptStyle> h, Ref<ScriptStyle> v) {
        return [=, this] {
            Result r;
            r.scroll = GUI::BeginScrollView(position, scroll, content, false, false, h, v, ScriptStyle::get_none());
            r.clipScroll = State().clip.GetRecord(State().clip.GetCount() - 1).scrollOffset;
            GUI::EndScrollView(true);
            r.idAfter = GUIUtility::GetControlID(0, KeltoEngine::FocusType::Passive);
            r.cursor = static_cast<size_t>(m_List.cursor);
            return r;
        };
    };
    const Rect fits(0, 0, 100, 100);
    const Result layout = Pass(kGUILayout, 0, 0, view(Vector2(30, 40), fits, hbar, vbar));
    const Result repaint = Pass(kGUIRepaint, 0, 0, view(Vector2(30, 40), fits, hbar, vbar));
    EXPECT_EQ(layout.cursor, 8u) << "the view, six bar IDs, the next control";
    EXPECT_EQ(repaint.cursor, 8u);
    EXPECT_EQ(layout.idAfter, repaint.idAfter);
    EXPECT_EQ(layout.scroll.x, 30.0f) << "the layout event returns the position as given";
    EXPECT_EQ(repaint.scroll.x, 0.0f);
    EXPECT_EQ(repaint.scroll.y, 0.0f);

    const Result clamped =
        Pass(kGUIRepaint, 0, 0, view(Vector2(250, 50), Rect(0, 0, 400, 300), ScriptStyle::get_none(), ScriptStyle::get_none()));
    EXPECT_EQ(clamped.scroll.x, 200.0f);
    EXPECT_EQ(clamped.scroll.y, 50.0f);

    const Result offset = Pass(kGUILayout, 0, 0, view(Vector2(10.4f, 20.5f), fits, hbar, vbar));
    EXPECT_EQ(offset.clipScroll.x, -10.0f);
    EXPECT_EQ(offset.clipScroll.y, -21.0f);
    EXPECT_FLOAT_EQ(offset.scroll.x, 10.4f);
    EXPECT_FLOAT_EQ(offset.scroll.y, 20.5f);
}

// The wheel scrolls a view under the pointer by 20 a step, clamped to the
// content less the visible area; the caller sees it from the next begin.
TEST_F(GUIGridSliderScrollTest, ScrollWheel)
{
    Ref<ScriptStyle> hbar, vbar;
    MakeScrollbars(hbar, vbar);
    const Rect position(0, 0, 200, 200);
    Vector2 scroll(0, 0);
    bool handleWheel = true;
    auto view = [&] {
        scroll = GUI::BeginScrollView(position, scroll, Rect(0, 0, 400, 300), false, false, hbar, vbar,
                                      ScriptStyle::get_none());
        GUI::EndScrollView(handleWheel);
        return 0;
    };
    Pass(kGUIRepaint, 0, 0, view);
    Pass(TestEvent{kGUIScrollWheel, 50, 50, 0, 3}, view);
    EXPECT_TRUE(EventUsed());
    EXPECT_EQ(scroll.y, 0.0f) << "not before the next begin";
    Pass(kGUILayout, 0, 0, view);
    EXPECT_EQ(scroll.y, 60.0f);
    Pass(TestEvent{kGUIScrollWheel, 50, 50, 0, 10}, view);
    Pass(kGUILayout, 0, 0, view);
    EXPECT_EQ(scroll.y, 115.0f) << "300 - 185";

    for (const auto& [x, handle] : {std::pair{250.0f, true}, {50.0f, false}})
    {
        handleWheel = handle;
        Pass(TestEvent{kGUIScrollWheel, x, 50, 0, -3}, view);
        EXPECT_FALSE(EventUsed()) << x << " " << handle;
        Pass(kGUILayout, 0, 0, view);
        EXPECT_EQ(scroll.y, 115.0f) << x << " " << handle;
    }

    EXPECT_THROW(Pass(kGUIRepaint, 0, 0,
                      [] {
                          GUI::EndScrollView(true); // none open
                          return 0;
                      }),
                 ManagedException);
}

// A group is drawn and takes the mouse only when it shows something; inside
// it the coordinates start at its corner.
TEST_F(GUIGridSliderScrollTest, Groups)
{
    Ref<ScriptStyle> style = MakeStyle("group");
    const Rect position(10, 20, 100, 50);
    for (const bool empty : {true, false})
    {
        State().mouseUsed = false;
        m_Draws.clear();
        Ref<ScriptContent> content = empty ? ScriptContent::Statics().none : New<ScriptContent>("g"_s);
        Ref<ScriptStyle> groupStyle = empty ? ScriptStyle::get_none() : style;
        const Vector2 inner = Pass(kGUIMouseDown, 15, 25, [&] {
            GUI::BeginGroup(position, content, groupStyle);
            const Vector2 mouse = KeltoEngine::Event::get_current()->get_mousePosition();
            GUI::EndGroup();
            return mouse;
        });
        EXPECT_EQ(State().mouseUsed, !empty);
        EXPECT_EQ(inner.x, 5.0f);
        EXPECT_EQ(inner.y, 5.0f);
        Pass(kGUIRepaint, 15, 25, [&] {
            GUI::BeginGroup(position, content, groupStyle);
            GUI::EndGroup();
            return 0;
        });
        EXPECT_EQ(DrawnWith(BackgroundID(style->get_normal())).size(), empty ? 0u : 1u);
    }
}
