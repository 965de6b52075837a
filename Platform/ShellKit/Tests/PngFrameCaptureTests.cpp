// Frame capture: a capture that cannot write counts each lost frame in the
// run's tally with the first cause (the folder's own failure, not the
// file's) and logs the failure once; frames handed to the worker are all
// written, in order of presentation and to their own files, whether the run
// ends with a flush or dies of an uncaught exception.
#include "Platform/ShellKit/FrameOutput.h"
#include "Platform/ShellKit/Testing/GoldenFrame.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"

#include "ShellKitTestSupport.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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
        capture.Flush();
        EXPECT_EQ(capture.GetLostFrameCount(), c.lost);
        EXPECT_EQ(tally->lost, c.lost);
        EXPECT_EQ(tally->asked, 3u);
        EXPECT_NE(tally->firstFailure.find(c.cause), std::string::npos) << tally->firstFailure;
        EXPECT_NE(tally->firstFailure.find("frame_000001.png"), std::string::npos) << tally->firstFailure;
        EXPECT_EQ(console.Count("Frame capture to"), 1) << "logged once";
    }
    EXPECT_TRUE(std::filesystem::exists(folder.Path() + "/blocked/frame_000003.png"));
}

// Frames go to the worker faster than it writes them: each file holds its
// own frame (the buffers handed over are reused), skipped frames keep their
// numbers, and Flush leaves every file in place. The frames asked for by
// number are written besides every N-th (or alone with N 0).
TEST(PngFrameCaptureTest, EachWrittenFileHoldsItsOwnFrame)
{
    struct Case
    {
        int everyN;
        std::vector<uint64_t> numbered;
        std::vector<int> written;
    };
    const Case cases[] = {
        {2, {}, {2, 4, 6, 8, 10, 12}},
        {4, {1, 6, 8, 12}, {1, 4, 6, 8, 12}},
        {0, {3, 11}, {3, 11}},
        {0, {20}, {}},
    };
    constexpr int kFrames = 12;
    for (const Case& c : cases)
    {
        SCOPED_TRACE("every " + std::to_string(c.everyN) + ", " + std::to_string(c.numbered.size()) + " by number");
        TemporaryFolder folder;
        PngFrameCapture capture(folder.Path() + "/frames", c.everyN);
        capture.CaptureFrames(c.numbered);
        const auto written = [&](int i) { return std::find(c.written.begin(), c.written.end(), i) != c.written.end(); };
        for (int i = 1; i <= kFrames; ++i)
        {
            EXPECT_EQ(capture.WantsNextFrame(), written(i)) << "frame " << i;
            if (!capture.WantsNextFrame())
            {
                capture.SkipFrame();
                continue;
            }
            FrameImage frame = SmallFrame();
            frame.rgba.assign(16, uint8_t(i * 10));
            capture.PresentFrame(frame);
        }
        capture.Flush();
        EXPECT_EQ(capture.GetLostFrameCount(), 0u);
        EXPECT_EQ(capture.GetFrameCount(), uint64_t(kFrames));
        for (int i = 1; i <= kFrames; ++i)
        {
            char name[32];
            std::snprintf(name, sizeof(name), "/frames/frame_%06d.png", i);
            FrameImage read;
            std::string error;
            if (!written(i))
            {
                EXPECT_FALSE(std::filesystem::exists(folder.Path() + name)) << name;
                continue;
            }
            ASSERT_TRUE(ReadPngFile(folder.Path() + name, read, error)) << name << ": " << error;
            EXPECT_EQ(read.rgba, std::vector<uint8_t>(16, uint8_t(i * 10))) << name;
        }
        if (c.written.empty())
            continue;
        char last[32];
        std::snprintf(last, sizeof(last), "/frames/frame_%06d.png", c.written.back());
        EXPECT_EQ(capture.GetLastWrittenPath(), folder.Path() + last);
        // Only the renamed files remain: no temporary file is left behind.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path() + "/frames"),
                                std::filesystem::directory_iterator()),
                  std::ptrdiff_t(c.written.size()));
    }
}

// A frame whose every pixel depends on its number, large enough that the
// worker is still encoding when the next one is handed over.
FrameImage NumberedFrame(int number)
{
    FrameImage frame;
    frame.width = 640;
    frame.height = 480;
    frame.rgba.resize(size_t(frame.width) * size_t(frame.height) * 4);
    for (size_t i = 0; i < frame.rgba.size(); ++i)
        frame.rgba[i] = uint8_t(i * 131 / 7 + size_t(number) * 37 + i / 2557);
    return frame;
}

