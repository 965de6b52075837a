/*
 * Checks how a tag manager turns a serialized stream into tag, layer and sorting layer lookups,
 * and how it turns them back into bytes. A hand-built stream goes through Read into the manager,
 * the free lookup functions show what was registered, and Write gives bytes to compare. The
 * registries are global, so the fixture builds them before a test and tears them down after it.
 * One more test uses the same helpers on the name of a plain named asset.
 */
#include "Runtime/Objects/TagManager.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ConstantString.h"
#include "Runtime/Objects/EventManager.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/ObjectsStartup.h"
#include "Runtime/Objects/TagsAndLayers.h"

#include "Runtime/Transfer/BlockMemoryCacheWriter.h"
#include "Runtime/Transfer/MemoryCacherReadBlocks.h"
#include "Runtime/Transfer/TransferFunctions.h"
#include "Runtime/Transfer/TypeTree.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Core/Threads/Thread.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

// A named asset for the tests (NamedObject itself is abstract).
class TestNamedAsset : public NamedObject
{
    KELTO_DECLARE_OBJECT_WITH_ID(TestNamedAsset, NamedObject, 4085, false)
    TestNamedAsset(MemLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}
};
KELTO_IMPLEMENT_OBJECT(TestNamedAsset)

namespace
{
using Bytes = std::vector<uint8_t>;

Bytes Write(Object& object)
{
    BlockMemoryCacheWriter writer(kMemTempAlloc);
    StreamWriteTransfer transfer(writer, kTransferNoFlags);
    object.VirtualTransfer(transfer);
    transfer.CompleteWriting();
    Bytes bytes(writer.GetFileLength());
    // The stream lies in blocks of kBlockSize bytes, so i / kBlockSize is the block number.
    // std::min keeps the copy from the last block within the bytes that remain.
    for (size_t i = 0; i < bytes.size(); i += BlockMemoryCacheWriter::kBlockSize)
    {
        const size_t count = std::min(BlockMemoryCacheWriter::kBlockSize, bytes.size() - i);
        std::memcpy(bytes.data() + i, writer.GetCacheBlocks()[i / BlockMemoryCacheWriter::kBlockSize], count);
    }
    return bytes;
}

// Feeds the bytes to the object's transfer code in small blocks, so a stream longer than 256 bytes
// also crosses block borders. The vector blocks merely points into storage, so storage must
// outlive the transfer.
void Read(Object& object, const Bytes& bytes)
{
    constexpr size_t kBlock = 256;
    // Rounds up: 300 bytes need (300 + 255) / 256 = 2 blocks, the second holding 44 bytes, and an
    // empty input needs none.
    std::vector<std::array<uint8_t, kBlock>> storage((bytes.size() + kBlock - 1) / kBlock);
    std::vector<uint8_t*> blocks;
    for (size_t i = 0; i < storage.size(); ++i)
    {
        std::memcpy(storage[i].data(), bytes.data() + i * kBlock, std::min(kBlock, bytes.size() - i * kBlock));
        blocks.push_back(storage[i].data());
    }
    MemoryCacherReadBlocks source(blocks.data(), bytes.size(), kBlock);
    StreamReadTransfer transfer(kTransferNoFlags);
    transfer.GetCachedReader().InitRead(source, 0, bytes.size());
    object.VirtualTransfer(transfer);
    // The reader must stop exactly at the end, so a field left out or read twice shows here even
    // if the values look right.
    EXPECT_EQ(transfer.GetCachedReader().End(), bytes.size());
}

// The stream of a tag manager, built by hand as the engine lays it out.
struct TagManagerData
{
    std::vector<std::string> tags;
    std::array<std::string, kLayerCount> layers{"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI"};
    std::vector<SortingLayerEntry> sorting;

