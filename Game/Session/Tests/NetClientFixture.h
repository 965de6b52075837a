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
} // namespace SessionTest
