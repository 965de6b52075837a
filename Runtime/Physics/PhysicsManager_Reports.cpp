// The kit's trigger and contact reports: queued during the step, delivered
// to scripts after it with immediate destruction forbidden.
#include "Runtime/Physics/PhysicsManager.h"

#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/Physics_Local.h"
#include "Runtime/Physics/Rigidbody.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Object.h"

#include "Runtime/Core/Memory/Memory.h"

#include "Platform/PhysicsKit/Actor.h"
#include "Platform/PhysicsKit/Scene.h"
#include "Platform/PhysicsKit/Shape.h"

#include <utility>

namespace
{
// Null until the bindings install one through SetCollisionScriptConverter; until then
// ConvertCollisionToScript yields null.
CollisionScriptConverter s_Converter = nullptr;

// The cast from userData is unchecked, so a shape's userData must hold exactly a Collider pointer
// or null. A null result is passed on, and ProcessReports drops trigger records that contain one.
Collider* ColliderOf(const PhysicsKit::Shape* shape)
{
    return shape ? static_cast<Collider*>(shape->userData) : nullptr;
}

// An actor without shapes gives null, so a queued record can name a body and still have no
// collider.
Collider* FirstCollider(const PhysicsKit::Actor& actor)
{
    return actor.getNbShapes() ? ColliderOf(actor.getShapes()[0]) : nullptr;
}

// Static and kinematic actors count as standing still. A dynamic actor moving at 5 along x against
// a kinematic platform moving at 3 therefore reports a relative speed of 5, not 2.
Vector3f VelocityOf(const PhysicsKit::Actor& actor)
{
    return actor.isDynamic() && !actor.readBodyFlag(PhysicsKit::kKinematic) ? FromKit(actor.getLinearVelocity())
                                                                             : Vector3f(0, 0, 0);
}

Kelto::GameObject* GameObjectOf(Kelto::Component* component)
{
    return component ? component->GetGameObjectPtr() : nullptr;
}

// The body's game object when the collider sits on one, else its own.
Kelto::Component* BodyOrSelf(Collider* collider)
{
    if (!collider)
        return nullptr;
    if (Rigidbody* body = collider->GetRigidbody())
        return body;
    return collider;
}

// Accepts null so that ProcessReports can pass on the result of GameObjectOf without checking each
// receiver.
void Send(Kelto::GameObject* gameObject, const MessageIdentifier& message, MessageData& data)
{
    if (gameObject)
        gameObject->SendMessageAny(message, data);
}
} // namespace

// Only copies pointers into the manager's queue and sends nothing itself, so no script runs inside
// the kit's callback. It keeps a reference to the queue and must not outlive it.
class TriggerReporter final : public PhysicsKit::UserTriggerReport
{
public:
    explicit TriggerReporter(std::vector<TriggerRecord>& queue) : m_Queue(queue) {}
    void onTrigger(PhysicsKit::Shape& triggerShape, PhysicsKit::Shape& otherShape,
                   PhysicsKit::TriggerStatus status) override
    {
        m_Queue.push_back(TriggerRecord{int32_t(status), ColliderOf(&triggerShape), ColliderOf(&otherShape)});
    }

private:
    std::vector<TriggerRecord>& m_Queue;
};

