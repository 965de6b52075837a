/*
 * Reports one object's physics callbacks as log lines and, for collisions, as debug rays. The
 * trigger callbacks also keep the touching flag, which the collision callbacks leave alone.
 * Collision enter and stay share DrawContacts and differ only in their text and the ray length
 * they pass.
 */
#include "Game/Effects/ContactLogger.h"

#include "Game/Effects/EffectTexts.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Math/Color.h"
#include "ScriptingApi/Physics/Collider.h"
#include "ScriptingApi/Physics/Collision.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::Collider;
using KeltoEngine::Collision;
using KeltoEngine::ContactPoint;
using KeltoEngine::Transform;
using System::String;

void ContactLogger::Start()
{
    // The axes are world directions read once, so the three lines show the orientation at start
    // and not later turns.
    Ref<Transform> own = get_transform();
    LogMessage(get_name() + String::New(EffectTexts::kUpAxis) + own->get_up().ToString());
    LogMessage(get_name() + String::New(EffectTexts::kRightAxis) + own->get_right().ToString());
    LogMessage(get_name() + String::New(EffectTexts::kForwardAxis) + own->get_forward().ToString());
}

void ContactLogger::Update() {}

void ContactLogger::OnTriggerEnter(Ref<Collider> other)
{
    LogMessage(get_name() + String::New(EffectTexts::kTriggerEnter) + other->get_gameObject()->get_name());
    touching = true;
}

void ContactLogger::OnTriggerExit(Ref<Collider> other)
{
    LogMessage(get_name() + String::New(EffectTexts::kTriggerExit) + other->get_gameObject()->get_name());
    // The flag is not a count: leaving one trigger clears it even when another is still
    // overlapped, until that one's next stay event sets it again.
    touching = false;
}

void ContactLogger::OnTriggerStay(Ref<Collider> other)
{
    LogMessage(get_name() + String::New(EffectTexts::kTriggerStay) + other->get_gameObject()->get_name());
    // Set again on every stay event, which brings the flag back after the exit from another
    // trigger.
    touching = true;
}

void ContactLogger::OnCollisionEnter(Ref<Collision> collision)
{
    LogMessage(get_name() + String::New(EffectTexts::kCollisionEnter));
    DrawContacts(collision, 1.0f);
}

void ContactLogger::OnCollisionExit(Ref<Collision> collision)
{
    LogMessage(get_name() + String::New(EffectTexts::kCollisionExit));
    LogMessage(String::New(EffectTexts::kOtherBody) + collision->get_transform()->get_name());
}

void ContactLogger::OnCollisionStay(Ref<Collision> collision)
{
    LogMessage(get_name() + String::New(EffectTexts::kCollisionStay));
    DrawContacts(collision, 10.0f);
}

void ContactLogger::DrawContacts(Ref<Collision> collision, float length)
{
    Ref<Array<ContactPoint>> contacts = collision->get_contacts();
    for (int32_t i = 0; i < contacts->Length(); ++i)
    {
        // The normal has unit length, so the length passed in is the length of the ray: 1 on
        // enter, 10 on stay.
        ContactPoint contact = contacts[i];
        KeltoEngine::Debug::DrawRay(contact.get_point(), contact.get_normal() * length, KeltoEngine::Color::get_white());
    }
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::ContactLogger, "Assembly-CSharp", "Game", "ContactLogger") {}
