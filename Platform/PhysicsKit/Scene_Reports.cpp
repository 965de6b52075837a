// Contact and trigger reports: this step's touching shape pairs against the
// last step's, delivered in the creation order of the shapes.
#include "Platform/PhysicsKit/Scene_Local.h"

#include "Platform/PhysicsKit/Actor_Local.h"
#include "Platform/PhysicsKit/KitMath_Local.h"
#include "Platform/PhysicsKit/PhysicsSdk_Local.h"

#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>

#include <algorithm>

namespace PhysicsKit
{
namespace
{
// A touching shape pair, lower serial first.
struct TouchingPair
{
    ShapeImpl* shapes[2] = {};
    std::vector<ContactPoint> points;
    btVector3 normalImpulse{0, 0, 0};   // on shapes[0]
    btVector3 frictionImpulse{0, 0, 0};
};

// An actor pair's report of this step.
struct PendingContact
{
    SerialPair orderKey;
    ActorImpl* actors[2] = {};
    uint32_t events = 0;
    std::vector<const TouchingPair*> pairs;
};

struct PendingTrigger
{
    SerialPair key;
    ShapeImpl* trigger = nullptr;
    ShapeImpl* other = nullptr;
    TriggerStatus status = kTriggerStay;
};

// Neither actor moves on its own: reports wait until one wakes.
bool Quiet(const ActorImpl& a, const ActorImpl& b) { return !a.IsAwake() && !b.IsAwake(); }
} // namespace

void SceneImpl::ComputeAndDeliverReports()
{
    const float skin = std::max(m_Sdk.getParameter(kSkinWidth), 0.0f);
    std::map<SerialPair, TouchingPair> touching;
    std::map<SerialPair, TriggerState> triggers;
    for (int m = 0; m < m_Dispatcher.getNumManifolds(); ++m)
    {
        const btPersistentManifold* manifold = m_Dispatcher.getManifoldByIndexInternal(m);
        const ObjectLink* link0 = LinkOf(manifold->getBody0());
        const ObjectLink* link1 = LinkOf(manifold->getBody1());
        if (!link0 || !link1)
            continue;
        for (int p = 0; p < manifold->getNumContacts(); ++p)
        {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            ShapeImpl* s0 = link0->ShapeAt(point.m_index0);
            ShapeImpl* s1 = link1->ShapeAt(point.m_index1);
            if (!s0 || !s1 || &s0->Owner() == &s1->Owner())
                continue;
            if (s0->IsTrigger() || s1->IsTrigger())
            {
                if (point.getDistance() > 0)
                    continue;
                // Two triggers report once, as the earlier one.
                ShapeImpl* trigger = s0->IsTrigger() && (!s1->IsTrigger() || s0->Serial() < s1->Serial()) ? s0 : s1;
                ShapeImpl* other = trigger == s0 ? s1 : s0;
                triggers[SerialPair(trigger->Serial(), other->Serial())] = TriggerState{trigger, other};
                continue;
            }
            if (point.getDistance() > skin)
                continue;
            const bool swap = s1->Serial() < s0->Serial();
            TouchingPair& pair = touching[std::minmax(s0->Serial(), s1->Serial())];
            pair.shapes[0] = swap ? s1 : s0;
            pair.shapes[1] = swap ? s0 : s1;
            // Bullet's normal points from body 1 to body 0.
            const btVector3 normal = swap ? -point.m_normalWorldOnB : point.m_normalWorldOnB;
            const btVector3 middle = (point.getPositionWorldOnA() + point.getPositionWorldOnB()) * 0.5f;
            pair.points.push_back(ContactPoint{FromBt(middle), FromBt(normal), point.getDistance()});
            pair.normalImpulse += normal * point.m_appliedImpulse;
            const btVector3 friction = point.m_lateralFrictionDir1 * point.m_appliedImpulseLateral1 +
                                       point.m_lateralFrictionDir2 * point.m_appliedImpulseLateral2;
            pair.frictionImpulse += swap ? -friction : friction;
        }
    }

    // Actor pairs, each oriented by its first shape pair.
    std::map<SerialPair, PendingContact> contacts;
    for (const auto& [key, pair] : touching)
    {
        ActorImpl* a = &pair.shapes[0]->Owner();
        ActorImpl* b = &pair.shapes[1]->Owner();
        if (!a->IsSimulatedBody() && !b->IsSimulatedBody())
            continue;
        PendingContact& contact = contacts[std::minmax(a->Serial(), b->Serial())];
        if (contact.pairs.empty())
        {
            contact.orderKey = key;
            contact.actors[0] = a;
            contact.actors[1] = b;
        }
        contact.pairs.push_back(&pair);
    }

    // Events against the last step.
    std::map<SerialPair, ContactState> nextContacts;
    std::vector<PendingContact*> contactReports;
    std::vector<PendingContact> ended;
    for (auto& [key, contact] : contacts)
    {
        const bool known = m_Contacts.count(key) != 0;
        if (!known)
            contact.events = kNotifyOnStartTouch;
        else if (!Quiet(*contact.actors[0], *contact.actors[1]))
            contact.events = kNotifyOnTouch;
        contact.events &= getActorGroupPairFlags(contact.actors[0]->getGroup(), contact.actors[1]->getGroup());
        ContactState& state = nextContacts[key];
        state.actors[0] = contact.actors[0];
        state.actors[1] = contact.actors[1];
        state.orderKey = contact.orderKey;
        for (const TouchingPair* pair : contact.pairs)
            state.shapePairs.emplace_back(pair->shapes[0]->Serial(), pair->shapes[1]->Serial());
        if (contact.events)
            contactReports.push_back(&contact);
    }
    for (const auto& [key, state] : m_Contacts)
    {
        if (contacts.count(key))
            continue;
        PendingContact end;
        end.orderKey = state.orderKey;
        end.actors[0] = state.actors[0];
        end.actors[1] = state.actors[1];
        end.events = kNotifyOnEndTouch & getActorGroupPairFlags(state.actors[0]->getGroup(), state.actors[1]->getGroup());
        if (end.events)
            ended.push_back(std::move(end));
    }
    for (PendingContact& end : ended)
        contactReports.push_back(&end);
    std::stable_sort(contactReports.begin(), contactReports.end(),
                     [](const PendingContact* x, const PendingContact* y) { return x->orderKey < y->orderKey; });

    std::vector<PendingTrigger> triggerReports;
    for (const auto& [key, state] : triggers)
    {
        const ActorImpl& a = state.trigger->Owner();
        const ActorImpl& b = state.other->Owner();
        if (!a.isDynamic() && !b.isDynamic())
            continue;
        const bool known = m_Triggers.count(key) != 0;
        if (known && Quiet(a, b))
            continue;
        triggerReports.push_back(PendingTrigger{key, state.trigger, state.other, known ? kTriggerStay : kTriggerEnter});
    }
    for (const auto& [key, state] : m_Triggers)
    {
        if (!triggers.count(key))
            triggerReports.push_back(PendingTrigger{key, state.trigger, state.other, kTriggerLeave});
    }
    std::stable_sort(triggerReports.begin(), triggerReports.end(),
                     [](const PendingTrigger& x, const PendingTrigger& y) { return x.key < y.key; });

    m_Contacts = std::move(nextContacts);
    m_Triggers.clear();
    for (const auto& [key, state] : triggers)
    {
        if (state.trigger->Owner().isDynamic() || state.other->Owner().isDynamic())
            m_Triggers.emplace(key, state);
    }

    // Delivery: no release may happen meanwhile (the pointers above stay valid).
    m_Delivering = true;
    if (m_TriggerReport)
    {
        for (const PendingTrigger& report : triggerReports)
        {
            if (report.trigger->Flags() & report.status)
                m_TriggerReport->onTrigger(report.trigger->Face(), report.other->Face(), report.status);
        }
    }
    if (m_ContactReport)
    {
        const float perSecond = m_StepTime > 0 ? 1.0f / m_StepTime : 0.0f;
        std::vector<ContactShapePair> shapePairs;
        std::vector<std::vector<ContactPoint>> turned;
        for (const PendingContact* report : contactReports)
        {
            shapePairs.clear();
            turned.clear();
            turned.reserve(report->pairs.size());
            btVector3 normalForce(0, 0, 0), frictionForce(0, 0, 0);
            for (const TouchingPair* pair : report->pairs)
            {
                // Shape pairs whose first shape is on the other actor turn round.
                const bool flip = &pair->shapes[0]->Owner() != report->actors[0];
                ContactShapePair out;
                out.shapes[0] = &pair->shapes[flip ? 1 : 0]->Face();
                out.shapes[1] = &pair->shapes[flip ? 0 : 1]->Face();
                out.points = pair->points.data();
                out.pointCount = uint32_t(pair->points.size());
                if (flip)
                {
                    turned.push_back(pair->points);
                    for (ContactPoint& point : turned.back())
                        point.normal = Vec3{-point.normal.x, -point.normal.y, -point.normal.z};
                    out.points = turned.back().data();
                }
                shapePairs.push_back(out);
                normalForce += (flip ? -pair->normalImpulse : pair->normalImpulse) * perSecond;
                frictionForce += (flip ? -pair->frictionImpulse : pair->frictionImpulse) * perSecond;
            }
            ContactPair out;
            out.actors[0] = report->actors[0];
            out.actors[1] = report->actors[1];
            out.sumNormalForce = FromBt(normalForce);
            out.sumFrictionForce = FromBt(frictionForce);
            out.shapePairs = shapePairs.data();
            out.shapePairCount = uint32_t(shapePairs.size());
            m_ContactReport->onContactNotify(out, report->events);
        }
    }
    m_Delivering = false;
}
} // namespace PhysicsKit
