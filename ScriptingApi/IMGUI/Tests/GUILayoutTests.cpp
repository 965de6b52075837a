// Automatic layout against a native GUI state and the test font (letters 10
// wide, lines 10 high): hints on items, the word-wrap and grid items, the
// group passes with their margin, padding, stretch and rounding rules, the
// scroll group's two sizes, and the layout utility's states, requests and
// drivers event by event.
#include "ScriptingApi/IMGUI/Tests/IMGUIApiTestFixture.h"

#include "ScriptingApi/IMGUI/Event.h"
#include "ScriptingApi/IMGUI/GUIContent.h"
#include "ScriptingApi/IMGUI/GUILayoutItemGroup.h"
#include "ScriptingApi/IMGUI/GUILayoutUtility.h"
#include "ScriptingApi/IMGUI/GUIScrollLayoutGroup.h"
#include "ScriptingApi/IMGUI/GUIStyle.h"
#include "ScriptingApi/IMGUI/RectOffset.h"
#include "ScriptingApi/IMGUI/Tests/LayoutTestScreen.h"

#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIEventType.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/IMGUI/IMGUIState.h"
#include "Runtime/IMGUI/ObjectGUIState.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <functional>
#include <string>
#include <vector>

using namespace Aotrun;
using namespace KeltoEngine;
using Kind = KeltoEngine::GUILayoutHintKind;
using ScriptStyle = KeltoEngine::GUIStyle;
using ScriptContent = KeltoEngine::GUIContent;

namespace
{
Ref<GUILayoutHints> Hints(std::initializer_list<Ref<GUILayoutHint>> hints)
{
    Ref<GUILayoutHints> array = GUILayoutHints::New(static_cast<int32_t>(hints.size()));
    int32_t i = 0;
    for (const Ref<GUILayoutHint>& hint : hints)
        (*array)[i++] = hint.Get();
    return array;
}
Ref<GUILayoutHint> F(Kind kind, float value) { return GUILayoutHint::Float(kind, value); }
Ref<GUILayoutHint> I(Kind kind, int32_t value) { return GUILayoutHint::Int(kind, value); }

// The class name of the managed exception body raises, "" when none.
std::string RaisedClass(const std::function<void()>& body)
{
    try
    {
        body();
    }
    catch (const ManagedException& raised)
    {
        const std::string text = raised.Get()->GetRtClass()->name;
        return text.substr(0, text.find(':'));
    }
    return "";
}

// A new style: margins and paddings (left, right, top, bottom).
Ref<ScriptStyle> Style(std::initializer_list<int32_t> margin = {0, 0, 0, 0},
                       std::initializer_list<int32_t> padding = {0, 0, 0, 0})
{
    Ref<ScriptStyle> style = New<ScriptStyle>();
    const int32_t* m = margin.begin();
    const int32_t* p = padding.begin();
    Ref<KeltoEngine::RectOffset> mo = style->get_margin();
    mo->set_left(m[0]);
    mo->set_right(m[1]);
    mo->set_top(m[2]);
    mo->set_bottom(m[3]);
    Ref<KeltoEngine::RectOffset> po = style->get_padding();
    po->set_left(p[0]);
    po->set_right(p[1]);
    po->set_top(p[2]);
    po->set_bottom(p[3]);
    return style;
}

void SetFixedWidth(const Ref<ScriptStyle>& style, float width)
{
    static_cast<::GUIStyle*>(style->NativePointer())->fixedWidth = width;
}

Ref<GUILayoutItem> Item(float minW, float maxW, float minH, float maxH, Ref<ScriptStyle> style = nullptr)
{
    return New<GUILayoutItem>(minW, maxW, minH, maxH, style);
}

Ref<GUILayoutItemGroup> Group(bool vertical, std::initializer_list<Ref<GUILayoutItem>> children,
                              Ref<GUILayoutHints> hints = nullptr)
{
    Ref<GUILayoutItemGroup> group = New<GUILayoutItemGroup>();
    group->isVertical = vertical;
    if (hints)
        group->ApplyHints(hints);
    for (const Ref<GUILayoutItem>& child : children)
        group->Add(child);
    return group;
}

Ref<ArrayOf<Ref<ScriptContent>>> Contents(int32_t count)
{
    Ref<ArrayOf<Ref<ScriptContent>>> contents = ArrayOf<Ref<ScriptContent>>::New(count);
    for (int32_t i = 0; i < count; ++i)
        (*contents)[i] = New<ScriptContent>("ab"_s).Get();
    return contents;
}

void ExpectRect(const Rect& r, float x, float y, float w, float h, const std::string& what = "")
{
    EXPECT_EQ(r.get_x(), x) << what;
    EXPECT_EQ(r.get_y(), y) << what;
    EXPECT_EQ(r.get_width(), w) << what;
    EXPECT_EQ(r.get_height(), h) << what;
}

class GUILayoutTest : public IMGUIApiTest
{
protected:
    void SetUp() override
    {
        IMGUIApiTest::SetUp();
        RegisterLayoutTestScreen();
        LayoutTestScreen() = {640, 480};
        KeltoEngine::Event::Internal_MakeMasterEventCurrent();
        m_Event = static_cast<InputEvent*>(KeltoEngine::Event::get_current()->NativeEvent());
        State().currentEvent = m_Event;
        State().BeginOnGUI(m_List);
        ScriptStyle::SetDefaultFont(LayoutFont());
        if (!State().windows)
            State().windows = std::make_unique<GUIWindowList>();
    }
    void TearDown() override
    {
        if (m_InPass)
            State().EndOnGUI();
        IMGUIApiTest::TearDown();
    }
    void EndPass()
    {
        State().EndOnGUI();
        m_InPass = false;
    }
    void On(int32_t type)
    {
        *m_Event = InputEvent();
        m_Event->type = type;
        State().currentEvent = m_Event;
    }
    // A word-wrapping style over the test font.
    static Ref<ScriptStyle> Wrapping()
    {
        Ref<ScriptStyle> style = Style();
        style->set_wordWrap(true);
        return style;
    }

private:
    InputEvent* m_Event = nullptr;
    ObjectGUIState m_List;
    bool m_InPass = true;
};
} // namespace

