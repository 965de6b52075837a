#pragma once
// The enemy weapon and health components in-process, on the effect scripts'
// engine (physics, legacy animation, audio, delayed destruction, a virtual
// clock). Their partners are recording stand-ins that write what they are
// told into one call list: a battle controller on a player-tagged object, a
// flying attack object, a death-clip animator, a preset sound and an enemy
// behaviour that does nothing. The class names the components look their
// partners up by are known to the engine, and the shared random generator
// is seeded per test; its float ranges are recorded.

#include "Game/Battle/BattleController.h"
#include "Game/Effects/Audio/PresetSoundPlayer.h"
#include "Game/Effects/Enemies/EffectAttachment.h"
#include "Game/Effects/Enemies/EffectSpawner.h"
#include "Game/Effects/Tests/EffectsTestFixture.h"
#include "Game/Enemies/CharacterAnimator.h"
#include "Game/Enemies/DestructibleAnimated.h"
#include "Game/Enemies/EnemyBase.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace EnemyEffectsTest
{
using namespace Aotrun;
using ::EffectsTest::MainTextureOffsetOf;

// A line of the test's own among the calls.
void Note(const std::string& line);
// To three decimals, without trailing zeros ("-0" reads "0").
std::string R(float value);
std::string R(KeltoEngine::Vector3 v);

// What the stand-ins were told, in order.
std::vector<std::string>& Calls();
std::vector<std::string> TakeCalls();

// The (min, max) of every float draw of the engine's random ranges since
// the last call. The draws come from a generator seeded per test.
std::vector<std::pair<float, float>> TakeDrawRanges();

// "killed <enemy> <five flags as 0/1>"; GetFactor answers distance.
class KillRecorder : public Game::BattleController
{
    KELTO_MANAGED_CLASS(KillRecorder, Game::BattleController)
    KELTO_FIELD(public, float, distance);
    KELTO_METHOD(public_override, void, Awake, ());
    KELTO_METHOD(public_override, void, Start, ());
    KELTO_METHOD(public_override, void, Update, ());
    KELTO_METHOD(public_override, void, OnEnemyKilled,
                 (Ref<KeltoEngine::GameObject> enemy, bool b1, bool b2, bool b3, bool b4, bool b5));
    KELTO_METHOD(public_override, float, GetFactor, ());
};

// "clip <n>", "damage <n>", "hits <n>", "removed"; its hit points count
// down and Remove destroys its object.
class ShotObjectRecorder : public Game::DestructibleAnimated
{
    KELTO_MANAGED_CLASS(ShotObjectRecorder, Game::DestructibleAnimated)
    KELTO_METHOD(public_override, void, SetDamage, (int32_t value));
    KELTO_METHOD(public_override, void, PlayReversed, (int32_t index));
    KELTO_METHOD(public_override, bool, ApplyDamage, (int32_t amount));
    KELTO_METHOD(public_override, void, Remove, ());
};

// "death clip <fade>"; the clip runs while elapsed is below runFor.
class DeathAnimator : public Game::CharacterAnimator
{
    KELTO_MANAGED_CLASS(DeathAnimator, Game::CharacterAnimator)
    KELTO_FIELD(public, float, runFor);
    KELTO_METHOD(public_override, void, Awake, ());
    KELTO_METHOD(public_override, void, Start, ());
    KELTO_METHOD(public_override, void, PlayDeath, (float fade));
    KELTO_METHOD(public_override, bool, IsClipRunningAfter, (float elapsed, float delay, float extra));
};

// "shot sound" for each configured play, answering source.
class PresetRecorder : public Game::PresetSoundPlayer
{
    KELTO_MANAGED_CLASS(PresetRecorder, Game::PresetSoundPlayer)
    KELTO_FIELD(public, Ref<KeltoEngine::AudioSource>, source);
    KELTO_METHOD(public_override, void, Start, ());
    KELTO_METHOD(public_override, Ref<KeltoEngine::AudioSource>, PlayConfigured, ());
};

// An enemy behaviour that stands still.
class StillEnemy : public Game::EnemyBase
{
    KELTO_MANAGED_CLASS(StillEnemy, Game::EnemyBase)
    KELTO_METHOD(public_override, void, Start, ());
};

// A case of a table: what it does and the calls and notes it leaves.
struct Case
{
    const char* name;
    std::function<void()> run;
    std::vector<std::string> expected;
};

class EnemyEffectsTest : public EffectsTest::EffectsTest
{
protected:
    // Each case from empty calls, compared with its expected list.
    template<size_t N>
    static void RunCases(const Case (&cases)[N])
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            TakeCalls();
            c.run();
            EXPECT_EQ(TakeCalls(), c.expected);
        }
    }

    // One 60 fps frame.
    static constexpr float kStep = 1.0f / 60.0f;

    void SetUp() override;
    void TearDown() override;

    // The player-tagged object with the recording controller.
    static Ref<KillRecorder> NewPlayer();
    // An inactive object (so the components wake once it is set up) with
    // component T; the caller fills the fields and activates it.
    template<class T>
    static Ref<T> NewAsleep(const char* name, KeltoEngine::Vector3 at)
    {
        Ref<KeltoEngine::GameObject> object = NewObject(name, at, {});
        object->SetActive(false);
        return object->AddComponent<T>();
    }
    // A free body of a unit box: no gravity, mass 1.
    static Ref<KeltoEngine::GameObject> NewBody(const char* name, KeltoEngine::Vector3 at);
    // A weapon model: root name, children "EjectionPoint", "Muzzle" and
    // partName at distinct offsets (a null partName leaves that one out).
    static Ref<KeltoEngine::GameObject> NewWeapon(const char* name, KeltoEngine::Vector3 at, const char* partName);
    // The engine's frame, then LateUpdate to updated.
    void Step(float dt, std::initializer_list<Ref<KeltoEngine::GameObject>> updated);
};

// Vectors within tolerance on every axis.
::testing::AssertionResult Near(KeltoEngine::Vector3 actual, KeltoEngine::Vector3 expected, float tolerance);
} // namespace EnemyEffectsTest