    // Writes the tag count and tags, then the layer names without a count because their number is
    // fixed, then the sorting layer count and entries. The order must match the manager's
    // transfer, as nothing in the bytes names the fields.
    Bytes Stream() const
    {
        Bytes bytes;
        const auto word = [&](uint32_t value) {
            const uint8_t* raw = reinterpret_cast<const uint8_t*>(&value);
            bytes.insert(bytes.end(), raw, raw + 4);
        };
        // A length, the characters, then zero bytes up to the next multiple of 4: "Enemy" takes 4
        // + 5 + 3 = 12 bytes and an empty name 4. The padding is measured on the whole buffer,
        // which works because each earlier item also ends on a multiple of 4.
        const auto text = [&](const std::string& value) {
            word(static_cast<uint32_t>(value.size()));
            bytes.insert(bytes.end(), value.begin(), value.end());
            while (bytes.size() % 4 != 0)
                bytes.push_back(0);
        };
        word(static_cast<uint32_t>(tags.size()));
        for (const std::string& tag : tags)
            text(tag);
        for (const std::string& layer : layers)
            text(layer);
        word(static_cast<uint32_t>(sorting.size()));
        for (const SortingLayerEntry& entry : sorting)
        {
            text(entry.name);
            word(entry.userID);
            word(entry.uniqueID);
        }
        return bytes;
    }
};

class TagManagerTest : public ::testing::Test
{
protected:
    // The test class is handed to the registry before RegisterAllClasses, and the manager is
    // created once the classes and the context's class IDs are in place. A test starts with a
    // manager that has read no stream.
    void SetUp() override
    {
        Thread::SetMainThreadID(Thread::GetCurrentThreadID());
        ObjectStaticInitialize();
        CreateEventManager();
        CreateCommonStringTable();
        CreateTagAndLayerRegistries();
        RegisterObjectsClasses();
        RegisterClassCallbacks(TestNamedAsset::kClassID, &TestNamedAsset::RegisterClass, nullptr, nullptr, nullptr);
        RegisterAllClasses();
        InitializeManagerContextClassIDs();
        m_Manager = static_cast<TagManager*>(CreateGameManagerFromCode(ClassID::TagManager));
        SetManagerInContext(ManagerContext::kTagManager, m_Manager);
    }

    void TearDown() override
    {
        // The IDs are collected first and the objects destroyed afterwards, so no object is
        // destroyed while ForEach walks the map. Objects go before the registries they may refer
        // to.
        std::vector<int32_t> remaining;
        GetInstanceIDMap()->ForEach([&](int32_t instanceID, Object*) { remaining.push_back(instanceID); });
        for (int32_t instanceID : remaining)
            DestroySingleObject(Object::FindByInstanceID(instanceID));
        RunClassCleanupHooks();
        DestroyTagAndLayerRegistries();
        DestroyCommonStringTable();
        DestroyEventManager();
        ObjectStaticCleanup();
    }

