/*
 * Checks how switching game objects on and off spreads through a transform tree. The tests build
 * objects whose behaviours append their awakes, deactivations and updates to one shared log,
 * change a switch or a parent, and compare the log with the exact sequence expected. TakeLog
 * empties the log as it returns it, so a bare call drops the set-up entries, such as the awakes
 * logged when a behaviour is added to an active object.
 */
#include "Runtime/Objects/Tests/BehaviourTestFixture.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Kelto::GameObject;
using Log = std::vector<std::string>;

namespace
{
GameObject& GameObjectOf(Transform& transform) { return *transform.GetGameObjectPtr(); }
} // namespace

class Activation : public BehaviourTest
{
protected:
    // Root (r1, r2) with children C1 (c1) and C2 (c2), and G (g) under C2.
    void BuildTree()
    {
        root = &MakeObject("Root");
        // Creation order fixes the child indices the tests use: C1 is GetChild(0) of the root, C2
        // is GetChild(1).
        Transform& c1 = MakeChild("C1", *root->GetTransform());
        Transform& c2 = MakeChild("C2", *root->GetTransform());
        Transform& g = MakeChild("G", c2);
        AddPass(*root, "r1");
        AddPass(*root, "r2");
        AddPass(GameObjectOf(c1), "c1");
        AddPass(GameObjectOf(c2), "c2");
        AddPass(GameObjectOf(g), "g");
        TakeLog();
    }

    GameObject* root = nullptr;
};

TEST_F(Activation, DeactivationRunsChildrenFirstAndActivationWakesInWalkOrder)
{
    BuildTree();
    // Children go before an object's own components, so G, below C2, is logged between C1 and C2,
    // and the root's behaviours come last.
    root->SetActive(false);
    EXPECT_EQ(TakeLog(), (Log{"c1 Deactivate", "g Deactivate", "c2 Deactivate", "r1 Deactivate", "r2 Deactivate"}));
    RunUpdate();
    EXPECT_TRUE(TakeLog().empty());

    root->SetActive(true);
    EXPECT_EQ(TakeLog(), (Log{"c1 Awake 8", "g Awake 8", "c2 Awake 8", "r1 Awake 8", "r2 Awake 8"}));
    RunUpdate();
    EXPECT_EQ(TakeLog(), (Log{"c1 Update", "g Update", "c2 Update", "r1 Update", "r2 Update"}));

    // Only the inactive part of a tree is touched; a child of an inactive
    // parent only stores its switch.
    GameObject& c2 = GameObjectOf(*root->GetTransform()->GetChild(1));
    c2.SetActive(false);
    EXPECT_EQ(TakeLog(), (Log{"g Deactivate", "c2 Deactivate"}));
    root->SetActive(false);
    GameObject& c1 = GameObjectOf(*root->GetTransform()->GetChild(0));
    c1.SetActive(false);
    EXPECT_FALSE(c1.IsActive());
    EXPECT_EQ(TakeLog(), (Log{"c1 Deactivate", "r1 Deactivate", "r2 Deactivate"}));
}

TEST_F(Activation, WakingIsBucketByBucketWithScriptsByExecutionOrder)
{
    GameObject& root = MakeObject("Root");
    Transform& kidTransform = MakeChild("Kid", *root.GetTransform());
    // Switched off first, so that the components added below wait and wake together in one
    // activation instead of one by one as they are added.
    root.SetActive(false);
    auto addScript = [&](GameObject& owner, const char* label, int32_t order) {
        TestScript& script = MakeLoose<TestScript>();
        script.label = label;
        script.executionOrder = order;
        owner.AddComponentInternal(script);
    };
    AddPass(root, "plain");
    addScript(root, "s5", 5);
    addScript(root, "s-3", -3);
    root.AddComponentInternal(MakeLoose<TestRigidbody>());
    addScript(GameObjectOf(kidTransform), "kid0", 0);
    GameObjectOf(kidTransform).AddComponentInternal(MakeLoose<TestRigidbody>());
    TakeLog();

    // Rigid bodies of the whole tree wake first, then the ordinary behaviour, then the scripts of
    // both objects by execution order: -3, 0, 5. The child's script thus wakes between two scripts
    // of the root.
    root.SetActive(true);
    EXPECT_EQ(TakeLog(), (Log{"Kid Rigidbody Awake 8", "Root Rigidbody Awake 8", "plain Awake 8", "s-3 Awake 8",
                              "kid0 Awake 8", "s5 Awake 8"}));
    // The pass goes by queue index: -3, 0, 0, 5. At index 0 plain runs before kid0 because it
    // woke, and so registered, earlier.
    RunUpdate();
    EXPECT_EQ(TakeLog(), (Log{"s-3 Update", "plain Update", "kid0 Update", "s5 Update"}));
}

