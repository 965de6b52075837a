// kelto-databuild's process entry: the data builder with the game's classes,
// so descriptions can give script objects of the game.
#include "Game/GameImage.h"

#include "Tools/DataBuilder/DataBuilderMain.h"

#include "Runtime/Scripting/ScriptingStartup.h"

int main(int argc, char** argv)
{
    SetGameImageRegistration(&Game::RegisterGameImage);
    return KeltoDataBuildMain(argc, argv);
}
