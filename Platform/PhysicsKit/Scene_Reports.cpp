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
    // The shapes' serials, in the same order as shapes.
    SerialPair key;
    ShapeImpl* shapes[2] = {};
    std::vector<ContactPoint> points;
    btVector3 normalImpulse{0, 0, 0};   // on shapes[0]
    btVector3 frictionImpulse{0, 0, 0};
};

// An actor pair's report of this step.
struct PendingContact
{
    // Serials of the first shape pair, used to sort the reports; contactIndex is keyed by the
    // actors' serials instead.
    SerialPair orderKey;
    ActorImpl* actors[2] = {};
    uint32_t events = 0;
    // These point into ReportScratch::touching, which must neither grow nor be sorted once they
    // are taken.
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

// Storage of one step's reports, kept for the next so that its vectors
// keep their room.
struct ReportScratch
{
    std::vector<TouchingPair> touching;
    // Entries in use this step. Those beyond it are leftovers whose inner vectors keep their
    // memory.
    size_t touchingCount = 0;
    // Holds indices, not pointers, because touching may move when it grows. Sorting touching makes
    // the indices stale.
    std::unordered_map<SerialPair, size_t, SerialPairHash> touchingIndex;
    std::vector<PendingContact> contacts;
    size_t contactCount = 0;
    std::unordered_map<SerialPair, size_t, SerialPairHash> contactIndex;
    // Kept apart from contacts; contactReports points into both.
    std::vector<PendingContact> ended;
    std::vector<PendingContact*> contactReports;
    std::vector<PendingTrigger> triggerReports;
    std::vector<ContactShapePair> shapePairs;
    // One buffer per shape pair of a report, since all of them must stay readable until the report
    // has been delivered.
    std::vector<std::vector<ContactPoint>> turned;

