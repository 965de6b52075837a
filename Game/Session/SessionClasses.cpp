/*
 * Calls GetClass once on each of the session's managed types, from frame handling and reply
 * records to links, per-state records and the host. The results are discarded, so the calls matter
 * only for what GetClass itself does. The function keeps no state of its own.
 */
#include "Game/Session/SessionClasses.h"

#include "Game/Session/FrameReader.h"
#include "Game/Session/NetClient.h"
#include "Game/Session/NetLog.h"
#include "Game/Session/NetPacket.h"
#include "Game/Session/PacketCrc16.h"
#include "Game/Session/PacketScrambler.h"
#include "Game/Session/ReceivedChunk.h"
#include "Game/Session/PreferenceArrays.h"
#include "Game/Session/ReplyRecords.h"
#include "Game/Session/SessionRecord.h"
#include "Game/Session/StateThreeRecord.h"
#include "Game/Session/SessionMessage.h"
#include "Game/Session/LinkRecords.h"
#include "Game/Session/ServerLink.h"
#include "Game/Session/GatewayLink.h"
#include "Game/Session/LoginLink.h"
#include "Game/Session/GameLink.h"
#include "Game/Session/LinkChain.h"
#include "Game/Session/GatewayRecord.h"
#include "Game/Session/IdleRecord.h"
#include "Game/Session/StateTwoRecord.h"
#include "Game/Session/AppSession.h"
#include "Game/Session/SessionHost.h"

namespace Game
{
// A type added to the session needs its own line here as well as its header above; the compiler
// does not notice a forgotten line.
void RegisterSessionClasses()
{
    // FrameHeader has no include under its own name; its declaration comes in through one of the
    // headers above.
    FrameHeader::GetClass();
    PacketCrc16::GetClass();
    PacketScrambler::GetClass();
    NetPacket::GetClass();
    FrameReader::GetClass();
    NetLog::GetClass();
    NetClient::GetClass();
    ReceivedChunk::GetClass();
    ReplyRecords::GetClass();
    Reply201Head::GetClass();
    Reply201Entry::GetClass();
    Reply202::GetClass();
    Reply203Head::GetClass();
    Reply203Entry::GetClass();
    // Records with the same layout are still separate types, so Reply204Head needs its line beside
    // Reply203Head.
    Reply204Head::GetClass();
    Reply204Entry::GetClass();
    Reply205Head::GetClass();
    Reply205Entry::GetClass();
    Reply207::GetClass();
    Reply209::GetClass();
    Reply20A::GetClass();
    Reply181::GetClass();
    Reply182::GetClass();
    Reply183Head::GetClass();
    PreferenceArrays::GetClass();
    SessionRecord::GetClass();
    StateThreeRecord::GetClass();
    SessionMessage::GetClass();
    // Declared in LinkStatus.h, which arrives through ServerLink.h.
    LinkStatus::GetClass();
    GatewayLoginRequest::GetClass();
    GatewayReplyHead::GetClass();
    ServerEntry::GetClass();
    LoginRequest::GetClass();
    GameRequest::GetClass();
    LoginReply::GetClass();
    HandOver::GetClass();
    GameReply::GetClass();
    WordBlock::GetClass();
    WordTriple::GetClass();
    NamedWords::GetClass();
    NamedWords2::GetClass();
    NamedWordsLong::GetClass();
    // The shared link class is listed ahead of LoginLink and GameLink, which use its StepEntry.
    ServerLink::GetClass();
    GatewayLink::GetClass();
    LoginLink::GetClass();
    GameLink::GetClass();
    ChainOutcome::GetClass();
    LinkChain::GetClass();
    GatewayRecord::GetClass();
    IdleRecord::GetClass();
    StateTwoRecord::GetClass();
    AppSession::GetClass();
    SessionHost::GetClass();
}
} // namespace Game
