// The main view: the pixel size and orientation the engine hears, surface
// rebuilds before graphics are ready, and touches forwarded to the engine in
// the order the fingers moved.
#include "Classes/Tests/ShellTestFixture.h"

#include "Classes/KeltoView.h"

#include <gmock/gmock.h>

// No launch comes first: constructing a view is enough for the engine to hear its size and
// orientation.
TEST_F(ShellTest, MainViewReportsTruncatedPixelSizeAndPortraitBeforeAnyOrientation)
{
    KELTO_REQUIRE_GLES_CONTEXT(!IsSkipped());
    struct Case
    {
        double width, height, scale;
        unsigned pixelsW, pixelsH;
    };
    // Each side is points times scale with the fraction cut off. 320.7 at scale 1 gives 320, and
    // 10.5 x 1.5 = 15.75 gives 15, where rounding would give 321 and 16.
    const Case kCases[] = {{320, 568, 2, 640, 1136}, {320.7, 568.3, 1, 320, 568}, {414, 736, 3, 1242, 2208},
                           {10.5, 10.25, 1.5, 15, 15}};
    for (const Case& test : kCases)
    {
        KeltoView view(ShellKit::MakeRect(0, 0, test.width, test.height), test.scale);
        EXPECT_EQ(Engine().surfaceWidth, test.pixelsW) << test.width;
        EXPECT_EQ(Engine().surfaceHeight, test.pixelsH) << test.height;
        EXPECT_EQ(Engine().surfaceOrientation, 1) << "0 is reported as portrait";
        EXPECT_TRUE(view.IsMultipleTouchEnabled());
        EXPECT_TRUE(view.IsExclusiveTouch());
        EXPECT_TRUE(view.IsAccessibilityElement());
    }
}

TEST_F(ShellTest, SurfaceRecreationBeforeGraphicsOnlyClearsTheFlag)
{
    KELTO_REQUIRE_GLES_CONTEXT(!IsSkipped());
    Launch();
    KeltoView& view = *Controller().GetKeltoView();
    view.SetBounds(ShellKit::MakeRect(0, 0, 20, 20));
    view.LayoutSubviews();
    // Layout after the bounds change raises the flag. It is asserted here so that the check after
    // the rebuild cannot pass on a flag that was never set.
    ASSERT_TRUE(view.NeedsRecreate());
    view.RecreateGLESSurface();
    EXPECT_FALSE(view.NeedsRecreate());
    EXPECT_TRUE(Engine().surfaces.empty());
}

TEST_F(ShellTest, TouchesOnTheMainViewReachTheEngineInOrder)
{
    KELTO_REQUIRE_GLES_CONTEXT(!IsSkipped());
    StartGame();
    using Phase = ShellKit::TouchPhase;
    struct Input
    {
        int finger;
        Phase phase;
        double x, y;
    };
    const Input kInputs[] = {
        {0, Phase::Began, 2, 3},  {1, Phase::Began, 10, 20}, {0, Phase::Moved, 4, 5},
        {1, Phase::Ended, 11, 21}, {0, Phase::Cancelled, 4, 6}, {2, Phase::Began, 15, 1},
        {2, Phase::Ended, 15, 1},
    };
    for (const Input& input : kInputs)
        m_Application->HandleTouch(input.finger, input.phase, ShellKit::Point{input.x, input.y});
    // The last column counts the fingers down at that event, the one being lifted included. Finger
    // 1 ends while finger 0 is still down, so it reports 2; the cancel of finger 0 that follows
    // reports 1, and finger 2 then starts again from 1.
    const FakeTouch kExpected[] = {
        {"began", int(Phase::Began), 2, 3, 1},     {"began", int(Phase::Began), 10, 20, 2},
        {"moved", int(Phase::Moved), 4, 5, 2},     {"ended", int(Phase::Ended), 11, 21, 2},
        {"cancelled", int(Phase::Cancelled), 4, 6, 1}, {"began", int(Phase::Began), 15, 1, 1},
        {"ended", int(Phase::Ended), 15, 1, 1},
    };
    // The count must stop the test on a mismatch, because the loop below indexes the engine's
    // touches by the expected list's length.
    ASSERT_EQ(Engine().touches.size(), std::size(kExpected));
    for (size_t i = 0; i < std::size(kExpected); ++i)
    {
        const FakeTouch& got = Engine().touches[i];
        const FakeTouch& want = kExpected[i];
        EXPECT_EQ(got.call, want.call) << i;
        EXPECT_EQ(got.phase, want.phase) << i;
        EXPECT_EQ(got.x, want.x) << i;
        EXPECT_EQ(got.y, want.y) << i;
        EXPECT_EQ(got.allTouches, want.allTouches) << i;
    }
}
