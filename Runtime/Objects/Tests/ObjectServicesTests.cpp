// The small shared services of the object model: callback arrays, the module
// table, gradient noise and wind sources, mesh collision shape handles, the
// user-authorization dialog object and adding components for scripts.

#include "Runtime/Objects/CallbackArray6.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/GradientNoise.h"
#include "Runtime/Objects/IPhysics.h"
#include "Runtime/Objects/MeshCollisionShapes.h"
#include "Runtime/Objects/ModuleInterfaces.h"
#include "Runtime/Objects/ModuleRegistration.h"
#include "Runtime/Objects/ScriptingObjectBridge.h"
#include "Runtime/Objects/StartupCallbackArrays.h"
#include "Runtime/Objects/Tests/GameObjectTestFixture.h"
#include "Runtime/Objects/UserAuthorization.h"
#include "Runtime/Objects/WindSources.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/AABB.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using Kelto::Component;
using Kelto::GameObject;

namespace
{
// Shared by the tests below and not reset between them, so each test clears it right before the
// call it checks.
std::vector<std::string> s_Calls;
void CallA() { s_Calls.push_back("A"); }
void CallB() { s_Calls.push_back("B"); }
void CallC() { s_Calls.push_back("C"); }

TEST(CallbackArray6, FullArrayIgnoresTheSeventh)
{
    CallbackArray6 array;
    array.Clear();
    // Even steps register CallB and odd ones CallA, which fills the six slots as B, A, B, A, B, A.
    for (int i = 0; i < 6; ++i)
        array.Register(i % 2 ? &CallA : &CallB);
    array.Register(&CallC);
    s_Calls.clear();
    array.Invoke();
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"B", "A", "B", "A", "B", "A"}));
    // A freed slot takes the next registration.
    array.Unregister(&CallB);
    // The single Unregister above emptied slots 0, 2 and 4, since it clears every match. CallC
    // lands in slot 0, the first free one, and the remaining A entries keep slots 1, 3 and 5,
    // hence C, A, A, A.
    array.Register(&CallC);
    s_Calls.clear();
    array.Invoke();
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"C", "A", "A", "A"}));
    array.Clear();
    s_Calls.clear();
    array.Invoke();
    EXPECT_TRUE(s_Calls.empty());
}

TEST(CallbackArray6, TwiceRegisteredIsCalledTwiceAndUnregisteredOnce)
{
    CallbackArray6 array;
    array.Register(&CallA);
    array.Register(&CallB);
    array.Register(&CallA);
    s_Calls.clear();
    array.Invoke();
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"A", "B", "A"}));
    // One call takes out both A entries, slots 0 and 2. B is not moved up: it stays in slot 1 and
    // slot 0 reads as null.
    array.Unregister(&CallA);
    s_Calls.clear();
    array.Invoke();
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"B"}));
    EXPECT_EQ(array.GetCallback(0), nullptr);
    EXPECT_EQ(array.GetCallback(1), &CallB);
}

// The callbacks take no arguments, so those that change the array during a pass reach it through
// this pointer. It must be set before Invoke.
CallbackArray6* s_PassArray = nullptr;
void RemovesC()
{
    s_Calls.push_back("removes C");
    s_PassArray->Unregister(&CallC);
}
void AddsB()
{
    s_Calls.push_back("adds B");
    s_PassArray->Register(&CallB);
}

