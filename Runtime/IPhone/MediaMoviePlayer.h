#pragma once
// The player's full-screen movie player, on the media kit: the movie's clip
// plays on the main run loop's clock behind a view of the requested
// background, and its end is reported once. A clip that cannot be loaded or
// played ends at once, logged, so the engine never stays paused behind a
// movie that cannot show. Installed at engine start unless a program set its
// own factory first.
//
// Thread: main thread only.

#include "Runtime/PlatformServices/FullScreenMovie.h"

#include <memory>

// Null for a location the media kit has no scheme for.
std::unique_ptr<MoviePlayer> MakeMediaMoviePlayer(const MovieSource& source);
