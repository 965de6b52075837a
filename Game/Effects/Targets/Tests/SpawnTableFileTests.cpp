// The spawners' tables through the value file beside them: a save writes
// the dumped text to the file, a load rebuilds the same table from it, also
// for tables far longer than one read block.
#include "Game/Effects/Targets/Tests/TargetsTestFixture.h"

#include "Game/Effects/Targets/IntervalSpawner.h"
#include "Game/Effects/Targets/LaunchSpawner.h"
#include "Game/SceneUtilities/Behaviours/ObjectValueFile.h"

#include "Platform/Aotrun/System/Collections/Hashtable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace TargetsTest
{
namespace
{
namespace fs = std::filesystem;
using KeltoEngine::GameObject;
using KeltoEngine::Vector3;

// Kept outside the fixture because the engine calls below are plain functions without access to
// it. Each test sets it to its own folder.
std::string s_DataPath;

System::String* DataPath() { return System::String::New(s_DataPath).Get(); }
System::String* LevelName() { return System::String::New("Stage1").Get(); }

// Gives the spawner's table as the text a save would write. DumpTable is called on the concrete
// type: if the spawner isn't an IntervalSpawner it must be a LaunchSpawner. The text is stored in
// the hashtable under the value file's save message.
std::string DumpOf(const Ref<Game::SpawnerBase>& spawner)
{
    Ref<System::Collections::Hashtable> table = New<System::Collections::Hashtable>();
    if (Ref<Game::IntervalSpawner> interval = As<Game::IntervalSpawner>(spawner))
        interval->DumpTable(table);
    else
        Cast<Game::LaunchSpawner>(spawner)->DumpTable(table);
    return table->get_Item(System::String::New(Game::ObjectValueFile::SaveMessage).Get())->ToString()->ToUtf8();
}

// Runs the real value file against a temporary folder. The engine's data path and level name are
// answered by the functions above, so nothing is written to a project's own data.
class SpawnTableFile : public TargetsTest
{
protected:
    void SetUp() override
    {
        TargetsTest::SetUp();
        // mkdtemp writes the unique name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char folder[] = "/tmp/kelto-spawn-table-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        s_DataPath = std::string(folder) + "/Data";
        fs::create_directories(s_DataPath);
        Aotrun::AddInternalCall("KeltoEngine.Application::get_dataPath()", &DataPath);
        Aotrun::AddInternalCall("KeltoEngine.Application::get_loadedLevelName()", &LevelName);
    }
    void TearDown() override
    {
        TargetsTest::TearDown();
        // Removes the parent, which is the folder mkdtemp made, together with the Data folder
        // inside it. The base class is torn down first.
        fs::remove_all(fs::path(s_DataPath).parent_path());
    }

    // Saves through the value file, empties the table by a one-entry load,
    // then loads the file back; answers the file's text.
    std::string RoundTrip(const Ref<Game::SpawnerBase>& spawner, const Ref<Array<float>>& emptyTable)
    {
        Ref<GameObject> object = spawner->get_gameObject();
        Ref<Game::ObjectValueFile> file = object->AddComponent<Game::ObjectValueFile>();
        // Lets the new component run its start before anything is requested from it.
        Frame(kFrame, {});
        file->saveRequested = true;
        // The request is only a flag which the component acts on in its update, so its object has
        // to be named in the frame. The same goes for the load.
        Frame(kFrame, {object});
        // Read as binary, so the text is compared byte for byte with the dump.
        std::ifstream in(file->filePath->ToUtf8(), std::ios::binary);
        const std::string text(std::istreambuf_iterator<char>(in), {});
        spawner->SendMessage("LoadObjectValues"_s, emptyTable, KeltoEngine::SendMessageOptions::RequireReceiver);
        // Shows that the table really changed. Without this check a load that did nothing would
        // pass, as the old table would still be there.
        EXPECT_NE(DumpOf(spawner), text);
        file->loadRequested = true;
        Frame(kFrame, {object});
        return text;
    }
};

TEST_F(SpawnTableFile, LongIntervalAndLaunchTablesComeBackUnchanged)
{
    // 40 waves of interval, speed and three indices; 30 of duration,
    // spare, force and two indices.
    std::vector<float> interval = {40};
    // Six numbers for each wave: interval, speed, the count 3 and its indices. The interval and
    // the first index change from wave to wave, so waves lost or swapped would show in the text.
    for (int i = 0; i < 40; ++i)
        interval.insert(interval.end(), {0.25f + i * 0.125f, 1.5f, 3, static_cast<float>(i % 4), -1, 12});
    std::vector<float> launch = {30};
    // Eight numbers for each wave; with the leading count both lists hold 241. 1/3 has no exact
    // decimal form, so the dump is also checked to give the same text again after being read back.
    for (int i = 0; i < 30; ++i)
        launch.insert(launch.end(), {10.0f + i, 0.75f, -0.7f, 8.5f, 1.0f / 3, 2, 1, static_cast<float>(i % 3)});

    Ref<Game::IntervalSpawner> intervalSpawner =
        NewObject("Row", Vector3(0, 0, 0), {})->AddComponent<Game::IntervalSpawner>();
    intervalSpawner->LoadTable(Numbers(interval));
    Ref<Game::LaunchSpawner> launchSpawner = NewObject("Ramp", Vector3(0, 0, 0), {})->AddComponent<Game::LaunchSpawner>();
    launchSpawner->LoadTable(Numbers(launch));

    const std::string intervalText = DumpOf(intervalSpawner);
    const std::string launchText = DumpOf(launchSpawner);
    // Keeps the tables long enough for the case to mean something: shorter ones would pass without
    // testing long files.
    EXPECT_GT(intervalText.size(), 512u);
    EXPECT_GT(launchText.size(), 512u);
    // The short list is a valid table of one wave without indices: one wave, interval 1, speed 1,
    // count 0. The launch list below needs seven numbers for the same.
    EXPECT_EQ(RoundTrip(intervalSpawner, Numbers({1, 1, 1, 0})), intervalText);
    EXPECT_EQ(DumpOf(intervalSpawner), intervalText);
    EXPECT_EQ(RoundTrip(launchSpawner, Numbers({1, 1, 0, 0, 0, 0, 0})), launchText);
    EXPECT_EQ(DumpOf(launchSpawner), launchText);
    // The short table had left one wave, so 30 can only come from the file.
    EXPECT_EQ(launchSpawner->GetWaveCount(), 30);
}
} // namespace
} // namespace TargetsTest
