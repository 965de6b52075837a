/*
 * Pins down the capacity growth, ownership and self-reference rules of DynamicArray. An array
 * either owns its storage or, after assign_external, views memory that belongs to someone else.
 * Growth or make_owned turns a view into an owned copy, which the tests follow through data(),
 * capacity() and owns_data(). Capacities are mostly compared exactly, so a change to the growth
 * policy shows up here.
 */
#include "Runtime/Core/Memory/DynamicArray.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

TEST(DynamicArray, PushBackDoublesTheCapacityFromOne)
{
    DynamicArray<int> array;
    EXPECT_EQ(array.GetLabel(), kMemDynamicArray);
    // Capacity after each push: the fifth push finds 4 of 4 slots used and doubles to 8, and the
    // ninth goes from 8 to 16.
    const size_t expected[] = {1, 2, 4, 4, 8, 8, 8, 8, 16};
    for (int i = 0; i < 9; ++i)
    {
        *array.push_back() = i;
        EXPECT_EQ(array.capacity(), expected[i]) << i;
    }
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(array[i], i);
    EXPECT_TRUE(array.owns_data());
}

TEST(DynamicArray, ViewOfExternalMemoryIsCopiedOnFirstGrowth)
{
    std::vector<int> external(10);
    std::iota(external.begin(), external.end(), 100);
    DynamicArray<int> array(kMemSerialization);
    // The view takes the length of the range as both size and capacity, so it has no spare room
    // and the next push must grow.
    array.assign_external(external.data(), external.data() + external.size());
    EXPECT_FALSE(array.owns_data());
    EXPECT_EQ(array.data(), external.data());
    EXPECT_EQ(array.size(), 10u);
    EXPECT_EQ(array.capacity(), 10u);
    EXPECT_EQ(array[3], 103);

    // All 10 slots are used, so the capacity doubles to 20 and the elements move to memory of the
    // array's own.
    array.push_back(7);
    EXPECT_TRUE(array.owns_data());
    EXPECT_NE(array.data(), external.data());
    EXPECT_EQ(array.capacity(), 20u);
    EXPECT_EQ(array.size(), 11u);
    EXPECT_EQ(array[9], 109);
    EXPECT_EQ(array[10], 7);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(external[i], 100 + i); // untouched

    // Clearing a view never frees the viewed memory (the sanitizer would object).
    DynamicArray<int> view;
    view.assign_external(external.data(), external.data() + 4);
    // Besides dropping the view, this puts the array back into the owning state with no storage at
    // all.
    view.ClearAndFree();
    EXPECT_EQ(view.data(), nullptr);
    EXPECT_EQ(view.capacity(), 0u);
    EXPECT_TRUE(view.owns_data());
}

TEST(DynamicArray, AssignGrowsToExactlyTheRangeAndReserveNeverShrinks)
{
    std::vector<int> source(100);
    std::iota(source.begin(), source.end(), 0);
    DynamicArray<int> array;
    array.reserve(64);
    EXPECT_EQ(array.capacity(), 64u);
    // 100 elements do not fit into 64 slots. The new capacity is exactly 100, not the 128 that
    // doubling would give.
    EXPECT_TRUE(array.assign(source.data(), source.data() + 100));
    EXPECT_EQ(array.capacity(), 100u);
    EXPECT_EQ(array[99], 99);
    // A request below the current capacity succeeds and changes nothing.
    EXPECT_TRUE(array.reserve(10));
    EXPECT_EQ(array.capacity(), 100u);

    // Assigning a part of itself works in place.
    EXPECT_TRUE(array.assign(array.begin() + 90, array.end()));
    EXPECT_EQ(array.size(), 10u);
    EXPECT_EQ(array[0], 90);
}

