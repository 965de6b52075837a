// The mode-C launch spawner on the virtual clock: its launch times, the
// order and spots of its launches, the force jitter and turn, and what it
// reports to a recording controller. Random draws are scripted where a case
// needs them (times first, then per launch: x offset, x jitter, y jitter).
#include "Game/Effects/Targets/Tests/TargetsTestFixture.h"

#include "Game/Effects/Targets/LaunchSpawner.h"
#include "Game/SceneUtilities/Behaviours/ObjectValueFile.h"

#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Physics/Rigidbody.h"

#include "Platform/Aotrun/System/Collections/Hashtable.h"

#include <gtest/gtest.h>

#include <cmath>

namespace TargetsTest
{
namespace
{
using Game::LaunchSpawnEntry;
using Game::LaunchSpawner;
using KeltoEngine::GameObject;
using KeltoEngine::Vector3;

// Builds one wave. The indices point into the spawner's prefab list, here 0 for "A" and 1 for "B";
// -1 takes up a launch without making a clone. The launch times are drawn between 0 and duration,
// one for each index.
Ref<LaunchSpawnEntry> Entry(std::vector<int32_t> indices, float duration, Vector3 force)
{
    Ref<LaunchSpawnEntry> entry = New<LaunchSpawnEntry>();
    entry->prefabIndices = Indices(indices);
    entry->duration = duration;
    entry->forceX = force.x;
    entry->forceY = force.y;
    entry->forceZ = force.z;
    return entry;
}

// Each case sets up a controller if it needs one, makes a spawner with a single wave, scripts the
// random draws, selects the wave and then steps the clock with the spawner updated. The order
// matters: SelectWave draws the launch times at once, so scripted draws must be in place before
// it, and each launch later takes three more draws in the frame it falls due. The results are read
// from the controller's reports, from the clones in the scene and from the recorded ranges of the
// draws.
class Launching : public TargetsTest
{
protected:
    // A spawner at (0, 1, 10) with the prefabs "A" and "B" (each a box with
    // a body, far off the ground) and one entry, its start run.
    Ref<LaunchSpawner> NewSpawner(Ref<LaunchSpawnEntry> entry)
    {
        Ref<LaunchSpawner> spawner = NewObject("Launcher", Vector3(0, 1, 10), {})->AddComponent<LaunchSpawner>();
        for (const char* name : {"A", "B"})
        {
            // Apart from every other prefab: touching ones would turn.
            Ref<GameObject> prefab = NewBox(name, Vector3(50.0f * static_cast<float>(m_Prefabs++), 500, 0), Vector3(1, 1, 1));
            // The launch works on a body; without one there would be no velocity for the cases to
            // check.
            prefab->AddComponent("Rigidbody"_s);
            spawner->prefabs->Add(prefab);
        }
        spawner->entries = Array<LaunchSpawnEntry>::New(1);
        spawner->entries[0] = entry;
        // The spawner isn't named in this frame, so only its start runs and no time passes on its
        // own launch clock.
        Frame(kFrame, {});
        return spawner;
    }

    // Counts on over all spawners of one test. The first spawner's prefabs stand at x 0 and 50,
    // the second's at 100 and 150, so cases that make a spawner in a loop don't stack their
    // prefabs.
    int32_t m_Prefabs = 0;

    // Multiplies the frame number instead of adding up dt, so the number of frames doesn't drift.
    // The slack of 1e-4 keeps the last one: 10 s at 0.1 s gives 100 frames.
    void Run(const Ref<LaunchSpawner>& spawner, float seconds, float dt)
    {
        for (int32_t frame = 1; frame * dt <= seconds + 1e-4f; ++frame)
            Frame(dt, {spawner->get_gameObject()});
    }

