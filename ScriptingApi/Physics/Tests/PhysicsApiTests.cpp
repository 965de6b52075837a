// The script-facing physics API over the physics bindings: ray casts with
// their defaults and direction rules, line casts, sphere overlaps, the hit
// record's accessors and the force overloads; and the list of internal calls
// the physics classes use, each registered (or waiting for its subsystem).
#include "ScriptingApi/Physics/Tests/PhysicsScriptTestFixture.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Physics/Physics.h"
#include "ScriptingApi/Physics/Joint.h"
#include "ScriptingApi/Physics/Physics2D.h"

#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Physics/SpringJoint.h"

#include "Runtime/Scripting/ScriptingWrappers.h"

#include "Platform/Aotrun/Aotrun.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <regex>
#include <set>
#include <string>

namespace
{
using Aotrun::Ref;
using KeltoEngine::ForceMode;
using KeltoEngine::Physics;
using KeltoEngine::Ray;
using KeltoEngine::RaycastHit;
using KeltoEngine::Vector2;
using KeltoEngine::Vector3;
using T = PhysicsScriptTest;
// Used as the cast distance where only the geometry and the mask should decide the result.
const float kInfinity = std::numeric_limits<float>::infinity();

// Gives the script-side object for a native component, so a test can set up through one and act
// through the other. The static_cast is unchecked: W must be the wrapper class that belongs to N,
// or a base of it.
template<class W, class N>
Ref<W> Wrap(N& native)
{
    return Ref<W>(static_cast<W*>(GetOrCreateScriptingWrapper(&native)));
}

// Turns a missing component into the text "null", so hits and misses can be compared as strings.
// No test object may therefore be called "null".
std::string NameOf(const Ref<KeltoEngine::Component>& component)
{
    return component ? component->get_gameObject()->get_name()->ToUtf8() : "null";
}

// A unit box with its top at y 0.5 under the casts, on layer 0.
Kelto::GameObject& NewTarget(const char* name = "target", const Vector3f& position = Vector3f(0, 0, 0))
{
    return T::NewObject(name, position, {"BoxCollider"});
}

// Runs each row through the cast that fills a hit, the cast that only answers yes or no, and
// RaycastAll, and expects all three to agree. The two boxes stand at x 0 and x 5, so the origin's
// x picks the box and at most one lies on any ray.
TEST_F(PhysicsScriptTest, ScriptRaycastsFollowTheDirectionAndDefaultRules)
{
    Kelto::GameObject& target = NewTarget();
    Kelto::GameObject& hidden = NewTarget("hidden", Vector3f(5, 0, 0));
    // The default mask leaves out bit 2, so this box is found only by a cast that passes a mask
    // including it.
    hidden.SetLayer(2);
    struct Row
    {
        const char* what;
        Vector3 origin, direction;
        int32_t mask;  // 0: the form without a mask
        float distance;
        // Also says whether a hit is expected: "null" stands for a miss.
        const char* expected;
        float expectedDistance;
    };
    // From y 5 the box top at 0.5 is 4.5 away. A direction of length 10 must still report 4.5, not
    // 0.45, and a limit of 4.4 ends 0.1 above the box. The first two rows bracket the length below
    // which a direction counts as zero: 1e-5 casts nothing, 2e-5 does.
    const Row rows[] = {
        {"direction of length 1e-5 casts nothing", {0, 5, 0}, {0, -1e-5f, 0}, -1, kInfinity, "null", 0},
        {"direction of length 2e-5 is normalised", {0, 5, 0}, {0, -2e-5f, 0}, -1, kInfinity, "target", 4.5f},
        {"(0, -10, 0) measures along the unit ray", {0, 5, 0}, {0, -10, 0}, -1, kInfinity, "target", 4.5f},
        {"a distance short of the box", {0, 5, 0}, {0, -1, 0}, -1, 4.4f, "null", 0},
        {"layer 2 is left out by default", {5, 5, 0}, {0, -1, 0}, 0, kInfinity, "null", 0},
        {"mask -1 hits layer 2", {5, 5, 0}, {0, -1, 0}, -1, kInfinity, "hidden", 4.5f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        RaycastHit hit{};
        // Mask 0 picks the overload without a mask, so the default comes from the API itself and
        // not from this test.
        const bool found = row.mask == 0 ? Physics::Raycast(row.origin, row.direction, hit, row.distance)
                                         : Physics::Raycast(row.origin, row.direction, hit, row.distance, row.mask);
        EXPECT_EQ(NameOf(hit.get_collider()), row.expected);
        EXPECT_EQ(found, std::string(row.expected) != "null");
        const bool any = row.mask == 0 ? Physics::Raycast(row.origin, row.direction, row.distance)
                                       : Physics::Raycast(row.origin, row.direction, row.distance, row.mask);
        EXPECT_EQ(any, found);
        // The mask is written out for RaycastAll: -5 is ~(1 << 2), every layer but 2, which should
        // give the same answer as the default used above.
        Ref<Aotrun::Array<RaycastHit>> all =
            Physics::RaycastAll(row.origin, row.direction, row.distance, row.mask == 0 ? -5 : row.mask);
        // A miss must give an empty array, not null. The assert stops the test before Length()
        // would use a null reference.
        ASSERT_TRUE(all);
        EXPECT_EQ(all->Length(), found ? 1 : 0);
        if (found)
        {
            EXPECT_NEAR(hit.get_distance(), row.expectedDistance, 1e-3f);
            EXPECT_NEAR(hit.get_point().y, 0.5f, 1e-3f);
            EXPECT_EQ(NameOf(all[0].get_collider()), row.expected);
        }
    }
    // The ray forms take the ray's origin and direction; a miss leaves the
    // collider null.
    RaycastHit hit{};
    EXPECT_TRUE(Physics::Raycast(Ray(Vector3(0, 5, 0), Vector3(0, -1, 0)), hit));
    EXPECT_EQ(NameOf(hit.get_collider()), "target");
    // hit still holds the target from the cast above, so the next check shows that a miss clears
    // the old collider and does not merely leave a fresh record untouched.
    EXPECT_FALSE(Physics::Raycast(Ray(Vector3(0, 5, 0), Vector3(0, 1, 0)), hit));
    EXPECT_FALSE(hit.get_collider());
    EXPECT_EQ(Physics::RaycastAll(Ray(Vector3(0, 5, 0), Vector3(0, -1, 0)))->Length(), 1);
    (void)target;
}

// The line from y 5 to y 1 is 4 long and ends 0.5 above the box top, so it misses. The one to y 0
// is 5 long and meets the top after 4.5.
TEST_F(PhysicsScriptTest, LinecastsStopAtTheirEnd)
{
    NewTarget();
    RaycastHit hit{};
    EXPECT_FALSE(Physics::Linecast(Vector3(0, 5, 0), Vector3(0, 1, 0)));
    EXPECT_FALSE(Physics::Linecast(Vector3(0, 5, 0), Vector3(0, 1, 0), hit));
    EXPECT_TRUE(Physics::Linecast(Vector3(0, 5, 0), Vector3(0, 0, 0)));
    EXPECT_TRUE(Physics::Linecast(Vector3(0, 5, 0), Vector3(0, 0, 0), hit));
    EXPECT_NEAR(hit.get_distance(), 4.5f, 1e-3f);
    // The same line that has just hit, now with mask 8, which admits layer 3 alone. The box is on
    // layer 0, so the mask is the only reason for the miss.
    EXPECT_FALSE(Physics::Linecast(Vector3(0, 5, 0), Vector3(0, 0, 0), hit, 1 << 3));
}

// Checks the accessors first on a record filled by hand, then on real hits with and without a
// body.
TEST_F(PhysicsScriptTest, HitRecordAccessorsNameTheBodyOrTheCollider)
{
    RaycastHit record{};
    // With u 0.2 and v 0.3 the first weight is 1 - (0.2 + 0.3) = 0.5, so the expected result is
    // (0.5, 0.2, 0.3).
    record.barycentric = Vector2(0.2f, 0.3f);
    const Vector3 barycentric = record.get_barycentricCoordinate();
    EXPECT_NEAR(barycentric.x, 0.5f, 1e-6f);
    EXPECT_NEAR(barycentric.y, 0.2f, 1e-6f);
    EXPECT_NEAR(barycentric.z, 0.3f, 1e-6f);
    // The record has no collider, so both accessors must return null instead of failing on it.
    EXPECT_FALSE(record.get_rigidbody());
    EXPECT_FALSE(record.get_transform());

    // A collider alone gives its own transform; one on a child of a body
    // gives the body's (the parent's).
    Kelto::GameObject& still = NewTarget("still");
    Kelto::GameObject& carrier = T::NewObject("carrier", Vector3f(5, 0, 0), {"Rigidbody"});
    // Kinematic, so gravity does not pull the carrier and its child out of the cast's way.
    T::Get<::Rigidbody>(carrier).SetIsKinematic(true);
    // The position is a world position: the cast at x 5 below finds the part, which an offset of 5
    // from the carrier would have put at x 10.
    T::NewChild("part", carrier, Vector3f(5, 0, 0), {"BoxCollider"});
    RaycastHit hit{};
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 5, 0), Vector3(0, -1, 0), hit));
    // With no body to name, get_transform falls back to the collider's own object.
    EXPECT_FALSE(hit.get_rigidbody());
    EXPECT_EQ(NameOf(hit.get_transform()), "still");
    ASSERT_TRUE(Physics::Raycast(Vector3(5, 5, 0), Vector3(0, -1, 0), hit));
    // One hit names two objects: the collider belongs to the child, while body and transform
    // belong to the parent that carries the Rigidbody.
    EXPECT_EQ(NameOf(hit.get_collider()), "part");
    EXPECT_EQ(NameOf(hit.get_rigidbody()), "carrier");
    EXPECT_EQ(NameOf(hit.get_transform()), "carrier");
    (void)still;
}

