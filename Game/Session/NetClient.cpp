/*
 * Sets up a client's starting state and holds the helpers its connection, send and receive code
 * share: atomic access to the connected flag, header packing, byte dumps and the way into the
 * network log. The constructor makes the read buffer, frame reader and receive callback that later
 * receives use, but opens no socket. Logging goes through static NetLog calls, so StopLog on one
 * client closes the log for the others too.
 */
#include "Game/Session/NetClient.h"

#include "Game/Core/GameSettings.h"
#include "Game/Session/FrameReader.h"
#include "Game/Session/NetLog.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/BitConverter.h"
#include "Platform/Aotrun/System/Buffer.h"
#include "Platform/Aotrun/System/Net/Socket.h"
#include "Platform/Aotrun/System/Text/StringBuilder.h"

#include <atomic>

namespace Game
{
void NetClient::ctor()
{
    port = DefaultPort;
    host = System::String::New(kDefaultHost);
    connected = false;
    keySet = false;
    scrambling = false;
    readBuffer = Array<uint8_t>::New(ReadBufferSize);
    frameReader = New<FrameReader>();
    receivedChunks = New<System::Collections::Generic::List<ReceivedChunk>>();
    connectTimeout = GameSettings::GetInt("network"_s, "connectTimeout"_s, DefaultConnectTimeout);
    unreadCount = 0;
    receivePaused = false;
    chunksReceived = 0;
    receiveCallback = System::AsyncCallback::From<&NetClient::OnReceive>(this);
}

// The worker reads the flag while the main thread writes it.
bool NetClient::ConnectedFlag() { return std::atomic_ref<bool>(connected).load(); }
void NetClient::SetConnectedFlag(bool value) { std::atomic_ref<bool>(connected).store(value); }

Ref<Array<uint8_t>> NetClient::PackHeader(uint64_t header)
{
    // Each turn shifts one 16-bit word down, lowest first: the value 0x0004000300020001 comes out
    // as bytes 1, 0, 2, 0, 3, 0, 4, 0.
    Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(8);
    for (int32_t word = 0; word < 4; ++word)
    {
        Ref<Array<uint8_t>> part = System::BitConverter::GetBytes(static_cast<uint16_t>(header >> (16 * word)));
        System::Buffer::BlockCopy(part.Get(), 0, bytes.Get(), 2 * word, 2);
    }
    return bytes;
}

Ref<System::String> NetClient::DumpMasked(Ref<Array<uint8_t>> bytes, int32_t count, int32_t maskFrom, int32_t maskCount)
{
    Ref<System::String> separator = System::String::New(FrameReader::kDumpSeparator);
    Ref<System::Text::StringBuilder> text = New<System::Text::StringBuilder>();
    for (int32_t i = 0; i < count; ++i)
    {
        // With maskFrom 36 and maskCount 36, bytes 36 to 71 become asterisks. A maskCount of 0
        // hides nothing, whatever maskFrom is, so callers pass 0, 0 or -1, 0 for a plain dump.
        if (i >= maskFrom && i < maskFrom + maskCount)
            text->Append("*"_s.Get());
        else
            text->Append(static_cast<int32_t>(bytes[i]));
        text->Append(separator.Get());
    }
    return text->ToString();
}

void NetClient::Log(Ref<System::String> text) { NetLog::Write(text); }

void NetClient::StartLog(Ref<System::String> folder, Ref<System::String> fileName)
{
    NetLog::StartUnlessOpen(folder, fileName);
}

void NetClient::StopLog()
{
    if (NetLog::IsOpen())
        NetLog::Close();
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::ReceivedChunk, "Assembly-CSharp", "Game", "ReceivedChunk") {}
KELTO_REGISTER_CLASS(Game::NetClient, "Assembly-CSharp", "Game", "NetClient") {}
