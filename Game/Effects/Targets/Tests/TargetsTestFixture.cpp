/*
 * Gives the target tests recording controllers and repeatable random numbers, all kept in
 * file-level state. The controllers turn hits, misses and spawns into lines through Report, and a
 * test drains them with TakeReports, in order with its own lines from Note. SetUp puts the two
 * scripted functions in place of the engine's random ranges, then empties the shared lists and
 * reseeds the generator. It therefore has to run before a test scripts draws or expects reports.
 */
#include "Game/Effects/Targets/Tests/TargetsTestFixture.h"

#include "Game/Effects/Audio/SoundManager.h"
#include "Game/Effects/Audio/SoundPlayer.h"
#include "Game/Effects/Targets/ExplosionBehaviour.h"
#include "Game/Effects/Targets/JointCluster.h"
#include "Game/Effects/Targets/TargetTexts.h"
#include "Game/Effects/Targets/TargetWatcher.h"

#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Physics/Collision.h"

#include "Platform/Aotrun/ClassBuilder.h"

#include "Runtime/Objects/TagsAndLayers.h"
#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include <deque>
#include <random>

namespace
{
std::vector<std::string> s_Reports;
std::deque<float> s_ScriptedDraws;
std::vector<std::pair<float, float>> s_DrawRanges;
std::mt19937 s_Random;

std::string NameOf(const Aotrun::Ref<KeltoEngine::GameObject>& object)
{
    // A destroyed object tests as null too, so a report about one reads "null" instead of failing
    // on get_name.
    return object ? object->get_name()->ToUtf8() : std::string("null");
}

// The script asset through which a look-up by class name finds T (and its
// subclasses).
template<class T>
void EnsureScriptAsset()
{
    // SetUp runs for each test, so the asset is created only when the look-up finds none; a repeat
    // call adds no second one.
    ScriptingClass* klass = ScriptingClassFromSystemType(Aotrun::TypeObjectOf<T>().Get());
    if (!FindScriptAssetForClass(GetScriptingManager()->GetScripts(), klass))
        CreateScriptAssetForClass(klass);
}

void Report(const std::string& line) { s_Reports.push_back(line); }

float ScriptedRange(float min, float max)
{
    // The range is noted before the value is chosen, so scripted and generated draws are recorded
    // alike. A scripted value is returned as it is, without clamping: after ScriptDraws({5}), a
    // draw from 0 to 1 gives 5.
    s_DrawRanges.emplace_back(min, max);
    if (!s_ScriptedDraws.empty())
    {
        const float value = s_ScriptedDraws.front();
        s_ScriptedDraws.pop_front();
        return value;
    }
    return std::uniform_real_distribution<float>(min, max)(s_Random);
}

int32_t ScriptedRangeInt(int32_t min, int32_t max)
{
    // The upper bound is exclusive here but inclusive in the standard distribution, hence max - 1:
    // (0, 3) gives 0, 1 or 2. An empty range such as (2, 2) returns min, because the distribution
    // needs its bounds in order. Whole-number draws are neither scripted nor recorded.
    if (max <= min)
        return min;
    return std::uniform_int_distribution<int32_t>(min, max - 1)(s_Random);
}
} // namespace