TEST(StartupCallbackArrays, EightArraysInOneBlockAndAFullOneSaysWhichItIs)
{
    CallbackArray6* block = GetStartupCallbackArray();
    ASSERT_NE(block, nullptr);
    // The message for a full array gives its index within the block, so index 7 here must come
    // back as 7 in the text.
    CallbackArray6& array = block[7];
    array.Clear();
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(array.Register(&CallA));
    // Capturing starts once the six slots are filled, so the seventh registration is the first one
    // whose output is seen.
    ConsoleCapture console;
    EXPECT_FALSE(array.Register(&CallC));
    EXPECT_TRUE(console.Contains("Global callback array 7 is full")) << console.Text();
    s_Calls.clear();
    array.Invoke();
    EXPECT_EQ(s_Calls, std::vector<std::string>(6, "A"));
    // The same full state outside the block stays silent.
    CallbackArray6 loose;
    for (int i = 0; i < 7; ++i)
        loose.Register(&CallA);
    // The one write is still the message from array 7; the seventh registration on the loose array
    // added none.
    EXPECT_EQ(console.Writes().size(), 1u);
    ClearStartupCallbackArrays();
    // Checks the whole block, so that clearing is shown to reach every array and not just the one
    // filled above.
    for (int k = 0; k < kStartupCallbackArrayCount; ++k)
    {
        for (int slot = 0; slot < CallbackArray6::kCapacity; ++slot)
            EXPECT_EQ(block[k].GetCallback(slot), nullptr);
    }
}

TEST(StartupCallbackArrays, ChangesDuringAPassAffectTheSlotsNotYetReached)
{
    CallbackArray6& array = GetStartupCallbackArray()[6];
    array.Clear();
    s_PassArray = &array;
    array.Register(&RemovesC);
    array.Register(&CallA);
    array.Register(&CallC);
    array.Register(&AddsB); // slot 3; B goes to slot 2, emptied by the pass
    s_Calls.clear();
    array.Invoke();
    // Slot 0 empties slot 2 before the pass gets there, so C is not called. Slot 3 then puts B
    // into slot 2, which the pass has already gone by, so B has to wait for the next pass.
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"removes C", "A", "adds B"}));
    s_Calls.clear();
    // This time RemovesC finds no C to take out, and slot 2 holds the B from the previous pass.
    // AddsB in slot 3 now finds slot 4 as the first free one.
    array.Invoke();
    // B registered into slot 4, not yet reached, runs in the same pass.
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"removes C", "A", "B", "adds B", "B"}));
    // Slot 0 freed: the next registration runs first.
    array.Unregister(&RemovesC);
    array.Register(&CallC);
    s_Calls.clear();
    array.Invoke();
    EXPECT_EQ(s_Calls.front(), "C");
    // The array belongs to a shared block, so its callbacks must go before s_PassArray is set to
    // null: AddsB and RemovesC use that pointer unchecked.
    array.Clear();
    s_PassArray = nullptr;
}

int s_ModuleSteps = 0;
void CountingModuleStep() { ++s_ModuleSteps; }
void LateModuleStep() { s_Calls.push_back("late"); }
// Grows the table while it is being run through. Every call adds one more record, so a second run
// would add a second late step.
void AddingModuleStep() { RegisterModuleClassCallbacks(ModuleRecord{nullptr, &LateModuleStep}); }

TEST(ModuleRegistration, FillsTheSevenModulesOnceAndRunsTheStepsEveryTime)
{
    // The table outlives a test, and the standard modules are filled in only when it is empty, so
    // each test clears it before and after.
    ClearModuleRecords();
    RunModuleRegistrations();
    ASSERT_EQ(GetModuleRecordCount(), 7);
    for (int32_t i = 0; i < 7; ++i)
    {
        EXPECT_EQ(GetModuleRecord(i).registerClasses, nullptr);
        EXPECT_NE(GetModuleRecord(i).registerModule, nullptr);
    }
    RegisterModuleClassCallbacks(ModuleRecord{nullptr, &CountingModuleStep});
    RegisterModuleClassCallbacks(ModuleRecord{&CallA, nullptr}); // class lists are never called
    s_ModuleSteps = 0;
    s_Calls.clear();
    RunModuleRegistrations();
    RunModuleRegistrations();
    // 7 standard records plus the 2 added here. Two further runs leave the count at 9, so the
    // standard ones are not entered again.
    EXPECT_EQ(GetModuleRecordCount(), 9);
    EXPECT_EQ(s_ModuleSteps, 2);
    // CallA was given as a class list, and neither run called it.
    EXPECT_TRUE(s_Calls.empty());
    ClearModuleRecords();
}

