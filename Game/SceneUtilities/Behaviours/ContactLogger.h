#pragma once
// Game.Behaviours.ContactLogger: answers the breakable object's four events
// (trigger enter, collision enter, trigger exit, collision exit) with the
// same log lines and does nothing else: a probe for when they arrive. Its
// own namespace keeps it apart from the effects' contact logger; scenes
// name it fully. Thread: main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace KeltoEngine
{
class Collider;
class Collision;
} // namespace KeltoEngine

namespace Game::Behaviours
{
using namespace Aotrun;

class ContactLogger : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(ContactLogger, KeltoEngine::ScriptBehaviour)

    KELTO_METHOD(public, void, HandleEventA, (Ref<System::Object> unused));
    KELTO_METHOD(public, void, HandleEventB, (Ref<System::Object> unused));
    KELTO_METHOD(public, void, HandleEventC, (Ref<System::Object> unused));
    KELTO_METHOD(public, void, HandleEventD, (Ref<System::Object> unused));

private:
    void OnTriggerEnter(Ref<KeltoEngine::Collider> other);
    void OnCollisionEnter(Ref<KeltoEngine::Collision> collision);
    void OnTriggerExit(Ref<KeltoEngine::Collider> other);
    void OnCollisionExit(Ref<KeltoEngine::Collision> collision);
};
} // namespace Game::Behaviours