    TagManager* m_Manager = nullptr;
};

TEST_F(TagManagerTest, RegistriesAreEmptyUntilATagManagerIsRead)
{
    EXPECT_EQ(StringToTag("Untagged"), -1);
    EXPECT_EQ(StringToLayer("Default"), -1);
    EXPECT_EQ(LayerToString(0), "");
    TagManager::RegisterDefaultTagsAndLayers();
    EXPECT_EQ(StringToTag("Untagged"), 0);
    EXPECT_EQ(StringToTag("GameController"), 7);
    EXPECT_EQ(TagToString(4), "");
    EXPECT_EQ(StringToLayer("Ignore Raycast"), 2);
    EXPECT_EQ(m_Manager->GetSortingLayers(), (std::vector<SortingLayerEntry>{{"Default", 0, 0}}));
}

TEST_F(TagManagerTest, ReadRebuildsTheRegistriesAndWriteGivesTheSameBytes)
{
    TagManagerData data;
    data.tags = {"Enemy", ""};
    data.layers[8] = "Ground";
    data.layers[10] = "Water Surface";
    data.sorting = {{"Background", 5, 77}, {"Default", 0, 0}, {"Front", 9, 81}};
    const Bytes input = data.Stream();

    RegisterTag(20005, "Stale"); // replaced by the read
    ConsoleCapture capture;
    Read(*m_Manager, input);
    EXPECT_EQ(capture.WriteCount(), 0u) << capture.Text();

    // Project tags are numbered from 20000 by their position in the list, so the empty second name
    // is 20001. The built-in tags are not in the stream, yet they are registered along with it.
    EXPECT_EQ(StringToTag("Enemy"), 20000);
    EXPECT_EQ(TagToString(20001), "");
    EXPECT_EQ(StringToTag("Player"), 6);
    EXPECT_EQ(TagToString(5), "MainCamera");
    EXPECT_EQ(StringToTag("Stale"), -1);
    EXPECT_EQ(StringToTag("Nothing"), -1);
    EXPECT_EQ(StringToLayer("Ground"), 8);
    EXPECT_EQ(LayerToString(8), "Ground");
    EXPECT_EQ(LayerToString(10), "Water Surface");
    EXPECT_EQ(StringToLayer("Water"), 4);
    // The first project layer without a name.
    EXPECT_EQ(StringToLayer(""), 9);

    // Sorting indices count from the Default entry, here at position 1: ID 77 at position 0 gives
    // 0 - 1 = -1, and ID 81 at position 2 gives 1. An unknown ID gives 0, the same answer as
    // Default itself. The user ID lookup goes the other way, so index 1 is position 2 and returns
    // 9, while 2 and -2 fall outside the three entries and return 0.
    EXPECT_EQ(m_Manager->GetDefaultSortingLayerIndex(), 1);
    EXPECT_EQ(m_Manager->GetSortingLayerIndexFromUniqueID(77), -1);
    EXPECT_EQ(m_Manager->GetSortingLayerIndexFromUniqueID(81), 1);
    EXPECT_EQ(m_Manager->GetSortingLayerIndexFromUniqueID(0), 0);
    EXPECT_EQ(m_Manager->GetSortingLayerIndexFromUniqueID(12345), 0);
    EXPECT_EQ(m_Manager->GetSortingLayerUserIDFromIndex(-1), 5u);
    EXPECT_EQ(m_Manager->GetSortingLayerUserIDFromIndex(1), 9u);
    EXPECT_EQ(m_Manager->GetSortingLayerUserIDFromIndex(2), 0u);
    EXPECT_EQ(m_Manager->GetSortingLayerUserIDFromIndex(-2), 0u);

    // The input already ends its tags with an empty name and has a Default sorting layer, so
    // writing adds nothing. A second read that appended instead of replacing would give longer
    // lists.
    const Bytes written = Write(*m_Manager);
    EXPECT_EQ(written, input);
    Read(*m_Manager, written);
    EXPECT_EQ(Write(*m_Manager), input);
}

// A list that does not end in an empty name gains one. Empty names in the middle stay, because the
// position gives the number: dropping the one after "Enemy" would move "Boss" from 20002 to 20001.
TEST_F(TagManagerTest, TagListsAreWrittenBackWithOneTrailingEmptyName)
{
    struct Case
    {
        std::vector<std::string> read;
        std::vector<std::string> written;
        int duplicateMessages;
    };
    const Case cases[] = {
        {{}, {""}, 0},
        {{""}, {""}, 0},
        {{"Enemy"}, {"Enemy", ""}, 0},
        {{"Enemy", "", "Boss", ""}, {"Enemy", "", "Boss", ""}, 0},
        // A built-in name keeps its number; the project number gets the name too.
        {{"Player"}, {"Player", ""}, 1},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.read.size() == 0 ? std::string("empty") : test.read[0]);
        TagManagerData data;
        data.tags = test.read;
        ConsoleCapture capture;
        Read(*m_Manager, data.Stream());
        EXPECT_EQ(capture.Count("Default GameObject Tag: Player already registered"), test.duplicateMessages);
        data.tags = test.written;
        // The sorting list was read empty, and the manager writes a Default entry for it.
        data.sorting = {{"Default", 0, 0}};
        EXPECT_EQ(Write(*m_Manager), data.Stream());
    }
    EXPECT_EQ(StringToTag("Player"), 6);
    EXPECT_EQ(TagToString(20000), "Player");
}

