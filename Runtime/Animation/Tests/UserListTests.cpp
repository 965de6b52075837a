// User lists: links that both ends can drop in constant time, and
// notifications that never reach an entry a handler removed.
#include "Runtime/Animation/Tests/AnimationTestFixture.h"

#include "Runtime/Animation/Motion.h"

#include "Runtime/Managers/UserList.h"

#include "Runtime/Objects/MessageIdentifiers.h"

#include <memory>

namespace
{
using UserListTest = AnimationTest;

TEST_F(UserListTest, NodesKeepTheirIndexWhenAnotherLeaves)
{
    RecordingMotionUser* owner = NewUser();
    UserList list(owner);
    UserListNode a(NewUser()), b(NewUser()), c(NewUser());
    list.AddUser(a);
    list.AddUser(b);
    list.AddUser(c);
    EXPECT_EQ(list.GetSize(), 3u);

    a.Clear(); // the last entry takes its place
    EXPECT_FALSE(a.IsInList());
    EXPECT_EQ(a.GetIndex(), -1);
    EXPECT_EQ(c.GetIndex(), 0);
    EXPECT_EQ(b.GetIndex(), 1);
    EXPECT_EQ(list.GetEntryOwner(0), c.GetOwner());

    UserList other(owner);
    other.AddUser(b); // leaves the first list
    EXPECT_EQ(list.GetSize(), 1u);
    EXPECT_EQ(b.GetList(), &other);
    EXPECT_EQ(b.GetIndex(), 0);

    list.Clear();
    EXPECT_FALSE(c.IsInList());
    EXPECT_EQ(other.GetSize(), 1u);
}

TEST_F(UserListTest, DependenciesForgetAListThatGoes)
{
    RecordingMotionUser* owner = NewUser();
    UserList hub(owner);
    auto first = std::make_unique<UserList>(NewUser());
    auto second = std::make_unique<UserList>(NewUser());
    auto third = std::make_unique<UserList>(NewUser());
    hub.AddDependency(*first);
    hub.AddDependency(*second);
    hub.AddDependency(*third);
    hub.AddDependency(hub); // never linked to itself
    ASSERT_EQ(hub.GetSize(), 3u);
    EXPECT_TRUE(second->HasDependency(hub));

    first.reset(); // hub's last entry (third) moves to index 0; its back index follows
    ASSERT_EQ(hub.GetSize(), 2u);
    EXPECT_TRUE(hub.HasDependency(*second));
    EXPECT_TRUE(hub.HasDependency(*third));
    third.reset();
    ASSERT_EQ(hub.GetSize(), 1u);
    EXPECT_TRUE(hub.HasDependency(*second));

    hub.Clear();
    EXPECT_EQ(second->GetSize(), 0u);
}

TEST_F(UserListTest, NotificationGoesLastFirstAndSkipsEntriesHandlersRemove)
{
    UserList list(NewUser());
    std::vector<RecordingMotionUser*> users;
    std::vector<std::unique_ptr<UserListNode>> nodes;
    std::vector<int> order;
    for (int i = 0; i < 4; ++i)
    {
        users.push_back(NewUser());
        nodes.push_back(std::make_unique<UserListNode>(users.back()));
        list.AddUser(*nodes.back());
        users.back()->onNotification = [&order, i] { order.push_back(i); };
    }
    // The last user's handler drops its own link and the second one's; the
    // third user's entry moves into the gap and is still told once.
    users[3]->onNotification = [&] {
        order.push_back(3);
        nodes[3]->Clear();
        nodes[1]->Clear();
    };
    list.SendNotification(kOnDidModifyMotion);
    EXPECT_EQ(order, (std::vector<int>{3, 2, 0}));
    EXPECT_EQ(users[1]->notifications, 0);
    EXPECT_EQ(list.GetSize(), 2u);

    // Linked lists are told through their owner.
    RecordingMotionUser* relay = NewUser();
    list.AddDependency(relay->dependencies);
    list.SendNotification(kOnDidModifyMotion);
    EXPECT_EQ(relay->notifications, 1);
}

TEST_F(UserListTest, MotionIsAbstractAndLeavesNoLinkWhenDestroyed)
{
    EXPECT_EQ(Object::Produce(Motion::kClassID, 0, kMemBaseObject, kRegisterNow), nullptr);

    AnimationClip* clip = NewClip();
    RecordingMotionUser* controller = NewUser();
    clip->AddMotionDependency(controller->dependencies);
    ASSERT_TRUE(controller->dependencies.HasDependency(clip->GetUserList()));

    clip->NotifyUsers(kOnDidModifyMotion);
    EXPECT_EQ(controller->notifications, 1);

    DestroySingleObject(clip); // tells the users once more, then unlinks
    EXPECT_EQ(controller->notifications, 2);
    EXPECT_EQ(controller->dependencies.GetSize(), 0u);
}
} // namespace
