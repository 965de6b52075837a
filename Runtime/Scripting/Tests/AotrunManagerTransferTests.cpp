// The scripting manager's serialized form: built by the data builder, read
// back by the persistent manager, loaded, and written again unchanged.
#include "Runtime/Scripting/AotrunManager.h"

#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/Tests/ScriptingTestClasses.h"
#include "Runtime/Scripting/Tests/ScriptingTestEnvironment.h"

#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataBuilderJson.h"

#include "Runtime/Serialization/GenerateTypeTree.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "Runtime/Serialization/Tests/TestDataFolder.h"
#include "Runtime/Transfer/GenerateIDFunctor.h"
#include "Runtime/Transfer/PPtrRemapTransfer.h"
#include "Runtime/Transfer/TypeTree.h"

#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Core/Tests/FileTestFolder.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/PPtr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace ScriptingTest;

namespace
{
// Two script assets in the shared assets, the manager in the global-managers
// file referring to them, odd string lengths to exercise the alignment.
const char kDescription[] = R"({ "files": [
    { "name": "sharedassets0.assets", "objects": [
        { "id": 7, "class": "ScriptAsset", "fields": { "m_ClassName": "Player" } },
        { "id": 3, "class": "ScriptAsset", "fields": { "m_ClassName": "Helper" } } ] },
    { "name": "mainData", "objects": [
        { "id": 1, "class": "AotrunManager", "fields": {
            "m_Scripts": [ { "file": "sharedassets0.assets", "id": 7 },
                           { "file": "sharedassets0.assets", "id": 3 } ],
            "m_AssemblyNames": [ "KeltoEngine.dll", "", "Assembly-CSharp.dll", "Boo.Lang.dll" ] } } ] } ] })";

// googletest builds a new fixture for each test, so every test gets its own data folder and none
// sees the files of another.
class AotrunManagerFileTest : public ::testing::Test
{
protected:
    TestDataFolder m_Data;
};
} // namespace

