/*
 * Drives the clip stack the way an event does: BeginEvent lays the root record, Push and Pop
 * change the stack, and EndEvent gives the event its screen values back and checks the balance.
 * The case table compares the top record's rectangle and offsets, while the mouse tests read the
 * InputEvent itself, because the stack rewrites it in place. Misuse is provoked on purpose and
 * read back from the captured console. The clip texture matrix is tested apart from the stack, as
 * a function of a rectangle.
 */
#include "Runtime/IMGUI/GUIClipState.h"

#include "Runtime/IMGUI/GUIEventType.h"

#include "Runtime/Managers/InputEvent.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
struct ClipPush
{
    Rectf rect;
    Vector2f scroll;
    Vector2f render;
    bool reset;
};

// A sequence of pushes and what the top record must hold after the last of them.
struct ClipCase
{
    const char* name;
    std::vector<ClipPush> pushes;
    Rectf physical;
    Vector2f scroll;
    Vector2f globalScroll;
    Vector2f render;
};

InputEvent ClipEvent(int32_t type, float x, float y, float dx = 0.0f, float dy = 0.0f)
{
    InputEvent event;
    event.type = type;
    event.mousePosition[0] = x;
    event.mousePosition[1] = y;
    event.delta[0] = dx;
    event.delta[1] = dy;
    return event;
}
} // namespace

// Nested pushes cut their physical rectangles by every parent and carry the
// cut and the pushed scroll in the offsets.
TEST(GUIClipState, NestedPushesGivePhysicalRectanglesAndOffsets)
{
    const Vector2f zero(0.0f, 0.0f);
    // Cut on the left: the child spans -5 to 15 and the parent starts at 0, so 15 units stay and
    // the lost 5 become a scroll of -5. Scrolled parent: y is 10 + 40 - 30 = 20. Outside its
    // parent: the width stops at 0 instead of going negative, and x stays 50. Render offsets: the
    // push with reset gives (15, 25) + (3, 4) = (18, 29), without the parent's (1, 2).
    const std::vector<ClipCase> cases = {
        {"plain", {{Rectf(10, 20, 100, 50), zero, zero, false}}, Rectf(10, 20, 100, 50), zero, zero, zero},
        {"cut on the left",
         {{Rectf(0, 0, 100, 100), zero, zero, false}, {Rectf(-5, 0, 20, 20), zero, zero, false}},
         Rectf(0, 0, 15, 20), Vector2f(-5, 0), Vector2f(-5, 0), zero},
        {"scrolled parent",
         {{Rectf(10, 10, 50, 50), Vector2f(0, -30), zero, false}, {Rectf(5, 40, 20, 20), zero, zero, false}},
         Rectf(15, 20, 20, 20), zero, Vector2f(0, -30), zero},
        {"cut on the right and bottom",
         {{Rectf(0, 0, 40, 40), zero, zero, false}, {Rectf(30, 35, 20, 20), zero, zero, false}},
         Rectf(30, 35, 10, 5), zero, zero, zero},
        {"outside its parent",
         {{Rectf(0, 0, 40, 40), zero, zero, false}, {Rectf(50, 0, 20, 20), zero, zero, false}},
         Rectf(50, 0, 0, 20), zero, zero, zero},
        {"render offsets",
         {{Rectf(10, 20, 30, 30), zero, Vector2f(1, 2), false}, {Rectf(5, 5, 10, 10), zero, Vector2f(3, 4), true}},
         Rectf(15, 25, 10, 10), zero, zero, Vector2f(18, 29)},
    };
    for (const ClipCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new stack for each case, so its pushes can stay open without upsetting the next one.
        GUIClipState clip;
        InputEvent event = ClipEvent(kGUIMouseDown, 0, 0);
        clip.BeginEvent(event);
        for (const ClipPush& push : c.pushes)
            clip.Push(event, push.rect, push.scroll, push.render, push.reset);
        // Index 0 is the root laid by BeginEvent, so the last index is the last push.
        const GUIClipRecord& top = clip.GetRecord(clip.GetCount() - 1);
        EXPECT_EQ(top.physicalRect, c.physical);
        EXPECT_EQ(top.scrollOffset.x, c.scroll.x);
        EXPECT_EQ(top.scrollOffset.y, c.scroll.y);
        EXPECT_EQ(top.globalScrollOffset.x, c.globalScroll.x);
        EXPECT_EQ(top.globalScrollOffset.y, c.globalScroll.y);
        EXPECT_EQ(top.renderOffset.x, c.render.x);
        EXPECT_EQ(top.renderOffset.y, c.render.y);
        // Content origin round trip.
        const Vector2f back = clip.Unclip(clip.Clip(Vector2f(17, 23)));
        EXPECT_FLOAT_EQ(back.x, 17.0f);
        EXPECT_FLOAT_EQ(back.y, 23.0f);
    }
}