    // Finds the pair's entry or takes the next slot and empties it of an earlier step's data. The
    // caller sets shapes. The reference holds only until the next call, which may move the vector.
    TouchingPair& Touching(const SerialPair& key)
    {
        const auto found = touchingIndex.find(key);
        if (found != touchingIndex.end())
            return touching[found->second];
        if (touchingCount == touching.size())
            touching.emplace_back();
        TouchingPair& pair = touching[touchingCount];
        touchingIndex.emplace(key, touchingCount++);
        pair.key = key;
        pair.points.clear();
        pair.normalImpulse.setZero();
        pair.frictionImpulse.setZero();
        return pair;
    }
    // Works as Touching does, but leaves orderKey and actors stale in a reused slot; fresh tells
    // the caller to set them.
    PendingContact& Contact(const SerialPair& key, bool& fresh)
    {
        const auto found = contactIndex.find(key);
        fresh = found == contactIndex.end();
        if (!fresh)
            return contacts[found->second];
        if (contactCount == contacts.size())
            contacts.emplace_back();
        PendingContact& contact = contacts[contactCount];
        contactIndex.emplace(key, contactCount++);
        contact.events = 0;
        contact.pairs.clear();
        return contact;
    }
};

// Lives here because ReportScratch must be a complete type for delete to run its destructor.
void ReportScratchDeleter::operator()(ReportScratch* scratch) const { delete scratch; }

// Works in stages: contact points are gathered into trigger states and touching shape pairs; shape
// pairs are grouped by actors; both are compared with the states kept from earlier steps to find
// what began, goes on or ended; then everything is sorted and delivered. Each state carries the
// step at which it was last seen, so a state with an old stamp has ended.
void SceneImpl::ComputeAndDeliverReports()
{
    if (!m_ContactReport && !m_TriggerReport)
    {
        // Nobody listens: a report installed later finds every pair new.
        m_Contacts.clear();
        m_Triggers.clear();
        return;
    }
    if (!m_Scratch)
        m_Scratch.reset(new ReportScratch);
    ReportScratch& scratch = *m_Scratch;
    scratch.touchingCount = 0;
    scratch.touchingIndex.clear();
    scratch.contactCount = 0;
    scratch.contactIndex.clear();
    scratch.ended.clear();
    scratch.contactReports.clear();
    scratch.triggerReports.clear();
    // Raised before use, because a stamp of 0 marks a contact state that was only just created.
    const uint64_t step = ++m_ReportStep;
    const float skin = std::max(m_Sdk.getParameter(kSkinWidth), 0.0f);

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
            // Shapes of one actor never report against each other.
            if (!s0 || !s1 || &s0->Owner() == &s1->Owner())
                continue;
            if (s0->IsTrigger() || s1->IsTrigger())
            {
                // Manifolds also keep points with a gap between the shapes; a trigger needs a
                // distance of 0 or less.
                if (point.getDistance() > 0)
                    continue;
                // Two triggers report once, as the earlier one. Pairs of two
                // actors without bodies are not reported.
                ShapeImpl* trigger = s0->IsTrigger() && (!s1->IsTrigger() || s0->Serial() < s1->Serial()) ? s0 : s1;
                ShapeImpl* other = trigger == s0 ? s1 : s0;
                if (!trigger->Owner().isDynamic() && !other->Owner().isDynamic())
                    continue;
                // The trigger's serial comes first, even if it is the higher: trigger 7 and solid
                // 3 give (7, 3), while triggers 7 and 3 give (3, 7).
                const SerialPair key(trigger->Serial(), other->Serial());
                TriggerState& state = m_Triggers[key];
                // Already seen this step through another contact point, so the pair reports once.
                if (state.step == step)
                    continue;
                // Must be read before the next line fills the state; a new map entry has no
                // trigger yet.
                const bool known = state.trigger != nullptr;
                state = TriggerState{trigger, other, step};
                // A known pair at rest sends no stay, but it was stamped above and so doesn't
                // count as left.
                if (!known || !Quiet(trigger->Owner(), other->Owner()))
                    scratch.triggerReports.push_back(PendingTrigger{key, trigger, other, known ? kTriggerStay : kTriggerEnter});
                continue;
            }
            // Solid shapes touch within the skin: with a skin of 0.025 a gap of 0.02 counts and
            // one of 0.03 doesn't.
            if (point.getDistance() > skin)
                continue;
            const bool swap = s1->Serial() < s0->Serial();
            // std::minmax returns a pair of references, so it is passed straight on and not kept
            // in an auto variable. Serials 9 and 4 give the key (4, 9), with s1 as the first
            // shape.
            TouchingPair& pair = scratch.Touching(std::minmax(s0->Serial(), s1->Serial()));
            pair.shapes[0] = swap ? s1 : s0;
            pair.shapes[1] = swap ? s0 : s1;
            // Bullet's normal points from body 1 to body 0.
            const btVector3 normal = swap ? -point.m_normalWorldOnB : point.m_normalWorldOnB;
            const btVector3 middle = (point.getPositionWorldOnA() + point.getPositionWorldOnB()) * 0.5f;
            // The point lies midway between the two surfaces; a negative distance is penetration.
            pair.points.push_back(ContactPoint{FromBt(middle), FromBt(normal), point.getDistance()});
            pair.normalImpulse += normal * point.m_appliedImpulse;
            const btVector3 friction = point.m_lateralFrictionDir1 * point.m_appliedImpulseLateral1 +
                                       point.m_lateralFrictionDir2 * point.m_appliedImpulseLateral2;
            // Turned by the same swap as the normal, so that both sums act on shapes[0].
            pair.frictionImpulse += swap ? -friction : friction;
        }
    }
    for (auto it = m_Triggers.begin(); it != m_Triggers.end();)
    {
        if (it->second.step == step)
        {
            ++it;
            continue;
        }
        // Copied before the erase, which destroys the entry. A leave is queued even if both actors
        // are at rest.
        scratch.triggerReports.push_back(PendingTrigger{it->first, it->second.trigger, it->second.other, kTriggerLeave});
        it = m_Triggers.erase(it);
    }

    // Actor pairs, each oriented by its first shape pair.
    std::sort(scratch.touching.begin(), scratch.touching.begin() + long(scratch.touchingCount),
              [](const TouchingPair& a, const TouchingPair& b) { return a.key < b.key; });
    // The pairs now come in key order, so the first one met for two actors has their lowest key
    // and decides which actor is actors[0].
    for (size_t i = 0; i < scratch.touchingCount; ++i)
    {
        const TouchingPair& pair = scratch.touching[i];
        ActorImpl* a = &pair.shapes[0]->Owner();
        ActorImpl* b = &pair.shapes[1]->Owner();
        // Pairs without a simulated body are dropped here and so never enter m_Contacts.
        if (!a->IsSimulatedBody() && !b->IsSimulatedBody())
            continue;
        bool fresh;
        PendingContact& contact = scratch.Contact(std::minmax(a->Serial(), b->Serial()), fresh);
        if (fresh)
        {
            contact.orderKey = pair.key;
            contact.actors[0] = a;
            contact.actors[1] = b;
        }
        contact.pairs.push_back(&pair);
    }

    // Events against the last step.
    for (size_t i = 0; i < scratch.contactCount; ++i)
    {
        PendingContact& contact = scratch.contacts[i];
        // Creates the state if the actors weren't touching before; its step is then 0.
        ContactState& state = m_Contacts[std::minmax(contact.actors[0]->Serial(), contact.actors[1]->Serial())];
        if (state.step == 0)
            contact.events = kNotifyOnStartTouch;
        else if (!Quiet(*contact.actors[0], *contact.actors[1]))
            contact.events = kNotifyOnTouch;
        // Keeps only the events the two actor groups ask for.
        contact.events &= getActorGroupPairFlags(contact.actors[0]->getGroup(), contact.actors[1]->getGroup());
        state.actors[0] = contact.actors[0];
        state.actors[1] = contact.actors[1];
        state.orderKey = contact.orderKey;
        // Stamped even if the event was masked out or the pair is at rest; otherwise the loop
        // below would take the contact for ended.
        state.step = step;
        state.shapePairs.clear();
        for (const TouchingPair* pair : contact.pairs)
            state.shapePairs.emplace_back(pair->shapes[0]->Serial(), pair->shapes[1]->Serial());
        if (contact.events)
            scratch.contactReports.push_back(&contact);
    }
    for (auto it = m_Contacts.begin(); it != m_Contacts.end();)
    {
        const ContactState& state = it->second;
        if (state.step == step)
        {
            ++it;
            continue;
        }
        // An ended contact has no shape pairs, so it is delivered with a count of 0 and zero
        // forces.
        PendingContact end;
        end.orderKey = state.orderKey;
        end.actors[0] = state.actors[0];
        end.actors[1] = state.actors[1];
        end.events = kNotifyOnEndTouch & getActorGroupPairFlags(state.actors[0]->getGroup(), state.actors[1]->getGroup());
        if (end.events)
            scratch.ended.push_back(std::move(end));
        it = m_Contacts.erase(it);
    }
    // Pointers are taken only now that ended is complete, since push_back could have moved its
    // elements.
    for (PendingContact& end : scratch.ended)
        scratch.contactReports.push_back(&end);
    std::stable_sort(scratch.contactReports.begin(), scratch.contactReports.end(),
                     [](const PendingContact* x, const PendingContact* y) { return x->orderKey < y->orderKey; });
    std::stable_sort(scratch.triggerReports.begin(), scratch.triggerReports.end(),
                     [](const PendingTrigger& x, const PendingTrigger& y) { return x.key < y.key; });

    // Delivery: no release may happen meanwhile (the pointers above stay valid).
    m_Delivering = true;
    if (m_TriggerReport)
    {
        for (const PendingTrigger& report : scratch.triggerReports)
        {
            // The status doubles as a flag bit: the trigger shape itself must ask for enter, stay
            // or leave.
            if (report.trigger->Flags() & report.status)
                m_TriggerReport->onTrigger(report.trigger->Face(), report.other->Face(), report.status);
        }
    }
    if (m_ContactReport)
    {
        // Turns impulses into average forces over the step: an impulse of 0.5 in a step of 0.02 is
        // a force of 25. A step time of 0 gives zero forces instead of a division by zero.
        const float perSecond = m_StepTime > 0 ? 1.0f / m_StepTime : 0.0f;
        for (const PendingContact* report : scratch.contactReports)
        {
            scratch.shapePairs.clear();
            // Only ever grows, so that the inner buffers keep their memory.
            scratch.turned.resize(std::max(scratch.turned.size(), report->pairs.size()));
            btVector3 normalForce(0, 0, 0), frictionForce(0, 0, 0);
            for (size_t i = 0; i < report->pairs.size(); ++i)
            {
                // Example: actor A has shapes 1 and 9, actor B has shape 5. Pair (1, 5) makes A
                // the first actor; pair (5, 9) begins with B's shape and is flipped, with its
                // normals and impulses.
                const TouchingPair* pair = report->pairs[i];
                // Shape pairs whose first shape is on the other actor turn round.
                const bool flip = &pair->shapes[0]->Owner() != report->actors[0];
                ContactShapePair out;
                out.shapes[0] = &pair->shapes[flip ? 1 : 0]->Face();
                out.shapes[1] = &pair->shapes[flip ? 0 : 1]->Face();
                out.points = pair->points.data();
                out.pointCount = uint32_t(pair->points.size());
                if (flip)
                {
                    std::vector<ContactPoint>& turned = scratch.turned[i];
                    turned = pair->points;
                    for (ContactPoint& point : turned)
                        point.normal = Vec3{-point.normal.x, -point.normal.y, -point.normal.z};
                    out.points = turned.data();
                }
                scratch.shapePairs.push_back(out);
                normalForce += (flip ? -pair->normalImpulse : pair->normalImpulse) * perSecond;
                frictionForce += (flip ? -pair->frictionImpulse : pair->frictionImpulse) * perSecond;
            }
            ContactPair out;
            out.actors[0] = report->actors[0];
            out.actors[1] = report->actors[1];
            out.sumNormalForce = FromBt(normalForce);
            out.sumFrictionForce = FromBt(frictionForce);
            out.shapePairs = scratch.shapePairs.data();
            out.shapePairCount = uint32_t(scratch.shapePairs.size());
            // The arrays behind out are reused for the next report, so the receiver must copy what
            // it wants to keep.
            m_ContactReport->onContactNotify(out, report->events);
        }
    }
    m_Delivering = false;
}
} // namespace PhysicsKit
