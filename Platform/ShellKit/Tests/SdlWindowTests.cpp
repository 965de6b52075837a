// The window path: on an X server of its own (Xvfb), a frame shown in an SDL2
// window holds the same pixels as the PNG written for it.
#include "Platform/ShellKit/FrameOutput.h"

#include "PinLibraries.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h> // brings Xlib, whose macros (None, Bool...) clash with gtest: keep it after
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace ShellKit;

namespace
{
constexpr char kXvfb[] = "/usr/bin/Xvfb";

bool Exists(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// An Xvfb on a free display number, stopped (by its pid) with the object.
class VirtualDisplay
{
public:
    bool Start(std::string& error)
    {
        for (int number = 90 + ::getpid() % 50; number < 250; ++number)
        {
            if (Exists("/tmp/.X" + std::to_string(number) + "-lock") || Exists("/tmp/.X11-unix/X" + std::to_string(number)))
                continue;
            m_Name = ":" + std::to_string(number);
            m_Pid = ::fork();
            if (m_Pid == 0)
            {
                ::execl(kXvfb, kXvfb, m_Name.c_str(), "-screen", "0", "320x240x24", "-nolisten", "tcp", static_cast<char*>(nullptr));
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
        error = "no free display number for Xvfb";
        return false;
    }

    ~VirtualDisplay()
    {
        if (m_Pid > 0)
        {
            ::kill(m_Pid, SIGTERM);
            ::waitpid(m_Pid, nullptr, 0);
        }
    }

    const std::string& Name() const { return m_Name; }

private:
    std::string m_Name;
    pid_t m_Pid = -1;
};

FrameImage MakePattern(int width, int height)
{
    FrameImage frame;
    frame.width = width;
    frame.height = height;
    frame.rgba.resize(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            uint8_t* p = &frame.rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
            p[0] = uint8_t(x * 255 / (width - 1));
            p[1] = uint8_t(y * 255 / (height - 1));
            p[2] = (x < width / 2) != (y < height / 2) ? 200 : 30;
            p[3] = 255;
        }
    return frame;
}

TEST(SdlWindowTest, WindowShowsTheSameFrameAsThePng)
{
    const char* ci = std::getenv("CI");
    const bool underCi = ci && std::strcmp(ci, "true") == 0;
    if (!Exists(kXvfb))
    {
        if (underCi)
            FAIL() << "Xvfb is missing: scripts/install-deps.sh installs it";
        GTEST_SKIP() << "Xvfb is not installed";
    }
    VirtualDisplay display;
    std::string error;
    ASSERT_TRUE(display.Start(error)) << error;
    const char* oldDisplay = std::getenv("DISPLAY");
    const std::string savedDisplay = oldDisplay ? oldDisplay : "";
    ::setenv("DISPLAY", display.Name().c_str(), 1);
    PinRuntimeLoadedLibraries();
    SDL_QuitSubSystem(SDL_INIT_VIDEO); // start SDL's video anew on this server

    const FrameImage frame = MakePattern(64, 48);
    {
        std::unique_ptr<SdlWindowOutput> window = SdlWindowOutput::Open("window path", 64, 48, error);
        ASSERT_NE(window, nullptr) << error;
        window->PresentFrame(frame);

        char folder[] = "/tmp/kelto-window-XXXXXX";
        ASSERT_NE(::mkdtemp(folder), nullptr);
        PngFrameCapture capture(folder, 1);
        capture.PresentFrame(frame);
        FrameImage png;
        ASSERT_TRUE(ReadPngFile(capture.GetLastWrittenPath(), png, error)) << error;
        std::system((std::string("rm -rf '") + folder + "'").c_str());

        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(SDL_GetWindowFromID(window->GetWindowId()), &info)) << SDL_GetError();
        ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
        Display* x = XOpenDisplay(display.Name().c_str());
        ASSERT_NE(x, nullptr);
        XImage* image = XGetImage(x, info.info.x11.window, 0, 0, 64, 48, AllPlanes, ZPixmap);
        ASSERT_NE(image, nullptr);
        int mismatches = 0;
        for (int py = 0; py < 48; ++py)
            for (int px = 0; px < 64; ++px)
            {
                const unsigned long pixel = XGetPixel(image, px, py);
                const uint8_t* expected = &png.rgba[(size_t(py) * 64 + size_t(px)) * 4];
                const uint8_t shown[3] = {uint8_t((pixel & image->red_mask) >> 16), uint8_t((pixel & image->green_mask) >> 8),
                                          uint8_t(pixel & image->blue_mask)};
                mismatches += std::memcmp(shown, expected, 3) != 0;
            }
        EXPECT_EQ(mismatches, 0) << "the window shows what the PNG holds";
        EXPECT_EQ(png.rgba, frame.rgba);
        XDestroyImage(image);
        XCloseDisplay(x);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (savedDisplay.empty())
        ::unsetenv("DISPLAY");
    else
        ::setenv("DISPLAY", savedDisplay.c_str(), 1);
}
} // namespace
