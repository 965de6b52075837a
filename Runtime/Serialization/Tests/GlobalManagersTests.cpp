/*
 * Writes a "mainData" file from a JSON description and runs the player's two start steps on it:
 * the preload of the few managers needed before graphics, then the load of the rest. Both steps
 * return an empty string on success and an error text otherwise. The tests follow the manager
 * slots through good, incomplete and duplicated files, and on to a level load that assigns slots
 * again. Instance IDs show where an object came from: positive when read from a file, negative
 * when created from code.
 */
#include "Runtime/Serialization/GlobalManagers.h"

#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataBuilderJson.h"

#include "Runtime/Serialization/BuildSettings.h"
#include "Runtime/Serialization/LoadAwakeQueue.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "Runtime/Serialization/SerializationClassList.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ConstantString.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/EventManager.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectsStartup.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Objects/TagsAndLayers.h"
#include "Runtime/Objects/Tests/FakeManagers.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Core/Tests/FileTestFolder.h"
#include "Runtime/Core/Threads/Thread.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// One object of a "mainData" description: class name and its JSON fields.
struct StoredManager
{
    const char* className;
    // Null leaves the "fields" part out of the description, and the object keeps its defaults.
    const char* fields = nullptr;
};

// The order decides the local IDs, from 1 for PlayerSettings to 8 for QualitySettings. TagManager
// and BuildSettings carry values that the tests look up later; the others only have to exist.
const std::vector<StoredManager> kCompleteMainData = {
    {"PlayerSettings"},
    {"InputManager"},
    {"TagManager", R"({ "tags": ["Enemy", ""], "User Layer 8": "Ground" })"},
    {"GraphicsSettings"},
    {"TimeManager"},
    {"DelayedCallManager"},
    {"BuildSettings", R"({ "levels": ["Assets/Menu.scene", "Assets/Battle/Stage1.scene"], "m_Version": "3.8.2p3" })"},
    {"QualitySettings"},
};

// Returns a copy without the named class. Calls can be nested to leave out several.
std::vector<StoredManager> Without(const char* className, const std::vector<StoredManager>& from = kCompleteMainData)
{
    std::vector<StoredManager> managers;
    for (const StoredManager& manager : from)
    {
        // Made into a string so that the text is compared and not the two pointers.
        if (std::string(manager.className) != className)
            managers.push_back(manager);
    }
    return managers;
}

// Sets up the object system from nothing for each test and takes it down again, so that no slot,
// tag or instance ID carries over from one test to the next.
class GlobalManagersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Thread::SetMainThreadID(Thread::GetCurrentThreadID());
        ObjectStaticInitialize();
        CreateEventManager();
        CreateCommonStringTable();
        CreateTagAndLayerRegistries();
        RegisterObjectsClasses();
        // The class groups are announced first, then RegisterAllClasses registers them together,
        // and only then are the class IDs for the manager slots filled in. A class added after
        // that would be missing from the slots.
        RegisterSerializationClasses();
        RegisterFakeManagerClasses();
        RegisterAllClasses();
        InitializeManagerContextClassIDs();
        SetBasePath(m_Folder.Path());
        CreatePathNamePersistentManager();
    }

    void TearDown() override
    {
        // The IDs are collected first and the objects destroyed afterwards, because destroying an
        // object changes the map that ForEach is walking through.
        std::vector<int32_t> remaining;
        GetInstanceIDMap()->ForEach([&](int32_t instanceID, Object*) { remaining.push_back(instanceID); });
        for (int32_t instanceID : remaining)
            DestroySingleObject(Object::FindByInstanceID(instanceID));
        // With its objects gone, each slot must be empty: a manager has to leave its slot when it
        // is destroyed, or the context would keep a dangling pointer.
        for (int32_t slot = 0; slot < ManagerContext::kManagerCount; ++slot)
            EXPECT_FALSE(HasManagerInContext(slot));
        // From here on the steps of SetUp are undone in reverse order, apart from the base path,
        // which is cleared last.
        DeletePersistentManager();
        RunClassCleanupHooks();
        DestroyTagAndLayerRegistries();
        DestroyCommonStringTable();
        DestroyEventManager();
        ObjectStaticCleanup();
        ClearBasePath();
    }

    // Writes "mainData" with the managers under local IDs 1, 2, ... in order.
    void WriteMainData(const std::vector<StoredManager>& managers)
    {
        std::string objects;
        for (size_t i = 0; i < managers.size(); ++i)
        {
            // Local IDs start at 1, so the second entry of the full list becomes: , { "id": 2,
            // "class": "InputManager" }.
            objects += (i ? ", " : "") + std::string("{ \"id\": ") + std::to_string(i + 1) + ", \"class\": \"" +
                       managers[i].className + "\"";
            if (managers[i].fields)
                objects += std::string(", \"fields\": ") + managers[i].fields;
            objects += " }";
        }
        const std::string description =
            R"({ "files": [ { "name": "mainData", "objects": [ )" + objects + " ] } ] }";
        DataBuilder builder;
        std::string error;
        // A failed ASSERT leaves only this function, not the test that called it; the test then
        // goes on and fails at its own checks.
        ASSERT_TRUE(LoadJsonDescription(description, builder, error)) << error;
        ASSERT_TRUE(builder.WriteFiles(m_Folder.Path())) << builder.GetError();
        // The builder read the tag manager it wrote: start from empty registries.
        ClearTagsAndLayers();
    }

    FileTestFolder m_Folder;
};