TEST(ModuleRegistration, RecordsAddedDuringTheRunAreReachedAndTheTableIsBounded)
{
    ClearModuleRecords();
    // With a record already in the table the seven standard modules stay out, which is why the
    // count below is 2: this record and the one it adds.
    RegisterModuleClassCallbacks(ModuleRecord{nullptr, &AddingModuleStep});
    s_Calls.clear();
    RunModuleRegistrations();
    EXPECT_EQ(GetModuleRecordCount(), 2);
    // The late record was appended after the run had begun and was still called, so the run must
    // check the count as it goes instead of fixing it at the start.
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"late"}));

    ClearModuleRecords();
    for (int32_t i = 0; i < kMaxModuleRecords; ++i)
        RegisterModuleClassCallbacks(ModuleRecord{nullptr, &CountingModuleStep});
    ConsoleCapture capture;
    // The table is full, so this record is dropped with one message and the count stays at the
    // limit.
    RegisterModuleClassCallbacks(ModuleRecord{nullptr, &CallA});
    EXPECT_EQ(GetModuleRecordCount(), kMaxModuleRecords);
    EXPECT_EQ(capture.Count("Too many engine modules registered"), 1);
    ClearModuleRecords();
}

TEST(GradientNoise, MatchesTheReferenceAndIsZeroOnTheGrid)
{
    struct Sample
    {
        float x, y;
        double expected; // the reference algorithm in double precision
    };
    const Sample samples[] = {
        {0.5f, 0.5f, -0.25},
        {1.25f, 3.75f, -0.20895767211914062},
        {10.3f, 7.9f, -0.15533757888000094},
        {255.5f, 0.25f, -0.362060546875},
        {256.7f, 1.1f, -0.03749680703999614},
        {3.14159f, 2.71828f, 0.21649541674941986},
        {100.01f, 200.02f, 0.010065438533043616},
    };
    for (const Sample& sample : samples)
    {
        // The tolerance covers the gap between the float result and the double reference. The
        // mirrored points below are compared exactly, because the noise ignores the sign of each
        // coordinate.
        EXPECT_NEAR(GradientNoise2D(sample.x, sample.y), sample.expected, 2e-4) << sample.x << ", " << sample.y;
        EXPECT_EQ(GradientNoise2D(-sample.x, sample.y), GradientNoise2D(sample.x, sample.y));
        EXPECT_EQ(GradientNoise2D(sample.x, -sample.y), GradientNoise2D(sample.x, sample.y));
    }
    // Whole coordinates lie on the grid, where the noise is exactly zero. 3e9 is beyond the range
    // of a 32-bit signed integer, so the cell lookup has to cope with values that do not fit one.
    for (float x : {0.0f, 1.0f, 7.0f, 255.0f, 256.0f, 1000.0f, 3e9f})
    {
        for (float y : {0.0f, 2.0f, -13.0f})
            EXPECT_EQ(GradientNoise2D(x, y), 0.0f) << x << ", " << y;
    }
    // Infinity and NaN must give zero, not pass through into the result.
    EXPECT_EQ(GradientNoise2D(INFINITY, 0.5f), 0.0f);
    EXPECT_EQ(GradientNoise2D(0.5f, NAN), 0.0f);
    float lowest = 0.0f;
    float highest = 0.0f;
    // Scans 200 by 200 points, x up to about 34.4 and y up to about 57.9, with fractional steps so
    // that the samples fall at many places inside the cells. The checks afterwards need the values
    // to stay within -1 and 1, yet pass 0.5 both ways, which a nearly flat function would fail.
    for (int i = 0; i < 200; ++i)
    {
        for (int j = 0; j < 200; ++j)
        {
            const float value = GradientNoise2D(i * 0.173f, j * 0.291f);
            lowest = std::min(lowest, value);
            highest = std::max(highest, value);
        }
    }
    EXPECT_GE(lowest, -1.0f);
    EXPECT_LE(highest, 1.0f);
    EXPECT_LT(lowest, -0.5f);
    EXPECT_GT(highest, 0.5f);
}