// Goes the full circle: description to files, files to a live manager, manager back to bytes. The
// checks in between show that the loaded state is right, so equal bytes at the end cannot come
// from two equally wrong passes.
TEST_F(AotrunManagerFileTest, RoundTripsThroughTheDataBuilderAndThePersistentManager)
{
    // Lives outside the inner block because the last check compares against it; the first builder
    // is gone by then.
    std::vector<uint8_t> written;
    {
        DataBuilder builder;
        std::string error;
        ASSERT_TRUE(LoadJsonDescription(kDescription, builder, error)) << error;
        ASSERT_TRUE(builder.BuildFile(kMainDataFileName, written));
        ASSERT_TRUE(builder.WriteFiles(m_Data.Path())) << builder.GetError();
    }

    // Reading wakes the manager: it opens the assemblies it names.
    AotrunManager* manager = nullptr;
    {
        // Captures what is logged while the manager loads, and only that: the block ends before
        // the checks, so later output is not hidden.
        ConsoleCapture missingTestClasses;
        manager = m_Data.Load<AotrunManager>(kMainDataFileName, 1);
    }
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetClassID(), 116);
    EXPECT_TRUE(manager->IsPersistent());
    EXPECT_EQ(manager->GetAssemblyNames(),
              (std::vector<std::string>{"KeltoEngine.dll", "", "Assembly-CSharp.dll", "Boo.Lang.dll"}));
    // Compared as sets of instance IDs, so the order in the description (7, then 3) plays no part.
    EXPECT_EQ(manager->GetScripts(),
              (std::set<int32_t>{m_Data.InstanceIDOf("sharedassets0.assets", 7),
                                 m_Data.InstanceIDOf("sharedassets0.assets", 3)}));
    // Four names must give four entries. A name without an image keeps its place as null, so an
    // index into the names is also an index into the images. Asserted first because the checks
    // below use those indices.
    ASSERT_EQ(manager->GetScriptingImages().size(), 4u);
    EXPECT_STREQ(GetScriptingImageName(manager->GetScriptingImage(0)), "KeltoEngine");
    // The empty name in second place.
    EXPECT_EQ(manager->GetScriptingImage(1), nullptr);
    EXPECT_EQ(manager->GetScriptingImage(3), nullptr); // not known to the runtime
    // The lookup below goes through the manager context, so the loaded manager has to be put there
    // first.
    SetManagerInContext(ManagerContext::kAotrunManager, manager);
    EXPECT_EQ(GetScriptingManager(), manager);
    EXPECT_EQ(GetScriptingManager()->ClassIDToScriptingClass(ClassID::Transform), EngineTransform::GetClass());

    // Written again from what was read: the same bytes.
    m_Data.DestroyLater(m_Data.InstanceIDOf("sharedassets0.assets", 7));
    m_Data.DestroyLater(m_Data.InstanceIDOf("sharedassets0.assets", 3));
    DataBuilder again;
    // Files are added in the same order as in the description, shared assets first, to give the
    // second build the same layout as the first.
    ASSERT_TRUE(again.AddFile("sharedassets0.assets"));
    ASSERT_TRUE(again.AddFile(kMainDataFileName));
    // The pointer loads the script asset from the folder by its instance ID. Asking for ID 7 again
    // matters: the manager's bytes contain the IDs of the scripts it refers to, so a new number
    // would break the comparison.
    ASSERT_EQ(
        again.AddObject("sharedassets0.assets", *PPtr<Object>(m_Data.InstanceIDOf("sharedassets0.assets", 7)), 7),
        7);
    ASSERT_EQ(
        again.AddObject("sharedassets0.assets", *PPtr<Object>(m_Data.InstanceIDOf("sharedassets0.assets", 3)), 3),
        3);
    // Added last, when both scripts already have their place in a file and the manager's
    // references to them can be written.
    ASSERT_EQ(again.AddObject(kMainDataFileName, *manager, 1), 1);
    std::vector<uint8_t> rewritten;
    ASSERT_TRUE(again.BuildFile(kMainDataFileName, rewritten));
    // Compares the entire file, so a change in any field, in padding or in order shows up here
    // even without a check of its own.
    EXPECT_EQ(rewritten, written);
}

// Walks the generated tree from the root down. Sizes are asserted and not merely expected, because
// front() and back() on an empty list are undefined.
TEST_F(AotrunManagerFileTest, TypeTreeDescribesTheSerializedForm)
{
    TestScriptingManager manager(false);
    TypeTree tree;
    GenerateTypeTree(*manager.Get(), tree, 0);
    EXPECT_EQ(tree.m_Name, "Base");
    EXPECT_EQ(tree.m_Type, "AotrunManager");
    EXPECT_EQ(tree.m_Version, 2);
    ASSERT_EQ(tree.m_Children.size(), 2u);

    const TypeTree& scripts = tree.m_Children.front();
    EXPECT_EQ(scripts.m_Name, "m_Scripts");
    EXPECT_EQ(scripts.m_Type, "set");
    ASSERT_EQ(scripts.m_Children.size(), 1u);
    const TypeTree& array = scripts.m_Children.front();
    EXPECT_EQ(array.m_Type, "Array");
    ASSERT_EQ(array.m_Children.size(), 2u);
    // The element type is the last child of the array node, hence back() here and in the check of
    // the names at the end.
    const TypeTree& element = array.m_Children.back();
    EXPECT_EQ(element.m_Name, "data");
    EXPECT_EQ(element.m_Type, "PPtr<ScriptAsset>");
    ASSERT_EQ(element.m_Children.size(), 2u);
    for (const TypeTree& part : element.m_Children)
    {
        EXPECT_EQ(part.m_Type, "int");
        // Two ints of 4 bytes each make a reference 8 bytes long, the same form the stream test
        // below expects.
        EXPECT_EQ(part.m_ByteSize, 4);
    }
    EXPECT_EQ(element.m_Children.front().m_Name, "m_FileID");
    EXPECT_EQ(element.m_Children.back().m_Name, "m_PathID");

    const TypeTree& names = tree.m_Children.back();
    EXPECT_EQ(names.m_Name, "m_AssemblyNames");
    EXPECT_EQ(names.m_Type, "vector");
    ASSERT_EQ(names.m_Children.size(), 1u);
    // The vector repeats the nesting of the set: the container holds one array node, whose last
    // child describes the element.
    EXPECT_EQ(names.m_Children.front().m_Children.back().m_Type, "string");
}

