/*
 * Checks the node tree that describes a type's layout: names, types, sizes, flags, offsets,
 * indices and father links. Trees come from Describe running a struct's Transfer, from Begin and
 * End calls issued by hand, from AddChild, or from GenerateTypeTree on a live object. Checks reach
 * nodes by position through Child or by dotted path through FindInTypeTreeByPath, so reordering
 * the calls in a Transfer shifts the positions they use. Names flattens one level of children into
 * text, which lets a single comparison cover their order, names and types.
 */
#include "Runtime/Serialization/Tests/SerializationTestFixture.h"
#include "Runtime/Serialization/Tests/TypeTreeTestHelpers.h"

#include "Runtime/Serialization/GenerateTypeTree.h"
#include "Runtime/Transfer/TypeTree.h"

#include <gtest/gtest.h>

namespace
{
struct OneBool
{
    static constexpr const char* kTypeName = "OneBool";
    bool m_Flag = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Flag, "m_Flag");
        transfer.Align();
    }
};

struct Shapes
{
    static constexpr const char* kTypeName = "Shapes";
    std::string m_Name;
    std::vector<TestInner> m_Inners;
    std::map<int32_t, float> m_Table;
    float m_Matrix[2][3] = {};
    // Serves only as the blob's size. There is no buffer behind it, so TransferTypelessData gets a
    // null pointer and the tree still receives the blob's node.
    uint32_t m_Blob = 0;
    enum class Mode : uint16_t { A, B } m_Mode = Mode::A;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_Inners, "m_Inners");
        transfer.Transfer(m_Table, "m_Table");
        transfer.Transfer(m_Matrix, "m_Matrix");
        transfer.TransferTypeless(m_Blob, "m_Blob");
        transfer.TransferTypelessData(m_Blob, nullptr);
        transfer.Transfer(m_Mode, "m_Mode");
    }
};

// Gives "name:type " for each direct child, with a space after the last one too, so expected
// strings must end in a space. Grandchildren are not included.
std::string Names(const TypeTree& node)
{
    std::string text;
    for (const TypeTree& child : node.m_Children)
        text += std::string(child.m_Name.c_str()) + ":" + child.m_Type.c_str() + " ";
    return text;
}
}

TEST(TypeTreeTransfer, BoolFollowedByAlignMarksTheFieldAndItsFather)
{
    OneBool value;
    TypeTree tree;
    Describe(value, tree);
    EXPECT_EQ(tree.m_Type, "OneBool");
    EXPECT_EQ(tree.m_Name, "Base");
    // Alignment is recorded in flags alone: the padding after the bool is not counted, so the size
    // stays 1 and not 4.
    EXPECT_EQ(tree.m_ByteSize, 1);
    EXPECT_EQ(tree.m_MetaFlag, kMetaDescendantAligns);
    ASSERT_EQ(tree.m_Children.size(), 1u);
    const TypeTree& flag = Child(tree, 0);
    EXPECT_EQ(flag.m_Type, "bool");
    EXPECT_EQ(flag.m_ByteSize, 1);
    EXPECT_EQ(flag.m_MetaFlag, kMetaAlignAfter);
    EXPECT_EQ(flag.m_ByteOffset, 0);
    EXPECT_EQ(flag.m_Father, &tree);
}

