// The cloth's step: a position-based solver. Velocities are integrated,
// positions predicted, then the constraints (stretching, bending, pressure,
// attachments, skin limits, contacts) are projected in turn for the solver
// iterations; velocities follow from the moved positions.

#include "Platform/PhysicsKit/Cloth_Local.h"

#include "Platform/PhysicsKit/Actor_Local.h"
#include "Platform/PhysicsKit/KitMath_Local.h"
#include "Platform/PhysicsKit/Scene_Local.h"
#include "Platform/PhysicsKit/Shape_Local.h"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace PhysicsKit
{
namespace
{
// The smaller index goes into the high half, so both directions of an edge give the same key: (5,
// 2) and (2, 5) both become 2 << 32 | 5.
uint64_t EdgeKey(uint32_t a, uint32_t b) { return (uint64_t(std::min(a, b)) << 32) | std::max(a, b); }

// Stiffness per iteration so that n iterations give the stated stiffness.
float IterationStiffness(float stiffness, uint32_t iterations)
{
    // Each pass leaves (1 - k) of the error, so n passes leave (1 - k)^n, which has to equal 1 -
    // stiffness. With stiffness 0.75 and 2 iterations k is 0.5: half the error remains after the
    // first pass and a quarter after the second. Full stiffness returns early and also keeps a
    // negative base out of pow.
    if (stiffness >= 1.0f)
        return 1.0f;
    return 1.0f - std::pow(1.0f - stiffness, 1.0f / float(iterations));
}

// Only answers whether the broadphase holds anything in the box; which object it was does not
// matter.
struct AnyObject : btBroadphaseAabbCallback
{
    bool process(const btBroadphaseProxy*) override
    {
        found = true;
        return false;
    }
    bool found = false;
};

// The deepest contact of a probe sphere with a shape the cloth may touch.
struct ProbeContacts : btCollisionWorld::ContactResultCallback
{
    ProbeContacts(const btCollisionObject& probe, const SceneImpl& scene, uint16_t group)
        : m_Probe(probe), m_Scene(scene), m_Group(group)
    {
    }
    // Lets each pair through Bullet's own group and mask filter, because the kit's rules are
    // applied per contact in addSingleResult.
    bool needsCollision(btBroadphaseProxy*) const override { return true; }
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override
    {
        // Bullet may report the probe on either side, so the side is looked up before normal and
        // surface point are read.
        const bool probeIsA = a->getCollisionObject() == &m_Probe;
        const btCollisionObjectWrapper* other = probeIsA ? b : a;
        const ShapeImpl* shape = FromBullet(other->getCollisionShape());
        // Drops objects with no kit shape behind them, triggers, actors with collision disabled,
        // and groups the scene keeps apart from the cloth's group.
        if (!shape || shape->IsTrigger() || shape->Owner().readActorFlag(kDisableCollision) ||
            !m_Scene.getGroupCollisionFlag(m_Group, shape->Group()))
            return 0;
        const float distance = point.getDistance();
        // Distances are negative in penetration, so the smallest is the deepest: -0.03 replaces
        // -0.01. The first contact is taken whatever its distance, since the initial depth of 0 is
        // no measurement.
        if (this->shape && distance >= depth)
            return 0;
        depth = distance;
        this->shape = shape;
        // Bullet's normal points from B towards A. It is flipped when the probe is B, so that it
        // always points out of the shape towards the cloth.
        normal = probeIsA ? point.m_normalWorldOnB : -point.m_normalWorldOnB;
        surface = probeIsA ? point.getPositionWorldOnB() : point.getPositionWorldOnA();
        return 0;
    }

    const btCollisionObject& m_Probe;
    const SceneImpl& m_Scene;
    uint16_t m_Group;
    const ShapeImpl* shape = nullptr;
    float depth = 0;
    btVector3 normal{0, 0, 0};
    btVector3 surface{0, 0, 0};
};
} // namespace

// Derives all links from the current triangles and rest positions, then the masses. For triangles
// (0,1,2) and (0,2,3) it makes five stretch links, one per distinct edge, and one bend link 1-3
// across the shared edge 0-2.
void ClothImpl::RebuildTopology()
{
    m_StretchLinks.clear();
    m_BendLinks.clear();
    // Per edge: the vertices opposite it in its first two triangles.
    struct EdgeInfo
    {
        uint32_t a, b;
        uint32_t opposite[2];
        int count = 0;
    };
    std::unordered_map<uint64_t, EdgeInfo> edges;
    edges.reserve(m_Triangles.size());
    std::vector<uint64_t> order;
    for (size_t t = 0; t + 2 < m_Triangles.size(); t += 3)
        for (int k = 0; k < 3; ++k)
        {
            const uint32_t a = m_Triangles[t + k], b = m_Triangles[t + (k + 1) % 3], c = m_Triangles[t + (k + 2) % 3];
            // An edge from a vertex to itself has no length to hold.
            if (a == b)
                continue;
            auto [it, added] = edges.try_emplace(EdgeKey(a, b), EdgeInfo{a, b, {0, 0}, 0});
            if (added)
                order.push_back(it->first);
            // Only the first two triangles of an edge supply bend vertices; count still rises for
            // further ones, so it must not be used as an index unchecked.
            if (it->second.count < 2)
                it->second.opposite[it->second.count] = c;
            ++it->second.count;
        }
    // Creation order keeps the solve, and so the results, deterministic.
    for (uint64_t key : order)
    {
        const EdgeInfo& edge = edges[key];
        m_StretchLinks.push_back({edge.a, edge.b, (m_RestPosition[edge.a] - m_RestPosition[edge.b]).length()});
        // Border edges have one triangle and nothing to bend against. Equal opposites mean two
        // triangles on the same three vertices, where the link would join a particle to itself.
        if (edge.count >= 2 && edge.opposite[0] != edge.opposite[1])
        {
            const uint32_t c = edge.opposite[0], d = edge.opposite[1];
            m_BendLinks.push_back({c, d, (m_RestPosition[c] - m_RestPosition[d]).length()});
        }
    }
    ComputeMasses();
}

// Each triangle gives a third of its mass to each corner. A right triangle with legs of 1 and
// density 0.3 weighs 0.15, so each corner gets 0.05 and, with no other triangle, an inverse mass
// of 20. Rest positions are used so that stretching does not change the weight.
void ClothImpl::ComputeMasses()
{
    std::vector<float> mass(m_Position.size(), 0.0f);
    for (size_t t = 0; t + 2 < m_Triangles.size(); t += 3)
    {
        const uint32_t a = m_Triangles[t], b = m_Triangles[t + 1], c = m_Triangles[t + 2];
        const float area =
            0.5f * (m_RestPosition[b] - m_RestPosition[a]).cross(m_RestPosition[c] - m_RestPosition[a]).length();
        const float share = m_Desc.density * area / 3.0f;
        mass[a] += share;
        mass[b] += share;
        mass[c] += share;
    }
    m_InverseMass.resize(mass.size());
    // Particles with no measurable mass, such as unused vertices or corners of collapsed
    // triangles, get 1. That keeps the entries above zero for the code that divides by them.
    for (size_t i = 0; i < mass.size(); ++i)
        m_InverseMass[i] = mass[i] > 1e-12f ? 1.0f / mass[i] : 1.0f;
}

// Sums the signed tetrahedra between the origin and each triangle. For a closed surface the parts
// outside cancel, so the origin does not matter. The sum is kept in double because large terms of
// opposite sign meet far from the origin.
float ClothImpl::Volume() const
{
    double volume = 0;
    for (size_t t = 0; t + 2 < m_Triangles.size(); t += 3)
        volume += double(m_Position[m_Triangles[t]].dot(
            m_Position[m_Triangles[t + 1]].cross(m_Position[m_Triangles[t + 2]])));
    return float(volume / 6.0);
}

// Evaluated afresh on each call, so a moving shape carries its attached particles along.
btVector3 ClothImpl::AttachmentTarget(const Attachment& attachment) const
{
    return attachment.shape ? attachment.shape->WorldPose() * attachment.local : attachment.local;
}

float ClothImpl::InverseMass(uint32_t particle) const
{
    const Attachment* attachment = m_Attachments[particle].get();
    // An attached particle counts as immovable, except on a two-way attachment to a simulated
    // body. There it keeps its mass so the links can drag it off its target, and Step turns that
    // offset into an impulse on the body.
    if (attachment && !(attachment->shape && (attachment->flags & kClothAttachmentTwoway) &&
                        attachment->shape->Owner().IsSimulatedBody()))
        return 0.0f;
    // A skin limit of 0 pins the particle to its anchor, but only once anchors have been supplied.
    if (!m_Coefficients.empty() && m_Coefficients[particle].maxDistance <= 0 && !m_ConstrainPositions.empty())
        return 0.0f;
    return m_InverseMass[particle];
}

// Applies acceleration and damping to the velocities, then fills m_Predicted, the array the
// constraints work on. m_Position must stay as it is, since UpdateVelocities measures the step
// against it.
void ClothImpl::Integrate(float dt, const btVector3& acceleration)
{
    const bool damping = (m_Desc.flags & kClothDamping) && m_Desc.dampingCoefficient > 0;
    for (size_t i = 0; i < m_Position.size(); ++i)
        m_Velocity[i] += acceleration * dt;
    if (damping)
    {
        // Relative motion along the edges is damped fully, the motion of the
        // whole as by a light drag (a falling cloth still falls freely for
        // long).
        const float d = m_Desc.dampingCoefficient;
        // Clamped at 0 so that a large coefficient or time step cannot reverse the motion.
        const float drag = std::max(0.0f, 1.0f - d * dt);
        for (btVector3& v : m_Velocity)
            v *= drag;
        for (const Link& link : m_StretchLinks)
        {
            btVector3 direction = m_Position[link.b] - m_Position[link.a];
            const float length = direction.length();
            if (length < 1e-9f)
                continue;
            direction /= length;
            const float wa = m_InverseMass[link.a], wb = m_InverseMass[link.b];
            // Only the speed along the edge is damped, shared by inverse mass so that the pair's
            // momentum is kept. With equal masses, d = 0.5 and the ends parting at 2, each end
            // changes by 0.5 and the parting speed falls to 1.
            const float relative = (m_Velocity[link.b] - m_Velocity[link.a]).dot(direction) * d;
            m_Velocity[link.a] += direction * (relative * wa / (wa + wb));
            m_Velocity[link.b] -= direction * (relative * wb / (wa + wb));
        }
    }
    for (size_t i = 0; i < m_Position.size(); ++i)
    {
        m_Predicted[i] = m_Position[i] + m_Velocity[i] * dt;
        // A held particle starts at its target, so the first pass over the links already pulls its
        // neighbours towards where the shape is now.
        if (const Attachment* attachment = m_Attachments[i].get(); attachment && InverseMass(uint32_t(i)) == 0)
            m_Predicted[i] = AttachmentTarget(*attachment);
    }
}

// Runs once per step, after Integrate. The iterations then work against these fixed planes instead
// of querying the world again.
void ClothImpl::FindContacts()
{
    // Old contacts are cleared before the early return, so a cloth whose collision was just
    // disabled does not keep touching last step's shapes.
    for (Contact& contact : m_Contacts)
        contact = Contact{};
    if ((m_Desc.flags & kClothDisableCollision) || m_Position.empty())
        return;
    // The box covers start and predicted places, widened by the thickness. If the broadphase finds
    // nothing there, the costly test per particle is skipped.
    btVector3 low = m_Predicted[0], high = m_Predicted[0];
    for (size_t i = 0; i < m_Position.size(); ++i)
    {
        low.setMin(m_Predicted[i]);
        high.setMax(m_Predicted[i]);
        low.setMin(m_Position[i]);
        high.setMax(m_Position[i]);
    }
    const btVector3 margin(m_Desc.thickness, m_Desc.thickness, m_Desc.thickness);
    btDiscreteDynamicsWorld& world = m_Scene.World();
    AnyObject any;
    world.getBroadphase()->aabbTest(low - margin, high + margin, any);
    if (!any.found)
        return;
    btSphereShape sphere(m_Desc.thickness);
    // The probe is never added to the world; it only lends its shape and transform to contactTest.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    for (size_t i = 0; i < m_Position.size(); ++i)
    {
        // Attached particles follow their shape, and contacts would fight the attachment.
        if (m_Attachments[i])
            continue;
        btTransform at = btTransform::getIdentity();
        at.setOrigin(m_Predicted[i]);
        probe.setWorldTransform(at);
        ProbeContacts contacts(probe, m_Scene, m_Desc.collisionGroup);
        world.contactTest(&probe, contacts);
        // The normal starts as zero, so the length check lets only a real direction through to
        // normalized().
        if (contacts.shape && contacts.normal.length2() > 0.5f)
            m_Contacts[i] = Contact{contacts.surface, contacts.normal.normalized(), contacts.shape};
    }
}

// Moves both ends along the link in proportion to their inverse masses. With rest 1, length 1.2,
// equal masses and stiffness 1, each end moves 0.1 inwards. Changes are written at once, so later
// links in the list see them and the order affects the result.
void ClothImpl::SolveLinks(const std::vector<Link>& links, float stiffness)
{
    for (const Link& link : links)
    {
        const float wa = InverseMass(link.a), wb = InverseMass(link.b);
        // Both ends are held, so nothing can move and the division below would be by zero.
        if (wa + wb <= 0)
            continue;
        const btVector3 delta = m_Predicted[link.b] - m_Predicted[link.a];
        const float length = delta.length();
        // Coinciding ends give no direction to push along.
        if (length < 1e-9f)
            continue;
        const btVector3 correction = delta * ((length - link.rest) / (length * (wa + wb)) * stiffness);
        m_Predicted[link.a] += correction * wa;
        m_Predicted[link.b] -= correction * wb;
    }
}

// Drives the enclosed volume towards pressure times the rest volume, so a pressure of 1 keeps the
// rest volume and 2 aims at twice as much. An open or flat cloth with a rest volume near 0 is left
// alone.
void ClothImpl::SolvePressure()
{
    if (!(m_Desc.flags & kClothPressure) || std::fabs(m_RestVolume) < 1e-9f)
        return;
    std::vector<btVector3> gradient(m_Position.size(), btVector3(0, 0, 0));
    double volume = 0;
    for (size_t t = 0; t + 2 < m_Triangles.size(); t += 3)
    {
        const uint32_t a = m_Triangles[t], b = m_Triangles[t + 1], c = m_Triangles[t + 2];
        const btVector3 &pa = m_Predicted[a], &pb = m_Predicted[b], &pc = m_Predicted[c];
        volume += double(pa.dot(pb.cross(pc)));
        // The gradient says how the volume changes as a corner moves. It is summed for all
        // triangles before any particle moves, so the correction belongs to a single shape.
        gradient[a] += pb.cross(pc) / 6.0f;
        gradient[b] += pc.cross(pa) / 6.0f;
        gradient[c] += pa.cross(pb) / 6.0f;
    }
    // Volume and rest volume carry the same winding sign, so the error also works for inward-wound
    // meshes. With rest volume 1, pressure 2 and current volume 1.5 it is -0.5, which makes lambda
    // positive and moves particles along the growing gradient.
    const float error = float(volume / 6.0) - m_Desc.pressure * m_RestVolume;
    float weight = 0;
    for (size_t i = 0; i < gradient.size(); ++i)
        weight += InverseMass(uint32_t(i)) * gradient[i].length2();
    // No movable particle can change the volume.
    if (weight < 1e-12f)
        return;
    const float lambda = -error / weight;
    for (size_t i = 0; i < gradient.size(); ++i)
        m_Predicted[i] += gradient[i] * (lambda * InverseMass(uint32_t(i)));
}

// Puts attached particles exactly on their targets, two-way ones included. Any offset the other
// constraints produced is lost here, so Step records it first.
void ClothImpl::SolveAttachments(float)
{
    for (size_t i = 0; i < m_Attachments.size(); ++i)
        if (const Attachment* attachment = m_Attachments[i].get())
            m_Predicted[i] = AttachmentTarget(*attachment);
}

// Keeps each particle within maxDistance of its anchor and outside a sphere behind it. Both
// anchors and coefficients must cover each particle; otherwise the whole pass is skipped.
void ClothImpl::SolveSkinConstraints()
{
    const size_t count = m_Position.size();
    if (m_ConstrainPositions.size() != count || m_Coefficients.size() != count)
        return;
    const bool normals = m_ConstrainNormals.size() == count;
    for (size_t i = 0; i < count; ++i)
    {
        const ClothConstrainCoefficients& limit = m_Coefficients[i];
        const btVector3& anchor = m_ConstrainPositions[i];
        // Without normals the bias has no effect and the backstop sphere below is skipped, as
        // neither has a direction.
        const btVector3 normal = normals ? m_ConstrainNormals[i] : btVector3(0, 0, 0);
        if (limit.maxDistance <= 0)
        {
            m_Predicted[i] = anchor;
            continue;
        }
        // The bias shifts the allowed sphere along the normal. With maxDistance 0.2 and bias -1
        // its centre lies 0.2 behind the anchor, so the particle can reach the anchor but not pass
        // in front of it.
        const btVector3 center = anchor + normal * (limit.maxDistanceBias * limit.maxDistance);
        const btVector3 offset = m_Predicted[i] - center;
        const float distance = offset.length();
        if (distance > limit.maxDistance)
            m_Predicted[i] = center + offset * (limit.maxDistance / distance);
        if (limit.collisionSphereRadius > 0 && normal.length2() > 1e-6f)
        {
            // The sphere's surface ends collisionSphereDistance behind the anchor: with radius 1
            // and distance 0.1 the centre is 1.1 back. It is handled after the distance limit, so
            // it has the last word when the two conflict.
            const btVector3 sphere =
                anchor - normal.normalized() * (limit.collisionSphereRadius + limit.collisionSphereDistance);
            const btVector3 away = m_Predicted[i] - sphere;
            const float length = away.length();
            if (length < limit.collisionSphereRadius && length > 1e-9f)
                m_Predicted[i] = sphere + away * (limit.collisionSphereRadius / length);
        }
    }
}

// Treats the contact as a plane and lifts the particle to one thickness above it. At thickness
// 0.05 and distance 0.02 it moves 0.03. Push adds up over all passes of the step and later sets
// how much slide friction can take back.
void ClothImpl::SolveContacts()
{
    for (size_t i = 0; i < m_Contacts.size(); ++i)
    {
        const Contact& contact = m_Contacts[i];
        if (!contact.shape || InverseMass(uint32_t(i)) == 0)
            continue;
        const float distance = (m_Predicted[i] - contact.point).dot(contact.normal);
        if (distance < m_Desc.thickness)
        {
            m_Predicted[i] += contact.normal * (m_Desc.thickness - distance);
            m_Contacts[i].push += m_Desc.thickness - distance;
        }
    }
}

// Keeps particles two thicknesses apart, using a hash grid to find close pairs. It edits
// m_Predicted without regard to contacts or attachments, so Step applies those again afterwards.
void ClothImpl::SolveSelfCollision()
{
    // The lower bound keeps the cell size above zero, as the key divides by it.
    const float h = std::max(m_Desc.selfCollisionThickness, 1e-4f);
    const float reach = 2 * h;
    // With cells as wide as the reach, a partner within reach lies in the particle's own cell or
    // one of the 26 around it.
    const float cell = reach;
    auto key = [cell](const btVector3& p, int dx, int dy, int dz) {
        const int64_t x = int64_t(std::floor(p.x() / cell)) + dx;
        const int64_t y = int64_t(std::floor(p.y() / cell)) + dy;
        const int64_t z = int64_t(std::floor(p.z() / cell)) + dz;
        // Different cells may share a key. That only adds candidates, which the distance test
        // below discards.
        return uint64_t(x * 73856093) ^ uint64_t(y * 19349663) ^ uint64_t(z * 83492791);
    };
    std::unordered_map<uint64_t, std::vector<uint32_t>> grid;
    // Built once from the places at the start of the pass and not updated as particles are pushed.
    for (uint32_t i = 0; i < m_Predicted.size(); ++i)
        grid[key(m_Predicted[i], 0, 0, 0)].push_back(i);
    for (uint32_t i = 0; i < m_Predicted.size(); ++i)
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dz = -1; dz <= 1; ++dz)
                {
                    auto found = grid.find(key(m_Predicted[i], dx, dy, dz));
                    if (found == grid.end())
                        continue;
                    for (uint32_t j : found->second)
                    {
                        // Taking only j above i stops a pair being handled from both sides. Pairs
                        // already closer than the reach at rest are mesh neighbours, or copies
                        // made by tearing, and pushing them apart would fight the links.
                        if (j <= i || (m_RestPosition[i] - m_RestPosition[j]).length() < reach)
                            continue;
                        const float wi = InverseMass(i), wj = InverseMass(j);
                        const btVector3 delta = m_Predicted[j] - m_Predicted[i];
                        const float distance = delta.length();
                        if (distance >= reach || distance < 1e-9f || wi + wj <= 0)
                            continue;
                        // With reach 0.1, distance 0.08 and equal masses, each particle moves
                        // 0.01.
                        const btVector3 push = delta * ((reach - distance) / (distance * (wi + wj)));
                        m_Predicted[i] -= push * wi;
                        m_Predicted[j] += push * wj;
                    }
                }
}

