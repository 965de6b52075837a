#pragma once
// BattleBotFrames: the bot program's frame output for the main screen. Of
// every kHashEvery-th presented frame a hash of its pixels goes into a list
// (one "<frame> <hash>" line each, 64-bit FNV-1a over its words, in hex; the
// others are not read back, which would cost more than drawing them), and a
// frame the bot asked for is written as a PNG file of the name it gave.
// Frames are numbered as the player counts them.
// Threads: main thread only (the screen's output).

#include "Platform/ShellKit/FrameOutput.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace BattleBotTest
{
class BattleBotFrames : public ShellKit::FrameOutput
{
public:
    // hashPath: the list's file (empty: none); captureFolder: where asked
    // frames go. The next presented frame is number firstFrame.
    BattleBotFrames(const std::string& hashPath, std::string captureFolder, int64_t firstFrame);
    ~BattleBotFrames() override;
    static constexpr int64_t kHashEvery = 8;

    void PresentFrame(const ShellKit::FrameImage& frame) override;
    bool WantsNextFrame() const override { return m_Frame % kHashEvery == 0 || !m_Capture.empty(); }
    void SkipFrame() override { ++m_Frame; }
    void Flush() override;
    // The next presented frame is written as captureFolder/name.png.
    void Capture(const std::string& name) { m_Capture = name; }

    static uint64_t Hash(const ShellKit::FrameImage& frame);

private:
    std::FILE* m_Hashes = nullptr;
    std::string m_Folder;
    std::string m_Capture;
    int64_t m_Frame;
};
} // namespace BattleBotTest