TEST(TypeTreeTransfer, ContainersStringsBlobsAndFixedArraysHaveTheirShapes)
{
    Shapes value;
    TypeTree tree;
    Describe(value, tree);
    EXPECT_EQ(Names(tree), "m_Name:string m_Inners:vector m_Table:map m_Matrix:float[2][3] "
                           "m_Blob:TypelessData m_Mode:UInt16 ");
    EXPECT_EQ(tree.m_ByteSize, -1); // a variable child makes every ancestor variable

    const TypeTree& name = Child(tree, 0);
    EXPECT_EQ(name.m_ByteSize, -1);
    EXPECT_EQ(name.m_MetaFlag, kMetaDescendantAligns);
    // A string is a node with a single child, "Array", which in turn holds "size" and "data".
    // Vectors and maps are nested the same way, hence the chains of Child calls below.
    const TypeTree& array = Child(name, 0);
    EXPECT_EQ(array.m_Name, "Array");
    EXPECT_EQ(array.m_IsArray, 1);
    EXPECT_EQ(array.m_MetaFlag, kMetaHidden | kMetaAlignAfter);
    EXPECT_EQ(Names(array), "size:int data:char ");
    EXPECT_EQ(Child(array, 0).m_ByteSize, 4);
    EXPECT_EQ(Child(array, 1).m_ByteSize, 1);
    // Of the array's two flags only kMetaHidden passes down; kMetaAlignAfter belongs to the array
    // node itself.
    EXPECT_EQ(Child(array, 1).m_MetaFlag, kMetaHidden); // inherited from the array

    const TypeTree& inners = Child(tree, 1);
    // Reads inside out: the vector's "Array" node, then its child 1, "data", which describes one
    // element.
    const TypeTree& element = Child(Child(inners, 0), 1);
    EXPECT_EQ(element.m_Type, "TestInner");
    EXPECT_EQ(Names(element), "m_Short:SInt16 m_Label:string m_Target:PPtr<TransferTestAsset> m_Values:vector ");
    EXPECT_EQ(Child(element, 0).m_MetaFlag, kMetaAlignAfter);

    // The map's "Array" has a pair as its element. With int and float of 4 bytes each the pair has
    // a fixed size of 8, although the map itself is variable.
    const TypeTree& pair = Child(Child(Child(tree, 2), 0), 1);
    EXPECT_EQ(pair.m_Type, "pair");
    EXPECT_EQ(Names(pair), "first:int second:float ");
    EXPECT_EQ(pair.m_ByteSize, 8);

    const TypeTree& matrix = Child(tree, 3);
    // 2 rows of 3 floats at 4 bytes each. Each row is a node of its own, so element [1][2] is
    // child 2 of child 1.
    EXPECT_EQ(matrix.m_ByteSize, 24);
    EXPECT_EQ(Names(matrix), "data[0]:float[3] data[1]:float[3] ");
    // Measures from value itself, because Describe hands that address to the transfer as the start
    // of the object.
    const auto offsetOf = [&](const void* field) {
        return static_cast<int32_t>(static_cast<const uint8_t*>(field) - reinterpret_cast<const uint8_t*>(&value));
    };
    EXPECT_EQ(Child(Child(matrix, 1), 2).m_ByteOffset, offsetOf(&value.m_Matrix[1][2]));

    const TypeTree& blob = Child(tree, 4);
    // Unlike a vector, the blob is itself the array node: "size" and "data" hang directly below it
    // with no "Array" between.
    EXPECT_EQ(blob.m_IsArray, 1);
    EXPECT_EQ(blob.m_ByteSize, -1);
    EXPECT_EQ(blob.m_MetaFlag, kMetaAlignAfter);
    EXPECT_EQ(Names(blob), "size:int data:UInt8 ");

    EXPECT_EQ(Child(tree, 5).m_ByteSize, 2);
    EXPECT_EQ(tree.m_MetaFlag, kMetaDescendantAligns);
}

