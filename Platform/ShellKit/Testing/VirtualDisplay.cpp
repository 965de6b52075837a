#include "Platform/ShellKit/Testing/VirtualDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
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

// The window's title: WM_NAME when it is Latin-1 text, else the UTF-8
// _NET_WM_NAME (SDL sets both, but WM_NAME's encoding follows the locale).
std::string WindowTitle(::Display* x, ::Window window)
{
    std::string title;
    char* name = nullptr;
    if (XFetchName(x, window, &name) && name)
    {
        title = name;
        XFree(name);
        return title;
    }
    const Atom netName = XInternAtom(x, "_NET_WM_NAME", True);
    const Atom utf8 = XInternAtom(x, "UTF8_STRING", True);
    if (netName == None || utf8 == None)
        return title;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(x, window, netName, 0, 256, False, utf8, &type, &format, &count, &after, &data) == Success &&
        data)
    {
        if (type == utf8 && format == 8)
            title.assign(reinterpret_cast<const char*>(data), count);
        XFree(data);
    }
    return title;
}

// The first viewable window below parent (itself included) titled title;
// seen lists what the walk met ("title:map state"), for a failure message.
::Window FindWindow(::Display* x, ::Window parent, const std::string& title, std::string& seen)
{
    const std::string name = WindowTitle(x, parent);
    XWindowAttributes attributes;
    const bool known = XGetWindowAttributes(x, parent, &attributes);
    if (!name.empty() && seen.size() < 400)
        seen += (seen.empty() ? "" : ", ") + name + ":" +
                (!known ? "gone" : attributes.map_state == IsViewable ? "viewable" : attributes.map_state == IsUnviewable ? "unviewable" : "unmapped");
    if (name == title && known && attributes.map_state == IsViewable)
        return parent;
    ::Window root = 0, up = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    ::Window found = 0;
    if (XQueryTree(x, parent, &root, &up, &children, &count))
    {
        for (unsigned i = 0; i < count && !found; ++i)
            found = FindWindow(x, children[i], title, seen);
        if (children)
            XFree(children);
    }
    return found;
}
} // namespace

bool VirtualDisplay::IsInstalled() { return Exists(kXvfb); }

bool VirtualDisplay::Start(std::string& error, int width, int height)
{
    // The server picks a free display number itself and writes it to a pipe:
    // test programs run side by side, and choosing a number by looking for
    // lock files let two of them take the same one (the second server fails
    // while its test finds the first one's socket and uses that display).
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0)
    {
        error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    m_Pid = ::fork();
    if (m_Pid == 0)
    {
        const int fd = ::dup(pipe[1]); // without close-on-exec
        const std::string fdText = std::to_string(fd);
        ::execl(kXvfb, kXvfb, "-displayfd", fdText.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipe[1]);
    if (m_Pid < 0)
    {
        ::close(pipe[0]);
        error = std::string("fork: ") + std::strerror(errno);
        return false;
    }
    // The number arrives as "N\n" once the server accepts connections.
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (number.find('\n') == std::string::npos)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd wait{pipe[0], POLLIN, 0};
        if (::poll(&wait, 1, int(left.count())) <= 0)
            continue;
        char buffer[16];
        const ssize_t got = ::read(pipe[0], buffer, sizeof buffer);
        if (got <= 0)
            break; // the server ended without a display
        number.append(buffer, size_t(got));
    }
    ::close(pipe[0]);
    const size_t digits = number.find('\n');
    if (digits == std::string::npos || digits == 0)
    {
        ::kill(m_Pid, SIGTERM);
        ::waitpid(m_Pid, nullptr, 0);
        m_Pid = -1;
        error = "Xvfb did not come up within 30 s";
        return false;
    }
    m_Name = ":" + number.substr(0, digits);
    return true;
}

VirtualDisplay::~VirtualDisplay()
{
    if (m_Pid > 0)
    {
        ::kill(m_Pid, SIGTERM);
        ::waitpid(m_Pid, nullptr, 0);
    }
}

bool VirtualDisplay::ReadWindow(const std::string& title, FrameImage& frame, std::string* why) const
{
    std::string reason;
    ::Display* x = XOpenDisplay(m_Name.c_str());
    if (!x)
    {
        if (why)
            *why = "cannot open display " + m_Name;
        return false;
    }
    s_XErrors = 0;
    const auto previous = XSetErrorHandler(&CountXError);
    bool read = false;
    std::string seen;
    const ::Window window = FindWindow(x, DefaultRootWindow(x), title, seen);
    // Errors of the walk come from other windows that went away meanwhile
    // (each call above is a round trip, so they are in): only the read of
    // this window counts.
    s_XErrors = 0;
    XWindowAttributes attributes;
    if (!window)
        reason = "no viewable window named \"" + title + "\" (titled windows: " + (seen.empty() ? "none" : seen) + ")";
    else if (!XGetWindowAttributes(x, window, &attributes) || attributes.width <= 0 || attributes.height <= 0)
        reason = "no attributes or an empty size for the window";
    else if (XImage* image = XGetImage(x, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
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
    else
        reason = "XGetImage of the " + std::to_string(attributes.width) + "x" + std::to_string(attributes.height) +
                 " window at " + std::to_string(attributes.x) + ", " + std::to_string(attributes.y) + " failed";
    XSync(x, False);
    XCloseDisplay(x);
    XSetErrorHandler(previous);
    if (read && s_XErrors != 0)
        reason = std::to_string(s_XErrors) + " X error(s) while reading the window";
    if (why)
        *why = reason;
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
