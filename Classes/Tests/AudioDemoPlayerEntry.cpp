// kelto-player-audio-demo: the player with the audio demo's script image,
// for whole-player runs that write their sound (--audio-out).
#include "Classes/PlayerMain.h"

#include "ScriptingApi/Audio/Testing/AudioDemoScript.h"

int main(int argc, char** argv)
{
    RegisterAudioDemoImage();
    return KeltoPlayerMain(argc, argv);
}
