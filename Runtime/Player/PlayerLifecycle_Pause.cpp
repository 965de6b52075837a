/*
 * Keeps the player's pause state and turns changes of pause, focus and cursor position into
 * service calls and scene-wide messages. SetPlayerPause is the path with side effects, while
 * SetPlayerPauseStateQuietly writes the same variable without them. Focus messages pass a gate
 * decided from the content's version at the first SetPlayerFocus call that finds build settings.
 * ResetPlayerRunState puts the pause state, the gate and the graphics flag back for a new run.
 */
#include "Runtime/Player/PlayerLifecycle.h"

#include "Runtime/Managers/InputManager.h"
#include "Runtime/Player/PlayerLifecycle_Local.h"
#include "Runtime/Player/PlayerMessages.h"
#include "Runtime/Managers/PlayerServices.h"
#include "Runtime/Managers/TimeManager.h"

#include "Runtime/Serialization/BuildSettings.h"

#include "Runtime/Objects/MessageIdentifiers.h"

#include "Runtime/Core/Strings/StringUtility.h"

namespace
{
// Content built with this engine version or an older one gets no focus messages.
const char kLastVersionWithoutFocusMessages[] = "2.6.1f3";

int s_PauseState = kPlayerRunning;
bool s_FocusGateDecided = false;
bool s_FocusGateOpen = false;
} // namespace

void SetPlayerPause(int state)
{
    // The range test relies on the running state being the lowest value and the paused state the
    // highest.
    if (state < kPlayerRunning || state > kPlayerPaused)
        return;
    // A full pause is not weakened to the no-suspend one: after kPlayerPaused, a request for
    // kPlayerPausedNoSuspend changes nothing. The opposite step goes through and sends the pause
    // message.
    if (state == s_PauseState || (s_PauseState == kPlayerPaused && state == kPlayerPausedNoSuspend))
        return;
    // Returns before the state is stored, so the same request made once build settings exist is
    // not mistaken for a repeat.
    if (!GetBuildSettingsPtr())
        return;
    const PlayerServices& services = GetPlayerServices();
    CallPlayerService(services.audioSetPause, state != kPlayerRunning);
    if (TimeManager* time = GetTimeManager())
        time->RestartAfterPause();
    // Stored before the broadcast, so a receiver that calls GetPlayerPause sees the new state.
    s_PauseState = state;
    if (state == kPlayerPaused)
    {
        CallPlayerService(services.releaseCursor);
        BroadcastMessage(kOnApplicationPause, MessageData::Bool(true));
    }
    else if (state == kPlayerRunning)
    {
        BroadcastMessage(kOnApplicationPause, MessageData::Bool(false));
    }
}

int GetPlayerPause() { return s_PauseState; }

void SetPlayerFocus(bool focus)
{
    const BuildSettings* buildSettings = GetBuildSettingsPtr();
    if (!buildSettings)
        return;
    // Losing focus would reset the platform's input here; this platform has
    // nothing to reset.
    if (!s_FocusGateDecided)
    {
        // Marked only after build settings were found; an earlier call leaves the question open
        // for the next one.
        s_FocusGateDecided = true;
        const uint32_t contentVersion = static_cast<uint32_t>(buildSettings->GetVersionNumber());
        // The comparison is strict, so content of exactly 2.6.1f3 gets no focus messages.
        s_FocusGateOpen = contentVersion > ParseVersionString(kLastVersionWithoutFocusMessages);
    }
    if (s_FocusGateOpen)
        BroadcastMessage(kOnApplicationFocus, MessageData::Bool(focus));
}

void UpdateCursorInsideWindow()
{
    const PlayerServices& services = GetPlayerServices();
    const InputManager* input = GetInputManager();
    int32_t width = 0;
    int32_t height = 0;
    if (!input || !services.setCursorInsideWindow || !services.getScreenSize)
        return;
    // Without a size nothing is reported, and the service keeps what it was last told.
    if (!services.getScreenSize(&width, &height))
        return;
    const Vector2f& position = input->GetMousePosition();
    // Both edges count as inside: with a width of 800, x = 0 and x = 800 pass and x = 800.5 does
    // not.
    const bool inside = position.x >= 0.0f && position.x <= static_cast<float>(width) && position.y >= 0.0f &&
                        position.y <= static_cast<float>(height);
    services.setCursorInsideWindow(inside);
}

void ResetPlayerRunState()
{
    s_PauseState = kPlayerRunning;
    s_FocusGateDecided = false;
    s_FocusGateOpen = false;
    SetEngineGraphicsInitialized(false);
}

// The shutdown holds pause state 2 for the duration of the quit request
// without the pause's messages.
void SetPlayerPauseStateQuietly(int state) { s_PauseState = state; }