// Returns a fixed force and keeps the time and bounds centre it was last asked with. The list
// links the node member, not the source itself, and the node leads back to the source. As a member
// it is destroyed along with its source, which takes it off the list.
class ConstantWind : public WindSource
{
public:
    explicit ConstantWind(Vector4f force) : m_Force(force) {}
    Vector4f ComputeWindForce(const AABB& bounds, double gameTime) const override
    {
        lastTime = gameTime;
        lastCenter = bounds.m_Center;
        return m_Force;
    }
    WindSourceNode node{this};
    // Mutable because ComputeWindForce is const but has to note its arguments. -1 means not asked
    // yet.
    mutable double lastTime = -1.0;
    mutable Vector3f lastCenter;

private:
    Vector4f m_Force;
};

double FixedGameTime() { return 12.5; }

TEST(WindSources, EmptyListGivesNoWindAndSourcesAddUp)
{
    const AABB bounds(Vector3f(1.0f, 2.0f, 3.0f), Vector3f(1.0f, 1.0f, 1.0f));
    // The shared list must be empty here, so no other test may leave a source linked to it.
    WindSourceList& global = GetWindSourceList();
    EXPECT_TRUE(global.IsEmpty());
    const Vector4f none = ComputeWindForce(global, bounds);
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_EQ(none.w, 0.0f);

    WindSourceList list;
    // Replaces the clock for all lists, so that the time handed to the sources is known; it is put
    // back to null below.
    SetWindGameTimeFunction(&FixedGameTime);
    {
        ConstantWind breeze(Vector4f(1.0f, 0.0f, 0.5f, 0.25f));
        ConstantWind gust(Vector4f(2.0f, -1.0f, 0.0f, 0.5f));
        list.PushBack(breeze.node);
        list.PushBack(gust.node);
        const Vector4f sum = ComputeWindForce(list, bounds);
        // Forces add up per component, w included: 1 + 2 = 3, 0 - 1 = -1, 0.5 + 0 = 0.5 and 0.25 +
        // 0.5 = 0.75.
        EXPECT_EQ(sum.x, 3.0f);
        EXPECT_EQ(sum.y, -1.0f);
        EXPECT_EQ(sum.z, 0.5f);
        EXPECT_EQ(sum.w, 0.75f);
        EXPECT_EQ(gust.lastTime, 12.5);
        EXPECT_EQ(gust.lastCenter, Vector3f(1.0f, 2.0f, 3.0f));
        gust.node.Unlink();
        // With gust unlinked only breeze is left, so x falls from 3 to 1. Gust is then linked
        // again so that both nodes are on the list when the scope ends.
        EXPECT_EQ(ComputeWindForce(list, bounds).x, 1.0f);
        list.PushBack(gust.node);
    } // both sources unlink themselves
    SetWindGameTimeFunction(nullptr);
    EXPECT_TRUE(list.IsEmpty());
}