    // The clones in launch order (their names and spots).
    static std::vector<std::string> Clones(const Ref<LaunchSpawner>& spawner)
    {
        // The engine's search promises no order of launch, so it is taken from the places: each
        // launch stands a little further back in z than the one before. That holds only while the
        // wave's force has no z part, as in the cases that call this; otherwise clones would move
        // out of their rows.
        std::vector<std::string> found;
        Ref<Aotrun::ArrayOf<Ref<KeltoEngine::Object>>> objects =
            KeltoEngine::Object::FindObjectsOfType(TypeObjectOf<GameObject>());
        std::vector<std::pair<float, std::string>> byRow;
        for (int32_t i = 0; i < objects->get_Length(); ++i)
        {
            Ref<GameObject> object = Cast<GameObject>(objects[i]);
            const std::string name = object->get_name()->ToUtf8();
            // Passes over the prefabs and the launcher, which the search finds too.
            if (name.find("(Clone)") == std::string::npos)
                continue;
            const Vector3 at = object->get_transform()->get_position();
            byRow.emplace_back(spawner->get_transform()->get_position().z - at.z, name);
        }
        std::sort(byRow.begin(), byRow.end());
        for (const auto& [back, name] : byRow)
            found.push_back(name);
        return found;
    }
};

TEST_F(Launching, FourObjectsInTenSecondsAllGoOutAndTheSpawnerFinishesAfterTheDuration)
{
    NewModeC(10);
    Ref<LaunchSpawner> spawner = NewSpawner(Entry({0, 1, 0, 1}, 10, Vector3(0, 5, 0)));
    spawner->SelectWave(0);
    ASSERT_EQ(spawner->spawnTimes->get_Count(), 4);
    // The draws aren't scripted here, so the times can only be checked against their range, with
    // both ends allowed.
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_GE(spawner->spawnTimes->get_Item(i), 0.0f);
        EXPECT_LE(spawner->spawnTimes->get_Item(i), 10.0f);
    }
    EXPECT_EQ(spawner->GetObjectCount(0), 4);
    EXPECT_EQ(spawner->GetWaveCount(), 1);
    Run(spawner, 10.0f, 0.1f);
    // One report for each launch, never a sum, even when several times fall into one frame.
    EXPECT_EQ(TakeReports(), std::vector<std::string>(4, "spawned 1"));
    EXPECT_EQ(Clones(spawner), (std::vector<std::string>{"A(Clone)", "B(Clone)", "A(Clone)", "B(Clone)"}));
    // A time leaves the list when its launch is made, so an empty list means that nothing is
    // waiting.
    EXPECT_EQ(spawner->spawnTimes->get_Count(), 0);
    // elapsed reaches 10 within rounding: one more frame takes it past.
    Frame(0.1f, {spawner->get_gameObject()});
    EXPECT_TRUE(spawner->IsFinished());
    EXPECT_EQ(spawner->state, Game::SpawnerBase::kRunning) << "it stays running after its last launch";
}

TEST_F(Launching, TimesDueInOneFrameLaunchInListOrderAndAStoppedSpawnerOnlyCountsTime)
{
    NewModeC(10);
    Ref<LaunchSpawner> spawner = NewSpawner(Entry({1, 0}, 2, Vector3(0, 5, 0)));
    // Both times fall into the first frame of 0.1 s, and the later one is drawn first. The
    // expected order, B then A, follows the index list {1, 0}; had the second index gone with the
    // smaller time 0.02, A would come first.
    ScriptDraws({0.05f, 0.02f});
    spawner->SelectWave(0);
    Frame(0.1f, {spawner->get_gameObject()});
    EXPECT_EQ(TakeReports(), (std::vector<std::string>{"spawned 1", "spawned 1"}));
    EXPECT_EQ(Clones(spawner), (std::vector<std::string>{"B(Clone)", "A(Clone)"}));

    spawner->Stop();
    // With the 0.1 s before the stop this makes 2.1 s, past the duration of 2. IsFinished can only
    // be true if time goes on while stopped.
    Run(spawner, 2.0f, 0.1f);
    EXPECT_TRUE(spawner->IsFinished());
    EXPECT_EQ(spawner->GetObjectCount(3), 0) << "a wave beyond the table";
}

TEST_F(Launching, ADueTimeWithNoSpawnsLeftIsDroppedAndAListedMinusOneStillReports)
{
    Ref<RecordingModeC> controller = NewModeC(0);
    Ref<LaunchSpawner> spawner = NewSpawner(Entry({-1, 0}, 1, Vector3(0, 5, 0)));
    ScriptDraws({0.05f, 0.5f});
    spawner->SelectWave(0);
    // The first time, 0.05, is due but the controller has nothing left to spawn. The time is used
    // up without a launch, a report or a step of launchCount.
    Frame(0.1f, {spawner->get_gameObject()});
    EXPECT_EQ(TakeReports(), std::vector<std::string>{});
    EXPECT_EQ(spawner->spawnTimes->get_Count(), 1) << "the due time is gone, the later one waits";
    EXPECT_EQ(spawner->launchCount, 0);
    controller->waveRemaining = 5;
    // Takes the spawner to 0.6 s, past the waiting time of 0.5. Since launchCount is still 0, this
    // launch uses index 0 of the list and not index 1, although it is the second time.
    Run(spawner, 0.5f, 0.1f);
    // The first listed element goes out with the first launch made: -1.
    EXPECT_EQ(TakeReports(), std::vector<std::string>{"spawned 1"});
    EXPECT_EQ(Clones(spawner), std::vector<std::string>{});
}

TEST_F(Launching, TheThirdLaunchStandsPointNineBackAtTheSpawnersHeightWithinTwoInX)
{
    NewModeC(10);
    Ref<LaunchSpawner> spawner = NewSpawner(Entry({0, 0, 1}, 1, Vector3(0, 5, 0)));
    // Only the times are scripted, all within the first frame. The x offsets stay random, so x is
    // checked by its range alone.
    ScriptDraws({0.01f, 0.02f, 0.03f});
    spawner->SelectWave(0);
    Frame(0.1f, {spawner->get_gameObject()});
    const std::vector<std::pair<float, float>> ranges = TakeDrawRanges();
    // Three draws for the times and three for each of three launches, 12 in all. The index used
    // next relies on this count.
    ASSERT_EQ(ranges.size(), 3u + 3 * 3);
    // The third launch's x offset: draw 3 + 2 * 3.
    EXPECT_EQ(ranges[9], (std::pair<float, float>(-2.0f, 2.0f)));
    // Prefab B is listed only once, as the third, so the name finds that launch without doubt.
    Ref<GameObject> third = KeltoEngine::GameObject::Find("B(Clone)"_s);
    ASSERT_TRUE(third);
    const Vector3 at = third->get_transform()->get_position();
    EXPECT_NEAR(at.z, 10 - 0.9f, 1e-4f);
    // Read in the launch frame itself, before the upward force has moved the clone, so it is still
    // at the spawner's height.
    EXPECT_NEAR(at.y, 1.0f, 1e-4f);
    EXPECT_LE(std::fabs(at.x), 2.0f);
}

// Up to 0.8 to the side the x jitter may go both ways. At 1.0 the half that points outwards is cut
// off: a spot at -1 draws from 0 to 1, a spot at 1 from -1 to 0. The y jitter keeps its full range
// throughout.
TEST_F(Launching, TheForceJitterNeverPushesASpotFarToOneSideFurtherOut)
{
    const struct
    {
        float dx;
        std::pair<float, float> jitter;
    } cases[] = {{-1.0f, {0.0f, 1.0f}}, {0.5f, {-1.0f, 1.0f}}, {0.8f, {-1.0f, 1.0f}}, {1.0f, {-1.0f, 0.0f}}};
    NewModeC(10);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.dx);
        Ref<LaunchSpawner> spawner = NewSpawner(Entry({0}, 1, Vector3(0, 5, 0)));
        ScriptDraws({0.01f, c.dx, 0, 0});
        spawner->SelectWave(0);
        // Throws away the range of the time draw, so that the next take holds just the launch's
        // three: x offset, x jitter, y jitter.
        TakeDrawRanges();
        Frame(0.1f, {spawner->get_gameObject()});
        const std::vector<std::pair<float, float>> ranges = TakeDrawRanges();
        ASSERT_EQ(ranges.size(), 3u);
        EXPECT_EQ(ranges[1], c.jitter);
        EXPECT_EQ(ranges[2], (std::pair<float, float>(-1.0f, 1.0f))) << "the y jitter";
    }
}

