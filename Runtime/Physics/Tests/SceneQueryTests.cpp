// Scene queries of the physics manager and the ray-cast service: closest,
// any and every hit along a ray, sphere overlaps, and the batch of segments
// particle jobs cast from worker threads.
#include "Runtime/Physics/Tests/PhysicsTestFixture.h"

#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysXRaycast.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SphereCollider.h"

#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/FlareManager.h"
#include "Runtime/Rendering/RenderManager.h"

#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/IRaycast.h"
#include "Runtime/Objects/ModuleInterfaces.h"

#include "Runtime/Core/Jobs/JobScheduler.h"
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Core/Math/Rotations.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
const float kInfinity = std::numeric_limits<float>::infinity();
// Starts at y 10 and points straight down, so the distance to a surface at height h is 10 - h.
const Ray kDown(Vector3f(0, 10, 0), Vector3f(0, -1, 0));

// The box is centred on the position, so its top is at position.y plus half of size.y. The
// expected heights in the tests below come from this sum.
Kelto::GameObject& NewBox(const char* name, const Vector3f& position, const Vector3f& size = Vector3f(1, 1, 1))
{
    Kelto::GameObject& box = PhysicsTest::NewObject(name, position, {"BoxCollider"});
    PhysicsTest::Get<BoxCollider>(box).SetSize(size);
    return box;
}

// A missing collider gives "none", which lets a miss be compared with the same kind of string as a
// hit.
std::string NameOf(const Collider* collider)
{
    return collider && collider->GetGameObjectPtr() ? std::string(collider->GetGameObjectPtr()->GetName())
                                                   : std::string("none");
}

BatchedRaycast Segment(const Vector3f& start, const Vector3f& end) { return BatchedRaycast{0, start, end}; }

std::vector<BatchedRaycastResult> Batch(const DynamicArray<BatchedRaycast>& segments, int32_t mask = -1,
                                        bool staticOnly = false)
{
    // A segment yields at most one result, so one slot per segment is enough room. The returned
    // count then cuts off the unused tail.
    std::vector<BatchedRaycastResult> results(segments.size());
    const size_t count = GetRaycastInterface()->BatchRaycast(segments, results.data(), mask, staticOnly);
    results.resize(count);
    return results;
}

TEST_F(PhysicsTest, TheClassHookRegistersTheRaycastService)
{
    ASSERT_NE(GetRaycastInterface(), nullptr);
    EXPECT_NE(dynamic_cast<PhysXRaycast*>(GetRaycastInterface()), nullptr);
}