// Records every call of the collision-mesh part of the physics interface.
class RecordingPhysics : public IPhysics
{
public:
    // Methods that collision shapes have no reason to call log "unexpected", which makes the
    // comparison with the expected call list fail.
    void SetRigidbodyState(Rigidbody&, const RigidbodyState&) override { calls.push_back("unexpected"); }
    void GetRigidbodyState(Rigidbody&, RigidbodyState&) override { calls.push_back("unexpected"); }
    Vector3f GetVelocity(Kelto::Component&) override { return Vector3f(0, 0, 0); }
    Vector3f GetGravity() override { return Vector3f(0, 0, 0); }
    void* CreateMeshFromStream(bool convex, MemoryStream& stream) override
    {
        // The number after the verb is the convex flag, 0 for triangles and 1 for convex, followed
        // by the stream being consumed. The new handle gets a number of its own.
        calls.push_back("finish " + std::to_string(int(convex)) + " " + Name(&stream));
        return Next();
    }
    void ReleaseTriangleMesh(void* shape) override { calls.push_back("release triangles " + Name(shape)); }
    void ReleaseConvexMesh(void* shape) override { calls.push_back("release convex " + Name(shape)); }
    void SetCapsuleHeight(Collider&, float) override { calls.push_back("unexpected"); }
    System::Object* ConvertCollision(void*) override { return nullptr; }
    PPtr<PhysicMaterial> GetColliderMaterial(Collider&) override { return PPtr<PhysicMaterial>(); }
    PPtr<Mesh> GetMeshColliderMesh(MeshCollider&) override { return PPtr<Mesh>(); }
    bool CookMesh(Mesh&, bool, const Matrix4x4f&, int32_t, MemoryStream&) override { return false; }
    void* CreateKitMesh(Mesh&, bool convex, const Matrix4x4f&, int32_t flags) override
    {
        calls.push_back("create " + std::to_string(int(convex)) + " flags " + std::to_string(flags));
        return Next();
    }
    MemoryStream* CookMeshToStream(Mesh&, bool convex) override
    {
        calls.push_back("prepare " + std::to_string(int(convex)));
        return static_cast<MemoryStream*>(Next());
    }
    void DeleteStream(MemoryStream* stream) override { calls.push_back("release prepared " + Name(stream)); }
    void ReleaseHeightField(void*) override { calls.push_back("unexpected"); }
    void* CreateHeightField(const HeightFieldDescription&) override { return nullptr; }
    void SetSkinnedClothVertices(Kelto::SkinnedCloth&, const void*, const void*, const void*, int32_t) override {}

    std::vector<std::string> calls;

private:
    // Hands out the address of the next unused byte in m_Handles, which makes handles distinct and
    // non-null. One instance has room for 16, so a test must not draw more.
    void* Next() { return &m_Handles[m_Used++]; }
    std::string Name(void* handle) const
    {
        // The distance from the start of m_Handles gives back the order of creation: the third
        // handle reads "#2".
        return "#" + std::to_string(static_cast<char*>(handle) - static_cast<const char*>(static_cast<const void*>(m_Handles)));
    }
    char m_Handles[16] = {};
    int m_Used = 0;
};

class MeshCollisionShapesTest : public ::testing::Test
{
protected:
    void SetUp() override { SetPhysicsModule(&m_Physics); }
    // The module pointer is global while m_Physics dies with the fixture, so it must be cleared
    // after each test.
    void TearDown() override { SetPhysicsModule(nullptr); }

    // The mesh is opaque to the record and to the physics double.
    Mesh& AnyMesh() { return *reinterpret_cast<Mesh*>(&m_MeshStandIn); }

    RecordingPhysics m_Physics;
    MeshCollisionShapes m_Shapes;
    int m_MeshStandIn = 0;
};

TEST_F(MeshCollisionShapesTest, HandlesAreBuiltOnceAndReleasedByKind)
{
    m_Shapes.Clear();
    m_Shapes.MarkDirty(); // no handles: stays clean
    EXPECT_FALSE(m_Shapes.IsDirty());
    void* triangles = m_Shapes.GetTriangleMeshShape(AnyMesh());
    ASSERT_NE(triangles, nullptr);
    // The second request returns the kept handle, so the log below has a single "create 0".
    EXPECT_EQ(m_Shapes.GetTriangleMeshShape(AnyMesh()), triangles);
    EXPECT_NE(m_Shapes.GetConvexMeshShape(AnyMesh()), nullptr);
    m_Shapes.MarkDirty();
    EXPECT_TRUE(m_Shapes.IsDirty());
    // Each handle goes back through the release call of its own kind, triangles first.
    m_Shapes.Release();
    EXPECT_EQ(m_Shapes.GetShape(0), nullptr);
    EXPECT_EQ(m_Physics.calls, (std::vector<std::string>{"create 0 flags 0", "create 1 flags 0", "release triangles #0",
                                                         "release convex #1"}));
}

