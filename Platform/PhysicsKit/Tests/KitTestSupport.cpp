/*
 * Builds the ground the physics tests stand on: one SDK with one scene per test, and small helpers
 * that fill that scene with tagged actors. Stepping the scene sends contacts and triggers to the
 * recorder, which turns them into short text lines that tests compare. Meshes are cooked into a
 * memory stream and read back from the same stream. The tag given to a builder ties it together,
 * since it becomes the user data from which the recorded lines are made.
 */
#include "Platform/PhysicsKit/Tests/KitTestSupport.h"

#include <cmath>
#include <cstring>

namespace KitTest
{
// A short read is refused whole: neither the destination nor the position changes. Read()
// therefore returns its zero value when the bytes run out. With 6 bytes stored and 4 taken,
// readDword() finds 2 < 4 and gives 0.
bool BufferStream::readBuffer(void* destination, uint32_t size)
{
    if (bytes.size() - position < size)
        return false;
    std::memcpy(destination, bytes.data() + position, size);
    position += size;
    return true;
}

Stream& BufferStream::storeBuffer(const void* data, uint32_t size)
{
    const uint8_t* begin = static_cast<const uint8_t*>(data);
    // Appending leaves the read position alone, so a stream just written can be read from its
    // start without rewinding.
    bytes.insert(bytes.end(), begin, begin + size);
    return *this;
}

Pose At(float x, float y, float z)
{
    Pose pose;
    pose.position = Vec3{x, y, z};
    return pose;
}

// Builds the matrix from axis and angle; the formula gives a pure rotation only for an axis of
// length 1. A quarter turn about Y has c = 0, s = 1, t = 1 and carries +x to -z.
Pose Turned(float x, float y, float z, const Vec3& axis, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    const float ax = axis.x, ay = axis.y, az = axis.z;
    Pose pose = At(x, y, z);
    // Column-major: m[3c + r].
    const float rows[3][3] = {{t * ax * ax + c, t * ax * ay - s * az, t * ax * az + s * ay},
                              {t * ax * ay + s * az, t * ay * ay + c, t * ay * az - s * ax},
                              {t * ax * az - s * ay, t * ay * az + s * ax, t * az * az + c}};
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col)
            pose.rotation.m[3 * col + r] = rows[r][col];
    return pose;
}

namespace
{
// The pointer is only a carrier for a number and is never followed; null reads as "0".
std::string Tag(void* data) { return std::to_string(reinterpret_cast<intptr_t>(data)); }
} // namespace

// One call can add up to three lines, always in the order start, touch, end, but adds exactly one
// entry to pairs and one to points. The same index in those two therefore means the same report,
// while lines may run ahead of or behind them.
void RecordingReports::onContactNotify(const ContactPair& pair, uint32_t events)
{
    const std::string actors = Tag(pair.actors[0]->userData) + "-" + Tag(pair.actors[1]->userData);
    if (events & kNotifyOnStartTouch)
        lines.push_back("start " + actors);
    if (events & kNotifyOnTouch)
        lines.push_back("touch " + actors);
    if (events & kNotifyOnEndTouch)
        lines.push_back("end " + actors);
    pairs.push_back(pair);
    // The copy loses its array but keeps shapePairCount, so a test may check the count but must
    // not index shapePairs. The points are gathered below from the original pair.
    pairs.back().shapePairs = nullptr;
    std::vector<ContactPoint> all;
    for (uint32_t i = 0; i < pair.shapePairCount; ++i)
        all.insert(all.end(), pair.shapePairs[i].points, pair.shapePairs[i].points + pair.shapePairs[i].pointCount);
    points.push_back(all);
}

void RecordingReports::onTrigger(Shape& trigger, Shape& other, TriggerStatus status)
{
    const char* word = status == kTriggerEnter ? "enter " : status == kTriggerLeave ? "leave " : "stay ";
    lines.push_back(word + Tag(trigger.userData) + "<" + Tag(other.userData));
}

KitFixture::KitFixture()
{
    m_Sdk = createSdk(&m_Output);
    m_Scene = m_Sdk->createScene(SceneDesc{});
    m_Scene->setUserContactReport(&m_Reports);
    m_Scene->setUserTriggerReport(&m_Reports);
    // Both orders of groups 0 to 2 ask for all three contact events; the tests' default group 0 is
    // among them.
    for (uint16_t a = 0; a < 3; ++a)
        for (uint16_t b = 0; b < 3; ++b)
            m_Scene->setActorGroupPairFlags(a, b, kNotifyOnStartTouch | kNotifyOnEndTouch | kNotifyOnTouch);
}

