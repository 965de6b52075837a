/*
 * Records what an enemy does on a virtual clock as lines of text that a test can compare.
 * Recording subclasses of the spawner, attachment and battle controller note the calls made on
 * them, while Observe compares the enemy's state and animation with the previous frame and notes
 * what changed. Both go through the static Note into one shared trace, which TakeTrace hands out
 * and empties. A test makes the body first, then puts the kind on it, then steps frames; SetUp
 * resets the shared statics because they outlive a single test.
 */
#include "Game/Enemies/Tests/EnemyKindsTestFixture.h"

#include "Game/Enemies/CharacterAnimatorB.h"
#include "Game/Enemies/EnemyBase.h"
#include "Game/Enemies/SpawnPoint.h"

#include "ScriptingApi/Animation/Animation.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/KeltoScript/KeltoScriptArray.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/Testing/AnimationTestSupport.h"

#include <algorithm>
#include <cstdio>

namespace
{
// Filled through the static Note, so the companions can write to it without holding the fixture.
std::vector<std::string> s_Trace;
} // namespace

namespace EnemyKindsTestClasses
{
using EnemiesTest::EnemyKindsTest;

bool TraceSpawner::Equip()
{
    EnemyKindsTest::Note("equip");
    return true;
}
bool TraceSpawner::Equip(bool reseat, bool refreshPoints)
{
    // Each flag adds its word with a blank after "reseat", so reseat alone gives "equip reseat "
    // and neither flag gives "equip "; an exact comparison has to include that last blank.
    EnemyKindsTest::Note(std::string("equip ") + (reseat ? "reseat " : "") + (refreshPoints ? "refresh" : ""));
    return true;
}
void TraceSpawner::DetachPart() { EnemyKindsTest::Note("detach part"); }
void TraceSpawner::SetWeaponMode(int32_t mode)
{
    weaponMode = mode;
    EnemyKindsTest::Note("mode " + std::to_string(mode));
}
int32_t TraceSpawner::GetWeaponMode() { return weaponMode; }
void TraceSpawner::CancelShotObject() { EnemyKindsTest::Note("cancel shot"); }
void TraceSpawner::Attack(int32_t value) { EnemyKindsTest::Note("fire " + std::to_string(value)); }
void TraceSpawner::PlayShotSound() { EnemyKindsTest::Note("fire effect"); }
void TraceSpawner::SetHand(int32_t code) { EnemyKindsTest::Note("hand " + std::to_string(code)); }
void TraceSpawner::SetTarget(Ref<KeltoEngine::Transform> value)
{
    target = value;
    EnemyKindsTest::Note(value ? "target player" : "target none");
}

float TraceHealth::GetHealth() { return EnemyKindsTest::s_Health; }
// The value goes into the test's static, so the next GetHealth returns it. %g drops trailing
// zeros: 70 is noted as "health 70", 12.5 as "health 12.5".
void TraceHealth::SetHealth(float value)
{
    EnemyKindsTest::s_Health = value;
    char text[32];
    std::snprintf(text, sizeof text, "health %g", value);
    EnemyKindsTest::Note(text);
}
int32_t TraceHealth::GetAttack() { return EnemyKindsTest::s_Attack; }
void TraceHealth::ResetDamageTaken() { EnemyKindsTest::Note("damage count reset"); }
bool TraceHealth::IsThresholdReached() { return EnemyKindsTest::s_Broken; }

// Empty overrides keep the base controller's own start-up and per-frame work from running in a
// test.
void TraceBattle::Awake() {}
void TraceBattle::Start() {}
void TraceBattle::Update() {}
void TraceBattle::TakeDamage(float amount)
{
    char text[32];
    std::snprintf(text, sizeof text, "player damaged %g", amount);
    EnemyKindsTest::Note(text);
}
void TraceBattle::OnEnemyRemoved(Ref<KeltoEngine::GameObject> enemy)
{
    EnemyKindsTest::Note("removed " + enemy->get_name()->ToUtf8());
}
} // namespace EnemyKindsTestClasses

KELTO_REGISTER_CLASS(EnemyKindsTestClasses::TraceSpawner, "Assembly-CSharp", "Game.Tests", "TraceSpawner") {}
KELTO_REGISTER_CLASS(EnemyKindsTestClasses::TraceHealth, "Assembly-CSharp", "Game.Tests", "TraceHealth") {}
KELTO_REGISTER_CLASS(EnemyKindsTestClasses::TraceBattle, "Assembly-CSharp", "Game.Tests", "TraceBattle") {}