TEST_F(PhysicsScriptTest, OverlapSphereAndIgnoreCollisionThroughTheirShortForms)
{
    Kelto::GameObject& a = NewTarget("a");
    Kelto::GameObject& b = T::NewObject("b", Vector3f(0, 3, 0), {"SphereCollider", "Rigidbody"});
    NewTarget("far", Vector3f(10, 0, 0));
    // The query sphere spans y 0.3 to 2.7. It reaches 0.2 into box a, whose top is at 0.5, and
    // touches b, centred at y 3, as long as that ball's radius is over 0.3. The box at x 10 is
    // well outside.
    Ref<Aotrun::Array<KeltoEngine::Collider>> near = Physics::OverlapSphere(Vector3(0, 1.5f, 0), 1.2f);
    // A set, because the order in which the overlaps are reported is not part of what is tested.
    std::set<std::string> names;
    for (int32_t i = 0; i < near->Length(); ++i)
        names.insert(NameOf(near[i]));
    EXPECT_EQ(names, (std::set<std::string>{"a", "b"}));
    // Mask 0 admits no layer, so the same sphere finds nothing. The result is still an array whose
    // length can be read.
    EXPECT_EQ(Physics::OverlapSphere(Vector3(0, 1.5f, 0), 1.2f, 0)->Length(), 0);

    // IgnoreCollision(a, b) is IgnoreCollision(a, b, true): the ball falls
    // through the box.
    Physics::IgnoreCollision(Wrap<KeltoEngine::Collider>(T::Get<::BoxCollider>(a)), Wrap<KeltoEngine::Collider>(T::Get<::SphereCollider>(b)));
    // 100 frames of 0.02 make 2 seconds of falling. If the pair still collided, the ball would
    // come to rest above the box top at 0.5, so a height below -1 means that it passed through.
    for (int i = 0; i < 100; ++i)
        T::Frame(0.02);
    EXPECT_LT(b.GetTransform()->GetPosition().y, -1.0f);
    // A null collider is reported to the script as a managed exception, not ignored.
    EXPECT_THROW(Physics::IgnoreCollision(nullptr, Wrap<KeltoEngine::Collider>(T::Get<::SphereCollider>(b))), Aotrun::ManagedException);
}

