#pragma once
// Frame tests against committed golden PNG images. With KELTO_UPDATE_GOLDENS=1
// (make goldens) a test writes its frame as the new golden instead of
// comparing, unless the golden holds those very pixels already (review the
// image before committing it).

#include "Platform/ShellKit/FrameOutput.h"

#include <gtest/gtest.h>

#include <string>

namespace ShellKit
{
// True when the run writes goldens rather than compares with them.
bool UpdatingGoldenFrames();

// The largest difference of one channel between two frames; differing counts
// the channels that differ by more than tolerance.
int WorstChannelDifference(const FrameImage& a, const FrameImage& b, int tolerance, int& differing);

// Success when every channel of frame is within tolerance of the golden PNG
// at path (or, while updating, when the frame was written there).
::testing::AssertionResult MatchesGoldenFrame(const FrameImage& frame, const std::string& path, int tolerance);
} // namespace ShellKit