TEST_F(Activation, ActivatingAParentLeavesAChildThatIsSwitchedOffAlone)
{
    GameObject& parent = MakeObject("Parent");
    GameObject& kid = GameObjectOf(MakeChild("Kid", *parent.GetTransform()));
    AddPass(parent, "p");
    AddPass(kid, "k");
    kid.SetActive(false);
    parent.SetActive(false);
    EXPECT_EQ(TakeLog(), (Log{"p Awake 8", "k Awake 8", "k Deactivate", "p Deactivate"}));

    parent.SetActive(true);
    EXPECT_EQ(TakeLog(), (Log{"p Awake 8"}));
    EXPECT_FALSE(kid.IsActiveInHierarchy());
    EXPECT_FALSE(kid.IsInActiveList());
    EXPECT_TRUE(parent.IsInActiveList());
}

TEST_F(Activation, SwitchingTheObjectBackOnFromItsOwnDeactivationIsRefused)
{
    GameObject& gameObject = MakeObject("Host");
    PassBehaviour& behaviour = AddPass(gameObject, "b");
    // Runs in the middle of SetActive(false). The nested call is refused and the outer one still
    // completes, leaving the behaviour unregistered.
    behaviour.onDeactivate = [&] { gameObject.SetActive(true); };
    TakeLog();

    ConsoleCapture capture;
    gameObject.SetActive(false);
    EXPECT_EQ(CountLogged(capture, "GameObject is already being activated or deactivated."), 1);
    EXPECT_EQ(TakeLog(), (Log{"b Deactivate"}));
    EXPECT_FALSE(gameObject.IsActiveInHierarchy());
    EXPECT_FALSE(behaviour.IsInManagers());
}

TEST_F(Activation, AChildWhoseStateWasNeverComputedCountsAsChanged)
{
    GameObject& parent = MakeObject("Parent");
    // As a loaded child looks before anything asked for its state.
    GameObject& bare = MakeBareObject("Bare");
    bare.AttachComponentSilently(MakeLoose<Transform>());
    PassBehaviour& behaviour = MakeLoose<PassBehaviour>();
    behaviour.label = "never woken";
    bare.AttachComponentSilently(behaviour);
    ASSERT_TRUE(bare.GetTransform()->SetParent(parent.GetTransform()));
    TakeLog();

    // If a state not yet computed were taken for inactive, the child would be passed over and the
    // log would stay empty.
    parent.SetActive(false);
    EXPECT_EQ(TakeLog(), (Log{"never woken Deactivate"}));
}

TEST_F(Activation, SetActiveRecursivelySwitchesEveryMemberWithOnePass)
{
    BuildTree();
    root->SetActiveRecursively(false);
    EXPECT_EQ(TakeLog(), (Log{"c1 Deactivate", "g Deactivate", "c2 Deactivate", "r1 Deactivate", "r2 Deactivate"}));
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_FALSE(GameObjectOf(*root->GetTransform()->GetChild(i)).IsActive());

    // SetActive(true) would wake only r1 and r2 here, since the children's own switches are off.
    // The recursive call turns those on too, down to G.
    root->SetActiveRecursively(true);
    EXPECT_EQ(TakeLog(), (Log{"c1 Awake 8", "g Awake 8", "c2 Awake 8", "r1 Awake 8", "r2 Awake 8"}));
    Transform& g = *root->GetTransform()->GetChild(1)->GetChild(0);
    EXPECT_TRUE(GameObjectOf(g).IsActiveInHierarchy());
    EXPECT_TRUE(GameObjectOf(g).IsInActiveList());
}

TEST_F(Activation, ReparentingUnderAnInactiveParentDeactivates)
{
    GameObject& hidden = MakeObject("Hidden");
    hidden.SetActive(false);
    GameObject& mover = MakeObject("Mover");
    AddPass(mover, "m");
    TakeLog();

    // Only the inherited state changes. The mover's own switch stays on, so moving it back to the
    // top level wakes it without a SetActive call.
    ASSERT_TRUE(mover.GetTransform()->SetParent(hidden.GetTransform()));
    EXPECT_EQ(TakeLog(), (Log{"m Deactivate"}));
    EXPECT_TRUE(mover.IsActive());
    EXPECT_FALSE(mover.IsInActiveList());
    ASSERT_TRUE(mover.GetTransform()->SetParent(nullptr));
    EXPECT_EQ(TakeLog(), (Log{"m Awake 8"}));
}