// One row per query rule: the scene it builds, the ray and what must come
// back from the closest-hit query.
TEST_F(PhysicsTest, RaycastRulesAsATable)
{
    struct Row
    {
        const char* what;
        float boxY;          // a unit box under the ray's origin (y 10)
        int32_t layer;       // of the box
        bool trigger;
        bool hitTriggers;    // the manager's raycasts-hit-triggers
        int32_t mask;
        float distance;
        const char* expected;
    };
    // For a box at y 0 the top is at 0.5, which is 9.5 below the ray's origin. A distance of 5
    // ends in the air at y 5, while 9.5 ends exactly on the face and still counts as a hit.
    const Row rows[] = {
        {"infinite distance reaches far", -1e6f, 0, false, true, -1, kInfinity, "box"},
        {"short distance stops before", 0, 0, false, true, -1, 5, "none"},
        {"distance ending on the top reaches it", 0, 0, false, true, -1, 9.5f, "box"},
        {"mask 0 hits nothing", 0, 0, false, true, 0, kInfinity, "none"},
        {"mask without the layer", 0, 3, false, true, ~(1 << 3), kInfinity, "none"},
        {"mask with the layer", 0, 3, false, true, 1 << 3, kInfinity, "box"},
        {"trigger hit while triggers count", 0, 0, true, true, -1, kInfinity, "box"},
        {"trigger hidden while they do not", 0, 0, true, false, -1, kInfinity, "none"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        Manager().SetRaycastsHitTriggers(row.hitTriggers);
        Kelto::GameObject& box = NewBox("box", Vector3f(0, row.boxY, 0));
        box.SetLayer(row.layer);
        Get<BoxCollider>(box).SetIsTrigger(row.trigger);

        RaycastHit hit;
        hit.collider = nullptr;
        const bool found = Manager().Raycast(kDown, hit, row.mask, row.distance);
        EXPECT_EQ(NameOf(found ? hit.collider : nullptr), row.expected);
        // The same question goes through the any-hit, all-hits and service queries, which must
        // apply the same mask, distance and trigger rules as the closest-hit one.
        EXPECT_EQ(Manager().RaycastTest(kDown, row.mask, row.distance), found);
        EXPECT_EQ(Manager().RaycastAll(kDown, row.mask, row.distance).size(), found ? 1u : 0u);
        HitInfo info;
        EXPECT_EQ(GetRaycastInterface()->Raycast(kDown, row.mask, info, row.distance), found);
        if (found)
        {
            // The tolerance grows with the height because float precision shrinks: near 1e6
            // neighbouring floats are 0.0625 apart, so the far row allows 1000 where a box at y 0
            // allows 0.001.
            EXPECT_NEAR(hit.point.y, row.boxY + 0.5f, 1e-3f * std::max(1.0f, std::fabs(row.boxY)));
            EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
            EXPECT_NEAR(hit.distance, 10 - (row.boxY + 0.5f), 1e-3f * std::max(1.0f, std::fabs(row.boxY)));
            EXPECT_EQ(info.colliderInstanceID, Get<BoxCollider>(box).GetInstanceID());
            // The box has no Rigidbody, so the second ID falls back to the collider's own.
            EXPECT_EQ(info.rigidBodyOrColliderInstanceID, Get<BoxCollider>(box).GetInstanceID());
        }
        // Each row must see its own box alone, or one left from an earlier row could answer the
        // next ray.
        DestroyGameObjectHierarchy(box);
    }
}

TEST_F(PhysicsTest, RaycastAllReportsEveryColliderAndTheNextCallOverwritesIt)
{
    NewBox("near", Vector3f(0, 3, 0));
    NewBox("far", Vector3f(0, 0, 0));
    NewBox("aside", Vector3f(5, 0, 0));
    std::vector<std::string> names;
    for (const RaycastHit& hit : Manager().RaycastAll(kDown, -1, kInfinity))
        names.push_back(NameOf(hit.collider));
    // Sorted because the test makes no claim about the order in which the hits come back.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"far", "near"}));

    // Both calls return a reference to the same vector, so the first result changes once the
    // second query runs. A caller that needs the hits for longer has to copy them. The second ray
    // goes down at x 5 and meets only "aside".
    const std::vector<RaycastHit>& first = Manager().RaycastAll(kDown, -1, kInfinity);
    const std::vector<RaycastHit>& second = Manager().RaycastAll(Ray(Vector3f(5, 10, 0), Vector3f(0, -1, 0)), -1, 20);
    EXPECT_EQ(&first, &second);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(NameOf(first[0].collider), "aside");
}

TEST_F(PhysicsTest, TheClosestHitOfABodysColliderNamesTheBodyForTheService)
{
    Kelto::GameObject& ball = NewObject("ball", Vector3f(0, 0, 0), {"SphereCollider", "Rigidbody"});
    HitInfo info;
    ASSERT_TRUE(GetRaycastInterface()->Raycast(kDown, -1, info, kInfinity));
    EXPECT_EQ(info.colliderInstanceID, Get<SphereCollider>(ball).GetInstanceID());
    // With a Rigidbody on the object the second ID names the body, while the first still names the
    // collider that was hit.
    EXPECT_EQ(info.rigidBodyOrColliderInstanceID, Get<Rigidbody>(ball).GetInstanceID());
    EXPECT_NEAR(info.intersection.y, 0.5f, 1e-3f);
}

TEST_F(PhysicsTest, OverlapSphereKeepsOnlyShapesTheSphereItselfTouches)
{
    // A unit box turned 45 degrees about z: a diamond in the xy plane with
    // its corners on the axes at 0.707, so its world bounds reach 0.707 on
    // both x and y while the diagonal x = y leaves the box at 0.354.
    Kelto::GameObject& turned = NewBox("turned", Vector3f(0, 0, 0));
    // The angle is in radians: 0.7853982 is a quarter of pi, or 45 degrees.
    turned.GetTransform()->SetRotationAndNotify(EulerToQuaternion(Vector3f(0, 0, 0.7853982f)));
    NewBox("far", Vector3f(10, 0, 0));
    // In the bounds' corner, 0.48 from the nearest face.
    const std::vector<Collider*>& corner = Manager().OverlapSphere(Vector3f(0.69f, 0.69f, 0), 0.05f, -1);
    // The sphere covers 0.64 to 0.74 on x and y, so it overlaps the box's world bounds, which end
    // at 0.707. A query that stopped at the bounds would wrongly report the box.
    EXPECT_TRUE(corner.empty());
    const std::vector<Collider*>& side = Manager().OverlapSphere(Vector3f(0.9f, 0, 0), 0.25f, -1);
    // From x 0.9 a radius of 0.25 reaches 0.65, past the corner at 0.707, so this sphere does
    // touch the box. The "far" box at x 10 stays out.
    ASSERT_EQ(side.size(), 1u);
    EXPECT_EQ(NameOf(side[0]), "turned");
    EXPECT_TRUE(Manager().OverlapSphere(Vector3f(0.9f, 0, 0), 0.25f, 0).empty());
}

TEST_F(PhysicsTest, BatchRaycastTakesEachSegmentsNearestSolidHitInSegmentOrder)
{
    NewBox("ground", Vector3f(0, -0.5f, 0), Vector3f(20, 1, 20));
    // The trigger fills y 1.5 to 2.5 above the origin, right in the path of the first segment. A
    // query that counted triggers would report y 2.5 there instead of the ground at 0.
    Kelto::GameObject& trigger = NewBox("trigger", Vector3f(0, 2, 0), Vector3f(4, 1, 4));
    Get<BoxCollider>(trigger).SetIsTrigger(true);
    NewBox("pillar", Vector3f(5, 1, 0), Vector3f(1, 2, 1));
    NewObject("ball", Vector3f(-5, 1, 0), {"SphereCollider", "Rigidbody"});

    DynamicArray<BatchedRaycast> segments;
    segments.push_back(Segment(Vector3f(0, 5, 0), Vector3f(0, -1, 0)));    // through the trigger onto the ground
    segments.push_back(Segment(Vector3f(8, 5, 0), Vector3f(8, 3, 0)));     // stops in the air
    segments.push_back(Segment(Vector3f(5, 5, 0), Vector3f(5, -1, 0)));    // the pillar's top
    segments.push_back(Segment(Vector3f(1, 1, 1), Vector3f(1, 1, 1)));     // zero length
    segments.push_back(Segment(Vector3f(-5, 5, 0), Vector3f(-5, -1, 0)));  // the ball (dynamic)

    const std::vector<BatchedRaycastResult> results = Batch(segments);
    // Five segments give three results: the one that ends in the air and the one of zero length
    // leave no entry. The results are packed, so the index field is what links a hit to its
    // segment, here 0, 2 and 4.
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].index, 0);
    EXPECT_NEAR(results[0].hit.intersection.y, 0.0f, 1e-3f);
    EXPECT_NEAR(results[0].hit.normal.y, 1.0f, 1e-4f);
    EXPECT_EQ(results[1].index, 2);
    EXPECT_NEAR(results[1].hit.intersection.y, 2.0f, 1e-3f);
    EXPECT_EQ(results[2].index, 4);
    // The ball's centre is at y 1 and its radius is 0.5, which puts its top at 1.5.
    EXPECT_NEAR(results[2].hit.intersection.y, 1.5f, 1e-3f);

    // Static only: the ball's segment falls through to the ground.
    const std::vector<BatchedRaycastResult> statics = Batch(segments, -1, true);
    ASSERT_EQ(statics.size(), 3u);
    EXPECT_EQ(statics[2].index, 4);
    EXPECT_NEAR(statics[2].hit.intersection.y, 0.0f, 1e-3f);
    EXPECT_TRUE(Batch(segments, 0).empty());
}

