// The frame-timer developer test: its start-up lines frame by frame, and
// its two ways of loading every enemy model (scheduler routines a frame
// apart, engine coroutines through the loader).
#include "Game/Battle/FrameTimerButton.h"
#include "Game/Battle/Tests/BattleTestFixture.h"
#include "Game/Data/GameData.h"
#include "Game/SceneUtilities/Behaviours/RoutineScheduler.h"

#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"

#include <sstream>
#include <string>
#include <vector>

namespace BattleTest
{
namespace
{
using Game::FrameTimerButton;
using Game::GameData;
using KeltoEngine::GameObject;
using KeltoEngine::Vector3;

// Swaps the static list of enemy prefab names for one of the test's own, so each test decides
// which models exist and which fail to load. The timer object, its log lines and the frame counter
// are then read through the helpers below.
class FrameTimerTest : public BattleTest
{
protected:
    void SetUp() override
    {
        BattleTest::SetUp();
        // The name list is static data shared with other tests, so the handle keeps the original
        // until TearDown puts it back.
        m_SavedNames = Handle<Array<System::String>>(GameData::Statics().enemyPrefabNames);
    }
    void TearDown() override
    {
        GameData::Statics().enemyPrefabNames = m_SavedNames.Get();
        BattleTest::TearDown();
    }
    // Model names, of which those in `present` have a prefab.
    void SetModels(std::initializer_list<const char*> names, std::initializer_list<const char*> present)
    {
        // A name in the first list but not in the second stays in the table with no resource
        // behind it, which is how a test sets up a failing load.
        Ref<Array<System::String>> list = Array<System::String>::New(int32_t(names.size()));
        int32_t i = 0;
        for (const char* name : names)
            list[i++] = System::String::New(name);
        GameData::Statics().enemyPrefabNames = list;
        for (const char* name : present)
        {
            Ref<GameObject> prefab = NewObject(name, Vector3(0, 0, 0), {});
            prefab->SetActive(false);
            // The resource key is the folder constant followed directly by the model name, so
            // ModelA is registered as the folder text plus "ModelA".
            SetResource(std::string(GameData::kEnemyPrefabFolder) + name, prefab);
        }
    }
    Ref<FrameTimerButton> NewTimer()
    {
        // Must run before Tick, which hands m_Timer to the frame.
        m_Timer = NewObject("Timer", Vector3(0, 0, 0), {});
        return m_Timer->AddComponent<FrameTimerButton>();
    }
    // The step lines logged so far ("<frame> queued A"), in order.
    std::vector<std::string> Steps()
    {
        // Only lines containing the separator count, so other log output, such as the loader's
        // failure line, is skipped. A logged line made of frame 12, the separator, a time and "
        // queued A" comes back as "12 queued A". The search for the space begins after the
        // separator, so a space inside the separator itself cannot be mistaken for it. A space
        // must follow the time, because substr throws when find returns npos.
        std::vector<std::string> steps;
        std::istringstream lines(Log().Text());
        for (std::string line; std::getline(lines, line);)
        {
            const size_t separator = line.find(FrameTimerButton::kSeparator);
            if (separator == std::string::npos)
                continue;
            // Keep the frame and the step with its name, drop the real time.
            const size_t step = line.find(' ', separator + std::string(FrameTimerButton::kSeparator).size());
            steps.push_back(line.substr(0, separator) + line.substr(step));
        }
        return steps;
    }
    void Tick() { Frame(kFrame, {m_Timer}); }
    static std::string Frames(int32_t offset) { return std::to_string(KeltoEngine::Time::get_frameCount() + offset); }