TEST(TypeTreeTransfer, NodeProtocolSizesFlagsAndIndices)
{
    TypeTree tree;
    int32_t outside = 0;
    // No object is given here, so there is no range in which an address could get an offset.
    TypeTreeTransfer transfer(tree, kTransferSkipUnindexedFields);
    // BeginTransfer opens a child of the current node and EndTransfer goes back to the father, so
    // the calls must pair up. SetVersion and SetCurrentByteSize act on the node that is open at
    // that moment.
    transfer.BeginTransfer("Base", "Root", nullptr, kMetaNone);
    transfer.SetVersion(4);
    transfer.BeginTransfer("a", "Holder", nullptr, kMetaStrongReference);
    transfer.BeginTransfer("x", "int", &outside, kMetaNone);
    transfer.SetCurrentByteSize(4);
    transfer.EndTransfer();
    // "x" is already closed, so the alignment goes to the field that ended last, while "a" and the
    // root are marked as having an aligning descendant.
    transfer.Align(); // "a" now carries kMetaDescendantAligns...
    transfer.BeginTransfer("y", "int", nullptr, kMetaNotIndexed);
    transfer.SetCurrentByteSize(4);
    transfer.EndTransfer();
    transfer.EndTransfer();
    transfer.BeginTransfer("b", "int", nullptr, kMetaNone);
    transfer.SetCurrentByteSize(-1);
    transfer.EndTransfer();
    transfer.EndTransfer();

    EXPECT_EQ(tree.m_Version, 4);
    const TypeTree& a = Child(tree, 0);
    // "x" and "y" add 4 bytes each. "y" counts towards the size even though it gets no index.
    EXPECT_EQ(a.m_ByteSize, 8);
    EXPECT_EQ(a.m_MetaFlag, kMetaStrongReference | kMetaDescendantAligns);
    EXPECT_EQ(Child(a, 0).m_MetaFlag, kMetaStrongReference | kMetaAlignAfter);
    // ...which its later children do not inherit.
    EXPECT_EQ(Child(a, 1).m_MetaFlag, kMetaStrongReference | kMetaNotIndexed);
    EXPECT_EQ(tree.m_ByteSize, -1);
    EXPECT_EQ(tree.m_MetaFlag, kMetaDescendantAligns);

    // Indices run in transfer order; the unindexed field gets -1 and no number.
    EXPECT_EQ(tree.m_Index, 0);
    EXPECT_EQ(a.m_Index, 1);
    EXPECT_EQ(Child(a, 0).m_Index, 2);
    EXPECT_EQ(Child(a, 1).m_Index, -1);
    EXPECT_EQ(Child(tree, 1).m_Index, 3);

    // A field outside the object keeps offset -1 but records its address.
    EXPECT_EQ(Child(a, 0).m_ByteOffset, -1);
    EXPECT_EQ(Child(a, 0).m_DirectPtr, &outside);
}

TEST(TypeTree, FindByPathMatchesWholeComponents)
{
    TypeTree tree;
    // This reference is used again after another AddChild on the same tree, so adding a child must
    // leave the existing ones where they are.
    TypeTree& position = tree.AddChild();
    position.m_Name = "m_LocalPosition";
    for (const char* axis : {"x", "y", "z"})
        position.AddChild().m_Name = axis;
    TypeTree& unnamed = tree.AddChild();
    unnamed.AddChild().m_Name = "inner";

    EXPECT_EQ(FindInTypeTreeByPath(tree, "m_LocalPosition.x"), &Child(position, 0));
    EXPECT_EQ(FindInTypeTreeByPath(tree, "m_LocalPosition.z"), &Child(position, 2));
    EXPECT_EQ(FindInTypeTreeByPath(tree, "m_LocalPosition.w"), nullptr);
    // The start of a name is not a match; a component has to equal the whole name.
    EXPECT_EQ(FindInTypeTreeByPath(tree, "m_LocalPos"), nullptr);
    EXPECT_EQ(FindInTypeTreeByPath(tree, "m_LocalPosition"), &position);
    // The empty part before the dot matches the child without a name. A trailing dot likewise asks
    // for a nameless child, and m_LocalPosition has none, so the last lookup gives null.
    EXPECT_EQ(FindInTypeTreeByPath(tree, ".inner"), &Child(unnamed, 0));
    EXPECT_EQ(FindInTypeTreeByPath(tree, "m_LocalPosition."), nullptr);
}

TEST(TypeTree, AssignmentMatchesChildrenPairwiseAndKeepsOwnOffsets)
{
    TypeTree source;
    source.m_Type = "Source";
    for (int i = 0; i < 3; ++i)
    {
        TypeTree& child = source.AddChild();
        child.m_Name = "c" + std::to_string(i);
        child.m_ByteOffset = 100 + i;
        child.AddChild().m_Name = "leaf";
    }
    TypeTree target;
    target.m_ByteOffset = 7;
    // One child against three in the source: the first is paired and assigned to, the other two
    // are appended.
    target.AddChild().m_ByteOffset = 50;
    target = source;
    EXPECT_EQ(target.m_Type, "Source");
    EXPECT_EQ(target.m_ByteOffset, 7);
    ASSERT_EQ(target.m_Children.size(), 3u);
    EXPECT_EQ(Child(target, 0).m_Name, "c0");
    EXPECT_EQ(Child(target, 0).m_ByteOffset, 50); // assigned: keeps its own
    EXPECT_EQ(Child(target, 2).m_ByteOffset, 102); // appended: a copy
    for (const TypeTree& child : target.m_Children)
    {
        // Father links must point into the target's own nodes at both levels. Links copied as they
        // are would still lead to source.
        EXPECT_EQ(child.m_Father, &target);
        EXPECT_EQ(Child(child, 0).m_Father, &child);
    }

    TypeTree shorter;
    shorter.AddChild().m_Name = "only";
    // Surplus children are dropped, so the two without a partner in shorter disappear.
    target = shorter;
    EXPECT_EQ(Names(target), "only: ");

    target = target; // self-assignment changes nothing
    EXPECT_EQ(Names(target), "only: ");
    // The source node lives inside the target, so replacing the target's children may destroy it.
    // What is needed from it has to be taken first.
    target = Child(target, 0); // from a descendant
    EXPECT_EQ(target.m_Children.size(), 0u);
}