// The members outlive this body, so the SDK is released while the output and report objects it was
// given still exist.
KitFixture::~KitFixture() { m_Sdk->release(); }

// The tag goes on both shape and actor, because contact lines read the actor's user data and
// trigger lines the shape's. The caller's descriptor is changed on the way.
Actor* KitFixture::OneShapeActor(const Pose& pose, ShapeDesc& shape, float mass, intptr_t tag, uint16_t group)
{
    shape.userData = reinterpret_cast<void*>(tag);
    shape.group = group;
    BodyDesc body;
    body.mass = mass;
    ActorDesc actor;
    actor.globalPose = pose;
    // The body descriptor lives on this stack frame, so the pointer is good only until createActor
    // returns.
    actor.body = mass > 0 ? &body : nullptr;
    actor.shapes.push_back(&shape);
    actor.userData = reinterpret_cast<void*>(tag);
    return m_Scene->createActor(actor);
}

Actor* KitFixture::StaticBox(const Pose& pose, const Vec3& halfExtents, intptr_t tag, uint16_t group)
{
    BoxShapeDesc box;
    box.dimensions = halfExtents;
    return OneShapeActor(pose, box, 0, tag, group);
}

Actor* KitFixture::DynamicSphere(const Pose& pose, float radius, float mass, intptr_t tag, uint16_t group)
{
    SphereShapeDesc sphere;
    sphere.radius = radius;
    return OneShapeActor(pose, sphere, mass, tag, group);
}

Actor* KitFixture::DynamicBox(const Pose& pose, const Vec3& halfExtents, float mass, intptr_t tag, uint16_t group)
{
    BoxShapeDesc box;
    box.dimensions = halfExtents;
    return OneShapeActor(pose, box, mass, tag, group);
}

Actor* KitFixture::TriggerSphere(const Pose& pose, float radius, intptr_t tag)
{
    SphereShapeDesc sphere;
    sphere.radius = radius;
    sphere.shapeFlags = kTriggerEnable;
    return OneShapeActor(pose, sphere, 0, tag, 0);
}

void KitFixture::Step(float dt, int count)
{
    // Each step is fetched before the next begins; a second simulate without a fetch is reported
    // as an invalid operation.
    for (int i = 0; i < count; ++i)
    {
        m_Scene->simulate(dt);
        m_Scene->fetchResults();
    }
}

TriangleMesh* KitFixture::CookTriangles(const std::vector<Vec3>& vertices, const std::vector<uint32_t>& triangles)
{
    TriangleMeshDesc desc;
    desc.numVertices = uint32_t(vertices.size());
    desc.numTriangles = uint32_t(triangles.size() / 3);
    desc.points = vertices.data();
    desc.triangles = triangles.data();
    BufferStream stream;
    if (!cookTriangleMesh(desc, stream, &m_Output))
        return nullptr;
    return m_Sdk->createTriangleMesh(stream);
}

ConvexMesh* KitFixture::CookHull(const std::vector<Vec3>& points)
{
    ConvexMeshDesc desc;
    desc.numVertices = uint32_t(points.size());
    desc.points = points.data();
    BufferStream stream;
    if (!cookConvexMesh(desc, stream, &m_Output))
        return nullptr;
    return m_Sdk->createConvexMesh(stream);
}

Actor* KitFixture::StaticShape(const ShapeDesc& shape, const Pose& pose)
{
    ActorDesc actor;
    actor.globalPose = pose;
    actor.shapes.push_back(&shape);
    actor.userData = shape.userData;
    return m_Scene->createActor(actor);
}

// Folds raw bits in the scene's actor order, so the same actors listed in another order give
// another hash, and 0.0 differs from -0.0 though they compare equal.
uint64_t KitFixture::PoseHash() const
{
    uint64_t hash = 1469598103934665603ull;
    const auto fold = [&](float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        hash = (hash ^ bits) * 1099511628211ull;
    };
    for (uint32_t i = 0; i < m_Scene->getNbActors(); ++i)
    {
        const Actor& actor = *m_Scene->getActors()[i];
        const Pose pose = actor.getGlobalPose();
        for (float value : pose.rotation.m)
            fold(value);
        fold(pose.position.x), fold(pose.position.y), fold(pose.position.z);
        const Vec3 v = actor.getLinearVelocity(), w = actor.getAngularVelocity();
        fold(v.x), fold(v.y), fold(v.z), fold(w.x), fold(w.y), fold(w.z);
    }
    return hash;
}
} // namespace KitTest
