// kelto-player's process entry: the player with the game's image in its
// start-up list.
#include "Game/GameImage.h"

#include "Classes/PlayerMain.h"

#include "Runtime/Scripting/ScriptingStartup.h"

int main(int argc, char** argv)
{
    SetGameImageRegistration(&Game::RegisterGameImage);
    return KeltoPlayerMain(argc, argv);
}