// Turns the kit's contact pair into one CollisionRecord with a fixed side order, so that the later
// delivery can describe either side by looking at the swapped flag alone.
class ContactReporter final : public PhysicsKit::UserContactReport
{
public:
    explicit ContactReporter(std::vector<CollisionRecord>& queue) : m_Queue(queue) {}
    void onContactNotify(const PhysicsKit::ContactPair& pair, uint32_t events) override
    {
        // Side A is the earlier-created actor.
        const bool flip = pair.actors[1]->getCreationSerial() < pair.actors[0]->getCreationSerial();
        // With serials 7 and 3 flip is true, so a is actors[1], the one with serial 3. Everything
        // below must use a and b, not the kit's indices.
        const PhysicsKit::Actor& a = *pair.actors[flip ? 1 : 0];
        const PhysicsKit::Actor& b = *pair.actors[flip ? 0 : 1];
        // The reference stays valid through the function because nothing else is added to m_Queue
        // before it ends; the contact points go into the record's own vector.
        CollisionRecord& record = m_Queue.emplace_back();
        record.events = int32_t(events);
        // An actor's userData is read as a Rigidbody, a shape's as a Collider. When it is null,
        // ProcessReports addresses the collider's game object instead.
        record.rigidbodyA = static_cast<Rigidbody*>(a.userData);
        record.rigidbodyB = static_cast<Rigidbody*>(b.userData);
        record.colliderA = FirstCollider(a);
        record.colliderB = FirstCollider(b);
        // The kit's force sums follow its own actor order, so they change sign when the sides are
        // turned. The relative velocity needs no sign, being computed from a and b directly.
        const float sign = flip ? -1.0f : 1.0f;
        record.normalForce = FromKit(pair.sumNormalForce) * sign;
        record.frictionForce = FromKit(pair.sumFrictionForce) * sign;
        record.relativeVelocity = VelocityOf(a) - VelocityOf(b);
        for (uint32_t i = 0; i < pair.shapePairCount; ++i)
        {
            const PhysicsKit::ContactShapePair& shapes = pair.shapePairs[i];
            // The shape pair follows the kit's actor order; turn it to ours.
            const bool pairFlip = &shapes.shapes[0]->getActor() != &a;
            // pairFlip is tested for each shape pair instead of reusing flip. If shapes[0] belongs
            // to b, the colliders trade places and a normal of (0, 1, 0) is stored as (0, -1, 0).
            Collider* thisCollider = ColliderOf(shapes.shapes[pairFlip ? 1 : 0]);
            Collider* otherCollider = ColliderOf(shapes.shapes[pairFlip ? 0 : 1]);
            for (uint32_t p = 0; p < shapes.pointCount; ++p)
            {
                const PhysicsKit::ContactPoint& point = shapes.points[p];
                Vector3f normal = FromKit(point.normal);
                if (pairFlip)
                    normal = -normal;
                record.contacts.push_back(ContactPointRecord{thisCollider, otherCollider, FromKit(point.point), normal});
            }
        }
    }

private:
    std::vector<CollisionRecord>& m_Queue;
};

// Can be called again, since the old reporters are released first. Without a main scene both
// reporter pointers stay null.
void PhysicsManager::SetupReports()
{
    ReleaseReports();
    PhysicsKit::Scene* scene = GetMainScene();
    if (!scene)
        return;
    m_TriggerReporter = KELTO_NEW(TriggerReporter, kMemPhysics)(m_TriggerQueue);
    m_ContactReporter = KELTO_NEW(ContactReporter, kMemPhysics)(m_ContactQueue);
    scene->setUserTriggerReport(m_TriggerReporter);
    scene->setUserContactReport(m_ContactReporter);
    InstallJointBreakReport();
}

void PhysicsManager::ReleaseReports()
{
    if (PhysicsKit::Scene* scene = GetMainScene())
    {
        // Only a report that is still ours is cleared, so one installed by someone else stays.
        // This comes before the deletes below so that the scene does not keep a pointer to a freed
        // reporter.
        if (scene->getUserTriggerReport() == m_TriggerReporter)
            scene->setUserTriggerReport(nullptr);
        if (scene->getUserContactReport() == m_ContactReporter)
            scene->setUserContactReport(nullptr);
    }
    if (m_TriggerReporter)
        KELTO_DELETE(m_TriggerReporter, kMemPhysics);
    if (m_ContactReporter)
        KELTO_DELETE(m_ContactReporter, kMemPhysics);
    m_TriggerReporter = nullptr;
    m_ContactReporter = nullptr;
}

