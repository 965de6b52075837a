// kelto-game-test-databuild: the data builder with the game's image and the
// test kit's script classes, for the game's test scenes.
#include "Game/Tests/TestKitClasses.h"

#include "Tools/DataBuilder/DataBuilderMain.h"

#include "Runtime/Scripting/ScriptingStartup.h"

int main(int argc, char** argv)
{
    SetGameImageRegistration(&Game::Tests::RegisterGameImageWithTestKit);
    return KeltoDataBuildMain(argc, argv);
}
