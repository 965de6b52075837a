// kelto-player-testing: the player with the classes only tests carry (the
// immediate-mode GUI's button probe), for runs of test scenes.
#include "Classes/PlayerMain.h"

#include "Runtime/IMGUI/Testing/IMGUITestingClassList.h"

#include "Runtime/Objects/ClassRegistry.h"

int main(int argc, char** argv)
{
    SetTestingClassList(&RegisterIMGUITestingClasses);
    return KeltoPlayerMain(argc, argv);
}
