// The three links against the fake game servers on loopback, keyed from the
// first frame: the gateway names the login server, the login server hands
// over to the game server, and the game server's messages wait for the
// session; the fakes check every byte the client sends. Then each injected
// fault, ending as decided with no stall and no descriptor left open.
#include "Game/Session/GameLink.h"
#include "Game/Session/GatewayLink.h"
#include "Game/Session/LoginLink.h"
#include "Game/Session/Tests/LinkFixture.h"
#include "Tools/FakeGameServer/FakeGameServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using namespace LinkTest;
using Game::GameLink;
using Game::GatewayLink;
using Game::LoginLink;
using Game::ServerLink;

namespace
{
// Given to the links and pasted as it stands into the fakes' JSON, so both ends agree from the
// first frame. A text with quotes or backslashes would break those scenarios.
constexpr const char* kLoopbackKey = "loopback key";

// Counts this process's open descriptors through /proc, so it works on Linux only. The directory
// iterator holds a descriptor of its own while counting, but it does so in each call, so two
// counts can still be compared.
size_t OpenDescriptors()
{
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

// Gathers the link's and its client's counters into one line for a failed wait, to tell bytes that
// never arrived from bytes that arrived but were not turned into messages.
std::string Describe(const Ref<ServerLink>& link)
{
    return "state " + std::to_string(link->state) + " inbox " + std::to_string(link->inbox->get_Count()) +
           " socket " + std::to_string(link->client->socket != nullptr) + " chunks " +
           std::to_string(link->client->ListedChunkCount()) + " unread " +
           std::to_string(link->client->UnreadByteCount()) + " pending " +
           std::to_string(link->client->PendingPacketCount()) + " awaiting " + std::to_string(link->awaitingBytes);
}

class LinkLoopbackTest : public LinkTestBase
{
protected:
    // A link ready to open. The key is set before the connection exists because the first frame
    // sent is already scrambled. The password reaches the wire only from the gateway link; the
    // login and game requests carry the name alone.
    template<class L>
    Ref<L> Keyed()
    {
        Ref<L> link = Aotrun::New<L>();
        link->client->SetKey(System::String::New(kLoopbackKey));
        link->SetLogin(LinkText(u"player"), LinkText(u"pass"));
        return link;
    }

    // The state is compared after each whole step, so a state entered and left within one step is
    // never seen. Wait for a state the link stays in.
    static bool StepUntil(const Ref<ServerLink>& link, int32_t state)
    {
        return WaitUntil(
            [&] {
                link->Step();
                return link->state == state;
            },
            "the link's state");
    }

    static std::unique_ptr<FakeGameServer::Server> Fake(const std::string& json)
    {
        return std::make_unique<FakeGameServer::Server>(FakeGameServer::ParseScenario(json));
    }
};
} // namespace

// Does by hand what the chain does: steps each link to its end and copies ticket, account, host
// and port into the next. Each fake compares the request it receives with its expect block, and a
// difference shows up in its Problems.
TEST_F(LinkLoopbackTest, TheThreeLinksReachTheGameServerThroughTheirFakes)
{
    // Counted before the first fake exists. The inner block destroys links and fakes, so the count
    // after it must be the same again.
    const size_t before = OpenDescriptors();
    {
        // Thirteen messages: ids 0x181 to 0x183 and 0x201 to 0x20A, each with the hex payload
        // 0102, which arrives as the bytes 1 and 2.
        std::string messages;
        for (int id : {0x181, 0x182, 0x183, 0x201, 0x202, 0x203, 0x204, 0x205, 0x206, 0x207, 0x208, 0x209, 0x20A})
            messages += std::string(messages.empty() ? "" : ",") + "{\"id\":" + std::to_string(id) +
                        ",\"payload\":\"0102\"}";
        // The fakes are built from the last hop back to the first, because the login scenario
        // needs the game server's port and the gateway scenario the login server's. This one
        // expects ticket 77, so a client still sending the gateway's 41 is reported.
        auto game = Fake(std::string(R"({"role":"game","key":")") + kLoopbackKey +
                         R"(","ping":true,"expect":{"loginName":"player","ticket":77,"accountId":9},)"
                         R"("reply":{"result":1},"messages":[)" + messages + "]}");
        auto login = Fake(std::string(R"({"role":"login","key":")") + kLoopbackKey +
                          R"(","ping":true,"expect":{"loginName":"player","ticket":41,"accountId":9},)"
                          R"("reply":{"result":1},"handOver":{"result":1,"ticket":77,"host":"127.0.0.1","port":)" +
                          std::to_string(game->Port()) + "}}");
        // The gateway accepts with result 0, where the login and game servers use 1. Of its two
        // entries the first has status 1 and must be passed over; the second has status 0 and
        // carries the login server's real port.
        auto gateway = Fake(std::string(R"({"role":"gateway","key":")") + kLoopbackKey +
                            R"(","ping":true,"expect":{"loginName":"player","loginKey":"pass","platformCode":1},)"
                            R"("reply":{"result":0,"ticket":41,"accountId":9,"message":"hello","entries":[)"
                            R"({"status":1,"id":1,"host":"127.0.0.1","port":1,"name":"full"},)"
                            R"({"status":0,"id":2,"host":"127.0.0.1","port":)" +
                            std::to_string(login->Port()) + R"(,"name":"open"}]}})");

        Ref<GatewayLink> first = Keyed<GatewayLink>();
        EXPECT_TRUE(first->Open(System::String::New("127.0.0.1"), static_cast<uint16_t>(gateway->Port())));
        ASSERT_TRUE(StepUntil(first, 5));
        EXPECT_EQ(Units(first->hopName), u"open");
        EXPECT_EQ(first->resultCode, 0);

        Ref<LoginLink> second = Keyed<LoginLink>();
        // Ticket and account have to be in place before the link is stepped, since its step builds
        // the request from them.
        second->ticket = first->ticket;
        second->accountId = first->accountId;
        EXPECT_TRUE(second->Open(first->hopHost, first->hopPort));
        ASSERT_TRUE(StepUntil(second, 5)); // accepted (7), then handed over
        EXPECT_EQ(second->resultCode, 1);
        // The hand-over has overwritten the link's ticket, which was 41 when the request went out.
        EXPECT_EQ(second->ticket, 77);

        Ref<GameLink> third = Keyed<GameLink>();
        third->ticket = second->ticket;
        third->accountId = second->accountId;
        EXPECT_TRUE(third->Open(second->hopHost, second->hopPort));
        ASSERT_TRUE(StepUntil(third, 7));
        // Nothing takes messages out of the game link's inbox here, so the count grows to 13 and
        // stays there, with the order of sending kept.
        ASSERT_TRUE(WaitUntil(
            [&] {
                third->Step();
                return third->inbox->get_Count() == 13;
            },
            "the game server's messages"));
        EXPECT_EQ(third->inbox[0]->id, 0x181);
        EXPECT_EQ(third->inbox[12]->id, 0x20A);
        EXPECT_EQ(ToVector(third->inbox[12]->payload), (std::vector<uint8_t>{1, 2}));

        // Links are closed before the fakes are asked whether they have finished.
        for (Ref<ServerLink> link : {Ref<ServerLink>(first), Ref<ServerLink>(second), Ref<ServerLink>(third)})
        {
            link->Disconnect();
            link->Close();
        }
        for (const auto* fake : {gateway.get(), login.get(), game.get()})
        {
            EXPECT_TRUE(fake->WaitFinished(1));
            EXPECT_EQ(fake->Problems(), std::vector<std::string>());
        }
    }
    EXPECT_EQ(OpenDescriptors(), before);
}

