/*
 * Runs the hop to the game server by giving the shared StepEntry the game's request and reply
 * layouts and its message id. The other methods are typed fronts for LinkCodec, which does the
 * conversion between records and bytes.
 */
#include "Game/Session/GameLink.h"

#include "Game/Session/ServerLink_Entry.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
Ref<Array<uint8_t>> GameLink::EncodeRequest(GameRequest request) { return LinkCodec::Encode(request); }
GameReply GameLink::DecodeReply(Ref<Array<uint8_t>> bytes) { return LinkCodec::Decode<GameReply>(bytes); }
Ref<Array<uint8_t>> GameLink::EncodeWordBlock(WordBlock record) { return LinkCodec::Encode(record); }
Ref<Array<uint8_t>> GameLink::EncodeWordTriple(WordTriple record) { return LinkCodec::Encode(record); }
Ref<Array<uint8_t>> GameLink::EncodeNamedWords(NamedWords record) { return LinkCodec::Encode(record); }
Ref<Array<uint8_t>> GameLink::EncodeNamedWords2(NamedWords2 record) { return LinkCodec::Encode(record); }
Ref<Array<uint8_t>> GameLink::EncodeNamedWordsLong(NamedWordsLong record) { return LinkCodec::Encode(record); }

bool GameLink::Step()
{
    // The callback is empty: this link adds no work of its own for the message StepEntry passes to
    // it.
    return StepEntry<GameRequest, GameReply>("Game", RequestId, [](Ref<SessionMessage>) {});
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::GameLink, "Assembly-CSharp", "Game", "GameLink") {}
