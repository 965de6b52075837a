// The plugin set's leaderboard worker must not outlive the runtime: its
// clean-up stops and joins it, so nothing runs into the process's exit.
#include "Classes/Plugins/PluginServices.h"
#include "Classes/Plugins/ServicePlugins.h"

#include "Runtime/Core/Utilities/InitCleanup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <iterator>
#include <thread>

#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

// Threads of this process whose kernel name starts with the worker's.
int CountWorkerThreads()
{
    int count = 0;
    for (const fs::directory_entry& task : fs::directory_iterator("/proc/self/task"))
    {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name.rfind("KeltoGameServ", 0) == 0)
            ++count;
    }
    return count;
}

// The worker names itself once it runs; wait for that, not for a time.
bool WaitForWorkerThreads(int expected)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (CountWorkerThreads() != expected)
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

TEST(ServicePluginShutdown, TheRuntimeCleanUpJoinsTheLeaderboardWorkerAndAReportedScoreIsKept)
{
    const fs::path home = fs::temp_directory_path() / ("kelto-plugins-" + std::to_string(::getpid()));
    fs::remove_all(home);
    fs::create_directories(home);
    ASSERT_EQ(CountWorkerThreads(), 0);

    Plugins::PluginConfig config = Plugins::ReadPluginConfig(home.string());
    Plugins::ConfigurePluginServices(config);
    KeltoLeaderboardAuthenticate();
    KeltoLeaderboardReportScore("board.a", 42, 0);
    ASSERT_TRUE(WaitForWorkerThreads(1)) << "the leaderboard worker never started";

    RunCleanupCallbacks();
    EXPECT_EQ(CountWorkerThreads(), 0) << "the leaderboard worker outlived the clean-up";
    EXPECT_EQ(Plugins::GetPluginCallCount(), 0);

    // The worker finished what was queued before it stopped.
    std::ifstream store(home / "LeaderboardPlugin" / "GameService.txt");
    const std::string text((std::istreambuf_iterator<char>(store)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("board.a"), std::string::npos) << text;

    // A set made again after the clean-up is stopped again by the next one.
    Plugins::ConfigurePluginServices(config);
    KeltoLeaderboardAuthenticate();
    ASSERT_TRUE(WaitForWorkerThreads(1));
    RunCleanupCallbacks();
    EXPECT_EQ(CountWorkerThreads(), 0);
    fs::remove_all(home);
}
} // namespace
