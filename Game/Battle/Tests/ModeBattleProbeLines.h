#pragma once
// Reading the battle probe's log lines ("ModeBattleProbe: <event> ... in
// frame <n>", ModeBattleProbe.cpp) back out of a test player's output, and
// the key frames the battle frame tests compare.

#include "Platform/ShellKit/Testing/GoldenFrame.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace ModeBattleProbeLines
{
// The frames of every probe line starting with text.
inline std::vector<int> FramesOf(const std::string& output, const std::string& text)
{
    std::vector<int> frames;
    const std::regex line("ModeBattleProbe: " + text + "[^\n]* in frame ([0-9]+)");
    for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it)
        frames.push_back(std::stoi((*it)[1]));
    return frames;
}

// The frame of the first probe line starting with text, or -1.
inline int FrameOf(const std::string& output, const std::string& text)
{
    const std::vector<int> frames = FramesOf(output, text);
    return frames.empty() ? -1 : frames.front();
}

// Each captured frame against its golden, in order.
inline void ExpectFramesMatchGoldens(const std::vector<ShellKit::FrameImage>& frames,
                                     const std::vector<std::string>& goldens)
{
    ASSERT_EQ(frames.size(), goldens.size());
    for (size_t i = 0; i < frames.size(); ++i)
        EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frames[i], goldens[i], 2)) << goldens[i];
}
} // namespace ModeBattleProbeLines
