// Level loads through the preload manager, driven by the player loop: levels
// written by the data builder are read on the loading thread and integrated
// by the frames that follow; the stored form of the preload asset list.
#include "Runtime/Player/Tests/PlayerLoopTestFixture.h"

#include "Runtime/Player/ApplicationPlayerHooks.h"
#include "Runtime/Player/LevelLoading.h"
#include "Runtime/Player/PlayerFirstLevel.h"
#include "Runtime/Player/PreloadData.h"
#include "Runtime/Player/PreloadLevelOperation.h"
#include "Runtime/Player/PreloadManager.h"

#include "Runtime/Scripting/ScriptingRuntime.h"

#include "Runtime/Textures/ProceduralMaterial.h"

#include "Runtime/Serialization/PreloadQueue.h"
#include "Runtime/Serialization/Tests/TestDataFolder.h"
#include "Runtime/Transfer/TransferFunctions.h"

#include "Tools/DataBuilder/DataBuilder.h"

#include "Runtime/Objects/CallbackArray6.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/LevelGameManager.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageHandlerTable.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/StartupCallbackArrays.h"
#include "Runtime/Objects/Transform.h"

#include "Platform/Aotrun/Aotrun.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Core/Testing/WaitFor.h"

#include <algorithm>
#include <string>
#include <vector>

namespace PlayerLoopTesting
{
namespace
{
// The operation whose progress the probes write down as they wake.
PreloadLevelOperation* s_Watched = nullptr;

// A component of a level: logs "awake <game object>" when woken from a
// threaded load (with the watched operation's progress at that moment) and
// "<game object> OnLevelWasLoaded(<index>)"; holds any object (strongly: what
// it holds survives with it); stands for
// a renderer with a lightmap index (-1: none).
class LevelProbe : public Behaviour
{
    KELTO_DECLARE_OBJECT_WITH_ID(LevelProbe, Behaviour, 4025, false)
    KELTO_DECLARE_VIRTUAL_TRANSFER()
    LevelProbe(MemLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The builder's write and the load's read both go through this body, so the base fields,
        // m_Target and m_LightmapIndex come back in the order in which they were stored.
        Super::Transfer(transfer);
        // The strong flag is what lets a held object live on with its holder: in the
        // replacing-load test Companion is not marked itself and survives through Keeper's
        // m_Target.
        transfer.Transfer(m_Target, "m_Target", kMetaStrongReference);
        transfer.Transfer(m_LightmapIndex, "m_LightmapIndex");
    }
    void AwakeAfterLoad(AwakeMode mode) override
    {
        Super::AwakeAfterLoad(mode);
        // A wake in another mode returns before the log is touched, so the tests can compare the
        // awake entries with an exact list of loaded levels.
        if (mode != kAwakeThreadedLoad)
            return;
        std::string entry = std::string("awake ") + GetGameObjectPtr()->GetName();
        // std::to_string prints six decimals, so with a watched operation at 0.9 the entry is
        // "awake Arena progress 0.900000"; with s_Watched null it is plain "awake Arena".
        if (s_Watched)
            entry += " progress " + std::to_string(s_Watched->GetProgress());
        CallLog().push_back(entry);
    }
    // Both hooks are empty: the probe enters itself in no manager's list and so has nothing to
    // take out again.
    void AddToManager() override {}
    void RemoveFromManager() override {}

    PPtr<Object> m_Target;
    int32_t m_LightmapIndex = -1;
};
KELTO_IMPLEMENT_OBJECT(LevelProbe)
KELTO_IMPLEMENT_VIRTUAL_TRANSFER(LevelProbe)

// An asset of a level's shared-assets file.
class LevelAsset : public NamedObject
{
    KELTO_DECLARE_OBJECT_WITH_ID(LevelAsset, NamedObject, 4026, false)
    KELTO_DECLARE_VIRTUAL_TRANSFER()
    LevelAsset(MemLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The class has no fields of its own. The name that the tests read back, such as
        // "Preloaded", travels with the base transfer.
        Super::Transfer(transfer);
    }
};
KELTO_IMPLEMENT_OBJECT(LevelAsset)
KELTO_IMPLEMENT_VIRTUAL_TRANSFER(LevelAsset)

// Stand for the rendering core's level managers; the lightmap settings hold a
// lightmap count.
class TestLightmapSettings : public LevelGameManager
{
    KELTO_DECLARE_OBJECT_WITH_ID(TestLightmapSettings, LevelGameManager, ClassID::LightmapSettings, false)
    KELTO_DECLARE_VIRTUAL_TRANSFER()
    TestLightmapSettings(MemLabel label, ObjectCreationMode mode) : LevelGameManager(label, mode) {}
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Lightmaps, "m_Lightmaps");
        transfer.Transfer(m_Mode, "m_LightmapsMode");
    }
    int32_t m_Lightmaps = 0;
    int32_t m_Mode = 0;
};
KELTO_IMPLEMENT_OBJECT(TestLightmapSettings)
KELTO_IMPLEMENT_VIRTUAL_TRANSFER(TestLightmapSettings)

