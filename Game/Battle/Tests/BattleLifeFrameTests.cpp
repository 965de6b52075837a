// The main battle scene of the game's content through the test player on
// llvmpipe: one enemy of each built kind (D, A, C in the seeded wave order)
// comes out of its route's entry point, walks, winds up and attacks the
// player rig and leaves; kind C's firing steps take the player's life down
// in the life text. The probe's log is checked line by line (frame, kind,
// state), and a frame of each enemy's life and of the stage screen after the
// cleared battle against their golden images. A second run plays the
// scene's own two stages through the stage flow.
#include "Game/Battle/Tests/MainBattleContent.h"
#include "Game/Tests/GameFrameRun.h"

#include "Platform/ShellKit/Testing/GoldenFrame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Named: the frame tests build in one jumbo batch.
namespace BattleLifeFrameTests
{
using GameFrameTest::FrameRun;
using MainBattleContent::Descriptions;

TEST(BattleLifeFrames, OneEnemyOfEachKindPlaysItsLifeAgainstThePlayerRig)
{
    const std::string tests = KELTO_BATTLE_TESTS_FOLDER;
    std::vector<ShellKit::FrameImage> frames;
    std::string output;
    const FrameRun run = GameFrameTest::RunGameFrames(Descriptions("BattleLifeRun.json"), "320x568@2", 1840,
                                                      "", {199, 599, 1199, 1829}, frames, output, {}, false, "--seed 7");
    ASSERT_NE(run, FrameRun::BuildFailed) << output;
    ASSERT_NE(run, FrameRun::Unreadable) << output;
    EXPECT_EQ(output.find("Exception"), std::string::npos) << output;

    // Kind D: out at its entry point, two wind-up and attack passes, then
    // away. Kind A: the walk in, the wind-up, one attack loop, the break-off
    // and the exit (one visit). Kind C: the walk, the wind-up, three firing
    // steps each taking 5 of the life, then its exit. Each one's release
    // waits for the one before to go.
    const std::vector<std::string> expected = {
        "BattleLifeProbe: 2 stage 0 loaded",
        "BattleLifeProbe: 2 life 100",
        "BattleLifeProbe: 125 EnemyKindD 500 out at 2, 10",
        "BattleLifeProbe: 126 EnemyKindD 500 state 2",
        "BattleLifeProbe: 224 EnemyKindD 500 state 3",
        "BattleLifeProbe: 244 EnemyKindD 500 state 2",
        "BattleLifeProbe: 291 EnemyKindD 500 state 3",
        "BattleLifeProbe: 311 EnemyKindD 500 state 2",
        "BattleLifeProbe: 381 EnemyKindD 500 state 5",
        "BattleLifeProbe: 382 EnemyKindD 500 gone",
        "BattleLifeProbe: 384 EnemyKindA 1605 out at 5, 9",
        "BattleLifeProbe: 385 EnemyKindA 1605 state 1",
        "BattleLifeProbe: 473 EnemyKindA 1605 state 2",
        "BattleLifeProbe: 535 EnemyKindA 1605 state 3",
        "BattleLifeProbe: 718 EnemyKindA 1605 state 5",
        "BattleLifeProbe: 719 EnemyKindA 1605 state 6",
        "BattleLifeProbe: 720 EnemyKindA 1605 gone",
        "BattleLifeProbe: 722 EnemyKindC 1 out at -2, 9",
        "BattleLifeProbe: 723 EnemyKindC 1 state 1",
        "BattleLifeProbe: 839 EnemyKindC 1 state 2",
        "BattleLifeProbe: 1021 EnemyKindC 1 state 3",
        "BattleLifeProbe: 1023 life 95",
        "BattleLifeProbe: 1205 life 90",
        "BattleLifeProbe: 1387 life 85",
        "BattleLifeProbe: 1568 EnemyKindC 1 state 4",
        "BattleLifeProbe: 1614 EnemyKindC 1 state 5",
        "BattleLifeProbe: 1615 EnemyKindC 1 gone",
        "BattleLifeProbe: 1616 battle over, result 1",
        // The stage screen after the cleared banner: the list built, the
        // stage settled cleared with its stars and score.
        "BattleLifeProbe: 1827 stage screen shown, stage record 1 2 9250",
    };
    EXPECT_EQ(GameFrameTest::LinesStartingWith(output, "BattleLifeProbe: "), expected) << output;

    KELTO_SKIP_WITHOUT_GAME_FRAMES(run, output);
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frames[0], tests + "/Golden/BattleLifeKindD.png", 2));
    EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frames[1], tests + "/Golden/BattleLifeKindA.png", 2));
    EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frames[2], tests + "/Golden/BattleLifeKindC.png", 2));
    EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frames[3], tests + "/Golden/BattleLifeStageScreen.png", 2));
}

