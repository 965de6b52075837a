// The whole player, headless, writing its sound: a script plays a clip on a
// scripted tap and another at a point at frame 30. Two runs write the same
// WAV file, and each tone starts at its frame.
#include "Platform/AudioKit/Tests/AudioKitTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

TEST(AudioDemoRun, TwoHeadlessRunsWriteTheSameSoundWithEachToneAtItsFrame)
{
    const std::string folder = AudioKitTest::TempPath("audio-demo");
    const std::string data = folder + "/Data";
    ASSERT_EQ(AudioKitTest::RunCommand("rm -rf '" + folder + "' && mkdir -p '" + data + "'"), 0);
    ASSERT_EQ(AudioKitTest::RunCommand(std::string("'") + KELTO_DATABUILD + "' --out '" + data + "' '" + KELTO_DEMO_DATA + "' > '" +
                  folder + "/build.log' 2>&1"),
              0);
    std::vector<uint8_t> runs[2];
    double tapTime[2] = {}, pointTime[2] = {};
    for (int i = 0; i < 2; ++i)
    {
        const std::string wav = folder + "/run" + std::to_string(i) + ".wav";
        const std::string log = folder + "/run" + std::to_string(i) + ".log";
        ASSERT_EQ(AudioKitTest::RunCommand(std::string("'") + KELTO_DEMO_PLAYER + "' --headless --frames 60 --data '" + data +
                      "' --home '" + folder + "/home' --input-script '" + KELTO_DEMO_INPUT + "' --audio-out '" + wav +
                      "' > '" + log + "' 2>&1"),
                  0)
            << "see " << log;
        const std::vector<uint8_t> text = AudioKitTest::ReadFile(log);
        const std::string output(text.begin(), text.end());
        ASSERT_TRUE(AudioKitTest::NumberAfter(output, "AudioDemo: tap played at ", tapTime[i])) << output;
        ASSERT_TRUE(AudioKitTest::NumberAfter(output, "AudioDemo: point played at ", pointTime[i])) << output;
        runs[i] = AudioKitTest::ReadFile(wav);
    }
    ASSERT_GT(runs[0].size(), 44u);
    EXPECT_TRUE(runs[0] == runs[1]) << "the two runs wrote different sound";

    EXPECT_EQ(tapTime[0], tapTime[1]);
    EXPECT_EQ(pointTime[0], pointTime[1]);

    const std::vector<float> left = AudioKitTest::WavLeft(runs[0]);
    ASSERT_GT(left.size(), size_t(pointTime[0] * 44100));
    // The tap at 0.1 s reaches the script in a later frame, and frame 30
    // comes later still. The mixer's clock starts with the kit, a fixed time
    // after the game's: each tone starts that same time before the game time
    // its frame logged, to within a mixer block (23 ms) and the 10 ms window.
    const double tap = AudioKitTest::ToneOnset(left, 441.0);
    const double point = AudioKitTest::ToneOnset(left, 882.0);
    EXPECT_GE(tapTime[0], 0.1);
    EXPECT_GT(pointTime[0], tapTime[0] + 0.3) << "the tones would overlap";
    ASSERT_GE(tap, 0.0);
    ASSERT_GE(point, 0.0);
    EXPECT_NEAR(pointTime[0] - point, tapTime[0] - tap, 0.035);
    EXPECT_GE(tapTime[0] - tap, -0.035);
    EXPECT_LE(tapTime[0] - tap, 0.15);
    // The folder stays for a look when something failed.
    if (!HasFailure())
        AudioKitTest::RunCommand("rm -rf '" + folder + "'");
}
