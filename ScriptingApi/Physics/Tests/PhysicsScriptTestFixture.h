#pragma once
// The physics scenes that scripts watch: the player's managers, the
// physics manager and the scripting runtime (engine image, physics internal
// calls, a test image of C++ script behaviours), driven by the player loop
// on a virtual clock. Script behaviours write what reaches them into one
// trace, so a test compares whole sequences.

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Physics/CharacterController.h"
#include "ScriptingApi/Physics/Collision.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace PhysicsScripts
{
using namespace Aotrun;

std::vector<std::string>& Trace();

// Writes "<object>.<message>(<argument>)" for triggers and collisions; a
// collision's argument lists the other collider, the other body, the
// relative velocity and the contacts (this→other, normal).
class Reporter : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(Reporter, KeltoEngine::ScriptBehaviour)
    KELTO_METHOD(public, void, OnTriggerEnter, (Ref<KeltoEngine::Collider> other));
    KELTO_METHOD(public, void, OnTriggerExit, (Ref<KeltoEngine::Collider> other));
    KELTO_METHOD(public, void, OnCollisionEnter, (Ref<KeltoEngine::Collision> collision));
    KELTO_METHOD(public, void, OnCollisionExit, (Ref<KeltoEngine::Collision> collision));
};

// Also the stay messages.
class StayReporter : public Reporter
{
    KELTO_MANAGED_CLASS(StayReporter, Reporter)
    KELTO_METHOD(public, void, OnTriggerStay, (Ref<KeltoEngine::Collider> other));
    KELTO_METHOD(public, void, OnCollisionStay, (Ref<KeltoEngine::Collision> collision));
};

// On entering a trigger: destroys the other object at once (refused while
// reports are delivered), then the deferred way.
class Destroyer : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(Destroyer, KeltoEngine::ScriptBehaviour)
    KELTO_METHOD(public, void, OnTriggerEnter, (Ref<KeltoEngine::Collider> other));
};

// Writes "<object>.OnControllerColliderHit(<collider> by <controller>
// p<point> n<normal> d<move direction> l<move length>)".
class HitReporter : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(HitReporter, KeltoEngine::ScriptBehaviour)
    KELTO_METHOD(public, void, OnControllerColliderHit, (Ref<KeltoEngine::ControllerColliderHit> hit));
};
} // namespace PhysicsScripts

class PhysicsScriptTest : public ::testing::Test
{
public:

    // An active game object at position with the named components.
    static Kelto::GameObject& NewObject(const char* name, const Vector3f& position,
                                        std::initializer_list<const char*> components);
    static Kelto::GameObject& NewChild(const char* name, Kelto::GameObject& parent, const Vector3f& position,
                                       std::initializer_list<const char*> components);
    template<class T>
    static void AddScript(Kelto::GameObject& gameObject)
    {
        AddScriptInstance(gameObject, Aotrun::CreateInstance(T::GetClass()));
    }
    static void AddScriptInstance(Kelto::GameObject& gameObject, System::Object* instance);
    template<class T>
    static T& Get(Kelto::GameObject& gameObject)
    {
        return *gameObject.QueryComponent<T>();
    }
    // Moves the virtual clock, then runs one frame of the player loop.
    static void Frame(double seconds);
    // The trace since the last call, then cleared.
    static std::vector<std::string> TakeTrace();

protected:
    void SetUp() override;
    void TearDown() override;
};
