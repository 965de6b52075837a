#pragma once
// The walking fighter kinds on the enemies' test engine: an enemy on a
// sixteen-clip model (clip i lasts (i + 1) / 4 s; ten clips for the ten-clip
// model) with recording companions, a player with a recording battle
// controller, and a trace of what the enemy did on the virtual clock: its
// state changes, the clips it started (queued copies marked), the weapon
// calls, the health calls and the controller calls, each with the time;
// a state change names the waypoint id the enemy heads for or stands at.

#include "Game/Battle/BattleController.h"
#include "Game/Effects/Enemies/EffectAttachment.h"
#include "Game/Effects/Enemies/EffectSpawner.h"
#include "Game/Enemies/EnemyBase.h"
#include "Game/Enemies/Tests/EnemiesTestFixture.h"

#include <functional>
#include <string>
#include <vector>

class Animation;

namespace EnemyKindsTestClasses
{
using namespace Aotrun;

// Notes every weapon call; the mode reads back what was set.
class TraceSpawner : public Game::EffectSpawner
{
    KELTO_MANAGED_CLASS(TraceSpawner, Game::EffectSpawner)
    KELTO_METHOD(public_override, bool, Equip, ());
    KELTO_METHOD(public_override, bool, Equip, (bool reseat, bool refreshPoints));
    KELTO_METHOD(public_override, void, DetachPart, ());
    KELTO_METHOD(public_override, void, SetWeaponMode, (int32_t mode));
    KELTO_METHOD(public_override, int32_t, GetWeaponMode, ());
    KELTO_METHOD(public_override, void, CancelShotObject, ());
    KELTO_METHOD(public_override, void, Attack, (int32_t value));
    KELTO_METHOD(public_override, void, SetHand, (int32_t code));
    KELTO_METHOD(public_override, void, SetTarget, (Ref<KeltoEngine::Transform> value));
    KELTO_METHOD(public_override, void, PlayShotSound, ());
};

// Health and attack power as fields; the break flag is the test's.
class TraceHealth : public Game::EffectAttachment
{
    KELTO_MANAGED_CLASS(TraceHealth, Game::EffectAttachment)
    KELTO_METHOD(public_override, float, GetHealth, ());
    KELTO_METHOD(public_override, void, SetHealth, (float value));
    KELTO_METHOD(public_override, int32_t, GetAttack, ());
    KELTO_METHOD(public_override, void, ResetDamageTaken, ());
    KELTO_METHOD(public_override, bool, IsThresholdReached, ());
};

// Notes the damage and the exits; its own start-up does nothing.
class TraceBattle : public Game::BattleController
{
    KELTO_MANAGED_CLASS(TraceBattle, Game::BattleController)
    KELTO_METHOD(public_override, void, Awake, ());
    KELTO_METHOD(public_override, void, Start, ());
    KELTO_METHOD(public_override, void, Update, ());
    KELTO_METHOD(public_override, void, TakeDamage, (float amount));
    KELTO_METHOD(public_override, void, OnEnemyRemoved, (Ref<KeltoEngine::GameObject> enemy));
};
} // namespace EnemyKindsTestClasses

namespace EnemiesTest
{
// A behaviour step: clip pair, fade or hold time, hold flag, then the
// attack step's fire time, effect mode and direct-damage flag.
using Step = std::vector<float>;

class EnemyKindsTest : public EnemiesTest
{
public:
    // What the recording companions answer; Note adds a trace line.
    static float s_Health;
    static int32_t s_Attack;
    static bool s_Broken;
    static void Note(const std::string& what);
    // Only the lines of trace containing what.
    static std::vector<std::string> Lines(const std::vector<std::string>& trace, const std::string& what);
    // The lines of a trace without their times.
    static std::vector<std::string> Untimed(const std::vector<std::string>& trace);

protected:
    void SetUp() override;
    void TearDown() override;

    // A point of group with no random spread (the traces stay the same).
    Ref<Game::SpawnPoint> Point(int32_t group, int32_t id, KeltoEngine::Vector3 at);
    // The player at position with the recording controller.
    Ref<KeltoEngine::GameObject> Player(KeltoEngine::Vector3 at);
    // The enemy's object: model, layout B, controller and the companions
    // (either left out when asked); the kind is added by Enemy.
    Ref<KeltoEngine::GameObject> Body(int32_t clips = 16, bool spawner = true, bool health = true);
    // The kind on body in group, with its lists; started by the next frame.
    template<class Kind>
    Ref<Kind> Enemy(const Ref<KeltoEngine::GameObject>& body, int32_t group, const std::vector<float>& params,
                    const std::vector<Step>& windUp, const std::vector<Step>& attack = {})
    {
        Ref<Kind> kind = body->AddComponent<Kind>();
        Configure(kind, group, params, windUp, attack);
        m_State = [kind]() { return kind->state; };
        m_Point = [kind]() { return kind->waypointId; };
        return kind;
    }
    // The kind on body in group with the behaviour lists of its record's
    // entry in the game data; started by the next frame.
    template<class Kind>
    Ref<Kind> EnemyFromRecord(const Ref<KeltoEngine::GameObject>& body, int32_t group, int32_t code)
    {
        Ref<Kind> kind = body->AddComponent<Kind>();
        kind->spawnGroup = group;
        kind->enemyCode = code;
        kind->LoadRecord();
        m_State = [kind]() { return kind->state; };
        m_Point = [kind]() { return kind->waypointId; };
        return kind;
    }
    // Frames of kFrame until done (or seconds pass: a failure).
    void RunUntil(const std::function<bool()>& done, float seconds);
    void RunFor(float seconds);
    // One frame: the enemy updated, then observed.
    void NextFrame();
    // From now on each frame ends with the legacy animation's pass, as the
    // player runs it (path clones move).
    void AnimateEveryFrame() { m_Animate = true; }

    // The trace since the last call, "t <time> <what>" per line.
    std::vector<std::string> TakeTrace();

    std::vector<std::string> m_StateNames;

private:
    void Configure(const Ref<Game::EnemyBase>& enemy, int32_t group, const std::vector<float>& params,
                   const std::vector<Step>& windUp, const std::vector<Step>& attack);
    void Observe();
    std::function<int32_t()> m_State, m_Point;
    int32_t m_LastState = -1;
    bool m_Animate = false;
    ::Animation* m_Model = nullptr;
    std::vector<std::string> m_Playing;
};
} // namespace EnemiesTest
