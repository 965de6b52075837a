// The pre-battle shop scene of the game's content through the test player:
// a tap on the detail panel's buy button upgrades the equipped weapon for
// its price, a tab tap shows another category, and Play fades to the
// current stage's battle scene. The probe logs what changed.
#include "Game/Tests/GameFrameRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using GameFrameTest::FrameRun;
using GameFrameTest::RunGameFrames;

TEST(GameShopRunFrames, APurchaseATabChangeAndPlayReachTheBattleScene)
{
    const std::string content = KELTO_CONTENT_FOLDER;
    const std::string tests = KELTO_GAME_TESTS_FOLDER;
    std::vector<ShellKit::FrameImage> frames;
    std::string output;
    const FrameRun run = RunGameFrames(
        {content + "/Builtin/DefaultResources.json", content + "/Game/Settings.json", content + "/Game/Scenes.json",
         content + "/Game/Resources.json", content + "/Game/Items.json", content + "/Game/Shop.json",
         tests + "/Data/StartAtShop.json"},
        "320x568@2", 300, tests + "/Data/ShopRunTaps.jsonl", {}, frames, output);
    KELTO_REQUIRE_GAME_FRAMES(run, output);
    EXPECT_EQ(output.find("Exception"), std::string::npos) << output;
    size_t at = 0;
    auto Next = [&](const std::string& line) {
        at = output.find(line, at);
        return at != std::string::npos;
    };
    ASSERT_TRUE(Next("ShopRunProbe: in PreBattle, stage 0-0")) << output;
    ASSERT_TRUE(Next("ShopRunProbe: balance 100000")) << output;
    ASSERT_TRUE(Next("ShopRunProbe: category 0")) << output;
    // The upgrade: paid, and the equipped weapon (state 2) one step up.
    ASSERT_TRUE(Next("ShopRunProbe: balance ")) << output;
    const int balance = std::atoi(output.c_str() + at + std::string("ShopRunProbe: balance ").size());
    EXPECT_GT(balance, 0);
    EXPECT_LT(balance, 100000);
    ASSERT_TRUE(Next("ShopRunProbe: item 0 0 2 ")) << output;
    ASSERT_TRUE(Next("ShopRunProbe: category 2")) << output;
    ASSERT_TRUE(Next("ShopRunProbe: in Chapter1, stage 0-0")) << output;
}
