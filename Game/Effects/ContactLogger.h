#pragma once
// Game.ContactLogger: a debugging probe for an object's orientation and
// physics contacts. It prints its axes at start and a line for every
// trigger and collision event, each beginning with its own name, draws the
// contact normals of collisions as debug rays (ten times longer while the
// contact stays) and keeps touching: inside a trigger or not. The scene
// utilities' logger of the same name is another class. Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace KeltoEngine
{
class Collider;
class Collision;
} // namespace KeltoEngine

namespace Game
{
using namespace Aotrun;

class ContactLogger : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(ContactLogger, KeltoEngine::ScriptBehaviour)

    // True from a trigger enter (or stay) to the next trigger exit.
    KELTO_FIELD(public, bool, touching);

private:
    void Start();
    void Update();
    void OnTriggerEnter(Ref<KeltoEngine::Collider> other);
    void OnTriggerExit(Ref<KeltoEngine::Collider> other);
    void OnTriggerStay(Ref<KeltoEngine::Collider> other);
    void OnCollisionEnter(Ref<KeltoEngine::Collision> collision);
    void OnCollisionExit(Ref<KeltoEngine::Collision> collision);
    void OnCollisionStay(Ref<KeltoEngine::Collision> collision);

    // A white ray per contact point along its normal times length.
    static void DrawContacts(Ref<KeltoEngine::Collision> collision, float length);
};
} // namespace Game
