// Back-linked lists: both sides of every link stay consistent through
// additions, removals from either side, clearing and destruction, and a
// broadcast survives receivers that unlink themselves.
#include "Runtime/Managers/LinkList.h"
#include "Runtime/Player/Tests/PlayerTestFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace
{
// Every entry's other side points back at it with the right position.
::testing::AssertionResult Consistent(const LinkList& list)
{
    for (size_t i = 0; i < list.Size(); ++i)
    {
        const LinkList::Entry& entry = list.GetEntry(i);
        if (entry.backIndex == -1)
        {
            const auto* node = static_cast<const LinkNode*>(entry.target);
            if (node->list != &list || node->index != static_cast<int32_t>(i))
                return ::testing::AssertionFailure() << "node at " << i << " reports " << node->index;
            continue;
        }
        const auto* other = static_cast<const LinkList*>(entry.target);
        if (static_cast<size_t>(entry.backIndex) >= other->Size())
            return ::testing::AssertionFailure() << "back index " << entry.backIndex << " outside the other list";
        const LinkList::Entry& back = other->GetEntry(static_cast<size_t>(entry.backIndex));
        if (back.target != &list || back.backIndex != static_cast<int32_t>(i))
            return ::testing::AssertionFailure() << "list link at " << i << " not mirrored";
    }
    return ::testing::AssertionSuccess();
}
} // namespace

TEST(LinkList, RemovalMovesTheLastEntryAndTellsIt)
{
    LinkList list;
    LinkNode a, b, c;
    list.AddNode(a);
    list.AddNode(b);
    list.AddNode(c);
    EXPECT_EQ(c.index, 2);

    b.Unlink(); // the middle: c moves into its place
    EXPECT_EQ(list.Size(), 2u);
    EXPECT_EQ(c.index, 1);
    EXPECT_EQ(b.list, nullptr);
    EXPECT_EQ(b.index, -1);
    EXPECT_TRUE(Consistent(list));

    c.Unlink(); // the last: nothing moves
    EXPECT_EQ(a.index, 0);
    EXPECT_EQ(list.Size(), 1u);
    EXPECT_TRUE(Consistent(list));

    // Adding a node that sits in another list moves it.
    LinkList other;
    other.AddNode(a);
    EXPECT_EQ(list.Size(), 0u);
    EXPECT_EQ(a.list, &other);
    EXPECT_EQ(a.index, 0);
}

TEST(LinkList, ClearingALinkedListFixesTheOtherSide)
{
    auto first = std::make_unique<LinkList>();
    LinkList second;
    LinkNode node;
    second.AddNode(node);          // second[0]
    first->AddList(second);         // second[1]
    LinkList third;
    third.AddList(second);          // second[2]
    first->AddList(second);         // second[3]: two links between first and second
    first->AddList(third);
    EXPECT_TRUE(Consistent(*first));
    EXPECT_TRUE(Consistent(second));
    EXPECT_TRUE(Consistent(third));

    first->Clear();
    EXPECT_EQ(first->Size(), 0u);
    EXPECT_EQ(first->Capacity(), 0u);
    EXPECT_EQ(second.Size(), 2u); // the node and third's link stay
    EXPECT_EQ(third.Size(), 1u);
    EXPECT_TRUE(Consistent(second));
    EXPECT_TRUE(Consistent(third));
    EXPECT_EQ(node.list, &second);

    // Destroying a list or a node unlinks it from the other side.
    first->AddList(second);
    first->AddNode(node);
    first.reset();
    EXPECT_EQ(second.Size(), 1u);
    EXPECT_EQ(node.list, nullptr);
    EXPECT_TRUE(Consistent(second));
}

TEST(LinkList, RandomOperationsKeepEveryLinkMirrored)
{
    std::mt19937 random(77);
    std::vector<std::unique_ptr<LinkList>> lists;
    std::vector<std::unique_ptr<LinkNode>> nodes;
    for (int i = 0; i < 6; ++i)
        lists.push_back(std::make_unique<LinkList>());
    for (int i = 0; i < 12; ++i)
        nodes.push_back(std::make_unique<LinkNode>());
    for (int step = 0; step < 4000; ++step)
    {
        LinkList& list = *lists[random() % lists.size()];
        switch (random() % 6)
        {
        case 0:
            list.AddNode(*nodes[random() % nodes.size()]);
            break;
        case 1:
        {
            LinkList& other = *lists[random() % lists.size()];
            if (&other != &list)
                list.AddList(other);
            break;
        }
        case 2:
            // A node leaves through its entry in this list.
            if (list.Size() > 0)
            {
                const LinkList::Entry entry = list.GetEntry(random() % list.Size());
                if (entry.backIndex == -1)
                    static_cast<LinkNode*>(entry.target)->Unlink();
            }
            break;
        case 3:
            nodes[random() % nodes.size()]->Unlink();
            break;
        case 4:
            if (random() % 20 == 0)
                list.Clear();
            break;
        default:
            if (random() % 50 == 0)
                lists[random() % lists.size()] = std::make_unique<LinkList>(); // destroyed and replaced
            break;
        }
        for (const auto& each : lists)
            ASSERT_TRUE(Consistent(*each)) << "step " << step;
        for (const auto& node : nodes)
            ASSERT_TRUE(node->list == nullptr || node->list->GetEntry(static_cast<size_t>(node->index)).target == node.get());
    }
}

class LinkListMessages : public PlayerTest
{
};

TEST_F(LinkListMessages, SendToAllReachesEveryOwnerOnceLastFirstWhileTheyUnlink)
{
    std::vector<GraphComponent*> owners;
    std::vector<std::unique_ptr<LinkNode>> nodes;
    LinkList list;
    for (int i = 0; i < 6; ++i)
    {
        owners.push_back(Create<GraphComponent>());
        nodes.push_back(std::make_unique<LinkNode>(owners.back()));
        list.AddNode(*nodes.back());
    }
    LinkList otherList(Create<GraphComponent>());
    list.AddList(otherList); // a list target: its owner is told too
    LinkNode ownerless;
    list.AddNode(ownerless); // passed over

    list.SendMessageToAll(kTestDependencyMessage);
    std::vector<int32_t> expected = {otherList.owner->GetInstanceID()};
    for (int i = 5; i >= 0; --i)
        expected.push_back(owners[static_cast<size_t>(i)]->GetInstanceID());
    EXPECT_EQ(DependencyMessageLog(), expected);

    // Every receiver unlinks its own node; the third one told also unlinks
    // the first node (which then is never told).
    DependencyMessageLog().clear();
    otherList.Clear();
    int told = 0;
    OnDependencyMessage() = [&](Object* receiver) {
        for (size_t i = 0; i < owners.size(); ++i)
        {
            if (owners[i] == receiver)
                nodes[i]->Unlink();
        }
        if (++told == 3)
            nodes[0]->Unlink();
    };
    list.SendMessageToAll(kTestDependencyMessage);
    OnDependencyMessage() = nullptr;
    EXPECT_EQ(DependencyMessageLog(), (std::vector<int32_t>{owners[5]->GetInstanceID(), owners[4]->GetInstanceID(),
                                                            owners[3]->GetInstanceID(), owners[2]->GetInstanceID(),
                                                            owners[1]->GetInstanceID()}));
    EXPECT_EQ(list.Size(), 1u); // the ownerless node
    EXPECT_TRUE(Consistent(list));
}