class TestRenderSettings : public LevelGameManager
{
    KELTO_DECLARE_OBJECT_WITH_ID(TestRenderSettings, LevelGameManager, ClassID::RenderSettings, false)
    KELTO_DECLARE_VIRTUAL_TRANSFER()
    TestRenderSettings(MemLabel label, ObjectCreationMode mode) : LevelGameManager(label, mode) {}
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }
};
KELTO_IMPLEMENT_OBJECT(TestRenderSettings)
KELTO_IMPLEMENT_VIRTUAL_TRANSFER(TestRenderSettings)

void HandleLevelWasLoaded(Object* receiver, int32_t, MessageData& data)
{
    // The cast holds because the handler is registered for LevelProbe's class ID. The int in the
    // message data is the level's build index, 1 for Arena.
    auto* probe = static_cast<LevelProbe*>(receiver);
    CallLog().push_back(std::string(probe->GetGameObjectPtr()->GetName()) + " OnLevelWasLoaded(" +
                        std::to_string(data.GetInt()) + ")");
}

TestLightmapSettings& AsLightmaps(Object& object) { return static_cast<TestLightmapSettings&>(object); }

// The lightmap services over the stand-ins.
PlayerServices LightmapServices()
{
    // Starts from a default PlayerServices and not from GetPlayerServices(), so entries not set
    // below hold their defaults while these services are installed.
    PlayerServices services;
    services.getLightmapsMode = [](Object& settings) { return AsLightmaps(settings).m_Mode; };
    services.getLightmapCount = [](Object& settings) { return AsLightmaps(settings).m_Lightmaps; };
    services.appendLightmaps = [](Object& current, Object& loaded) {
        // Merging adds the counts, 3 + 2 = 5 in the first added-level case. The loaded settings
        // keep their own count, and removing them is left to the load.
        AsLightmaps(current).m_Lightmaps += AsLightmaps(loaded).m_Lightmaps;
    };
    services.getRendererLightmapIndex = [](Object& component, int32_t* index) {
        // The class test has to come first: components of other classes may be passed in, and the
        // cast is valid for a probe alone. On false, *index is left as it was.
        if (component.GetClassID() != LevelProbe::kClassID || static_cast<LevelProbe&>(component).m_LightmapIndex < 0)
            return false;
        *index = static_cast<LevelProbe&>(component).m_LightmapIndex;
        return true;
    };
    services.setRendererLightmapIndex = [](Object& component, int32_t index) {
        // There is no class test here, so this must be given components that
        // getRendererLightmapIndex has accepted.
        static_cast<LevelProbe&>(component).m_LightmapIndex = index;
    };
    return services;
}

// Build order: 0 "Start" (mainData), 1 "Arena" (level0), 2 "Extra" (level1).
const std::vector<std::string> kScenes = {"Assets/Scenes/Start.scene", "Assets/Scenes/Arena.scene",
                                          "Assets/Scenes/Extra.scene"};

// Fixture for the level tests. A test writes level files into a data folder with WriteLevels,
// turns a level name into an operation with Queue, and runs frames until it is integrated, often
// through RunUntilDone. What happened is then read from the call log that the probes fill.
class LevelLoadingTest : public PlayerLoopTest
{
protected:
    void RegisterTestClasses() override
    {
        // The classes must be registered before Produce or a load can make their objects, as
        // objects are made by class ID.
        RegisterClassCallbacks(LevelProbe::kClassID, &LevelProbe::RegisterClass, nullptr, nullptr, nullptr);
        RegisterClassCallbacks(LevelAsset::kClassID, &LevelAsset::RegisterClass, nullptr, nullptr, nullptr);
        RegisterClassCallbacks(TestLightmapSettings::kClassID, &TestLightmapSettings::RegisterClass, nullptr, nullptr,
                               nullptr);
        RegisterClassCallbacks(TestRenderSettings::kClassID, &TestRenderSettings::RegisterClass, nullptr, nullptr,
                               nullptr);
    }
    void RegisterTestHandlers() override
    {
        // kMessageParameterInt declares that the message carries an int, which
        // HandleLevelWasLoaded then reads with GetInt.
        RegisterMessageHandler(LevelProbe::kClassID, kOnLevelWasLoaded, &HandleLevelWasLoaded, kMessageParameterInt);
    }

    void SetUp() override
    {
        // The base set-up runs first because the lines below use m_BuildSettings, which belongs to
        // the base fixture.
        PlayerLoopTest::SetUp();
        s_Watched = nullptr;
        m_BuildSettings->levels = kScenes;
        // The scene list is filled in code and not read from a file, so the wake that would follow
        // a load is called by hand, once the list is in place.
        m_BuildSettings->AwakeAfterLoad(kAwakePlain);
        // The loaded-level state is global and would carry over from an earlier test. The
        // added-level test relies on this start value when it expects the index still to be 0
        // after its load.
        ResetLoadedLevelState(0);
    }
    void TearDown() override
    {
        // A failing ASSERT leaves a test before it clears s_Watched itself. Dropping the pointer
        // here keeps later wakes from reading the progress of an operation that is no longer
        // watched.
        s_Watched = nullptr;
        PlayerLoopTest::TearDown();
    }

    // A new object of the class with its defaults, as code makes it.
    template<class T>
    static T* Produce()
    {
        // The cast is right as long as the class registered under T::kClassID is T itself.
        T* object = static_cast<T*>(Object::Produce(T::kClassID, 0, kMemBaseObject, kRegisterNow));
        object->ResetToDefaults();
        return object;
    }