TEST(DynamicArray, CopyEraseResizeAndPushingAnOwnElement)
{
    DynamicArray<int> array;
    for (int i = 0; i < 6; ++i)
        array.push_back(i);
    array.push_back(array[0]); // the reference lives in storage that may move
    EXPECT_EQ(array.back(), 0);

    // The end is exclusive: the elements at indexes 1 and 2 go, which leaves five of the seven.
    array.erase(array.begin() + 1, array.begin() + 3);
    const int expected[] = {0, 3, 4, 5, 0};
    ASSERT_EQ(array.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(array[i], expected[i]);

    DynamicArray<int> copy(array);
    EXPECT_NE(copy.data(), array.data());
    EXPECT_EQ(copy.size(), 5u);
    DynamicArray<int> moved(std::move(copy));
    // The class promises an empty source after a move, so reading the size here is allowed.
    EXPECT_EQ(copy.size(), 0u);
    EXPECT_EQ(moved[1], 3);

    EXPECT_TRUE(moved.resize_initialized(8, 42));
    EXPECT_EQ(moved[7], 42);
    moved.clear();
    EXPECT_TRUE(moved.empty());
    // Clearing drops the elements but keeps the storage for reuse.
    EXPECT_GE(moved.capacity(), 8u);
}

TEST(DynamicArray, InsertShiftsTheTailAndGrowsToTwiceOrTheNewSize)
{
    DynamicArray<int> array;
    // Inserting must also work on an array that has no storage yet.
    EXPECT_TRUE(array.insert(array.end(), 5));
    EXPECT_EQ(array.capacity(), 1u);
    EXPECT_TRUE(array.insert(array.begin(), 1));
    EXPECT_EQ(array.capacity(), 2u);
    const int middle[] = {2, 3, 4};
    // Two elements plus three need 5 slots, while doubling gives only 4. The next insert needs 6
    // and doubling 5 gives 10.
    EXPECT_TRUE(array.insert(array.begin() + 1, middle, middle + 3));
    EXPECT_EQ(array.capacity(), 5u); // the new size beats twice the old capacity
    EXPECT_TRUE(array.insert(array.end(), 6));
    EXPECT_EQ(array.capacity(), 10u);
    EXPECT_TRUE(array.insert(array.begin() + 2, middle, middle)); // nothing to insert

    // There is room for 7, so the tail shifts in place and a 5 lands in the slot that back()
    // refers to. The 6 must be read before the shift.
    EXPECT_TRUE(array.insert(array.begin(), array.back())); // an own element
    // A refused insert must leave the array as it was, which the comparison below confirms.
    EXPECT_FALSE(array.insert(array.begin(), array.begin() + 1, array.begin() + 3)); // an own range
    const int expected[] = {6, 1, 2, 3, 4, 5, 6};
    ASSERT_EQ(array.size(), 7u);
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(array[i], expected[i]) << i;
}

TEST(DynamicArray, MakeOwnedCopiesAViewBeforeAnyChange)
{
    int external[4] = {10, 11, 12, 13};
    DynamicArray<int> array(kMemSerialization);
    array.assign_external(external, external + 4);
    // Erasing the last element moves nothing, so the viewed memory is not written. The size drops
    // to 3 and the capacity stays 4.
    array.erase(array.end() - 1); // fits, so the view keeps its capacity
    EXPECT_FALSE(array.owns_data());
    EXPECT_TRUE(array.make_owned());
    EXPECT_TRUE(array.owns_data());
    EXPECT_NE(array.data(), external);
    EXPECT_EQ(array.GetLabel(), kMemSerialization);
    // The copy keeps the capacity of the view, not just its 3 elements, so the insert below fits
    // without growing.
    EXPECT_EQ(array.capacity(), 4u);
    ASSERT_EQ(array.size(), 3u);
    array[0] = 99;
    EXPECT_TRUE(array.insert(array.begin(), 7));
    EXPECT_EQ(array.capacity(), 4u);
    const int expected[] = {7, 99, 11, 12};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(array[i], expected[i]) << i;
    EXPECT_EQ(external[0], 10);
    EXPECT_EQ(external[3], 13);
    EXPECT_TRUE(array.make_owned()); // already owned: nothing happens
    EXPECT_EQ(array[0], 7);

    DynamicArray<int> empty;
    // A view of an empty range has a pointer but no elements; owning it leaves no storage and a
    // null pointer.
    empty.assign_external(external, external);
    EXPECT_TRUE(empty.make_owned());
    EXPECT_TRUE(empty.owns_data());
    EXPECT_EQ(empty.data(), nullptr);
}