// Hints on items, each row one case; the word-wrap and grid items.
TEST_F(GUILayoutTest, ItemsTakeHintsAndStyles)
{
    struct Case
    {
        const char* what;
        std::function<Ref<GUILayoutItem>()> make;
        float minW, maxW, minH, maxH;
        int32_t stretchW;
    };
    Ref<ScriptStyle> stretching = Style(); // a new style stretches in width
    Ref<ScriptStyle> fixedStretching = Style();
    SetFixedWidth(fixedStretching, 20);
    const Case cases[] = {
        {"MinWidth 50 over maxWidth 30", [&] { return New<GUILayoutItem>(0.f, 30.f, 0.f, 0.f, stretching, Hints({F(Kind::MinWidth, 50)})); },
         50, 50, 0, 0, 1},
        {"MaxWidth 30 over minWidth 50", [&] { return New<GUILayoutItem>(50.f, 60.f, 0.f, 0.f, stretching, Hints({F(Kind::MaxWidth, 30)})); },
         30, 30, 0, 0, 0},
        {"MinWidth 40 on a fresh item", [&] { return New<GUILayoutItem>(0.f, 0.f, 0.f, 0.f, stretching, Hints({F(Kind::MinWidth, 40)})); },
         40, 40, 0, 0, 1},
        {"StretchWidth 3 then FixedWidth 80",
         [&] { return New<GUILayoutItem>(0.f, 0.f, 0.f, 0.f, stretching, Hints({I(Kind::StretchWidth, 3), F(Kind::FixedWidth, 80)})); },
         80, 80, 0, 0, 0},
        {"FixedWidth 80 then StretchWidth 3",
         [&] { return New<GUILayoutItem>(0.f, 0.f, 0.f, 0.f, stretching, Hints({F(Kind::FixedWidth, 80), I(Kind::StretchWidth, 3)})); },
         80, 80, 0, 0, 3},
        {"MaxHeight 0 after MinHeight 20",
         [&] { return New<GUILayoutItem>(0.f, 0.f, 0.f, 0.f, stretching, Hints({F(Kind::MinHeight, 20), F(Kind::MaxHeight, 0)})); },
         0, 0, 0, 0, 1},
        {"kinds 8 to 12 skipped", [&] { return New<GUILayoutItem>(1.f, 2.f, 3.f, 4.f, stretching, Hints({I(static_cast<Kind>(9), 5)})); },
         1, 2, 3, 4, 1},
        {"fixed width 20 with the stretch flag", [&] { return Item(0, 0, 0, 0, fixedStretching); }, 0, 0, 0, 0, 0},
        {"null style without hints", [&] { return Item(1, 2, 3, 4, nullptr); }, 1, 2, 3, 4, 1},
    };
    for (const Case& c : cases)
    {
        Ref<GUILayoutItem> item = c.make();
        EXPECT_EQ(item->minWidth, c.minW) << c.what;
        EXPECT_EQ(item->maxWidth, c.maxW) << c.what;
        EXPECT_EQ(item->minHeight, c.minH) << c.what;
        EXPECT_EQ(item->maxHeight, c.maxH) << c.what;
        EXPECT_EQ(item->stretchWidth, c.stretchW) << c.what;
    }
    EXPECT_EQ(Item(0, 0, 0, 0)->get_style().Get(), ScriptStyle::get_none().Get());
    EXPECT_EQ(RaisedClass([&] { New<GUILayoutItem>(0.f, 0.f, 0.f, 0.f, Ref<ScriptStyle>(), Hints({})); }),
              "NullReferenceException");

    // A word-wrap item measures its height at the placed width unless a
    // FixedHeight, or a MinHeight (which raises the maximum too), fixes it.
    Ref<ScriptContent> text = New<ScriptContent>("aaaa bbbb cccc dddd"_s);
    Ref<ScriptStyle> wrapping = Wrapping();
    const float measured = wrapping->CalcHeight(text, 50);
    ASSERT_GT(measured, 10.0f) << "the text wraps at 50";
    for (auto [hint, expected] : {std::pair{Ref<GUILayoutHint>(), measured}, {F(Kind::FixedHeight, 40), 40.0f},
                                  {F(Kind::MinHeight, 40), 40.0f}})
    {
        Ref<GUIWordWrapItem> item = New<GUIWordWrapItem>(wrapping, text, hint ? Hints({hint}) : nullptr);
        item->MeasureWidth();
        item->PlaceHorizontally(0, 50);
        item->MeasureHeight();
        EXPECT_EQ(item->minHeight, expected);
        EXPECT_EQ(item->maxHeight, expected);
        EXPECT_NE(item->content.Get(), text.Get()) << "a copy of the content";
        float low = 0, high = 0;
        wrapping->CalcMinMaxWidth(text, low, high);
        EXPECT_EQ(item->minWidth, low);
        EXPECT_EQ(item->maxWidth, high);
    }

    // Grids: rows rounded up; no columns or contents keep the hints; the gap
    // between cells is the larger margin per column boundary.
    Ref<ScriptStyle> cell = Style({4, 6, 0, 0});
    SetFixedWidth(cell, 10);
    Ref<GUIGridItem> grid = New<GUIGridItem>(Contents(5), 2, cell, nullptr);
    EXPECT_EQ(grid->RowCount(), 3);
    Ref<GUIGridItem> three = New<GUIGridItem>(Contents(3), 3, cell, nullptr);
    EXPECT_EQ(three->minWidth, 3 * 10 + 12);
    EXPECT_EQ(three->maxWidth, 3 * 10 + 12);
    EXPECT_EQ(three->minHeight, three->minCellHeight) << "one row";
    for (auto [count, columns] : {std::pair{3, 0}, {0, 2}})
    {
        Ref<GUIGridItem> empty = New<GUIGridItem>(Contents(count), columns, cell, Hints({F(Kind::MinWidth, 33)}));
        EXPECT_EQ(empty->minWidth, 33);
        EXPECT_EQ(empty->maxWidth, 33);
        EXPECT_EQ(empty->minCellWidth, -1);
        EXPECT_EQ(empty->maxCellHeight, -1);
    }
    // Hinted width shared by the columns; heights from the widest content.
    Ref<GUIGridItem> hinted = New<GUIGridItem>(Contents(4), 2, Style(), Hints({F(Kind::FixedWidth, 100)}));
    EXPECT_EQ(hinted->minCellWidth, 50);
    EXPECT_EQ(hinted->maxCellHeight, Style()->CalcSize(New<ScriptContent>("ab"_s)).y);
}