    Ref<GameObject> m_Timer;
    Handle<Array<System::String>> m_SavedNames;
};

TEST_F(FrameTimerTest, WithoutModelNamesTheButtonsStartNothing)
{
    // An empty list, not a null one: both ways of loading have to cope with zero names, logging no
    // step and leaving no task in the scheduler.
    SetModels({}, {});
    Ref<FrameTimerButton> timer = NewTimer();
    timer->LoadAll(false);
    timer->LoadAll(true);
    EXPECT_TRUE(Steps().empty());
    EXPECT_FALSE(timer->scheduler->HasTasks());
}

TEST_F(FrameTimerTest, SchedulerRoutinesCloneOnTheNextTickAndLogDoneOnTheOneAfter)
{
    SetModels({"ModelA", "Missing", "ModelB"}, {"ModelA", "ModelB"});
    Ref<GameObject> container = NewObject(FrameTimerButton::kContainerName, Vector3(0, 0, 0), {});
    Ref<FrameTimerButton> timer = NewTimer();
    Tick();
    // Read before LoadAll with no tick in between, so all three queued lines must carry this frame
    // number.
    const std::string queuedAt = Frames(0);
    timer->LoadAll(false);
    EXPECT_EQ(Steps(), (std::vector<std::string>{queuedAt + " queued ModelA", queuedAt + " queued Missing",
                                                 queuedAt + " queued ModelB"}));
    // Queuing alone clones nothing: no clone exists until the scheduler's next tick.
    EXPECT_FALSE(GameObject::Find("Timed ModelA"_s) || container->get_transform()->get_childCount());

    // Three names were queued but Missing has no prefab, so two clones land in the container. The
    // count is asserted because GetChild is called on both indices.
    Tick();
    EXPECT_EQ(Steps().size(), 3u) << "cloned, no done line yet";
    ASSERT_EQ(container->get_transform()->get_childCount(), 2);
    for (int32_t i = 0; i < 2; ++i)
    {
        Ref<GameObject> clone = container->get_transform()->GetChild(i)->get_gameObject();
        EXPECT_FALSE(clone->get_activeSelf());
        EXPECT_EQ(clone->get_name()->ToUtf8().substr(0, 6), "Timed ");
    }
    Tick();
    const std::string doneAt = Frames(0);
    std::vector<std::string> steps = Steps();
    // Three queued lines plus two done lines. Missing never gets a done line, and its task still
    // has to end for HasTasks to be false below.
    ASSERT_EQ(steps.size(), 5u);
    // The scheduler visits its newest task first.
    EXPECT_EQ(steps[3], doneAt + " done ModelB");
    EXPECT_EQ(steps[4], doneAt + " done ModelA");
    EXPECT_NE(doneAt, queuedAt);
    EXPECT_FALSE(timer->scheduler->HasTasks());
}

TEST_F(FrameTimerTest, EngineRoutinesLoadThroughTheLoaderAndLogTheirClones)
{
    SetModels({"ModelA", "Missing"}, {"ModelA"});
    Ref<GameObject> container = NewObject(FrameTimerButton::kContainerName, Vector3(0, 0, 0), {});
    Ref<FrameTimerButton> timer = NewTimer();
    Tick();
    const std::string at = Frames(0);
    // No tick follows this call, so everything checked next happened inside LoadAll. That is why
    // ModelA's done line comes before Missing is queued, unlike the scheduler's way, where all
    // names are queued first.
    timer->LoadAll(true);
    // The loader has returned before the routine goes on: it is never busy.
    EXPECT_EQ(Steps(), (std::vector<std::string>{at + " queued ModelA", at + " done ModelA", at + " queued Missing"}));
    ASSERT_EQ(container->get_transform()->get_childCount(), 1);
    EXPECT_EQ(container->get_transform()->GetChild(0)->get_name()->ToUtf8(), "Timed ModelA");
    EXPECT_TRUE(Log().Contains("Prefab load failed: ")) << "the loader's own failure line";

    // Pressed again: a second full set.
    timer->LoadAll(true);
    EXPECT_EQ(container->get_transform()->get_childCount(), 2);
}

TEST_F(FrameTimerTest, TheStartUpLogsItsFiveLinesOnFiveFrames)
{
    SetModels({}, {});
    NewTimer();
    std::vector<int32_t> seenAt;
    // Each text is looked for only once the one before it has been seen. Two lines logged in one
    // tick would both be recorded with the same frame and fail the plus-one check below. Ten ticks
    // let the first line come as late as the sixth and still leave room for the other four.
    for (int32_t frame = 1; frame <= 10 && seenAt.size() < 5; ++frame)
    {
        Tick();
        while (seenAt.size() < 5 && Log().Contains(FrameTimerButton::kStartTexts[seenAt.size()]))
            seenAt.push_back(frame);
    }
    ASSERT_EQ(seenAt.size(), 5u);
    for (size_t line = 1; line < 5; ++line)
        EXPECT_EQ(seenAt[line], seenAt[line - 1] + 1) << FrameTimerButton::kStartTexts[line];
}
} // namespace
} // namespace BattleTest