// Pushes two equal balls, one through the short form and one with the mode given, and compares
// their speeds after one frame.
TEST_F(PhysicsScriptTest, ForceShortFormsPassModeForce)
{
    struct Row
    {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing. A row that
        // needed to capture would need another type here.
        void (*push)(Ref<KeltoEngine::Rigidbody>);
    };
    const Row rows[] = {
        {"AddForce(v)", [](Ref<KeltoEngine::Rigidbody> body) { body->AddForce(Vector3(0, 0, 50)); }},
        {"AddForce(v, Force)",
         [](Ref<KeltoEngine::Rigidbody> body) { body->AddForce(Vector3(0, 0, 50), ForceMode::Force); }},
    };
    float speeds[2] = {};
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(rows[i].what);
        // The balls stand 10 apart so that the first, which is still in the scene, cannot touch
        // the second.
        Kelto::GameObject& ball = T::NewObject("ball", Vector3f(float(i) * 10, 5, 0), {"SphereCollider", "Rigidbody"});
        T::Get<::Rigidbody>(ball).SetUseGravity(false);
        Ref<KeltoEngine::Rigidbody> body = Wrap<KeltoEngine::Rigidbody>(T::Get<::Rigidbody>(ball));
        rows[i].push(body);
        // The velocity is read only after a frame, since the simulation has to step for the force
        // to show in it.
        T::Frame(0.02);
        speeds[i] = body->get_velocity().z;
    }
    // Two balls that did not move would also have equal speeds, so the first must be shown to
    // move. The equality below is exact because both balls get the same input.
    EXPECT_GT(speeds[0], 0.0f);
    EXPECT_EQ(speeds[0], speeds[1]);
}