TEST_F(PhysicsTest, BatchRaycastTestsOnlyTheFirst256CandidateShapes)
{
    // 300 small boxes in a row, created left to right; the kit returns
    // candidates in creation order, so the last 44 are never tested.
    for (int i = 0; i < 300; ++i)
        NewBox("box", Vector3f(float(i) * 2, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
    DynamicArray<BatchedRaycast> segments;
    for (int i = 0; i < 300; ++i)
        segments.push_back(Segment(Vector3f(float(i) * 2, 2, 0), Vector3f(float(i) * 2, -2, 0)));
    const std::vector<BatchedRaycastResult> results = Batch(segments);
    // Each segment runs down through the middle of its own box and can hit no other, so the number
    // of results equals the number of boxes tested. The last one tested is the box with index 255.
    ASSERT_EQ(results.size(), size_t(PhysXRaycast::kMaxCandidates));
    EXPECT_EQ(results.back().index, int32_t(PhysXRaycast::kMaxCandidates) - 1);
}

// The segments are shared between jobs and only read, while each job writes to a result vector of
// its own, so the jobs need no lock for their data.
struct BatchJob
{
    const DynamicArray<BatchedRaycast>* segments;
    std::vector<BatchedRaycastResult> results;
};

// Does what Batch does, in the signature the scheduler calls. It makes no test assertions on the
// worker; the results are compared on the test's thread after the wait.
void* RunBatchJob(void* data)
{
    BatchJob& job = *static_cast<BatchJob*>(data);
    job.results.resize(job.segments->size());
    job.results.resize(GetRaycastInterface()->BatchRaycast(*job.segments, job.results.data(), -1, false));
    return nullptr;
}

TEST_F(PhysicsTest, BatchRaycastsFromFourWorkersEqualOneThreads)
{
    NewBox("ground", Vector3f(0, -0.5f, 0), Vector3f(40, 1, 40));
    // Lays the crates out in five rows of eight, each row one unit higher than the last. Crate 13
    // is column 5 of row 1: x 5 * 4 - 16 = 4, y 0.5 + 1 = 1.5, z 3 - 6 = -3. With the ground that
    // makes 41 shapes, well under the candidate limit.
    for (int i = 0; i < 40; ++i)
        NewBox("crate", Vector3f(float(i % 8) * 4 - 16, 0.5f + float(i / 8), float(i / 8) * 3 - 6));
    DynamicArray<BatchedRaycast> segments;
    for (int i = 0; i < 2000; ++i)
    {
        // A grid of 50 columns and 40 rows. Segment 75 is column 25 of row 1, which gives x 25 *
        // 0.8 - 20 = 0 and z 0.9 - 18 = -17.1.
        const float x = float(i % 50) * 0.8f - 20, z = float(i / 50) * 0.9f - 18;
        segments.push_back(Segment(Vector3f(x, 8, z), Vector3f(x + 0.3f, -1, z - 0.2f)));
    }
    const std::vector<BatchedRaycastResult> expected = Batch(segments);
    // Makes sure there is plenty to compare, since empty lists would match trivially.
    ASSERT_GT(expected.size(), 1000u);

    JobScheduler workers(4);
    // Twice as many jobs as workers, each casting the full set of segments. The scheduler receives
    // pointers into this vector, so it must not grow or go away before WaitForGroup returns.
    std::vector<BatchJob> jobs(8, BatchJob{&segments, {}});
    const int group = workers.BeginGroup(int(jobs.size()));
    ASSERT_GE(group, 0);
    for (BatchJob& job : jobs)
        workers.SubmitJob(group, &RunBatchJob, &job, nullptr);
    workers.WaitForGroup(group);
    for (const BatchJob& job : jobs)
    {
        ASSERT_EQ(job.results.size(), expected.size());
        // Compares raw bytes, so the floats have to match exactly and not just closely. The fatal
        // size check before it keeps memcmp inside both arrays.
        EXPECT_EQ(std::memcmp(job.results.data(), expected.data(), expected.size() * sizeof(BatchedRaycastResult)), 0);
    }
}
} // namespace

namespace
{
// Flares ask the ray-cast service whether something lies between the camera
// and the flare: in view they fade in, hidden they fade out.
TEST_F(PhysicsTest, AFlareBehindAColliderIsHiddenThroughTheRaycastService)
{
    Kelto::GameObject& eye = NewObject("eye", Vector3f(0, 0, -10), {"Camera"});
    Camera& camera = Get<Camera>(eye);
    FlareManager& flares = GetFlareManager();
    flares.AddCamera(camera);
    const int flare = flares.AddFlare();
    flares.UpdateFlare(flare, nullptr, Vector3f(0, 0, 10), false, ColorRGBA(1, 1, 1, 1), 1, 1, 0, 3);
    // The current camera is set before the first Update, and visibility is read after each Update
    // for this camera and flare.
    GetRenderManager().SetCurrentCamera(&camera);
    flares.Update();
    const float seen = flares.GetVisibility(camera, flare);
    EXPECT_GT(seen, 0.0f);
    // The camera is at z -10 and the flare at z 10, so a wall at z 0 that spans -2 to 2 on x and y
    // crosses the line between them.
    Kelto::GameObject& wall = NewBox("wall", Vector3f(0, 0, 0), Vector3f(4, 4, 1));
    flares.Update();
    const float hidden = flares.GetVisibility(camera, flare);
    // Visibility fades rather than switching, so the test compares values from before and after an
    // update and expects no exact number.
    EXPECT_LT(hidden, seen);
    wall.SetLayer(5);  // a layer the flare ignores
    // The wall stays where it is. Bit 5 of the ignore mask matches its new layer, so the flare
    // must grow visible again through it.
    flares.UpdateFlare(flare, nullptr, Vector3f(0, 0, 10), false, ColorRGBA(1, 1, 1, 1), 1, 1, 1u << 5, 3);
    flares.Update();
    EXPECT_GT(flares.GetVisibility(camera, flare), hidden);
    // Clears the camera pointer and the flare's entries while the camera still exists; TearDown
    // destroys it afterwards.
    GetRenderManager().SetCurrentCamera(nullptr);
    flares.DeleteFlare(flare);
    flares.RemoveCamera(camera);
}
} // namespace
