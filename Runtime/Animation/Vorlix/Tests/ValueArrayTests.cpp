// Value constants, value arrays and masks: sizing, defaults, copies and the
// mask algebra.
#include "Runtime/Animation/Vorlix/Builder/RecordBuilder.h"
#include "Runtime/Animation/Vorlix/Tests/VorlixTestSupport.h"

#include <vector>

namespace vorlix
{
namespace
{
using ValueArrays = VorlixTest;

// Owns a constant built from a type list, its value array and its mask.
struct Family
{
    // Entry i gets ID 100 + i and the i-th listed type, and its index counts up within its slot.
    // The list {1, 1, 3, 4, 9, 7} gives the indices 0, 1, 0, 0, 1, 0.
    Family(std::vector<uint32_t> types, memory::Allocator& allocator) : allocator(allocator)
    {
        // The type and indices set at creation are placeholders: the loop below overwrites ID,
        // type and index of each entry.
        constant = CreateValueArrayConstant(uint32_t(ValueType::Last), uint32_t(types.size()), allocator);
        uint32_t next[16] = {};
        for (size_t i = 0; i < types.size(); ++i)
        {
            ValueConstant& entry = constant->m_ValueArray[i];
            entry.m_ID = uint32_t(100 + i);
            entry.m_Type = types[i];
            // Triggers (9) draw their index from the counter of the bools (4), because both are
            // stored in the bool array. With a counter of its own, the first trigger would land on
            // the first bool.
            const uint32_t slot = types[i] == 9 ? 4 : types[i];
            // Type numbers of 16 and above, such as the 1000 in the sizing test, must not reach
            // the counter array, so they get index 0.
            entry.m_Index = slot < 16 ? next[slot]++ : 0;
        }
        // Values and mask are sized from the entry types, so they can only be created once the
        // loop has filled the constant.
        values = CreateValueArray(*constant, allocator);
        mask = CreateValueArrayMask(*constant, allocator);
    }
    ~Family()
    {
        // All three records go back to the allocator that made them; the fixture expects no live
        // allocation when the test ends.
        DestroyValueArrayMask(mask, allocator);
        DestroyValueArray(values, allocator);
        DestroyValueArrayConstant(constant, allocator);
    }

