// kelto-databuild-testing: the data builder with the classes only tests
// carry (the immediate-mode GUI's button probe), for test scenes.
#include "Tools/DataBuilder/DataBuilderMain.h"

#include "Runtime/IMGUI/Testing/IMGUITestingClassList.h"

#include "Runtime/Objects/ClassRegistry.h"

int main(int argc, char** argv)
{
    SetTestingClassList(&RegisterIMGUITestingClasses);
    return KeltoDataBuildMain(argc, argv);
}
