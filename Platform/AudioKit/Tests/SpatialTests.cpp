// 3D voices measured on the mix: the rolloff callback's gain, doppler along
// the line to the listener, the constant-power pan with its pan level and
// spread, cones, and 3D reverbs heard by the listener's position.
#include "Platform/AudioKit/Tests/AudioKitTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace AudioKit;
using namespace AudioKitTest;

namespace
{
// Play3D stores this function's own address as the voice's user data. If the callback is handed
// another voice, or can't ask about it, the gain is 0 and the level checks fail.
float InverseDistance(Channel channel, float distance)
{
    void* data = nullptr;
    // The callback may ask the kit about the voice it is given.
    if (channel.getUserData(&data) != Result::Ok || data != &InverseDistance)
        return 0;
    // Distances under 1 count as 1, which keeps the gain at 1 or less and avoids a division by
    // zero: 0.25 gives 1, 4 gives 0.25.
    return 1.0f / std::max(distance, 1.0f);
}

// A looping 440 Hz sine played as a 3D voice at position (paused until placed).
Channel Play3D(KitSystem& system, Vector3 position, Vector3 velocity = {})
{
    // One second of 440 Hz holds a whole number of cycles, so the loop joins without a step and
    // the tone can be measured over any length.
    Sound* sound = system.Load(MakeWav(Sine(440, 1.0), 1, 44100), FMOD_LOOP_NORMAL | FMOD_3D);
    // Started paused, so that the user data and the position are in place before the first block
    // is mixed. Otherwise the rolloff callback could meet a voice without its mark.
    Channel voice = system.Play(sound, true);
    voice.setUserData(reinterpret_cast<void*>(&InverseDistance));
    voice.set3DAttributes(&position, &velocity);
    voice.setPaused(false);
    return voice;
}
} // namespace

TEST(Spatial, InverseDistanceRolloffLosesSixDecibelsPerDoubling)
{
    double previous = 0;
    for (float distance : {2.0f, 4.0f, 8.0f, 16.0f})
    {
        KitSystem system;
        ASSERT_EQ(system->set3DRolloffCallback(&InverseDistance), Result::Ok);
        Channel voice = Play3D(system, {0, 0, distance});
        // Takes the pan out of the measurement, so that the left side alone shows the gain from
        // the distance.
        voice.set3DPanLevel(0); // level only
        const double level = LevelDb(Side(system.Mix(44100), 0));
        // Each doubling halves the gain, a loss of 6.0206 dB against the distance before. The
        // first distance has nothing to compare with and is checked outright: a gain of 1/2 on a
        // sine at -6.0206 dB gives -12.04 dB.
        if (distance > 2)
            EXPECT_NEAR(previous - level, 6.0206, 0.05) << distance;
        else
            EXPECT_NEAR(level, -6.0206 - 6.0206, 0.1);
        previous = level;
    }
    // Without a callback the distance changes nothing.
    KitSystem system;
    Channel voice = Play3D(system, {0, 0, 100});
    voice.set3DPanLevel(0);
    EXPECT_NEAR(LevelDb(Side(system.Mix(44100), 0)), -6.0206, 0.1);
}

