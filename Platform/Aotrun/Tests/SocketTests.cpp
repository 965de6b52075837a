// IPv4 addresses and end points, and the TCP socket against a loopback
// listener: a send to a closed peer, one receive at a time, and Close
// stopping a pending receive (from outside and from its own callback)
// before the descriptor is given back.
#include "Platform/Aotrun/Tests/AotrunTestClasses.h"

#include "Platform/Aotrun/System/Net/Socket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace AotTest;
using System::String;
using System::Net::IPAddress;
using System::Net::IPEndPoint;
using namespace System::Net::Sockets;

namespace
{
// Checks IPv4 parsing and the TCP socket against a real listener on the loopback interface.
// ConnectedSocket gives each socket test a managed client and the raw descriptor of its peer,
// which the test then writes to, shuts down or closes to provoke the case it wants. Receives
// complete on a worker thread, so results come back through atomics and SocketWaitFor polls for
// them. Workers are counted by thread name to tell when one has started or ended. This helper
// turns a raised managed exception into its full class name, or "" when the call returns normally.
std::string SocketRaisedName(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const Aotrun::ManagedException& raised)
    {
        return raised.Get()->GetRtClass()->fullName;
    }
    return "";
}

// The condition is tested before the clock, so one that already holds returns true at once. After
// 30 seconds it gives up with false, which turns a hang into a failed check.
bool SocketWaitFor(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// A loopback listener and the connection it accepted.
struct LoopbackListener
{
    int listener = -1;
    int port = 0;
    LoopbackListener()
    {
        listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Zero-initialised, so bind sees port 0 and the system picks a free one. That keeps
        // parallel runs from clashing over a fixed port.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        // Once listening, the system completes incoming connections and queues them. A single
        // thread can therefore connect first and accept afterwards.
        listen(listener, 4);
        // The chosen port is known only after bind, so it is read back here and converted from
        // network byte order for the client to use.
        socklen_t length = sizeof(address);
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    // Closes the listening descriptor only; the ones returned by Accept belong to the caller.
    ~LoopbackListener() { close(listener); }
    int Accept() const { return accept4(listener, nullptr, nullptr, SOCK_CLOEXEC); }
};

// Threads of this process whose name is name (a thread that ended is gone).
int CountThreadsNamed(const std::string& name)
{
    int count = 0;
    // Linux keeps one directory here per live thread of the process, with the thread's name in its
    // comm file.
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
    {
        // A thread may end between the listing and this open. The read then fails, line stays
        // empty and the thread is not counted.
        std::ifstream comm(task.path() / "comm");
        std::string line;
        std::getline(comm, line);
        count += line == name ? 1 : 0;
    }
    return count;
}

// Connect can return before Accept is called because the listener queues the connection. The
// caller has to close the descriptor placed in accepted.
Ref<Socket> ConnectedSocket(const LoopbackListener& listener, int& accepted)
{
    Ref<Socket> client = New<Socket>(AddressFamily::InterNetwork, SocketType::Stream, ProtocolType::Tcp);
    client->Connect(New<IPEndPoint>(IPAddress::Parse(String::New("127.0.0.1").Get()).Get(), listener.port).Get());
    accepted = listener.Accept();
    return client;
}

} // namespace

TEST(AotrunSockets, AddressesParseOnlyTheDottedForm)
{
    struct Case
    {
        const char* text;
        const char* parsed; // null: FormatException
    };
    // Beyond plain names and IPv6, the rejected rows cover too few or too many parts, a part above
    // 255, and a space on either side.
    const Case cases[] = {
        {"127.0.0.1", "127.0.0.1"}, {"0.0.0.0", "0.0.0.0"},   {"255.255.255.255", "255.255.255.255"},
        {"10.1.2.3", "10.1.2.3"},   {"localhost", nullptr},   {"1.2.3", nullptr},
        {"1.2.3.4.5", nullptr},     {"256.0.0.1", nullptr},   {"::1", nullptr},
        {"", nullptr},              {" 1.2.3.4", nullptr},    {"1.2.3.4 ", nullptr},
    };
    for (const Case& item : cases)
    {
        Ref<String> text = String::New(item.text);
        if (item.parsed)
            EXPECT_EQ(IPAddress::Parse(text.Get())->ToString()->ToUtf8(), item.parsed) << item.text;
        else
            EXPECT_EQ(SocketRaisedName([&] { IPAddress::Parse(text.Get()); }), "System.FormatException") << item.text;
    }
    // Null is told apart from empty text: null is an argument error, while "" in the table is a
    // format error.
    EXPECT_EQ(SocketRaisedName([] { IPAddress::Parse(nullptr); }), "System.ArgumentNullException");
    Ref<IPAddress> address = IPAddress::Parse(String::New("192.168.1.20").Get());
    Ref<Array<uint8_t>> bytes = address->GetAddressBytes();
    EXPECT_EQ(std::vector<uint8_t>(bytes->begin(), bytes->end()), (std::vector<uint8_t>{192, 168, 1, 20}));

    EXPECT_EQ(New<IPEndPoint>(address.Get(), 65535)->ToString()->ToUtf8(), "192.168.1.20:65535");
    // Ports run from 0 to 65535, so this is the first value above the range and -1 the first below
    // it.
    EXPECT_EQ(SocketRaisedName([&] { New<IPEndPoint>(address.Get(), 65536); }), "System.ArgumentOutOfRangeException");
    EXPECT_EQ(SocketRaisedName([&] { New<IPEndPoint>(address.Get(), -1); }), "System.ArgumentOutOfRangeException");
    EXPECT_EQ(SocketRaisedName([&] { New<IPEndPoint>(nullptr, 1); }), "System.ArgumentNullException");
}

// By default, writing to a connection the peer has reset sends SIGPIPE, which would end the whole
// test process. Getting as far as a SocketException shows that the failure came back as an error
// instead.
TEST(AotrunSockets, ASendToAClosedPeerRaisesInsteadOfSignalling)
{
    LoopbackListener listener;
    int accepted = -1;
    Ref<Socket> client = ConnectedSocket(listener, accepted);
    Ref<IPEndPoint> remote = New<IPEndPoint>(IPAddress::Parse(String::New("127.0.0.1").Get()).Get(), listener.port);
    Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(4096);
    // The peer never reads these 4096 bytes. Closing it with data unread makes the system reset
    // the connection.
    EXPECT_EQ(client->SendTo(bytes.Get(), SocketFlags::None, remote.Get()), 4096);
    close(accepted);
    // The first send after the close may still be taken; a later one meets the reset.
    EXPECT_TRUE(SocketWaitFor([&] { return SocketRaisedName([&] { client->SendTo(bytes.Get(), SocketFlags::None, remote.Get()); }) ==
                                     "System.Net.Sockets.SocketException"; }));
    EXPECT_FALSE(client->get_Connected());
    client->Close();
    // After Close the error changes from SocketException to ObjectDisposedException, for Poll as
    // well as for sending.
    EXPECT_EQ(SocketRaisedName([&] { client->SendTo(bytes.Get(), SocketFlags::None, remote.Get()); }),
              "System.ObjectDisposedException");
    EXPECT_EQ(SocketRaisedName([&] { client->Poll(1, SelectMode::SelectRead); }), "System.ObjectDisposedException");
}

TEST(AotrunSockets, CloseStopsThePendingReceiveBeforeTheDescriptorIsFreed)
{
    LoopbackListener listener;
    int accepted = -1;
    Ref<Socket> client = ConnectedSocket(listener, accepted);
    Ref<Array<uint8_t>> buffer = Array<uint8_t>::New(16);
    // Written by the callback on the worker thread and read by the test thread, hence atomic.
    std::atomic<int> completions{0};
    std::atomic<bool> disposed{false};
    // The flags are captured by reference, which holds only because Close waits for the callback,
    // so they outlive its use of them.
    Ref<System::AsyncCallback> callback = System::AsyncCallback::FromLambda([=, &completions, &disposed](Ref<System::IAsyncResult> result) {
        disposed = SocketRaisedName([&] { client->EndReceive(result.Get()); }) == "System.ObjectDisposedException";
        ++completions;
    });
    Ref<System::IAsyncResult> pending = client->BeginReceive(buffer.Get(), 0, 16, SocketFlags::None, callback.Get(), client.Get());
    EXPECT_EQ(pending->get_AsyncState().Get(), static_cast<System::Object*>(client.Get()));
    // Only one receive may be pending. The refused call must not run the callback either, which
    // the count of exactly 1 below confirms.
    EXPECT_EQ(SocketRaisedName([&] { client->BeginReceive(buffer.Get(), 0, 16, SocketFlags::None, callback.Get(), nullptr); }),
              "System.InvalidOperationException");
    // The worker starts in its own time. Without this wait, a count of 0 after Close could mean
    // that it had never started.
    ASSERT_TRUE(SocketWaitFor([] { return CountThreadsNamed("Socket receive") == 1; })) << "the worker, named";
    client->Close();
    // Close returned only after the aborted receive's callback ran and its
    // worker ended.
    EXPECT_EQ(CountThreadsNamed("Socket receive"), 0);
    EXPECT_EQ(completions.load(), 1);
    EXPECT_TRUE(disposed.load());
    EXPECT_TRUE(pending->get_IsCompleted());
    // The peer stays open until here and sends nothing, so it was Close that ended the receive.
    close(accepted);
}

TEST(AotrunSockets, ACallbackMayReadOnAndCloseItsOwnSocket)
{
    LoopbackListener listener;
    int accepted = -1;
    Ref<Socket> client = ConnectedSocket(listener, accepted);
    // One byte per receive forces a separate callback for each byte: "abc" takes three, and a
    // fourth reports the end of the stream.
    Ref<Array<uint8_t>> buffer = Array<uint8_t>::New(1);
    std::atomic<int> received{0};
    std::atomic<bool> closed{false};
    Ref<System::AsyncCallback> callback;
    // The lambda passes callback on to the next receive, so it captures it by reference. A copy
    // taken now would still be null, as the assignment happens only after the lambda is built.
    callback = System::AsyncCallback::FromLambda([=, &received, &closed, &callback](Ref<System::IAsyncResult> result) {
        // Zero bytes means that the peer has finished sending, so no further receive is started
        // and the socket is closed from inside its own callback.
        if (client->EndReceive(result.Get()) == 0)
        {
            client->Close();
            closed = true;
            return;
        }
        ++received;
        client->BeginReceive(buffer.Get(), 0, 1, SocketFlags::None, callback.Get(), nullptr);
    });
    client->BeginReceive(buffer.Get(), 0, 1, SocketFlags::None, callback.Get(), nullptr);
    const char bytes[] = "abc";
    ASSERT_EQ(send(accepted, bytes, 3, MSG_NOSIGNAL), 3);
    // Shutting down only the sending side delivers the end of the stream after the three bytes,
    // while the descriptor stays open.
    shutdown(accepted, SHUT_WR);
    ASSERT_TRUE(SocketWaitFor([&] { return closed.load(); })) << "the end of the stream reached the callback";
    // closed is set in the last callback, after the three increments, so the count is final once
    // the wait has succeeded.
    EXPECT_EQ(received.load(), 3);
    EXPECT_FALSE(client->get_Connected());
    close(accepted);
    // The worker closes the descriptor on its way out; the next socket made
    // joins it.
    ASSERT_TRUE(SocketWaitFor([] { return CountThreadsNamed("Socket receive") == 0; }));
    New<Socket>(AddressFamily::InterNetwork, SocketType::Stream, ProtocolType::Tcp)->Close();
}
