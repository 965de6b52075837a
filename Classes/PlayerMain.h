#pragma once
// The player's run from its command line to its exit status (Main.cpp): the
// process entry of kelto-player (Game/Programs/PlayerEntry.cpp) and of the test player,
// which first sets its own class list (SetTestingClassList).

int KeltoPlayerMain(int argc, char** argv);