    // An active root game object with a transform and a probe.
    LevelProbe& MakeProbe(const char* name)
    {
        Kelto::GameObject* gameObject = Kelto::CreateGameObjectWithName(name);
        // The probe belongs to its game object. Tests destroy the game object, and the returned
        // reference must not be used after that.
        return *static_cast<LevelProbe*>(Kelto::AddComponent(*gameObject, LevelProbe::kClassID, nullptr));
    }
    Kelto::GameObject& MakeChild(const char* name, Kelto::GameObject& parent)
    {
        // The child gets no probe, so it adds nothing to the call log; tests follow it by its
        // instance ID.
        Kelto::GameObject* child = Kelto::CreateGameObjectWithName(name);
        child->GetTransform()->SetParent(parent.GetTransform());
        return *child;
    }
    static void Place(DataBuilder& builder, const std::string& file, LevelProbe& probe)
    {
        Kelto::GameObject& gameObject = *probe.GetGameObjectPtr();
        // The game object, its transform and the probe go into the same file, with local IDs left
        // to the builder. Children are not followed, and nothing is handed over with AdoptObject,
        // so the caller still has to destroy the game object.
        builder.AddObject(file, gameObject);
        builder.AddObject(file, *gameObject.GetTransform());
        builder.AddObject(file, probe);
    }

    // Writes build index 1 ("Arena": a probe referring to a preloaded asset
    // of "sharedassets1.assets") and build index 2 ("Extra": a probe with
    // lightmap index 0, a render settings and lightmap settings with
    // extraLightmaps lightmaps in mode extraMode), then drops the originals.
    void WriteLevels(const TestDataFolder& data, int32_t extraLightmaps = 0, int32_t extraMode = 0)
    {
        DataBuilder builder;
        // Level files are numbered from the second scene, because build index 0 is stored as
        // mainData: build index 1 is LevelFileName(0), "level0". Shared assets use the build index
        // unshifted, so the same level goes with "sharedassets1.assets".
        const std::string arena = LevelFileName(0);
        const std::string arenaShared = SharedAssetsFileName(1);
        const std::string extra = LevelFileName(1);
        builder.AddFile(arena);
        builder.AddFile(arenaShared);
        // Extra gets no shared-assets file. Its name still resolves to "sharedassets2.assets", and
        // its load has to finish without that file.
        builder.AddFile(extra);

        auto* asset = Produce<LevelAsset>();
        asset->SetName("Preloaded");
        auto* preload = Produce<PreloadData>();
        preload->m_Assets.push_back(PPtr<Object>(asset));
        // The local IDs are set by hand: the preload list takes 1 and the asset that it names
        // takes 2.
        builder.AddObject(arenaShared, *preload, 1);
        builder.AddObject(arenaShared, *asset, 2);
        // These two objects are handed to the builder, so they are not destroyed below as the
        // probes' game objects are.
        builder.AdoptObject(*preload);
        builder.AdoptObject(*asset);
        LevelProbe& arenaProbe = MakeProbe("Arena");
        // This reference crosses files: the probe is stored in level0 and its target in
        // sharedassets1.assets. A load that left out the shared file would give a probe whose
        // m_Target finds no object.
        arenaProbe.m_Target = asset;
        Place(builder, arena, arenaProbe);

        LevelProbe& extraProbe = MakeProbe("Extra");
        // Index 0 rather than the default -1 makes this probe count as a renderer with a lightmap,
        // which gives an added load something to shift.
        extraProbe.m_LightmapIndex = 0;
        Place(builder, extra, extraProbe);
        auto* render = static_cast<TestRenderSettings*>(CreateGameManagerFromCode(TestRenderSettings::kClassID));
        auto* lightmaps = static_cast<TestLightmapSettings*>(CreateGameManagerFromCode(TestLightmapSettings::kClassID));
        lightmaps->m_Lightmaps = extraLightmaps;
        lightmaps->m_Mode = extraMode;
        builder.AddObject(extra, *render);
        builder.AddObject(extra, *lightmaps);
        builder.AdoptObject(*render);
        builder.AdoptObject(*lightmaps);

        ASSERT_TRUE(builder.WriteFiles(data.Path())) << builder.GetError();
        // The originals go after the files are written, since the builder needs the live objects
        // until then. They do have to go: tests that count probes or look one up by name would
        // otherwise meet them beside the loaded ones.
        Kelto::DestroyObjectChecked(arenaProbe.GetGameObjectPtr(), false);
        Kelto::DestroyObjectChecked(extraProbe.GetGameObjectPtr(), false);
    }

    // Queues the level named name; the caller releases the operation.
    PreloadLevelOperation* Queue(const std::string& name, LevelLoadMode mode, bool mustCompleteNextFrame = false)
    {
        std::string levelPath;
        std::string sharedAssetsPath;
        int32_t index = -1;
        // Index -1 asks for a lookup by name. This is EXPECT and not ASSERT because a gtest ASSERT
        // returns without a value and cannot be used in a function that returns a pointer.
        EXPECT_TRUE(ResolveLevelPaths(name, -1, levelPath, sharedAssetsPath, index)) << name;
        return CreateLevelLoadOperation(levelPath, sharedAssetsPath, index, mode, mustCompleteNextFrame);
    }