using GenerateTypeTreeTest = SerializationTest;

TEST_F(GenerateTypeTreeTest, LiveObjectGivesOffsetsOfItsFields)
{
    TransferTestAsset* asset = Create<TransferTestAsset>();
    TypeTree tree;
    // Generation must discard what the tree held before; a leftover child would appear in the
    // Names comparison.
    tree.AddChild().m_Name = "stale";
    GenerateTypeTree(*asset, tree, kTransferNoFlags);
    EXPECT_EQ(tree.m_Type, "TransferTestAsset");
    EXPECT_EQ(tree.m_Name, "Base");
    EXPECT_EQ(tree.m_Version, 3);
    EXPECT_EQ(Names(tree), "m_Count:int m_Enabled:bool m_Title:string m_Single:PPtr<TransferTestAsset> "
                           "m_List:vector m_ByNumber:map m_Weights:map m_Inner:TestInner "
                           "m_Fixed:PPtr<TransferTestAsset>[2] m_Numbers:vector ");
    const auto offsetOf = [&](const void* field) {
        return static_cast<int32_t>(static_cast<const uint8_t*>(field) - reinterpret_cast<const uint8_t*>(asset));
    };
    EXPECT_EQ(FindInTypeTreeByPath(tree, "m_Count")->m_ByteOffset, offsetOf(&asset->m_Count));
    EXPECT_EQ(FindInTypeTreeByPath(tree, "m_Enabled")->m_MetaFlag, kMetaAlignAfter);

    // A reference: 8 bytes, "m_FileID" at the reference, "m_PathID" outside.
    const TypeTree* single = FindInTypeTreeByPath(tree, "m_Single");
    EXPECT_EQ(single->m_ByteSize, 8);
    EXPECT_EQ(single->m_MetaFlag, kMetaStrongReference);
    EXPECT_EQ(Names(*single), "m_FileID:int m_PathID:int ");
    const TypeTree& fileID = Child(*single, 0);
    const TypeTree& pathID = Child(*single, 1);
    EXPECT_EQ(fileID.m_ByteSize, 4);
    // kMetaStrongReference comes down from m_Single, as flags passed down in the hand-built tree.
    EXPECT_EQ(fileID.m_MetaFlag, kMetaHidden | kMetaStrongReference);
    EXPECT_EQ(fileID.m_ByteOffset, offsetOf(&asset->m_Single));
    EXPECT_EQ(pathID.m_ByteSize, 4);
    EXPECT_EQ(pathID.m_ByteOffset, -1);
    EXPECT_NE(pathID.m_DirectPtr, nullptr);
    EXPECT_EQ(FindInTypeTreeByPath(tree, "m_Inner.m_Target.m_FileID")->m_ByteOffset,
              offsetOf(&asset->m_Inner.m_Target));
    // Two references of 8 bytes each.
    EXPECT_EQ(FindInTypeTreeByPath(tree, "m_Fixed")->m_ByteSize, 16);

    // Walks the tree level by level and checks that indices grow from father to child and from one
    // sibling to the next.
    int32_t previous = -1;
    std::vector<const TypeTree*> pending = {&tree};
    while (!pending.empty())
    {
        const TypeTree* node = pending.front();
        pending.erase(pending.begin());
        EXPECT_GT(node->m_Index, -1);
        if (node->m_Father)
        {
            EXPECT_GT(node->m_Index, node->m_Father->m_Index);
        }
        for (const TypeTree& child : node->m_Children)
        {
            EXPECT_GT(child.m_Index, previous);
            previous = child.m_Index;
            pending.push_back(&child);
        }
        // The comparison restarts for each father. Indices follow transfer order, which is depth
        // first, so they need not grow across a whole level.
        previous = -1;
    }
}