// A sideways force of 0.7 turns the clone and 0.5 doesn't, so the limit lies between them. The
// turn to the left reads as 315, since Euler angles are given from 0 to 360 and not as -45.
TEST_F(Launching, AClonePushedSidewaysTurnsFortyFiveDegreesAndABodyOnAChildIsLaunched)
{
    const struct
    {
        float forceX, yaw;
    } cases[] = {{0.7f, 45}, {-0.7f, 315}, {0.5f, 0}};
    NewModeC(10);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.forceX);
        Ref<LaunchSpawner> spawner = NewSpawner(Entry({0}, 1, Vector3(c.forceX, 5, 2)));
        // Offset and both jitters are zero, so the velocity can be compared with the entry's force
        // directly.
        ScriptDraws({0.01f, 0, 0, 0});
        spawner->SelectWave(0);
        Frame(0.1f, {spawner->get_gameObject()});
        Ref<GameObject> clone = KeltoEngine::GameObject::Find("A(Clone)"_s);
        ASSERT_TRUE(clone);
        EXPECT_NEAR(clone->get_transform()->get_eulerAngles().y, c.yaw, 1e-3f);
        // The force shows in the velocity only after a further frame.
        Frame(kFrame, {});
        const Vector3 velocity = clone->GetComponent<KeltoEngine::Rigidbody>()->get_velocity();
        EXPECT_NEAR(velocity.x, c.forceX, 1e-3f);
        EXPECT_NEAR(velocity.z, 2.0f, 1e-3f);
        // The next round looks for the same name "A(Clone)". Without this, and the frame that
        // completes the removal, Find could return the old clone.
        KeltoEngine::Object::Destroy(clone);
        Frame(kFrame, {});
    }

    // A prefab whose body sits on a child goes out through the child's body.
    Ref<LaunchSpawner> spawner = NewSpawner(Entry({0}, 1, Vector3(0.3f, 5, 2)));
    Ref<GameObject> holder = NewObject("Holder", Vector3(0, 500, 0), {});
    Ref<GameObject> body = NewBox("Body", Vector3(0, 500, 0), Vector3(1, 1, 1));
    body->AddComponent("Rigidbody"_s);
    body->get_transform()->set_parent(holder->get_transform());
    // Replaces prefab A before the wave is launched, so index 0 now brings out the holder, which
    // has no body of its own.
    spawner->prefabs->set_Item(0, holder);
    ScriptDraws({0.01f, 0, 0, 0});
    spawner->SelectWave(0);
    Frame(0.1f, {spawner->get_gameObject()});
    Frame(kFrame, {});
    Ref<GameObject> clone = KeltoEngine::GameObject::Find("Holder(Clone)"_s);
    ASSERT_TRUE(clone);
    const Vector3 velocity = clone->get_transform()->GetChild(0)->GetComponent<KeltoEngine::Rigidbody>()->get_velocity();
    EXPECT_NEAR(velocity.x, 0.3f, 1e-3f);
    EXPECT_NEAR(velocity.z, 2.0f, 1e-3f);
}

