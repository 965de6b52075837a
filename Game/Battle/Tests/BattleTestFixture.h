#pragma once
// The battle scripts in-process, on the scene behaviours' engine: the test
// builds its objects with the managed API and runs frames on the virtual
// clock. Each test starts at time scale 1 with the hit flash's class-wide
// state at its defaults.

#include "Game/SceneUtilities/Behaviours/Tests/SceneBehavioursTestFixture.h"

namespace BattleTest
{
using namespace Aotrun;
using SceneBehavioursTest::Show;

class BattleTest : public SceneBehavioursTest::SceneBehavioursTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A frame whose physics step runs after the named objects' fixed update.
    void PhysicsFrame(std::initializer_list<Ref<KeltoEngine::GameObject>> stepped);
    // Destroys object as a level load would (at the frame's end) and runs
    // that frame.
    void DestroyNow(const Ref<KeltoEngine::Object>& object);
};
} // namespace BattleTest
