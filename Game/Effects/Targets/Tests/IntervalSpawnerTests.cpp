// The mode-B interval spawner on the virtual clock: when it clones, what it
// reports to a recording controller, its wave selection, and its spawn
// table's numbers and text.
#include "Game/Effects/Targets/Tests/TargetsTestFixture.h"

#include "Game/Effects/Targets/IntervalSpawner.h"
#include "Game/Effects/Targets/TargetWatcher.h"
#include "Game/SceneUtilities/Behaviours/ObjectValueFile.h"

#include "ScriptingApi/Animation/Animation.h"
#include "ScriptingApi/Core/Transform.h"

#include "Platform/Aotrun/System/Collections/Hashtable.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/Testing/AnimationTestSupport.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

#include <gtest/gtest.h>

namespace TargetsTest
{
namespace
{
using Game::IntervalSpawnEntry;
using Game::IntervalSpawner;
using KeltoEngine::GameObject;
using KeltoEngine::Vector3;

Ref<IntervalSpawnEntry> Entry(std::vector<int32_t> indices, float interval, float speed)
{
    Ref<IntervalSpawnEntry> entry = New<IntervalSpawnEntry>();
    entry->prefabIndices = Indices(indices);
    entry->interval = interval;
    entry->animationSpeed = speed;
    return entry;
}

// "interval speed [indices]" per entry.
std::string TableOf(const Ref<IntervalSpawner>& spawner)
{
    std::string text;
    for (int32_t i = 0; i < spawner->entries->get_Length(); ++i)
    {
        Ref<IntervalSpawnEntry> entry = spawner->entries[i];
        // Show prints a vector, so the two numbers travel as x and y with a filler z: interval 2.5
        // and speed 1.5 read "(2.50, 1.50, 0.00)".
        text += ::SceneBehavioursTest::Show(Vector3(entry->interval, entry->animationSpeed, 0)) + " [";
        for (int32_t j = 0; j < entry->prefabIndices->get_Length(); ++j)
            text += (j ? " " : "") + std::to_string(entry->prefabIndices[j]);
        text += "] ";
    }
    return text;
}

std::string Dumped(const Ref<IntervalSpawner>& spawner)
{
    Ref<System::Collections::Hashtable> table = New<System::Collections::Hashtable>();
    // DumpTable writes its text into the table it is given, under the value file's SaveMessage
    // key; it is read back from there.
    spawner->DumpTable(table);
    return table->get_Item(System::String::New(Game::ObjectValueFile::SaveMessage).Get())->ToString()->ToUtf8();
}

class IntervalSpawning : public TargetsTest
{
protected:
    // A spawner at (1, 2, 3) with the prefab "Crate" (one watcher) and the
    // entries, its start run.
    Ref<IntervalSpawner> NewSpawner(std::initializer_list<Ref<IntervalSpawnEntry>> entries)
    {
        Ref<GameObject> crate = NewObject("Crate", Vector3(0, 50, 0), {});
        crate->AddComponent<Game::TargetWatcher>();
        Ref<IntervalSpawner> spawner = NewObject("Spawner", Vector3(1, 2, 3), {})->AddComponent<IntervalSpawner>();
        // The first prefab, so index 0 in an entry means the crate. Tests that add another reach
        // it as index 1.
        spawner->prefabs->Add(crate);
        spawner->entries = Array<IntervalSpawnEntry>::New(static_cast<int32_t>(entries.size()));
        int32_t i = 0;
        for (const Ref<IntervalSpawnEntry>& entry : entries)
            spawner->entries[i++] = entry;
        // Runs the spawner's Start with prefabs and entries already in place; it is left stopped
        // at wave 0 until a test selects a wave.
        Frame(kFrame, {});
        return spawner;
    }

    // Frames of dt, the spawner updated, noting "<time> <report>" for each
    // report.
    std::vector<std::string> RunNoting(const Ref<IntervalSpawner>& spawner, float seconds, float dt)
    {
        std::vector<std::string> timeline;
        const float start = ::EffectsTest::GameTime();
        // The time is frame * dt and not a running sum, and the small tolerance keeps the last
        // frame when rounding puts it just over: 1.2 s at 0.1 s gives 12 frames.
        for (int32_t frame = 1; frame * dt <= seconds + 1e-4f; ++frame)
        {
            Frame(dt, {spawner->get_gameObject()});
            // Taken after every frame, so each report gets the time of its own frame, in whole
            // hundredths of a second since the call: 0.1 s reads "10".
            for (const std::string& report : TakeReports())
                timeline.push_back(std::to_string(static_cast<int>((::EffectsTest::GameTime() - start) * 100 + 0.5f)) +
                                   " " + report);
        }
        return timeline;
    }