// Layers 0 to 7 ignore the names in the stream, which count from layer 8 on. Two project layers
// may share a name: 8 and 12 both report "Ground", but the name leads to 8, which came first.
TEST_F(TagManagerTest, OnlyProjectLayersAreNamedFromTheFile)
{
    TagManagerData data;
    data.layers[3] = "Hidden";
    data.layers[0] = "Renamed";
    data.layers[8] = "Ground";
    data.layers[12] = "Ground";
    ConsoleCapture capture;
    Read(*m_Manager, data.Stream());
    EXPECT_EQ(StringToLayer("Hidden"), -1);
    EXPECT_EQ(LayerToString(3), "");
    EXPECT_EQ(LayerToString(0), "Default");
    EXPECT_EQ(StringToLayer("Ground"), 8);
    EXPECT_EQ(LayerToString(12), "Ground");
    EXPECT_EQ(capture.Count("Default GameObject BitMask: Ground already registered"), 1);
    EXPECT_EQ(capture.WriteCount(), 1u) << capture.Text();
}

// Name to number and number to name are separate lookups, and either keeps its first entry. "Hero"
// is a new name, so it resolves to 6, but number 6 already has a name and stays "Player".
TEST_F(TagManagerTest, RepeatedRegistrationsKeepTheFirstAndSayWhy)
{
    TagManager::RegisterDefaultTagsAndLayers();
    ConsoleCapture capture;
    RegisterTag(6, "Hero");
    RegisterLayer(4, "Lava");
    RegisterTag(20000, "");
    RegisterTag(20001, ""); // a repeated empty name is not reported
    EXPECT_EQ(capture.Count("Default GameObject Tag for name: Hero already registered"), 1);
    EXPECT_EQ(capture.Count("Default GameObject BitMask for name: Lava already registered"), 1);
    EXPECT_EQ(capture.WriteCount(), 2u) << capture.Text();
    EXPECT_EQ(TagToString(6), "Player");
    EXPECT_EQ(StringToTag("Hero"), 6);
    EXPECT_EQ(LayerToString(4), "Water");
    EXPECT_EQ(StringToLayer("Lava"), 4);
    EXPECT_EQ(StringToTag(""), 20000);
}

// Valid layer numbers are 0 to 31. An unnamed layer within that range also gives an empty string,
// but without a message.
TEST_F(TagManagerTest, LayerLookupsOutOfRangeAreErrors)
{
    TagManager::RegisterDefaultTagsAndLayers();
    for (int32_t layer : {32, -1, 1000})
    {
        ConsoleCapture capture;
        EXPECT_EQ(LayerToString(layer), "");
        EXPECT_EQ(capture.Count("Layer index out of bounds"), 1) << layer;
    }
    ConsoleCapture capture;
    EXPECT_EQ(LayerToString(3), "");
    EXPECT_EQ(LayerToString(31), "");
    EXPECT_EQ(capture.WriteCount(), 0u);
}

// The added Default entry goes to the front and shifts the others, so "Front" moves from position
// 1 to 2. With Default at 0, its index is 2 as well.
TEST_F(TagManagerTest, SortingLayersWithoutADefaultGetOneFirst)
{
    TagManagerData data;
    data.sorting = {{"Back", 3, 50}, {"Front", 4, 51}};
    Read(*m_Manager, data.Stream());
    EXPECT_EQ(m_Manager->GetSortingLayers(),
              (std::vector<SortingLayerEntry>{{"Default", 0, 0}, {"Back", 3, 50}, {"Front", 4, 51}}));
    EXPECT_EQ(m_Manager->GetDefaultSortingLayerIndex(), 0);
    EXPECT_EQ(m_Manager->GetSortingLayerIndexFromUniqueID(51), 2);
}

