// What the already-built scripts hand the main controller, end to end: an
// explosion's drop, a sticky projectile hitting the player, the pause
// panel's resume and give-up, the continue offer's accept, decline and
// time-out.
#include "Game/Battle/Tests/BattleRewardsFixture.h"

#include "Game/Battle/Hits/ExplosionDamage.h"
#include "Game/Battle/Hits/StickyProjectile.h"
#include "Game/Battle/RendererBlink.h"
#include "Game/Data/GameData.h"
#include "Game/Effects/Enemies/EffectAttachment.h"
#include "Game/Effects/ExpiringPickup.h"
#include "Game/Effects/SupportObject.h"
#include "Game/State/PlayerProfile.h"
#include "Game/State/GameState.h"

#include "ScriptingApi/Core/LayerMask.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Math/Quaternion.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/TagsAndLayers.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

namespace BattleRewards
{
namespace
{
// These tests set up a battle through the rewards fixture, make one real component act on it, and
// read the outcome from the player's stats, the controller's fields, the HUD texts and the list of
// recorded calls. The set-up adds the Player tag and the Drop layer. The panel tests must give the
// panel its controller before they press anything. Work that is spread over time moves only when a
// test runs Frame, so removals and the end panel are checked after one or more frames.
class BattleCallsTest : public BattleRewardsTest
{
protected:
    void SetUp() override
    {
        BattleRewardsTest::SetUp();
        // The base set-up has to run first, since m_Player comes from it. The tag is set on the
        // engine object behind the script object.
        static_cast<Kelto::GameObject*>(GetCachedPtrFromScriptingObject(m_Player.Get()))->SetTag(StringToTag("Player"));
        RegisterLayer(kDropLayer, "Drop");
    }