// Drives one controller through three stages that build on each other: down to the floor, into the
// wall, then SimpleMove from where the wall stopped it. The stages cannot be reordered, because
// the last one depends on how the Move before it ended.
TEST_F(PhysicsScriptTest, AScriptedControllerWalksIntoAWallAndItsScriptsGetTheHit)
{
    Kelto::GameObject& floor = NewTarget("floor", Vector3f(0, -0.5f, 0));
    // The unit box scaled to height 1 and centred at y -0.5 puts the floor's surface at y 0.
    floor.GetTransform()->SetLocalScale(Vector3f(20, 1, 20));
    NewTarget("wall", Vector3f(0, 1, 2));
    Kelto::GameObject& hero = T::NewObject("hero", Vector3f(0, 1.1f, 0), {"CharacterController"});
    T::AddScript<PhysicsScripts::HitReporter>(hero);
    Ref<KeltoEngine::CharacterController> controller =
        Wrap<KeltoEngine::CharacterController>(T::Get<::CharacterController>(hero));
    T::Frame(0.02);
    // Discards whatever was traced during setup, so the count of 1 below covers the first Move
    // only.
    T::TakeTrace();

    // Down onto the floor: grounded, one hit on the floor.
    EXPECT_EQ(controller->Move(Vector3(0, -0.5f, 0)), KeltoEngine::CollisionFlags::Below);
    EXPECT_TRUE(controller->get_isGrounded());
    std::vector<std::string> trace = T::TakeTrace();
    // An assert, because the next lines read trace[0].
    ASSERT_EQ(trace.size(), 1u);
    // rfind with position 0 can match only at the start, so this is a "starts with" test.
    EXPECT_EQ(trace[0].rfind("hero.OnControllerColliderHit(floor by hero ", 0), 0u) << trace[0];
    EXPECT_NE(trace[0].find(" n(0,1,0) d(0,-1,0) l0.5"), std::string::npos) << trace[0];

    // Towards the wall (its face at z 1.5): stopped at the sides, told about the wall.
    const KeltoEngine::CollisionFlags flags = controller->Move(Vector3(0, 0, 3));
    // Tested as a bit, because the move along the floor may set other flags too. The first Move is
    // compared as a whole, since only Below is expected there.
    EXPECT_NE(int32_t(flags) & int32_t(KeltoEngine::CollisionFlags::Sides), 0);
    // The wall's face is at 1.5, but the controller has a width of its own and its centre must
    // stop short of the face.
    EXPECT_LT(hero.GetTransform()->GetPosition().z, 1.3f);
    trace = T::TakeTrace();
    ASSERT_FALSE(trace.empty());
    // Looks through all entries, since the floor may be reported as well. The l3.0 is the length
    // that was asked for, not the way covered, which ended before z 1.3.
    EXPECT_NE(std::find_if(trace.begin(), trace.end(),
                           [](const std::string& line) {
                               return line.rfind("hero.OnControllerColliderHit(wall by hero ", 0) == 0 &&
                                      line.find(" n(0,0,-1) d(0,0,1) l3.0") != std::string::npos;
                           }),
              trace.end());

    // A speed: gravity keeps it on the ground; the speed counts from a move
    // that starts on the ground (the last one ended against the wall only),
    // and the velocity is the move's.
    EXPECT_TRUE(controller->SimpleMove(Vector3(1, 0, 0)));
    // Exactly 0: this first call started off the ground, so its sideways speed was dropped, though
    // it did end on the ground and returned true.
    EXPECT_EQ(controller->get_velocity().x, 0.0f);
    EXPECT_TRUE(controller->SimpleMove(Vector3(1, 0, 0)));
    // The second call starts grounded and so uses the speed of 1. The limit of 0.5 leaves room for
    // what the contact takes away.
    EXPECT_GT(controller->get_velocity().x, 0.5f);
    EXPECT_TRUE(controller->get_isGrounded());
}

