/*
 * Exercises CloneObject and InstantiateObject on small object graphs, plus the sorted table that
 * maps one instance ID to another. The clone tests build a source with the fixture helpers, clone
 * it, and compare the copy with the source and with the objects around it. Where the message log
 * is compared, it is drained with TakeLog first, so that only what cloning and RunUpdate cause
 * remains. Script binding goes through a process-wide callback, which one test installs and
 * TearDown takes out again.
 */
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/CloneObject.h"
#include "Runtime/Objects/TempRemapTable.h"
#include "Runtime/Objects/Tests/BehaviourTestFixture.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

using Kelto::GameObject;
using Log = std::vector<std::string>;

// An asset with a name and a reference to another object.
class NamedTestAsset : public TestAsset
{
    KELTO_DECLARE_OBJECT_WITH_ID(NamedTestAsset, TestAsset, 4012, false)
    KELTO_DECLARE_VIRTUAL_TRANSFER()
    NamedTestAsset(MemLabel label, ObjectCreationMode mode) : TestAsset(label, mode) {}

    // The pointer leads into m_Name, so it goes stale once the name is set again.
    const char* GetName() const override { return m_Name.c_str(); }
    // Null becomes the empty name, because assigning a null char pointer to std::string is
    // undefined.
    void SetName(const char* name) override { m_Name = name ? name : ""; }

    // Visits the base class's data first, then the two fields that AnAssetIsCopiedAloneAndNamed
    // looks for in the copy. A field added to this class has to be listed here to take part in
    // transfers.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_Other, "m_Other");
    }

    std::string m_Name;
    PPtr<Object> m_Other;
};

KELTO_IMPLEMENT_OBJECT(NamedTestAsset)
KELTO_IMPLEMENT_VIRTUAL_TRANSFER(NamedTestAsset)

namespace
{
// The cast is unchecked: the object must be a component, and it must be attached, since the game
// object pointer is dereferenced at once.
GameObject& GameObjectOf(Object* component)
{
    return *static_cast<Kelto::Component*>(component)->GetGameObjectPtr();
}

// Pairs of clone ID and source ID, in the order the binding callback ran. They live at namespace
// scope so that a lambda without captures can reach them, and SetUp empties them for each test.
std::vector<std::pair<int32_t, int32_t>> s_Bindings;
} // namespace

class Cloning : public BehaviourTest
{
protected:
    void SetUp() override
    {
        BehaviourTest::SetUp();
        RegisterClassCallbacks(NamedTestAsset::kClassID, &NamedTestAsset::RegisterClass, nullptr, nullptr, nullptr);
        RegisterAllClasses();
        s_Bindings.clear();
    }
    void TearDown() override
    {
        // Done before the base teardown, so that a callback set by one test does not serve the
        // clones of the next.
        SetCloneScriptBindingFunction(nullptr);
        BehaviourTest::TearDown();
    }

    NamedTestAsset& MakeAsset(const char* name)
    {
        NamedTestAsset* asset = CreateFromCode<NamedTestAsset>();
        asset->SetName(name);
        return *asset;
    }
};

