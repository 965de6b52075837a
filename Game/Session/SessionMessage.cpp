/*
 * Fills a message either from received bytes, copied so that later changes to the caller's buffer
 * do not reach it, or with every field zero.
 */
#include "Game/Session/SessionMessage.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void SessionMessage::ctor(uint8_t messageKind, uint16_t messageId, uint16_t messageLength, Ref<Array<uint8_t>> source)
{
    // Checked before any field is written, so a short source stops construction with nothing set.
    if (messageLength > 0 && (!source || source->Length() < messageLength))
        RaiseIndexOutOfRange();
    kind = messageKind;
    id = messageId;
    length = messageLength;
    payload = nullptr;
    if (messageLength > 0)
    {
        payload = Array<uint8_t>::New(messageLength);
        for (int32_t i = 0; i < messageLength; ++i)
            payload[i] = source[i];
    }
}

void SessionMessage::ctor()
{
    kind = 0;
    id = 0;
    length = 0;
    payload = nullptr;
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::SessionMessage, "Assembly-CSharp", "Game", "SessionMessage") {}
