// kelto-player's process entry.
#include "Classes/PlayerMain.h"

int main(int argc, char** argv) { return KeltoPlayerMain(argc, argv); }