    // This is a reference to the fixture's allocator, which has to outlive the family. A family
    // local to a test body is gone before TearDown counts.
    memory::Allocator& allocator;
    ValueArrayConstant* constant;
    ValueArray* values;
    ValueArrayMask* mask;
};

struct SizingCase
{
    std::vector<uint32_t> types;
    // The expected number of values per slot, where bools includes the triggers.
    uint32_t bools, ints, floats, positions, quaternions, scales;
};

TEST_F(ValueArrays, SizedFromTheirConstantWithDefaults)
{
    const SizingCase cases[] = {
        {{1, 1, 3, 4, 9, 7}, 2, 1, 2, 0, 1, 0},
        {{2, 5, 10, 0, 11, 1000}, 0, 0, 0, 0, 0, 0}, // no slot for these types
        {{6, 8, 6, 7, 7, 7, 8}, 0, 0, 0, 2, 3, 2},
        {{}, 0, 0, 0, 0, 0, 0},
    };
    for (const SizingCase& c : cases)
    {
        Family family(c.types, m_Allocator);
        const ValueArray& v = *family.values;
        EXPECT_EQ(v.m_BoolCount, c.bools);
        EXPECT_EQ(v.m_IntCount, c.ints);
        EXPECT_EQ(v.m_FloatCount, c.floats);
        EXPECT_EQ(v.m_PositionCount, c.positions);
        EXPECT_EQ(v.m_QuaternionCount, c.quaternions);
        EXPECT_EQ(v.m_ScaleCount, c.scales);
        const ValueArrayMask& m = *family.mask;
        // The mask has no flags for bools, even in the first case, where the value array holds
        // two. A masked copy therefore has nothing by which to select a bool.
        EXPECT_EQ(m.m_BoolCount, 0u);
        EXPECT_TRUE(m.m_BoolValues.IsNull());
        EXPECT_EQ(m.m_IntCount, c.ints);
        EXPECT_EQ(m.m_FloatCount, c.floats);
        EXPECT_EQ(m.m_PositionCount, c.positions);
        EXPECT_EQ(m.m_QuaternionCount, c.quaternions);
        EXPECT_EQ(m.m_ScaleCount, c.scales);
        // Empty slots have no storage; every value starts at its default.
        EXPECT_EQ(v.m_ScaleValues.IsNull(), c.scales == 0);
        for (uint32_t i = 0; i < v.m_BoolCount; ++i)
            EXPECT_FALSE(v.m_BoolValues[i]);
        for (uint32_t i = 0; i < v.m_IntCount; ++i)
            EXPECT_EQ(v.m_IntValues[i], 0);
        for (uint32_t i = 0; i < v.m_FloatCount; ++i)
            EXPECT_EQ(v.m_FloatValues[i], 0.0f);
        for (uint32_t i = 0; i < v.m_PositionCount; ++i)
            EXPECT_TRUE(Near4(v.m_PositionValues[i], Zero4(), 0.0f));
        // Default rotations are the identity and default scales are one, not zero. The epsilon of
        // 0 demands exact values.
        for (uint32_t i = 0; i < v.m_QuaternionCount; ++i)
            EXPECT_TRUE(Near4(v.m_QuaternionValues[i], QuatIdentity(), 0.0f));
        for (uint32_t i = 0; i < v.m_ScaleCount; ++i)
            EXPECT_TRUE(Near4(v.m_ScaleValues[i], float4(1.0f), 0.0f));
        for (uint32_t i = 0; i < m.m_FloatCount; ++i)
            EXPECT_FALSE(m.m_FloatValues[i]);
    }
}

TEST_F(ValueArrays, ConstantsAreCreatedAndCopiedEntryByEntry)
{
    // A constant made for a single type numbers its entries 0, 1, 2 and leaves the IDs at zero for
    // the caller to fill in.
    ValueArrayConstant* constant = CreateValueArrayConstant(uint32_t(ValueType::Scale), 3, m_Allocator);
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(constant->m_ValueArray[i].m_Type, 8u);
        EXPECT_EQ(constant->m_ValueArray[i].m_Index, i);
        EXPECT_EQ(constant->m_ValueArray[i].m_ID, 0u);
        EXPECT_EQ(constant->m_ValueArray[i].m_TypeID, 0u);
        // The IDs become 1, 8 and 15, so the copy can be told from a freshly created constant,
        // whose IDs are zero.
        constant->m_ValueArray[i].m_ID = 7 * i + 1;
    }
    // The count may be smaller than the source's: entries 0 and 1 are taken and the one with ID 15
    // is dropped.
    ValueArrayConstant* copy = CopyValueArrayConstant(*constant, 2, m_Allocator);
    ASSERT_EQ(copy->m_Count, 2u);
    EXPECT_EQ(copy->m_ValueArray[1].m_ID, 8u);
    EXPECT_EQ(copy->m_ValueArray[1].m_Index, 1u);
    // A copy of no entries is still a record of its own with a null entry array, and it has to be
    // destroyed like the others.
    ValueArrayConstant* none = CopyValueArrayConstant(*constant, 0, m_Allocator);
    EXPECT_TRUE(none->m_ValueArray.IsNull());
    DestroyValueArrayConstant(none, m_Allocator);
    DestroyValueArrayConstant(copy, m_Allocator);
    DestroyValueArrayConstant(constant, m_Allocator);
    // A default entry has type 10, one of the types that the sizing test shows to have no slot.
    const ValueConstant fresh;
    EXPECT_EQ(fresh.m_Type, 10u);
}

TEST_F(ValueArrays, FindValueIndexReturnsTheFirstMatch)
{
    Family family({1, 3, 1, 6}, m_Allocator);
    // The IDs are now 100, 101, 101 and 103, so a search for 101 must stop at entry 1 and not go
    // on to entry 2.
    family.constant->m_ValueArray[2].m_ID = 101; // the same ID as entry 1
    const struct
    {
        // A null constant is valid input and finds nothing, so callers may search without testing
        // the pointer first.
        const ValueArrayConstant* constant;
        uint32_t id;
        int32_t expected;
    } cases[] = {{family.constant, 100, 0}, {family.constant, 101, 1}, {family.constant, 103, 3},
                 {family.constant, 99, -1}, {nullptr, 100, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(FindValueIndex(c.constant, c.id), c.expected) << c.id;
    // New entries have ID 0, so searching for 0 would show up a read past the end of an empty
    // constant.
    ValueArrayConstant* empty = CreateValueArrayConstant(1, 0, m_Allocator);
    EXPECT_EQ(FindValueIndex(empty, 0), -1);
    DestroyValueArrayConstant(empty, m_Allocator);
}

TEST_F(ValueArrays, CopyTakesTheShorterCountPerSlot)
{
    Family three({1, 1, 1, 7}, m_Allocator);
    Family five({1, 1, 1, 1, 1}, m_Allocator);
    for (uint32_t i = 0; i < 3; ++i)
        three.values->m_FloatValues[i] = float(i + 1);
    for (uint32_t i = 0; i < 5; ++i)
        five.values->m_FloatValues[i] = -1.0f;
    // The slot holds three floats in one array and five in the other, so only the first three are
    // written and the last two keep their −1.
    ValueArrayCopy(*three.values, *five.values);
    const std::vector<float> floats(five.values->m_FloatValues.Get(), five.values->m_FloatValues.Get() + 5);
    EXPECT_EQ(floats, (std::vector<float>{1, 2, 3, -1, -1}));
    // From five floats to three, and no quaternion to copy from.
    ValueArrayCopy(*five.values, *three.values);
    // The five floats are 1, 2, 3, −1, −1 by now, and only the first three fit back.
    EXPECT_EQ(three.values->m_FloatValues[2], 3.0f);
    EXPECT_TRUE(Near4(three.values->m_QuaternionValues[0], QuatIdentity(), 0.0f));
}

TEST_F(ValueArrays, MaskedCopyTouchesMaskedValuesOnlyAndNeverBools)
{
    Family source({1, 1, 3, 4, 6, 7, 8}, m_Allocator);
    Family destination({1, 1, 3, 4, 6, 7, 8}, m_Allocator);
    source.values->m_FloatValues[0] = 5.0f;
    source.values->m_FloatValues[1] = 6.0f;
    source.values->m_IntValues[0] = 9;
    // The source bool is set and no flag can select it, so the destination's bool has to stay
    // false.
    source.values->m_BoolValues[0] = true;
    source.values->m_PositionValues[0] = float4(1, 2, 3, 0);
    source.values->m_QuaternionValues[0] = float4(0, 1, 0, 0);
    source.values->m_ScaleValues[0] = float4(2.0f);
    ValueArrayMask& mask = *destination.mask;
    // One of the two floats is flagged, which shows that flags work per value and not per slot.
    // Position and scale stay unflagged and must keep their defaults.
    mask.m_FloatValues[1] = true;
    mask.m_IntValues[0] = true;
    mask.m_QuaternionValues[0] = true;
    ValueArrayMaskedCopy(*source.values, *destination.values, mask);
    const ValueArray& d = *destination.values;
    EXPECT_EQ(d.m_FloatValues[0], 0.0f);
    EXPECT_EQ(d.m_FloatValues[1], 6.0f);
    EXPECT_EQ(d.m_IntValues[0], 9);
    EXPECT_FALSE(d.m_BoolValues[0]);
    EXPECT_TRUE(Near4(d.m_PositionValues[0], Zero4(), 0.0f));
    EXPECT_TRUE(Near4(d.m_QuaternionValues[0], float4(0, 1, 0, 0), 0.0f));
    EXPECT_TRUE(Near4(d.m_ScaleValues[0], float4(1.0f), 0.0f));
}

TEST_F(ValueArrays, MaskAlgebra)
{
    // The list ends with a bool, so the zero bool count checked at the end is not merely due to a
    // list without bools.
    Family family({1, 1, 3, 6, 7, 8, 4}, m_Allocator);
    ValueArrayMask* other = CreateValueArrayMask(*family.constant, m_Allocator);
    ValueArrayMask& mask = *family.mask;
    // Flattens the mask in the order float 0, float 1, int, position, quaternion, scale; the
    // expected lists below follow it.
    auto flags = [](const ValueArrayMask& m) {
        return std::vector<bool>{m.m_FloatValues[0], m.m_FloatValues[1], m.m_IntValues[0], m.m_PositionValues[0],
                                 m.m_QuaternionValues[0], m.m_ScaleValues[0]};
    };
    SetValueArrayMask(mask, true);
    EXPECT_EQ(flags(mask), std::vector<bool>(6, true));
    other->m_FloatValues[1] = true;
    other->m_ScaleValues[0] = true;
    AndValueArrayMask(mask, *other);
    EXPECT_EQ(flags(mask), (std::vector<bool>{false, true, false, false, false, true}));
    other->m_IntValues[0] = true;
    OrValueArrayMask(mask, *other);
    EXPECT_EQ(flags(mask), (std::vector<bool>{false, true, true, false, false, true}));
    InvertValueArrayMask(mask);
    EXPECT_EQ(flags(mask), (std::vector<bool>{true, false, false, true, true, false}));
    // After the inversion the two masks are exact opposites, 100110 against 011001, so every flag
    // has to change for them to match.
    CopyValueArrayMask(mask, *other);
    EXPECT_EQ(flags(mask), flags(*other));
    SetValueArrayMask(mask, false);
    EXPECT_EQ(flags(mask), std::vector<bool>(6, false));
    EXPECT_EQ(mask.m_BoolCount, 0u);
    DestroyValueArrayMask(other, m_Allocator);
}

TEST_F(ValueArrays, MappedCopiesMoveValuesBetweenMatchingTypesOnly)
{
    // Source: float A, int B, quaternion C, bool D, trigger E, type 5 F, float G.
    Family source({1, 3, 7, 4, 9, 5, 1}, m_Allocator);
    // Destination: float, trigger, int, float (its source is an int), bool, type 5, quaternion.
    Family destination({1, 9, 3, 1, 4, 5, 7}, m_Allocator);
    ValueArray& s = *source.values;
    s.m_FloatValues[0] = 1.5f;
    s.m_FloatValues[1] = 2.5f;
    s.m_IntValues[0] = 42;
    s.m_QuaternionValues[0] = float4(0, 0, 1, 0);
    s.m_BoolValues[0] = true; // D
    s.m_BoolValues[1] = false; // E
    // Gather: one map entry per destination entry.
    const int32_t gather[] = {6, 3, 1, 1, 4, 5, 2};
    // Entry i of the map names the source of destination entry i. Destination entry 0 takes source
    // entry 6, the second float (2.5), while entries 2 and 3 both name the int, which may be read
    // twice.
    ValueArrayCopyGather(*source.constant, s, *destination.constant, *destination.values, gather);
    const ValueArray& d = *destination.values;
    EXPECT_EQ(d.m_FloatValues[0], 2.5f);
    EXPECT_EQ(d.m_FloatValues[1], 0.0f); // an int does not go into a float
    EXPECT_EQ(d.m_IntValues[0], 42);
    EXPECT_FALSE(d.m_BoolValues[0]); // trigger from a bool: different types
    EXPECT_FALSE(d.m_BoolValues[1]); // bool from a trigger: different types
    EXPECT_TRUE(Near4(d.m_QuaternionValues[0], float4(0, 0, 1, 0), 0.0f));

    // Scatter: one map entry per source entry; −1 skips.
    Family back({1, 3, 7, 4, 9, 5, 1}, m_Allocator);
    // Here the position in the map is the entry read and the value is the entry written: entry 0,
    // a float, goes to entry 6 of the other constant, also a float.
    const int32_t scatter[] = {6, 1, 2, 3, 4, 5, -1};
    destination.values->m_FloatValues[0] = 8.0f;
    // The trigger in entry 1 took bool index 0, so the bool in entry 4 has index 1.
    destination.values->m_BoolValues[1] = true; // entry 4 (bool)
    ValueArrayCopyScatter(*destination.constant, *destination.values, *back.constant, *back.values, scatter);
    const ValueArray& b = *back.values;
    EXPECT_EQ(b.m_FloatValues[1], 8.0f); // destination entry 0 → back entry 6
    EXPECT_EQ(b.m_FloatValues[0], 0.0f); // back entry 0 was not mapped
    EXPECT_EQ(b.m_IntValues[0], 0); // trigger → int: skipped
    EXPECT_FALSE(b.m_BoolValues[0]); // float → bool: skipped
    EXPECT_FALSE(b.m_BoolValues[1]); // bool → trigger: skipped
    EXPECT_TRUE(Near4(b.m_QuaternionValues[0], QuatIdentity(), 0.0f)); // int → quaternion: skipped
}

TEST_F(ValueArrays, BoolsAndTriggersShareTheBoolSlotInMappedCopies)
{
    Family source({4, 9}, m_Allocator);
    Family destination({9, 4}, m_Allocator);
    source.values->m_BoolValues[0] = true;
    source.values->m_BoolValues[1] = true;
    const int32_t map[] = {1, 0}; // trigger ← trigger, bool ← bool
    // The types are in opposite order on the two sides, so each value changes its index: the bool
    // moves from 0 to 1 and the trigger from 1 to 0.
    ValueArrayCopyGather(*source.constant, *source.values, *destination.constant, *destination.values, map);
    EXPECT_TRUE(destination.values->m_BoolValues[0]);
    EXPECT_TRUE(destination.values->m_BoolValues[1]);
}

TEST_F(ValueArrays, BuilderIndexesEachSlotInOrder)
{
    const builder::ValueDesc values[] = {{1, ValueType::Float}, {2, ValueType::Bool}, {3, ValueType::Trigger},
                                         {4, ValueType::Float}, {5, ValueType(2)},   {6, ValueType::Bool}};
    ValueArrayConstant* constant = builder::BuildValueArrayConstant(values, m_Allocator);
    // Floats count 0, 1. Bool, trigger and bool share one count and get 0, 1, 2. The entry of type
    // 2 gets 0.
    const uint32_t expected[] = {0, 0, 1, 1, 0, 2};
    for (uint32_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(constant->m_ValueArray[i].m_Index, expected[i]) << i;
        EXPECT_EQ(constant->m_ValueArray[i].m_ID, i + 1);
    }
    DestroyValueArrayConstant(constant, m_Allocator);
}
} // namespace
} // namespace vorlix
