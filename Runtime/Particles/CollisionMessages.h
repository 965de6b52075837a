#pragma once
// The "OnParticleCollision" messages of a system's recorded world collisions:
// after the frame's jobs the event lists flip and one message pair goes to
// each receiving object, to the system's game object with the other game
// object as argument and back. Main thread.

namespace Kelto
{
class GameObject;
}
class ParticleSystem;
struct ParticleCollisionEvents;

// Delivers one message to to with other as its argument.
using CollisionMessageSend = void (*)(Kelto::GameObject& to, Kelto::GameObject& other);
void SendOnParticleCollision(Kelto::GameObject& to, Kelto::GameObject& other);

// Sends the messages of events' inactive list: one pair per run of equal
// receivers; receivers no longer loaded, or without a game object, are
// skipped (each of their events is looked up again). send is replaceable for
// tests.
void SendCollisionMessages(const ParticleCollisionEvents& events, ParticleSystem& system,
                           CollisionMessageSend send = &SendOnParticleCollision);