// A wrong boxed type or a null hint raises; the hints before it stay applied.
TEST_F(GUILayoutTest, BadHintsRaiseAfterTheEarlierOnesApplied)
{
    Ref<GUILayoutItem> item = Item(0, 0, 0, 0, Style());
    EXPECT_EQ(RaisedClass([&] { item->ApplyHints(Hints({F(Kind::MinWidth, 10), I(Kind::MaxWidth, 5)})); }),
              "InvalidCastException");
    EXPECT_EQ(item->minWidth, 10);
    EXPECT_EQ(RaisedClass([&] { item->ApplyHints(Hints({F(Kind::StretchWidth, 2)})); }), "InvalidCastException");
    EXPECT_EQ(RaisedClass([&] { item->ApplyHints(Hints({F(Kind::FixedHeight, 7), nullptr})); }), "NullReferenceException");
    EXPECT_EQ(item->minHeight, 7);
    EXPECT_EQ(item->maxHeight, 7);
    EXPECT_EQ(RaisedClass([&] { item->ApplyHints(Hints({New<GUILayoutHint>(0, Ref<System::Object>())})); }),
              "NullReferenceException");

    Ref<GUILayoutItemGroup> group = New<GUILayoutItemGroup>();
    EXPECT_EQ(RaisedClass([&] { group->ApplyHints(Hints({F(Kind::MinWidth, 12), F(Kind::Spacing, 3)})); }),
              "InvalidCastException");
    EXPECT_EQ(group->minWidth, 12) << "the base hints came first";
    group->ApplyHints(Hints({I(Kind::Spacing, 3)}));
    EXPECT_EQ(group->spacing, 3.0f);
}