// Sets joint properties through the script class and reads them back from the native joint, then
// checks the ways of having no connected body.
TEST_F(PhysicsScriptTest, ScriptsConnectJointsAndTuneSprings)
{
    Kelto::GameObject& first = T::NewObject("first", Vector3f(0, 5, 0), {"BoxCollider", "SpringJoint"});
    Kelto::GameObject& second = T::NewObject("second", Vector3f(2, 5, 0), {"BoxCollider", "Rigidbody"});
    ::SpringJoint& native = T::Get<::SpringJoint>(first);
    Ref<KeltoEngine::SpringJoint> joint = Wrap<KeltoEngine::SpringJoint>(native);
    Ref<KeltoEngine::Rigidbody> body = Wrap<KeltoEngine::Rigidbody>(T::Get<::Rigidbody>(second));
    EXPECT_FALSE(joint->get_connectedBody());

    joint->set_connectedBody(body);
    // Reading back must give the same script object that was set, and the native joint must point
    // at the native body behind it.
    EXPECT_EQ(joint->get_connectedBody(), body);
    EXPECT_EQ(native.GetConnectedBody(), &T::Get<::Rigidbody>(second));
    joint->set_anchor(Vector3(0, 0.5f, 0));
    joint->set_spring(40);
    joint->set_damper(2);
    joint->set_maxDistance(1.5f);
    // Read from the native side to show that the values reached the engine. Exact comparison works
    // because 0.5, 40, 2 and 1.5 have exact float values.
    EXPECT_EQ(native.GetAnchor(), Vector3f(0, 0.5f, 0));
    EXPECT_EQ(native.GetSpring(), 40.0f);
    EXPECT_EQ(native.GetDamper(), 2.0f);
    EXPECT_EQ(native.GetMaxDistance(), 1.5f);

    // A destroyed body connects nothing, as null does.
    joint->set_connectedBody(nullptr);
    EXPECT_FALSE(joint->get_connectedBody());
    // Destroys the body while this Ref still holds its script object, so the next line passes a
    // wrapper with no living body behind it. The joint was cleared just before, so a body found
    // afterwards could only come from that call.
    KeltoEngine::Object::DestroyImmediate(body);
    joint->set_connectedBody(body);
    EXPECT_FALSE(joint->get_connectedBody());
}

// --- Every internal call of the physics classes.

std::set<std::string> CallsUsedIn(const std::vector<std::string>& files)
{
    // A set, so a call that appears in several places counts once and the result can be compared
    // with the lists.
    std::set<std::string> found;
    for (const std::string& path : files)
    {
        std::ifstream in(path);
        // An unreadable file is recorded as a failure and then read as empty text, so the caller's
        // check will also report its calls as unused.
        EXPECT_TRUE(in) << path;
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Removes a closing quote, the white space after it and the next opening quote, so "A(B,"
        // followed on the next line by "C)" becomes "A(B,C)". This has to come first, because the
        // pattern below allows no quote inside a signature.
        text = std::regex_replace(text, std::regex("\"\\s*\""), "");  // joined literals
        // Matches a whole literal of the form KeltoEngine.Class::Method(arguments). Group 1 is the
        // signature without its quotes. A plain "KeltoEngine" has no :: and no parentheses, so it
        // is passed over.
        const std::regex call("\"(KeltoEngine\\.[A-Za-z0-9]+::[A-Za-z_0-9]+\\([^\"]*\\))\"");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), call); it != std::sregex_iterator(); ++it)
            found.insert((*it)[1].str());
    }
    return found;
}

