/*
 * Frames are shown by copying their pixels to an SDL window's surface. Open first checks for a
 * display, which also loads SDL and starts its video subsystem, so the later methods can use Sdl()
 * directly. The output owns the window and destroys it with itself.
 */
#include "Platform/ShellKit/FrameOutput.h"

#include "Platform/ShellKit/SdlLibrary.h"
#include "Platform/ShellKit/ShellKit_Local.h"

#include <cstdlib>

namespace ShellKit
{
bool StartSdlSubsystem(uint32_t flags, std::string& error)
{
    if (!LoadSdl(&error))
        return false;
    // All the requested flags must be running already: with video started but controllers not, a
    // request for both goes on to the init below.
    if (Sdl().SDL_WasInit(flags) == flags)
        return true;
    // A window's surface would otherwise be backed by a GL context of SDL's
    // own, made current on this thread beside the player's EGL context: on
    // an X server that fails with BadAccess in glXMakeCurrent. Frames arrive
    // as pixels anyway, so the plain software surface serves.
    Sdl().SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (Sdl().SDL_InitSubSystem(flags) != 0)
    {
        error = Sdl().SDL_GetError();
        return false;
    }
    return true;
}

bool IsWindowDisplayAvailable()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as missing. This comes before SDL is touched, so a
    // headless run returns without loading it.
    if ((!x11 || !*x11) && (!wayland || !*wayland))
        return false;
    std::string error;
    return StartSdlSubsystem(SDL_INIT_VIDEO, error);
}

std::unique_ptr<SdlWindowOutput> SdlWindowOutput::Open(const std::string& title, int width, int height, std::string& error)
{
    if (!IsWindowDisplayAvailable())
    {
        error = "no display for a window";
        return nullptr;
    }
    SDL_Window* window = Sdl().SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height, SDL_WINDOW_SHOWN);
    if (!window)
    {
        error = Sdl().SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<SdlWindowOutput> output(new SdlWindowOutput());
    output->m_Window = window;
    output->m_Width = width;
    output->m_Height = height;
    return output;
}

SdlWindowOutput::~SdlWindowOutput()
{
    if (m_Window)
        Sdl().SDL_DestroyWindow(static_cast<SDL_Window*>(m_Window));
}

uint32_t SdlWindowOutput::GetWindowId() const
{
    return Sdl().SDL_GetWindowID(static_cast<SDL_Window*>(m_Window));
}

void SdlWindowOutput::PresentFrame(const FrameImage& frame)
{
    SDL_Window* window = static_cast<SDL_Window*>(m_Window);
    // Fetched for each frame, since SDL replaces the surface when the window's size changes.
    SDL_Surface* target = Sdl().SDL_GetWindowSurface(window);
    if (!target || frame.width <= 0 || frame.height <= 0)
        return;
    // Wraps the frame's pixels without copying them, so frame must outlive source. A row of 640
    // pixels is 2560 bytes.
    SDL_Surface* source = Sdl().SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(frame.rgba.data()), frame.width, frame.height,
                                                             32, frame.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!source)
        return;
    // SDL blends surfaces with alpha by default, which would mix the frame with the previous one.
    Sdl().SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    // A frame of another size is stretched to fill the window, whatever its proportions.
    if (source->w == target->w && source->h == target->h)
        Sdl().SDL_UpperBlit(source, nullptr, target, nullptr);
    else
        Sdl().SDL_UpperBlitScaled(source, nullptr, target, nullptr);
    Sdl().SDL_FreeSurface(source);
    Sdl().SDL_UpdateWindowSurface(window);
}
} // namespace ShellKit
