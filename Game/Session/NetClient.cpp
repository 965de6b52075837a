#include "Game/Session/NetClient.h"

#include "Game/Session/NetLog.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/BitConverter.h"
#include "Platform/Aotrun/System/Buffer.h"

namespace Game
{
Ref<Array<uint8_t>> NetClient::PackHeader(uint64_t header)
{
    Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(8);
    for (int32_t word = 0; word < 4; ++word)
    {
        Ref<Array<uint8_t>> part = System::BitConverter::GetBytes(static_cast<uint16_t>(header >> (16 * word)));
        System::Buffer::BlockCopy(part.Get(), 0, bytes.Get(), 2 * word, 2);
    }
    return bytes;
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

KELTO_REGISTER_CLASS(Game::NetClient, "Assembly-CSharp", "Game", "NetClient") {}