// Runs a login link against one fault at a time. Where the reply still gets through, the link ends
// accepted at 7 with its data delivered; control5 ends at 4; after shortLength, closeMidFrame or
// silence no reply is read and the link stays at 2, its request sent.
TEST_F(LinkLoopbackTest, InjectedFaultsEndAsDecided)
{
    struct Case
    {
        const char* fault;
        int32_t state;         // the link's state at the end
        uint16_t dataLeft;     // data messages the session takes
        bool clientDropsLink;  // the client itself ends the connection
    };
    const std::vector<Case> cases = {
        {"fragment", 7, 1, false},      {"coalesce", 7, 1, false},     {"badChecksum", 7, 1, false},
        {"burst", 7, 4, false},         {"control5", 4, 0, false},     {"shortLength", 2, 0, true},
        {"closeMidFrame", 2, 0, false}, {"silence", 2, 0, false},
    };
    const size_t before = OpenDescriptors();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fault);
        {
            // The extra message has id 386, which is neither the login reply (384) nor the
            // hand-over (388), so the link leaves it in the inbox for the session.
            auto fake = Fake(std::string(R"({"role":"login","key":")") + kLoopbackKey +
                             R"(","expect":{"loginName":"player","ticket":3,"accountId":4},)"
                             R"("reply":{"result":1},"messages":[{"id":386,"payload":"ff"}],"fault":")" + c.fault +
                             "\"}");
            Ref<LoginLink> link = Keyed<LoginLink>();
            link->ticket = 3;
            link->accountId = 4;
            ASSERT_TRUE(link->Open(System::String::New("127.0.0.1"), static_cast<uint16_t>(fake->Port())));
            // Opening queues the link-up message, so a single step is enough to send the request
            // and reach state 2.
            EXPECT_TRUE(link->Step());
            EXPECT_EQ(link->state, 2);
            // The session's part: data the link leaves at the head is taken.
            uint16_t taken = 0;
            // Steps the link, then plays the session by taking data from the head of the inbox. It
            // stops at 384 and 388, which belong to the link, so that the link's own next step
            // handles them.
            const auto step = [&] {
                link->Step();
                while (link->inbox->get_Count() > 0 && link->inbox[0]->kind == 2 && link->inbox[0]->id != 384 &&
                       link->inbox[0]->id != 388)
                {
                    link->inbox->RemoveAt(0);
                    ++taken;
                }
            };
            // State 2 is already reached, so there is nothing to wait for; the check further down
            // makes sure it was not left.
            if (c.state != 2)
            {
                ASSERT_TRUE(WaitUntil(
                    [&] {
                        step();
                        return link->state == c.state;
                    },
                    "the link's state"))
                    << Describe(link) << " problems " << fake->Problems().size();
            }
            // Messages taken while waiting for the state are already in the count, so this wait
            // goes on from there. It asks for the exact number, so a step that takes the count
            // past it does not satisfy the wait.
            if (c.dataLeft > 0)
            {
                ASSERT_TRUE(WaitUntil(
                    [&] {
                        step();
                        return taken == c.dataLeft;
                    },
                    "the messages for the session"));
            }
            // For a frame length that cannot be right, the client gives up the connection itself,
            // which shows as its socket being gone.
            if (c.clientDropsLink)
            {
                ASSERT_TRUE(WaitUntil(
                    [&] {
                        link->Step();
                        return link->client->socket == nullptr;
                    },
                    "the client to drop the unreadable bytes"));
            }
            // Here it is the server that hangs up, so the wait is for the client to notice that it
            // is no longer connected.
            if (std::string(c.fault) == "closeMidFrame")
            {
                ASSERT_TRUE(WaitUntil(
                    [&] {
                        link->Step();
                        return !link->client->IsConnected();
                    },
                    "the server's close"));
            }
            // Looked at again because the waits above went on stepping the link, which must not
            // have moved it.
            EXPECT_EQ(link->state, c.state);
            link->Close();
            EXPECT_TRUE(fake->WaitFinished(1));
            EXPECT_EQ(fake->Problems(), std::vector<std::string>());
        }
        // Counted inside the loop, so a descriptor left open is reported under the fault that
        // caused it.
        EXPECT_EQ(OpenDescriptors(), before);
    }
}
