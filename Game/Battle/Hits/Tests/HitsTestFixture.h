#pragma once
// The hit scripts in-process, on the battle scripts' engine (virtual clock,
// physics, coroutines, delayed destruction): the hit layers and tags
// registered, prefabs made as asset objects (never in the scene themselves),
// a player profile for the kill records, and recording stand-ins for the
// enemy health, the drop and the enemy's blast reaction.

#include "Game/Battle/Tests/BattleTestFixture.h"

#include "Game/Battle/BattleController.h"
#include "Game/Effects/Enemies/EffectAttachment.h"
#include "Game/Effects/ExpiringPickup.h"
#include "Game/Enemies/EnemyBase.h"
#include "Game/State/PlayerProfile.h"

#include "Platform/Aotrun/Handle.h"

#include <string>
#include <vector>

namespace HitsFixture
{
using namespace Aotrun;
using KeltoEngine::GameObject;
using SceneBehavioursTest::Show;
using KeltoEngine::Vector3;

// The health's calls, in order, as text ("kind 1", "hit true false false
// false 50.00"...).
std::vector<std::string>& HealthCalls();

// Takes damage from health; a hit that brings it to 0 reports a kill. It
// ignores hits while wasHit is set.
class RecordingHealth : public Game::EffectAttachment
{
    KELTO_MANAGED_CLASS(RecordingHealth, Game::EffectAttachment)

    KELTO_METHOD(public_override, float, GetHealth, ());
    KELTO_METHOD(public_override, bool, WasHit, ());
    KELTO_METHOD(public_override, bool, TakeDamage, (bool flagA, bool flagB, bool flagC, bool flagD, float amount));
    KELTO_METHOD(public_override, void, SetHitForce, (float value));
    KELTO_METHOD(public_override, void, SetHitRadius, (float value));
    KELTO_METHOD(public_override, void, SetHitPoint, (KeltoEngine::Vector3 value));
    KELTO_METHOD(public_override, void, SetHitKind, (int32_t value));
};

// An enemy that does nothing but record the blasts handed to it.
class RecordingEnemy : public Game::EnemyBase
{
    KELTO_MANAGED_CLASS(RecordingEnemy, Game::EnemyBase)

    KELTO_FIELD(public, float, blasted);
    KELTO_METHOD(public_override, void, Start, ());
    KELTO_METHOD(public_override, void, ApplyBlast, (float value));
};

// A battle controller that records the drops granted, the damage taken and
// the weak-spot bonuses ("drop 7 Coin 2", "damage 30.00", "bonus") and does
// nothing else.
std::vector<std::string>& BattleCalls();
class RecordingBattle : public Game::BattleController
{
    KELTO_MANAGED_CLASS(RecordingBattle, Game::BattleController)

    KELTO_METHOD(public_override, void, Awake, ());
    KELTO_METHOD(public_override, void, Start, ());
    KELTO_METHOD(public_override, void, Update, ());
    KELTO_METHOD(public_override, void, ShowFloatingText, (int32_t kind, Ref<GameObject> target, int32_t value));
    KELTO_METHOD(public_override, void, TakeDamage, (float amount));
    KELTO_METHOD(public_override, void, AddBonusCount, ());
};

class HitsTest : public BattleTest::BattleTest
{
protected:
    static constexpr int32_t kTargetLayer = 8, kDropLayer = 10, kBystanderLayer = 14, kReactiveLayer = 15;

    void SetUp() override;
    void TearDown() override;

    // Marks object and its components as an asset's: never awake, started
    // or active in the scene; its clones are ordinary scene objects.
    static void MakePrefab(const Ref<GameObject>& object);
    // An explosion prefab (ExplosionDamage over every layer) and a prop on
    // the reactive layer that blows up into it.
    Ref<GameObject> NewExplosionPrefab();
    Ref<GameObject> NewProp(const char* name, Vector3 position, const Ref<GameObject>& explosion);
    // A box target with a recording health of that many points.
    Ref<GameObject> NewTarget(const char* name, Vector3 position, int32_t layer, bool damageable, float health);
    static void SetTag(const Ref<GameObject>& object, const char* tag);
    // The clones of prefab in the scene (by their name).
    static int32_t CountClones(const Ref<GameObject>& prefab);
    static int32_t MultiKillRecord();
    // A drop on the drop layer holding value, of that kind.
    Ref<Game::ExpiringPickup> NewDrop(const char* name, Vector3 position, int32_t value, int32_t kind);
    // A player object (tagged) carrying a recording battle controller.
    Ref<RecordingBattle> NewPlayerWithBattle();

private:
    bool m_OwnRegistries = false;
    Handle<Game::PlayerProfile> m_Profile;
};
} // namespace HitsFixture
