// Text on screen through the real player on llvmpipe: a lit cube, a TextMesh
// above it, a GUIText "Score 123" without a font (the pack's default font and
// its material) and a nine-sliced GUITexture. The frame must
// equal the committed golden image, and the GLES2 and GLES3 devices must agree.
#include "Platform/ShellKit/FrameOutput.h"
#include "Platform/ShellKit/Testing/GoldenFrame.h"
#include "Platform/ShellKit/Testing/ProgramRun.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace
{
namespace fs = std::filesystem;

// Largest difference accepted in one colour channel, both against the golden image and between the
// two devices.
constexpr int kFrameTolerance = 2;

// Builds the game data once per test into a temporary folder and runs the player as a separate
// program, which leaves its frames there as PNG files.
class TextFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test programs running at the same time apart. The removal that
        // follows clears what an earlier process with the same id may have left.
        m_Folder = fs::temp_directory_path() / ("kelto-text-frame-" + std::to_string(getpid()));
        fs::remove_all(m_Folder);
        fs::create_directories(m_Folder);
        const fs::path content(KELTO_CONTENT_FOLDER);
        // The command goes through a shell, so each path is quoted; a space in the content folder
        // would otherwise split it.
        std::string command = ShellKit::ShellQuote(KELTO_DATABUILD_PATH) + " --out " + ShellKit::ShellQuote((m_Folder / "Data").string());
        for (const fs::directory_entry& entry : fs::directory_iterator(content / "Builtin"))
            if (entry.path().extension() == ".json")
                command += " " + ShellKit::ShellQuote(entry.path().string());
        command += " " + ShellKit::ShellQuote((content / "Sample" / "mainData.json").string());
        command += " " + ShellKit::ShellQuote(KELTO_TEXT_SCENE);
        std::string log;
        // A failure here skips the test body, but gtest still calls TearDown, so the folder is
        // removed.
        ASSERT_EQ(ShellKit::RunProgram(command, log), 0) << log;
    }
    void TearDown() override { fs::remove_all(m_Folder); }

    // Returns false with the reason in m_Log when the last frame is absent. The exit status goes
    // into that message but does not decide the result.
    bool Render(const char* name, const std::string& extra, ShellKit::FrameImage& frame)
    {
        const fs::path capture = m_Folder / name;
        const std::string command = ShellKit::ShellQuote(KELTO_PLAYER_PATH) + " --headless --frames 3 --data " +
                                    ShellKit::ShellQuote((m_Folder / "Data").string()) + " --home " +
                                    ShellKit::ShellQuote((m_Folder / "home").string()) + " --capture " + ShellKit::ShellQuote(capture.string()) +
                                    " " + extra;
        std::string output;
        const int status = ShellKit::RunProgram(command, output);
        // Frames count from 0, so a run of three ends with number 2.
        const fs::path last = capture / "frame_000002.png";
        if (!fs::exists(last))
        {
            m_Log = "no frame written (exit " + std::to_string(status) + "):\n" + output;
            return false;
        }
        std::string error;
        EXPECT_TRUE(ShellKit::ReadPngFile(last.string(), frame, error)) << error;
        return true;
    }

    fs::path m_Folder;
    std::string m_Log;
};

TEST_F(TextFrameTest, TextAndScreenGUIMatchTheGoldenFrameOnBothDevices)
{
    ShellKit::FrameImage gles3, gles2;
    for (auto [name, extra, frame] : {std::tuple{"gles3", "", &gles3}, std::tuple{"gles2", "--os-version 6.1", &gles2}})
    {
        // A machine that cannot render skips the test, but on CI the same condition is a failure,
        // so that the check cannot drop out unnoticed.
        if (!Render(name, extra, *frame))
        {
            if (ShellKit::IsCiRun())
                FAIL() << m_Log;
            GTEST_SKIP() << "the player could not render here: " << m_Log;
        }
    }
    const std::string golden = std::string(KELTO_TEXT_GOLDEN_DIR) + "/TextFrame.png";
    // GLES3 is compared with the stored image and GLES2 with GLES3, so one golden file serves both
    // devices.
    ASSERT_TRUE(ShellKit::MatchesGoldenFrame(gles3, golden, kFrameTolerance)) << "GLES3";
    // When golden images are being updated the comparison of the devices is left out.
    if (ShellKit::UpdatingGoldenFrames())
        return;
    // Equal sizes are required before the channels are compared pair by pair.
    ASSERT_EQ(gles2.width, gles3.width);
    ASSERT_EQ(gles2.height, gles3.height);
    int differing = 0;
    EXPECT_LE(ShellKit::WorstChannelDifference(gles2, gles3, kFrameTolerance, differing), kFrameTolerance)
        << differing << " channels (GLES2)";
}
} // namespace