// Ends the step for the particles: velocity is the distance actually moved divided by dt, then the
// prediction becomes the position. Friction and the push on touched bodies are settled here, while
// the old position and the velocity from Integrate are both still available.
void ClothImpl::UpdateVelocities(float dt)
{
    const bool twoway = (m_Desc.flags & kClothCollisionTwoway) && m_Desc.collisionResponseCoefficient > 0;
    for (size_t i = 0; i < m_Position.size(); ++i)
    {
        const btVector3 before = m_Velocity[i];
        btVector3 velocity = (m_Predicted[i] - m_Position[i]) / dt;
        const Contact& contact = m_Contacts[i];
        if (contact.shape)
        {
            // A shape whose owner is not a simulated body counts as standing still.
            btRigidBody* body = contact.shape->Owner().IsSimulatedBody() ? contact.shape->Owner().Body() : nullptr;
            const btVector3 surfaceVelocity =
                body ? body->getVelocityInLocalPoint(contact.point - body->getCenterOfMassPosition())
                     : btVector3(0, 0, 0);
            // Coulomb friction on the step's slide: what the push out of the
            // surface allows is taken back (static), the rest only reduced.
            if (contact.push > 0)
            {
                // Slide is measured relative to the surface, so a cloth on a moving body is
                // carried along.
                const btVector3 slide = m_Predicted[i] - m_Position[i] - surfaceVelocity * dt;
                const btVector3 tangent = slide - contact.normal * slide.dot(contact.normal);
                const float length = tangent.length();
                const float limit = m_Desc.friction * contact.push;
                // With friction 0.5 and push 0.02 the limit is 0.01: a slide of 0.004 is
                // cancelled, one of 0.03 shrinks to 0.02. Comparing with <= also sends a zero
                // slide to the first branch, away from the division.
                m_Predicted[i] -= length <= limit ? tangent : tangent * (limit / length);
                velocity = (m_Predicted[i] - m_Position[i]) / dt;
            }
            const btVector3 relative = velocity - surfaceVelocity;
            const btVector3 normalPart = contact.normal * relative.dot(contact.normal);
            // Motion along the normal is kept; a friction of 0.2 leaves 80 percent of the
            // remaining speed along the surface.
            velocity = surfaceVelocity + normalPart + (relative - normalPart) * (1.0f - m_Desc.friction);
            const float inward = (before - surfaceVelocity).dot(contact.normal);
            // Uses the velocity from before the solve, because the contact has since removed the
            // inward part.
            if (twoway && body && inward < 0 && m_InverseMass[i] > 0)
            {
                // Inward is negative and the normal points out of the shape, so the impulse
                // presses into the body. At inverse mass 20, inward speed -2 and coefficient 1 it
                // is -0.1 along the normal.
                const btVector3 impulse =
                    contact.normal * (inward / m_InverseMass[i] * m_Desc.collisionResponseCoefficient);
                body->applyImpulse(impulse, contact.point - body->getCenterOfMassPosition());
                // Wakes a sleeping body so that it responds to the impulse.
                body->activate(true);
            }
        }
        m_Velocity[i] = velocity;
        m_Position[i] = m_Predicted[i];
    }
}

