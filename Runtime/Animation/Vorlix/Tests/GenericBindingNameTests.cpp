// The 134 slot names of muscle clips in order, and their IDs.
#include "Runtime/Animation/Vorlix/Clip/GenericBindingNames.h"
#include "Runtime/Animation/Vorlix/Human/HumanBody.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

namespace vorlix
{
namespace
{
// Checks the muscle clip slot table against a second construction of the same names, with zlib's
// crc32 as the independent reference for the IDs. The first test compares every slot and looks
// each ID back up. The second pins literal names at the group boundaries, so a mistake shared by
// the table and the rebuilt list still shows.
uint32_t ZlibCrc32(const std::string& text)
{
    return uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(text.data()), uInt(text.size())));
}

// The table written out from its description.
std::vector<std::string> ExpectedNames()
{
    std::vector<std::string> names;
    // Components vary fastest, so a slot here is 7 * group + component: LeftFootQ.x is 2 * 7 + 3 =
    // 17.
    for (const char* group : {"Motion", "Root", "LeftFoot", "RightFoot", "LeftHand", "RightHand"})
        for (const char* component : {"T.x", "T.y", "T.z", "Q.x", "Q.y", "Q.z", "Q.w"})
            names.push_back(std::string(group) + component);
    // Muscles fill slots 42 to 93. Their text comes from MuscleName, so only the literals in the
    // second test pin it.
    for (int32_t muscle = 0; muscle < MuscleCount; ++muscle)
        names.push_back(MuscleName(muscle));
    // Finger slots are 94 + 20 * hand + 4 * finger + part: RightHand.Index.Spread is 94 + 20 + 4 +
    // 1 = 119.
    for (const char* hand : {"LeftHand.", "RightHand."})
        for (const char* finger : {"Thumb", "Index", "Middle", "Ring", "Little"})
            for (const char* part : {"1 Stretched", "Spread", "2 Stretched", "3 Stretched"})
                names.push_back(std::string(hand) + finger + "." + part);
    return names;
}

TEST(GenericBindingNames, AllSlotsInOrderWithTheirIDs)
{
    const std::vector<std::string> expected = ExpectedNames();
    // Must stop the test on a mismatch, since the loop indexes expected up to this count.
    ASSERT_EQ(expected.size(), size_t(kClipCurveIndexCount));
    const GenericBindingNames& table = BuildGenericBindingNames();
    for (uint32_t slot = 0; slot < kClipCurveIndexCount; ++slot)
    {
        EXPECT_EQ(table.names[slot], expected[slot]) << slot;
        EXPECT_EQ(table.IDs[slot], ZlibCrc32(expected[slot])) << slot;
        EXPECT_EQ(GetGenericBindingID(slot), table.IDs[slot]);
        // The round trip also needs distinct IDs: two slots sharing one could not both be found.
        EXPECT_EQ(FindGenericBindingSlot(table.IDs[slot]), int32_t(slot));
    }
    // An ID outside the table gives -1, not a slot.
    EXPECT_EQ(FindGenericBindingSlot(ZlibCrc32("Hips")), -1);
}

TEST(GenericBindingNames, FixedPointsOfTheOrder)
{
    const struct
    {
        uint32_t slot;
        const char* name;
    } cases[] = {
        {0, "MotionT.x"},
        {6, "MotionQ.w"},
        {7, "RootT.x"},
        {13, "RootQ.w"},
        {14, "LeftFootT.x"},
        {41, "RightHandQ.w"},
        {42, "Spine Front-Back"},
        {93, "Right Hand In-Out"},
        {94, "LeftHand.Thumb.1 Stretched"},
        {113, "LeftHand.Little.3 Stretched"},
        {114, "RightHand.Thumb.1 Stretched"},
        {133, "RightHand.Little.3 Stretched"},
    };
    for (const auto& c : cases)
    {
        EXPECT_STREQ(GetGenericBindingName(c.slot), c.name) << c.slot;
        EXPECT_EQ(GetGenericBindingID(c.slot), ZlibCrc32(c.name)) << c.slot;
    }
    // The slot groups of the muscle clip's index array sit where the names say.
    EXPECT_STREQ(GetGenericBindingName(kGoalXSlot + 7 * kRightHandGoal), "RightHandT.x");
    EXPECT_STREQ(GetGenericBindingName(kMuscleSlot), "Spine Front-Back");
    EXPECT_STREQ(GetGenericBindingName(kRightHandMuscleSlot), "RightHand.Thumb.1 Stretched");
    // Strictly less, which leaves room for the terminating null.
    for (uint32_t slot = 0; slot < kClipCurveIndexCount; ++slot)
        EXPECT_LT(std::strlen(GetGenericBindingName(slot)), size_t(kGenericBindingNameLength));
}
} // namespace
} // namespace vorlix
