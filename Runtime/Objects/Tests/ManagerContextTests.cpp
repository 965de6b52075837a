/*
 * Checks the table of manager slots: how slots get their class IDs, and how managers are created
 * from code, placed in slots, verified and destroyed. VerifyManagerContext fills the global slots
 * and returns its findings as text, while AssignManagersFromLoadedObjects also settles level
 * slots, choosing among duplicates and creating what is missing. Slots hold plain pointers, so
 * destroying a manager has to clear them, and the fixture checks this after every test.
 */
#include "Runtime/Objects/ManagerContext.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ConstantString.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/EventManager.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/ObjectsStartup.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Objects/TagsAndLayers.h"
#include "Runtime/Objects/Tests/FakeManagers.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Core/Threads/Thread.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Brings the object system up for each test and takes it down again, so no manager or slot carries
// over to the next one.
class ManagerContextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The thread that runs the tests is made the main thread before anything else starts.
        Thread::SetMainThreadID(Thread::GetCurrentThreadID());
        ObjectStaticInitialize();
        CreateEventManager();
        CreateCommonStringTable();
        CreateTagAndLayerRegistries();
        RegisterObjectsClasses();
        RegisterFakeManagerClasses();
        RegisterAllClasses();
        // Has to follow RegisterAllClasses: slot names are looked up among the registered classes,
        // and a name not found there gives -1.
        InitializeManagerContextClassIDs();
    }

    void TearDown() override
    {
        // IDs are collected first and objects destroyed afterwards, because each destroy removes a
        // map entry and would change the map while ForEach walks it.
        std::vector<int32_t> remaining;
        GetInstanceIDMap()->ForEach([&](int32_t instanceID, Object*) { remaining.push_back(instanceID); });
        // Each ID is looked up afresh. If an earlier destroy already took the object along, the
        // lookup gives null and the destroy does nothing.
        for (int32_t instanceID : remaining)
            DestroySingleObject(Object::FindByInstanceID(instanceID));
        // Every object is gone by now, so a slot that is still filled would hold a dangling
        // pointer.
        for (int32_t slot = 0; slot < ManagerContext::kManagerCount; ++slot)
            EXPECT_FALSE(HasManagerInContext(slot)) << "slot " << slot << " outlived its manager";
        RunClassCleanupHooks();
        // From here on the order is the reverse of SetUp, with the object statics, which were
        // started first, going last.
        DestroyTagAndLayerRegistries();
        DestroyCommonStringTable();
        DestroyEventManager();
        ObjectStaticCleanup();
    }

    template<class T>
    T* Create()
    {
        // The cast is unchecked and relies on T being the class registered under T::kClassID. A
        // null result passes through unchanged.
        return static_cast<T*>(CreateGameManagerFromCode(T::kClassID));
    }
};

// Each slot knows its class by name only, and the ID comes from the registry. A slot whose class
// is not registered keeps -1, yet its name can still be asked for.
TEST_F(ManagerContextTest, ClassIDsComeFromTheRegisteredSlotNames)
{
    const ManagerContext& context = GetManagerContext();
    EXPECT_EQ(context.classIDs[ManagerContext::kPlayerSettings], ClassID::PlayerSettings);
    EXPECT_EQ(context.classIDs[ManagerContext::kTagManager], ClassID::TagManager);
    EXPECT_EQ(context.classIDs[ManagerContext::kRenderSettings], ClassID::RenderSettings);
    // Classes this build does not register.
    EXPECT_EQ(context.classIDs[ManagerContext::kAudioManager], -1);
    EXPECT_EQ(context.classIDs[ManagerContext::kBuildSettings], -1);
    EXPECT_STREQ(GetManagerSlotClassName(ManagerContext::kMasterServerInterface), "MasterServerInterface");
    EXPECT_STREQ(GetManagerSlotClassName(ManagerContext::kNavMeshSettings), "NavMeshSettings");
    EXPECT_TRUE(GetIsPlaying());
}

TEST_F(ManagerContextTest, ManagerCreatedFromCodeIsNamedAfterItsClassAndWoken)
{
    FakeTimeManager* time = Create<FakeTimeManager>();
    ASSERT_NE(time, nullptr);
    EXPECT_LT(time->GetInstanceID(), 0);
    // The name is that of the registered class, not of the C++ type FakeTimeManager.
    EXPECT_STREQ(time->GetName(), "TimeManager");
    EXPECT_EQ(time->lastAwakeMode, kAwakePlain);
    EXPECT_EQ(CreateGameManagerFromCode(ClassID::GameObject), nullptr); // not a manager
    EXPECT_EQ(CreateGameManagerFromCode(ClassID::GlobalGameManager), nullptr); // abstract
}

// One object sits in two slots, the second belonging to another class. Clearing must go through
// all slots and compare pointers; stopping at the first match would leave the other dangling.
TEST_F(ManagerContextTest, DestroyingAManagerClearsEverySlotThatHoldsIt)
{
    FakeRenderSettings* render = Create<FakeRenderSettings>();
    SetManagerInContext(ManagerContext::kRenderSettings, render);
    SetManagerInContext(ManagerContext::kHaloManager, render);
    EXPECT_EQ(GetManagerPtrFromContext(ManagerContext::kRenderSettings), render);
    DestroySingleObject(render);
    EXPECT_FALSE(HasManagerInContext(ManagerContext::kRenderSettings));
    EXPECT_FALSE(HasManagerInContext(ManagerContext::kHaloManager));
}

