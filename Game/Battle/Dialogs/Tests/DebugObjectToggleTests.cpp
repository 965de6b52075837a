// The debug object toggle applies the main debug toggle once, on waking.
#include "Game/Battle/Dialogs/DebugObjectToggle.h"

#include "Game/State/GameState.h"
#include "Game/State/Tests/StateSceneTestFixture.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"

#include <gtest/gtest.h>

using namespace Aotrun;
using Game::DebugObjectToggle;
using Game::GameState;
using KeltoEngine::GameObject;
using StateSceneTest::StateSceneTest;

// Runs the same scene with the debug toggle off and on, then checks that an empty list wakes
// without trouble.
TEST_F(StateSceneTest, TheDebugObjectToggleShowsItsObjectsOnlyWithTheDebugToggleOn)
{
    const bool before = GameState::Statics().debugToggleA;
    for (bool debug : {false, true})
    {
        SCOPED_TRACE(debug);
        GameState::Statics().debugToggleA = debug;
        Ref<GameObject> shown = New<GameObject>("Debug Info"_s);
        Ref<GameObject> child = New<GameObject>("Debug Child"_s);
        child->get_transform()->set_parent(shown->get_transform());
        // The child starts in the opposite state, so it can pass only if the toggle sets it too
        // and not just its parent.
        child->SetActive(!debug);
        Ref<GameObject> destroyed = New<GameObject>("Gone"_s);
        destroyed->SetActive(!debug);
        // The managed reference is still held after this, so the list below gets an entry whose
        // object is gone.
        KeltoEngine::Object::DestroyImmediate(destroyed);

        Ref<GameObject> holder = New<GameObject>("Toggle"_s);
        holder->SetActive(false); // so the list is in place before it wakes
        Ref<DebugObjectToggle> toggle = holder->AddComponent<DebugObjectToggle>();
        toggle->debugObjects = Array<GameObject>::New(3);
        // The null and the destroyed entry come before the live one: a toggle that stopped at
        // either would not reach the object that is checked.
        toggle->debugObjects[0] = nullptr;
        toggle->debugObjects[1] = destroyed;
        toggle->debugObjects[2] = shown;
        holder->SetActive(true);
        EXPECT_EQ(shown->get_activeSelf(), debug);
        EXPECT_EQ(child->get_activeSelf(), debug) << "with its descendants";

        // A later change waits for the next toggle to wake.
        GameState::Statics().debugToggleA = !debug;
        // Gives the holder a frame with the static reversed; the objects must keep the state set
        // on waking.
        Frame(kFrame, {holder});
        EXPECT_EQ(shown->get_activeSelf(), debug);
    }
    // An empty list does nothing.
    Ref<GameObject> holder = New<GameObject>("Empty Toggle"_s);
    holder->SetActive(false);
    holder->AddComponent<DebugObjectToggle>()->debugObjects = Array<GameObject>::New(0);
    holder->SetActive(true);
    // The static outlives the test, so the value found at the start goes back.
    GameState::Statics().debugToggleA = before;
}
