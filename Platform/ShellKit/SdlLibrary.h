#pragma once
// SDL2, loaded when first used (Runtime/Core/Utilities/SharedLibrary.h), not
// linked: a headless run never loads it, nor the X11, Wayland and sound
// libraries it needs. The kit's window and input and the audio kit's SDL
// output call it through this table.
//
// Threads: LoadSdl may be called from any thread; the table never changes
// once loaded.

#include <SDL.h>

#include <string>

namespace ShellKit
{
// SDL_BlitSurface and SDL_BlitScaled are macros over SDL_UpperBlit and
// SDL_UpperBlitScaled.
#define KELTO_SDL_FUNCTIONS(X)                                                                                        \
    X(SDL_AddEventWatch) X(SDL_CloseAudioDevice) X(SDL_CreateRGBSurfaceWithFormatFrom) X(SDL_CreateWindow)            \
    X(SDL_DelEventWatch) X(SDL_DestroyWindow) X(SDL_FreeSurface) X(SDL_GameControllerClose)                          \
    X(SDL_GameControllerGetAxis) X(SDL_GameControllerGetButton) X(SDL_GameControllerGetJoystick)                      \
    X(SDL_GameControllerOpen) X(SDL_GetAudioDeviceName) X(SDL_GetAudioDeviceSpec) X(SDL_GetDefaultAudioInfo)          \
    X(SDL_GetError) X(SDL_GetNumAudioDevices) X(SDL_GetWindowFromID) X(SDL_GetWindowID) X(SDL_GetWindowSize)          \
    X(SDL_GetWindowSurface) X(SDL_InitSubSystem) X(SDL_JoystickInstanceID) X(SDL_OpenAudioDevice)                     \
    X(SDL_PauseAudioDevice) X(SDL_PollEvent) X(SDL_QuitSubSystem) X(SDL_ResetHint) X(SDL_SetHint)                     \
    X(SDL_SetSurfaceBlendMode) X(SDL_UpdateWindowSurface) X(SDL_UpperBlit) X(SDL_UpperBlitScaled) X(SDL_WasInit)     \
    X(SDL_free)

struct SdlFunctions
{
#define KELTO_SDL_MEMBER(name) decltype(&::name) name;
    KELTO_SDL_FUNCTIONS(KELTO_SDL_MEMBER)
#undef KELTO_SDL_MEMBER
};

// The table, loaded on the first call; null when SDL2 or one of the
// functions cannot be loaded (why in error, when given).
const SdlFunctions* LoadSdl(std::string* error = nullptr);

// The loaded table: only where a LoadSdl before has succeeded (an SDL
// object exists or a subsystem was started).
const SdlFunctions& Sdl();
} // namespace ShellKit