    // Runs frames until the operation is done; every frame before that must
    // leave its progress at most 0.9.
    void RunUntilDone(PreloadLevelOperation& operation)
    {
        // The number of frames depends on how fast the loading thread reads, so frames are
        // repeated until the operation reports done or WaitFor gives up.
        const bool done = WaitFor([&] {
            // Checked before the frame runs, so it sees the progress left by the frame before. The
            // final 1.0 never reaches this check, because the wait ends as soon as the operation
            // is done.
            EXPECT_LE(operation.GetProgress(), 0.9f);
            Frame(0.02);
            return operation.IsDone();
        });
        ASSERT_TRUE(done) << "the level load did not finish";
        EXPECT_EQ(operation.GetProgress(), 1.0f);
    }

    // Takes an ID and not a pointer, so it can be asked about an object that has already been
    // destroyed.
    static bool IsAlive(int32_t instanceID) { return Object::FindByInstanceID(instanceID) != nullptr; }

    static std::vector<std::string> Named(const std::vector<std::string>& log, const std::string& part)
    {
        // An entry matches when it holds part at any position, and matches keep the order of the
        // log. Comparing the result with a list therefore checks order and count as well as text.
        std::vector<std::string> out;
        std::copy_if(log.begin(), log.end(), std::back_inserter(out),
                     [&](const std::string& entry) { return entry.find(part) != std::string::npos; });
        return out;
    }
};

// Sets up one object for each way through a replacing load: Keeper is marked, Companion is
// referenced by it, KeptChild hangs below it, Doomed and its child have no tie to it, and Gone is
// marked but already destroyed. The level's wake, its messages and the surviving objects are then
// checked against that.
TEST_F(LevelLoadingTest, AReplacingLoadKeepsMarkedObjectsWithWhatTheyReferenceAndTellsEveryObject)
{
    TestDataFolder data;
    WriteLevels(data);
    LevelProbe& keeper = MakeProbe("Keeper");
    LevelProbe& companion = MakeProbe("Companion");
    keeper.m_Target = companion.GetGameObjectPtr();
    const int32_t companionID = companion.GetGameObjectPtr()->GetInstanceID();
    const int32_t keptChild = MakeChild("KeptChild", *keeper.GetGameObjectPtr()).GetInstanceID();
    LevelProbe& doomed = MakeProbe("Doomed");
    // The IDs are taken now because the objects will be gone by the time they are asked about.
    const int32_t doomedID = doomed.GetGameObjectPtr()->GetInstanceID();
    const int32_t doomedChild = MakeChild("DoomedChild", *doomed.GetGameObjectPtr()).GetInstanceID();
    Kelto::GameObject* gone = Kelto::CreateGameObjectWithName("Gone");
    DontDestroyOnLoad(gone);
    DontDestroyOnLoad(keeper.GetGameObjectPtr());
    // Destroyed after it was marked, so two objects have been marked and one of them no longer
    // exists when the load starts; the keep list must end with 1 entry.
    Kelto::DestroyObjectChecked(gone, false);
    RunStartFrames();
    // Throws away what set-up and the start frames logged, so the log taken after the load holds
    // what the load caused.
    TakeLog();

    ConsoleCapture console;
    PreloadLevelOperation* operation = Queue("Arena", LevelLoadMode::Replace);
    // Setting this after queueing is early enough: the probe wakes on the main thread, inside a
    // frame, and none has run since the load was queued.
    s_Watched = operation;
    RunUntilDone(*operation);
    const std::vector<std::string> log = TakeLog();

    // The level woke in the main-thread step, when reading had reached 0.9.
    EXPECT_EQ(Named(log, "awake"), (std::vector<std::string>{"awake Arena progress 0.900000"}));
    std::vector<std::string> told = Named(log, "OnLevelWasLoaded");
    // The order in which objects are told is not part of the check, so the entries are sorted.
    // Doomed is absent, which shows that it was gone before the message went out.
    std::sort(told.begin(), told.end());
    EXPECT_EQ(told, (std::vector<std::string>{"Arena OnLevelWasLoaded(1)", "Companion OnLevelWasLoaded(1)",
                                              "Keeper OnLevelWasLoaded(1)"}));
    // std::find gives the end position for a missing entry, but the two list checks above have
    // already shown that both are there, so this compares real positions: waking comes before the
    // message.
    EXPECT_LT(std::find(log.begin(), log.end(), "awake Arena progress 0.900000") - log.begin(),
              std::find(log.begin(), log.end(), "Arena OnLevelWasLoaded(1)") - log.begin());

    EXPECT_TRUE(IsAlive(keeper.GetInstanceID()));
    EXPECT_EQ(keeper.m_Target.GetInstanceID(), companionID);
    EXPECT_TRUE(IsAlive(companionID)) << "referenced by a kept object";
    EXPECT_TRUE(IsAlive(keptChild)) << "a child of a kept object";
    EXPECT_FALSE(IsAlive(doomedID));
    EXPECT_FALSE(IsAlive(doomedChild));
    for (int32_t id : {keeper.GetGameObjectPtr()->GetInstanceID(), companionID, keptChild})
        EXPECT_FALSE(Object::FindByInstanceID(id)->GetTemporaryMark()) << "the kept mark is cleared";
    EXPECT_EQ(GetLoadedLevelState().keepList.size(), 1u) << "the entry of a destroyed object is dropped";

    std::vector<Object*> probes;
    Object::FindObjectsOfType(LevelProbe::kClassID, &probes, false);
    LevelProbe* arena = nullptr;
    // Arena, Companion and Keeper all have probes by now, so the loaded one is picked by its game
    // object's name and not by its place in the list.
    for (Object* object : probes)
    {
        if (std::string(static_cast<LevelProbe*>(object)->GetGameObjectPtr()->GetName()) == "Arena")
            arena = static_cast<LevelProbe*>(object);
    }
    ASSERT_NE(arena, nullptr);
    Object* asset = arena->m_Target.Dereference();
    ASSERT_NE(asset, nullptr) << "the preloaded asset came with the level";
    EXPECT_STREQ(asset->GetName(), "Preloaded");
    EXPECT_EQ(GetLoadedLevelIndex(), 1);
    EXPECT_EQ(GetLoadedLevelName(), "Arena");
    EXPECT_TRUE(console.Contains("UnloadTime: ")) << console.Text();
    s_Watched = nullptr;
    operation->Release();
}

