#pragma once
// The server link tests' fixture: links opened on a TestPeer, frames the
// peer sends, and steps repeated until what the test waits for holds.

#include "Game/Session/ServerLink.h"
#include "Game/Session/SessionMessage.h"
#include "Game/Session/Tests/LinkTestSupport.h"
#include "Game/Session/Tests/NetClientFixture.h"

namespace LinkTest
{
using SessionTest::BuildFrame;
using SessionTest::TestPeer;
using SessionTest::ToArray;
using SessionTest::ToVector;
using SessionTest::WaitUntil;

class LinkTestBase : public SessionTest::NetClientTest
{
protected:
    // Opened on the peer, its connection accepted: state 1, link-up queued.
    template<class L>
    Ref<L> OpenOn(TestPeer& peer)
    {
        Ref<L> link = Aotrun::New<L>();
        EXPECT_TRUE(link->Open(System::String::New("127.0.0.1"), static_cast<uint16_t>(peer.Port())));
        EXPECT_TRUE(peer.Accept());
        return link;
    }

    // Receives until count frames are pending on the link's client.
    static bool WaitPending(const Ref<Game::ServerLink>& link, uint16_t count)
    {
        return WaitUntil(
            [&] {
                link->ReceiveAll();
                return link->client->PendingPacketCount() >= count;
            },
            "frames pending on the link");
    }

    static void Queue(const Ref<Game::ServerLink>& link, uint16_t id, const std::vector<uint8_t>& payload)
    {
        link->inbox->Add(Aotrun::New<Game::SessionMessage>(Game::SessionMessage::KindData, id,
                                                           static_cast<uint16_t>(payload.size()), ToArray(payload)));
    }
};
} // namespace LinkTest
