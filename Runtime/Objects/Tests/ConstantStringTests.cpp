/*
 * Checks how ConstantString stores its text: as a shared table entry for common strings, otherwise
 * as a heap block with a reference count and the label it was allocated with. The fixture builds
 * the common string table around each of its tests, while the last test runs without one. Sharing
 * is checked by comparing c_str() addresses, content by EXPECT_STREQ.
 */
#include "Runtime/Objects/ConstantString.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
class ConstantStrings : public ::testing::Test
{
protected:
    void SetUp() override { CreateCommonStringTable(); }
    void TearDown() override { DestroyCommonStringTable(); }
};
} // namespace

TEST_F(ConstantStrings, CommonStringsShareTheTableEntryWithoutAllocating)
{
    const ConstantString empty;
    ConstantString a("TextMesh", kMemString);
    ConstantString b;
    b.Assign("TextMesh", kMemBaseObject);
    ConstantString c("", kMemString);
    EXPECT_FALSE(a.IsHeapString());
    // EXPECT_EQ on two char pointers compares addresses, so this holds only if both strings use
    // one table entry, although their labels differ.
    EXPECT_EQ(a.c_str(), b.c_str());
    EXPECT_STREQ(a.c_str(), "TextMesh");
    EXPECT_EQ(c.c_str(), empty.c_str());
    EXPECT_STREQ(empty.c_str(), "");
    // Table strings are not counted, so they report 0 and not 1.
    EXPECT_EQ(a.GetReferenceCount(), 0u);
    ConstantString fromNull(nullptr, kMemString);
    EXPECT_EQ(fromNull.c_str(), empty.c_str());
}

TEST_F(ConstantStrings, CopiesShareOneBlockFreedWithItsLabel)
{
    // Held by pointer so that the original can be destroyed halfway while the copy keeps the block
    // alive.
    auto source = std::make_unique<ConstantString>("Hero", kMemTexture);
    ASSERT_TRUE(source->IsHeapString());
    EXPECT_EQ(source->GetHeapLabel(), kMemTexture);
    ConstantString copy(*source);
    EXPECT_EQ(copy.c_str(), source->c_str());
    EXPECT_EQ(copy.GetReferenceCount(), 2u);
    source.reset();
    EXPECT_STREQ(copy.c_str(), "Hero");
    EXPECT_EQ(copy.GetReferenceCount(), 1u);
    EXPECT_EQ(copy.GetHeapLabel(), kMemTexture);
    copy.Release(); // the last reference frees the block (the leak checker sees any other outcome)
    EXPECT_STREQ(copy.c_str(), "");
    EXPECT_FALSE(copy.IsHeapString());
}

TEST_F(ConstantStrings, ReferenceCountHoldsPast65535Copies)
{
    // A 16-bit count wrapped here and freed a string still in use.
    ConstantString original("Enemy", kMemString);
    std::vector<ConstantString> copies(70000, original);
    // 70000 copies plus the original; 16 bits would show 70001 - 65536 = 4465.
    EXPECT_EQ(original.GetReferenceCount(), 70001u);
    copies.resize(4465); // 65535 released: a 16-bit count would have hit 0 after 4465
    EXPECT_EQ(original.GetReferenceCount(), 4466u);
    copies.clear();
    EXPECT_EQ(original.GetReferenceCount(), 1u);
    EXPECT_STREQ(original.c_str(), "Enemy");
}

TEST_F(ConstantStrings, AssignmentHandlesItsOwnValue)
{
    ConstantString name("Turret", kMemString);
    // name holds the only reference, so dropping it before taking the new one would free the text.
    name = name;
    EXPECT_STREQ(name.c_str(), "Turret");
    EXPECT_EQ(name.GetReferenceCount(), 1u);
    // The argument points into the block being replaced, so that block must stay readable until
    // the new value is built.
    name.Assign(name.c_str(), kMemString); // own characters as the new text
    EXPECT_STREQ(name.c_str(), "Turret");
    EXPECT_EQ(name.GetReferenceCount(), 1u);

    ConstantString other("Other", kMemString);
    name = other;
    EXPECT_EQ(other.GetReferenceCount(), 2u);
    // Moving hands the reference over: the count stays 2 and name is left empty.
    ConstantString moved(std::move(name));
    EXPECT_EQ(other.GetReferenceCount(), 2u);
    EXPECT_STREQ(name.c_str(), "");
    moved.Init();
    EXPECT_EQ(other.GetReferenceCount(), 1u);
    EXPECT_TRUE(moved == ConstantString());
    EXPECT_TRUE(other == ConstantString("Other", kMemDefault));
}

TEST(ConstantStringsWithoutTable, EmptyStringNeedsNoTable)
{
    ConstantString empty;
    EXPECT_STREQ(empty.c_str(), "");
    EXPECT_FALSE(empty.IsHeapString());
    ConstantString text("TextMesh", kMemString); // no table: a heap copy
    EXPECT_TRUE(text.IsHeapString());
    EXPECT_STREQ(text.c_str(), "TextMesh");
}
