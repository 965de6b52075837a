/*
 * Applies four stored vectors to the game object's rigid body in each fixed step. The behaviour
 * joins and leaves the fixed-step manager through its list node, and while listed its update looks
 * up the body and passes the vectors on. Setters only store values, so a change takes effect at
 * the next step.
 */
#include "Runtime/Physics/ConstantForce.h"

#include "Runtime/Physics/Rigidbody.h"

#include "Runtime/Objects/BehaviourManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MathTransfer.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/Core/Log/Log.h"

KELTO_IMPLEMENT_OBJECT(ConstantForce)

ConstantForce::ConstantForce(MemLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}

ConstantForce::~ConstantForce()
{
    // Unlinking the node here keeps the manager's list from pointing into a destroyed object.
    m_FixedUpdateNode.Unlink();
}

template<class TransferFunction>
void ConstantForce::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Force, "m_Force");
    transfer.Transfer(m_RelativeForce, "m_RelativeForce");
    transfer.Transfer(m_Torque, "m_Torque");
    transfer.Transfer(m_RelativeTorque, "m_RelativeTorque");
}

void ConstantForce::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_Force = m_RelativeForce = m_Torque = m_RelativeTorque = Vector3f(0, 0, 0);
}

void ConstantForce::FixedUpdate()
{
    Kelto::GameObject* gameObject = GetGameObjectPtr();
    // The body is looked up in every step and not cached, so adding or removing one later needs no
    // notification.
    Rigidbody* body = gameObject ? gameObject->QueryComponent<Rigidbody>() : nullptr;
    if (!body)
    {
        ErrorStringObject("ConstantForce requires a Rigidbody component, but non is present.", GetInstanceID());
        return;
    }
    body->AddForce(m_Force, 0);
    body->AddRelativeForce(m_RelativeForce, 0);
    body->AddTorque(m_Torque, 0);
    body->AddRelativeTorque(m_RelativeTorque, 0);
}

void ConstantForce::AddToManager()
{
    if (FixedBehaviourManager* manager = GetFixedBehaviourManager())
        manager->AddBehaviour(m_FixedUpdateNode, -1);
}

void ConstantForce::RemoveFromManager()
{
    if (FixedBehaviourManager* manager = GetFixedBehaviourManager())
        manager->RemoveBehaviour(m_FixedUpdateNode);
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(ConstantForce)
