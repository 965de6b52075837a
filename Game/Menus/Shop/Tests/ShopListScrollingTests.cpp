// The shop list's touch scrolling on the virtual clock with scripted
// touches: which finger is followed, the drag and hold thresholds, the
// bounds at either end, flicks, the eased snap (halving per 0.02 s fixed
// step, whole at 0.04 s, touches ignored), the selection from the offset
// and its side effects, and the rows' zoom by distance from the line.
#include "Game/Menus/Shop/Tests/ShopListFixture.h"

#include "Game/Toolkit/ScreenScale.h"

#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Input/Input.h"
#include "ScriptingApi/Math/Vector3.h"

#include "Runtime/Managers/TimeManager.h"

#include <algorithm>

namespace DialogsTest
{
namespace
{
using ::ToolkitTest::FingerEvent;
constexpr int32_t kStationary = 2;

class ShopListScrollingTest : public ShopListFixture
{
protected:
    void SetUp() override
    {
        ShopListFixture::SetUp();
        SetFixedStep(0.02f);
    }
    void SetFixedStep(float seconds) { Time().Manager()->SetFixedDeltaTime(seconds); }
    // A started list after its first frame.
    void Open()
    {
        MakeShop();
        Idle();
        TakeCalls();
    }
    // Finger 0 goes down at y and moves by dy in the next frame.
    void Drag(float y, float dy)
    {
        Touch({{0, kBegan, kTouchX, y}});
        Touch({{0, kMoved, kTouchX, y + dy}});
    }
    void Release(float y) { Touch({{0, kEnded, kTouchX, y}}); }
    // Idle frames until the snap has ended (at most 60).
    int SettleFrames()
    {
        int frames = 0;
        while (shop->moving && frames < 60)
            Idle(), ++frames;
        return frames;
    }
    float Offset() const { return shop->offsets[shop->category]; }
    static bool Has(const std::vector<std::string>& calls, const char* call)
    {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
};

TEST_F(ShopListScrollingTest, TheListFollowsOneFingerAndReplacesItOnlyWithTheLastOfTwo)
{
    Open();
    // tracked: -1 none, -2 a finger no longer down, k the finger of touch k.
    const struct Case
    {
        const char* what;
        std::vector<float> xs; // one began touch per x, fingers 0, 1, ...
        int tracked;
        int expected; // as tracked; -3 means "unchanged"
        bool examined;
    } cases[] = {
        {"none tracked: the first touch examined", {300, 320}, -1, 0, true},
        {"the tracked finger met first", {300, 320}, 0, 0, true},
        {"the tracked finger met last", {300, 320}, 1, 1, true},
        {"a lost finger replaced by the last of two", {300, 320}, -2, 1, true},
        {"a lost finger kept with three touches", {300, 320, 340}, -2, -3, false},
        {"a third touch is never examined", {50, 60, 300}, -1, -1, false},
    };
    for (const Case& c : cases)
    {
        std::vector<FingerEvent> events;
        for (size_t i = 0; i < c.xs.size(); ++i)
            events.push_back({int32_t(i), kBegan, c.xs[i], 300});
        TouchFrame(events);
        ASSERT_EQ(KeltoEngine::Input::get_touchCount(), int32_t(c.xs.size())) << c.what;
        auto FingerOf = [](int k) { return k >= 0 ? KeltoEngine::Input::GetTouch(k).get_fingerId() : k == -2 ? 77 : -1; };
        shop->fingerId = FingerOf(c.tracked);
        TakeCalls();
        shop->Update();
        EXPECT_EQ(shop->fingerId, c.expected == -3 ? 77 : FingerOf(c.expected)) << c.what;
        EXPECT_EQ(Has(TakeCalls(), "highlight list once"), c.examined) << c.what;
        EXPECT_EQ(shop->pressTime, c.examined ? 0.02f : 0.0f) << c.what;
        std::vector<FingerEvent> ends;
        for (size_t i = 0; i < c.xs.size(); ++i)
            ends.push_back({int32_t(i), kEnded, c.xs[i], 300});
        TouchFrame(ends);
        Idle(); // no touches: forgotten
        EXPECT_EQ(shop->fingerId, -1) << c.what;
        EXPECT_EQ(shop->pressTime, 0.0f) << c.what;
    }
}

TEST_F(ShopListScrollingTest, DragsStartPastTheScaledThresholdAndHoldsPastTheHoldTime)
{
    for (float scale : {1.0f, 2.0f})
    {
        Game::ScreenScale::Statics().scaleX = scale;
        const float threshold = 2.0f * scale;
        const struct
        {
            float dy;
            bool drags;
        } moves[] = {{threshold, false}, {-threshold, false}, {threshold + 0.5f, true}, {-threshold - 0.5f, true}};
        for (const auto& m : moves)
        {
            Open();
            shop->SelectRow(2);
            const float before = Offset();
            TakeCalls();
            Drag(300, m.dy);
            const std::string what = "scale " + std::to_string(scale) + " move " + std::to_string(m.dy);
            EXPECT_EQ(shop->dragging, m.drags) << what;
            EXPECT_EQ(Has(TakeCalls(), "list busy"), m.drags) << what;
            EXPECT_EQ(Offset(), m.drags ? before + m.dy : before) << what;
            Release(300 + m.dy);
            EXPECT_EQ(Has(TakeCalls(), "list free"), true) << what << ": the touch's end clears the flag";
            SettleFrames();
            EXPECT_EQ(Offset(), before) << what << ": back on the row";
        }
    }
    Game::ScreenScale::Statics().scaleX = 1;

    // 0.25 s fixed steps: three presses make exactly 0.75 s, not yet a hold.
    Open();
    SetFixedStep(0.25f);
    Touch({{0, kBegan, kTouchX, 300}});
    Touch({{0, kStationary, kTouchX, 300}});
    Touch({{0, kStationary, kTouchX, 300}});
    EXPECT_FALSE(shop->held);
    EXPECT_FALSE(Has(TakeCalls(), "list busy"));
    Touch({{0, kStationary, kTouchX, 300}});
    EXPECT_TRUE(shop->held);
    EXPECT_TRUE(Has(TakeCalls(), "list busy"));
    Touch({{0, kMoved, kTouchX, 400}});
    EXPECT_FALSE(shop->dragging) << "a hold never becomes a drag";
    Release(400);
    EXPECT_EQ(Offset(), 0.0f) << "a hold leaves the list where it is";
    EXPECT_FALSE(shop->moving);
    EXPECT_TRUE(Has(TakeCalls(), "list free"));
    EXPECT_FALSE(shop->held);
}

TEST_F(ShopListScrollingTest, DraggingPastEitherEndStopsAtTheBoundAndSnapsToTheEndRow)
{
    const struct
    {
        int32_t category, from;
        float dy, bound;
        int32_t row;
    } cases[] = {
        {0, 5, 600, 5 * kPitch + kPitch / 2 - 1, 5},
        {0, 0, -600, 1 - kPitch / 2, 0},
        {2, 0, 600, kPitch / 2 - 1, 0}, // one item: under half a row either way
        {2, 0, -600, 1 - kPitch / 2, 0},
    };
    for (const auto& c : cases)
    {
        Open();
        shop->SelectCategory(c.category);
        shop->SelectRow(c.from);
        const float start = c.dy > 0 ? 20 : 620;
        Drag(start, c.dy);
        const std::string what = "category " + std::to_string(c.category) + " by " + std::to_string(c.dy);
        EXPECT_EQ(Offset(), c.bound) << what;
        EXPECT_EQ(shop->GetSelectedRow(), c.row) << what;
        Release(start + c.dy);
        EXPECT_TRUE(shop->moving && shop->eased) << what;
        SettleFrames();
        EXPECT_EQ(Offset(), float(c.row) * kPitch) << what;
        EXPECT_NEAR(IconCentreY(c.category, c.row), kLineY, 1e-3) << what;
        EXPECT_FALSE(shop->moving) << what;
    }
}

TEST_F(ShopListScrollingTest, TouchesOutsideTheListAreNotAdoptedButATrackedFingerEndsThere)
{
    Open();
    Touch({{0, kBegan, 50, 300}}); // left of the list
    EXPECT_EQ(shop->fingerId, -1);
    EXPECT_FALSE(Has(TakeCalls(), "highlight list once"));
    Touch({{0, kEnded, 50, 300}});

    Drag(300, 100);
    Touch({{0, kMoved, 700, 400}}); // dragged off the list's right side: not followed
    EXPECT_EQ(Offset(), 100.0f);
    Touch({{0, kEnded, 700, 420}});
    EXPECT_EQ(shop->fingerId, -1) << "the tracked finger's end outside ends the touch";
    EXPECT_TRUE(Has(TakeCalls(), "list free"));
    SettleFrames();
    EXPECT_EQ(Offset(), kPitch) << "and the drag snaps";
}

TEST_F(ShopListScrollingTest, AFlickWithinOneFrameScrollsAndSnaps)
{
    Open();
    Touch({{0, kBegan, kTouchX, 300}});
    Release(400); // no moved frame in between
    // 100, then the snap's first step in the same frame.
    EXPECT_EQ(Offset(), 110.0f);
    EXPECT_EQ(shop->GetSelectedRow(), 1);
    EXPECT_TRUE(shop->moving && shop->eased);
    SettleFrames();
    EXPECT_EQ(Offset(), kPitch);
    // A tap moves nothing.
    Touch({{0, kBegan, kTouchX, 300}});
    Release(301);
    EXPECT_FALSE(shop->moving);
    EXPECT_EQ(Offset(), kPitch);
}

TEST_F(ShopListScrollingTest, TheSnapHalvesTheDistancePerStepIgnoringTouches)
{
    Open();
    Drag(300, 100); // 100 of 120: the snap has 20 to go
    Release(400); // the snap's first step runs in the release frame
    EXPECT_EQ(Offset(), 110.0f);
    ASSERT_EQ(shop->pendingScroll, 10.0f);
    TakeCalls();
    const float expected[] = {115, 117.5f, 118.75f, 119.375f};
    bool touched = false;
    for (float offset : expected)
    {
        // Touches during the snap are not examined; the snap goes on.
        if (!touched)
            Touch({{1, kBegan, kTouchX, 200}});
        else
            Touch({{1, kEnded, kTouchX, 200}});
        EXPECT_EQ(Offset(), offset);
        EXPECT_EQ(shop->fingerId, -1);
        EXPECT_EQ(shop->pressTime, 0.0f);
        EXPECT_FALSE(Has(TakeCalls(), "highlight list once"));
        touched = !touched;
    }
    EXPECT_EQ(SettleFrames() < 20, true);
    EXPECT_EQ(Offset(), kPitch) << "the last tenth of a pixel lands whole";

    SetFixedStep(0.04f);
    Open();
    Drag(300, 100);
    Release(400);
    EXPECT_EQ(Offset(), kPitch) << "the whole distance in one 0.04 s step";
    EXPECT_FALSE(shop->moving);
}

TEST_F(ShopListScrollingTest, ASnapOnTheSameRowHasNoSelectionSideEffects)
{
    Open();
    TakeCalls();
    Drag(300, 30);
    Release(330);
    SettleFrames();
    EXPECT_EQ(Offset(), 0.0f);
    std::vector<std::string> calls = TakeCalls();
    EXPECT_FALSE(Has(calls, "tabs"));
    EXPECT_FALSE(Has(calls, "detail"));
    EXPECT_FALSE(Has(calls, "badges"));

    // A jump onto the selected row moves nothing but refreshes everything.
    const float y = IconCentreY(0, 0);
    shop->SelectRow(0);
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"badges", "tabs", "detail"}));
    EXPECT_EQ(IconCentreY(0, 0), y);
    EXPECT_EQ(Offset(), 0.0f);
}

