/*
 * Gives each save store test a folder of its own and a way to act out a new run of the game. SetUp
 * points the platform paths at a new temporary folder and then calls Restart, which initialises
 * the settings and the store again; this order matters, because the store takes its paths from the
 * platform at that moment. The file helpers work on raw bytes, so tests can compare layouts
 * exactly, and the log helpers read the shared lists of logged lines and levels.
 */
#include "Game/DataIO/Tests/SaveStoreFixture.h"

#include "Game/Core/GameSettings.h"
#include "Game/DataIO/SaveStore.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace DataIOTest
{
void SaveStoreTest::SetUp()
{
    // The process id keeps parallel runs apart and the counter keeps tests within one run apart:
    // in process 4711 the names end in 4711-0, then 4711-1.
    static std::atomic<int> s_Count{0};
    m_Home = ::testing::TempDir() + "kelto-savestore-" + std::to_string(getpid()) + "-" + std::to_string(s_Count++);
    std::filesystem::remove_all(m_Home);
    std::filesystem::create_directories(m_Home);
    SetPersistentDataPath(m_Home);
    SetDataPath(m_Home + "/Data");
    SetPlatform(8);
    Restart(true);
}

void SaveStoreTest::TearDown()
{
    SetPlatform(8);
    SetDebugBuild(false);
    // With an error code passed in, remove_all reports a failure there and does not throw out of
    // TearDown.
    std::error_code ignored;
    std::filesystem::remove_all(m_Home, ignored);
}

void SaveStoreTest::Restart(bool development)
{
    SetDebugBuild(development);
    Game::GameSettings::cctor();
    // Cleared between the two steps, so the settings' own lines are dropped while those of the
    // store's start-up load can still be counted.
    ForgetLog();
    Game::SaveStore::cctor();
}

std::string SaveStoreTest::CurrentFile(bool development)
{
    return development ? "gamesave12.debug.sav" : "gamesave12.sav";
}

void SaveStoreTest::WriteFile(const std::string& path, const ByteList& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

ByteList SaveStoreTest::ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return ByteList(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool SaveStoreTest::Exists(const std::string& path) { return std::filesystem::exists(path); }

std::vector<std::string> SaveStoreTest::FilesInHome() const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_Home))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

size_t SaveStoreTest::CountLogged(int32_t level)
{
    return static_cast<size_t>(std::count(LoggedLevels().begin(), LoggedLevels().end(), level));
}

void SaveStoreTest::ForgetLog()
{
    LoggedLines().clear();
    LoggedLevels().clear();
}
} // namespace DataIOTest
