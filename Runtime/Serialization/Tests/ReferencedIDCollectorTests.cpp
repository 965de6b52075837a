#include "Runtime/Serialization/Tests/PersistentTestFixture.h"

#include "Tools/DataBuilder/DataBuilder.h"

#include "Runtime/Serialization/ReferencedIDCollector.h"

#include <gtest/gtest.h>

using ReferencedIDCollectorTest = PersistentTest;

TEST_F(ReferencedIDCollectorTest, FollowsStrongReferencesOnly)
{
    LoadTestAsset* lonely = NewAsset(1);
    std::set<int32_t> ids;
    CollectReferencedIDs(lonely, ids);
    EXPECT_EQ(ids, (std::set<int32_t>{lonely->GetInstanceID()}));

    // a <-> b strongly; a -> c weakly; b -> d in a strong list.
    LoadTestAsset* a = NewAsset(1);
    LoadTestAsset* b = NewAsset(2);
    LoadTestAsset* c = NewAsset(3);
    LoadTestAsset* d = NewAsset(4);
    a->m_Strong = b;
    b->m_Strong = a;
    a->m_Weak = c;
    b->m_Items = {PPtr<LoadTestAsset>(d), PPtr<LoadTestAsset>(-999999)};
    ids.clear();
    CollectReferencedIDs(a, ids);
    EXPECT_EQ(ids, (std::set<int32_t>{a->GetInstanceID(), b->GetInstanceID(), d->GetInstanceID()}));

    // The set gathers the union over several calls.
    CollectReferencedIDs(lonely, ids);
    EXPECT_EQ(ids.size(), 4u);
}

TEST_F(ReferencedIDCollectorTest, LoadsObjectsItFollows)
{
    DataBuilder builder;
    WriteCrossFileScene(builder, 9);
    LoadTestAsset* level = Load("level0", 1);
    ASSERT_NE(level, nullptr);
    std::set<int32_t> ids;
    CollectReferencedIDs(level, ids);
    // level -> shared1 (strong, and back), shared2 through the strong list.
    EXPECT_EQ(ids.size(), 3u);
    EXPECT_TRUE(ids.count(level->m_Weak.GetInstanceID()));
}
