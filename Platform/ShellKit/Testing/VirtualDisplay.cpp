#include "Platform/ShellKit/Testing/VirtualDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace ShellKit
{
namespace
{
constexpr char kXvfb[] = "/usr/bin/Xvfb";

bool Exists(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

int s_XErrors = 0;

// Xlib's default handler ends the process: a window that went away or lies
// partly off the screen must only fail the read.
int CountXError(::Display*, XErrorEvent*)
{
    ++s_XErrors;
    return 0;
}

// The first viewable window below parent (itself included) named title.
::Window FindWindow(::Display* x, ::Window parent, const std::string& title)
{
    char* name = nullptr;
    if (XFetchName(x, parent, &name) && name)
    {
        const bool match = title == name;
        XFree(name);
        XWindowAttributes attributes;
        if (match && XGetWindowAttributes(x, parent, &attributes) && attributes.map_state == IsViewable)
            return parent;
    }
    ::Window root = 0, up = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    ::Window found = 0;
    if (XQueryTree(x, parent, &root, &up, &children, &count))
    {
        for (unsigned i = 0; i < count && !found; ++i)
            found = FindWindow(x, children[i], title);
        if (children)
            XFree(children);
    }
    return found;
}
} // namespace

bool VirtualDisplay::IsInstalled() { return Exists(kXvfb); }

bool VirtualDisplay::Start(std::string& error, int width, int height)
{
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    for (int number = 90 + ::getpid() % 50; number < 250; ++number)
    {
        if (Exists("/tmp/.X" + std::to_string(number) + "-lock") || Exists("/tmp/.X11-unix/X" + std::to_string(number)))
            continue;
        m_Name = ":" + std::to_string(number);
        m_Pid = ::fork();
        if (m_Pid == 0)
        {
            ::execl(kXvfb, kXvfb, m_Name.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Wait for the server's socket, or for the server to give up.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline)
        {
            if (Exists("/tmp/.X11-unix/X" + std::to_string(number)))
                return true;
            int status = 0;
            if (::waitpid(m_Pid, &status, WNOHANG) == m_Pid)
            {
                m_Pid = -1;
                break; // that number was taken after all: try the next
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (m_Pid > 0)
        {
            error = "Xvfb did not come up within 30 s";
            return false;
        }
    }
    m_Name.clear();
    error = "no free display number for Xvfb";
    return false;
}

VirtualDisplay::~VirtualDisplay()
{
    if (m_Pid > 0)
    {
        ::kill(m_Pid, SIGTERM);
        ::waitpid(m_Pid, nullptr, 0);
    }
}

bool VirtualDisplay::ReadWindow(const std::string& title, FrameImage& frame) const
{
    ::Display* x = XOpenDisplay(m_Name.c_str());
    if (!x)
        return false;
    s_XErrors = 0;
    const auto previous = XSetErrorHandler(&CountXError);
    bool read = false;
    const ::Window window = FindWindow(x, DefaultRootWindow(x), title);
    XWindowAttributes attributes;
    if (window && XGetWindowAttributes(x, window, &attributes) && attributes.width > 0 && attributes.height > 0)
    {
        if (XImage* image = XGetImage(x, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                                      AllPlanes, ZPixmap))
        {
            frame.width = attributes.width;
            frame.height = attributes.height;
            frame.rgba.resize(size_t(frame.width) * size_t(frame.height) * 4);
            for (int py = 0; py < frame.height; ++py)
                for (int px = 0; px < frame.width; ++px)
                {
                    const unsigned long pixel = XGetPixel(image, px, py);
                    uint8_t* out = &frame.rgba[(size_t(py) * size_t(frame.width) + size_t(px)) * 4];
                    out[0] = uint8_t((pixel & image->red_mask) >> 16);
                    out[1] = uint8_t((pixel & image->green_mask) >> 8);
                    out[2] = uint8_t(pixel & image->blue_mask);
                    out[3] = 255;
                }
            XDestroyImage(image);
            read = true;
        }
    }
    XSync(x, False);
    XCloseDisplay(x);
    XSetErrorHandler(previous);
    return read && s_XErrors == 0;
}

ScopedDisplayVariable::ScopedDisplayVariable(const std::string& name)
{
    if (const char* old = std::getenv("DISPLAY"))
    {
        m_Saved = old;
        m_HadValue = true;
    }
    ::setenv("DISPLAY", name.c_str(), 1);
}

ScopedDisplayVariable::~ScopedDisplayVariable()
{
    if (m_HadValue)
        ::setenv("DISPLAY", m_Saved.c_str(), 1);
    else
        ::unsetenv("DISPLAY");
}
} // namespace ShellKit
