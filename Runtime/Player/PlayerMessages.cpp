#include "Runtime/Player/PlayerMessages.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageIdentifier.h"

#include <cstdint>
#include <vector>

void BroadcastMessage(const MessageIdentifier& message, MessageData data)
{
    std::vector<int32_t> instanceIDs;
    Object::FindInstanceIDsOfType(ClassID::GameObject, &instanceIDs, true);
    for (int32_t instanceID : instanceIDs)
    {
        auto* gameObject = static_cast<Kelto::GameObject*>(Object::FindByInstanceID(instanceID));
        if (!gameObject || gameObject->IsDestroying() || !gameObject->IsActiveInHierarchy())
            continue;
        // Each receiver gets the argument as the sender gave it.
        MessageData copy = data;
        gameObject->SendMessageAny(message, copy);
    }
}
