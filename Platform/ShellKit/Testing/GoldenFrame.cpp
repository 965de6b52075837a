/*
 * Compares a rendered frame with a PNG kept on disk, or rewrites that PNG when an environment
 * variable asks for it. MatchesGoldenFrame picks the path on each call: the update path ends
 * before any tolerance is applied, while the compare path reads the PNG, checks the dimensions and
 * then judges the channels by their worst difference.
 */
#include "Platform/ShellKit/Testing/GoldenFrame.h"

#include <algorithm>
#include <cstdlib>

namespace ShellKit
{
bool UpdatingGoldenFrames()
{
    // Only the exact value 1 switches updating on; unset, empty or "true" leaves the run
    // comparing.
    const char* update = std::getenv("KELTO_UPDATE_GOLDENS");
    return update && std::string(update) == "1";
}

int WorstChannelDifference(const FrameImage& a, const FrameImage& b, int tolerance, int& differing)
{
    int worst = 0;
    differing = 0;
    // The walk ends with the shorter buffer, so surplus bytes go unnoticed here;
    // MatchesGoldenFrame compares width and height first.
    for (size_t i = 0; i < a.rgba.size() && i < b.rgba.size(); ++i)
    {
        const int difference = std::abs(int(a.rgba[i]) - int(b.rgba[i]));
        worst = std::max(worst, difference);
        differing += difference > tolerance;
    }
    return worst;
}

::testing::AssertionResult MatchesGoldenFrame(const FrameImage& frame, const std::string& path, int tolerance)
{
    std::string error;
    FrameImage golden;
    if (UpdatingGoldenFrames())
    {
        // A golden whose pixels are those of the frame stays as it is: a
        // rewrite would change nothing but its bytes.
        std::string unread;
        if (ReadPngFile(path, golden, unread) && golden.width == frame.width && golden.height == frame.height &&
            golden.rgba == frame.rgba)
            return ::testing::AssertionSuccess();
        if (!WritePngFile(path, frame, error, PngCompression::Small))
            return ::testing::AssertionFailure() << path << ": " << error;
        return ::testing::AssertionSuccess();
    }
    if (!ReadPngFile(path, golden, error))
        return ::testing::AssertionFailure()
               << path << ": " << error << " (run with KELTO_UPDATE_GOLDENS=1 to make it, then review it)";
    if (golden.width != frame.width || golden.height != frame.height)
        return ::testing::AssertionFailure() << path << ": the frame is " << frame.width << "x" << frame.height
                                             << ", the golden " << golden.width << "x" << golden.height;
    int differing = 0;
    // With tolerance 2, channels of 10 and 13 differ by 3: the pair is counted and worst becomes
    // 3, which fails.
    const int worst = WorstChannelDifference(frame, golden, tolerance, differing);
    if (worst > tolerance)
        return ::testing::AssertionFailure() << path << ": " << differing << " channels differ by more than "
                                             << tolerance << " (up to " << worst << ")";
    return ::testing::AssertionSuccess();
}
} // namespace ShellKit