// The callback arrays take plain functions, which cannot capture the test's console, so the two
// loggers reach it through this pointer. It has to be set before a replacing load runs them.
ConsoleCapture* s_ArrayConsole = nullptr;
void LogArrayTwo()
{
    // Recording whether the statistics line is already there places the callback before or after
    // the unload without measuring time.
    CallLog().push_back(std::string("array 2, unload time printed: ") +
                        (s_ArrayConsole->Contains("UnloadTime: ") ? "yes" : "no"));
}
void LogArrayZero()
{
    CallLog().push_back(std::string("array 0, unload time printed: ") +
                        (s_ArrayConsole->Contains("UnloadTime: ") ? "yes" : "no"));
}

TEST_F(LevelLoadingTest, AReplacingLoadRunsTheUnloadArrayBeforeTheLoadedArrayAndAnAddedOneRunsNeither)
{
    TestDataFolder data;
    WriteLevels(data);
    struct Registration
    {
        // Registers the loggers for the length of the test. The destructor takes them out even
        // when an ASSERT ends the test early; left in the shared arrays, they would run in later
        // tests with a null s_ArrayConsole.
        Registration()
        {
            GetStartupCallbackArray()[kSceneUnloadedCallbacks].Register(&LogArrayTwo);
            GetStartupCallbackArray()[kLevelLoadedCallbacks].Register(&LogArrayZero);
        }
        ~Registration()
        {
            GetStartupCallbackArray()[kSceneUnloadedCallbacks].Unregister(&LogArrayTwo);
            GetStartupCallbackArray()[kLevelLoadedCallbacks].Unregister(&LogArrayZero);
            s_ArrayConsole = nullptr;
        }
    } registration;
    RunStartFrames();
    TakeLog();

    ConsoleCapture console;
    s_ArrayConsole = &console;
    PreloadLevelOperation* replace = Queue("Arena", LevelLoadMode::Replace);
    RunUntilDone(*replace);
    std::vector<std::string> log = TakeLog();
    const auto at = [&](const std::string& prefix) {
        // rfind with position 0 can match at the start alone, so this is a starts-with test. It
        // gives log.size() when nothing matches, and it reads log by reference, so it follows
        // later assignments.
        return std::find_if(log.begin(), log.end(), [&](const std::string& e) { return e.rfind(prefix, 0) == 0; }) -
               log.begin();
    };
    // With the two position checks below, this fixes the order of a replacing load: array 2 runs
    // before the statistics are printed and before the level wakes, array 0 after the statistics
    // and after the level has been told.
    EXPECT_EQ(Named(log, "array"), (std::vector<std::string>{"array 2, unload time printed: no",
                                                             "array 0, unload time printed: yes"}));
    EXPECT_LT(at("array 2"), at("awake Arena"));
    EXPECT_LT(at("Arena OnLevelWasLoaded"), at("array 0"));
    replace->Release();

    // Arena is loaded again on top of itself, this time added. The loggers are still registered,
    // so an empty list means that neither array ran.
    PreloadLevelOperation* added = Queue("Arena", LevelLoadMode::Additive);
    RunUntilDone(*added);
    log = TakeLog();
    EXPECT_TRUE(Named(log, "array").empty());
    added->Release();
}

