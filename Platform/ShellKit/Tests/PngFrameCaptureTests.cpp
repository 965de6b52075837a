// Frame capture that cannot write: each lost frame is counted in the run's
// tally with the first cause (the folder's own failure, not the file's), and
// the failure is logged once.
#include "Platform/ShellKit/FrameOutput.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"

#include "ShellKitTestSupport.h"

#include <filesystem>
#include <fstream>

using namespace ShellKit;

namespace
{
FrameImage SmallFrame()
{
    FrameImage frame;
    frame.width = 2;
    frame.height = 2;
    frame.rgba.assign(16, 200);
    return frame;
}

TEST(PngFrameCaptureTest, LostFramesAreCountedWithTheirFirstCause)
{
    TemporaryFolder folder;
    const struct
    {
        const char* name;
        uint64_t lost;          // of three frames
        const char* cause;
    } kCases[] = {
        // A regular file where the folder should be: nothing can be written.
        {"file/frames", 3, "cannot make the folder"},
        // A folder where the first frame's file should be: only it is lost.
        {"blocked", 1, "cannot rename onto"},
    };
    std::ofstream(folder.Path() + "/file") << "x";
    std::filesystem::create_directories(folder.Path() + "/blocked/frame_000001.png/inside");
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        const auto tally = std::make_shared<FrameCaptureTally>();
        ConsoleCapture console;
        PngFrameCapture capture(folder.Path() + "/" + c.name, 1, tally);
        for (int i = 0; i < 3; ++i)
            capture.PresentFrame(SmallFrame());
        EXPECT_EQ(capture.GetLostFrameCount(), c.lost);
        EXPECT_EQ(tally->lost, c.lost);
        EXPECT_EQ(tally->asked, 3u);
        EXPECT_NE(tally->firstFailure.find(c.cause), std::string::npos) << tally->firstFailure;
        EXPECT_NE(tally->firstFailure.find("frame_000001.png"), std::string::npos) << tally->firstFailure;
        EXPECT_EQ(console.Count("Frame capture to"), 1) << "logged once";
    }
    EXPECT_TRUE(std::filesystem::exists(folder.Path() + "/blocked/frame_000003.png"));
}
} // namespace
