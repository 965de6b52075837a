// The one set-up of the game's in-process tests: every class list of the
// data builder, the scripting runtime with the engine's and the game's
// images (the kit's classes among the game's), and a scripting manager that
// opened both.
#include "Game/Tests/TestKitClasses.h"

#include "Tools/DataBuilder/DataBuilderStartup.h"

#include "Runtime/Scripting/ScriptingStartup.h"

#include <gtest/gtest.h>

namespace
{
class GameTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        SetGameImageRegistration(&Game::Tests::RegisterGameImageWithTestKit);
        StartDataBuilderEngine();
    }
    void TearDown() override { StopDataBuilderEngine(); }
};

::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new GameTestEnvironment);
} // namespace
