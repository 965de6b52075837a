#pragma once
// Full-screen movies as the engine asks for them: the application shell's
// movie player fills the table when it exists. Without it no movie plays.
//
// Thread: main thread only.

#include <cstdint>
#include <string>

struct FullScreenMovieRequest
{
    std::string location;      // a URL ("://") or an absolute file path
    float backgroundColor[4];  // each channel in [0, 1]
    int32_t controlMode = 0;   // the scripts' values; the shell maps them
    int32_t scalingMode = 0;
    bool cancelOnTouch = false;
};

struct FullScreenMovieShell
{
    bool (*isPlaying)() = nullptr;
    // Starts playback and returns at once.
    void (*play)(const FullScreenMovieRequest& request) = nullptr;
};

void SetFullScreenMovieShell(const FullScreenMovieShell& shell);
bool IsFullScreenMoviePlaying();
void PlayFullScreenMovie(const FullScreenMovieRequest& request);
