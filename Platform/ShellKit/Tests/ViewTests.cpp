/*
 * Builds small view trees and checks what View promises about geometry, hit testing, resizing,
 * layout and its layer. Trees hang under a Window where window coordinates, hits or presenting
 * matter, while the layout test uses a bare parent. Views are held by shared_ptr because
 * AddSubview takes one. Whole-number results are compared exactly, and only the rotated case
 * allows a tolerance.
 */
#include "Platform/ShellKit/Layer.h"
#include "Platform/ShellKit/View.h"
#include "Platform/ShellKit/Window.h"

#include "ShellKitTestSupport.h"

#include <cmath>

using namespace ShellKit;

namespace
{
class ViewTest : public ShellKitTest
{
};

// Counts LayoutSubviews calls, so a test can tell a layout that ran from one that was skipped.
class CountingView : public View
{
public:
    using View::View;
    int layouts = 0;
    void LayoutSubviews() override { ++layouts; }
};

TEST_F(ViewTest, ConvertsPointsThroughOffsetsAndTransforms)
{
    auto window = std::make_shared<Window>(MakeRect(0, 0, 320, 480));
    auto outer = std::make_shared<View>(MakeRect(10, 20, 100, 200));
    auto inner = std::make_shared<View>(MakeRect(5, 5, 50, 50));
    window->AddSubview(outer);
    outer->AddSubview(inner);
    // A null target means window coordinates: (1, 2) plus inner's origin (5, 5) plus outer's (10,
    // 20) gives (16, 27).
    EXPECT_EQ(inner->ConvertPointToView(Point{1, 2}, nullptr), (Point{16, 27}));
    EXPECT_EQ(window->ConvertPointToView(Point{16, 27}, inner.get()), (Point{1, 2}));
    EXPECT_EQ(inner->ConvertRectToView(MakeRect(0, 0, 10, 10), outer.get()), MakeRect(5, 5, 10, 10));

    // A view turned a quarter: its (0, 0) corner lands at the top right.
    auto turned = std::make_shared<View>(MakeRect(0, 0, 480, 320));
    window->AddSubview(turned);
    turned->SetTransform(AffineTransform::Rotation(M_PI / 2));
    // The turn is about the centre, so the centre places the view. Its corner lies at (-240, -160)
    // from there, turns to (160, -240) and, with (160, 240) added, lands at (320, 0).
    turned->SetCenter(Point{160, 240});
    const Point corner = turned->ConvertPointToView(Point{0, 0}, nullptr);
    EXPECT_NEAR(corner.x, 320, 1e-9);
    EXPECT_NEAR(corner.y, 0, 1e-9);
    // The frame is the box around the turned bounds, so 480 by 320 reads as 320 by 480.
    const Rect frame = turned->GetFrame();
    EXPECT_NEAR(frame.size.width, 320, 1e-9);
    EXPECT_NEAR(frame.size.height, 480, 1e-9);
}

TEST_F(ViewTest, HitTestFindsFrontmostVisibleInteractiveView)
{
    auto window = std::make_shared<Window>(MakeRect(0, 0, 320, 480));
    auto back = std::make_shared<View>(MakeRect(0, 0, 200, 200));
    auto front = std::make_shared<View>(MakeRect(100, 100, 200, 200));
    window->AddSubview(back);
    window->AddSubview(front);
    // Both views cover (150, 150); front wins because it was added last.
    EXPECT_EQ(window->HitTest(Point{150, 150}), front.get());
    EXPECT_EQ(window->HitTest(Point{50, 50}), back.get());
    front->SetHidden(true);
    EXPECT_EQ(window->HitTest(Point{150, 150}), back.get());
    // With front hidden and back not interactive, the window itself is the hit.
    back->SetUserInteractionEnabled(false);
    EXPECT_EQ(window->HitTest(Point{150, 150}), window.get());
    EXPECT_EQ(window->HitTest(Point{320, 10}), nullptr) << "the right edge is outside";
    window->BringSubviewToFront(back.get());
    EXPECT_EQ(window->GetSubviews().back(), back);
}

TEST_F(ViewTest, AutoresizingAndLayoutFollowBoundsChanges)
{
    auto parent = std::make_shared<CountingView>(MakeRect(0, 0, 320, 480));
    auto fill = std::make_shared<View>(MakeRect(0, 0, 320, 480));
    fill->SetAutoresizingMask(kAutoresizingFlexibleWidth | kAutoresizingFlexibleHeight);
    auto pinnedRight = std::make_shared<View>(MakeRect(300, 10, 20, 20));
    pinnedRight->SetAutoresizingMask(kAutoresizingFlexibleLeftMargin);
    auto fixed = std::make_shared<View>(MakeRect(10, 10, 20, 20));
    parent->AddSubview(fill);
    parent->AddSubview(pinnedRight);
    parent->AddSubview(fixed);
    parent->LayoutIfNeeded();
    EXPECT_EQ(parent->layouts, 1);
    parent->LayoutIfNeeded();
    EXPECT_EQ(parent->layouts, 1) << "nothing pending";

    // The parent grows by 160 across and shrinks by 160 down. fill takes both changes in its size,
    // pinnedRight's left margin takes the 160 (300 to 460), and fixed has no mask and stays.
    parent->SetFrame(MakeRect(0, 0, 480, 320));
    EXPECT_EQ(fill->GetFrame(), MakeRect(0, 0, 480, 320));
    EXPECT_EQ(pinnedRight->GetFrame(), MakeRect(460, 10, 20, 20));
    EXPECT_EQ(fixed->GetFrame(), MakeRect(10, 10, 20, 20));
    EXPECT_TRUE(parent->NeedsLayout());
    parent->LayoutIfNeeded();
    EXPECT_EQ(parent->layouts, 2);
    parent->SetFrame(MakeRect(5, 5, 480, 320));
    EXPECT_FALSE(parent->NeedsLayout()) << "moving without resizing needs no layout";
}

TEST_F(ViewTest, LayerPixelSizeTruncatesAndPresentsToWindowScreen)
{
    auto window = std::make_shared<Window>(MakeRect(0, 0, 320, 568));
    auto view = std::make_shared<View>(MakeRect(0, 0, 100.7, 50.2));
    view->SetContentScaleFactor(2);
    // 100.7 points at scale 2 are 201.4 pixels, cut to 201; 50.2 gives 100.4, cut to 100.
    EXPECT_EQ(view->GetLayer().GetPixelWidth(), 201);
    EXPECT_EQ(view->GetLayer().GetPixelHeight(), 100);

    FrameImage frame;
    frame.width = 1;
    frame.height = 1;
    frame.rgba = {1, 2, 3, 4};
    // An opaque layer presents full alpha, hence the 255 expected below in place of 4.
    view->GetLayer().SetOpaque(true);
    view->GetLayer().PresentFrame(frame);
    EXPECT_EQ(Screen::Main()->GetPresentedFrameCount(), 0u) << "not in a window yet";
    window->AddSubview(view);
    view->GetLayer().PresentFrame(frame);
    EXPECT_EQ(Screen::Main()->GetPresentedFrameCount(), 1u);
    EXPECT_EQ(view->GetLayer().GetLastPresentedFrame().rgba, (std::vector<uint8_t>{1, 2, 3, 255}));
}
} // namespace