TEST_F(MeshCollisionShapesTest, LoadedDataIsPreparedThenFinishedOnTheMainThread)
{
    m_Shapes.CreateFromLoadedData(AnyMesh(), MeshCollisionShapes::kCookTriangleMesh | MeshCollisionShapes::kCookConvexMesh);
    m_Shapes.AwakeAfterLoad(kAwakeThreadedLoad);
    EXPECT_FALSE(m_Shapes.IsDirty());
    m_Shapes.Release();
    // Preparing draws #0 and #1 for the streams, and finishing draws #2 and #3 for the shapes.
    // Each stream is released right after its shape is made, so Release finds only the finished
    // shapes left.
    EXPECT_EQ(m_Physics.calls,
              (std::vector<std::string>{"prepare 0", "prepare 1", "finish 0 #0", "release prepared #0", "finish 1 #1",
                                        "release prepared #1", "release triangles #2", "release convex #3"}));
}

TEST_F(MeshCollisionShapesTest, AwakeningsAndReleasesOfPreparedHandles)
{
    // Only the convex flag; woken on demand: nothing is finished, nothing dirty.
    m_Shapes.CreateFromLoadedData(AnyMesh(), MeshCollisionShapes::kCookConvexMesh);
    m_Shapes.AwakeAfterLoad(kAwakeLoadedOnDemand);
    EXPECT_FALSE(m_Shapes.IsDirty());
    // A prepared handle that was never finished goes back as a prepared one.
    m_Shapes.Release();
    EXPECT_EQ(m_Physics.calls, (std::vector<std::string>{"prepare 1", "release prepared #0"}));

    // The record can be used again after Release. Now that it holds a finished handle, waking as a
    // clone marks it dirty.
    m_Shapes.GetTriangleMeshShape(AnyMesh());
    m_Shapes.AwakeAfterLoad(kAwakeCloned);
    EXPECT_TRUE(m_Shapes.IsDirty());
    m_Shapes.Release();
}

TEST_F(MeshCollisionShapesTest, WithoutThePhysicsModuleThereAreNoHandles)
{
    SetPhysicsModule(nullptr);
    // Without a module the request fails with null, and the calls below must neither crash nor
    // leave anything to release. The empty log shows that the double was not reached through some
    // older pointer.
    EXPECT_EQ(m_Shapes.GetTriangleMeshShape(AnyMesh()), nullptr);
    m_Shapes.CreateFromLoadedData(AnyMesh(), MeshCollisionShapes::kCookTriangleMesh);
    m_Shapes.AwakeAfterLoad(kAwakeThreadedLoad);
    m_Shapes.Release();
    EXPECT_FALSE(m_Shapes.IsDirty());
    EXPECT_TRUE(m_Physics.calls.empty());
}

// Stands in for the dialog's script class: registered as class 114 under the
// script's name, so that the creation service finds it by that name.
class DialogScript : public Behaviour
{
    KELTO_DECLARE_OBJECT_WITH_ID(DialogScript, Behaviour, ClassID::ScriptBehaviour, false)
    DialogScript(MemLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    void AddToManager() override {}
    void RemoveFromManager() override {}

    static void RegisterAsDialog()
    {
        ::RegisterClass(kClassID, Behaviour::kClassID, "UserAuthorizationDialog",
                        static_cast<int32_t>(sizeof(DialogScript)), &CreateInstance, false);
    }
};

Object* DialogScript::CreateInstance(MemLabel label, ObjectCreationMode mode)
{
    // The label is passed twice: once to choose where the memory comes from and once for the
    // object to keep.
    return KELTO_NEW(DialogScript, label)(label, mode);
}

// A recognisable non-null address, used only for comparing pointers. It does not point to a real
// script object and must not be dereferenced.
System::Object* s_Wrapper = reinterpret_cast<System::Object*>(&s_Calls);
System::Object* WrapperOf(Object*) { return s_Wrapper; }

class ObjectServicesTest : public GameObjectTest
{
protected:
    void SetUp() override
    {
        GameObjectTest::SetUp();
        // Entered after the base set-up, so RegisterAllClasses has to run once more for the dialog
        // class to take effect.
        RegisterClassCallbacks(DialogScript::kClassID, &DialogScript::RegisterAsDialog, nullptr, nullptr, nullptr);
        RegisterAllClasses();
    }
    void TearDown() override
    {
        m_State = UserAuthorizationState{};
        GameObjectTest::TearDown();
    }