// Cuts the fan of triangles around a vertex with a plane through it, perpendicular to direction.
// Triangles whose centroid lies on the direction side keep the vertex; the rest are moved to a
// copy at the same place, and the gap opens as the two particles drift apart.
bool ClothImpl::SplitVertex(uint32_t vertex, const btVector3& direction)
{
    std::vector<size_t> keep, move;
    for (size_t t = 0; t + 2 < m_Triangles.size(); t += 3)
    {
        const uint32_t* tri = &m_Triangles[t];
        if (tri[0] != vertex && tri[1] != vertex && tri[2] != vertex)
            continue;
        const btVector3 centroid = (m_Position[tri[0]] + m_Position[tri[1]] + m_Position[tri[2]]) / 3.0f;
        ((centroid - m_Position[vertex]).dot(direction) >= 0 ? keep : move).push_back(t);
    }
    // With all triangles on one side a copy would separate nothing. Leaving before any array grows
    // keeps the arrays in step.
    if (keep.empty() || move.empty())
        return false;
    const uint32_t added = uint32_t(m_Position.size());
    // Each per-particle array has to gain an entry here, apart from m_InverseMass, which
    // ComputeMasses resizes during the rebuild.
    m_Position.push_back(m_Position[vertex]);
    m_Predicted.push_back(m_Predicted[vertex]);
    m_Velocity.push_back(m_Velocity[vertex]);
    m_RestPosition.push_back(m_RestPosition[vertex]);
    m_Parent.push_back(vertex);
    // The copy starts free, even if the original is attached.
    m_Attachments.emplace_back();
    m_Contacts.push_back(m_Contacts[vertex]);
    if (!m_ConstrainPositions.empty())
        m_ConstrainPositions.push_back(m_ConstrainPositions[vertex]);
    if (!m_ConstrainNormals.empty())
        m_ConstrainNormals.push_back(m_ConstrainNormals[vertex]);
    if (!m_Coefficients.empty())
        m_Coefficients.push_back(m_Coefficients[vertex]);
    for (size_t t : move)
        for (int k = 0; k < 3; ++k)
            if (m_Triangles[t + k] == vertex)
                m_Triangles[t + k] = added;
    return true;
}