TEST_F(AotrunManagerFileTest, StreamHoldsCountsReferencesAndPaddedNames)
{
    // Written in memory (the builder's references in file form): the script
    // set as count and (file ID, path ID) pairs, then the names padded to 4.
    ScriptAsset* script = KELTO_NEW(ScriptAsset, kMemTextAsset)(kMemTextAsset, kRegisterNow);
    // The manager stores its scripts as instance IDs, so the script needs one before it can be
    // inserted below.
    Object::AssignRuntimeInstanceID(script);
    TestScriptingManager manager(false);
    manager->GetScripts().insert(script->GetInstanceID());
    manager->GetAssemblyNames() = {"abcde"};
    DataBuilder builder;
    ASSERT_TRUE(builder.AddFile("sharedassets0.assets"));
    ASSERT_TRUE(builder.AddFile(kMainDataFileName));
    // The path ID 5 chosen here is the one that must turn up in the expected bytes.
    ASSERT_EQ(builder.AddObject("sharedassets0.assets", *script, 5), 5);
    ASSERT_EQ(builder.AddObject(kMainDataFileName, *manager.Get(), 1), 1);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(builder.BuildFile(kMainDataFileName, bytes));
    // Each number takes 4 bytes, lowest byte first. The second row is one name of length 5, its 5
    // letters and 3 zero bytes that bring the text to 8; the stored length stays 5 because padding
    // is not counted. Both rows together make 28 bytes.
    const uint8_t expected[] = {1, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, // one script: file 1, path 5
                                1, 0, 0, 0, 5, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 0, 0, 0};
    const std::vector<uint8_t> tail(std::begin(expected), std::end(expected));
    ASSERT_GE(bytes.size(), tail.size());
    // Looks for the sequence anywhere in the file, so the test does not depend on the size of the
    // header or on what follows the object.
    EXPECT_TRUE(std::search(bytes.begin(), bytes.end(), tail.begin(), tail.end()) != bytes.end());
    DestroySingleObject(script);
}

namespace
{
// Maps every reference to 1000 minus it, which reverses their order.
class MirrorFunctor : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t) override
    {
        // Records IDs in the order of the visits and over all passes, so the test has to look at
        // it before it starts a second one.
        seen.push_back(instanceID);
        return 1000 - instanceID;
    }
    std::vector<int32_t> seen;
};
} // namespace

TEST(AotrunManagerRemap, ScriptReferencesAreRemappedAndKeptOrdered)
{
    TestScriptingManager manager(false);
    manager->GetScripts() = {10, 20, 30};
    MirrorFunctor functor;
    {
        // With false as second argument the functor is called for each reference but its answers
        // are not stored; the two checks after the block confirm both halves.
        PPtrRemapTransfer visitOnly(0, false, &functor);
        manager->VirtualTransfer(visitOnly);
    }
    // Ascending because the references sit in a std::set, which is walked in order.
    EXPECT_EQ(functor.seen, (std::vector<int32_t>{10, 20, 30}));
    EXPECT_EQ(manager->GetScripts(), (std::set<int32_t>{10, 20, 30}));

    PPtrRemapTransfer remap(0, true, &functor);
    manager->VirtualTransfer(remap);
    // 10 becomes 990, 20 becomes 980 and 30 becomes 970, so the smallest ID turns into the
    // largest. Elements of a std::set cannot be changed in place without breaking its order; the
    // new IDs have to be inserted afresh, and this result shows that they were.
    EXPECT_EQ(manager->GetScripts(), (std::set<int32_t>{970, 980, 990}));
}