// The process dies of an uncaught exception right after handing over its
// last frames: the capture writes them before the abort, so none is lost.
TEST(PngFrameCaptureDeathTest, FramesHandedOverAreWrittenWhenTheProcessTerminates)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The death test's child runs this test again from its start: it takes
    // the parent's folder from the environment instead of making its own.
    constexpr const char* kFolderVariable = "KELTO_TEST_TERMINATED_CAPTURE";
    std::unique_ptr<TemporaryFolder> own;
    std::string frames;
    if (const char* inherited = std::getenv(kFolderVariable))
        frames = inherited;
    else
    {
        own = std::make_unique<TemporaryFolder>();
        frames = own->Path() + "/frames";
        ::setenv(kFolderVariable, frames.c_str(), 1);
    }
    constexpr int kFrames = 4;
    EXPECT_DEATH(
        {
            PngFrameCapture capture(frames, 1);
            for (int i = 1; i <= kFrames; ++i)
                capture.PresentFrame(NumberedFrame(i));
            std::terminate();
        },
        "");
    ::unsetenv(kFolderVariable);
    for (int i = 1; i <= kFrames; ++i)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "/frame_%06d.png", i);
        FrameImage read;
        std::string error;
        ASSERT_TRUE(ReadPngFile(frames + name, read, error)) << name << ": " << error;
        EXPECT_TRUE(read.rgba == NumberedFrame(i).rgba) << name << " holds its own frame";
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(frames), std::filesystem::directory_iterator()), kFrames)
        << "no temporary file is left behind";
}

// A frame that takes long to encode (the third) before ones that take no
// time: the threads finish them out of order, yet the results are taken in
// the order of presentation. The third and fourth are lost (a folder blocks
// each file), and the first failure named is the third's; the file written
// last is the last frame's; every other file holds its own frame.
TEST(PngFrameCaptureTest, ResultsAreTakenInTheOrderOfPresentation)
{
    TemporaryFolder folder;
    const std::string frames = folder.Path() + "/frames";
    for (const char* blocked : {"/frame_000003.png/inside", "/frame_000004.png/inside"})
        std::filesystem::create_directories(frames + blocked);
    const auto tally = std::make_shared<FrameCaptureTally>();
    ConsoleCapture console;
    PngFrameCapture capture(frames, 1, tally);
    const auto frameNumbered = [](int i) {
        if (i == 3)
            return NumberedFrame(i);
        FrameImage tiny = SmallFrame();
        tiny.rgba.assign(16, uint8_t(i));
        return tiny;
    };
    constexpr int kFrames = 10;
    for (int i = 1; i <= kFrames; ++i)
        capture.PresentFrame(frameNumbered(i));
    capture.Flush();
    EXPECT_EQ(capture.GetLostFrameCount(), 2u);
    EXPECT_EQ(tally->asked, uint64_t(kFrames));
    EXPECT_NE(tally->firstFailure.find("frame_000003.png"), std::string::npos) << tally->firstFailure;
    EXPECT_EQ(console.Count("Frame capture to"), 1) << "logged once";
    char last[32];
    std::snprintf(last, sizeof(last), "/frame_%06d.png", kFrames);
    EXPECT_EQ(capture.GetLastWrittenPath(), frames + last);
    for (int i = 1; i <= kFrames; ++i)
    {
        if (i == 3 || i == 4)
            continue;
        char name[32];
        std::snprintf(name, sizeof(name), "/frame_%06d.png", i);
        FrameImage read;
        std::string error;
        ASSERT_TRUE(ReadPngFile(frames + name, read, error)) << name << ": " << error;
        EXPECT_TRUE(read.rgba == frameNumbered(i).rgba) << name << " holds its own frame";
    }
}