// The mouse in clip coordinates: converted on push and restored on EndEvent;
// the right edge is outside; scroll-wheel deltas are left alone.
TEST(GUIClipState, MouseFollowsTheClipAndTheRightEdgeIsOutside)
{
    GUIClipState clip;
    InputEvent event = ClipEvent(kGUIMouseDrag, 15, 25, 2, 3);
    clip.BeginEvent(event);
    EXPECT_EQ(clip.Clip(Vector2f(15, 25)).x, 15.0f) << "the root keeps screen coordinates";
    clip.Push(event, Rectf(10, 20, 100, 50), Vector2f(0, 0), Vector2f(0, 0), false);
    // 15 - 10 and 25 - 20; moving the origin leaves the drag delta as it was.
    EXPECT_EQ(event.mousePosition[0], 5.0f);
    EXPECT_EQ(event.mousePosition[1], 5.0f);
    EXPECT_EQ(event.delta[0], 2.0f);
    EXPECT_TRUE(clip.IsMouseInside());
    EXPECT_EQ(clip.GetVisibleRect(), Rectf(0, 0, 100, 50));
    // The pop has to come first, because EndEvent reports a clip that is still open.
    clip.Pop(event);
    clip.EndEvent(event);
    EXPECT_EQ(event.mousePosition[0], 15.0f);
    EXPECT_EQ(event.delta[1], 3.0f);

    // The clip spans x from 10 to 10 + 100 = 110, so 110 is the first position outside, while y =
    // 25 is within.
    InputEvent edge = ClipEvent(kGUIMouseDown, 110, 25);
    clip.BeginEvent(edge);
    clip.Push(edge, Rectf(10, 20, 100, 50), Vector2f(0, 0), Vector2f(0, 0), false);
    EXPECT_FALSE(clip.IsMouseInside()) << "right edge is exclusive";
    clip.Pop(edge);
    clip.EndEvent(edge);

    InputEvent wheel = ClipEvent(kGUIScrollWheel, 50, 50, 0, -7);
    clip.BeginEvent(wheel);
    Matrix4x4f scale = Matrix4x4f::Identity();
    // The mouse goes through the inverse matrix, 50 / 2 = 25; a delta treated as movement would
    // turn from -7 into -3.5.
    scale.Get(0, 0) = 2.0f;
    scale.Get(1, 1) = 2.0f;
    clip.SetMatrix(wheel, scale);
    EXPECT_EQ(wheel.mousePosition[0], 25.0f);
    EXPECT_EQ(wheel.delta[1], -7.0f) << "a scroll delta is not a mouse movement";
    clip.EndEvent(wheel);
}

// Misuse is logged with the exact texts and repaired.
TEST(GUIClipState, BalanceAndMatrixErrorsAreLogged)
{
    ConsoleCapture console;
    GUIClipState clip;
    InputEvent event = ClipEvent(kGUIRepaint, 0, 0);
    // BeginEvent has not run, so there is no root to cut against and the push is dropped.
    clip.Push(event, Rectf(0, 0, 1, 1), Vector2f(0, 0), Vector2f(0, 0), false);
    EXPECT_TRUE(console.Contains("GUIClip pushing empty stack not allowed."));
    EXPECT_EQ(clip.GetCount(), 0u);

    clip.BeginEvent(event);
    // Only the root is on the stack here, and Pop refuses to remove it.
    clip.Pop(event);
    EXPECT_TRUE(console.Contains("Invalid GUIClip stack popping"));
    EXPECT_EQ(clip.GetCount(), 1u);

    Matrix4x4f flat = Matrix4x4f::Identity();
    // A zero on the diagonal makes the determinant zero, so there is no inverse; the identity set
    // before stays in force.
    flat.Get(2, 2) = 0.0f;
    clip.SetMatrix(event, flat);
    EXPECT_TRUE(console.Contains("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be "
                                 "invertible. Did you scale by 0 on Z-axis?"));
    EXPECT_EQ(clip.GetMatrix(), Matrix4x4f::Identity());

    // Left open on purpose, so that EndEvent finds one clip too many.
    clip.Push(event, Rectf(0, 0, 10, 10), Vector2f(0, 0), Vector2f(0, 0), false);
    clip.EndEvent(event);
    EXPECT_TRUE(console.Contains(
        "GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)"));
    // After Clear not even the root is left, which EndEvent reports as the opposite imbalance.
    clip.Clear();
    clip.EndEvent(event);
    EXPECT_TRUE(console.Contains(
        "GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced)"));

    console.Clear();
    InputEvent used = ClipEvent(kGUIUsed, 0, 0);
    clip.EndEvent(used);
    EXPECT_EQ(console.WriteCount(), 0u) << "a used event is not checked";
}

// The clip texture matrix maps the rectangle onto texels 1 to 14; a zero
// width gives an infinite scale, so everything falls on the transparent ring.
TEST(GUIClipState, ClipTextureMatrixCoversTheInnerTexels)
{
    const Matrix4x4f m = ComputeGUIClipTextureMatrix(Rectf(10, 20, 100, 50));
    // Applies only the scale and translation of x and y, which is enough because the matrix has no
    // rotation to test.
    const auto map = [&m](float x, float y) {
        return Vector2f(m.Get(0, 0) * x + m.Get(0, 3), m.Get(1, 1) * y + m.Get(1, 3));
    };
    // 0.0625 is 1/16 and 0.9375 is 15/16, so the 100 units of width share 0.875, a scale of
    // 0.00875 per unit.
    EXPECT_FLOAT_EQ(map(10, 20).x, 0.0625f);
    EXPECT_FLOAT_EQ(map(110, 70).x, 0.9375f);
    EXPECT_FLOAT_EQ(map(110, 70).y, 0.9375f);
    EXPECT_EQ(m.Get(2, 3), 1.0f);
    EXPECT_EQ(m.Get(3, 3), 1.0f);

    const Matrix4x4f empty = ComputeGUIClipTextureMatrix(Rectf(0, 0, 0, 10));
    // 0.875 / 0 is infinite in floating point, while the height of 10 still gives 0.875 / 10 =
    // 0.0875.
    EXPECT_TRUE(std::isinf(empty.Get(0, 0)));
    EXPECT_FLOAT_EQ(empty.Get(1, 1), 0.0875f);
    SetGUIClipRect(Rectf(0, 0, 0, 10));
    EXPECT_TRUE(std::isinf(GetGUIClipTextureMatrix().Get(0, 0)));
}