namespace TargetsTest
{
using KeltoEngine::GameObject;

void RecordingModeB::Awake() {}
void RecordingModeB::Start() {}
void RecordingModeB::Update() {}
void RecordingModeB::ClearRegistries() {}
void RecordingModeB::OnTargetDestroyed(Ref<GameObject> target) { Report("hit " + NameOf(target)); }
void RecordingModeB::OnEnemyKilled(Ref<GameObject> enemy) { Report("missed " + NameOf(enemy)); }
void RecordingModeB::OnSpawned(int32_t count)
{
    // One call uses up one spawn, however large count is; GetWaveRemaining then answers with the
    // lowered figure.
    waveRemaining = waveRemaining - 1;
    Report("spawned " + std::to_string(count));
}
int32_t RecordingModeB::GetWaveRemaining() { return waveRemaining; }

void RecordingModeC::Awake() {}
void RecordingModeC::Start() {}
void RecordingModeC::Update() {}
void RecordingModeC::ClearRegistries() {}
void RecordingModeC::TargetGone() { Report("gone"); }
void RecordingModeC::OnTargetDestroyed(Ref<GameObject> target) { Report("hit " + NameOf(target)); }
void RecordingModeC::OnEnemyKilled(Ref<GameObject> enemy) { Report("missed " + NameOf(enemy)); }
void RecordingModeC::ShowScorePopup(Ref<GameObject> at) { Report("bonus " + NameOf(at)); }
void RecordingModeC::OnSpawned(int32_t count)
{
    waveRemaining = waveRemaining - 1;
    Report("spawned " + std::to_string(count));
}
int32_t RecordingModeC::GetWaveRemaining() { return waveRemaining; }

Ref<Array<float>> Numbers(const std::vector<float>& values)
{
    Ref<Array<float>> numbers = Array<float>::New(static_cast<int32_t>(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        numbers[static_cast<int32_t>(i)] = values[i];
    return numbers;
}

Ref<Array<int32_t>> Indices(const std::vector<int32_t>& values)
{
    Ref<Array<int32_t>> indices = Array<int32_t>::New(static_cast<int32_t>(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        indices[static_cast<int32_t>(i)] = values[i];
    return indices;
}


void TargetsTest::SetUp()
{
    EffectsTest::SetUp();
    RegisterLayer(kTargetLayer, Game::TargetTexts::kTargetLayer);
    RegisterLayer(kExcludedLayer, Game::TargetTexts::kExcludedLayer);
    // Before the scripts' first draw resolves the call.
    Aotrun::AddInternalCall("KeltoEngine.Random::Range(System.Single,System.Single)", &ScriptedRange);
    Aotrun::AddInternalCall("KeltoEngine.Random::RandomRangeInt(System.Int32,System.Int32)", &ScriptedRangeInt);
    EnsureScriptAsset<Game::TargetWatcher>();
    EnsureScriptAsset<Game::JointCluster>();
    EnsureScriptAsset<Game::ExplosionDamage>();
    EnsureScriptAsset<Game::ExplosionBehaviour>();
    EnsureScriptAsset<Game::SoundPlayer>();
    EnsureScriptAsset<Game::SoundManager>();
    // These lists are static and outlive a test, so leftovers of the previous one are dropped
    // here, along with anything recorded during the set-up above.
    s_Reports.clear();
    s_ScriptedDraws.clear();
    s_DrawRanges.clear();
    // The same seed for each test keeps its unscripted draws independent of which tests ran before
    // it.
    s_Random.seed(175);
    SetDebugBuild(true);
}

void TargetsTest::Note(const std::string& line) { Report(line); }

std::vector<std::string> TargetsTest::TakeReports()
{
    std::vector<std::string> taken;
    // The swap hands over the lines and leaves the shared list empty, so the next call returns
    // only later ones.
    taken.swap(s_Reports);
    return taken;
}

Ref<RecordingModeB> TargetsTest::NewModeB(int32_t spawnsAllowed)
{
    Ref<GameObject> player = NewObject("Player", KeltoEngine::Vector3(0, 0, 0), {});
    TagAsPlayer(player);
    Ref<RecordingModeB> controller = player->AddComponent<RecordingModeB>();
    // The allowance can be set only after AddComponent has returned the controller; the empty
    // Awake does not touch it.
    controller->waveRemaining = spawnsAllowed;
    return controller;
}

Ref<RecordingModeC> TargetsTest::NewModeC(int32_t spawnsAllowed)
{
    Ref<GameObject> player = NewObject("Player", KeltoEngine::Vector3(0, 0, 0), {});
    TagAsPlayer(player);
    Ref<RecordingModeC> controller = player->AddComponent<RecordingModeC>();
    controller->waveRemaining = spawnsAllowed;
    return controller;
}

// Replaces the queue instead of adding to it: values still undrawn from an earlier call are lost.
void TargetsTest::ScriptDraws(std::vector<float> values) { s_ScriptedDraws.assign(values.begin(), values.end()); }

std::vector<std::pair<float, float>> TargetsTest::TakeDrawRanges()
{
    std::vector<std::pair<float, float>> taken;
    taken.swap(s_DrawRanges);
    return taken;
}

Ref<KeltoEngine::Collision> TargetsTest::Touch(const Ref<GameObject>& self, const Ref<GameObject>& other)
{
    // The collision has a single contact point, at other's position.
    return Cast<KeltoEngine::Collision>(NewCollision(self, other, {other->get_transform()->get_position()}));
}

void TargetsTest::SetLayer(const Ref<GameObject>& object, int32_t layer) { object->set_layer(layer); }
} // namespace TargetsTest

KELTO_REGISTER_CLASS(::TargetsTest::RecordingModeB, "Assembly-CSharp", "Game.Tests", "RecordingModeB") {}
KELTO_REGISTER_CLASS(::TargetsTest::RecordingModeC, "Assembly-CSharp", "Game.Tests", "RecordingModeC") {}
