// The title menu's once-per-run leaderboard report against the leaderboard
// fake of the plugin kit: nothing while the player is not signed in, the
// stored scores on the first frame after the fake signs the player in (on a
// later visit), and nothing more in the run.
#include "Game/SceneUtilities/Ads/Tests/AdsTestFixture.h"

#include "Game/Data/GameData.h"
#include "Game/Effects/Services/GameCenterManager.h"
#include "Game/Menus/Title/TitleMenu.h"
#include "Game/Plugins/LeaderboardCallbacks.h"
#include "Game/State/GameState.h"
#include "Game/Toolkit/ScreenScale.h"

#include "ScriptingApi/Core/GameObject.h"

#include "Classes/Plugins/PluginServices.h"

#include "Platform/Aotrun/Handle.h"
#include "Platform/Services/GameService.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace Aotrun;
using Game::GameCenterManager;
using Game::GameState;
using KeltoEngine::GameObject;

class TitleLeaderboardTest : public AdsTest::AdsFixture
{
protected:
    void SetUp() override
    {
        AdsFixture::SetUp();
        GameState::StaticFields& s = GameState::Statics();
        m_Resent = s.gameCenterResent;
        m_Values = Handle<Array<int32_t>>(s.leaderboardValues);
        s.leaderboardValues = Array<int32_t>::New(m_Values.Get()->Length());
        s.gameCenterResent = false;
        s.gameCenterManager = nullptr;
        s.promptShownThisRun = true; // the visit prompt stays out of this
        GameCenterManager::Statics().instance = nullptr;
        Game::LeaderboardCallbacks::Statics() = Game::LeaderboardCallbacks::StaticFields();
        Game::ScreenScale::Statics().layoutDetected = true;
        Game::ScreenScale::Statics().isTablet = false;
        Plugins::PluginConfig config;
        config.leaderboard.localPlayer.id = "G:1";
        config.leaderboard.localPlayer.alias = "Me";
        Configure(config);
    }
    void TearDown() override
    {
        GameState::StaticFields& s = GameState::Statics();
        s.gameCenterResent = m_Resent;
        s.leaderboardValues = m_Values.Get();
        s.gameCenterManager = nullptr;
        s.promptShownThisRun = false;
        GameCenterManager::Statics().instance = nullptr;
        AdsFixture::TearDown();
    }
    void Settle()
    {
        ASSERT_TRUE(Plugins::GetLeaderboardService().WaitUntilIdle(30.0)) << "the service did not finish in 30 s";
        Deliver();
    }
    // A visit of the title scene: a menu without panels, woken and started.
    Ref<GameObject> Visit()
    {
        Ref<GameObject> object = New<GameObject>("Title Menu"_s);
        object->AddComponent<Game::TitleMenu>();
        Frame(kFrame, {object});
        return object;
    }
    static std::string StoredScore(const std::string& leaderboard)
    {
        std::string found = "none";
        Services::GameLeaderboardQuery query;
        query.leaderboardId = leaderboard;
        Plugins::GetLeaderboardService().LoadScores(
            query, [&](const Services::GameLeaderboardResult& result, const std::string&) {
                for (const Services::GameScore& score : result.scores)
                    if (score.playerId == "G:1")
                        found = std::to_string(score.value);
            });
        EXPECT_TRUE(Plugins::GetLeaderboardService().WaitUntilIdle(30.0));
        return found;
    }

private:
    bool m_Resent = false;
    Handle<Array<int32_t>> m_Values;
};
} // namespace

TEST_F(TitleLeaderboardTest, TheScoresGoOutOnceARunOnTheFirstFrameAfterTheSignIn)
{
    GameState::Statics().leaderboardValues[0] = 1234;
    const std::string board = (Game::GameData::Statics().leaderboardServiceIds[0] + GameState::GetLanguageCode())->ToUtf8();
    Ref<GameCenterManager> manager = New<GameObject>("Services"_s)->AddComponent<GameCenterManager>();
    Plugins::GetLeaderboardService().SetHeld(true); // the sign-in waits
    Ref<GameObject> first = Visit();
    Frame(kFrame, {first});
    EXPECT_FALSE(manager->IsPlayerAuthenticated());
    EXPECT_FALSE(GameState::Statics().gameCenterResent);

    // Signed in while the first visit ends; the second visit reports.
    KeltoEngine::Object::DestroyImmediate(first);
    Plugins::GetLeaderboardService().SetHeld(false);
    Settle();
    ASSERT_TRUE(manager->IsPlayerAuthenticated());
    EXPECT_EQ(StoredScore(board), "none") << "nothing went out before";
    Ref<GameObject> second = Visit();
    Settle();
    EXPECT_TRUE(GameState::Statics().gameCenterResent);
    EXPECT_EQ(StoredScore(board), "1234");

    // Once per run: a later visit sends nothing.
    KeltoEngine::Object::DestroyImmediate(second);
    GameState::Statics().leaderboardValues[0] = 5678;
    Ref<GameObject> third = Visit();
    Frame(kFrame, {third});
    Settle();
    EXPECT_EQ(StoredScore(board), "1234");
}
