/*
 * Forwards the player's messages to the object system's broadcast, leaving selection of receivers
 * there.
 */
#include "Runtime/Player/PlayerMessages.h"

#include "Runtime/Objects/GameObjectLookups.h"
#include "Runtime/Objects/MessageIdentifier.h"

void BroadcastMessage(const MessageIdentifier& message, MessageData data)
{
    Kelto::SendMessageToAllActiveGameObjects(message, data);
}