TEST_F(LevelLoadingTest, LoadsQueuedInOneFrameIntegrateInOrderAndOneThatMustCompleteWaitsForAll)
{
    TestDataFolder data;
    WriteLevels(data);
    RunStartFrames();
    TakeLog();

    ConsoleCapture console;
    PreloadLevelOperation* first = Queue("Arena", LevelLoadMode::Replace);
    // The last argument asks this load alone to complete in the next frame. Arena was queued
    // without it but stands ahead in the queue, so the single frame below has to finish both.
    PreloadLevelOperation* second = Queue("Extra", LevelLoadMode::Replace, true);
    EXPECT_TRUE(GetPreloadManager()->IsLoadingOrQueued());
    Frame(0.02);
    EXPECT_TRUE(first->IsDone()) << "the frame waited for the earlier load too";
    EXPECT_TRUE(second->IsDone());
    EXPECT_FALSE(GetPreloadManager()->IsLoadingOrQueued());
    // No operation is watched here, so the entries carry no progress.
    EXPECT_EQ(Named(TakeLog(), "awake"), (std::vector<std::string>{"awake Arena", "awake Extra"}));
    EXPECT_EQ(GetLoadedLevelIndex(), 2);
    // With a null list the call just gives the count. One probe is left: Arena's went when Extra
    // replaced it.
    EXPECT_EQ(Object::FindObjectsOfType(LevelProbe::kClassID, nullptr, false), 1) << "Extra replaced Arena";
    first->Release();
    second->Release();
}

TEST_F(LevelLoadingTest, WithoutTheProceduralModuleFramesAndLevelLoadsRunQuietly)
{
    TestDataFolder data;
    WriteLevels(data);
    RunStartFrames();
    // The comparison below has a meaning only while there is no generation queue, so the test
    // stops if one exists.
    ASSERT_EQ(GetProceduralGenerationQueue(), nullptr);
    // What a load and two frames write (the unload statistics), then the
    // same with the engine's own procedural entries in place of the
    // recording ones: nothing more.
    auto loadArena = [&] {
        // A new capture for each call, so the count covers one load and its two frames.
        ConsoleCapture console;
        // Asking for completion in the next frame fixes the number of frames at two. Waiting for
        // the loading thread instead could take a different number in each run and make the write
        // counts differ for that reason.
        PreloadLevelOperation* load = Queue("Arena", LevelLoadMode::Replace, true);
        Frame(0.02);
        Frame(0.02);
        EXPECT_TRUE(load->IsDone());
        EXPECT_EQ(GetLoadedLevelIndex(), 1);
        load->Release();
        return console.WriteCount();
    };
    const size_t plainWrites = loadArena();
    // Copies the services in use and swaps two entries, so the second run differs from the first
    // in the procedural calls alone.
    PlayerServices services = GetPlayerServices();
    services.updateProceduralTextures = &UpdateProceduralGeneration;
    services.waitForProceduralGeneration = &WaitForProceduralGeneration;
    ScopedPlayerServices procedural(services);
    EXPECT_EQ(loadArena(), plainWrites);
}

TEST_F(LevelLoadingTest, AnAddedLevelJoinsTheSceneAndBringsOnlyItsLightmapSettingsAmongLevelManagers)
{
    // The first two fields go into the written level, the others are expected results. Adding 2
    // lightmaps to 3 gives 5, and the loaded probe's index 0 moves past the 3 already there to 3.
    // A differing mode adds a warning but merges all the same; with 0 lightmaps added, the count
    // stays 3 and the index 0.
    struct Case
    {
        int32_t addedLightmaps;
        int32_t addedMode;
        int32_t lightmapsAfter;
        int32_t probeIndexAfter;
        bool warned;
    };
    // The scene holds 3 lightmaps in mode 1 (dual).
    const Case cases[] = {
        {2, 1, 5, 3, false},
        {2, 2, 5, 3, true},
        {0, 2, 3, 0, false}, // no lightmaps: nothing merged, no warning
    };
    for (const Case& c : cases)
    {
        // Gives a readable number per case: 21, 22 and 2.
        SCOPED_TRACE(c.addedLightmaps * 10 + c.addedMode);
        TestDataFolder data;
        WriteLevels(data, c.addedLightmaps, c.addedMode);
        ScopedPlayerServices services(LightmapServices());
        auto* current = static_cast<TestLightmapSettings*>(CreateGameManagerFromCode(TestLightmapSettings::kClassID));
        current->m_Lightmaps = 3;
        current->m_Mode = 1;
        // Puts the scene's settings where the load looks for the current ones; the merge must
        // change this object and leave it in place, as checked below.
        SetManagerInContext(ManagerContext::kLightmapSettings, current);
        LevelProbe& resident = MakeProbe("Resident");
        // Extra brings a render settings as well. Counting before the load lets the later check
        // show that it did not stay.
        const int32_t renderSettingsBefore = Object::FindObjectsOfType(TestRenderSettings::kClassID, nullptr, false);
        TakeLog();

        ConsoleCapture console;
        PreloadLevelOperation* operation = Queue("Extra", LevelLoadMode::Additive);
        RunUntilDone(*operation);
        const std::vector<std::string> log = TakeLog();
        EXPECT_EQ(Named(log, "awake"), (std::vector<std::string>{"awake Extra"}));
        EXPECT_TRUE(Named(log, "OnLevelWasLoaded").empty()) << "an added level sends no message";
        EXPECT_TRUE(IsAlive(resident.GetInstanceID()));
        EXPECT_EQ(GetLoadedLevelIndex(), 0);
        EXPECT_EQ(Object::FindObjectsOfType(TestRenderSettings::kClassID, nullptr, false), renderSettingsBefore);
        EXPECT_EQ(Object::FindObjectsOfType(TestLightmapSettings::kClassID, nullptr, false), 1)
            << "the loaded lightmap settings are merged and destroyed";
        EXPECT_EQ(GetManagerPtrFromContext(ManagerContext::kLightmapSettings), current);
        EXPECT_EQ(current->m_Lightmaps, c.lightmapsAfter);
        std::vector<Object*> probes;
        Object::FindObjectsOfType(LevelProbe::kClassID, &probes, false);
        for (Object* probe : probes)
        {
            // Resident is skipped: it has no lightmap, its index is -1, and there is nothing to
            // shift.
            if (probe != &resident)
            {
                EXPECT_EQ(static_cast<LevelProbe*>(probe)->m_LightmapIndex, c.probeIndexAfter);
            }
        }
        EXPECT_EQ(console.Contains("The loaded level has a different lightmaps mode than the current one. Current: "
                                   "Dual Lightmaps. Loaded: Directional Lightmaps. Will use: Dual Lightmaps."),
                  c.warned)
            << console.Text();
        operation->Release();
        // All cases run in one fixture, so each cleans up after itself. The context lets go of the
        // settings before they are destroyed, so it does not keep a pointer to a dead object, and
        // the probes go so that the next case does not find them with old indices.
        SetManagerInContext(ManagerContext::kLightmapSettings, nullptr);
        for (Object* probe : probes)
            Kelto::DestroyObjectChecked(static_cast<LevelProbe*>(probe)->GetGameObjectPtr(), false);
        DestroySingleObject(current);
    }
}