// The group passes: measuring with margins and paddings, placement along and
// across the axis, rounding, local coordinates.
TEST_F(GUILayoutTest, GroupsMeasureAndPlaceTheirChildren)
{
    // An empty column measures its padding only; stretch stays.
    Ref<GUILayoutItemGroup> empty = Group(true, {});
    empty->set_style(Style({0, 0, 0, 0}, {4, 6, 0, 0}));
    empty->MeasureWidth();
    EXPECT_EQ(empty->minWidth, 10);
    EXPECT_EQ(empty->maxWidth, 10);
    EXPECT_EQ(empty->stretchWidth, 1);

    // An empty row in a style of its own is placed without a first child to
    // take margins from.
    Ref<GUILayoutItemGroup> emptyRow = Group(false, {});
    emptyRow->set_style(Style({0, 0, 0, 0}, {3, 3, 0, 0}));
    emptyRow->MeasureWidth();
    EXPECT_EQ(RaisedClass([&] {
                  emptyRow->PlaceHorizontally(5, 50);
                  emptyRow->PlaceVertically(5, 10);
              }),
              "");
    ExpectRect(emptyRow->rect, 5, 5, 50, 10);

    // A row with collapsing margins adopts the outer ones, not with a height hint.
    struct RowCase
    {
        const char* what;
        Ref<GUILayoutHints> hints;
        int32_t marginLeft, marginRight;
        float minWidth;
    };
    const RowCase rows[] = {{"no hint", nullptr, 2, 1, 68},
                            {"MinWidth hint", Hints({F(Kind::MinWidth, 5)}), 2, 1, 68},
                            {"MinHeight hint", Hints({F(Kind::MinHeight, 5)}), 0, 0, 68 + 2 + 1}};
    for (const RowCase& c : rows)
    {
        Ref<GUILayoutItemGroup> row = Group(false,
                                            {Item(10, 10, 5, 5, Style({2, 5, 0, 0})), Item(20, 20, 5, 5, Style({4, 3, 0, 0})),
                                             Item(30, 30, 5, 5, Style({1, 1, 0, 0}))},
                                            c.hints);
        row->MeasureWidth();
        EXPECT_EQ(row->contentMinWidth, 68) << c.what;
        EXPECT_EQ(row->GetMargin()->get_left(), c.marginLeft) << c.what;
        EXPECT_EQ(row->GetMargin()->get_right(), c.marginRight) << c.what;
        EXPECT_EQ(row->minWidth, c.minWidth) << c.what;
    }

    // A column adopts the smaller left margin and gives it back on placement.
    Ref<GUILayoutItem> a = Item(5, 500, 5, 5, Style({3, 0, 0, 0}));
    Ref<GUILayoutItem> b = Item(5, 500, 5, 5, Style({7, 0, 0, 0}));
    Ref<GUILayoutItemGroup> column = Group(true, {a, b});
    column->MeasureWidth();
    EXPECT_EQ(column->GetMargin()->get_left(), 3);
    column->PlaceHorizontally(10, 100);
    EXPECT_EQ(a->rect.get_x(), 10);
    EXPECT_EQ(b->rect.get_x(), 14);

    // Across a column: a non-stretching child is clamped, a stretching one not.
    Ref<GUILayoutItem> narrow = Item(10, 120, 5, 5, Style());
    narrow->stretchWidth = 0;
    Ref<GUILayoutItem> wide = Item(10, 120, 5, 5, Style());
    Ref<GUILayoutItemGroup> across = Group(true, {narrow, wide});
    across->MeasureWidth();
    across->PlaceHorizontally(0, 300);
    EXPECT_EQ(narrow->rect.get_width(), 120);
    EXPECT_EQ(wide->rect.get_width(), 300);

    // Along a row: the same share of each range, then stretch shares.
    struct Share
    {
        float width;
        int32_t stretch0, stretch1;
        float w0, w1;
    };
    for (const Share& s : {Share{40, 0, 0, 20, 20}, Share{70, 1, 0, 50, 20}})
    {
        Ref<GUILayoutItem> c0 = Item(10, 30, 5, 5);
        Ref<GUILayoutItem> c1 = Item(20, 20, 5, 5);
        c0->stretchWidth = s.stretch0;
        c1->stretchWidth = s.stretch1;
        Ref<GUILayoutItemGroup> row = Group(false, {c0, c1});
        row->MeasureWidth();
        row->PlaceHorizontally(0, s.width);
        EXPECT_EQ(c0->rect.get_width(), s.w0) << s.width;
        EXPECT_EQ(c1->rect.get_width(), s.w1) << s.width;
        EXPECT_EQ(c1->rect.get_x(), s.w0) << s.width;
    }

    // Positions along the axis round halves away from zero.
    for (auto [x, expected] : {std::pair{0.5f, 1.0f}, {-0.5f, -1.0f}, {2.4f, 2.0f}})
    {
        Ref<GUILayoutItem> first = Item(10, 10, 5, 5);
        Ref<GUILayoutItemGroup> row = Group(false, {first});
        row->MeasureWidth();
        row->PlaceHorizontally(x, 10);
        EXPECT_EQ(first->rect.get_x(), expected) << x;
    }

    // Local coordinates: the group keeps its place, its children start at 0.
    Ref<GUILayoutItem> inner = Item(10, 10, 10, 10);
    Ref<GUILayoutItemGroup> local = Group(true, {inner});
    local->localCoords = true;
    local->MeasureWidth();
    local->PlaceHorizontally(30, 10);
    local->MeasureHeight();
    local->PlaceVertically(40, 10);
    ExpectRect(local->rect, 30, 40, 10, 10);
    ExpectRect(inner->rect, 0, 0, 10, 10);

    // A maximum width given by a hint stops the group stretching.
    Ref<GUILayoutItemGroup> capped = Group(true, {Item(10, 20, 5, 5)}, Hints({F(Kind::MaxWidth, 200)}));
    capped->MeasureWidth();
    EXPECT_EQ(capped->stretchWidth, 0);
    EXPECT_EQ(capped->maxWidth, 200);
    Ref<GUILayoutItemGroup> free = Group(true, {Item(10, 20, 5, 5)});
    free->MeasureWidth();
    EXPECT_EQ(free->stretchWidth, 3) << "the empty style's weight, its flag again and the child's";
}

