// The session through the whole test player, headless, against the fake
// game servers on loopback: a login walks the session from 5 through 1 and
// 2 to 3, loading the login and the game scene, with the login server's
// values, the posted identity and the game server's reply stored; a second
// session host removes itself. An unreachable gateway and a login server
// that never answers end the chain with no socket left.
#include "Game/Tests/PlayerRunText.h"
#include "Game/Session/Tests/TestPeer.h"
#include "Tools/FakeGameServer/FakeGameServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;
using GameRunTest::Quote;
using GameRunTest::Split;

constexpr const char* kKey = "session run key";

std::unique_ptr<FakeGameServer::Server> Fake(const std::string& json)
{
    return std::make_unique<FakeGameServer::Server>(FakeGameServer::ParseScenario(json));
}

std::string Gateway(int loginPort)
{
    return std::string(R"({"role":"gateway","key":")") + kKey +
           R"(","expect":{"loginName":"player","loginKey":"pass","platformCode":1},)"
           R"("reply":{"result":0,"ticket":41,"accountId":9,"entries":[)"
           R"({"status":0,"id":1,"host":"127.0.0.1","port":)" +
           std::to_string(loginPort) + R"(,"name":"login"}]}})";
}

// Lines of output in order that contain part.
std::vector<std::string> LinesWith(const std::string& output, const std::string& part)
{
    std::vector<std::string> lines;
    for (const std::string& line : Split(output, '\n'))
        if (line.find(part) != std::string::npos)
            lines.push_back(line);
    return lines;
}

bool Has(const std::string& output, const std::string& part) { return output.find(part) != std::string::npos; }

class SessionRunTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_Folder = fs::temp_directory_path() / ("kelto-session-run-" + std::to_string(getpid()));
        fs::remove_all(s_Folder);
        fs::create_directories(s_Folder);
        s_Built = GameRunTest::BuildData(s_Folder, KELTO_GAME_TEST_DATABUILD, KELTO_GAME_CONTENT, KELTO_SESSION_SCENE);
    }
    static void TearDownTestSuite()
    {
        if (!s_Failed)
            fs::remove_all(s_Folder);
    }
    void SetUp() override { ASSERT_TRUE(s_Built) << "see " << (s_Folder / "build.log"); }
    void TearDown() override { s_Failed = s_Failed || HasFailure(); }

    // A run of the player on a home of its own with these network settings;
    // its output.
    static std::string Run(const std::string& name, int gatewayPort, int replyTimeout)
    {
        const fs::path home = s_Folder / name;
        fs::create_directories(home / "Documents");
        std::ofstream(home / "Documents" / "settings.json")
            << R"({"network": {"gatewayHost": "127.0.0.1", "gatewayPort": )" << gatewayPort << R"(, "key": ")" << kKey
            << R"(", "replyTimeout": )" << replyTimeout << "}}";
        const fs::path log = s_Folder / (name + ".log");
        std::string output;
        EXPECT_EQ(GameRunTest::RunHeadless(s_Folder, KELTO_GAME_TEST_PLAYER, home, 3000, log, output), 0) << log;
        return output;
    }

    static fs::path s_Folder;
    static bool s_Built;
    static bool s_Failed;
};
fs::path SessionRunTest::s_Folder;
bool SessionRunTest::s_Built = false;
bool SessionRunTest::s_Failed = false;
} // namespace

TEST_F(SessionRunTest, ALoginWalksTheSessionToTheGameServerStoringWhatTheServersSend)
{
    auto game = Fake(std::string(R"({"role":"game","key":")") + kKey +
                     R"(","expect":{"loginName":"player","ticket":77,"accountId":9},"reply":{"result":1},)"
                     R"("messages":[{"id":521,"payload":"010000003700000042000000"}]})");
    auto login = Fake(std::string(R"({"role":"login","key":")") + kKey +
                      R"(","expect":{"loginName":"player","ticket":41,"accountId":9},"reply":{"result":1},)"
                      R"("messages":[{"id":385,"payload":"01000000050000000000000007000000ffffffff03000000"}],)"
                      R"("handOver":{"result":1,"ticket":77,"host":"127.0.0.1","last":true,"port":)" +
                      std::to_string(game->Port()) + "}}");
    auto gateway = Fake(Gateway(login->Port()));
    const std::string output = Run("login", gateway->Port(), 30000);

    EXPECT_TRUE(Has(output, "SessionProbe: request True")) << output;
    // 5 -> 1 -> 2 -> 3, each scene loaded after its state.
    std::vector<std::string> states;
    for (const std::string& line : LinesWith(output, "SessionProbe: state "))
    {
        const std::string state = line.substr(line.find("state ") + 6, 1);
        if (states.empty() || states.back() != state)
            states.push_back(state);
    }
    EXPECT_EQ(states, (std::vector<std::string>{"5", "1", "2", "3"})) << output;
    EXPECT_TRUE(Has(output, "SessionProbe: state 2 chain 2 in Login") || Has(output, "SessionProbe: state 2 chain 4 in Login"))
        << output;
    EXPECT_TRUE(Has(output, "SessionProbe: state 3 chain 5 in Online")) << output;
    EXPECT_TRUE(Has(output, "SessionProbe: values 5 0 7 -1 3 identity 7 AB")) << output;
    EXPECT_TRUE(Has(output, "SessionProbe: group 1 55 66")) << output;
    EXPECT_TRUE(Has(output, "SessionProbe: second host removed True, same session True")) << output;
    EXPECT_FALSE(Has(output, "Exception")) << output;
    for (const auto* fake : {gateway.get(), login.get(), game.get()})
    {
        EXPECT_TRUE(fake->WaitFinished(1));
        EXPECT_EQ(fake->Problems(), std::vector<std::string>());
    }
}

TEST_F(SessionRunTest, AnUnreachableGatewayAndASilentLoginServerEndTheChainWithNoSocketLeft)
{
    {
        SCOPED_TRACE("unreachable gateway");
        const std::string output = Run("unreachable", SessionTest::ClosedPort(), 30000);
        EXPECT_TRUE(Has(output, "SessionProbe: state 1 chain 6")) << output;
        EXPECT_TRUE(Has(output, "SessionProbe: ended, sockets 0")) << output;
        EXPECT_FALSE(Has(output, "SessionProbe: state 2")) << output;
    }
    {
        SCOPED_TRACE("silent login server");
        auto login = Fake(std::string(R"({"role":"login","key":")") + kKey +
                          R"(","expect":{"loginName":"player","ticket":41,"accountId":9},"reply":{"result":1},)"
                          R"("fault":"silence"})");
        auto gateway = Fake(Gateway(login->Port()));
        // The time-out runs on the player's clock, which goes on while the
        // fake gateway's thread waits for a core: 300 ms (18 frames) let a
        // loaded machine time the gateway out instead of the login server.
        const std::string output = Run("silent", gateway->Port(), 3000);
        EXPECT_TRUE(Has(output, "SessionProbe: state 2 chain 6")) << output;
        EXPECT_TRUE(Has(output, "SessionProbe: ended, sockets 0")) << output;
        EXPECT_FALSE(Has(output, "SessionProbe: state 3")) << output;
        EXPECT_TRUE(login->WaitFinished(1));
        EXPECT_EQ(login->Problems(), std::vector<std::string>());
    }
}
