/*
 * Turns one system's recorded collisions into messages between game objects. SendCollisionMessages
 * walks the inactive events, finds each receiver's game object through GameObjectOf and calls send
 * twice, first to the system's object, then back. Only neighbouring events with the same receiver
 * merge: receivers 7, 7, 9, 7 give three pairs.
 */
#include "Runtime/Particles/CollisionMessages.h"

#include "Runtime/Particles/ParticleSystem.h"

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Objects/MessageIdentifiers.h"

namespace
{
// A receiver id may name a game object or one of its components; both lead to the game object,
// anything else to null.
Kelto::GameObject* GameObjectOf(Object* object)
{
    if (!object)
        return nullptr;
    if (auto* gameObject = dynamic_cast<Kelto::GameObject*>(object))
        return gameObject;
    if (auto* component = dynamic_cast<Kelto::Component*>(object))
        return component->GetGameObjectPtr();
    return nullptr;
}
} // namespace

void SendOnParticleCollision(Kelto::GameObject& to, Kelto::GameObject& other)
{
    MessageData data = MessageData::ForObject(&other, ClassID::GameObject);
    to.SendMessageAny(kOnParticleCollision, data);
}

void SendCollisionMessages(const ParticleCollisionEvents& events, ParticleSystem& system, CollisionMessageSend send)
{
    Kelto::GameObject* self = system.GetGameObjectPtr();
    if (!self)
        return;
    int32_t last = -1;
    for (const ParticleCollisionEvent& event : events.Inactive())
    {
        if (event.receiverInstanceID == last)
            continue;
        // Only what is in memory: receivers are not loaded for a message.
        Kelto::GameObject* other = GameObjectOf(Object::FindByInstanceID(event.receiverInstanceID));
        if (!other)
            continue;
        last = event.receiverInstanceID;
        send(*self, *other);
        send(*other, *self);
    }
}