namespace EnemiesTest
{
using KeltoEngine::GameObject;
using KeltoEngine::Vector3;
using KeltoScript::Lang::KeltoScriptArray;

float EnemyKindsTest::s_Health = 100;
int32_t EnemyKindsTest::s_Attack = 30;
bool EnemyKindsTest::s_Broken = false;

namespace
{
constexpr int32_t kTraceTagPlayer = 20;
// The object NextFrame steps. A second call of Body replaces it together with m_Model, so only the
// latest body is stepped and observed.
Ref<GameObject> s_Body;

// Boxes each number, as the script list holds objects. No values give an empty list, not null.
Ref<KeltoScriptArray> ScriptList(const std::vector<float>& values)
{
    Ref<KeltoScriptArray> list = New<KeltoScriptArray>();
    for (float value : values)
        list->Push(BoxValue(value).Get());
    return list;
}
} // namespace

void EnemyKindsTest::SetUp()
{
    EnemiesTest::SetUp();
    UseTables({0, 0, 0, 0, 0}, {}, 0);
    s_Trace.clear();
    s_Health = 100;
    s_Attack = 30;
    s_Broken = false;
    // One unit high and centred at -0.5, so the walking surface is at y = 0.
    NewBox("floor", Vector3(0, -0.5f, 0), Vector3(200, 1, 200));
    // The kinds look their companions up by class name, which a scene knows
    // once a component of the class was made; the recorders derive from them.
    Ref<GameObject> known = NewObject("companion classes", Vector3(0, -50, 0), {});
    known->AddComponent<Game::EffectSpawner>();
    known->AddComponent<Game::EffectAttachment>();
}

// Prints only the lines still in the trace; those a test already took with TakeTrace are gone. The
// references are dropped before the base fixture tears down.
void EnemyKindsTest::TearDown()
{
    if (HasFailure())
        for (const std::string& line : s_Trace)
            std::printf("%s\n", line.c_str());
    s_Body = nullptr;
    m_Model = nullptr;
    EnemiesTest::TearDown();
}

Ref<Game::SpawnPoint> EnemyKindsTest::Point(int32_t group, int32_t id, Vector3 at)
{
    Ref<Game::SpawnPoint> point = NewPoint(group, id, at);
    point->spread = 0;
    return point;
}

Ref<GameObject> EnemyKindsTest::Player(Vector3 at)
{
    Ref<GameObject> player = NewObject("Player", at, {});
    SetTag(player, kTraceTagPlayer);
    player->AddComponent<EnemyKindsTestClasses::TraceBattle>();
    return player;
}

Ref<GameObject> EnemyKindsTest::Body(int32_t clips, bool spawner, bool health)
{
    std::vector<::AnimationClip*> made;
    for (int32_t i = 0; i < clips; ++i)
        made.push_back(NewLegacyTestClip(("c" + std::to_string(i)).c_str(), 0, 0.25f * static_cast<float>(i + 1), "Body"));
    m_Model = NewLegacyTestAnimation("enemy", made);
    Ref<GameObject> body = Wrap<KeltoEngine::Animation>(reinterpret_cast<::Object*>(m_Model))->get_gameObject();
    body->AddComponent("CharacterController"_s);
    body->AddComponent<Game::CharacterAnimatorB>();
    if (spawner)
        body->AddComponent<EnemyKindsTestClasses::TraceSpawner>();
    if (health)
        body->AddComponent<EnemyKindsTestClasses::TraceHealth>();
    s_Body = body;
    return body;
}

// Runs right after the kind is added and before the next frame starts it, so the lists are in
// place by then. Each step becomes its own inner list: two steps of three numbers give an outer
// list of two lists of three. Without attack steps stepList2 is empty, not null.
void EnemyKindsTest::Configure(const Ref<Game::EnemyBase>& enemy, int32_t group, const std::vector<float>& params,
                               const std::vector<Step>& windUp, const std::vector<Step>& attack)
{
    enemy->spawnGroup = group;
    enemy->paramList = ScriptList(params);
    enemy->stepList1 = New<KeltoScriptArray>();
    for (const Step& step : windUp)
        enemy->stepList1->Push(ScriptList(step).Get());
    enemy->stepList2 = New<KeltoScriptArray>();
    for (const Step& step : attack)
        enemy->stepList2->Push(ScriptList(step).Get());
}

void EnemyKindsTest::Note(const std::string& what)
{
    char time[16];
    std::snprintf(time, sizeof time, "t %.2f ", KeltoEngine::Time::get_time());
    s_Trace.push_back(time + what);
}

// Looks once per frame, so a state entered and left within the same frame leaves no line.
void EnemyKindsTest::Observe()
{
    if (m_State)
    {
        // -2 stands for no body: the kind is not asked and nothing is noted, but it is remembered,
        // so a later state counts as a change.
        const int32_t state = s_Body ? m_State() : -2;
        if (state != m_LastState && state != -2)
            Note("state " +
                 (state < static_cast<int32_t>(m_StateNames.size()) ? m_StateNames[state] : std::to_string(state)) +
                 " " + std::to_string(m_Point()));
        m_LastState = state;
    }
    if (!s_Body || !m_Model)
        return;
    // A clip started since the last frame: a state fading in (or on at full
    // weight) that was not before; a queued copy is marked.
    std::vector<std::string> playing;
    for (::AnimationState* state : m_Model->GetStates())
    {
        // A fading state counts by its target, not its weight. In a cross-fade from c1 to c2, c1
        // heads for 0 and is skipped, while c2 heads for 1 and counts even at weight 0. A fade to
        // 0.5 is skipped until it ends, then counts by its weight.
        if (!state->GetEnabled() || (state->IsFading() ? state->GetFadeTarget() < 1 : state->GetWeight() <= 0))
            continue;
        const std::string name = state->GetParentName().empty() ? state->GetName() : state->GetParentName();
        const std::string entry = name + (state->IsClone() ? " queued" : "");
        playing.push_back(entry);
        // A clip restarted while still playing gives no second line; it must be absent for a frame
        // first.
        if (std::find(m_Playing.begin(), m_Playing.end(), entry) == m_Playing.end())
        {
            char weight[24];
            std::snprintf(weight, sizeof weight, " weight %.2f", state->GetWeight());
            Note("clip " + entry + weight);
        }
    }
    m_Playing = playing;
}

// Calls made during the frame are traced before the state change they led to, since Observe comes
// last. It also follows the animation pass, so the noted weights are those after it.
void EnemyKindsTest::NextFrame()
{
    if (s_Body)
        Frame(kFrame, {s_Body});
    else
        Frame(kFrame, {});
    if (m_Animate)
        GetAnimationManager()->Update();
    Observe();
}

// A condition already true runs no frame. On a timeout the assertion leaves only this function,
// and the calling test goes on unless it checks for the failure.
void EnemyKindsTest::RunUntil(const std::function<bool()>& done, float seconds)
{
    const float end = KeltoEngine::Time::get_time() + seconds;
    while (!done())
    {
        ASSERT_LT(KeltoEngine::Time::get_time(), end) << "not reached in " << seconds << " s";
        NextFrame();
    }
}

void EnemyKindsTest::RunFor(float seconds)
{
    // Half a frame less absorbs rounding in the summed time. With frames of 0.02 s, 0.1 s ends at
    // 0.09: the fifth frame still runs, a sixth does not.
    const float end = KeltoEngine::Time::get_time() + seconds - kFrame / 2;
    while (KeltoEngine::Time::get_time() < end)
    {
        NextFrame();
    }
}

std::vector<std::string> EnemyKindsTest::TakeTrace()
{
    std::vector<std::string> trace;
    trace.swap(s_Trace);
    return trace;
}

// Matches anywhere in the line, the time included: "clip c1" also finds "clip c10", "clip c1 "
// does not.
std::vector<std::string> EnemyKindsTest::Lines(const std::vector<std::string>& trace, const std::string& what)
{
    std::vector<std::string> lines;
    for (const std::string& line : trace)
        if (line.find(what) != std::string::npos)
            lines.push_back(line);
    return lines;
}

std::vector<std::string> EnemyKindsTest::Untimed(const std::vector<std::string>& trace)
{
    std::vector<std::string> lines;
    // The search starts behind "t ", so it finds the blank after the time: "t 1.25 clip c3 weight
    // 1.00" becomes "clip c3 weight 1.00".
    for (const std::string& line : trace)
        lines.push_back(line.substr(line.find(' ', 2) + 1));
    return lines;
}
} // namespace EnemiesTest