// The cursor hands items out in order; one request too many raises.
TEST_F(GUILayoutTest, CursorHandsOutItemsAndReportsMisuse)
{
    Ref<GUILayoutItemGroup> group = Group(true, {Item(1, 1, 1, 1)});
    On(kGUIRepaint);
    {
        ConsoleCapture console;
        ExpectRect(group->LastItemRect(), 0, 0, 1, 1);
        EXPECT_TRUE(console.Contains("handed out")) << console.Text();
    }
    group->items->get_Item(0)->rect = Rect(1, 2, 3, 4);
    EXPECT_EQ(group->NextItem().Get(), group->items->get_Item(0));
    ExpectRect(group->LastItemRect(), 1, 2, 3, 4);
    std::string message;
    try
    {
        group->NextItem();
    }
    catch (const ManagedException& raised)
    {
        message = Cast<System::Exception>(raised.Get())->get_Message()->ToUtf8();
        EXPECT_STREQ(raised.Get()->GetRtClass()->name, "ArgumentException");
    }
    EXPECT_NE(message.find("1"), std::string::npos) << message;
    EXPECT_NE(message.find("Repaint"), std::string::npos) << message;
    EXPECT_EQ(group->cursor, 1) << "not advanced";
}

// The scroll group's offered and needed sizes, its bars and its views.
TEST_F(GUILayoutTest, ScrollGroupsSeparateOfferedAndNeededSizes)
{
    Ref<ScriptStyle> hBar = Style({0, 0, 1, 0});
    hBar->set_fixedHeight(15);
    Ref<ScriptStyle> vBar = Style({2, 0, 0, 0});
    SetFixedWidth(vBar, 12);
    auto scroll = [&](std::initializer_list<Ref<GUILayoutItem>> children, Ref<GUILayoutHints> hints,
                      bool alwaysVertical) {
        Ref<GUIScrollLayoutGroup> group = New<GUIScrollLayoutGroup>();
        group->localCoords = true;
        group->stretchWidth = group->stretchHeight = 1;
        group->horizontalBarStyle = hBar;
        group->verticalBarStyle = vBar;
        group->showsVerticalBar = alwaysVertical;
        group->ApplyHints(hints);
        for (const Ref<GUILayoutItem>& child : children)
            group->Add(child);
        return group;
    };

    // Wide content in a narrow view: bar shown, content placed at its size.
    Ref<GUILayoutItem> wide = Item(500, 500, 10, 10);
    Ref<GUIScrollLayoutGroup> view = scroll({wide}, nullptr, false);
    view->MeasureWidth();
    EXPECT_EQ(view->minWidth, 32) << "offered at most 32";
    view->PlaceHorizontally(7, 300);
    EXPECT_TRUE(view->showsHorizontalBar);
    ExpectRect(Rect(wide->rect.get_x(), 0, wide->rect.get_width(), 0), 0, 0, 500, 0);
    EXPECT_EQ(view->rect.get_width(), 300);
    EXPECT_EQ(view->viewWidth, 500);
    // The bar's room (15 + 1) is added to the height before the cap.
    view->MeasureHeight();
    EXPECT_EQ(view->minHeight, 26);
    Ref<GUIScrollLayoutGroup> tall = scroll({Item(500, 500, 100, 100)}, nullptr, false);
    tall->MeasureWidth();
    tall->PlaceHorizontally(0, 300);
    tall->MeasureHeight();
    EXPECT_EQ(tall->minHeight, 32);

    // Hints override what is offered; narrow content offers its own width.
    struct Offer
    {
        Ref<GUILayoutHints> hints;
        float content, minWidth, maxWidth;
        int32_t stretch;
    };
    // A MinWidth hint raises the fresh group's maximum with it.
    for (const Offer& o : {Offer{Hints({F(Kind::MinWidth, 100)}), 500, 100, 100, 0},
                           Offer{Hints({F(Kind::MaxWidth, 200)}), 500, 32, 200, 0}, Offer{nullptr, 20, 20, 20, 1}})
    {
        Ref<GUIScrollLayoutGroup> group = scroll({Item(o.content, o.content, 5, 5)}, o.hints, false);
        group->stretchWidth = 0; // the content's stretch aside
        group->MeasureWidth();
        EXPECT_EQ(group->minWidth, o.minWidth) << o.content;
        EXPECT_EQ(group->maxWidth, o.maxWidth) << o.content;
        EXPECT_EQ(group->stretchWidth != 0, o.stretch != 0) << o.content;
    }

    // Always-show-vertical: the bar's room (12 + 2) comes off the width.
    Ref<GUIScrollLayoutGroup> always = scroll({Item(50, 50, 20, 20)}, nullptr, true);
    always->MeasureWidth();
    always->PlaceHorizontally(0, 300);
    always->MeasureHeight();
    always->PlaceVertically(0, 200);
    EXPECT_EQ(always->viewWidth, 286);
    EXPECT_EQ(always->viewHeight, 200);

    // Fitting content: the views are the room given.
    Ref<GUIScrollLayoutGroup> fits = scroll({Item(50, 50, 20, 20)}, nullptr, false);
    fits->MeasureWidth();
    fits->PlaceHorizontally(0, 300);
    fits->MeasureHeight();
    fits->PlaceVertically(0, 200);
    EXPECT_FALSE(fits->showsHorizontalBar);
    EXPECT_EQ(fits->viewWidth, 300);
    EXPECT_EQ(fits->viewHeight, 200);

    // Tall wrapped content without bars is placed again over the width less
    // the vertical bar, and measured again there.
    Ref<ScriptContent> text = New<ScriptContent>("ab cd ef gh ij kl mn op"_s);
    Ref<GUIWordWrapItem> words = New<GUIWordWrapItem>(Wrapping(), text, nullptr);
    // A view width at which losing the bar's room (14) wraps one more line.
    float longestWord = 0, oneLine = 0;
    Wrapping()->CalcMinMaxWidth(text, longestWord, oneLine);
    float room = longestWord + 14;
    while (room < 300 && Wrapping()->CalcHeight(text, room) == Wrapping()->CalcHeight(text, room - 14))
        ++room;
    ASSERT_LT(room, 300);
    Ref<GUIScrollLayoutGroup> replaced = scroll({words}, nullptr, false);
    replaced->MeasureWidth();
    replaced->PlaceHorizontally(0, room);
    replaced->MeasureHeight();
    const float before = replaced->neededMinHeight;
    replaced->PlaceVertically(0, 15);
    EXPECT_EQ(words->rect.get_width(), room - 14);
    EXPECT_EQ(replaced->viewWidth, room - 14);
    EXPECT_EQ(replaced->rect.get_width(), room);
    EXPECT_EQ(replaced->viewHeight, Wrapping()->CalcHeight(text, room - 14));
    EXPECT_GT(replaced->viewHeight, before) << "narrower, taller";
    EXPECT_EQ(words->rect.get_height(), replaced->viewHeight);
}

