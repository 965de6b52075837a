#include "Game/Session/SessionClasses.h"

#include "Game/Session/FrameReader.h"
#include "Game/Session/NetClient.h"
#include "Game/Session/NetLog.h"
#include "Game/Session/NetPacket.h"
#include "Game/Session/PacketCrc16.h"
#include "Game/Session/PacketScrambler.h"
#include "Game/Session/ReceivedChunk.h"

namespace Game
{
void RegisterSessionClasses()
{
    FrameHeader::GetClass();
    PacketCrc16::GetClass();
    PacketScrambler::GetClass();
    NetPacket::GetClass();
    FrameReader::GetClass();
    NetLog::GetClass();
    NetClient::GetClass();
    ReceivedChunk::GetClass();
}
} // namespace Game
