#include "Runtime/IMGUI/InputEventQueue.h"

#include "Runtime/IMGUI/GUIEventType.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
InputEvent QueueEvent(int32_t type, float x)
{
    InputEvent event;
    event.type = type;
    event.mousePosition[0] = x;
    return event;
}
} // namespace

// Ignore events never enter; Pop on an empty queue leaves the target alone;
// removing from the middle keeps the others in order; the command name is
// copied in and out.
TEST(InputEventQueue, KeepsOrderSkipsIgnoreAndCopiesCommandNames)
{
    InputEventQueue queue;
    queue.Enqueue(QueueEvent(kGUIIgnore, 9.0f));
    EXPECT_EQ(queue.Count(), 0u);
    InputEvent untouched = QueueEvent(kGUIKeyUp, 42.0f);
    EXPECT_FALSE(queue.Pop(untouched));
    EXPECT_EQ(untouched.type, kGUIKeyUp);
    EXPECT_EQ(untouched.mousePosition[0], 42.0f);

    for (int i = 0; i < 4; ++i)
        queue.Enqueue(QueueEvent(kGUIMouseDown, static_cast<float>(i)));
    queue.Remove(1);
    queue.Remove(7); // out of range: nothing
    ASSERT_EQ(queue.Count(), 3u);
    EXPECT_EQ(queue.Get(0).mousePosition[0], 0.0f);
    EXPECT_EQ(queue.Get(1).mousePosition[0], 2.0f);
    EXPECT_EQ(queue.Get(2).mousePosition[0], 3.0f);

    queue.Clear();
    InputEvent command = QueueEvent(kGUIKeyDown, 1.0f);
    command.SetCommandName("Copy");
    queue.Enqueue(command);
    command.SetCommandName("Paste"); // the queue holds its own copy
    InputEvent out;
    ASSERT_TRUE(queue.Pop(out));
    ASSERT_NE(out.commandName, nullptr);
    EXPECT_STREQ(out.commandName, "Copy");
    EXPECT_EQ(queue.Count(), 0u);
}