// Requests through the utility, event by event; the drivers.
TEST_F(GUILayoutTest, StatesRequestsAndDrivers)
{
    Ref<ScriptStyle> style = Style();
    style->set_stretchWidth(false);
    Ref<ScriptContent> content = New<ScriptContent>("abcd"_s);
    const KeltoEngine::Vector2 label = style->CalcSize(content);
    ASSERT_GT(label.x, 0.0f);
    auto begin = [&](int32_t type, int32_t owner) {
        On(type);
        GUILayoutUtility::SelectState(owner, false);
        GUILayoutUtility::BeginOwner(owner);
    };

    // Layout event: placeholders (the grid: an empty rectangle).
    begin(kGUILayout, 900);
    ExpectRect(GUILayoutUtility::GetRect(content, style, nullptr), 0, 0, 1, 1);
    GUILayoutUtility::BeginLayoutGroup(ScriptStyle::get_none(), nullptr, GUILayoutGroupKind::Plain)->isVertical = false;
    ExpectRect(GUILayoutUtility::GetRect(30, 20, style, nullptr), 0, 0, 1, 1);
    ExpectRect(GUIGridItem::GetRect(Contents(2), 2, style, nullptr), 0, 0, 0, 0);
    GUILayoutUtility::EndLayoutGroup();
    ExpectRect(GUILayoutUtility::LastReservedRect(), 0, 0, 1, 1);
    Ref<GUILayoutItemGroup> root = GUILayoutUtility::Statics().current->currentGroup;
    GUILayoutUtility::Layout();

    // A used event hands out placeholders and moves no cursor.
    begin(kGUIUsed, 900);
    ExpectRect(GUILayoutUtility::GetRect(content, style, nullptr), 0, 0, 1, 1);
    ExpectRect(GUIGridItem::GetRect(Contents(2), 2, style, nullptr), 0, 0, 1, 1);
    EXPECT_EQ(root->cursor, 0);
    // A group begun there is a new one after the root's items, popped again.
    Ref<GUILayoutItemGroup> late =
        GUILayoutUtility::BeginLayoutGroup(ScriptStyle::get_none(), nullptr, GUILayoutGroupKind::Plain);
    EXPECT_EQ(root->items->Count(), 3);
    EXPECT_EQ(root->items->get_Item(2), late.Get());
    EXPECT_EQ(GUILayoutUtility::EndLayoutGroup().Get(), root.Get());
    root->items->RemoveAt(2);

    // The next event fetches the placed rectangles in order.
    begin(kGUIRepaint, 900);
    ExpectRect(GUILayoutUtility::GetRect(content, style, nullptr), 0, 0, label.x, label.y, "the label");
    GUILayoutUtility::BeginLayoutGroup(ScriptStyle::get_none(), nullptr, GUILayoutGroupKind::Plain);
    const Rect sized = GUILayoutUtility::GetRect(30, 20, style, nullptr);
    ExpectRect(sized, 0, label.y, 30, 20, "the sized item");
    ExpectRect(GUILayoutUtility::LastReservedRect(), 0, label.y, 30, 20);
    EXPECT_EQ(GUIGridItem::GetRect(Contents(2), 2, style, nullptr).get_x(), 30);
    GUILayoutUtility::EndLayoutGroup();
    EXPECT_EQ(RaisedClass([] { GUILayoutUtility::GetRect(1, 1, ScriptStyle::get_none(), nullptr); }),
              "ArgumentException")
        << "one request more than recorded";
    EXPECT_EQ(RaisedClass([] { GUILayoutUtility::EndLayoutGroup(); }), "InvalidOperationException")
        << "one end more than begins";

    // Outside a pass the content request raises.
    EndPass();
    EXPECT_EQ(RaisedClass([&] { GUILayoutUtility::GetRect(content, style, nullptr); }), "ArgumentException");
}

