#pragma once
// The records the kit's report objects queue during a step, delivered to
// scripts after it (PhysicsManager::ProcessReports): trigger records carry
// the two colliders, collision records the pair as scripts see it. A
// collision record is the argument of "OnCollisionEnter", "OnCollisionExit"
// and "OnCollisionStay" (type kMessageParameterCollision); swapped says which
// side it is being delivered to. The scripting bridge turns it into the
// managed "Collision" through the physics module (ConvertCollision), which
// calls the converter the bindings install.
//
// Side A of a pair is the earlier-created actor.
//
// Thread: main thread only.

#include "Runtime/Core/Math/Vector3f.h"

#include <cstdint>
#include <vector>

class Collider;
class Rigidbody;
namespace System
{
class Object;
}

struct TriggerRecord
{
    int32_t status = 0;  // 1 entered, 2 left, else staying
    Collider* trigger = nullptr;
    Collider* other = nullptr;
};

struct ContactPointRecord
{
    Collider* thisCollider = nullptr;   // the shape on side A (null once deleted)
    Collider* otherCollider = nullptr;  // the shape on side B
    Vector3f point{0, 0, 0};
    Vector3f normal{0, 0, 0};           // from B towards A
};

struct CollisionRecord
{
    int32_t events = 0;   // 2 touch started, 4 ended, 8 still touching
    uint8_t swapped = 0;  // 0: delivered to side A, 1: to side B
    Rigidbody* rigidbodyA = nullptr;
    Rigidbody* rigidbodyB = nullptr;
    Collider* colliderA = nullptr;  // the first shape of actor A
    Collider* colliderB = nullptr;
    Vector3f normalForce{0, 0, 0};
    Vector3f frictionForce{0, 0, 0};
    Vector3f relativeVelocity{0, 0, 0};  // velocity of A minus that of B
    std::vector<ContactPointRecord> contacts;
};

// What a script sees of a collision record delivered with its swapped flag:
// the other side's body and collider, the other's velocity minus the
// receiver's, and each contact with this collider first and the normal
// pointing to the receiver's side... as the script "Collision" holds them.
struct CollisionView
{
    Rigidbody* rigidbody = nullptr;
    Collider* collider = nullptr;
    Vector3f relativeVelocity{0, 0, 0};
    struct Contact
    {
        Vector3f point;
        Vector3f normal;
        Collider* thisCollider;
        Collider* otherCollider;
    };
    std::vector<Contact> contacts;
};
CollisionView MakeCollisionView(const CollisionRecord& record);

// Installed by the physics bindings: builds the managed "Collision".
using CollisionScriptConverter = System::Object* (*)(const CollisionRecord& record);
void SetCollisionScriptConverter(CollisionScriptConverter converter);
// Null without a converter.
System::Object* ConvertCollisionToScript(const CollisionRecord& record);
