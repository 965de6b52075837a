#pragma once
// The network client tests' fixture: the network log on in a folder of its
// own, read back as entry texts, and clients connected to a TestPeer.

#include "Game/Session/NetClient.h"
#include "Game/Session/NetLog.h"
#include "Game/Session/Tests/TestPeer.h"

#include "Platform/Aotrun/System/Net/Socket.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#if defined(KELTO_SANITIZE_THREAD)
// The collector stops threads with signals that ThreadSanitizer may hold back
// while a thread runs ("Signals delivery fails constantly"): with socket
// workers running, the sanitizer's runs hold collections off and check the
// client's locking and nothing else.
extern "C" void GC_disable(void);
extern "C" void GC_enable(void);
#endif

namespace SessionTest
{
class NetClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char folder[] = "/tmp/kelto-net-client-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_Folder = folder;
        Aotrun::New<Game::NetLog>(); // off
#if defined(KELTO_SANITIZE_THREAD)
        GC_disable();
#endif
    }
    void TearDown() override
    {
#if defined(KELTO_SANITIZE_THREAD)
        GC_enable();
#endif
        Aotrun::New<Game::NetLog>();
        std::filesystem::remove_all(m_Folder);
    }

    void StartLog()
    {
        Aotrun::New<Game::NetClient>()->StartLog(System::String::New(m_Folder), System::String::New("net.log"));
    }

    // The text of every entry so far (the part after its time stamp).
    std::vector<std::string> Entries() const
    {
        std::ifstream file(m_Folder + "/net.log", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        std::string text;
        for (size_t i = 0; i + 1 < bytes.size(); i += 2)
            text.push_back(bytes[i + 1] == 0 ? bytes[i] : '?');
        std::vector<std::string> entries;
        size_t begin = 0;
        while (begin < text.size())
        {
            size_t end = text.find('\n', begin);
            if (end == std::string::npos)
                end = text.size();
            const std::string line = text.substr(begin, end - begin);
            const size_t stamp = line.rfind(" | ");
            if (stamp != std::string::npos)
                entries.push_back(line.substr(stamp + 3));
            begin = end + 1;
        }
        return entries;
    }

    // Entries from index `from` on that begin with prefix.
    size_t CountEntries(const std::string& prefix, size_t from = 0) const
    {
        const std::vector<std::string> entries = Entries();
        size_t count = 0;
        for (size_t i = from; i < entries.size(); ++i)
            count += entries[i].rfind(prefix, 0) == 0 ? 1 : 0;
        return count;
    }

    static Aotrun::Ref<Game::NetClient> Connected(TestPeer& peer)
    {
        Aotrun::Ref<Game::NetClient> client = Aotrun::New<Game::NetClient>();
        client->Connect(System::String::New("127.0.0.1"), peer.Port());
        EXPECT_TRUE(peer.Accept());
        return client;
    }

    std::string m_Folder;
};

// Parses what arrived since the last look, as the server link does: a parse
// that changed nothing is not repeated until another chunk comes, so waiting
// for late bytes never counts towards the frame reader's stall limit (which
// a loop of bare ProcessReceived calls reaches within milliseconds whenever
// the socket's worker is held up).
class ChunkWatcher
{
public:
    explicit ChunkWatcher(const Aotrun::Ref<Game::NetClient>& client) : m_Client(client) {}

    void Look()
    {
        if (m_Waiting && m_Client->ReceivedChunkTotal() == m_Total)
            return;
        m_Waiting = false;
        while (m_Client->ListedChunkCount() > 0)
        {
            const int32_t total = m_Client->ReceivedChunkTotal();
            const int32_t chunks = m_Client->ListedChunkCount();
            const int32_t unread = m_Client->UnreadByteCount();
            m_Client->ProcessReceived();
            if (m_Client->ReceivedChunkTotal() == total && m_Client->ListedChunkCount() == chunks &&
                m_Client->UnreadByteCount() == unread)
            {
                m_Waiting = true;
                m_Total = total;
                return;
            }
        }
    }

private:
    Aotrun::Ref<Game::NetClient> m_Client;
    bool m_Waiting = false;
    int32_t m_Total = 0;
};
} // namespace SessionTest
