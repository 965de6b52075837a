// NetClient: opening, keying, testing and closing the connection.
#include "Game/Session/NetClient.h"

#include "Game/Session/FrameReader.h"
#include "Game/Session/PacketScrambler.h"

#include "Platform/Aotrun/System/Net/Socket.h"

namespace Game
{
using System::Net::IPAddress;
using System::Net::IPEndPoint;
using System::Net::Sockets::Socket;

void NetClient::Connect(Ref<System::String> hostText, int32_t portNumber)
{
    // A second connect must not leak the first socket or its worker.
    if (socket)
        Disconnect();
    TryCatch<System::Exception>(
        [&] {
            host = hostText;
            Ref<IPAddress> address = IPAddress::Parse(hostText.Get());
            port = portNumber;
            serverEndPoint = New<IPEndPoint>(address.Get(), portNumber);
            socket = New<Socket>(System::Net::Sockets::AddressFamily::InterNetwork,
                                 System::Net::Sockets::SocketType::Stream, System::Net::Sockets::ProtocolType::Tcp);
            socket->Connect(serverEndPoint.Get(), connectTimeout);
            Log("Connected to "_s + host + " port "_s + port);
            // Bytes of an earlier connection cannot complete a frame of this one.
            DropUnread();
            StartReceive();
        },
        [&](Ref<System::Exception> error) {
            Log("Connect failed: "_s + host + " port "_s + port + ": "_s + error->ToString());
            // A socket that never connected is closed here, not kept half-open.
            if (socket && !socket->get_Connected())
            {
                Ref<Socket> failed = socket;
                socket = nullptr;
                failed->Close();
            }
            throw;
        });
}

void NetClient::StartReceive()
{
    // Set first: a completion arriving at once must find it.
    SetConnectedFlag(true);
    ArmReceive(socket);
}

bool NetClient::IsConnected()
{
    if (!socket)
    {
        SetConnectedFlag(false);
        return false;
    }
    const bool readable = socket->Poll(1, System::Net::Sockets::SelectMode::SelectRead);
    SetConnectedFlag(!(readable && socket->get_Available() == 0));
    return ConnectedFlag();
}

void NetClient::SetKey(Ref<System::String> key)
{
    if (keySet)
        return;
    frameReader->scrambler->Init(key);
    scrambling = true;
    keySet = true;
}

void NetClient::Disconnect()
{
    if (!socket)
        return;
    TryCatch<System::Exception>(
        [&] {
            Log("Disconnecting, socket connected "_s + socket->get_Connected());
            if (IsConnected())
            {
                // Cleared before the shut-down wakes the pending receive, so
                // that its completion ends at once instead of reading.
                SetConnectedFlag(false);
                socket->Shutdown(System::Net::Sockets::SocketShutdown::Both);
                Log("Shut down"_s);
                socket->Disconnect(false);
                Log("Disconnected"_s);
            }
            // Close stops the pending receive and waits for its worker before
            // the descriptor goes back to the system.
            socket->Close();
            Log("Closed"_s);
            socket = nullptr;
            Log("Socket dropped"_s);
        },
        [&](Ref<System::Exception> error) { Log("Disconnect failed: "_s + error->ToString()); });
}
} // namespace Game
