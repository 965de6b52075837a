// The mode switch of a chapter scene: the current game mode's objects stay
// active, the others go, and a mode with no objects of its own falls back
// to the main mode's.
#include "Game/Battle/Tests/BattleTestFixture.h"

#include "Game/Battle/BattleModeSwitch.h"
#include "Game/State/GameState.h"

#include "ScriptingApi/Core/GameObject.h"

#include <string>

namespace BattleTest
{
namespace
{
using Game::BattleModeSwitch;
using Game::GameState;
using KeltoEngine::GameObject;
using KeltoEngine::Vector3;

class BattleModeSwitchTest : public BattleTest
{
protected:
    void TearDown() override
    {
        GameState::Statics().currentMode = 0;
        BattleTest::TearDown();
    }

    // Two objects of mode 0, one of mode 1, a null entry of mode 1 and one
    // object whose mode the shorter mode list leaves out (mode 0).
    static Ref<BattleModeSwitch> NewSwitch(Ref<GameObject> holder)
    {
        Ref<BattleModeSwitch> modes = holder->AddComponent<BattleModeSwitch>();
        modes->modeObjects = Array<GameObject>::New(5);
        modes->modeObjects[0] = NewObject("main a", Vector3(), {});
        modes->modeObjects[1] = NewObject("main b", Vector3(), {});
        modes->modeObjects[2] = NewObject("second", Vector3(), {});
        modes->modeObjects[4] = NewObject("unlisted mode", Vector3(), {});
        modes->objectModes = Array<int32_t>::New({0, 0, 1, 1});
        return modes;
    }

    // Whether main a, main b, second and the unlisted object are active.
    static std::string Active(const Ref<BattleModeSwitch>& modes)
    {
        std::string text;
        for (int i : {0, 1, 2, 4})
            text += modes->modeObjects[i]->get_activeSelf() ? "1" : "0";
        return text;
    }
};

TEST_F(BattleModeSwitchTest, OnlyTheCurrentModesObjectsStayActive)
{
    Ref<BattleModeSwitch> modes = NewSwitch(NewObject("switch", Vector3(), {}));
    const struct
    {
        int mode;
        int shown;
        const char* active; // main a, main b, second, unlisted mode
    } kCases[] = {
        {1, 1, "0010"},
        // Back to the main mode: what the second mode hid comes back.
        {0, 0, "1101"},
        // The third mode has no objects here: the main mode's stay.
        {2, 0, "1101"},
        {1, 1, "0010"},
        {-1, 0, "1101"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(modes->ShowMode(c.mode), c.shown);
        EXPECT_EQ(Active(modes), c.active);
    }
}

TEST_F(BattleModeSwitchTest, WakingTheSwitchShowsTheGameStatesMode)
{
    Ref<GameObject> holder = NewObject("switch", Vector3(), {});
    holder->SetActive(false);
    Ref<BattleModeSwitch> modes = NewSwitch(holder);
    EXPECT_EQ(Active(modes), "1111") << "nothing switches before the switch wakes";
    GameState::Statics().currentMode = 1;
    holder->SetActive(true);
    EXPECT_EQ(Active(modes), "0010");
}
} // namespace
} // namespace BattleTest