void ClothImpl::Tear()
{
    if (!(m_Desc.flags & kClothTearable) || !m_Mesh.isTearable())
        return;
    const MeshData& out = m_Desc.meshData;
    // The particle count may not outgrow the index type or the caller's buffers. Each limit
    // applies only if the matching buffer or flag is set.
    uint32_t capacity = (out.flags & kMeshData16BitIndices) ? 0xFFFFu : 0xFFFFFFFFu;
    if (out.verticesPosBegin || out.verticesNormalBegin)
        capacity = std::min(capacity, out.maxVertices);
    if (out.parentIndicesBegin)
        capacity = std::min(capacity, out.maxParentIndices);
    struct Candidate
    {
        float ratio;
        uint32_t a, b;
    };
    std::vector<Candidate> candidates;
    for (const Link& link : m_StretchLinks)
    {
        if (link.rest <= 1e-9f)
            continue;
        // With a tear factor of 1.5, a link of rest length 0.1 becomes a candidate beyond 0.15.
        const float ratio = (m_Position[link.a] - m_Position[link.b]).length() / link.rest;
        if (ratio > m_Desc.tearFactor)
            candidates.push_back({ratio, link.a, link.b});
    }
    if (candidates.empty())
        return;
    // The most overstretched links go first, as they may use up the remaining capacity. The stable
    // sort keeps equal ratios in link order, so results repeat.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& x, const Candidate& y) { return x.ratio > y.ratio; });
    // Sized before any split. Candidates name only particles that existed then, so the indices
    // stay in range as the cloth grows.
    std::vector<bool> split(m_Position.size(), false);
    bool changed = false;
    for (const Candidate& candidate : candidates)
    {
        if (m_Position.size() >= capacity)
            break;
        // Both ends of a torn link are barred for the rest of the step, so one overstretched spot
        // does not shatter at once.
        if (split[candidate.a] || split[candidate.b])
            continue;
        // The second end is tried only if the first cannot be split, for instance because it is a
        // corner with a single triangle.
        if (SplitVertex(candidate.a, m_Position[candidate.b] - m_Position[candidate.a]) ||
            SplitVertex(candidate.b, m_Position[candidate.a] - m_Position[candidate.b]))
        {
            split[candidate.a] = split[candidate.b] = true;
            changed = true;
        }
    }
    if (changed)
        RebuildTopology();
}

