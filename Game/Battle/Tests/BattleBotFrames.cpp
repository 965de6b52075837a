/*
 * Hashes and saves the frames it is handed; a request set through Capture lasts until the next
 * PresentFrame, which tries one write and drops it.
 */
#include "Game/Battle/Tests/BattleBotFrames.h"

#include <cinttypes>
#include <cstring>
#include <filesystem>

namespace BattleBotTest
{
BattleBotFrames::BattleBotFrames(const std::string& hashPath, std::string captureFolder, int64_t firstFrame)
    : m_Folder(std::move(captureFolder)), m_Frame(firstFrame)
{
    if (!hashPath.empty())
        m_Hashes = std::fopen(hashPath.c_str(), "w");
    // A list that can't be opened is only reported: m_Hashes stays null, and each later use checks
    // for that.
    if (!hashPath.empty() && !m_Hashes)
        std::fprintf(stderr, "BattleBot: cannot write the frame hashes to %s\n", hashPath.c_str());
}

BattleBotFrames::~BattleBotFrames()
{
    if (m_Hashes)
        std::fclose(m_Hashes);
}

uint64_t BattleBotFrames::Hash(const ShellKit::FrameImage& frame)
{
    // FNV-1a over 64-bit words (then the tail's bytes): a frame a
    // millisecond or two.
    uint64_t hash = 14695981039346656037ull;
    const size_t words = frame.rgba.size() / 8;
    for (size_t i = 0; i < words; ++i)
    {
        // Copied out because the pixel bytes need not be aligned for a 64-bit read; the word, and
        // so the hash, follows the machine's byte order.
        uint64_t word;
        std::memcpy(&word, frame.rgba.data() + i * 8, 8);
        hash = (hash ^ word) * 1099511628211ull;
    }
    for (size_t i = words * 8; i < frame.rgba.size(); ++i)
        hash = (hash ^ frame.rgba[i]) * 1099511628211ull;
    return hash;
}

void BattleBotFrames::PresentFrame(const ShellKit::FrameImage& frame)
{
    // Tested again here because a capture also brings in frames between multiples: frame 13 can be
    // written as a PNG but gets no hash line.
    if (m_Hashes && m_Frame % kHashEvery == 0)
        std::fprintf(m_Hashes, "%" PRId64 " %016" PRIx64 "\n", m_Frame, Hash(frame));
    ++m_Frame;
    if (m_Capture.empty())
        return;
    std::error_code ignored;
    std::filesystem::create_directories(m_Folder, ignored);
    std::string error;
    const std::string path = m_Folder + "/" + m_Capture + ".png";
    if (!ShellKit::WritePngFile(path, frame, error))
        std::fprintf(stderr, "BattleBot: cannot write %s: %s\n", path.c_str(), error.c_str());
    // Cleared even after a failed write, or WantsNextFrame would keep asking for every frame.
    m_Capture.clear();
}

void BattleBotFrames::Flush()
{
    if (m_Hashes)
        std::fflush(m_Hashes);
}
} // namespace BattleBotTest
