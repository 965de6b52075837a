/*
 * Tests how BuildSettings maps its list of level paths to file names, level names and indices, how
 * it derives a number from its version text, and how it is serialized. The fixture registers the
 * class before a test body runs, and AwakeAfterLoad is called once fields have been set or read,
 * before derived values are checked. The stream test compares exact bytes and the type tree test
 * checks names, types and flags, so a change to the order or type of a transferred field shows up
 * here.
 */
#include "Runtime/Serialization/BuildSettings.h"

#include "Runtime/Serialization/SerializationClassList.h"
#include "Runtime/Serialization/Tests/SerializationTestFixture.h"

#include "Runtime/Transfer/TypeTree.h"

#include "Runtime/Objects/ClassRegistry.h"

#include "Runtime/Core/Strings/StringUtility.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class BuildSettingsTest : public SerializationTest
{
protected:
    void SetUp() override
    {
        SerializationTest::SetUp();
        BuildSettings::RegisterClass();
    }

    // Assigns the levels before AwakeAfterLoad, the same order as a real load, so anything worked
    // out there sees the final list.
    BuildSettings* NewSettings(std::vector<std::string> levels)
    {
        BuildSettings* settings = Create<BuildSettings>();
        settings->levels = std::move(levels);
        settings->AwakeAfterLoad(kAwakeLoadedOnDemand);
        return settings;
    }
};

TEST_F(BuildSettingsTest, LevelsMapToFilesNamesAndIndices)
{
    BuildSettings* settings = NewSettings({"A/Menu.scene", "A/Battle/Stage1.scene", "B/Stage1.scene", "C/Final"});
    // The first level lives in mainData and the later ones count from level0, so the number in the
    // file name is the index minus one: index 3 is level2.
    EXPECT_EQ(settings->GetLevelFiles(), (std::vector<std::string>{"mainData", "level0", "level1", "level2"}));
    EXPECT_EQ(settings->GetLevelFileName(1), "level0");
    // Valid indices are 0 to 3 here. The lookups tried with 4 or -1 return an empty string instead
    // of failing.
    EXPECT_EQ(settings->GetLevelFileName(4), "");
    // The name is the path without its folders and extension; C/Final has no extension and keeps
    // its whole last part.
    EXPECT_EQ(settings->GetLevelName(0), "Menu");
    EXPECT_EQ(settings->GetLevelName(3), "Final");
    EXPECT_EQ(settings->GetLevelName(-1), "");
    EXPECT_EQ(settings->GetLevelPathName(1), "A/Battle/Stage1.scene");
    EXPECT_EQ(settings->GetLevelPathName(4), "");
    EXPECT_EQ(settings->GetLevelPathName(-1), "");
    // Any letter case; of two matches the lower index.
    EXPECT_EQ(settings->GetLevelIndex("stage1"), 1);
    EXPECT_EQ(settings->GetLevelIndex("MENU"), 0);
    // Only the bare name is compared, so a search text that includes the extension finds nothing.
    EXPECT_EQ(settings->GetLevelIndex("Stage1.scene"), -1);
    EXPECT_EQ(settings->GetLevelIndex(""), -1);
}

TEST_F(BuildSettingsTest, NoLevelsMeansOneUnnamedLevelInMainData)
{
    BuildSettings* settings = NewSettings({});
    EXPECT_EQ(settings->GetLevelCount(), 1);
    EXPECT_EQ(settings->GetLevelPathName(0), "");
    EXPECT_EQ(settings->GetLevelFiles(), (std::vector<std::string>{"mainData"}));
    // The single implied level has an empty name, so the empty text matches index 0. With real
    // levels, as in the test above, it gives -1.
    EXPECT_EQ(settings->GetLevelIndex(""), 0);
}

TEST_F(BuildSettingsTest, VersionNumberFollowsTheVersionText)
{
    BuildSettings* settings = Create<BuildSettings>();
    EXPECT_EQ(settings->m_Version, "1.6.0");
    EXPECT_EQ(settings->GetVersionNumber(), static_cast<int32_t>(ParseVersionString("1.6.0")));
    settings->m_Version = "3.8.2p3";
    // Changing the text has to be followed by this call before the number is read.
    settings->AwakeAfterLoad(kAwakePlain);
    EXPECT_EQ(settings->GetVersionNumber(), static_cast<int32_t>(ParseVersionString("3.8.2p3")));
    // The numbers keep the order of the versions, so two versions can be compared as integers.
    EXPECT_GT(settings->GetVersionNumber(), static_cast<int32_t>(ParseVersionString("2.6.1f3")));
}

