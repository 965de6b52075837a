// The per-frame followers through the headless test player on llvmpipe: a
// GUI text label follows a marker that moves and then stops, and a fade
// follower dims another GUI text. The log shows every call closing the same
// share of the gap for the same frame time (no speed kept between calls);
// the frames show the label and the marker where the log puts them, the
// dimmed text as bright as its alpha, and three frames match their goldens.
#include "Game/Tests/GameFrameRun.h"

#include "Platform/ShellKit/Testing/GoldenFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <regex>
#include <string>
#include <vector>

// Named: the frame tests build in one jumbo batch.
namespace FollowFrameTests
{
constexpr int kFrames = 48;
constexpr float kStopX = 0.63f;

struct Step
{
    float dt, marker, labelBefore, labelAfter, alphaBefore, alphaAfter;
};

std::map<int, Step> StepsOf(const std::string& output)
{
    std::map<int, Step> steps;
    const std::string number = "([0-9.]+)";
    const std::regex line("FollowProbe: frame ([0-9]+) dt " + number + " marker " + number + " label " + number +
                          " -> " + number + " alpha " + number + " -> " + number);
    for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it)
    {
        const std::smatch& m = *it;
        steps[std::stoi(m[1])] = {std::stof(m[2]), std::stof(m[3]), std::stof(m[4]),
                                  std::stof(m[5]), std::stof(m[6]), std::stof(m[7])};
    }
    return steps;
}

// The brightness-weighted centre in x of the pixels of rows [top, bottom)
// (from the top) that pass the filter; -1 without any.
template <typename Filter>
double CentreX(const ShellKit::FrameImage& frame, int top, int bottom, Filter filter)
{
    double sum = 0;
    double weight = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < frame.width; ++x)
        {
            const uint8_t* p = &frame.rgba[(size_t(y) * size_t(frame.width) + size_t(x)) * 4];
            if (!filter(p))
                continue;
            sum += double(x) * p[0];
            weight += p[0];
        }
    return weight > 0 ? sum / weight : -1;
}

int BrightestRed(const ShellKit::FrameImage& frame, int top, int bottom)
{
    int brightest = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < frame.width; ++x)
            brightest = std::max(brightest, int(frame.rgba[(size_t(y) * size_t(frame.width) + size_t(x)) * 4]));
    return brightest;
}

bool Whitish(const uint8_t* p) { return p[0] > 40 && p[0] == p[1] && p[1] == p[2]; }
bool Orange(const uint8_t* p) { return p[0] > 150 && p[2] < 100; }

TEST(GameFollowFrames, ALabelFollowsAMovingMarkerAndAFadeFollowerDimsAText)
{
    std::vector<int> indices;
    for (int index = 0; index < kFrames - 1; ++index)
        indices.push_back(index);
    std::vector<ShellKit::FrameImage> images;
    std::string output;
    const std::string tests = KELTO_GAME_TESTS_FOLDER;
    const GameFrameTest::FrameRun run = GameFrameTest::RunGameFrames(
        {std::string(KELTO_CONTENT_FOLDER) + "/Builtin/DefaultResources.json", tests + "/Data/FollowScene.json"},
        "240x320@1", kFrames, "", indices, images, output);
    ASSERT_NE(run, GameFrameTest::FrameRun::BuildFailed) << output;
    ASSERT_NE(run, GameFrameTest::FrameRun::Unreadable) << output;
    EXPECT_EQ(output.find("Exception"), std::string::npos) << output;
    KELTO_SKIP_WITHOUT_GAME_FRAMES(run, output);

    const std::map<int, Step> steps = StepsOf(output);
    ASSERT_EQ(steps.size(), size_t(kFrames)) << output;
    const Step& last = steps.rbegin()->second;
    ASSERT_LT(steps.begin()->second.marker, 0.2f);
    ASSERT_EQ(last.marker, kStopX) << "the marker stops";

    // Each call closes part of the gap without overshoot, the same part for
    // the same frame time: the share of the first call at each frame time.
    std::map<float, float> labelShareAt;
    std::map<float, float> alphaShareAt;
    int stoppedFrames = 0;
    for (const auto& [frame, step] : steps)
    {
        SCOPED_TRACE("frame " + std::to_string(frame));
        const float gapBefore = step.marker - step.labelBefore;
        const float gapAfter = step.marker - step.labelAfter;
        EXPECT_GE(gapAfter, 0.0f) << "the label stays behind the marker";
        EXPECT_LE(gapAfter, gapBefore);
        if (gapBefore > 0.02f)
        {
            const float share = 1.0f - gapAfter / gapBefore;
            EXPECT_NEAR(share, labelShareAt.emplace(step.dt, share).first->second, 0.005f);
            EXPECT_GT(share, 0.1f);
        }
        EXPECT_LT(step.alphaAfter, step.alphaBefore) << "the text dims every frame";
        const float alphaShare = 1.0f - step.alphaAfter / step.alphaBefore;
        EXPECT_NEAR(alphaShare, alphaShareAt.emplace(step.dt, alphaShare).first->second, 0.002f);
        stoppedFrames += step.marker == kStopX;
    }
    EXPECT_GE(stoppedFrames, kFrames / 2);
    EXPECT_LT(kStopX - last.labelAfter, 0.5f / 240) << "the label has caught up to within half a pixel";
    EXPECT_LT(last.alphaAfter, 0.05f) << "the text is nearly gone";

    // Capture i shows frame i + 2. Rows from the top: the marker at 0.8 of
    // the height, the label at 0.68, the dimmed text at 0.3.
    const int width = images.front().width;
    ASSERT_EQ(width, 240);
    const Step& settled = steps.at(kFrames);
    const double settledLabel = CentreX(images.back(), 80, 125, Whitish);
    ASSERT_GT(settledLabel, 0) << "the label shows";
    const int fullDim = BrightestRed(images.front(), 195, 255);
    EXPECT_GT(fullDim, 200) << "the dimmed text starts bright";
    for (size_t i = 0; i < images.size(); ++i)
    {
        const int frame = int(i) + 2;
        const Step& step = steps.at(frame);
        SCOPED_TRACE("frame " + std::to_string(frame));
        EXPECT_NEAR(CentreX(images[i], 50, 78, Orange), (step.marker * width) - 0.5, 1.0) << "the marker";
        // The text's ink is not centred on its anchor: the shift is compared.
        EXPECT_NEAR(CentreX(images[i], 80, 125, Whitish) - settledLabel,
                    (step.labelAfter - settled.labelAfter) * width, 1.0)
            << "the label";
        EXPECT_NEAR(BrightestRed(images[i], 195, 255), 255.0f * step.alphaAfter, 3.0f) << "the dimmed text";
    }

    const struct
    {
        int frame;
        const char* golden;
    } goldens[] = {{9, "FollowMoving.png"}, {16, "FollowClosing.png"}, {40, "FollowSettled.png"}};
    for (const auto& [frame, golden] : goldens)
        EXPECT_TRUE(ShellKit::MatchesGoldenFrame(images[size_t(frame - 2)], tests + "/Golden/" + golden, 2))
            << "frame " << frame;
}
} // namespace FollowFrameTests