TEST_F(TagManagerTest, TypeTreeNamesEveryLayerAndMarksTheTagList)
{
    TypeTree tree;
    TypeTreeTransfer transfer(tree, kTransferNoFlags);
    transfer.BeginTransfer("Base", "TagManager", m_Manager, kMetaNone);
    m_Manager->VirtualTransfer(transfer);
    transfer.EndTransfer();

    // One tag list, 32 layer names and one sorting layer list make 34 children.
    ASSERT_EQ(tree.m_Children.size(), 34u);
    const TypeTree* tags = FindInTypeTreeByPath(tree, "tags");
    ASSERT_NE(tags, nullptr);
    EXPECT_EQ(tags->m_Type, "vector");
    EXPECT_EQ(tags->m_MetaFlag & 0x800u, 0x800u);
    const TypeTree* tagName = FindInTypeTreeByPath(tree, "tags.Array.data");
    ASSERT_NE(tagName, nullptr);
    EXPECT_EQ(tagName->m_Type, "string");
    const TypeTree* builtin = FindInTypeTreeByPath(tree, "Builtin Layer 7");
    ASSERT_NE(builtin, nullptr);
    EXPECT_EQ(builtin->m_MetaFlag & 0x10u, 0x10u);
    const TypeTree* user = FindInTypeTreeByPath(tree, "User Layer 31");
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->m_MetaFlag & 0x10u, 0u);
    // The field names change from Builtin to User at layer 8.
    EXPECT_EQ(FindInTypeTreeByPath(tree, "User Layer 7"), nullptr);
    const TypeTree* entry = FindInTypeTreeByPath(tree, "m_SortingLayers.Array.data");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->m_Type, "SortingLayerEntry");
    const TypeTree* uniqueID = FindInTypeTreeByPath(tree, "m_SortingLayers.Array.data.uniqueID");
    ASSERT_NE(uniqueID, nullptr);
    EXPECT_EQ(uniqueID->m_Type, "unsigned int");
}

TEST_F(TagManagerTest, NamedObjectsShareCommonNamesAndRoundTripTheirName)
{
    Object* object = Object::Produce(TestNamedAsset::kClassID, 0, kMemBaseObject, kRegisterNow);
    ASSERT_NE(object, nullptr);
    TestNamedAsset& asset = *static_cast<TestNamedAsset*>(object);
    EXPECT_STREQ(asset.GetName(), "");
    EXPECT_EQ(Object::Produce(ClassID::NamedObject, 0, kMemBaseObject, kRegisterNow), nullptr);

    asset.SetName("TextMesh");
    // "TextMesh" is a common string, so the name refers to the shared copy; "Crate" is not one and
    // gets its own heap string.
    EXPECT_FALSE(asset.GetNameString().IsHeapString());
    asset.SetName("Crate");
    ASSERT_TRUE(asset.GetNameString().IsHeapString());
    const char* stored = asset.GetName();
    asset.SetName("Crate"); // the same name: nothing is allocated
    EXPECT_EQ(asset.GetName(), stored);
    asset.SetName(nullptr);
    EXPECT_STREQ(asset.GetName(), "");

    asset.SetName("Barrel 02");
    const Bytes bytes = Write(asset);
    // The length 9, low byte first, then nine characters and three zero bytes, 16 bytes in all.
    EXPECT_EQ(bytes, (Bytes{9, 0, 0, 0, 'B', 'a', 'r', 'r', 'e', 'l', ' ', '0', '2', 0, 0, 0}));
    // Leaves the heap string behind, so the heap label checked below must come from the read.
    asset.SetName("TextMesh");
    Read(asset, bytes);
    EXPECT_STREQ(asset.GetName(), "Barrel 02");
    EXPECT_EQ(asset.GetNameString().GetHeapLabel(), kMemBaseObject);
}
} // namespace
