// The window path: on an X server of its own (Xvfb), a frame shown in an SDL2
// window holds the same pixels as the PNG written for it.
#include "Platform/ShellKit/FrameOutput.h"
#include "Platform/ShellKit/Testing/ProgramRun.h"
#include "Platform/ShellKit/Testing/VirtualDisplay.h"

#include "PinLibraries.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

using namespace ShellKit;

namespace
{
// Red grows from left to right and green from top to bottom, so a shifted, mirrored or
// channel-swapped picture differs from this one. Both sizes must be at least 2, as the ramps
// divide by the size less one: at width 64, x = 1 gives 255 / 63 = 4 and x = 63 gives 255.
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
            // Blue is 30 in the top left and bottom right quarters and 200 in the other two.
            p[2] = (x < width / 2) != (y < height / 2) ? 200 : 30;
            p[3] = 255;
        }
    return frame;
}

TEST(SdlWindowTest, WindowShowsTheSameFrameAsThePng)
{
    // Without the X server a CI run fails, so the check cannot drop out there unnoticed; elsewhere
    // the test is skipped.
    if (!VirtualDisplay::IsInstalled())
    {
        if (IsCiRun())
            FAIL() << "Xvfb is missing: scripts/install-deps.sh installs it";
        GTEST_SKIP() << "Xvfb is not installed";
    }
    VirtualDisplay display;
    std::string error;
    ASSERT_TRUE(display.Start(error)) << error;
    ScopedDisplayVariable displayVariable(display.Name());
    PinRuntimeLoadedLibraries();
    SDL_QuitSubSystem(SDL_INIT_VIDEO); // start SDL's video anew on this server

    const FrameImage frame = MakePattern(64, 48);
    {
        // The window lives in this inner block so that it is destroyed before SDL's video is shut
        // down below.
        std::unique_ptr<SdlWindowOutput> window = SdlWindowOutput::Open("window path", 64, 48, error);
        ASSERT_NE(window, nullptr) << error;
        window->PresentFrame(frame);

        char folder[] = "/tmp/kelto-window-XXXXXX";
        ASSERT_NE(::mkdtemp(folder), nullptr);
        PngFrameCapture capture(folder, 1);
        capture.PresentFrame(frame);
        // The file is written by a worker, so it can be read back only after the flush.
        capture.Flush();
        FrameImage png;
        ASSERT_TRUE(ReadPngFile(capture.GetLastWrittenPath(), png, error)) << error;
        std::system((std::string("rm -rf '") + folder + "'").c_str());

        FrameImage shown;
        ASSERT_TRUE(display.ReadWindow("window path", shown)) << "no window on " << display.Name();
        ASSERT_EQ(shown.width, 64);
        ASSERT_EQ(shown.height, 48);
        int mismatches = 0;
        // One step per pixel, comparing red, green and blue but not the fourth byte, alpha; the
        // PNG's alpha is checked against the source frame below.
        for (size_t i = 0; i < shown.rgba.size(); i += 4)
            mismatches += std::memcmp(&shown.rgba[i], &png.rgba[i], 3) != 0;
        EXPECT_EQ(mismatches, 0) << "the window shows what the PNG holds";
        EXPECT_EQ(png.rgba, frame.rgba);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
} // namespace