TEST_F(ShopListScrollingTest, TheRowNearestTheLineIsSelectedHalvesRoundingUp)
{
    const struct
    {
        float dy;
        int32_t row;
    } cases[] = {{60, 1}, {59, 0}, {180, 2}, {179, 1}, {-59, 0}};
    for (const auto& c : cases)
    {
        Open();
        Drag(300, c.dy);
        EXPECT_EQ(shop->GetSelectedRow(), c.row) << "by " << c.dy;
        const std::vector<std::string> calls = TakeCalls();
        EXPECT_EQ(Has(calls, "detail"), c.row != 0) << "by " << c.dy;
        for (int32_t r = 0; r < 6; ++r)
            EXPECT_EQ(Child(0, r, "Icon")->get_transform()->get_localPosition().z, float(20 - 2 * std::abs(r - c.row)))
                << "by " << c.dy << " row " << r;
    }
}

TEST_F(ShopListScrollingTest, RowsZoomByTheirDistanceFromTheLine)
{
    Open();
    const struct
    {
        int32_t row;
        float factor;
    } laidOut[] = {{0, 1.0f}, {1, 1.0f - 0.4f / 3}, {2, 1.0f - 0.8f / 3}, {3, 0.6f}, {5, 0.6f}};
    for (const auto& c : laidOut)
    {
        EXPECT_NEAR(Child(0, c.row, "Icon")->get_pixelInset().get_width(), 100 * c.factor, 1e-3) << "row " << c.row;
        EXPECT_NEAR(Child(0, c.row, "Mark")->get_pixelInset().get_width(), 40 * c.factor, 1e-3) << "row " << c.row;
        // The right edge and the centre stay.
        const KeltoEngine::Rect icon = Child(0, c.row, "Icon")->get_pixelInset();
        EXPECT_NEAR(icon.get_x() + icon.get_width(), 250, 1e-3) << "row " << c.row;
    }
    Drag(300, 60); // half a pitch: row 0 and row 1 both half a pitch away
    EXPECT_NEAR(Child(0, 0, "Icon")->get_pixelInset().get_width(), 100 * (1.0f - 0.4f / 6), 1e-3);
    EXPECT_NEAR(Child(0, 1, "Icon")->get_pixelInset().get_width(), 100 * (1.0f - 0.4f / 6), 1e-3);
    Release(360);
    SettleFrames();
    EXPECT_NEAR(Child(0, 1, "Icon")->get_pixelInset().get_width(), 100, 1e-3);
    EXPECT_NEAR(Child(0, 4, "Icon")->get_pixelInset().get_width(), 60, 1e-3);
}
} // namespace
} // namespace DialogsTest
