// The player's HUD through the test player on llvmpipe, on the phone and
// the tablet: a scope weapon in the primary slot shows the scope camera's
// view inside its overlay over a target range, then the switch to the side
// weapon shows that weapon's picture at the same aim, each frame against
// its golden image. A scripted drag then moves the weapon picture by the
// drag times the aim scale, the same way in two runs.
#include "Game/Tests/GameFrameRun.h"

#include "Platform/ShellKit/Testing/GoldenFrame.h"

#include <gtest/gtest.h>

#include <string>

using GameFrameTest::FrameRun;
using GameFrameTest::RunGameFrames;

TEST(PlayerHudFrames, TheScopeViewAndThePlainViewOnPhoneAndTablet)
{
    const std::string content = KELTO_CONTENT_FOLDER;
    const std::string tests = KELTO_GAME_TESTS_FOLDER;
    const struct
    {
        const char* screen;
        const char* scope;
        const char* plain;
    } layouts[] = {
        {"320x568@2", "/Golden/PlayerHudPhoneScope.png", "/Golden/PlayerHudPhonePlain.png"},
        {"768x1024@1", "/Golden/PlayerHudTabletScope.png", "/Golden/PlayerHudTabletPlain.png"},
    };
    for (const auto& layout : layouts)
    {
        SCOPED_TRACE(layout.screen);
        std::vector<ShellKit::FrameImage> frames;
        std::string output;
        // The probe aims at the centre in its first update and switches in its
        // sixth: captured frames 2 and 7 show the two views at rest.
        const FrameRun run = RunGameFrames({content + "/Builtin/DefaultResources.json", content + "/Game/Items.json",
                                            tests + "/Data/PlayerHudScene.json"},
                                           layout.screen, 10, "", {2, 7}, frames, output);
        KELTO_REQUIRE_GAME_FRAMES(run, output);
        EXPECT_NE(output.find("PlayerHudProbe: started: weapon 2, scope True, ammo 10 / 40"), std::string::npos)
            << output;
        EXPECT_NE(output.find("PlayerHudProbe: switched: weapon 3, scope False, ammo 15 / 45"), std::string::npos)
            << output;
        EXPECT_EQ(output.find("Exception"), std::string::npos) << output;
        ASSERT_EQ(frames.size(), 2u);
        EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frames[0], tests + layout.scope, 2));
        EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frames[1], tests + layout.plain, 2));
    }
}

TEST(PlayerHudFrames, AScriptedDragMovesTheWeaponPictureAlikeInTwoRuns)
{
    const std::string content = KELTO_CONTENT_FOLDER;
    const std::string tests = KELTO_GAME_TESTS_FOLDER;
    const std::string drag = std::string(KELTO_PLAYER_TESTS_FOLDER) + "/Data/PlayerDrag.jsonl";
    std::vector<ShellKit::FrameImage> runs[2];
    for (auto& frames : runs)
    {
        std::string output;
        // Frame 10: after the switch, before the drag; frame 43: after it.
        const FrameRun run = RunGameFrames({content + "/Builtin/DefaultResources.json", content + "/Game/Items.json",
                                            tests + "/Data/PlayerHudScene.json"},
                                           "320x568@2", 45, drag, {10, 43}, frames, output);
        KELTO_REQUIRE_GAME_FRAMES(run, output);
        // 80 x -16 points of drag, twice as many pixels, times 2.1: drag
        // aiming at 50 % on the phone, no smoothing.
        EXPECT_NE(output.find("PlayerHudProbe: aim moved 336, 67"), std::string::npos) << output;
        EXPECT_EQ(output.find("Exception"), std::string::npos) << output;
        ASSERT_EQ(frames.size(), 2u);
        EXPECT_NE(frames[0].rgba, frames[1].rgba) << "the picture moved";
    }
    EXPECT_TRUE(runs[0][0].rgba == runs[1][0].rgba && runs[0][1].rgba == runs[1][1].rgba)
        << "the two runs drew different frames";
}

// After the drag, sixteen taps on the fire button: each of the first
// fifteen fires a shot through the impact effects at the range (the ammo
// label counting down), the empty magazine starts the reload with its gauge,
// and the reloaded magazine shows; the sixteenth finds the weapon
// reloading. Frames mid-firing, in the reload and after it match their
// goldens, and two runs draw the same frames.
TEST(PlayerHudFrames, FireTapsCountTheAmmoDownAndTheEmptyMagazineReloadsAlikeInTwoRuns)
{
    const std::string content = KELTO_CONTENT_FOLDER;
    const std::string tests = KELTO_GAME_TESTS_FOLDER;
    const std::string taps = std::string(KELTO_PLAYER_TESTS_FOLDER) + "/Data/PlayerFire.jsonl";
    std::vector<std::string> expected = {"PlayerHudProbe: ammo 15 / 45"};
    for (int32_t left = 14; left >= 0; --left)
        expected.push_back("PlayerHudProbe: ammo " + std::to_string(left) + " / 45");
    expected.push_back("PlayerHudProbe: reloading");
    // The side weapon reloads from its reserve for free.
    expected.push_back("PlayerHudProbe: ammo 15 / 45");
    std::vector<ShellKit::FrameImage> runs[2];
    for (auto& frames : runs)
    {
        std::string output;
        const FrameRun run = RunGameFrames({content + "/Builtin/DefaultResources.json", content + "/Game/Items.json",
                                            tests + "/Data/PlayerHudScene.json"},
                                           "320x568@2", 152, taps, {60, 125, 150}, frames, output);
        ASSERT_NE(run, FrameRun::BuildFailed) << output;
        ASSERT_NE(run, FrameRun::Unreadable) << output;
        std::vector<std::string> ammo = GameFrameTest::LinesStartingWith(output, "PlayerHudProbe: ammo");
        const std::vector<std::string> reloads = GameFrameTest::LinesStartingWith(output, "PlayerHudProbe: reloading");
        ASSERT_EQ(reloads.size(), 1u) << output;
        ammo.insert(ammo.end() - 1, reloads[0]);
        EXPECT_EQ(ammo, expected) << output;
        EXPECT_EQ(output.find("Exception"), std::string::npos) << output;
        KELTO_SKIP_WITHOUT_GAME_FRAMES(run, output);
        ASSERT_EQ(frames.size(), 3u);
    }
    for (size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(runs[0][i].rgba == runs[1][i].rgba) << "the two runs drew different frames at capture " << i;
    EXPECT_TRUE(ShellKit::MatchesGoldenFrame(runs[0][0], tests + "/Golden/PlayerFireShooting.png", 2));
    EXPECT_TRUE(ShellKit::MatchesGoldenFrame(runs[0][1], tests + "/Golden/PlayerFireReloading.png", 2));
    EXPECT_TRUE(ShellKit::MatchesGoldenFrame(runs[0][2], tests + "/Golden/PlayerFireReloaded.png", 2));
}
