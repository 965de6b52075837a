// Legacy particles on screen through the real player on llvmpipe: camera
// facing billboards and horizontal quads with a 2 x 2 texture sheet, and
// particles stretched along their velocity. The frame must equal the
// committed golden image, and the GLES2 and GLES3 devices must agree.
#include "Platform/ShellKit/FrameOutput.h"
#include "Platform/ShellKit/Testing/GoldenFrame.h"
#include "Platform/ShellKit/Testing/ProgramRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

// Used for both comparisons below: the GLES3 frame against the golden image, and the GLES2 frame
// against the GLES3 one.
constexpr int kFrameTolerance = 2;

TEST(LegacyParticleFrameTest, BillboardsStretchedAndHorizontalParticlesMatchTheGoldenFrameOnBothDevices)
{
    // The process id in the name keeps test programs running at the same time out of each other's
    // folder; what an earlier process with the same id left behind is removed before the build.
    const fs::path folder = fs::temp_directory_path() / ("kelto-particle-frame-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path content(KELTO_CONTENT_FOLDER);
    std::vector<std::string> descriptions;
    for (const fs::directory_entry& entry : fs::directory_iterator(content / "Builtin"))
        if (entry.path().extension() == ".json")
            descriptions.push_back(entry.path().string());
    descriptions.push_back((content / "Sample" / "mainData.json").string());
    descriptions.push_back(KELTO_PARTICLE_SCENE);
    std::string log;
    ASSERT_TRUE(ShellKit::BuildDataFolder(KELTO_DATABUILD_PATH, (folder / "Data").string(), descriptions, log)) << log;

    ShellKit::FrameImage gles3, gles2;
    // Each tuple holds the output subfolder, the extra player arguments and the image to fill.
    // Both runs share one data folder, so a difference between the frames cannot come from the
    // content.
    for (auto [name, extra, frame] : {std::tuple{"gles3", "", &gles3}, std::tuple{"gles2", "--os-version 6.1", &gles2}})
    {
        const std::string last = ShellKit::RenderLastFrame(KELTO_PLAYER_PATH, (folder / "Data").string(),
                                                           (folder / "home").string(), (folder / name).string(), 3,
                                                           extra, log);
        // An empty path means that no frame was rendered, which fails on CI but only skips
        // elsewhere. The folder goes first because FAIL and GTEST_SKIP both return from the test.
        if (last.empty())
        {
            fs::remove_all(folder);
            if (ShellKit::IsCiRun())
                FAIL() << log;
            GTEST_SKIP() << "the player could not render here: " << log;
        }
        std::string error;
        EXPECT_TRUE(ShellKit::ReadPngFile(last, *frame, error)) << error;
    }
    // Both images are in memory by now, so the folder can go before the assertions, which may
    // leave the test early.
    fs::remove_all(folder);
    const std::string golden = std::string(KELTO_PARTICLE_GOLDEN_DIR) + "/ParticleFrame.png";
    ASSERT_TRUE(ShellKit::MatchesGoldenFrame(gles3, golden, kFrameTolerance)) << "GLES3";
    // A run that updates the golden image ends here, without the comparison between the devices.
    if (ShellKit::UpdatingGoldenFrames())
        return;
    ASSERT_EQ(gles2.width, gles3.width);
    ASSERT_EQ(gles2.height, gles3.height);
    // Filled by the call below. The message is streamed after the comparison has run, so it prints
    // the final count.
    int differing = 0;
    EXPECT_LE(ShellKit::WorstChannelDifference(gles2, gles3, kFrameTolerance, differing), kFrameTolerance)
        << differing << " channels (GLES2)";
}
} // namespace
