#include "Runtime/Objects/BehaviourManager.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Tests/BehaviourTestFixture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using Kelto::GameObject;
using Log = std::vector<std::string>;

using Behaviours = BehaviourTest;

TEST_F(Behaviours, PassesRunLowerQueueIndicesFirstThenRegistrationOrder)
{
    GameObject& gameObject = MakeObject("Host");
    AddPass(gameObject, "script5", 5);
    AddPass(gameObject, "a", 0);
    AddPass(gameObject, "builtin", -1);
    AddPass(gameObject, "b", 0);
    TakeLog();

    RunUpdate();
    EXPECT_EQ(TakeLog(), (Log{"builtin Update", "a Update", "b Update", "script5 Update"}));
    // The order holds across passes, and each manager calls its own operation.
    RunUpdate();
    GetFixedBehaviourManager()->Update();
    GetLateBehaviourManager()->Update();
    GetUpdateManager()->Update();
    EXPECT_EQ(TakeLog(), (Log{"builtin Update", "a Update", "b Update", "script5 Update", "builtin FixedUpdate",
                              "a FixedUpdate", "b FixedUpdate", "script5 FixedUpdate", "builtin LateUpdate",
                              "a LateUpdate", "b LateUpdate", "script5 LateUpdate"}));
}

TEST_F(Behaviours, RegistrationChangesDuringAPassTakeEffectAsThePassRules)
{
    GameObject& gameObject = MakeObject("Host");
    PassBehaviour& a = AddPass(gameObject, "a");
    PassBehaviour& b = AddPass(gameObject, "b");
    PassBehaviour& c = AddPass(gameObject, "c");
    PassBehaviour& d = AddPass(gameObject, "d");
    AddPass(gameObject, "late", 7);
    PassBehaviour& fresh = MakeLoose<PassBehaviour>();
    fresh.label = "fresh";
    fresh.SetEnabled(false);
    TakeLog();

    // a: registers a new behaviour (same index) and one at a later index;
    // disables c (later in the list); disables and re-enables d before its
    // turn; b disables itself (already being called).
    PassBehaviour* lateComer = nullptr;
    a.onUpdate = [&] {
        gameObject.AddComponentInternal(fresh);
        fresh.SetEnabled(true);
        lateComer = &AddPass(gameObject, "lateComer", 9);
        c.SetEnabled(false);
        d.SetEnabled(false);
        d.SetEnabled(true);
    };
    b.onUpdate = [&] { b.SetEnabled(false); };
    RunUpdate();
    EXPECT_EQ(TakeLog(), (Log{"a Update", "fresh Awake 8", "lateComer Awake 8", "b Update", "late Update"}));

    a.onUpdate = nullptr;
    RunUpdate();
    EXPECT_EQ(TakeLog(), (Log{"a Update", "fresh Update", "d Update", "late Update", "lateComer Update"}));
    EXPECT_FALSE(b.IsInManagers());
    EXPECT_FALSE(c.IsInManagers());
    EXPECT_TRUE(lateComer && lateComer->IsInManagers());
}

TEST_F(Behaviours, EnablingFollowsTheSwitchAndTheGameObjectsActivity)
{
    GameObject& gameObject = MakeObject("Host");
    PassBehaviour& behaviour = AddPass(gameObject, "b");
    EXPECT_TRUE(behaviour.IsInManagers());
    TakeLog();

    // Enabling an enabled behaviour does nothing.
    behaviour.SetEnabled(true);
    RunUpdate();
    EXPECT_EQ(TakeLog(), (Log{"b Update"}));

    // On an inactive game object the switch is stored, nothing registers.
    gameObject.SetActive(false);
    behaviour.SetEnabled(false);
    behaviour.SetEnabled(true);
    EXPECT_TRUE(behaviour.GetEnabled());
    EXPECT_FALSE(behaviour.IsInManagers());
    RunUpdate();
    EXPECT_EQ(TakeLog(), (Log{"b Deactivate"}));

    // Activation wakes it (mode 8) and it registers.
    gameObject.SetActive(true);
    EXPECT_TRUE(behaviour.IsInManagers());
    RunUpdate();
    EXPECT_EQ(TakeLog(), (Log{"b Awake 8", "b Update"}));

    // Detached behaviours never register.
    PassBehaviour& loose = MakeLoose<PassBehaviour>();
    loose.SetEnabled(false);
    loose.SetEnabled(true);
    EXPECT_FALSE(loose.IsInManagers());
}

TEST_F(Behaviours, DestroyingBehavioursDuringAPassIsSafe)
{
    GameObject& gameObject = MakeObject("Host");
    PassBehaviour& a = AddPass(gameObject, "a");
    PassBehaviour& b = AddPass(gameObject, "b");
    AddPass(gameObject, "c");
    PassBehaviour& d = AddPass(gameObject, "d");
    TakeLog();

    // a destroys d before its turn; b destroys itself while being called.
    a.onUpdate = [&] { Kelto::DestroyObjectChecked(&d, false); };
    b.onUpdate = [&] { Kelto::DestroyObjectChecked(&b, false); };
    RunUpdate();
    EXPECT_EQ(TakeLog(), (Log{"a Update", "d Deactivate", "b Update", "b Deactivate", "c Update"}));
    a.onUpdate = nullptr;
    RunUpdate();
    EXPECT_EQ(TakeLog(), (Log{"a Update", "c Update"}));
    // A behaviour destroyed without deactivation leaves its lists too.
    gameObject.RemoveComponentAtIndex(gameObject.GetComponentIndex(&a));
    DestroySingleObject(&a);
    RunUpdate();
    EXPECT_EQ(TakeLog(), (Log{"c Update"}));
}

TEST_F(Behaviours, ACallLeavingThePassDropsTheBehavioursNotYetVisited)
{
    GameObject& gameObject = MakeObject("Host");
    AddPass(gameObject, "a");
    PassBehaviour& b = AddPass(gameObject, "b");
    PassBehaviour& c = AddPass(gameObject, "c");
    AddPass(gameObject, "later", 3);
    TakeLog();

    b.onUpdate = [] { throw std::runtime_error("script failure"); };
    EXPECT_THROW(RunUpdate(), std::runtime_error);
    EXPECT_EQ(TakeLog(), (Log{"a Update", "b Update"}));
    // c was dropped; the later index was never reached and stays.
    b.onUpdate = nullptr;
    RunUpdate();
    EXPECT_EQ(TakeLog(), (Log{"a Update", "b Update", "later Update"}));
    // Still flagged as registered: it has to register again.
    EXPECT_TRUE(c.IsInManagers());
    c.SetEnabled(false);
    c.SetEnabled(true);
    RunUpdate();
    EXPECT_EQ(TakeLog(), (Log{"a Update", "b Update", "c Update", "later Update"}));
}

TEST_F(Behaviours, DeletingTheManagersLeavesBehavioursRegisteredButUnlinked)
{
    GameObject& gameObject = MakeObject("Host");
    PassBehaviour& behaviour = AddPass(gameObject, "b");
    DestroyBehaviourManagers();
    EXPECT_EQ(GetBehaviourManager(), nullptr);
    EXPECT_TRUE(behaviour.IsInManagers());
    // Unregistering and destroying afterwards touch no freed list.
    behaviour.SetEnabled(false);
    EXPECT_FALSE(behaviour.IsInManagers());
    behaviour.SetEnabled(true);
    Kelto::DestroyObjectChecked(&gameObject, false);
    CreateBehaviourManagers();
}
