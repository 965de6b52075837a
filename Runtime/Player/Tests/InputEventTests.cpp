// InputEvent: defaults, and ownership of the command name across copies.
#include "Runtime/Managers/InputEvent.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

// Checks a default event field by field, then fills one on the heap, copies it by construction and
// by assignment, and deletes it while both copies live. The name checks after the delete hold
// because the copies have buffers of their own, so the delete has to stay between copying and
// checking.
TEST(InputEvent, DefaultsAndCopiesOwnTheirCommandName)
{
    const InputEvent fresh;
    EXPECT_EQ(fresh.type, 11);
    EXPECT_EQ(fresh.mousePosition[0], 0.0f);
    EXPECT_EQ(fresh.delta[1], 0.0f);
    EXPECT_EQ(fresh.button, 0);
    EXPECT_EQ(fresh.clickCount, 0);
    EXPECT_EQ(fresh.character, 0);
    EXPECT_EQ(fresh.commandName, nullptr);

    auto* source = new InputEvent;
    source->type = 4;
    source->mousePosition[0] = 12.5f;
    source->mousePosition[1] = -3.0f;
    source->delta[0] = 1.0f;
    source->button = 2;
    source->modifiers = 0x11;
    source->pressure = 0.75f;
    source->clickCount = 2;
    source->character = 0x00E9;
    source->keyCode = 273;
    source->SetCommandName("Copy");

    InputEvent copy(*source);
    EXPECT_EQ(copy.type, 4);
    EXPECT_EQ(copy.mousePosition[1], -3.0f);
    EXPECT_EQ(copy.delta[0], 1.0f);
    EXPECT_EQ(copy.button, 2);
    EXPECT_EQ(copy.modifiers, 0x11);
    EXPECT_EQ(copy.pressure, 0.75f);
    EXPECT_EQ(copy.clickCount, 2);
    EXPECT_EQ(copy.character, 0x00E9);
    EXPECT_EQ(copy.keyCode, 273);
    ASSERT_NE(copy.commandName, nullptr);
    // Different pointers with equal text show a deep copy; comparing the text alone would also
    // pass for a shared pointer.
    EXPECT_NE(copy.commandName, source->commandName);
    EXPECT_STREQ(copy.commandName, "Copy");

    InputEvent assigned;
    assigned.SetCommandName("Paste");
    assigned = *source;
    EXPECT_STREQ(assigned.commandName, "Copy");
    EXPECT_NE(assigned.commandName, source->commandName);
    delete source; // the copies keep their own names (AddressSanitizer checks the reads)
    EXPECT_STREQ(copy.commandName, "Copy");
    EXPECT_STREQ(assigned.commandName, "Copy");

    // Assigning an event without a name frees the target's name.
    assigned = InputEvent();
    EXPECT_EQ(assigned.commandName, nullptr);
    EXPECT_EQ(assigned.type, 11);
    // Going through a reference makes the next line a self-assignment: an operator that freed the
    // target's name before copying it would lose "Copy" here.
    InputEvent& self = copy;
    copy = self;
    EXPECT_STREQ(copy.commandName, "Copy");
}