TEST_F(GUILayoutTest, DriversPlaceRootsAreasAndWindows)
{
    auto layout = [&](int32_t owner, float width, float height, int32_t kind) {
        On(kGUILayout);
        GUILayoutUtility::SelectState(owner, false);
        GUILayoutUtility::BeginOwner(owner);
        Ref<GUILayoutItem> item = Item(width, width, height, height);
        item->stretchWidth = item->stretchHeight = 0;
        GUILayoutUtility::Statics().current->currentGroup->Add(item);
        Ref<GUILayoutItemGroup> root = GUILayoutUtility::Statics().current->currentGroup;
        kind == 2 ? GUILayoutUtility::LayoutToScreen() : GUILayoutUtility::Layout();
        return root;
    };
    ExpectRect(layout(1, 900, 700, 1)->rect, 0, 0, 640, 480, "wider than the screen");
    ExpectRect(layout(1, 100, 50, 1)->rect, 0, 0, 100, 50, "narrower");
    ExpectRect(layout(1, 100, 50, 2)->rect, 0, 0, 640, 480, "to the screen");

    // Areas: placed at their own rectangle and fixed size; fetched again in
    // order on the next event. A group begin meeting a control raises.
    On(kGUILayout);
    GUILayoutUtility::SelectState(2, false);
    GUILayoutUtility::BeginOwner(2);
    for (float x : {10.0f, 300.0f})
    {
        Ref<GUILayoutItemGroup> area = GUILayoutUtility::BeginLayoutArea(ScriptStyle::get_none(), GUILayoutGroupKind::Plain);
        area->localCoords = true;
        area->minWidth = area->maxWidth = 200;
        area->minHeight = area->maxHeight = 100;
        area->rect = Rect(x, 20, -x, -20);
        GUILayoutUtility::GetRect(400, 10, Style(), nullptr);
        GUILayoutUtility::Statics().current->groupStack->Pop();
        GUILayoutUtility::Statics().current->currentGroup = GUILayoutUtility::Statics().current->groupStack->Peek();
    }
    GUILayoutUtility::Layout();
    On(kGUIRepaint);
    GUILayoutUtility::SelectState(2, false);
    GUILayoutUtility::BeginOwner(2);
    ExpectRect(GUILayoutUtility::BeginLayoutArea(ScriptStyle::get_none(), GUILayoutGroupKind::Plain)->rect, 10, 20,
               200, 100, "the first area keeps its fixed size");
    EXPECT_EQ(GUILayoutUtility::GetRect(400, 10, Style(), nullptr).get_x(), 0) << "local";
    EXPECT_EQ(GUILayoutUtility::BeginLayoutArea(ScriptStyle::get_none(), GUILayoutGroupKind::Plain)->rect.get_x(), 300);
    EXPECT_EQ(RaisedClass([] { GUILayoutUtility::BeginLayoutGroup(ScriptStyle::get_none(), nullptr, GUILayoutGroupKind::Plain); }),
              "ArgumentException");

    // A laid-out window's root takes the native window's rectangle, clamped
    // to its limits, and moves the window there. The window and an owner of
    // the same id keep separate trees.
    DoWindow(State(), 7, Rectf(50, 60, 500, 20), nullptr, ::GUIContent(), nullptr, false, false);
    On(kGUILayout);
    Ref<GUILayoutItemGroup> owner7 = layout(7, 10, 10, 1);
    GUILayoutUtility::BeginWindow(7, Style(), Hints({F(Kind::MaxWidth, 300), F(Kind::MinHeight, 40)}));
    Ref<GUILayoutItemGroup> windowRoot = GUILayoutUtility::Statics().current->currentGroup;
    windowRoot->isWindow = true;
    windowRoot->Add(Item(100, 100, 10, 10));
    GUILayoutUtility::Layout();
    ExpectRect(windowRoot->rect, 50, 60, 300, 40);
    const Rectf moved = GetWindowRect(State(), 7);
    EXPECT_EQ(moved.width, 300);
    EXPECT_EQ(moved.height, 40);
    EXPECT_NE(owner7.Get(), windowRoot.Get());
    EXPECT_EQ(GUILayoutUtility::SelectState(7, false)->currentGroup.Get(), owner7.Get());
    EXPECT_EQ(GUILayoutUtility::SelectState(7, true)->currentGroup.Get(), windowRoot.Get());

    // A second layout event replaces the root and clears the same stack.
    Ref<GUILayoutState> state = GUILayoutUtility::SelectState(1, false);
    Ref<GUILayoutItemGroup> oldRoot = state->currentGroup;
    auto* stack = state->groupStack.Get();
    layout(1, 5, 5, 1);
    EXPECT_NE(state->currentGroup.Get(), oldRoot.Get());
    EXPECT_EQ(state->groupStack.Get(), stack);
    EXPECT_EQ(stack->Count(), 1);
    EXPECT_EQ(GUILayoutUtility::Statics().current->groupStack.Get(), stack) << "shared by the working state";
}