// Cloning a component copies its game object with everything below it and returns the counterpart
// of that component. The three references differ on purpose: one stays inside the subtree, one
// leads to another game object and one to an asset.
TEST_F(Cloning, AComponentCopiesItsGameObjectSubtreeWithReferencesIntoTheCopy)
{
    NamedTestAsset& material = MakeAsset("Material");
    GameObject& outside = MakeObject("Outside");
    GameObject& root = MakeObject("Root");
    GameObject& child = GameObjectOf(&MakeChild("Child", *root.GetTransform()));
    PassBehaviour& inward = AddPass(root, "");
    PassBehaviour& outward = AddPass(root, "");
    PassBehaviour& toAsset = AddPass(child, "");
    inward.m_Target = &toAsset;
    inward.m_Value = 7;
    outward.m_Target = &outside;
    toAsset.m_Target = &material;
    toAsset.SetEnabled(false);
    root.SetHideFlags(1);
    TakeLog();

    Object* clone = CloneObject(inward);
    ASSERT_NE(clone, nullptr);
    ASSERT_EQ(clone->GetClassID(), PassBehaviour::kClassID);
    PassBehaviour& inwardClone = *static_cast<PassBehaviour*>(clone);
    GameObject& rootClone = *inwardClone.GetGameObjectPtr();
    EXPECT_STREQ(rootClone.GetName(), "Root(Clone)");
    EXPECT_STREQ(root.GetName(), "Root");
    // The Transform and the two passes, in source order: index 1 is the copy of inward, index 2
    // that of outward.
    ASSERT_EQ(rootClone.GetComponentCount(), 3);
    EXPECT_EQ(rootClone.GetTransform()->GetParent(), nullptr);
    ASSERT_EQ(rootClone.GetTransform()->GetChildCount(), 1);
    Transform& childCloneTransform = *rootClone.GetTransform()->GetChild(0);
    EXPECT_EQ(childCloneTransform.GetParent(), rootClone.GetTransform());
    GameObject& childClone = *childCloneTransform.GetGameObjectPtr();
    EXPECT_STREQ(childClone.GetName(), "Child");
    EXPECT_NE(&childClone, &child);

    // Inside the copy: to the copy. Outside it: unchanged.
    auto& outwardClone = *static_cast<PassBehaviour*>(rootClone.GetComponentPtrAtIndex(2));
    auto& toAssetClone = *static_cast<PassBehaviour*>(childClone.GetComponentPtrAtIndex(1));
    EXPECT_EQ(inwardClone.m_Target.GetInstanceID(), toAssetClone.GetInstanceID());
    EXPECT_EQ(inwardClone.m_Value, 7);
    EXPECT_EQ(outwardClone.m_Target.GetInstanceID(), outside.GetInstanceID());
    EXPECT_EQ(toAssetClone.m_Target.GetInstanceID(), material.GetInstanceID());
    // The source must still point at its own child's pass; remapping may only touch the copy.
    EXPECT_EQ(inward.m_Target.GetInstanceID(), toAsset.GetInstanceID());
    EXPECT_EQ(toAssetClone.GetGameObjectPtr(), &childClone);

    // Woken as clones with hide flags 0; the switches decide registration.
    for (GameObject* gameObject : {&rootClone, &childClone})
    {
        // The source root has flags 1, so 0 here shows that the flags are not carried over.
        EXPECT_EQ(gameObject->GetHideFlags(), 0);
        for (int32_t i = 0; i < gameObject->GetComponentCount(); ++i)
            EXPECT_EQ(gameObject->GetComponentPtrAtIndex(i)->GetHideFlags(), 0);
        EXPECT_TRUE(gameObject->IsInActiveList());
    }
    // The child's pass wakes before the two on the root, and it wakes although it is disabled.
    // Being disabled only keeps it out of the managers.
    EXPECT_EQ(TakeLog(), (Log{"Child Awake 4", "Root(Clone) Awake 4", "Root(Clone) Awake 4"}));
    EXPECT_FALSE(toAssetClone.GetEnabled());
    EXPECT_FALSE(toAssetClone.IsInManagers());
    RunUpdate();
    // Two enabled passes on each root make four updates, sources first. The child passes are
    // missing because toAsset was disabled before cloning and its copy kept that switch.
    EXPECT_EQ(TakeLog(), (Log{"Root Update", "Root Update", "Root(Clone) Update", "Root(Clone) Update"}));
}

TEST_F(Cloning, AChildGameObjectIsCopiedWithoutItsParentAsASceneRoot)
{
    GameObject& root = MakeObject("Root");
    Transform& childTransform = MakeChild("Child", *root.GetTransform());
    MakeChild("Grandchild", childTransform);
    childTransform.SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));

    Object* clone = CloneObject(GameObjectOf(&childTransform));
    ASSERT_NE(clone, nullptr);
    GameObject& childClone = *static_cast<GameObject*>(clone);
    EXPECT_STREQ(childClone.GetName(), "Child(Clone)");
    EXPECT_EQ(childClone.GetTransform()->GetParent(), nullptr);
    // The local position is copied as it stands, although the parent it was relative to is gone.
    EXPECT_TRUE(VectorsNear(childClone.GetTransform()->GetLocalPosition(), Vector3f(1.0f, 2.0f, 3.0f)));
    ASSERT_EQ(childClone.GetTransform()->GetChildCount(), 1);
    EXPECT_STREQ(childClone.GetTransform()->GetChild(0)->GetGameObjectPtr()->GetName(), "Grandchild");
    // Still one child: the copy was not hung beside its source.
    EXPECT_EQ(root.GetTransform()->GetChildCount(), 1);
}

TEST_F(Cloning, AnAssetIsCopiedAloneAndNamed)
{
    NamedTestAsset& texture = MakeAsset("Texture");
    NamedTestAsset& material = MakeAsset("Material");
    material.m_Other = &texture;
    material.SetHideFlags(3);

    Object* clone = CloneObject(material);
    ASSERT_NE(clone, nullptr);
    NamedTestAsset& copy = *static_cast<NamedTestAsset*>(clone);
    EXPECT_NE(copy.GetInstanceID(), material.GetInstanceID());
    EXPECT_EQ(copy.m_Name, "Material(Clone)");
    // The reference keeps naming the original texture, as an asset's copy does not bring along
    // what it refers to.
    EXPECT_EQ(copy.m_Other.GetInstanceID(), texture.GetInstanceID());
    EXPECT_EQ(copy.lastAwakeMode, kAwakeCloned);
    EXPECT_EQ(copy.GetHideFlags(), 0);
    EXPECT_EQ(material.m_Name, "Material");
}

TEST_F(Cloning, AnInactiveCloneStaysInactiveAndItsBehavioursUnregistered)
{
    GameObject& source = MakeObject("Off");
    AddPass(source, "");
    source.SetActive(false);
    TakeLog();

    GameObject& clone = *static_cast<GameObject*>(CloneObject(source));
    auto& behaviour = *static_cast<PassBehaviour*>(clone.GetComponentPtrAtIndex(1));
    EXPECT_FALSE(clone.IsActive());
    EXPECT_FALSE(clone.IsActiveInHierarchy());
    EXPECT_FALSE(clone.IsInActiveList());
    EXPECT_FALSE(behaviour.IsInManagers());
    RunUpdate();
    // Awake reaches the behaviour even on an inactive clone, while RunUpdate adds nothing, the
    // source being inactive as well.
    EXPECT_EQ(TakeLog(), (Log{"Off(Clone) Awake 4"}));
}