TEST_F(GlobalManagersTest, PreloadThenLoadFillsEveryGlobalSlotFromMainData)
{
    WriteMainData(kCompleteMainData);
    // Stays active over both steps, so the count checked after the load also covers the preload.
    ConsoleCapture capture;
    ASSERT_EQ(PlayerPreloadGlobalManagers(kGlobalManagersFileName), "");
    for (int32_t slot : kPreloadManagerSlots)
    {
        ASSERT_TRUE(HasManagerInContext(slot)) << slot;
        // Compares with the class the context expects in this slot, which would show managers that
        // ended up in each other's slots.
        EXPECT_EQ(GetManagerFromContext(slot)->GetClassID(), GetManagerContext().classIDs[slot]);
        EXPECT_TRUE(GetManagerFromContext(slot)->IsPersistent());
    }
    // Only the five are read before graphics.
    EXPECT_FALSE(HasManagerInContext(ManagerContext::kTagManager));
    EXPECT_FALSE(HasManagerInContext(ManagerContext::kTimeManager));
    BuildSettings* settings = GetBuildSettingsPtr();
    ASSERT_NE(settings, nullptr);
    // The first level lives in mainData itself, so the numbering is shifted by one: level 1 is in
    // level0.
    EXPECT_EQ(settings->GetLevelFiles(), (std::vector<std::string>{"mainData", "level0"}));
    // The lookup ignores the folder, the extension and the case of "Assets/Battle/Stage1.scene".
    EXPECT_EQ(settings->GetLevelIndex("STAGE1"), 1);
    // Kept to show below that the second step does not replace a manager that the preload already
    // brought in.
    Object* inputManager = GetManagerPtrFromContext(ManagerContext::kInputManager);

    ASSERT_EQ(PlayerLoadGlobalManagers(kGlobalManagersFileName), "");
    EXPECT_EQ(capture.WriteCount(), 0u) << capture.Text();
    EXPECT_EQ(GetManagerPtrFromContext(ManagerContext::kInputManager), inputManager);
    EXPECT_EQ(GetBuildSettingsPtr(), settings);
    TagManager* tags = GetTagManagerPtr();
    ASSERT_NE(tags, nullptr);
    EXPECT_TRUE(tags->IsPersistent());
    // The first tag of the project's own gets 20000, while built-in tags such as MainCamera keep
    // their small numbers.
    EXPECT_EQ(StringToTag("Enemy"), 20000);
    EXPECT_EQ(StringToTag("MainCamera"), 5);
    EXPECT_EQ(StringToLayer("Ground"), 8);
    ASSERT_TRUE(HasManagerInContext(ManagerContext::kTimeManager));
    // A positive ID shows that the manager was read from the file and not created from code.
    EXPECT_GT(GetManagerFromContext(ManagerContext::kTimeManager)->GetInstanceID(), 0);
    ASSERT_NE(GetDelayedCallManager(), nullptr);
    EXPECT_TRUE(GetDelayedCallManager()->IsPersistent());
    // Classes this build does not have stay empty, silently.
    EXPECT_FALSE(HasManagerInContext(ManagerContext::kAudioManager));
    EXPECT_FALSE(HasManagerInContext(ManagerContext::kNetworkManager));

    // The floor is raised: persistent IDs from 10002, runtime IDs below -10000.
    EXPECT_EQ(GetPersistentManager()->GetInstanceIDFromPathAndFileID("sharedassets0.assets", 1), 10002);
    // RenderSettings is not in the file, so this object takes its ID from the runtime range, on
    // the negative side of the raised floor.
    GameManager* fromCode = CreateGameManagerFromCode(ClassID::RenderSettings);
    ASSERT_NE(fromCode, nullptr);
    EXPECT_LE(fromCode->GetInstanceID(), -10002);
}

TEST_F(GlobalManagersTest, PreloadNamesTheFirstMissingManagerBySlotAndPosition)
{
    struct Case
    {
        const char* missing;
        const char* error;
    };
    // The number after # is the slot, and i is the place in the preload order. The two drift apart
    // after the first two managers: slot 10 is read third, at i=2, and slot 11 at i=4.
    const Case cases[] = {
        {"PlayerSettings", "Could..... not preload global game manager #0   i=0"},
        {"InputManager", "Could..... not preload global game manager #1   i=1"},
        {"BuildSettings", "Could..... not preload global game manager #10   i=2"},
        {"QualitySettings", "Could..... not preload global game manager #11   i=4"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.missing);
        WriteMainData(Without(test.missing));
        // Each case gets its file read afresh.
        GetPersistentManager()->UnloadStream(kGlobalManagersFileName);
        EXPECT_EQ(PlayerPreloadGlobalManagers(kGlobalManagersFileName), test.error);
    }
}

