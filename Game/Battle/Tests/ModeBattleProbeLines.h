#pragma once
// Reading the battle probe's log lines ("ModeBattleProbe: <event> ... in
// frame <n>", ModeBattleProbe.cpp) back out of a test player's output.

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
} // namespace ModeBattleProbeLines
