/*
 * Ties loose bodies into one cluster for a limited time. Start resets the age and, if asked to,
 * adds one joint on this object for each body found below it; Update adds up the age and, once it
 * passes breakTime, frees the bodies and removes the object.
 */
#include "Game/Effects/Targets/JointCluster.h"

#include "Game/Effects/Targets/TargetSupport.h"

#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Physics/Joint.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::Rigidbody;
using KeltoEngine::Transform;

void JointCluster::ctor() { breakTime = 3.0f; }

void JointCluster::Start()
{
    age = 0;
    Ref<Transform> own = get_transform();
    if (attachChildren)
    {
        Ref<Array<KeltoEngine::Component>> transforms = own->FindComponentsInChildren(TypeObjectOf<Transform>());
        for (int32_t i = 0; i < transforms->get_Length(); ++i)
        {
            Ref<Transform> piece = Cast<Transform>(transforms[i]);
            // The search returns the object's own transform as well; it must not be joined to
            // itself.
            if (piece == own)
                continue;
            Ref<Rigidbody> body = piece->GetComponent<Rigidbody>();
            if (!body)
                continue;
            Ref<KeltoEngine::Joint> joint = As<KeltoEngine::Joint>(
                get_gameObject()->AddComponent(System::String::New(TargetTexts::kClusterJointClass)));
            joint->set_connectedBody(body);
        }
    }
    if (Ref<Rigidbody> body = GetComponent<Rigidbody>())
    {
        body->set_constraints(KeltoEngine::RigidbodyConstraints::FreezePositionZ);
        body->set_freezeRotation(true);
    }
}

void JointCluster::Update()
{
    age = age + KeltoEngine::Time::get_deltaTime();
    if (age <= breakTime)
        return;
    // The bodies must leave the hierarchy first: destroying the object destroys whatever is still
    // parented to it.
    TargetSupport::ReleaseBodies(get_transform());
    Destroy(get_gameObject());
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::JointCluster, "Assembly-CSharp", "Game", "JointCluster") {}
