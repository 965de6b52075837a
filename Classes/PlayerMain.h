#pragma once
// The player's run from its command line to its exit status (Main.cpp): the
// process entry of kelto-player (Game/Programs/PlayerEntry.cpp) and of the test player,
// which first sets its own class list (SetTestingClassList).

int KeltoPlayerMain(int argc, char** argv);

// Test programs that are the player with a driver inside (a bot that reads
// the scene and touches the screen): called after every frame step with the
// number of frames run so far, on the main thread, between frames as the
// shell's own input arrives. Set before KeltoPlayerMain; null: none.
using PlayerFrameHook = void (*)(long long frames);
void SetPlayerFrameHook(PlayerFrameHook hook);