TEST_F(LevelLoadingTest, TheFirstLevelLoadsBeforeAnyFrameWithItsSharedAssets)
{
    TestDataFolder data;
    {
        DataBuilder builder;
        // The first scene has no numbered level file: it is stored in mainData, and its assets in
        // the shared file of build index 0.
        const std::string shared = SharedAssetsFileName(0);
        builder.AddFile(kMainDataFileName);
        builder.AddFile(shared);
        auto* asset = Produce<LevelAsset>();
        asset->SetName("Shared");
        // There is no PreloadData in this file; the asset itself takes local ID 1.
        builder.AddObject(shared, *asset, 1);
        builder.AdoptObject(*asset);
        LevelProbe& probe = MakeProbe("Start");
        probe.m_Target = asset;
        Place(builder, kMainDataFileName, probe);
        ASSERT_TRUE(builder.WriteFiles(data.Path())) << builder.GetError();
        Kelto::DestroyObjectChecked(probe.GetGameObjectPtr(), false);
    }
    TakeLog();

    // No frame runs meanwhile: the wait itself integrates the shared assets
    // the loading thread waits for before it reads the level.
    PlayerStartFirstLevel();
    EXPECT_EQ(Named(TakeLog(), "awake"), (std::vector<std::string>{"awake Start"}));
    std::vector<Object*> probes;
    // Exactly one probe also shows that the original made for writing is gone and that the one
    // found came from the file.
    ASSERT_EQ(Object::FindObjectsOfType(LevelProbe::kClassID, &probes, false), 1);
    Object* asset = static_cast<LevelProbe*>(probes[0])->m_Target.Dereference();
    ASSERT_NE(asset, nullptr);
    EXPECT_STREQ(asset->GetName(), "Shared");
    EXPECT_FALSE(GetPreloadManager()->IsLoadingOrQueued());
    EXPECT_EQ(GetLoadedLevelIndex(), 0);
}

TEST_F(LevelLoadingTest, LevelsResolveByNameOrBuildIndexToTheirFiles)
{
    TestDataFolder data;
    WriteLevels(data);
    // A lookup by name passes index -1, one by index an empty name. "extra" finds "Extra", so case
    // does not matter, and 3 is one past the last build index.
    struct Case
    {
        const char* name;
        int32_t index;
        bool found;
        const char* levelPath;
        const char* sharedAssetsPath;
        int32_t outIndex;
    };
    const Case cases[] = {
        {"Arena", -1, true, "level0", "sharedassets1.assets", 1},
        {"extra", -1, true, "level1", "sharedassets2.assets", 2},
        {"", 2, true, "level1", "sharedassets2.assets", 2},
        {"Start", -1, false, "", "", -1}, // "mainData" is not in this folder
        {"Nowhere", -1, false, "", "", -1},
        {"", 3, false, "", "", -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.index));
        // The outputs start with wrong values so that a failed lookup has to reset them: both
        // paths to empty and the index to -1.
        std::string levelPath = "stale";
        std::string sharedAssetsPath = "stale";
        int32_t index = 7;
        ConsoleCapture console;
        EXPECT_EQ(ResolveLevelPaths(c.name, c.index, levelPath, sharedAssetsPath, index), c.found);
        EXPECT_EQ(levelPath, c.levelPath);
        EXPECT_EQ(sharedAssetsPath, c.sharedAssetsPath);
        EXPECT_EQ(index, c.outIndex);
        // "Start" is in the build list, so its name has already become index 0 when its file turns
        // out to be absent, and the message shows 0. "Nowhere" matches nothing and is reported
        // with the -1 passed in.
        const int32_t reportedIndex = c.index == -1 && std::string(c.name) == "Start" ? 0 : c.index;
        const std::string error = "Level '" + std::string(c.name) + "' (" + std::to_string(reportedIndex) +
                                  ") couldn't be loaded because it has not been added to the build settings.\nTo add "
                                  "a level to the build settings use the menu File->Build Settings...";
        EXPECT_EQ(console.Count(error), c.found ? 0 : 1) << console.Text();
    }
    EXPECT_EQ(GetLevelCount(), 3);
}