void PhysicsManager::ProcessReports()
{
    // The records hold raw collider and body pointers, so an object destroyed at once by one
    // handler would leave later records pointing at freed memory.
    SetImmediateDestroyForbidden(true);

    // Delivered from private copies: a handler that steps (a zero step of
    // its own) queues into fresh queues.
    std::vector<TriggerRecord> triggers;
    triggers.swap(m_TriggerQueue);
    for (const TriggerRecord& record : triggers)
    {
        const MessageIdentifier& message =
            record.status == 2 ? kOnTriggerExit : record.status == 1 ? kOnTriggerEnter : kOnTriggerStay;
        Collider* trigger = record.trigger;
        Collider* other = record.other;
        // Each message carries the opposite collider as its argument, so a record lacking either
        // one has nothing to deliver.
        if (!trigger || !other)
            continue;
        Kelto::GameObject* triggerObject = GameObjectOf(trigger);
        Kelto::GameObject* otherObject = GameObjectOf(other);
        Kelto::GameObject* otherBody = GameObjectOf(BodyOrSelf(other));
        Kelto::GameObject* triggerBody = GameObjectOf(BodyOrSelf(trigger));
        MessageData withOther{ClassID::Collider, reinterpret_cast<intptr_t>(other), nullptr};
        MessageData withTrigger{ClassID::Collider, reinterpret_cast<intptr_t>(trigger), nullptr};
        // Take a trigger T without a body and a collider C on a child of body B: T's object
        // receives C, and B's object receives T. C's own object hears of it only if C is a trigger
        // too. The inequality tests keep an object that holds both body and collider from being
        // told twice.
        Send(triggerObject, message, withOther);
        Send(otherBody, message, withTrigger);
        if (otherBody != otherObject && other->GetIsTrigger())
            Send(otherObject, message, withTrigger);
        if (triggerBody != triggerObject)
            Send(triggerBody, message, withOther);
    }

    std::vector<CollisionRecord> contacts;
    contacts.swap(m_ContactQueue);
    // One record can carry several bits, and the table order is the delivery order: events of 10
    // (2 + 8) send enter to both sides first, then stay to both.
    static const std::pair<int32_t, const MessageIdentifier*> kEvents[] = {
        {PhysicsKit::kNotifyOnStartTouch, &kOnCollisionEnter},
        {PhysicsKit::kNotifyOnEndTouch, &kOnCollisionExit},
        {PhysicsKit::kNotifyOnTouch, &kOnCollisionStay}};
    for (CollisionRecord& record : contacts)
    {
        for (const auto& [bit, message] : kEvents)
        {
            if (!(record.events & bit))
                continue;
            // The message points at this local record, and swapped is rewritten between the two
            // sends. A receiver must read or convert it during the call and not keep the pointer.
            MessageData data{kMessageParameterCollision, reinterpret_cast<intptr_t>(&record), nullptr};
            record.swapped = 0;
            Send(GameObjectOf(record.rigidbodyA ? static_cast<Kelto::Component*>(record.rigidbodyA) : record.colliderA),
                 *message, data);
            record.swapped = 1;
            Send(GameObjectOf(record.rigidbodyB ? static_cast<Kelto::Component*>(record.rigidbodyB) : record.colliderB),
                 *message, data);
        }
    }

    // Lifted before the joint breaks go out, so the ban covers just the trigger and contact
    // messages.
    SetImmediateDestroyForbidden(false);
    DeliverJointBreaks();
}

// Describes the record from the receiver's side. If A moves at 5 along x and B rests, the stored
// velocity is 5: A (swapped 0) sees B approaching at -5, while B (swapped 1) sees 5. The view
// copies the contacts but still points at the live bodies and colliders.
CollisionView MakeCollisionView(const CollisionRecord& record)
{
    CollisionView view;
    const bool swapped = record.swapped != 0;
    view.rigidbody = swapped ? record.rigidbodyA : record.rigidbodyB;
    view.collider = swapped ? record.colliderA : record.colliderB;
    view.relativeVelocity = swapped ? record.relativeVelocity : -record.relativeVelocity;
    view.contacts.reserve(record.contacts.size());
    for (const ContactPointRecord& contact : record.contacts)
    {
        if (swapped)
            view.contacts.push_back({contact.point, -contact.normal, contact.otherCollider, contact.thisCollider});
        else
            view.contacts.push_back({contact.point, contact.normal, contact.thisCollider, contact.otherCollider});
    }
    return view;
}

void SetCollisionScriptConverter(CollisionScriptConverter converter) { s_Converter = converter; }

System::Object* ConvertCollisionToScript(const CollisionRecord& record)
{
    return s_Converter ? s_Converter(record) : nullptr;
}
