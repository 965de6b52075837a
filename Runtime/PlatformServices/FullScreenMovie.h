#pragma once
// Full-screen movies scripts ask for. PlayFullScreenMovie finds the movie (a
// URL, an absolute file, or a file of the bundle's "Data/Raw"), hides the
// on-screen keyboard, pauses the engine (state 2) and shows the platform's
// movie player over the key window's root view. The movie ends when the
// player reports the end or the user leaves full screen, at the first lifted
// touch when the control mode cancels on touch, when the shell stops it
// (StopFullScreenMovie), or at once when no player can be made for it; then
// the engine gets back the pause state it had before (OverlayPause.h).
// Only one movie plays at a time: requests while one plays are ignored.
//
// Thread: main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ShellKit
{
class View;
}

// The platform player's control styles.
enum class MovieControlStyle
{
    kFullscreen,
    kEmbedded,
    kNone,
};

// Script control modes: 0 fullscreen controls, 1 embedded controls, 2 no
// controls and cancelled by a touch, 3 no controls; other numbers as 0.
struct MovieControls
{
    MovieControlStyle style = MovieControlStyle::kFullscreen;
    bool cancelOnTouch = false;
};
MovieControls GetMovieControls(int32_t controlMode);

// Where a script's movie path plays from: a path with "://" is a URL, used
// unchanged; a path starting with '/' is that file; anything else is the file
// bundlePath + "/Data/Raw/" + path.
struct MovieSource
{
    std::string location;
    bool isURL = false;
};
MovieSource GetMovieSource(const std::string& path, const std::string& bundlePath);

// The platform's movie player for one movie.
class MoviePlayer
{
public:
    virtual ~MoviePlayer() = default;
    // Scaling modes are the platform's: 0 none, 1 aspect fit, 2 aspect fill,
    // 3 fill. The color is r, g, b, a in [0, 1].
    virtual void Configure(const float backgroundColor[4], MovieControlStyle style, int32_t scalingMode) = 0;
    // Prepares and starts playback; returns at once.
    virtual void Play() = 0;
    // Pauses and stops; the player reports no end afterwards.
    virtual void Stop() = 0;
    // The view that shows the movie; the movie holder view wraps it.
    virtual std::shared_ptr<ShellKit::View> GetView() = 0;

    // Set by the movie: called by the player when playback finishes or the
    // user leaves full screen.
    std::function<void()> onFinished;
};

// Makes a player for the source; null when the platform cannot play it.
using MoviePlayerFactory = std::unique_ptr<MoviePlayer> (*)(const MovieSource& source);
// The program's player factory (null: no movie can be played).
void SetMoviePlayerFactory(MoviePlayerFactory factory);
MoviePlayerFactory GetMoviePlayerFactory();

// A script's request: path (empty: nothing), background colour bytes r, g,
// b, a, the control mode (above) and the platform scaling mode (numbers
// outside 0..3 as 1, aspect fit).
void PlayFullScreenMovie(const std::string& path, const uint8_t backgroundColor[4], int32_t controlMode,
                         int32_t scalingMode);
bool IsFullScreenMoviePlaying();
// The shell's stop (application resigning active), also declared in the flat
// interface (EngineInterface.h): the playing movie, if any, finishes.
extern "C" void StopFullScreenMovie(void);
// The audio route changed (headphones unplugged): the player plays on.
void NotifyFullScreenMovieAudioRouteChanged();