// A global slot is filled only when exactly one instance exists. Two input managers and no quality
// settings give the two findings, while duplicated level managers and slots without a registered
// class are passed over.
TEST_F(ManagerContextTest, VerificationReportsMissingAndDuplicatedGlobalManagersOnly)
{
    Create<FakePlayerSettings>();
    Create<FakeInputManager>();
    Create<FakeInputManager>();
    Create<FakeGraphicsSettings>();
    Create<FakeTimeManager>();
    DelayedCallManager* delayedCalls = Create<DelayedCallManager>();
    TagManager* tags = Create<TagManager>();
    Create<FakeRenderSettings>();
    Create<FakeRenderSettings>(); // level slots stay empty without a report

    const std::string report = VerifyManagerContext();
    // Each finding begins with a space and they follow slot order, so the text has no separator at
    // its end.
    EXPECT_EQ(report, " Too many instances of InputManager Missing QualitySettings");
    EXPECT_EQ(GetManagerFromContext(ManagerContext::kTagManager), tags);
    EXPECT_EQ(GetDelayedCallManager(), delayedCalls);
    // With two candidates verification picks neither and leaves the slot empty.
    EXPECT_FALSE(HasManagerInContext(ManagerContext::kInputManager));
    EXPECT_FALSE(HasManagerInContext(ManagerContext::kRenderSettings));
    EXPECT_FALSE(HasManagerInContext(ManagerContext::kHaloManager));
    EXPECT_FALSE(HasManagerInContext(ManagerContext::kAudioManager));

    Create<FakeQualitySettings>();
    // The slot was filled by the first verification. The destroy empties it, so the next report
    // lists PlayerSettings as missing, while the added QualitySettings drops out.
    DestroySingleObject(GetManagerContext().managers[ManagerContext::kPlayerSettings]);
    EXPECT_EQ(VerifyManagerContext(), " Missing PlayerSettings Too many instances of InputManager");
}

// Where verification leaves a duplicated slot empty, assignment logs the duplicate and takes the
// lowest instance ID, so the choice does not depend on the order in which objects are found.
TEST_F(ManagerContextTest, LevelAssignmentTakesTheLowestInstanceIDOfDuplicatesAndCreatesMissingOnes)
{
    // Runtime IDs count down: the second one has the lower ID.
    FakeRenderSettings* first = Create<FakeRenderSettings>();
    FakeRenderSettings* second = Create<FakeRenderSettings>();
    ASSERT_LT(second->GetInstanceID(), first->GetInstanceID());
    TagManager* tags = Create<TagManager>();

    // Starts after the managers are made, so only output of the assignment is counted.
    ConsoleCapture capture;
    AssignManagersFromLoadedObjects();
    EXPECT_EQ(capture.Count("Multiple managers are loaded of type: RenderSettings"), 1);
    EXPECT_EQ(GetManagerFromContext(ManagerContext::kRenderSettings), second);
    EXPECT_EQ(GetManagerFromContext(ManagerContext::kTagManager), tags);

    // No halo manager was created above, so a filled slot shows that the assignment made one
    // itself.
    Object* halo = GetManagerPtrFromContext(ManagerContext::kHaloManager);
    ASSERT_NE(halo, nullptr);
    EXPECT_EQ(halo->GetClassID(), ClassID::HaloManager);
    EXPECT_STREQ(halo->GetName(), "HaloManager");
    // Created from code without the start-up announcement.
    EXPECT_FALSE(capture.Contains("creating from code"));
    // A run again chooses the same one.
    AssignManagersFromLoadedObjects();
    EXPECT_EQ(GetManagerFromContext(ManagerContext::kRenderSettings), second);
    // The slot is filled by now, so the second run keeps this object and does not create another.
    EXPECT_EQ(GetManagerPtrFromContext(ManagerContext::kHaloManager), halo);
}

TEST_F(ManagerContextTest, DestroyLevelManagersLeavesTheGlobalOnes)
{
    FakeRenderSettings* render = Create<FakeRenderSettings>();
    FakeHaloManager* halo = Create<FakeHaloManager>();
    TagManager* tags = Create<TagManager>();
    SetManagerInContext(ManagerContext::kRenderSettings, render);
    SetManagerInContext(ManagerContext::kHaloManager, halo);
    SetManagerInContext(ManagerContext::kTagManager, tags);

    // The 7 shows that IDs are appended and that earlier contents of the vector survive. The tag
    // manager is global and must not be collected.
    std::vector<int32_t> ids{7};
    CollectLevelManagerIDs(ids);
    EXPECT_EQ(ids, (std::vector<int32_t>{7, render->GetInstanceID(), halo->GetInstanceID()}));

    // Read before the destroy, since the pointer is no longer usable afterwards.
    const int32_t renderID = render->GetInstanceID();
    DestroyLevelManagers();
    EXPECT_EQ(Object::FindByInstanceID(renderID), nullptr);
    EXPECT_FALSE(HasManagerInContext(ManagerContext::kRenderSettings));
    EXPECT_FALSE(HasManagerInContext(ManagerContext::kHaloManager));
    EXPECT_EQ(GetManagerFromContext(ManagerContext::kTagManager), tags);
}
} // namespace
