/*
 * Settles the engine's pause state between overlays and the shell, using two counters and one
 * saved state. Each begin needs an end with the same flag, or the pausing count goes wrong.
 */
#include "Runtime/PlatformServices/OverlayPause.h"

namespace
{
OverlayPauseHooks s_PauseHooks;
int s_OpenOverlays = 0;
int s_PausingOverlays = 0;
int s_StateToRestore = 0;

int CurrentEnginePause() { return s_PauseHooks.getPause ? s_PauseHooks.getPause() : 0; }

void SetEnginePause(int state)
{
    if (s_PauseHooks.setPause)
        s_PauseHooks.setPause(state);
}
} // namespace

void SetOverlayPauseHooks(const OverlayPauseHooks& hooks) { s_PauseHooks = hooks; }

void BeginOverlayPause(bool pausing)
{
    // Only the first overlay saves the state; a later one could read the 2 set by an overlay and
    // restore that.
    if (s_OpenOverlays++ == 0)
        s_StateToRestore = CurrentEnginePause();
    if (pausing)
    {
        ++s_PausingOverlays;
        SetEnginePause(2);
    }
}

void EndOverlayPause(bool pausing)
{
    if (s_OpenOverlays == 0)
        return;
    --s_OpenOverlays;
    if (pausing && s_PausingOverlays > 0)
        --s_PausingOverlays;
    // With the engine at 0, a non-pausing ad saves 0 and a pausing movie sets 2; when the movie
    // ends, 0 returns although the ad is still up.
    if (s_PausingOverlays == 0)
        SetEnginePause(s_StateToRestore);
}

void ApplyShellPause(int state)
{
    if (s_OpenOverlays > 0)
        s_StateToRestore = state;
    if (s_PausingOverlays == 0)
        SetEnginePause(state);
}

int GetOpenOverlayCount() { return s_OpenOverlays; }

void ResetOverlayPause()
{
    s_OpenOverlays = 0;
    s_PausingOverlays = 0;
    s_StateToRestore = 0;
}