// A frame that cannot be encoded (its bytes do not match its size) is lost
// alone, reported once; the frames around it are written and the run goes
// on to flush without waiting for it.
TEST(PngFrameCaptureTest, AFrameThatCannotBeEncodedIsLostAlone)
{
    TemporaryFolder folder;
    const std::string frames = folder.Path() + "/frames";
    const auto tally = std::make_shared<FrameCaptureTally>();
    ConsoleCapture console;
    PngFrameCapture capture(frames, 1, tally);
    FrameImage broken = SmallFrame();
    broken.rgba.resize(12);
    capture.CaptureNextFrameAs("named");
    capture.PresentFrame(SmallFrame());
    capture.CaptureNextFrameAs("named broken");
    capture.PresentFrame(broken);
    capture.PresentFrame(SmallFrame());
    capture.Flush();
    EXPECT_EQ(capture.GetLostFrameCount(), 2u) << "both files of the broken frame";
    EXPECT_EQ(tally->asked, 5u);
    EXPECT_NE(tally->firstFailure.find("bad frame size"), std::string::npos) << tally->firstFailure;
    EXPECT_EQ(console.Count("Frame capture to"), 1);
    for (const char* name : {"/frame_000001.png", "/named.png", "/frame_000003.png"})
        EXPECT_TRUE(std::filesystem::exists(frames + name)) << name;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(frames), std::filesystem::directory_iterator()), 3);
}

// Names asked for before one frame all get that frame, beside its numbered
// file; the frame after it is numbered only.
TEST(PngFrameCaptureTest, NamedCapturesTakeTheNextFrameBesideTheNumberedOne)
{
    TemporaryFolder folder;
    const std::string frames = folder.Path() + "/frames";
    PngFrameCapture capture(frames, 1);
    EXPECT_TRUE(capture.CaptureNextFrameAs("title"));
    EXPECT_TRUE(capture.CaptureNextFrameAs("title again"));
    for (int i = 1; i <= 2; ++i)
    {
        FrameImage frame = SmallFrame();
        frame.rgba.assign(16, uint8_t(i * 10));
        capture.PresentFrame(frame);
    }
    capture.Flush();
    EXPECT_EQ(capture.GetLostFrameCount(), 0u);
    for (const auto& [name, value] : {std::pair<const char*, int>{"title.png", 10},
                                      {"title again.png", 10},
                                      {"frame_000001.png", 10},
                                      {"frame_000002.png", 20}})
    {
        FrameImage read;
        std::string error;
        ASSERT_TRUE(ReadPngFile(frames + "/" + name, read, error)) << name << ": " << error;
        EXPECT_EQ(read.rgba, std::vector<uint8_t>(16, uint8_t(value))) << name;
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(frames), std::filesystem::directory_iterator()), 4);
}

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// make goldens: a golden already holding the frame's pixels keeps its bytes
// (no churn in the history); a changed frame, or a golden of another size,
// is written, smaller than a run's capture would be; then it compares.
TEST(GoldenFrameTest, UpdatingRewritesOnlyGoldensWhosePixelsChanged)
{
    TemporaryFolder folder;
    const std::string golden = folder.Path() + "/Golden.png";
    FrameImage frame;
    frame.width = 64;
    frame.height = 32;
    frame.rgba.resize(size_t(64 * 32 * 4));
    for (size_t i = 0; i < frame.rgba.size(); ++i)
        frame.rgba[i] = uint8_t((i * 7) ^ (i >> 5));
    std::string error;
    ASSERT_TRUE(WritePngFile(golden, frame, error)) << error;
    const std::string fast = FileBytes(golden);

    ::setenv("KELTO_UPDATE_GOLDENS", "1", 1);
    EXPECT_TRUE(MatchesGoldenFrame(frame, golden, 0));
    EXPECT_EQ(FileBytes(golden), fast) << "the same pixels: left as they were";
    FrameImage changed = frame;
    changed.rgba[5] ^= 1;
    EXPECT_TRUE(MatchesGoldenFrame(changed, golden, 0));
    EXPECT_LT(FileBytes(golden).size(), fast.size()) << "a golden is written small";
    FrameImage wider = changed;
    wider.width = 32;
    wider.height = 64;
    EXPECT_TRUE(MatchesGoldenFrame(wider, golden, 0));
    ::unsetenv("KELTO_UPDATE_GOLDENS");

    FrameImage read;
    ASSERT_TRUE(ReadPngFile(golden, read, error)) << error;
    EXPECT_EQ(read.width, 32);
    EXPECT_EQ(read.rgba, wider.rgba);
    EXPECT_TRUE(MatchesGoldenFrame(wider, golden, 0));
    EXPECT_FALSE(MatchesGoldenFrame(frame, golden, 0)) << "compares again once not updating";
}
} // namespace
