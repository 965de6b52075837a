// Capsule controllers: sweep-and-slide on Bullet convex sweeps.
#include "Platform/PhysicsKit/Controller.h"

#include "Platform/PhysicsKit/Actor.h"
#include "Platform/PhysicsKit/Actor_Local.h"
#include "Platform/PhysicsKit/KitMath_Local.h"
#include "Platform/PhysicsKit/PhysicsSdk_Local.h"
#include "Platform/PhysicsKit/Scene.h"
#include "Platform/PhysicsKit/Shape.h"
#include "Platform/PhysicsKit/Shape_Local.h"

#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace PhysicsKit
{
namespace
{
// Caps the iterations of one pass. If eight slides have not used up the motion, the remainder is
// dropped, so geometry that keeps deflecting the capsule cannot hold up the move.
constexpr int kMaxSlides = 8;
// Lengths below this count as zero. The checks against it also guard the divisions that normalise
// a vector.
constexpr double kTiny = 1e-6;

// Double-precision vector for the controller's own position and slide arithmetic. Values narrow to
// float only when handed to Bullet, the actor or a hit report, so rounding there does not build up
// in the stored position.
struct Vec3d
{
    double x = 0, y = 0, z = 0;
    Vec3d operator+(const Vec3d& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3d operator-(const Vec3d& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3d operator*(double s) const { return {x * s, y * s, z * s}; }
    double Dot(const Vec3d& o) const { return x * o.x + y * o.y + z * o.z; }
    double Length() const { return std::sqrt(Dot(*this)); }
};
Vec3d FromVec(const Vec3& v) { return {v.x, v.y, v.z}; }
Vec3d FromExt(const ExtendedVec3& v) { return {v.x, v.y, v.z}; }
ExtendedVec3 ToExt(const Vec3d& v) { return {v.x, v.y, v.z}; }
Vec3 ToVec(const Vec3d& v) { return {float(v.x), float(v.y), float(v.z)}; }
bool Finite(const ExtendedVec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Result of one sweep: distance is measured from the start of the sweep along its motion, and
// normal is a unit vector turned to face the capsule.
struct SweepHit
{
    Shape* shape = nullptr;
    double distance = 0;
    Vec3d point, normal;
};

class ControllerImpl;

// Owns its controllers through unique_ptr, so the pointers given to callers stay valid while the
// vector grows. Destroying a controller releases its actor into its scene, so each scene has to
// outlive the controllers made in it.
class ControllerManagerImpl final : public ControllerManager
{
public:
    explicit ControllerManagerImpl(ErrorOutput* output) : m_Output(output) {}
    ~ControllerManagerImpl() override { purgeControllers(); }
    Controller* createController(Scene& scene, const CapsuleControllerDesc& desc) override;
    void releaseController(Controller& controller) override;
    uint32_t getNbControllers() const override { return uint32_t(m_Controllers.size()); }
    void purgeControllers() override;
    ErrorOutput* Output() const { return m_Output; }

private:
    ErrorOutput* m_Output;
    std::vector<std::unique_ptr<ControllerImpl>> m_Controllers;
};

class ControllerImpl final : public Controller
{
public:
    // Takes over an actor that is already in the scene; the destructor releases it. The descriptor
    // is copied, but its callback is kept as a pointer and must stay valid as long as moves are
    // made.
    ControllerImpl(Scene& scene, const CapsuleControllerDesc& desc, Actor& actor)
        : m_Scene(scene), m_Desc(desc), m_Actor(actor), m_Position(FromExt(desc.position))
    {
        userData = desc.userData;
    }
    ~ControllerImpl() override { m_Scene.releaseActor(m_Actor); }

    void move(const Vec3& displacement, uint32_t activeGroups, float minDistance, uint32_t& collisionFlags,
              float sharpness) override;
    // Places the capsule without any sweep, so it may end up overlapping geometry. A position that
    // is not finite is refused before either the stored position or the actor changes.
    bool setPosition(const ExtendedVec3& position) override
    {
        if (!Finite(position))
            return false;
        m_Position = FromExt(position);
        m_Actor.setGlobalPosition(ToVec(m_Position));
        return true;
    }
    // The reference points at a member that is refreshed on each call. A caller who keeps it sees
    // the old position after a move until getPosition is called again.
    const ExtendedVec3& getPosition() const override
    {
        m_Reported = ToExt(m_Position);
        return m_Reported;
    }
    void reportSceneChanged() override {}
    Actor* getActor() const override { return &m_Actor; }
    void setStepOffset(float offset) override { m_Desc.stepOffset = std::max(offset, 0.0f); }
    float getStepOffset() const override { return m_Desc.stepOffset; }
    // Changes only how others meet this actor. Sweep tests the flag on the shapes it finds, so
    // other controllers pass through this one, while this one is still stopped by the scene.
    void setCollision(bool enabled) override
    {
        if (enabled)
            m_Actor.clearActorFlag(kDisableCollision);
        else
            m_Actor.raiseActorFlag(kDisableCollision);
    }
    // The size lives in two places that must agree: m_Desc, which Sweep reads, and the actor's
    // shape, which others collide with. Writing the test as a negated comparison rejects NaN as
    // well. The centre stays put, so a larger radius also lowers the feet.
    bool setRadius(float radius) override
    {
        if (!(radius > 0) || !std::isfinite(radius))
            return false;
        m_Desc.radius = radius;
        if (CapsuleShape* capsule = Capsule())
            capsule->setRadius(radius);
        return true;
    }
    float getRadius() const override { return m_Desc.radius; }
    // Grows or shrinks about the centre: going from height 1 to 2 puts the feet 0.5 lower. No
    // sweep checks that the new size fits.
    bool setHeight(float height) override
    {
        if (!(height > 0) || !std::isfinite(height))
            return false;
        m_Desc.height = height;
        if (CapsuleShape* capsule = Capsule())
            capsule->setHeight(height);
        return true;
    }
    float getHeight() const override { return m_Desc.height; }

private:
    CapsuleShape* Capsule() const { return m_Actor.getNbShapes() ? m_Actor.getShapes()[0]->isCapsule() : nullptr; }
    // The nearest solid shape the capsule at from meets moving by motion.
    bool Sweep(const Vec3d& from, const Vec3d& motion, uint32_t groups, SweepHit& hit) const;
    // Moves position by motion, sliding; walls: normals below the slope
    // limit are made horizontal first. Returns whether anything was touched
    // (and whether it was a wall, in touchedWall).
    bool SlidePass(Vec3d& position, Vec3d motion, uint32_t groups, bool walls, bool& touchedWall,
                   SweepHit* lastHit);
    void Record(const SweepHit& hit);
    // The up component of the face under a contact: a capsule touching an
    // edge gets a slanted contact normal, the face it stands on counts.
    double SurfaceUp(const SweepHit& hit) const;

    Scene& m_Scene;
    CapsuleControllerDesc m_Desc;
    Actor& m_Actor;
    Vec3d m_Position;
    mutable ExtendedVec3 m_Reported;
    // Contacts of the attempt under way, at most one per shape. Emptied at the start of each
    // attempt, so a rejected step leaves no reports behind.
    std::vector<ControllerShapeHit> m_Hits;
    Vec3d m_Move;  // the displacement of the move under way
};

// Works in two stages: a box query collects candidate shapes, then Bullet sweeps the capsule
// against each one and the nearest hit wins. When nothing is hit, best is left as it was.
bool ControllerImpl::Sweep(const Vec3d& from, const Vec3d& motion, uint32_t groups, SweepHit& best) const
{
    const double length = motion.Length();
    if (length < kTiny)
        return false;
    const Vec3d to = from + motion;
    // Half the capsule's full height plus the skin, used on all three axes. It is generous
    // sideways, which only adds candidates. With radius 0.5, height 1 and skin 0.1 it is 1.1,
    // added around both ends of the sweep.
    const float reach = m_Desc.radius + 0.5f * m_Desc.height + m_Desc.skinWidth;
    Bounds3 bounds;
    bounds.min = Vec3{float(std::min(from.x, to.x)) - reach, float(std::min(from.y, to.y)) - reach,
                      float(std::min(from.z, to.z)) - reach};
    bounds.max = Vec3{float(std::max(from.x, to.x)) + reach, float(std::max(from.y, to.y)) + reach,
                      float(std::max(from.z, to.z)) + reach};
    struct Collect final : UserShapeReport
    {
        bool onEvent(uint32_t count, Shape* const* found) override
        {
            // Appends, so shapes delivered over several calls add up.
            shapes.insert(shapes.end(), found, found + count);
            return true;
        }
        std::vector<Shape*> shapes;
    } collect;
    m_Scene.overlapAABBShapes(bounds, kAllShapes, 0, nullptr, &collect, groups);
    const std::vector<Shape*>& shapes = collect.shapes;

    // Bullet's height is the distance between the two cap centres, the same meaning as the
    // descriptor's, and its axis is Y. The skin is not part of this capsule; SlidePass accounts
    // for it.
    btCapsuleShape capsule(m_Desc.radius, m_Desc.height);
    const btTransform start(btQuaternion::getIdentity(), btVector3(btScalar(from.x), btScalar(from.y), btScalar(from.z)));
    const btTransform end(btQuaternion::getIdentity(), btVector3(btScalar(to.x), btScalar(to.y), btScalar(to.z)));
    bool found = false;
    for (Shape* shape : shapes)
    {
        // Without the actor test the capsule would hit its own shape at the very start of every
        // sweep.
        if (&shape->getActor() == &m_Actor || shape->getFlag(kTriggerEnable) ||
            shape->getActor().readActorFlag(kDisableCollision))
            continue;
        const ShapeImpl& impl = ToImpl(*shape);
        // A temporary object around the shape is enough here, because objectQuerySingle is static
        // and tests one object without needing a collision world.
        btCollisionObject object;
        object.setCollisionShape(&impl.Bullet());
        object.setWorldTransform(impl.WorldPose());
        btCollisionWorld::ClosestConvexResultCallback result(start.getOrigin(), end.getOrigin());
        btCollisionWorld::objectQuerySingle(&capsule, start, end, &object, &impl.Bullet(), impl.WorldPose(), result,
                                            0);
        if (!result.hasHit())
            continue;
        // Bullet reports a fraction of the path: 0.25 on a sweep of length 2 is a distance of 0.5.
        // On equal distances the shape found first is kept.
        const double distance = result.m_closestHitFraction * length;
        if (found && distance >= best.distance)
            continue;
        Vec3d normal{result.m_hitNormalWorld.x(), result.m_hitNormalWorld.y(), result.m_hitNormalWorld.z()};
        const double n = normal.Length();
        // A contact without a usable normal is treated as facing straight against the motion, so
        // callers can rely on a unit normal.
        normal = n > kTiny ? normal * (1 / n) : motion * (-1 / length);
        if (normal.Dot(motion) > 0)
            normal = normal * -1;  // faces the capsule
        best = SweepHit{shape, distance,
                        {result.m_hitPointWorld.x(), result.m_hitPointWorld.y(), result.m_hitPointWorld.z()}, normal};
        found = true;
    }
    return found;
}

// Casts a short ray down onto the same shape, from 0.05 above the contact to 0.05 below it. If the
// capsule rests on a box edge with a contact normal of 0.6 up and the ray finds the flat top, the
// result is 1, so the edge counts as walkable. With no usable ray hit the contact normal decides.
double ControllerImpl::SurfaceUp(const SweepHit& hit) const
{
    Ray ray;
    ray.origin = ToVec(hit.point + Vec3d{0, 0.05, 0});
    ray.direction = Vec3{0, -1, 0};
    RaycastHit face;
    if (hit.shape->raycast(ray, 0.1f, face) && face.distance > 0)
        return std::max(double(face.worldNormal.y), hit.normal.y);
    return hit.normal.y;
}

// Keeps the first contact with each shape and ignores later ones in the same attempt, which gives
// one report per shape in the order touched.
void ControllerImpl::Record(const SweepHit& hit)
{
    // Direction and length come from the whole displacement given to move, so they are the same
    // for each hit whichever pass touched it.
    const Vec3d& motion = m_Move;
    for (const ControllerShapeHit& earlier : m_Hits)
        if (earlier.shape == hit.shape)
            return;
    const double length = motion.Length();
    ControllerShapeHit report;
    report.controller = this;
    report.shape = hit.shape;
    report.worldPos = ToExt(hit.point);
    report.worldNormal = ToVec(hit.normal);
    report.dir = length > kTiny ? ToVec(motion * (1 / length)) : Vec3{};
    report.length = float(length);
    m_Hits.push_back(report);
}

// Repeats sweep, advance and deflect until the motion is used up, nothing is hit, the slide would
// turn back or the cap is reached. The position is updated in place, touchedWall is only ever set,
// and lastHit is written only on contact.
bool ControllerImpl::SlidePass(Vec3d& position, Vec3d motion, uint32_t groups, bool walls, bool& touchedWall,
                               SweepHit* lastHit)
{
    bool touched = false;
    const Vec3d original = motion;
    for (int i = 0; i < kMaxSlides && motion.Length() > kTiny; ++i)
    {
        SweepHit hit;
        const double length = motion.Length();
        const Vec3d dir = motion * (1 / length);
        // Sweeps a skin width further than it moves, so a surface just past the destination counts
        // as touched. With length 1 and skin 0.1, a surface met head-on at 1.05 stops the capsule
        // at 0.95.
        if (!Sweep(position, dir * (length + m_Desc.skinWidth), groups, hit))
        {
            position = position + motion;
            break;
        }
        touched = true;
        Record(hit);
        if (lastHit)
            *lastHit = hit;
        // Stop the skin width short of the surface, measured along its normal.
        const double along = -dir.Dot(hit.normal);
        // Approaching at an angle takes more travel to keep the same gap: skin 0.1 with along 0.5
        // backs off 0.2. At grazing angles the quotient would grow without bound, so the plain
        // skin width is used.
        const double back = along > 0.05 ? m_Desc.skinWidth / along : m_Desc.skinWidth;
        // The lower bound keeps a capsule already inside the skin from being pushed backwards. The
        // upper bound is needed because the sweep was longer than the motion.
        const double advance = std::clamp(hit.distance - back, 0.0, length);
        position = position + dir * advance;
        Vec3d rest = dir * (length - advance);
        Vec3d normal = hit.normal;
        // Walkable slopes keep their real normal, so the slide climbs them; surfaces facing
        // downwards keep theirs too. With a limit of 0.707, a normal with 0.5 up is a wall and one
        // with 0.8 is not.
        if (walls && normal.y < m_Desc.slopeLimit && normal.y > -kTiny)
        {
            // Too steep to walk: a wall, slid along horizontally.
            touchedWall = true;
            normal.y = 0;
            // The projection below needs a unit normal. If nothing horizontal is left, a zero
            // normal leaves the remaining motion unchanged.
            const double n = normal.Length();
            normal = n > kTiny ? normal * (1 / n) : Vec3d{};
        }
        if (!walls)
            break;  // the vertical passes stop where they touch
        // Removes the part of the remaining motion that goes into the surface: (1, 0, 1) against
        // normal (-1, 0, 0) becomes (0, 0, 1).
        motion = rest - normal * rest.Dot(normal);
        if (motion.Dot(original) <= 0)
            break;  // would turn back
    }
    return touched;
}

// Tries the move with the step and, if the landing is not acceptable, again from the same start
// without it. Only the accepted attempt reaches m_Position and the flags. A displacement that is
// not finite clears the flags and changes nothing else.
void ControllerImpl::move(const Vec3& displacement, uint32_t activeGroups, float minDistance, uint32_t& collisionFlags,
                          float)
{
    collisionFlags = 0;
    if (!IsFinite(displacement))
        return;
    const Vec3d d = FromVec(displacement);
    m_Move = d;
    const Vec3d side{d.x, 0, d.z};
    const bool sideways = side.Length() > kTiny;
    const Vec3d start = m_Position;
    m_Hits.clear();
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        // Without sideways motion there is nothing to step over, so the capsule is not lifted.
        const double step = attempt == 0 && sideways ? m_Desc.stepOffset : 0.0;
        Vec3d position = start;
        uint32_t flags = 0;
        bool wall = false;
        m_Hits.clear();
        const Vec3d up{0, std::max(d.y, 0.0) + step, 0};
        if (up.Length() >= minDistance && SlidePass(position, up, activeGroups, false, wall, nullptr))
            flags |= kCollisionUp;
        // The rise actually achieved, which a ceiling may have cut short. If only 0.3 of a 0.5
        // step was possible, the down pass takes back 0.3; taking back 0.5 would push the capsule
        // below its start.
        const double climbed = position.y - start.y;
        // Touching a walkable slope does not count as a side collision, hence the extra test of
        // wall.
        if (side.Length() >= minDistance && SlidePass(position, side, activeGroups, true, wall, nullptr) && wall)
            flags |= kCollisionSides;
        // Down by what the up pass rose for the step, plus any fall.
        const Vec3d down{0, -(std::min(climbed, step) + std::max(-d.y, 0.0)), 0};
        SweepHit ground;
        bool grounded = false;
        if (down.Length() >= minDistance)
            grounded = SlidePass(position, down, activeGroups, false, wall, &ground);
        if (grounded)
            flags |= kCollisionDown;
        // Stepped onto a slope too steep to stand on, or onto something higher
        // than a step: again without the step.
        const double feet = start.y - 0.5 * m_Desc.height - m_Desc.radius - m_Desc.skinWidth;
        // The rounded bottom can come to rest on an edge higher than the step, so the contact
        // height is checked against the feet. With a step of 0.5 and no upward motion, a contact
        // 0.6 above the feet is refused. The small margin absorbs rounding.
        const bool tooHigh = ground.point.y - feet > m_Desc.stepOffset + std::max(d.y, 0.0) + 1e-4;
        // Landing no higher than the start is accepted without looking at the slope. The second
        // attempt has a step of zero, so this test cannot fail it and its result is always taken.
        if (step > 0 && grounded && position.y > start.y + kTiny &&
            (tooHigh || SurfaceUp(ground) < m_Desc.slopeLimit))
            continue;
        m_Position = position;
        collisionFlags = flags;
        break;
    }
    m_Actor.moveGlobalPosition(ToVec(m_Position));
    // Reported after the move, in the order touched.
    std::vector<ControllerShapeHit> hits;
    // The list is moved to a local before the callbacks run, so a callback that calls move again
    // does not disturb the loop.
    hits.swap(m_Hits);
    if (m_Desc.callback)
        for (const ControllerShapeHit& hit : hits)
            m_Desc.callback->onShapeHit(hit);
}

// The scene actor is made first, and the controller is stored only if the scene accepts it. The
// returned pointer belongs to the manager.
Controller* ControllerManagerImpl::createController(Scene& scene, const CapsuleControllerDesc& desc)
{
    if (!desc.isValid())
    {
        KELTO_KIT_ERROR(m_Output, ErrorCode::kInvalidParameter, "createController: invalid descriptor");
        return nullptr;
    }
    CapsuleShapeDesc capsule;
    capsule.radius = desc.radius;
    capsule.height = desc.height;
    capsule.group = desc.group;
    BodyDesc body;
    body.flags = kKinematic;
    body.mass = 1;
    body.massSpaceInertia = Vec3{1, 1, 1};
    ActorDesc actorDesc;
    // The actor descriptor only points at the local body and capsule, so both have to live until
    // createActor returns.
    actorDesc.body = &body;
    actorDesc.shapes.push_back(&capsule);
    actorDesc.globalPose.position = ToVec(FromExt(desc.position));
    Actor* actor = scene.createActor(actorDesc);
    if (!actor)
        return nullptr;
    m_Controllers.push_back(std::make_unique<ControllerImpl>(scene, desc, *actor));
    return m_Controllers.back().get();
}

// Matches by address, so a controller from another manager is reported and left alone. Erasing
// destroys the controller and releases its actor; the caller's reference is dead afterwards.
void ControllerManagerImpl::releaseController(Controller& controller)
{
    const auto found = std::find_if(m_Controllers.begin(), m_Controllers.end(),
                                    [&](const std::unique_ptr<ControllerImpl>& c) { return c.get() == &controller; });
    if (found == m_Controllers.end())
    {
        KELTO_KIT_ERROR(m_Output, ErrorCode::kInvalidParameter, "releaseController: not a controller of this manager");
        return;
    }
    m_Controllers.erase(found);
}

void ControllerManagerImpl::purgeControllers() { m_Controllers.clear(); }
} // namespace

// The range comparisons are joined so that NaN fails. The up direction must be exactly (0, 1, 0),
// because the passes and the slope test work on Y directly. Groups stop at 31 to fit a 32-bit
// group mask.
bool CapsuleControllerDesc::isValid() const
{
    return Finite(position) && std::isfinite(slopeLimit) && slopeLimit >= 0 && slopeLimit <= 1 &&
           std::isfinite(skinWidth) && skinWidth >= 0 && std::isfinite(stepOffset) && stepOffset >= 0 &&
           std::isfinite(radius) && radius > 0 && std::isfinite(height) && height > 0 && group < 32 &&
           upDirection.y == 1 && upDirection.x == 0 && upDirection.z == 0;
}

ControllerManager* CreateControllerManager(ErrorOutput* output) { return new ControllerManagerImpl(output); }

// Deleting the manager destroys the controllers it still holds and releases their actors, so call
// this while their scenes exist.
void ReleaseControllerManager(ControllerManager* manager) { delete manager; }
} // namespace PhysicsKit