// The scene's own two stages, as the game plays them: the first stage's
// waves release kinds D, E and C, the cleared stage's screen leads by its
// next stage button (after the unlock notice is closed) to a fresh load of
// the scene at stage 1, whose waves release F, C, B and A. The probe stands
// in for the shooting player where a kind would otherwise never end or
// never drop: it kills D (a bonus target: its kill always drops an item)
// and F (which attacks until shot). The second clear settles stage 1.
TEST(BattleLifeFrames, BothStagesReleaseTheirWavesWithAllSixKinds)
{
    const std::string tests = KELTO_BATTLE_TESTS_FOLDER;
    std::vector<ShellKit::FrameImage> frames;
    std::string output;
    const FrameRun run =
        GameFrameTest::RunGameFrames(Descriptions("BattleStagesRun.json"), "320x568@2", 5040,
                                     tests + "/Data/BattleStagesNext.jsonl", {3999, 5029}, frames, output, {}, false,
                                     "--seed 7");
    ASSERT_NE(run, FrameRun::BuildFailed) << output;
    ASSERT_NE(run, FrameRun::Unreadable) << output;
    EXPECT_EQ(output.find("Exception"), std::string::npos) << output;

    // Releases, kills, drops and the stage flow; the states and life lines
    // are left out here (the one-enemy run checks them line by line).
    std::vector<std::string> flow;
    int lifeChanges = 0;
    for (const std::string& line : GameFrameTest::LinesStartingWith(output, "BattleLifeProbe: "))
    {
        if (line.find(" life ") != std::string::npos)
            ++lifeChanges;
        else if (line.find(" state ") == std::string::npos)
            flow.push_back(line);
    }
    const std::vector<std::string> expected = {
        "BattleLifeProbe: 2 stage 0 loaded",
        "BattleLifeProbe: 245 EnemyKindD 500 out at 2, 10",
        "BattleLifeProbe: 246 EnemyKindD 500 shot",
        "BattleLifeProbe: 247 drop Drop Drop3 at 2, 10",
        "BattleLifeProbe: 342 EnemyKindD 500 gone",
        "BattleLifeProbe: 431 EnemyKindE 6 out at -2, 9",
        "BattleLifeProbe: 1164 EnemyKindE 6 gone",
        "BattleLifeProbe: 1250 EnemyKindC 1 out at -2, 9",
        "BattleLifeProbe: 2143 EnemyKindC 1 gone",
        "BattleLifeProbe: 2144 battle over, result 1",
        "BattleLifeProbe: 2355 stage screen shown, stage record 1 2 8600",
        "BattleLifeProbe: 2766 stage 1 loaded",
        "BattleLifeProbe: 2951 EnemyKindF 200 out at 2, 10",
        "BattleLifeProbe: 2983 EnemyKindC 2 out at -2, 9",
        "BattleLifeProbe: 3133 EnemyKindF 200 shot",
        "BattleLifeProbe: 3229 EnemyKindF 200 gone",
        "BattleLifeProbe: 3696 EnemyKindC 2 gone",
        "BattleLifeProbe: 3722 EnemyKindB 300 out at 2, 10",
        "BattleLifeProbe: 4365 EnemyKindB 300 gone",
        "BattleLifeProbe: 4470 EnemyKindA 1605 out at 5, 9",
        "BattleLifeProbe: 4806 EnemyKindA 1605 gone",
        "BattleLifeProbe: 4807 battle over, result 1",
        "BattleLifeProbe: 5018 stage screen shown, stage record 1 3 8300",
    };
    EXPECT_EQ(flow, expected) << output;
    // The fighting kinds hurt the player in both stages.
    EXPECT_GT(lifeChanges, 2) << output;

    KELTO_SKIP_WITHOUT_GAME_FRAMES(run, output);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frames[0], tests + "/Golden/BattleStagesKindB.png", 2));
    EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frames[1], tests + "/Golden/BattleStagesSecondScreen.png", 2));
}

// The player's seed fixes the scripts' random numbers: two runs of the
// opening with one seed shuffle the wave alike and draw the same frames.
TEST(BattleLifeFrames, TwoRunsWithOneSeedDrawTheSameFrames)
{
    std::vector<ShellKit::FrameImage> runs[2];
    std::string logs[2];
    for (int i = 0; i < 2; ++i)
    {
        std::string output;
        const FrameRun run = GameFrameTest::RunGameFrames(Descriptions("BattleLifeRun.json"), "320x568@2",
                                                          640, "", {150, 450, 630}, runs[i], output, {}, false,
                                                          "--seed 11");
        KELTO_REQUIRE_GAME_FRAMES(run, output);
        ASSERT_EQ(runs[i].size(), 3u);
        for (const std::string& line : GameFrameTest::LinesStartingWith(output, "BattleLifeProbe: "))
            logs[i] += line + "\n";
    }
    EXPECT_NE(logs[0].find(" out at "), std::string::npos) << logs[0];
    EXPECT_EQ(logs[0], logs[1]);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(runs[0][i].rgba == runs[1][i].rgba) << "the two runs drew different frames at capture " << i;
}
} // namespace BattleLifeFrameTests
