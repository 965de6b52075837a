// kelto-databuild's process entry.
#include "Tools/DataBuilder/DataBuilderMain.h"

int main(int argc, char** argv) { return KeltoDataBuildMain(argc, argv); }
