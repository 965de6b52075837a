/*
 * Forwards movie requests to a table of shell functions, treating an unset entry as no movie
 * playing and nothing to start.
 */
#include "Runtime/IPhone/FullScreenMovie.h"

namespace
{
FullScreenMovieShell s_MovieShell;
} // namespace

void SetFullScreenMovieShell(const FullScreenMovieShell& shell) { s_MovieShell = shell; }

bool IsFullScreenMoviePlaying() { return s_MovieShell.isPlaying && s_MovieShell.isPlaying(); }

void PlayFullScreenMovie(const FullScreenMovieRequest& request)
{
    if (s_MovieShell.play)
        s_MovieShell.play(request);
}
