#include "Game/Effects/Enemies/Tests/EnemyEffectsTestFixture.h"

#include "Game/Battle/Hits/EffectCapList.h"
#include "Game/Effects/Audio/SoundManager.h"
#include "Game/Effects/Audio/SoundPlayer.h"
#include "Game/Effects/Audio/TimedSelfDestroy.h"
#include "Game/Effects/Enemies/RagdollImpact.h"

#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Physics/Rigidbody.h"
#include "ScriptingApi/Testing/PlayerEngineStartup.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/ClassBuilder.h"

#include "Runtime/Scripting/Bindings/RandomBindings.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

#include <cmath>
#include <cstdio>
#include <random>

namespace EnemyEffectsTest
{
using KeltoEngine::GameObject;
using KeltoEngine::Vector3;

std::vector<std::string>& Calls()
{
    // Built on first use and shared by every recorder; callers get a reference, so what they
    // append or swap out changes the one list.
    static std::vector<std::string> s_Calls;
    return s_Calls;
}

void Note(const std::string& line) { Calls().push_back(line); }

std::string R(float value)
{
    char text[32];
    // Adding 0.0 turns a negative zero into plain zero: -0.0004 rounds to -0 and prints "0". %g
    // keeps six significant digits, so 1234.567 prints as "1234.57".
    std::snprintf(text, sizeof(text), "%g", std::round(double(value) * 1000.0) / 1000.0 + 0.0);
    return text;
}

std::string R(Vector3 v) { return "(" + R(v.x) + ", " + R(v.y) + ", " + R(v.z) + ")"; }

std::vector<std::string> TakeCalls()
{
    std::vector<std::string> taken;
    // The swap empties the shared list in the same step, so the next take holds just what was
    // recorded after this one.
    taken.swap(Calls());
    return taken;
}

namespace
{
std::vector<std::pair<float, float>> s_DrawRanges;
std::mt19937 s_Random;

float RecordedRange(float min, float max)
{
    // Recorded before the range is checked, so empty and reversed ranges show up in the list too.
    s_DrawRanges.emplace_back(min, max);
    // Also catches NaN bounds. Such a draw answers min without advancing the generator, so later
    // draws are unaffected.
    if (!(min < max))
        return min;
    return std::uniform_real_distribution<float>(min, max)(s_Random);
}

int32_t SeededRangeInt(int32_t min, int32_t max)
{
    if (max <= min)
        return min;
    // The upper bound is exclusive here but inclusive in the distribution, hence max - 1: (0, 3)
    // yields 0, 1 or 2. The check above ensures the subtraction can't overflow. Integer draws are
    // not recorded.
    return std::uniform_int_distribution<int32_t>(min, max - 1)(s_Random);
}

// Six decimals for failure messages, where R's rounding could make two differing vectors look the
// same.
std::string Precise(Vector3 v)
{
    char text[96];
    std::snprintf(text, sizeof(text), "(%.6f, %.6f, %.6f)", double(v.x), double(v.y), double(v.z));
    return text;
}

std::string Number(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", double(value));
    return text;
}
} // namespace

void KillRecorder::Awake() {}
void KillRecorder::Start() {}
void KillRecorder::Update() {}
void KillRecorder::OnEnemyKilled(Ref<GameObject> enemy, bool b1, bool b2, bool b3, bool b4, bool b5)
{
    // Each flag brings its own leading space, giving for example "killed Rat 1 0 0 0 1".
    std::string flags;
    for (bool flag : {b1, b2, b3, b4, b5})
        flags += flag ? " 1" : " 0";
    Calls().push_back("killed " + enemy->get_name()->ToUtf8() + flags);
}
float KillRecorder::GetFactor() { return distance; }

void ShotObjectRecorder::SetDamage(int32_t value) { Calls().push_back("damage " + std::to_string(value)); }
void ShotObjectRecorder::PlayReversed(int32_t index) { Calls().push_back("clip " + std::to_string(index)); }
bool ShotObjectRecorder::ApplyDamage(int32_t amount)
{
    Calls().push_back("hits " + std::to_string(amount));
    // With 5 hit points, a hit of 3 leaves 2 and answers false; another 3 leaves -1, records
    // "removed" after "hits 3" and answers true.
    hitPoints = hitPoints - amount;
    if (hitPoints > 0)
        return false;
    Remove();
    return true;
}
void ShotObjectRecorder::Remove()
{
    Calls().push_back("removed");
    // Destroys the root of the hierarchy, so a recorder on a child takes the whole object tree
    // with it.
    Destroy(get_transform()->get_root()->get_gameObject());
}

void DeathAnimator::Awake() {}
void DeathAnimator::Start() {}
void DeathAnimator::PlayDeath(float fade) { Calls().push_back("death clip " + Number(fade)); }
// The comparison is strict: at elapsed equal to runFor the clip has ended, and a runFor of 0 means
// it never runs. The other two arguments are ignored.
bool DeathAnimator::IsClipRunningAfter(float elapsed, float, float) { return elapsed < runFor; }

void PresetRecorder::Start() {}
Ref<KeltoEngine::AudioSource> PresetRecorder::PlayConfigured()
{
    Calls().push_back("shot sound");
    return source;
}

void StillEnemy::Start() {}

std::vector<std::pair<float, float>> TakeDrawRanges()
{
    std::vector<std::pair<float, float>> taken;
    taken.swap(s_DrawRanges);
    return taken;
}

void EnemyEffectsTest::SetUp()
{
    ::EffectsTest::EffectsTest::SetUp();
    // Partners are found by their class names.
    for (System::Type* type :
         {TypeObjectOf<Game::EffectSpawner>().Get(), TypeObjectOf<Game::EffectAttachment>().Get(),
          TypeObjectOf<Game::PresetSoundPlayer>().Get(), TypeObjectOf<Game::SoundPlayer>().Get(),
          TypeObjectOf<Game::CharacterAnimator>().Get(), TypeObjectOf<Game::RagdollImpact>().Get(),
          TypeObjectOf<Game::SoundManager>().Get(), TypeObjectOf<Game::TimedSelfDestroy>().Get()})
        EnsureScriptAssetFor(ScriptingClassFromSystemType(type));
    // Before the scripts' first draw resolves the calls.
    Aotrun::AddInternalCall("KeltoEngine.Random::Range(System.Single,System.Single)", &RecordedRange);
    Aotrun::AddInternalCall("KeltoEngine.Random::RandomRangeInt(System.Int32,System.Int32)", &SeededRangeInt);
    // Two generators get the same fixed seed: this one feeds the two replaced calls, the next line
    // seeds the engine's own. Reseeding per test keeps results independent of test order.
    s_Random.seed(159);
    SeedScriptingRandom(159);
    s_DrawRanges.clear();
    Calls().clear();
    SetDebugBuild(true);
    SetQuality(0);
}

void EnemyEffectsTest::TearDown()
{
    // This static outlives the test, so it is cleared to keep the next test from finding this
    // one's instance.
    Game::EffectCapList::Statics().instance = nullptr;
    ::EffectsTest::EffectsTest::TearDown();
}

Ref<KillRecorder> EnemyEffectsTest::NewPlayer()
{
    Ref<GameObject> player = NewObject("Player", Vector3(0, 0, -20), {});
    TagAsPlayer(player);
    return player->AddComponent<KillRecorder>();
}

Ref<GameObject> EnemyEffectsTest::NewBody(const char* name, Vector3 at)
{
    Ref<GameObject> body = NewObject(name, at, {"BoxCollider", "Rigidbody"});
    body->GetComponent<KeltoEngine::Rigidbody>()->set_useGravity(false);
    return body;
}

Ref<GameObject> EnemyEffectsTest::NewWeapon(const char* name, Vector3 at, const char* partName)
{
    Ref<GameObject> weapon = NewObject(name, at, {});
    // The offsets all differ, so a position reveals which child was used. For a weapon at (1, 0,
    // 0), "EjectionPoint" is created at (1.5, 0.2, 0) and "Muzzle" at (1, 0.1, 1).
    const struct
    {
        const char* name;
        Vector3 offset;
    } kChildren[] = {{"EjectionPoint", Vector3(0.5f, 0.2f, 0)}, {"Muzzle", Vector3(0, 0.1f, 1)}, {partName, Vector3(0, -0.3f, 0.2f)}};
    for (const auto& child : kChildren)
    {
        if (!child.name)
            continue;
        Ref<GameObject> piece = NewObject(child.name, at + child.offset, {});
        piece->get_transform()->set_parent(weapon->get_transform());
    }
    return weapon;
}

void EnemyEffectsTest::Step(float dt, std::initializer_list<Ref<GameObject>> updated)
{
    // LateUpdate follows the whole frame, so it sees what every object did in it. Null entries are
    // skipped, and objects without a LateUpdate are accepted.
    Frame(dt, updated);
    for (const Ref<GameObject>& object : updated)
        if (object)
            object->SendMessage("LateUpdate"_s, KeltoEngine::SendMessageOptions::DontRequireReceiver);
}

::testing::AssertionResult Near(Vector3 actual, Vector3 expected, float tolerance)
{
    const float d[] = {actual.x - expected.x, actual.y - expected.y, actual.z - expected.z};
    // Written as a negated range test so that a NaN axis fails. Axes are judged separately: with
    // tolerance 0.1, a difference of 0.09 on all three passes although its length is about 0.16.
    for (float axis : d)
        if (!(axis <= tolerance && axis >= -tolerance))
            return ::testing::AssertionFailure() << Precise(actual) << " is not within " << tolerance << " of "
                                                 << Precise(expected);
    return ::testing::AssertionSuccess();
}
} // namespace EnemyEffectsTest

// The managed namespace is Game.Tests, unlike the C++ one; lookups by full managed name must use
// the names given here.
KELTO_REGISTER_CLASS(::EnemyEffectsTest::KillRecorder, "Assembly-CSharp", "Game.Tests", "KillRecorder") {}
KELTO_REGISTER_CLASS(::EnemyEffectsTest::ShotObjectRecorder, "Assembly-CSharp", "Game.Tests", "ShotObjectRecorder") {}
KELTO_REGISTER_CLASS(::EnemyEffectsTest::DeathAnimator, "Assembly-CSharp", "Game.Tests", "DeathAnimator") {}
KELTO_REGISTER_CLASS(::EnemyEffectsTest::PresetRecorder, "Assembly-CSharp", "Game.Tests", "PresetRecorder") {}
KELTO_REGISTER_CLASS(::EnemyEffectsTest::StillEnemy, "Assembly-CSharp", "Game.Tests", "StillEnemy") {}
