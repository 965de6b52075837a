#pragma once
// The target and spawner scripts in-process, on the effect scripts' engine
// (physics, audio, delayed destruction, a virtual clock). Recording
// controllers of modes B and C sit on a player-tagged object and write what
// they are told into one report list; the layers the scripts test are
// registered; the engine's random ranges can be scripted (each scripted
// draw also records the range it was asked for), and draw from a seeded
// generator of the test otherwise.

#include "Game/Battle/BattleControllerModeB.h"
#include "Game/Battle/BattleControllerModeC.h"
#include "Game/Battle/Hits/ExplosionDamage.h"
#include "Game/Effects/Tests/EffectsTestFixture.h"

#include "ScriptingApi/Physics/Collision.h"

#include <string>
#include <utility>
#include <vector>

namespace TargetsTest
{
using namespace Aotrun;

// Reports "hit <name>", "missed <name>", "spawned <count>"; waveRemaining
// is what it allows, lowered by each spawn as the controller does.
class RecordingModeB : public Game::BattleControllerModeB
{
    KELTO_MANAGED_CLASS(RecordingModeB, Game::BattleControllerModeB)
    KELTO_METHOD(public_override, void, Awake, ());
    KELTO_METHOD(public_override, void, Start, ());
    // The wave plan, the HUD and the clean-up stay out of the way.
    KELTO_METHOD(public_override, void, Update, ());
    KELTO_METHOD(public_override, void, ClearRegistries, ());
    KELTO_METHOD(public_override, void, OnTargetDestroyed, (Ref<KeltoEngine::GameObject> target));
    KELTO_METHOD(public_override, void, OnEnemyKilled, (Ref<KeltoEngine::GameObject> enemy));
    KELTO_METHOD(public_override, void, OnSpawned, (int32_t count));
    KELTO_METHOD(public_override, int32_t, GetWaveRemaining, ());
};

// As mode B's, with "gone" and "bonus <name>".
class RecordingModeC : public Game::BattleControllerModeC
{
    KELTO_MANAGED_CLASS(RecordingModeC, Game::BattleControllerModeC)
    KELTO_METHOD(public_override, void, Awake, ());
    KELTO_METHOD(public_override, void, Start, ());
    KELTO_METHOD(public_override, void, Update, ());
    KELTO_METHOD(public_override, void, ClearRegistries, ());
    KELTO_METHOD(public_override, void, TargetGone, ());
    KELTO_METHOD(public_override, void, OnTargetDestroyed, (Ref<KeltoEngine::GameObject> target));
    KELTO_METHOD(public_override, void, OnEnemyKilled, (Ref<KeltoEngine::GameObject> enemy));
    KELTO_METHOD(public_override, void, ShowScorePopup, (Ref<KeltoEngine::GameObject> at));
    KELTO_METHOD(public_override, void, OnSpawned, (int32_t count));
    KELTO_METHOD(public_override, int32_t, GetWaveRemaining, ());
};

// Managed arrays of these values.
Ref<Array<float>> Numbers(const std::vector<float>& values);
Ref<Array<int32_t>> Indices(const std::vector<int32_t>& values);

// The layers of the scripts' texts.
constexpr int32_t kTargetLayer = 17, kExcludedLayer = 16;

class TargetsTest : public EffectsTest::EffectsTest
{
protected:
    void SetUp() override;

    // A line of the test's own among the reports.
    static void Note(const std::string& line);
    // The reports since the last call, in order.
    static std::vector<std::string> TakeReports();
    // A player-tagged object holding the controller, allowing that many
    // spawns.
    static Ref<RecordingModeB> NewModeB(int32_t spawnsAllowed);
    static Ref<RecordingModeC> NewModeC(int32_t spawnsAllowed);
    // The next float draws answer these, in order.
    static void ScriptDraws(std::vector<float> values);
    // The (min, max) of every float draw since the last call.
    static std::vector<std::pair<float, float>> TakeDrawRanges();
    // The collision other's box collider reports to self's.
    static Ref<KeltoEngine::Collision> Touch(const Ref<KeltoEngine::GameObject>& self,
                                              const Ref<KeltoEngine::GameObject>& other);
    static void SetLayer(const Ref<KeltoEngine::GameObject>& object, int32_t layer);
    // Whether the engine object has gone (destroyed).
    static bool Gone(const Ref<KeltoEngine::Object>& object) { return !object; }
};
} // namespace TargetsTest