    static int32_t CountNamed(const char* name);
};

// Compares full names, so "Crate(Clone)" counts the copies and leaves out the prefab "Crate",
// which is in the scene as well.
int32_t IntervalSpawning::CountNamed(const char* name)
{
    int32_t count = 0;
    Ref<Aotrun::ArrayOf<Ref<KeltoEngine::Object>>> objects =
        KeltoEngine::Object::FindObjectsOfType(TypeObjectOf<GameObject>());
    for (int32_t i = 0; i < objects->get_Length(); ++i)
        if (objects[i]->get_name()->ToUtf8() == name)
            ++count;
    return count;
}

TEST_F(IntervalSpawning, ClonesOnTheFirstUpdateAfterSelectionThenEachTimeMoreThanTheIntervalHasPassed)
{
    NewModeB(10);
    // 0.45 lies between two frame times of 0.1 s, so rounding cannot shift a spawn. Selection
    // makes the first one due at once, at 0.1 s; the next need 0.5 s each, as 0.4 is not over
    // 0.45, which gives 0.6 and 1.1 s.
    Ref<IntervalSpawner> spawner = NewSpawner({Entry({0}, 0.45f, 1)});
    EXPECT_EQ(RunNoting(spawner, 0.3f, 0.1f), std::vector<std::string>{}) << "stopped until a wave is selected";
    // Selecting a wave also sets the spawner running; no call to Play is needed.
    spawner->SelectWave(0);
    EXPECT_EQ(spawner->state, Game::SpawnerBase::kRunning);
    EXPECT_EQ(RunNoting(spawner, 1.2f, 0.1f), (std::vector<std::string>{"10 spawned 1", "60 spawned 1", "110 spawned 1"}));
    EXPECT_EQ(CountNamed("Crate(Clone)"), 3);
    spawner->Stop();
    EXPECT_EQ(RunNoting(spawner, 1.0f, 0.1f), std::vector<std::string>{});
}

TEST_F(IntervalSpawning, TheCloneStandsAtTheSpawnerAndCountsItsActiveWatchersOffTheExcludedLayer)
{
    NewModeB(10);
    // Index 1 has no prefab yet: the stack is added below, before the wave is selected.
    Ref<IntervalSpawner> spawner = NewSpawner({Entry({1}, 0.45f, 1)});
    Ref<GameObject> stack = NewObject("Stack", Vector3(0, 50, 0), {});
    stack->AddComponent<Game::TargetWatcher>();
    const auto part = [&](const char* name, bool excluded, bool active) {
        Ref<GameObject> piece = NewObject(name, Vector3(0, 51, 0), {});
        piece->AddComponent<Game::TargetWatcher>();
        piece->get_transform()->set_parent(stack->get_transform());
        if (excluded)
            SetLayer(piece, kExcludedLayer);
        piece->SetActive(active);
    };
    // Of the stack's four watchers two count: the one on its root and Upper. Decor is on the
    // excluded layer and Hidden is inactive, so the report says 2.
    part("Upper", false, true);
    part("Decor", true, true);
    part("Hidden", false, false);
    spawner->prefabs->Add(stack);
    spawner->SelectWave(0);
    Frame(kFrame, {spawner->get_gameObject()});
    EXPECT_EQ(TakeReports(), std::vector<std::string>{"spawned 2"});
    Ref<GameObject> clone = KeltoEngine::GameObject::Find("Stack(Clone)"_s);
    ASSERT_TRUE(clone);
    EXPECT_EQ(::SceneBehavioursTest::Show(clone->get_transform()->get_position()), "(1.00, 2.00, 3.00)");
}

TEST_F(IntervalSpawning, NoSpawnsLeftRestartsTheTimerWithoutCloneOrReportAndAPickOfMinusOneReportsZero)
{
    // The controller has no spawns left at first; the test raises waveRemaining later.
    Ref<RecordingModeB> controller = NewModeB(0);
    Ref<IntervalSpawner> spawner = NewSpawner({Entry({-1}, 0.45f, 1)});
    spawner->SelectWave(0);
    // The selection made a spawn due, so this update reaches the spawn step, finds nothing left
    // and only sets the timer back to 0.
    Frame(0.1f, {spawner->get_gameObject()});
    EXPECT_EQ(spawner->elapsed, 0.0f) << "the timer restarts";
    EXPECT_EQ(TakeReports(), std::vector<std::string>{});
    controller->waveRemaining = 1;
    // Counting from 0 again, 0.4 s is not over 0.45 but 0.5 s is. The pick of -1 clones nothing,
    // yet the spawn is still reported, with 0 targets.
    EXPECT_EQ(RunNoting(spawner, 0.5f, 0.1f), std::vector<std::string>{"50 spawned 0"});
    EXPECT_EQ(CountNamed("Crate(Clone)"), 0);
}

TEST_F(IntervalSpawning, SelectWaveTakesTheLastEntryBeyondTheTableAndChangesNothingWithAnEmptyOne)
{
    NewModeB(10);
    Ref<IntervalSpawner> spawner = NewSpawner({Entry({0}, 0.5f, 1), Entry({0}, 2.0f, 1)});
    spawner->SelectWave(5);
    EXPECT_EQ(spawner->waveIndex, 1);
    EXPECT_EQ(spawner->waveTime, 2.0f);
    // The timer starts at the full interval, which is what makes the first update after a
    // selection spawn.
    EXPECT_EQ(spawner->elapsed, 2.0f);

    Ref<IntervalSpawner> empty = NewSpawner({});
    empty->SelectWave(0);
    EXPECT_EQ(empty->state, Game::SpawnerBase::kStopped);
    EXPECT_EQ(empty->waveIndex, 0);
    // 3 is the time the spawner had before: with no entry to take, the selection leaves it alone.
    EXPECT_EQ(empty->waveTime, 3.0f);
    EXPECT_EQ(RunNoting(empty, 0.5f, 0.1f), std::vector<std::string>{});
}

TEST_F(IntervalSpawning, SelectingAWaveGivesEveryStateOfItsAnimationsTheWavesSpeed)
{
    NewModeB(10);
    Ref<IntervalSpawner> spawner = NewSpawner({Entry({0}, 0.5f, 1), Entry({0}, 0.5f, 0.25f)});
    ::Animation* natives[] = {
        NewLegacyTestAnimation("Belt", {NewLegacyTestClip("run", kWrapOnce, 1), NewLegacyTestClip("idle", kWrapOnce, 1)}),
        NewLegacyTestAnimation("Arm", {NewLegacyTestClip("swing", kWrapOnce, 1)})};
    for (::Animation* native : natives)
        spawner->animations->Add(Wrap<KeltoEngine::Animation>(reinterpret_cast<::Object*>(native)));
    spawner->SelectWave(1);
    EXPECT_EQ(natives[0]->GetState("run")->GetSpeed(), 0.25f);
    // Both states of one animation are checked, so setting the speed of a single clip would not be
    // enough.
    EXPECT_EQ(natives[0]->GetState("idle")->GetSpeed(), 0.25f);
    EXPECT_EQ(natives[1]->GetState("swing")->GetSpeed(), 0.25f);
    // Going back to speed 1 gives 1 and not 0.25, so the speed is set anew and not multiplied onto
    // the last one.
    spawner->SelectWave(0);
    EXPECT_EQ(natives[1]->GetState("swing")->GetSpeed(), 1.0f);
}

TEST_F(IntervalSpawning, TheTableLoadsFromNumbersTruncatingCountsAndDumpsTheSameNumbers)
{
    Ref<IntervalSpawner> spawner = NewSpawner({});
    // The numbers are the entry count, then for each entry its interval, speed, index count and
    // indices: 1 | 2.5 1.5 2 | 0 3.
    spawner->LoadTable(Numbers({1, 2.5f, 1.5f, 2, 0, 3}));
    EXPECT_EQ(TableOf(spawner), "(2.50, 1.50, 0.00) [0 3] ");
    EXPECT_EQ(Dumped(spawner), "1,2.5,1.5,2,0,3,");

    // The count 2.9 becomes 2 and the index -1.5 becomes -1, cut towards zero. The second entry
    // has 0 indices, which is a valid, empty list. The dump then writes the cut numbers.
    spawner->LoadTable(Numbers({2, 0.5f, 1, 2.9f, -1.5f, 2, 0.25f, 2, 0}));
    EXPECT_EQ(TableOf(spawner), "(0.50, 1.00, 0.00) [-1 2] (0.25, 2.00, 0.00) [] ");
    EXPECT_EQ(Dumped(spawner), "2,0.5,1,2,-1,2,0.25,2,0,");
    EXPECT_EQ(TakeReports(), std::vector<std::string>{});
}

TEST_F(IntervalSpawning, AListThatDoesNotFitItsCountsIsLoggedAndTheOldTableKept)
{
    Ref<IntervalSpawner> spawner = NewSpawner({Entry({0}, 0.5f, 1)});
    const struct
    {
        const char* name;
        std::vector<float> numbers;
    } bad[] = {
        {"short of its indices", {2, 0.5f, 1, 1, 0, 0.5f, 1, 3, 0}},
        {"short of an entry", {2, 0.5f, 1, 1, 0}},
        {"a negative count", {-1}},
        {"a negative list length", {1, 0.5f, 1, -2}},
    };
    for (const auto& c : bad)
    {
        SCOPED_TRACE(c.name);
        // Cleared for each list, so the message found below belongs to this one.
        Log().Clear();
        spawner->LoadTable(Numbers(c.numbers));
        EXPECT_EQ(TableOf(spawner), "(0.50, 1.00, 0.00) [0] ");
        EXPECT_NE(Log().Text().find("does not match its counts"), std::string::npos) << Log().Text();
    }
    spawner->LoadTable(Numbers({}));
    EXPECT_EQ(TableOf(spawner), "(0.50, 1.00, 0.00) [0] ") << "an empty list changes nothing";
}
} // namespace
} // namespace TargetsTest