    // Used both to register the name and to place the drop, so the two cannot drift apart.
    static constexpr int32_t kDropLayer = 10;
};

TEST_F(BattleCallsTest, AnExplosionCollectsADropOnce)
{
    Ref<GameObject> drop = NewBox("Coins", Vector3(1, 0, 0), Vector3(0.2f, 0.2f, 0.2f));
    drop->set_layer(kDropLayer);
    Ref<Game::ExpiringPickup> pickup = drop->AddComponent<Game::ExpiringPickup>();
    pickup->value = 8;
    pickup->SetKind(15);
    // The drop is required to be gone only after the six further frames below, so the second blast
    // may still meet it and must not collect it again.
    for (int32_t blasts = 0; blasts < 2; ++blasts)
    {
        Ref<Game::ExplosionDamage> blast = NewObject("Blast", Vector3(0, 0, 0), {})->AddComponent<Game::ExplosionDamage>();
        // -1 has every bit set, so the mask takes in all layers, the drop's layer 10 among them.
        blast->layerMask = KeltoEngine::LayerMask(-1);
        Frame(kFrame, {});
    }
    EXPECT_EQ(m_Stats->currencyEarned, 45) << "applied once for two blasts";
    EXPECT_EQ(m_Stats->pickupCount, 1);
    for (int32_t frame = 0; frame < 6; ++frame)
        Frame(kFrame, {});
    EXPECT_FALSE(drop);
}

TEST_F(BattleCallsTest, AKillingHitOnTheEnemysHealthIsRewardedOnce)
{
    Ref<GameObject> enemy = NewEnemy("Enemy", Vector3(0, 0, 4), CodeOfClass(3), 10, 5);
    enemy->AddComponent("Animation"_s);
    // A kill while stunned is counted on top of the ordinary one, which is why defeatsBySlot[2]
    // goes up by 2 for a single enemy.
    enemy->GetComponent<QuietEnemy>()->stunned = true;
    Ref<Game::EffectAttachment> health = enemy->AddComponent<Game::EffectAttachment>();
    // What its start would find: the battle on the player, the top quality.
    health->battle = m_Battle;
    health->qualityLevel = 2;
    // 10 life against a hit of 25: the first hit is enough to kill.
    health->SetHealth(10.0f);
    m_Battle->enemiesAlive = 1;
    m_PlayerController->slotInHand = 2;
    // Read before the hit, so the check is for a rise of one and does not depend on where the
    // counter starts.
    const int32_t specials = Game::GameState::Statics().profile->battleCounterD;

    // A direct special shot (the player's flags) that kills.
    EXPECT_TRUE(health->TakeDamage(true, true, true, false, 25.0f));
    EXPECT_FALSE(health->TakeDamage(true, true, true, false, 25.0f)) << "already dead";
    // The totals are read after both calls: a second reward would show here as 2 defeats, 20
    // earned and 10 currency.
    EXPECT_EQ(m_Stats->defeatCount, 1);
    EXPECT_EQ(m_Stats->defeatsBySlot[2], 2) << "the slot in hand and the stunned kill";
    EXPECT_EQ(m_Stats->stunnedKills, 1);
    EXPECT_EQ(Game::GameState::Statics().profile->battleCounterD, specials + 1);
    EXPECT_EQ(m_Stats->earnedValueA, 10);
    EXPECT_EQ(m_Stats->currencyEarned, 5);
    EXPECT_EQ(m_Battle->enemiesAlive, 0);
    EXPECT_EQ(CallsOf("count down").size(), 1u);
    EXPECT_EQ(ClonesOf("Text Label").size(), 1u) << "the special-kill label";
    // The enemy's removal is checked only once a frame has run.
    Frame(kFrame, {});
    EXPECT_FALSE(enemy);
}

TEST_F(BattleCallsTest, AStickyProjectileOnThePlayerChargesItsDamage)
{
    Ref<Game::StickyProjectile> projectile =
        NewObject("Projectile", Vector3(0, 0, 3), {})->AddComponent<Game::StickyProjectile>();
    projectile->SetDamage(30.0f);
    projectile->Explode(true, false, Vector3(0, 0, 0), KeltoEngine::Quaternion(0, 0, 0, 1));
    // 100 life less the 30 set on the projectile.
    EXPECT_EQ(m_Stats->health, 70.0f);
    EXPECT_EQ(TextOf(m_Battle->lifeText), "70");
    EXPECT_TRUE(Game::RendererBlink::Statics().flashing);
}

TEST_F(BattleCallsTest, ThePausePanelResumesAndGivesUp)
{
    m_PauseMenu->battleController = m_Battle;
    m_Battle->ShowPausePanel(true);
    // Drops what showing the panel recorded, so the exact list below holds only what Resume did,
    // in its order.
    Calls().clear();
    m_PauseMenu->Resume();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"paused false", "pause menu hidden", "caps"}));
    EXPECT_FALSE(m_Battle->battleOver);

    m_Battle->ShowPausePanel(true);
    Calls().clear();
    m_PauseMenu->GiveUp();
    EXPECT_TRUE(m_Battle->HasGivenUp());
    EXPECT_TRUE(m_Battle->battleOver);
    EXPECT_EQ(m_Battle->battleResult, 0);
    // Giving up must lift the pause too, as the battle would otherwise end while still paused.
    EXPECT_FALSE(m_Battle->paused);
    EXPECT_EQ(CallsOf("pause menu"), std::vector<std::string>{"pause menu hidden"});
}