// What a script's Application.LoadLevel does: the internal call resolves the
// level by name or build index and queues it to complete before the next
// frame; a level the build does not hold is logged and nothing loads.
TEST_F(LevelLoadingTest, ScriptsLoadLevelsByNameOrIndexAndUnknownLevelsAreLogged)
{
    TestDataFolder data;
    WriteLevels(data);
    RunStartFrames();
    TakeLog();
    // The hooks have to be installed before the internal calls are looked up by name below.
    InstallApplicationPlayerHooks();
    using LoadLevelAsync = System::Object* (*)(System::String*, int32_t, bool, bool);
    using LevelName = System::String* (*)();
    // The lookup gives an untyped pointer, so the function type has to agree with the registered
    // function; the cast cannot check it.
    const auto load =
        reinterpret_cast<LoadLevelAsync>(aotrun_resolve_internal_call("KeltoEngine.Application::LoadLevelAsync"));
    const auto loadedName =
        reinterpret_cast<LevelName>(aotrun_resolve_internal_call("KeltoEngine.Application::get_loadedLevelName"));
    ASSERT_NE(load, nullptr);
    ASSERT_NE(loadedName, nullptr);

    ConsoleCapture console;
    load(CreateScriptingString("Arena"), -1, false, true);
    Frame(0.02);
    EXPECT_EQ(GetLoadedLevelIndex(), 1);
    EXPECT_EQ(ScriptingStringToCppString(loadedName()), "Arena");
    // A null name is allowed when an index is given; index 2 is Extra.
    load(nullptr, 2, false, true);
    Frame(0.02);
    EXPECT_EQ(GetLoadedLevelIndex(), 2);
    EXPECT_EQ(ScriptingStringToCppString(loadedName()), "Extra");

    EXPECT_EQ(load(CreateScriptingString("Nowhere"), -1, false, true), nullptr);
    EXPECT_EQ(load(nullptr, 7, false, true), nullptr);
    Frame(0.02);
    EXPECT_EQ(GetLoadedLevelIndex(), 2) << "the current level runs on";
    const char* const kTail = " couldn't be loaded because it has not been added to the build settings.\nTo add a "
                              "level to the build settings use the menu File->Build Settings...";
    EXPECT_EQ(console.Count(std::string("Level 'Nowhere' (-1)") + kTail), 1) << console.Text();
    // The null name is printed as an empty one, along with the index that was asked for.
    EXPECT_EQ(console.Count(std::string("Level '' (7)") + kTail), 1) << console.Text();
}

TEST_F(LevelLoadingTest, PreloadDataReadsItsAssetListAndWritesItAgainUnchanged)
{
    TestDataFolder data;
    const std::string file = SharedAssetsFileName(1);
    std::vector<uint8_t> written;
    {
        DataBuilder builder;
        builder.AddFile(file);
        auto* preload = Produce<PreloadData>();
        // The list is still empty at this point. The builder reads the object when the file is
        // built, so the entries pushed in the loop below are stored too.
        builder.AddObject(file, *preload, 1);
        builder.AdoptObject(*preload);
        // Out of file order, with a null between.
        for (int32_t localID : {3, 2})
        {
            auto* asset = Produce<LevelAsset>();
            builder.AddObject(file, *asset, localID);
            builder.AdoptObject(*asset);
            // The loop runs for 3 and then 2 and puts a null after the first, so the stored list
            // is asset 3, null, asset 2.
            preload->m_Assets.push_back(PPtr<Object>(asset));
            if (localID == 3)
                preload->m_Assets.push_back(PPtr<Object>());
        }
        ASSERT_TRUE(builder.BuildFile(file, written));
        ASSERT_TRUE(builder.WriteFiles(data.Path())) << builder.GetError();
    }

    PreloadData* loaded = data.Load<PreloadData>(file, 1);
    ASSERT_NE(loaded, nullptr);
    // The null entry must come back in its place, as instance ID 0, and the list must not be
    // sorted by local ID.
    const std::vector<int32_t> expected = {data.InstanceIDOf(file, 3), 0, data.InstanceIDOf(file, 2)};
    std::vector<int32_t> read;
    for (const PPtr<Object>& asset : loaded->m_Assets)
        read.push_back(asset.GetInstanceID());
    EXPECT_EQ(read, expected);

    DataBuilder again;
    again.AddFile(file);
    again.AddObject(file, *loaded, 1);
    // The assets are added as 2, 3 this time and were added as 3, 2 before. The bytes must match
    // all the same, so the local IDs and not the order of adding decide the layout.
    for (int32_t localID : {2, 3})
    {
        Object* asset = data.Load<LevelAsset>(file, localID);
        ASSERT_NE(asset, nullptr);
        again.AddObject(file, *asset, localID);
    }
    std::vector<uint8_t> rewritten;
    ASSERT_TRUE(again.BuildFile(file, rewritten));
    EXPECT_EQ(rewritten, written);
}
} // namespace
} // namespace PlayerLoopTesting
