// The platform number, the object lookup that loads, and script property IDs.
#include "Runtime/Managers/RuntimeUtilities.h"
#include "Runtime/Player/ScriptPropertyNames.h"
#include "Runtime/Player/Tests/PlayerTestFixture.h"

#include "Tools/DataBuilder/DataBuilder.h"

#include "Runtime/Serialization/PersistentManager.h"

#include "Runtime/Scripting/ICallString.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

#include "Runtime/Objects/PersistentObjectLoader.h"

#include "Runtime/Core/Shaders/FastPropertyName.h"

#include <gtest/gtest.h>

namespace
{
// Counts what reaches the loader, then forwards to the persistent manager.
class CountingLoader : public PersistentObjectLoader
{
public:
    // Only this entry point is counted. The any-thread variant forwards without counting, so a
    // lookup that used it would leave the counter unchanged.
    Object* LoadObject(int32_t instanceID) override
    {
        ++loads;
        return GetPersistentManager()->LoadObject(instanceID);
    }
    Object* LoadObjectAnyThread(int32_t instanceID) override { return GetPersistentManager()->LoadObjectAnyThread(instanceID); }
    bool IsObjectAvailable(int32_t instanceID) override { return GetPersistentManager()->IsObjectAvailable(instanceID); }
    void ForgetObject(int32_t instanceID, bool removeFromFile) override
    {
        GetPersistentManager()->ForgetObject(instanceID, removeFromFile);
    }
    void InstanceIDToFileAndPathID(int32_t instanceID, int32_t& fileID, int32_t& pathID) override
    {
        GetPersistentManager()->InstanceIDToFileAndPathID(instanceID, fileID, pathID);
    }
    int32_t FileAndPathIDToInstanceID(int32_t fileID, int32_t pathID) override
    {
        return GetPersistentManager()->FileAndPathIDToInstanceID(fileID, pathID);
    }
    int loads = 0;
};

class RuntimeUtilities : public PlayerTest
{
};
} // namespace

TEST(RuntimePlatform, IsTheIPhonePlayer) { EXPECT_EQ(GetRuntimePlatform(), 8); }

TEST_F(RuntimeUtilities, FindOrLoadObjectByInstanceIDLoadsOnlyWhatIsNotInMemory)
{
    DataBuilder builder;
    ASSERT_TRUE(builder.AddFile("sharedassets0.assets"));
    TestMaterial* stored = Create<TestMaterial>("Stored");
    ASSERT_EQ(builder.AddObject("sharedassets0.assets", *stored, 1), 1);
    ASSERT_TRUE(builder.WriteFiles(m_Folder.Path())) << builder.GetError();
    // The original goes away once it is written, so that "Stored" exists only in the file and the
    // later lookup really has to load it.
    DestroySingleObject(stored);

    CountingLoader loader;
    // The installed loader is a local variable. It has to be replaced again before the test
    // returns, or the global pointer would refer to a dead object.
    SetPersistentObjectLoader(&loader);
    EXPECT_EQ(FindOrLoadObjectByInstanceID(0), nullptr);
    EXPECT_EQ(loader.loads, 0); // 0 never reaches the loader

    TestMaterial* runtime = Create<TestMaterial>("Runtime");
    // An object created at run time is found in memory, and the counter stays at 0 because the
    // loader is asked only after that search fails.
    EXPECT_EQ(FindOrLoadObjectByInstanceID(runtime->GetInstanceID()), runtime);
    EXPECT_EQ(loader.loads, 0);

    const int32_t storedID = GetPersistentManager()->GetInstanceIDFromPathAndFileID("sharedassets0.assets", 1);
    Object* loaded = FindOrLoadObjectByInstanceID(storedID);
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(loaded->GetName(), "Stored");
    EXPECT_EQ(loader.loads, 1);
    EXPECT_EQ(FindOrLoadObjectByInstanceID(storedID), loaded); // in memory now
    EXPECT_EQ(loader.loads, 1);
    // An ID that no file knows gives null rather than an error, so callers have to check the
    // result.
    EXPECT_EQ(FindOrLoadObjectByInstanceID(storedID + 1000), nullptr); // no file holds it
    // Restoring the persistent manager ends the use of the local loader while it still exists.
    SetPersistentObjectLoader(GetPersistentManager());
}

TEST_F(RuntimeUtilities, PropertyIDFromScriptStringRegistersTheName)
{
    // A null script string gives -1 and not the ID of an empty name.
    EXPECT_EQ(PropertyIDFromScriptString(ICallStringArg(nullptr)), -1);
    // The last letter takes two bytes in UTF-8. The ID can equal that of the literal below only if
    // the script string is converted to exactly those bytes.
    const int32_t id = PropertyIDFromScriptString(ICallStringArg(CreateScriptingString("_RimColor\xC3\xA9")));
    EXPECT_NE(id, -1);
    EXPECT_EQ(id, FastPropertyName("_RimColor\xC3\xA9").index);
    // A new string object with the same text gives the same ID, so the ID depends on the
    // characters and not on the object.
    EXPECT_EQ(PropertyIDFromScriptString(ICallStringArg(CreateScriptingString("_RimColor\xC3\xA9"))), id);
    EXPECT_NE(PropertyIDFromScriptString(ICallStringArg(CreateScriptingString("_Other"))), id);
}
