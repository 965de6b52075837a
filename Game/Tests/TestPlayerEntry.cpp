// kelto-game-test-player: the player with the game's image and the test
// kit's script classes in it, for the game's test scenes.
#include "Game/Tests/TestKitClasses.h"

#include "Classes/PlayerMain.h"

#include "Runtime/Scripting/ScriptingStartup.h"

int main(int argc, char** argv)
{
    SetGameImageRegistration(&Game::Tests::RegisterGameImageWithTestKit);
    return KeltoPlayerMain(argc, argv);
}