// Sleep needs the fastest particle to stay below the limit until the counter runs out: 0.4 at
// steps of 0.02 takes about 20 slow steps. One fast particle restores the counter, and a larger
// value already set is kept.
void ClothImpl::UpdateSleep(float dt)
{
    float fastest = 0;
    for (const btVector3& v : m_Velocity)
        fastest = std::max(fastest, v.length2());
    if (fastest >= m_Desc.sleepLinearVelocity * m_Desc.sleepLinearVelocity)
    {
        m_WakeCounter = std::max(m_WakeCounter, m_Desc.wakeUpCounter);
        return;
    }
    m_WakeCounter -= dt;
    if (m_WakeCounter <= 0)
        putToSleep();
}

// Runs one whole step in a fixed order: predict, find contacts, iterate the constraints, hand
// impulses to bodies, derive velocities, then tear, check for sleep and write out.
void ClothImpl::Step(float dt, const btVector3& gravity)
{
    // Written as !(dt > 0) so that NaN is turned away along with zero and negative steps.
    if (m_Sleeping || (m_Desc.flags & kClothStatic) || !(dt > 0) || m_Position.empty())
        return;
    btVector3 acceleration = ToBt(m_Desc.externalAcceleration);
    if (m_Desc.flags & kClothGravity)
        acceleration += gravity;
    Integrate(dt, acceleration);
    FindContacts();

    // At least one pass, which also ensures that pulls is filled before it is indexed below.
    const uint32_t iterations = std::max<uint32_t>(m_Desc.solverIterations, 1);
    const float stretch = IterationStiffness(m_Desc.stretchingStiffness, iterations);
    const bool bending = (m_Desc.flags & kClothBending) && m_Desc.bendingStiffness > 0;
    const float bend = IterationStiffness(m_Desc.bendingStiffness, iterations);
    std::vector<btVector3> pulls;
    for (uint32_t iteration = 0; iteration < iterations; ++iteration)
    {
        // Later constraints override earlier ones within a pass, so contacts and attachments come
        // after the softer links and pressure.
        SolveLinks(m_StretchLinks, stretch);
        if (bending)
            SolveLinks(m_BendLinks, bend);
        SolvePressure();
        SolveSkinConstraints();
        SolveContacts();
        if (iteration + 1 == iterations)
        {
            // What the cloth pulls on two-way attachments, before they are
            // put back on their shapes.
            pulls.assign(m_Position.size(), btVector3(0, 0, 0));
            for (size_t i = 0; i < m_Attachments.size(); ++i)
                if (const Attachment* attachment = m_Attachments[i].get())
                    pulls[i] = m_Predicted[i] - AttachmentTarget(*attachment);
        }
        SolveAttachments(dt);
    }
    if (m_Desc.flags & kClothSelfCollision)
    {
        // Self-collision may push particles into shapes or off their targets, so contacts and
        // attachments are enforced once more.
        SolveSelfCollision();
        SolveContacts();
        SolveAttachments(dt);
    }
    for (size_t i = 0; i < m_Attachments.size(); ++i)
    {
        const Attachment* attachment = m_Attachments[i].get();
        if (!attachment || !attachment->shape || !(attachment->flags & kClothAttachmentTwoway) ||
            !attachment->shape->Owner().IsSimulatedBody() || m_InverseMass[i] <= 0)
            continue;
        btRigidBody* body = attachment->shape->Owner().Body();
        // The offset divided by dt is the speed the cloth wanted to give the particle; times its
        // mass it is an impulse. A pull of 0.01 at inverse mass 20, dt 0.02 and coefficient 1
        // gives 0.025.
        const btVector3 impulse = pulls[i] * (m_Desc.attachmentResponseCoefficient / (m_InverseMass[i] * dt));
        body->applyImpulse(impulse, m_Predicted[i] - body->getCenterOfMassPosition());
        body->activate(true);
    }
    UpdateVelocities(dt);

    // Attachments pulled too far let go.
    for (const Link& link : m_StretchLinks)
    {
        if (link.rest <= 1e-9f)
            continue;
        const float ratio = (m_Position[link.a] - m_Position[link.b]).length() / link.rest;
        if (ratio <= m_Desc.attachmentTearFactor)
            continue;
        // An overstretched link frees either end whose attachment is marked tearable. This runs
        // before Tear, which may replace the link list.
        for (uint32_t end : {link.a, link.b})
            if (m_Attachments[end] && (m_Attachments[end]->flags & kClothAttachmentTearable))
                m_Attachments[end].reset();
    }
    Tear();
    UpdateSleep(dt);
    // Comes last, so that the output reflects particles and triangles changed by Tear.
    WriteReceiveBuffers();
}
} // namespace PhysicsKit