    int32_t CountGameObjects()
    {
        // Passes no result list, since only the returned count matters.
        return Object::FindObjectsOfType(ClassID::GameObject, nullptr, false);
    }

    UserAuthorizationState m_State;
};

TEST_F(ObjectServicesTest, DialogObjectLivesExactlyWhileARequestIsPending)
{
    EXPECT_EQ(GetUserAuthorizationState().grantedModes, 3);
    EXPECT_EQ(GetUserAuthorizationState().requestedModes, 0);
    // With nothing requested the update returns null and creates no object.
    EXPECT_EQ(UpdateUserAuthorizationDialog(m_State), nullptr);
    EXPECT_EQ(CountGameObjects(), 0);

    // A request that is not zero is what brings the dialog up; the update then stores the new
    // object's ID in the state.
    m_State.requestedModes = 4;
    Component* script = UpdateUserAuthorizationDialog(m_State);
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->GetClassID(), ClassID::ScriptBehaviour);
    GameObject* dialog = script->GetGameObjectPtr();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(m_State.dialogInstanceID, dialog->GetInstanceID());
    EXPECT_STREQ(dialog->GetName(), "");
    EXPECT_EQ(dialog->GetHideFlags(), 1);
    EXPECT_EQ(script->GetHideFlags(), 1);
    EXPECT_TRUE(dialog->IsActive());
    // Repeated updates during a pending request must find the existing dialog through the stored
    // ID. Creating one per event would show up as a higher object count below.
    for (int event = 0; event < 5; ++event)
        EXPECT_EQ(UpdateUserAuthorizationDialog(m_State), script);
    EXPECT_EQ(CountGameObjects(), 1);

    // The reply clears the request: the next event takes the dialog down.
    m_State.requestedModes = 0;
    EXPECT_EQ(UpdateUserAuthorizationDialog(m_State), nullptr);
    // The ID is reset along with the object, so that a later request starts afresh and does not
    // look for a destroyed dialog.
    EXPECT_EQ(m_State.dialogInstanceID, 0);
    EXPECT_EQ(CountGameObjects(), 0);
}

TEST_F(ObjectServicesTest, AddComponentByNameGivesTheWrapperOrLogsWhy)
{
    GameObject& player = MakeObject("Player");
    ScriptingObjectBridge bridge{};
    // Just this one entry of the bridge is filled; the empty braces leave the others null.
    bridge.getOrCreateWrapper = &WrapperOf;
    SetScriptingObjectBridge(&bridge);
    // The result is the script wrapper supplied by the bridge, not the native component.
    EXPECT_EQ(Kelto::AddComponentByName(player, "PlainComponent"), s_Wrapper);
    EXPECT_EQ(player.GetComponentCount(), 2);

    ConsoleCapture capture;
    EXPECT_EQ(Kelto::AddComponentByName(player, "NoSuchComponent"), nullptr);
    EXPECT_EQ(capture.Count("Can't add component because class 'NoSuchComponent' doesn't exist!"), 1);
    // Exactly one message, written as a plain log entry, and the failed call leaves the component
    // count unchanged.
    ASSERT_EQ(capture.Writes().size(), 1u);
    EXPECT_EQ(capture.Writes()[0].consoleClass, kConsoleLog);
    EXPECT_EQ(player.GetComponentCount(), 2);
}

TEST_F(ObjectServicesTest, CreatedGameObjectWithoutANameHasTheDefaultNameAndATransformFirst)
{
    // A null name is allowed and selects the default name.
    GameObject* created = Kelto::CreateGameObjectWithName(nullptr);
    ASSERT_NE(created, nullptr);
    EXPECT_STREQ(created->GetName(), "New Game Object");
    EXPECT_TRUE(created->IsActive());
    // Other code can count on the transform at index 0, so it has to be added before any other
    // component.
    EXPECT_EQ(created->GetComponentClassIDAtIndex(0), ClassID::Transform);
}
} // namespace