TEST_F(Cloning, InstantiatePlacesTheRootAndWakesARectTransformFirst)
{
    GameObject& source = MakeObject("Placed");
    MakeChild("Kid", *source.GetTransform()).SetLocalPosition(Vector3f(0.0f, 1.0f, 0.0f));
    // A unit quaternion holds the sine and cosine of half the angle, hence 0.5 for 1 radian.
    const Quaternionf rotation(0.0f, std::sin(0.5f), 0.0f, std::cos(0.5f)); // 1 radian about +y
    Object* clone = InstantiateObject(*source.GetTransform(), Vector3f(5.0f, 0.0f, 0.0f), rotation);
    ASSERT_NE(clone, nullptr);
    Transform& placed = *static_cast<Transform*>(clone);
    EXPECT_TRUE(VectorsNear(placed.GetPosition(), Vector3f(5.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(SameRotation(placed.GetRotation(), rotation));
    // Kid's offset (0, 1, 0) lies on the rotation axis, so turning the root leaves it alone: (5,
    // 0, 0) + (0, 1, 0) = (5, 1, 0).
    EXPECT_TRUE(VectorsNear(placed.GetChild(0)->GetPosition(), Vector3f(5.0f, 1.0f, 0.0f)));
    EXPECT_TRUE(VectorsNear(source.GetTransform()->GetPosition(), Vector3f(0.0f, 0.0f, 0.0f)));

    // Starts from a bare object because MakeObject already supplies a Transform, and the rect
    // transform has to take that place.
    GameObject& panel = MakeBareObject("Panel");
    Add<TestRectTransform>(panel);
    panel.Activate();
    GameObject& panelClone =
        *static_cast<GameObject*>(InstantiateObject(panel, Vector3f(0.0f, 0.0f, 0.0f), kQuaternionfIdentity));
    auto& rect = *static_cast<TestRectTransform*>(panelClone.GetTransform());
    // The copy is woken twice, plain first and then as a clone.
    EXPECT_EQ(rect.awakeModes, (std::vector<int32_t>{kAwakePlain, kAwakeCloned}));
}

TEST_F(Cloning, ScriptBehavioursAreBoundToTheirScriptAndWokenByExecutionOrder)
{
    // The callback gets the clone first and the source second. It has to run before the clones
    // wake, since their label and execution order, both visible in the log below, are set here.
    SetCloneScriptBindingFunction([](Object& clone, Object& source) {
        auto& script = static_cast<TestScript&>(source);
        auto& copy = static_cast<TestScript&>(clone);
        copy.label = script.label;
        copy.executionOrder = script.executionOrder;
        s_Bindings.emplace_back(clone.GetInstanceID(), source.GetInstanceID());
    });
    GameObject& source = MakeObject("Host");
    // Added in the reverse of their execution order, so that list order and wake order can be told
    // apart.
    for (auto [label, order] : {std::pair{"late", 2}, std::pair{"early", -1}})
    {
        TestScript& script = MakeLoose<TestScript>();
        script.label = label;
        script.executionOrder = order;
        source.AddComponentInternal(script);
    }
    AddPass(source, "");
    TakeLog();

    GameObject& clone = *static_cast<GameObject*>(CloneObject(source));
    // The pass wakes first although it was added last; the scripts follow by ascending order, -1
    // before 2.
    EXPECT_EQ(TakeLog(), (Log{"Host(Clone) Awake 4", "early Awake 4", "late Awake 4"}));
    ASSERT_EQ(s_Bindings.size(), 2u);
    // Index 1 is "late", the first script in the list: binding follows list order, not execution
    // order.
    EXPECT_EQ(s_Bindings[0], std::make_pair(clone.GetComponentPtrAtIndex(1)->GetInstanceID(),
                                            source.GetComponentPtrAtIndex(1)->GetInstanceID()));
}

TEST(TempRemapTable, KeepsPairsSortedWithoutDuplicatesAndMapsOnlyWhatItHolds)
{
    TempRemapTable table;
    table.Insert(-12, -100);
    table.Insert(40, -102);
    table.Insert(-30, -104);
    // The key -12 is already held with -100, so this pair is dropped and the first one stays.
    table.Insert(-12, -106);
    std::vector<TempRemapTable::Pair> pairs(table.begin(), table.end());
    EXPECT_EQ(pairs, (std::vector<TempRemapTable::Pair>{{-30, -104}, {-12, -100}, {40, -102}}));
    RemapFunctorTempRemapTable functor(table);
    EXPECT_EQ(functor.GenerateInstanceID(40, 0), -102);
    // An ID without an entry comes back unchanged, and so does 0.
    EXPECT_EQ(functor.GenerateInstanceID(42, 0), 42);
    EXPECT_EQ(functor.GenerateInstanceID(0, 0), 0);
}