TEST_F(Launching, TheTableLoadsAndDumpsItsNumbersAndABadListKeepsTheOldTable)
{
    Ref<LaunchSpawner> spawner = NewSpawner(Entry({0}, 1, Vector3(0, 5, 0)));
    // The list reads: one wave; duration 10, a spare 7, force (0.5, 6, -1), four indices, then the
    // indices themselves. These are cut towards zero, -1.5 to -1 and 2.9 to 2, while the spare
    // comes back in the dump unchanged.
    spawner->LoadTable(Numbers({1, 10, 7, 0.5f, 6, -1, 4, 0, 1, -1.5f, 2.9f, 99}));
    Ref<System::Collections::Hashtable> table = New<System::Collections::Hashtable>();
    spawner->DumpTable(table);
    // The trailing number is not the table's.
    EXPECT_EQ(table->get_Item(System::String::New(Game::ObjectValueFile::SaveMessage).Get())->ToString()->ToUtf8(),
              "1,10,7,0.5,6,-1,4,0,1,-1,2,");
    // All four listed indices count, including the -1 that makes no clone.
    EXPECT_EQ(spawner->GetObjectCount(0), 4);

    // Announces four indices but ends after one. The list is refused as a whole.
    spawner->LoadTable(Numbers({1, 10, 7, 0.5f, 6, -1, 4, 0}));
    EXPECT_EQ(spawner->GetObjectCount(0), 4) << "the old table stays";
}
} // namespace
} // namespace TargetsTest