TEST_F(BattleCallsTest, DecliningTheContinueDefeatsAndEndsTheBattle)
{
    m_ContinuePanel->battleController = m_Battle;
    // Puts the controller straight into the state of an open offer, which the next tests reach
    // through lethal damage. Declining takes it from 1 to 3, accepting from 1 back to 0.
    m_Battle->state = 1;
    m_ContinuePanel->Decline();
    EXPECT_TRUE(m_Battle->IsDefeated());
    EXPECT_EQ(m_Battle->state, 3);
    EXPECT_TRUE(m_Battle->battleOver);
    EXPECT_EQ(m_Battle->battleResult, 0);
    EXPECT_EQ(CallsOf("continue"), std::vector<std::string>{"continue panel hidden 0.00"});
    EXPECT_EQ(CallsOf("paused"), std::vector<std::string>{"paused false"});
    // Stops at the first end panel call, with 26 frames as the limit. The "continue panel hidden"
    // call recorded above does not count as a "panel" call, or the loop would end at once.
    for (int32_t frame = 0; frame < 26 && CallsOf("panel").empty(); ++frame)
        Frame(kFrame, {});
    EXPECT_EQ(CallsOf("panel"), std::vector<std::string>{"panel 2"});
    EXPECT_EQ(CallsOf("build list").size(), 1u);
}
TEST_F(BattleCallsTest, AcceptingTheContinueRestoresThePlayerWithSupportAndAWhileOfSafety)
{
    Ref<GameObject> prefab = NewObject("Support", Vector3(0, 0, 0), {"Rigidbody"});
    prefab->AddComponent<Game::SupportObject>();
    MakePrefab(prefab);
    // The support object is cloned from this path when the offer is accepted, so the prefab must
    // be registered before that.
    SetResource(Game::GameData::Statics().supportPrefabPath->ToUtf8(), prefab);
    m_PlayerController->profile = m_Stats;
    m_PlayerController->magazineSize = Array<int32_t>::New({30, 8, 1});
    m_PlayerController->reserveAmmo = Array<int32_t>::New({120, 40, 3});
    // All three weapons start below their magazine size, so each slot has to change to pass: 0 to
    // 30, 2 to 8 and 0 to 1.
    m_Stats->loadedRounds = Array<int32_t>::New({0, 2, 0});
    m_Stats->reserveRounds = Array<int32_t>::New({0, 0, 0});
    m_ContinuePanel->battleController = m_Battle;
    // Must be set before the lethal hit, because without it the battle is lost at once and no
    // offer opens.
    m_ContinuePanel->affordable = true;
    m_Battle->TakeDamage(100000);
    ASSERT_EQ(m_Battle->state, 1) << "the offer is open";
    EXPECT_TRUE(m_Battle->paused);

    m_ContinuePanel->Accept();
    EXPECT_EQ(m_Battle->state, 0);
    EXPECT_FALSE(m_Battle->paused);
    EXPECT_FALSE(m_Battle->battleOver);
    EXPECT_EQ(ClonesOf("Support").size(), 1u) << "kind 6: the support object";
    EXPECT_TRUE(m_Battle->invulnerable) << "kind 5";
    EXPECT_EQ(m_Battle->invulnerableDuration, 3.0f);
    EXPECT_EQ(m_Stats->health, Game::PlayerProfile::Statics().maxHealth);
    EXPECT_EQ(TextOf(m_Battle->lifeText), std::to_string(int(Game::PlayerProfile::Statics().maxHealth)));
    for (int32_t slot = 0; slot < 3; ++slot)
        EXPECT_EQ(m_Stats->loadedRounds[slot], m_PlayerController->magazineSize[slot]) << "every weapon refilled";
    // No frame has run since the accept, so the 3 seconds of safety cannot have run out.
    m_Battle->TakeDamage(100000);
    EXPECT_EQ(m_Stats->health, Game::PlayerProfile::Statics().maxHealth) << "no damage while safe";
}

TEST_F(BattleCallsTest, AnUnansweredContinueOfferEndsTheBattleByRealTime)
{
    m_ContinuePanel->battleController = m_Battle;
    m_ContinuePanel->affordable = true;
    m_Battle->TakeDamage(100000);
    ASSERT_EQ(m_Battle->state, 1);
    // Kept from the moment the offer opens, to compare with the clock after the loop.
    const float deadline = m_Battle->continueDeadline;
    // The fixture's controller stands its Update in for nothing: the real
    // one runs here, a frame at a time.
    for (int32_t frame = 0; frame < 400 && !m_Battle->battleOver; ++frame)
    {
        Frame(kFrame, {});
        // The qualified name skips virtual dispatch, so this runs the controller's own Update and
        // not the fixture's override. It comes after Frame so that it sees the new time.
        m_Battle->Game::BattleController::Update();
    }
    EXPECT_TRUE(m_Battle->battleOver);
    EXPECT_TRUE(m_Battle->IsDefeated());
    EXPECT_GE(KeltoEngine::Time::get_realtimeSinceStartup(), deadline) << "not before the deadline";
    EXPECT_EQ(CallsOf("continue").back(), "continue panel hidden 0.00");
}
} // namespace
} // namespace BattleRewards