TEST_F(BuildSettingsTest, StreamLayoutAndRoundTrip)
{
    BuildSettings* settings = Create<BuildSettings>();
    settings->levels = {"A/B.scene"};
    settings->isEmbedded = true;
    settings->hasShadows = false;
    settings->reservedFlag12 = true;
    settings->m_Version = "4.2";
    settings->m_AuthToken = "xyz";
    // Listed with 4 first, but the expected bytes have -1 first: the pairs are streamed in
    // ascending order of the signed key.
    settings->runtimeClassHashes = {{4, 0xAABBCCDDu}, {-1, 7u}};
    const std::vector<uint8_t> bytes = WriteValue(*settings, kTransferNoFlags);

    // A count of 1, a text length of 9 and the nine characters make 17 bytes; three zeros pad them
    // to 20.
    std::vector<uint8_t> expected = {1, 0, 0, 0, 9, 0, 0, 0, 'A', '/', 'B', '.', 's', 'c', 'e', 'n', 'e', 0, 0, 0};
    // hasRenderTexture .. hasOculusPlugin, then alignment to 4.
    const std::vector<uint8_t> flags = {1, 0, 0, 0, 0, 1, 0, 0, 1, 1, 1, 1, 1, 1, 0, 0};
    expected.insert(expected.end(), flags.begin(), flags.end());
    // Each text is a 4-byte length, its characters and padding to 4, so "4.2" takes 4 + 3 + 1 = 8
    // bytes. The hashes follow as a count of 2 and pairs of 4-byte key and value, low byte first.
    const std::vector<uint8_t> tail = {3, 0, 0, 0, '4', '.', '2', 0, 3, 0, 0, 0, 'x', 'y', 'z', 0,
                                       2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 7, 0, 0, 0,
                                       4, 0, 0, 0, 0xDD, 0xCC, 0xBB, 0xAA};
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(bytes, expected);

    BuildSettings* copy = Create<BuildSettings>();
    EXPECT_EQ(ReadValue(*copy, bytes, kTransferNoFlags), bytes.size());
    // Writing the copy again compares all streamed fields at once, including those not checked
    // singly below.
    EXPECT_EQ(WriteValue(*copy, kTransferNoFlags), bytes);
    copy->AwakeAfterLoad(kAwakeLoadedOnDemand);
    EXPECT_EQ(copy->GetVersionNumber(), static_cast<int32_t>(ParseVersionString("4.2")));
    EXPECT_FALSE(copy->hasShadows);
    EXPECT_EQ(copy->runtimeClassHashes.at(4), 0xAABBCCDDu);
}

TEST_F(BuildSettingsTest, TypeTreeDescribesLevelsFlagsAndHashes)
{
    BuildSettings* settings = Create<BuildSettings>();
    TypeTree tree;
    TypeTreeTransfer transfer(tree, kTransferNoFlags);
    // Runs the object through a transfer that records names, types and sizes in the tree instead
    // of writing values.
    transfer.Transfer(*settings, "Base");
    EXPECT_EQ(tree.m_Type, "BuildSettings");
    EXPECT_EQ(tree.m_Version, 2);
    // A container is described by an Array node whose data child stands for one element, hence the
    // two extra steps in the path.
    const TypeTree* level = FindInTypeTreeByPath(tree, "levels.Array.data");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->m_Type, "string");
    const TypeTree* flag = FindInTypeTreeByPath(tree, "usesOnMouseEvents");
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->m_Type, "bool");
    EXPECT_EQ(flag->m_ByteSize, 1);
    const TypeTree* oculus = FindInTypeTreeByPath(tree, "hasOculusPlugin");
    ASSERT_NE(oculus, nullptr);
    // The alignment mark sits on the last flag and accounts for the padding after the flags in the
    // stream.
    EXPECT_NE(oculus->m_MetaFlag & kMetaAlignAfter, 0u);
    const TypeTree* second = FindInTypeTreeByPath(tree, "runtimeClassHashes.Array.data.second");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->m_Type, "unsigned int");
    EXPECT_EQ(FindInTypeTreeByPath(tree, "runtimeClassHashes.Array.data")->m_Type, "pair");
}
} // namespace