// Signatures that must be both used in the sources and registered. They are compared as text, so a
// stray space counts as a difference. Long entries are split into adjacent literals: a comma
// missing between two entries would silently join them into one.
const char* const kPhysicsCalls[] = {
    "KeltoEngine.Physics::INTERNAL_get_gravity(KeltoEngine.Vector3&)",
    "KeltoEngine.Physics::INTERNAL_set_gravity(KeltoEngine.Vector3&)",
    "KeltoEngine.Physics::INTERNAL_CALL_Internal_Raycast(KeltoEngine.Vector3&,KeltoEngine.Vector3&,"
    "KeltoEngine.RaycastHit&,System.Single,System.Int32)",
    "KeltoEngine.Physics::INTERNAL_CALL_Internal_RaycastTest(KeltoEngine.Vector3&,KeltoEngine.Vector3&,"
    "System.Single,System.Int32)",
    "KeltoEngine.Physics::INTERNAL_CALL_RaycastAll(KeltoEngine.Vector3&,KeltoEngine.Vector3&,System.Single,"
    "System.Int32)",
    "KeltoEngine.Physics::INTERNAL_CALL_OverlapSphere(KeltoEngine.Vector3&,System.Single,System.Int32)",
    "KeltoEngine.Physics::IgnoreCollision(KeltoEngine.Collider,KeltoEngine.Collider,System.Boolean)",
    "KeltoEngine.Rigidbody::INTERNAL_get_velocity(KeltoEngine.Vector3&)",
    "KeltoEngine.Rigidbody::INTERNAL_set_velocity(KeltoEngine.Vector3&)",
    "KeltoEngine.Rigidbody::get_drag()",
    "KeltoEngine.Rigidbody::set_drag(System.Single)",
    "KeltoEngine.Rigidbody::get_angularDrag()",
    "KeltoEngine.Rigidbody::set_angularDrag(System.Single)",
    "KeltoEngine.Rigidbody::set_useGravity(System.Boolean)",
    "KeltoEngine.Rigidbody::get_isKinematic()",
    "KeltoEngine.Rigidbody::set_isKinematic(System.Boolean)",
    "KeltoEngine.Rigidbody::set_freezeRotation(System.Boolean)",
    "KeltoEngine.Rigidbody::set_constraints(KeltoEngine.RigidbodyConstraints)",
    "KeltoEngine.Rigidbody::INTERNAL_get_centerOfMass(KeltoEngine.Vector3&)",
    "KeltoEngine.Rigidbody::set_detectCollisions(System.Boolean)",
    "KeltoEngine.Rigidbody::INTERNAL_CALL_AddForce(KeltoEngine.Rigidbody,KeltoEngine.Vector3&,KeltoEngine.ForceMode)",
    "KeltoEngine.Rigidbody::INTERNAL_CALL_AddTorque(KeltoEngine.Rigidbody,KeltoEngine.Vector3&,KeltoEngine.ForceMode)",
    "KeltoEngine.Rigidbody::INTERNAL_CALL_AddRelativeTorque(KeltoEngine.Rigidbody,KeltoEngine.Vector3&,"
    "KeltoEngine.ForceMode)",
    "KeltoEngine.Rigidbody::INTERNAL_CALL_AddForceAtPosition(KeltoEngine.Rigidbody,KeltoEngine.Vector3&,"
    "KeltoEngine.Vector3&,KeltoEngine.ForceMode)",
    "KeltoEngine.Rigidbody::INTERNAL_CALL_AddExplosionForce(KeltoEngine.Rigidbody,System.Single,KeltoEngine.Vector3&,"
    "System.Single,System.Single,KeltoEngine.ForceMode)",
    "KeltoEngine.Rigidbody::INTERNAL_CALL_MovePosition(KeltoEngine.Rigidbody,KeltoEngine.Vector3&)",
    "KeltoEngine.Rigidbody::INTERNAL_CALL_MoveRotation(KeltoEngine.Rigidbody,KeltoEngine.Quaternion&)",
    "KeltoEngine.Collider::get_attachedRigidbody()",
    "KeltoEngine.Collider::INTERNAL_get_bounds(KeltoEngine.Bounds&)",
    "KeltoEngine.MeshCollider::get_sharedMesh()",
    "KeltoEngine.Physics2D::get_isInstalled()",
    "KeltoEngine.Joint::get_connectedBody()",
    "KeltoEngine.Joint::set_connectedBody(KeltoEngine.Rigidbody)",
    "KeltoEngine.Joint::INTERNAL_set_anchor(KeltoEngine.Vector3&)",
    "KeltoEngine.SpringJoint::set_spring(System.Single)",
    "KeltoEngine.SpringJoint::set_damper(System.Single)",
    "KeltoEngine.SpringJoint::set_maxDistance(System.Single)",
    "KeltoEngine.CharacterController::INTERNAL_CALL_SimpleMove(KeltoEngine.CharacterController,KeltoEngine.Vector3&)",
    "KeltoEngine.CharacterController::INTERNAL_CALL_Move(KeltoEngine.CharacterController,KeltoEngine.Vector3&)",
    "KeltoEngine.CharacterController::get_isGrounded()",
    "KeltoEngine.CharacterController::INTERNAL_get_velocity(KeltoEngine.Vector3&)",
};

