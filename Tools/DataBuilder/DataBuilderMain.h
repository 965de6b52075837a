#pragma once
// The data builder's run from its command line to its exit status
// (DataBuilderMain.cpp): the process entry of kelto-databuild
// (Game/Programs/DataBuildEntry.cpp, with the game's image) and of the test data builder, which first sets its
// own class list (SetTestingClassList).

int KeltoDataBuildMain(int argc, char** argv);