TEST_F(GlobalManagersTest, PreloadWithoutAFileFailsAtTheFirstManager)
{
    // No mainData was written in this test, so an expected but absent file and an unknown name
    // give the same error as a file without PlayerSettings.
    EXPECT_EQ(PlayerPreloadGlobalManagers(kGlobalManagersFileName),
              "Could..... not preload global game manager #0   i=0");
    EXPECT_EQ(PlayerPreloadGlobalManagers("no such file"), "Could..... not preload global game manager #0   i=0");
}

TEST_F(GlobalManagersTest, MissingManagersAreCreatedFromCodeAndAnnounced)
{
    // Neither of the two left out belongs to the preload, so the first step still succeeds and the
    // gap shows up in the second.
    WriteMainData(Without("DelayedCallManager", Without("TimeManager")));
    ASSERT_EQ(PlayerPreloadGlobalManagers(kGlobalManagersFileName), "");
    ConsoleCapture capture;
    ASSERT_EQ(PlayerLoadGlobalManagers(kGlobalManagersFileName), "");
    // The whole text is compared, so a message about any further manager would fail the test as
    // well.
    EXPECT_EQ(capture.Text(),
              "Loading manager failed, creating from code 5\nLoading manager failed, creating from code 98\n");
    DelayedCallManager* delayedCalls = GetDelayedCallManager();
    ASSERT_NE(delayedCalls, nullptr);
    EXPECT_FALSE(delayedCalls->IsPersistent());
    EXPECT_EQ(delayedCalls->GetCallCount(), 0u);
    GameManager* time = GetManagerFromContext(ManagerContext::kTimeManager);
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->GetClassID(), ClassID::TimeManager);
    EXPECT_STREQ(time->GetName(), "TimeManager");
    EXPECT_FALSE(time->IsPersistent());
    // Created before the floor was raised.
    EXPECT_LT(time->GetInstanceID(), 0);
    EXPECT_GT(time->GetInstanceID(), -10000);
}

TEST_F(GlobalManagersTest, DuplicatedManagerStopsTheLoadWithTheVerificationReport)
{
    std::vector<StoredManager> managers = kCompleteMainData;
    // Becomes the ninth object, of the same class as the object with local ID 2.
    managers.push_back({"InputManager"});
    WriteMainData(managers);
    // The preload does not notice the second InputManager; the check for duplicates belongs to the
    // load.
    ASSERT_EQ(PlayerPreloadGlobalManagers(kGlobalManagersFileName), "");
    EXPECT_EQ(PlayerLoadGlobalManagers(kGlobalManagersFileName),
              "PlayerLoadGlobalManagers:  Too many instances of InputManager\n");
    EXPECT_FALSE(HasManagerInContext(ManagerContext::kInputManager));
    // The floor is raised only after a good load.
    EXPECT_LT(GetPersistentManager()->GetInstanceIDFromPathAndFileID("sharedassets0.assets", 1), 10000);
}

TEST_F(GlobalManagersTest, LevelLoadWakesTheQueuedManagersAndReassignsTheSlots)
{
    WriteMainData(kCompleteMainData);
    ASSERT_EQ(PlayerPreloadGlobalManagers(kGlobalManagersFileName), "");
    ASSERT_EQ(PlayerLoadGlobalManagers(kGlobalManagersFileName), "");
    // Remembered to show that a level load leaves alone the slots of managers that belong to the
    // whole game.
    Object* tags = GetManagerPtrFromContext(ManagerContext::kTagManager);

    // A level brought two render settings and no halo manager.
    auto* first = static_cast<FakeRenderSettings*>(CreateGameManagerFromCode(ClassID::RenderSettings));
    auto* second = static_cast<FakeRenderSettings*>(CreateGameManagerFromCode(ClassID::RenderSettings));
    // The queue stands for what a level load has read but not yet woken. The managers are added in
    // the order in which they compete for the slot.
    LoadAwakeQueue queue(kMemTempAlloc);
    queue.Add(*first);
    queue.Add(*second);
    ConsoleCapture capture;
    AssignManagersAfterLevelLoad(queue);
    // Both are woken, also the one that loses the slot, and with the mode for threaded loading.
    EXPECT_EQ(first->lastAwakeMode, kAwakeThreadedLoad);
    EXPECT_EQ(second->lastAwakeMode, kAwakeThreadedLoad);
    EXPECT_EQ(queue.GetCount(), 0u);
    EXPECT_EQ(capture.Count("Multiple managers are loaded of type: RenderSettings"), 1);
    // The one queued last gets the slot; the duplicate is reported once and does not stop the
    // load.
    EXPECT_EQ(GetManagerFromContext(ManagerContext::kRenderSettings), second);
    // The queue held no halo manager, so the slot has to be filled with a newly created one.
    ASSERT_TRUE(HasManagerInContext(ManagerContext::kHaloManager));
    EXPECT_EQ(GetManagerFromContext(ManagerContext::kHaloManager)->GetClassID(), ClassID::HaloManager);
    EXPECT_EQ(GetManagerPtrFromContext(ManagerContext::kTagManager), tags);
}
} // namespace
