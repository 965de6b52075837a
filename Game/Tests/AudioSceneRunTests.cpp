// The game's audio through the whole test player, headless, writing its
// sound: a music player, an interval player (every 1.5 s, no random part:
// the engine's generator is seeded from the wall clock) and a preset player
// played by a probe. Two runs write the same WAV file, each sound starts at the frame
// that started it, and the manager keeps its pool through a level load
// that brings a second manager of its own.
#include "Platform/AudioKit/Tests/AudioKitTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(GameAudioRun, TwoHeadlessRunsWriteTheSameSoundWithEachSoundAtItsFrame)
{
    using AudioKitTest::NumberAfter;
    using AudioKitTest::RunCommand;
    const std::string folder = AudioKitTest::TempPath("game-audio");
    const std::string data = folder + "/Data";
    ASSERT_EQ(RunCommand("rm -rf '" + folder + "' && mkdir -p '" + data + "'"), 0);
    ASSERT_EQ(RunCommand(std::string("'") + KELTO_GAME_TEST_DATABUILD + "' --out '" + data + "' '" +
                         KELTO_DEFAULT_RESOURCES + "' '" + KELTO_AUDIO_SCENE + "' > '" + folder + "/build.log' 2>&1"),
              0);
    struct Sound
    {
        const char* logged;
        double frequency;
        double time[2];
    } sounds[] = {
        {"AudioSceneProbe: music started at ", 330.0, {}},
        {"AudioSceneProbe: interval sound 1 at ", 550.0, {}},
        {"AudioSceneProbe: preset played at ", 770.0, {}},
    };
    std::vector<uint8_t> runs[2];
    for (int i = 0; i < 2; ++i)
    {
        const std::string wav = folder + "/run" + std::to_string(i) + ".wav";
        const std::string log = folder + "/run" + std::to_string(i) + ".log";
        ASSERT_EQ(RunCommand(std::string("'") + KELTO_GAME_TEST_PLAYER + "' --headless --frames 150 --data '" + data +
                             "' --home '" + folder + "/home' --audio-out '" + wav + "' > '" + log + "' 2>&1"),
                  0)
            << "see " << log;
        const std::vector<uint8_t> text = AudioKitTest::ReadFile(log);
        const std::string output(text.begin(), text.end());
        for (Sound& sound : sounds)
            ASSERT_TRUE(NumberAfter(output, sound.logged, sound.time[i])) << sound.logged << "\n" << output;
        EXPECT_NE(output.find("AudioSceneProbe: pool 3 before the load"), std::string::npos) << output;
        EXPECT_NE(output.find("AudioLevelCheck: same manager True, pool 3, pooled sources alive True, placed "
                              "manager used False, placed lists False"),
                  std::string::npos)
            << output;
        EXPECT_EQ(output.find("Exception"), std::string::npos) << output;
        runs[i] = AudioKitTest::ReadFile(wav);
    }
    ASSERT_GT(runs[0].size(), 44u);
    EXPECT_TRUE(runs[0] == runs[1]) << "the two runs wrote different sound";

    // The mixer's clock starts with the kit, a fixed time after the game's:
    // the music of the first frame sounds from the first block, and each
    // later sound starts that same fixed time before the game time its
    // frame logged, to within a mixer block (23 ms) and the 10 ms window.
    const std::vector<float> left = AudioKitTest::WavLeft(runs[0]);
    EXPECT_EQ(sounds[0].time[0], 0.0);
    EXPECT_NEAR(sounds[1].time[0], 1.0, 0.05) << "the interval's first sound comes a second after its start";
    EXPECT_GT(sounds[2].time[0], sounds[1].time[0] + 0.3) << "the sounds would overlap";
    double offset[3];
    for (int k = 0; k < 3; ++k)
    {
        SCOPED_TRACE(sounds[k].logged);
        EXPECT_EQ(sounds[k].time[0], sounds[k].time[1]);
        const double onset = AudioKitTest::ToneOnset(left, sounds[k].frequency);
        ASSERT_GE(onset, 0.0);
        offset[k] = sounds[k].time[0] - onset;
    }
    EXPECT_LE(-offset[0], 0.035) << "the music starts with the mix";
    EXPECT_GE(offset[1], -0.035);
    EXPECT_LE(offset[1], 0.15);
    EXPECT_NEAR(offset[2], offset[1], 0.035);
    // The folder stays for a look when something failed.
    if (!HasFailure())
        RunCommand("rm -rf '" + folder + "'");
}
