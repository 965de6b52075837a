// Every behaviour of the six kinds in the game data, played from the entry
// point to the exit on a route of four points (kind B without path
// templates, so its rides are skipped; kind F, which never leaves, into its
// attack): no script error, the enemy removed once.
#include "Game/Enemies/Tests/EnemyKindsTestFixture.h"

#include "Game/Data/GameData.h"
#include "Game/Enemies/EnemyKindA.h"
#include "Game/Enemies/EnemyKindB.h"
#include "Game/Enemies/EnemyKindC.h"
#include "Game/Enemies/EnemyKindD.h"
#include "Game/Enemies/EnemyKindE.h"
#include "Game/Enemies/EnemyKindF.h"

namespace EnemiesTest
{
namespace
{
using KeltoEngine::Vector3;

class EnemyKindDataTest : public EnemyKindsTest
{
protected:
    // done: the enemy is gone, or (for a kind that stays) in its last state.
    template<class Kind>
    void PlayEveryVariant(int32_t kind, int32_t lastState = -1)
    {
        const int32_t variants = Game::GameData::Statics().enemyBehaviourParams[kind]->Length();
        ASSERT_GT(variants, 0);
        for (int32_t variant = 0; variant < variants; ++variant)
        {
            SCOPED_TRACE(variant);
            const int32_t code = 100 + variant;
            UseTables({0, 0, 0, 0, 0}, {{code, {0, 0, 0, kind, variant}}}, 0);
            s_Health = 100;
            Ref<Kind> enemy = EnemyFromRecord<Kind>(Body(), 1, code);
            if (lastState != -1)
            {
                RunUntil([&] { return enemy->state == lastState; }, 300);
                // A few of its loops.
                RunFor(10);
                EXPECT_EQ(enemy->state, lastState);
                DestroyNow(enemy->get_gameObject());
                TakeTrace();
                EXPECT_EQ(Log().Text().find("Exception"), std::string::npos) << Log().Text();
                continue;
            }
            RunUntil([&] { return !enemy; }, 300);
            EXPECT_EQ(Lines(TakeTrace(), "removed").size(), 1u);
            EXPECT_EQ(Log().Text().find("Exception"), std::string::npos) << Log().Text();
        }
    }
    void SetUp() override
    {
        EnemyKindsTest::SetUp();
        Point(1, 0, Vector3(0, 0, 0));
        Point(1, 1, Vector3(0, 0, 4));
        Point(1, 2, Vector3(4, 0, 4));
        Point(1, 3, Vector3(4, 0, 0));
        LoadScene();
        Player(Vector3(0, 1, 20));
    }
};

// The kind numbers of the enemy records: 0 is kind C, 1 E, 2 F, 3 B, 4 D,
// 5 A.
TEST_F(EnemyKindDataTest, KindABehavioursPlayToTheExit) { PlayEveryVariant<Game::EnemyKindA>(5); }
TEST_F(EnemyKindDataTest, KindBBehavioursPlayToTheExit) { PlayEveryVariant<Game::EnemyKindB>(3); }
TEST_F(EnemyKindDataTest, KindEBehavioursPlayToTheExit) { PlayEveryVariant<Game::EnemyKindE>(1); }
TEST_F(EnemyKindDataTest, KindFBehavioursReachTheirLastingAttack)
{
    PlayEveryVariant<Game::EnemyKindF>(2, Game::EnemyKindF::kAttack);
}
TEST_F(EnemyKindDataTest, KindCBehavioursPlayToTheExit) { PlayEveryVariant<Game::EnemyKindC>(0); }
TEST_F(EnemyKindDataTest, KindDBehavioursPlayToTheExit) { PlayEveryVariant<Game::EnemyKindD>(4); }
} // namespace
} // namespace EnemiesTest
