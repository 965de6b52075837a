#pragma once
// The options of the kelto-player program:
//   kelto-player [--data DIR] [--headless|--window] [--frames N] [--capture DIR]
//                [--capture-every N] [--capture-frames N,...] [--input-script FILE] [--record-input FILE]
//                [--audio-out FILE.wav] [--home DIR] [--seed N] [-- engine args]
// Everything after "--" is the engine's command line (SetupArgv), with the
// program path as its element 0.

#include <cstdint>
#include <string>
#include <vector>

enum class PlayerDisplayMode
{
    Automatic, // a window when a display is available, else headless
    Headless,
    Window,
};

struct PlayerOptions
{
    std::string dataFolder;    // empty: the default data folder
    PlayerDisplayMode display = PlayerDisplayMode::Automatic;
    int64_t frameLimit = -1;   // -1: run until quit; else at least 1
    std::string captureFolder; // where headless frames go as PNG; empty: none
    int captureEvery = 1;      // every N-th frame goes there; 0: only the input script's captures
    // Numbered frames (from 1, ascending) that go there too, whatever
    // captureEvery says: a test's few frames without writing the others.
    std::vector<int64_t> captureFrames;
    std::string inputScript;   // JSON-lines input file; empty: none
    std::string recordInput;   // the window's touches are written here as an input script; empty: none
    std::string audioOutput;   // WAV file that receives the mix; empty: none
    std::string homeFolder;    // replaces the XDG folders; empty: XDG
    int64_t randomSeed = -1;   // the engine's and the scripts' random seed; -1: the calendar time
    // Borrowed from argv: the program path, then the arguments after "--".
    std::vector<const char*> engineArguments;
};

enum class PlayerOptionsResult
{
    Run,
    ShowHelp, // --help or -h before "--"
    Error,    // error holds one line saying why
};

PlayerOptionsResult ParsePlayerOptions(int argc, const char* const* argv, PlayerOptions& options, std::string& error);

// The usage text printed for --help and after a bad option.
const char* GetPlayerUsage();
