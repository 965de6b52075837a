#include "Game/State/Tests/ReportRecorder.h"
#include <gtest/gtest.h>
class ProbeT : public StateTest::ReportingStateTest {};
TEST_F(ProbeT, Probe)
{
    Aotrun::Ref<Game::GameCenterManager> m = S().gameCenterManager;
    ASSERT_TRUE(m.Get() != nullptr);
    m->ReportScore(3, System::String::New("x"));
    EXPECT_EQ(Reports().size(), 1u);
    Game::GameState::RecordStat(2, 5);
    EXPECT_EQ(Reports().size(), 2u);
}