// Served by subsystems still to come (2D physics, terrain): their calls raise
// the missing-method error until then.
const char* const kWaitingCalls[] = {
    "KeltoEngine.TerrainCollider::set_terrainData(KeltoEngine.TerrainData)",
    "KeltoEngine.Collider2D::get_attachedRigidbody()",
    "KeltoEngine.Physics2D::INTERNAL_CALL_Internal_Raycast(KeltoEngine.Vector2&,KeltoEngine.Vector2&,System.Single,"
    "System.Int32,System.Single,System.Single,KeltoEngine.RaycastHit2D&)",
    "KeltoEngine.Physics2D::INTERNAL_CALL_RaycastAll(KeltoEngine.Vector2&,KeltoEngine.Vector2&,System.Single,"
    "System.Int32,System.Single,System.Single)",
    "KeltoEngine.Physics2D::INTERNAL_CALL_GetRayIntersectionNonAlloc(KeltoEngine.Ray&,KeltoEngine.RaycastHit2D[],"
    "System.Single,System.Int32)",
};

// Compares the lists with the sources in both directions: each listed call must occur in a source
// file, and each call found there must be listed. Registration is then checked according to which
// list the call is in.
TEST_F(PhysicsScriptTest, EveryPhysicsCallIsUsedByItsClassAndRegistered)
{
    // The sources are read when the test runs, so this directory must exist on the machine that
    // runs it.
    const std::string api = KELTO_SCRIPTING_API_DIR;
    // Only these six files are scanned. A new physics source has to be added here, or its calls go
    // unchecked.
    const std::set<std::string> used =
        CallsUsedIn({api + "/Physics/Physics.cpp", api + "/Physics/Rigidbody.cpp", api + "/Physics/Collider.cpp",
                     api + "/Physics/Physics2D.cpp", api + "/Physics/Joint.cpp",
                     api + "/Physics/CharacterController.cpp"});
    for (const char* call : kPhysicsCalls)
    {
        EXPECT_TRUE(used.count(call)) << call << " is not used by its class";
        EXPECT_TRUE(aotrun_resolve_internal_call(call)) << call << " is not registered";
    }
    for (const char* call : kWaitingCalls)
    {
        EXPECT_TRUE(used.count(call)) << call << " is not used by its class";
        // The opposite expectation to the first loop: once a subsystem registers the call, this
        // fails and asks for the entry to be moved.
        EXPECT_FALSE(aotrun_resolve_internal_call(call)) << call << " is registered: move it to the list above";
    }
    // Joins both lists for the reverse check, which catches a call added to a source but to
    // neither list.
    std::set<std::string> listed(std::begin(kPhysicsCalls), std::end(kPhysicsCalls));
    listed.insert(std::begin(kWaitingCalls), std::end(kWaitingCalls));
    for (const std::string& call : used)
        EXPECT_TRUE(listed.count(call)) << call << " is not in the list";
}
} // namespace