TEST(Spatial, DopplerFollowsTheLineAtTheSpeedOfSound)
{
    struct Case
    {
        const char* what;
        Vector3 velocity;
        float level;
        // The expected ratio of heard to played frequency. For a moving source it is 340 / (340 +
        // v), where v is its speed away from the listener: at -34 that is 340 / 306, so 440 Hz is
        // heard as 488.9 Hz.
        double factor;
    };
    const Case cases[] = {
        {"approaching at 34", {0, 0, -34}, 1, 340.0 / 306.0},
        {"receding at 34", {0, 0, 34}, 1, 340.0 / 374.0},
        {"crossing the line", {34, 0, 0}, 1, 1},
        {"doppler level 0", {0, 0, -34}, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        KitSystem system;
        // The source stays at 50 ahead for the whole mix; the pitch follows from the velocity
        // given, not from a change of position.
        Channel voice = Play3D(system, {0, 0, 50}, c.velocity);
        ASSERT_EQ(voice.set3DDopplerLevel(c.level), Result::Ok);
        const std::vector<float> left = Side(system.Mix(44100), 0);
        EXPECT_NEAR(MeasureFrequency(left), 440 * c.factor, 0.5);
    }
    // The listener moving towards a still source raises the pitch as well.
    KitSystem system;
    Play3D(system, {0, 0, 50});
    // With the listener moving the speed goes in the numerator, (340 + 34) / 340 = 1.1, so 484 Hz
    // is expected. An approaching source at the same speed would give 488.9 Hz.
    const Vector3 towards{0, 0, 34};
    ASSERT_EQ(system->set3DListenerAttributes(0, nullptr, &towards, nullptr, nullptr), Result::Ok);
    EXPECT_NEAR(MeasureFrequency(Side(system.Mix(44100), 0)), 440 * 374.0 / 340.0, 0.5);
    EXPECT_EQ(system->set3DListenerAttributes(1, nullptr, &towards, nullptr, nullptr), Result::InvalidParam);
}

TEST(Spatial, PanIsConstantPowerBlendedByPanLevelAndWidenedBySpread)
{
    struct Case
    {
        const char* what;
        Vector3 position;
        float panLevel, spread;
        double leftDb, rightDb; // relative to the sine's level
    };
    // Constant power gives each side a gain of sqrt(0.5) in the middle, -3.0103 dB, so the two
    // powers add up to that of the source.
    const double half = 20 * std::log10(std::sqrt(0.5));
    // A level of -300 stands for a silent side. Pan level 0 gives both sides the full signal, as
    // for a 2D voice, while a spread of 360 divides it evenly wherever the source is.
    const Case cases[] = {
        {"ahead", {0, 0, 10}, 1, 0, half, half},
        {"right", {10, 0, 0}, 1, 0, -300, 0},
        {"left", {-10, 0, 0}, 1, 0, 0, -300},
        {"right, pan level 0", {10, 0, 0}, 0, 0, 0, 0},
        {"right, spread 360", {10, 0, 0}, 1, 360, half, half},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        KitSystem system;
        Channel voice = Play3D(system, c.position);
        voice.set3DPanLevel(c.panLevel);
        voice.set3DSpread(c.spread);
        const std::vector<float> mix = system.Mix(44100);
        for (int side = 0; side < 2; ++side)
        {
            // A silent side comes to -306 here and is only required to stay under -100 dB, because
            // the logarithm of almost nothing can't be held to a tolerance.
            const double expected = (side == 0 ? c.leftDb : c.rightDb) - 6.0206;
            const double level = LevelDb(Side(mix, side));
            if (expected < -200)
                EXPECT_LT(level, -100) << side;
            else
                EXPECT_NEAR(level, expected, 0.1) << side;
        }
    }
    // The listener turned to face +x hears a source on +x ahead.
    KitSystem system;
    // Turned this way, the listener has +x in front, so a source that was hard right comes out
    // equally on both sides.
    const Vector3 forward{1, 0, 0}, up{0, 1, 0};
    system->set3DListenerAttributes(0, nullptr, nullptr, &forward, &up);
    Play3D(system, {10, 0, 0});
    const std::vector<float> mix = system.Mix(44100);
    EXPECT_NEAR(LevelDb(Side(mix, 0)), LevelDb(Side(mix, 1)), 0.01);
}

TEST(Spatial, ConeSoftensWhatIsBehindTheSource)
{
    // The source stands at z = 10 with the listener at the origin. Facing -z points it at the
    // listener, inside the inner cone. Facing +z leaves the listener 180 degrees off its axis,
    // outside the outer cone, where the gain of 0.5 costs 6.0206 dB.
    for (const auto& [facing, expectedDb] : {std::pair{Vector3{0, 0, -1}, 0.0}, std::pair{Vector3{0, 0, 1}, -6.0206}})
    {
        KitSystem system;
        Channel voice = Play3D(system, {0, 0, 10});
        voice.set3DPanLevel(0);
        ASSERT_EQ(voice.set3DConeSettings(90, 180, 0.5f), Result::Ok);
        ASSERT_EQ(voice.set3DConeOrientation(&facing), Result::Ok);
        EXPECT_NEAR(LevelDb(Side(system.Mix(22050), 0)), -6.0206 + expectedDb, 0.1);
    }
    KitSystem system;
    Channel voice = Play3D(system, {0, 0, 10});
    // An inner angle wider than the outer one is refused.
    EXPECT_EQ(voice.set3DConeSettings(200, 100, 0.5f), Result::InvalidParam);
}

TEST(Spatial, ReverbsAreWeightedAtTheListenerAndFedByTheSends)
{
    // Returns the level of what rings after a short burst, for a listener at listenerZ and a voice
    // that sends to the reverb at the level room.
    auto tail = [](float listenerZ, int room) {
        KitSystem system;
        Reverb* reverb = nullptr;
        EXPECT_EQ(system->createReverb(&reverb), Result::Ok);
        FMOD_REVERB_PROPERTIES hall;
        hall.Room = -1000;
        hall.Reverb = 0;
        hall.DecayTime = 2;
        const Vector3 centre{0, 0, 0};
        reverb->setProperties(&hall);
        // Full strength up to 5 from the centre, fading to nothing at 15. At 10 the weight is (15
        // - 10) / (15 - 5) = 0.5, or -6.0206 dB; at 20 it is 0.
        reverb->set3DAttributes(&centre, 5, 15);
        reverb->setActive(true);
        const Vector3 listener{0, 0, listenerZ};
        system->set3DListenerAttributes(0, &listener, nullptr, nullptr, nullptr);
        // A short burst, then what rings after it.
        Sound* burst = system.Load(MakeWav(Sine(440, 0.1), 1, 44100), FMOD_LOOP_OFF);
        // Paused until its send is set, so that no block feeds the reverb at the default level.
        Channel voice = system.Play(burst, true);
        const ReverbChannelProperties sends{0, room, 0, nullptr};
        voice.setReverbProperties(&sends);
        voice.setPaused(false);
        const std::vector<float> mix = system.Mix(44100);
        // Measures from 0.2 s to 0.5 s, frames 8820 to 22050, doubled for interleaved stereo. The
        // burst ends at 0.1 s, so only the reverb is left there.
        return LevelDb(std::vector<float>(mix.begin() + 2 * 8820, mix.begin() + 2 * 22050));
    };
    const double inside = tail(0, 0);
    EXPECT_GT(inside, -40) << "the hall rings after the burst";
    EXPECT_NEAR(tail(10, 0), inside - 6.0206, 0.5) << "half way out: half the reverb";
    EXPECT_LT(tail(20, 0), -200) << "out of reach";
    EXPECT_LT(tail(0, -10000), -200) << "no send";
}
