/*
 * Runs the single-stand fight of an enemy that comes in by rising and goes out by sinking. The
 * shared helper calls the two moves, which are both MoveVertically with the direction turned. The
 * height is stepped towards waypointPos by speed, while x and z slide there from moveStart by
 * moveProgress; these two fields carry a move from frame to frame.
 */
#include "Game/Enemies/EnemyKindE.h"

#include "Game/Effects/Enemies/EffectAttachment.h"
#include "Game/Effects/Enemies/EffectSpawner.h"
#include "Game/Enemies/CharacterAnimator.h"
#include "Game/Enemies/CharacterAnimatorB.h"
#include "Game/Enemies/EnemyFighterSteps.h"
#include "Game/Enemies/EnemyKindSupport.h"
#include "Game/Enemies/SpawnPoint.h"

#include "ScriptingApi/Animation/Animation.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Math/Mathf.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using namespace EnemyKindSupport;
using namespace EnemyFighterSteps;
using KeltoEngine::Vector3;

void EnemyKindE::ctor() { state = kAppear; }

void EnemyKindE::cctor()
{
    StaticFields& s = Statics();
    int32_t* params[] = {&s.ParamAppearClip, &s.ParamUnused1, &s.ParamRiseSpeed, &s.ParamWindUpTime,
                         &s.ParamLoopTime,   &s.ParamLoops,   &s.ParamUnused6,   &s.ParamSinkSpeed};
    for (int32_t i = 0; i < 8; ++i)
        *params[i] = i;
    int32_t* states[] = {&s.Appear, &s.Rise, &s.WindUp, &s.Attack, &s.Sink, &s.Leave, &s.Stunned};
    for (int32_t i = 0; i < 7; ++i)
        *states[i] = i;
}

void EnemyKindE::Start()
{
    EnemyBase::Start();
    params = paramList->ToFloatArray();
    // It pops up from its entry point itself, height included (often below
    // the ground): no lift.
    if (waypoint)
        get_transform()->set_position(waypoint->get_transform()->get_position());
    moveStart = get_transform()->get_position();
    effectSpawner = FindSpawner(*this);
    effectAttachment = FindHealth(*this);
}

void EnemyKindE::Stun(float damage) { EnemyBase::Stun(damage); }

void EnemyKindE::UpdateStun()
{
    EnemyBase::UpdateStun();
    UpdateFighterStun(*this);
}

bool EnemyKindE::TryRestart() { return RestartWindUp(*this); }

void EnemyKindE::ResetCounters()
{
    stepIndex = 0;
    stepPhase = 0;
    stepTimer = 0.0f;
    stateTimer = 0.0f;
}

bool EnemyKindE::RiseToWaypoint(float speed) { return MoveVertically(speed, true); }

bool EnemyKindE::SinkToWaypoint(float speed) { return MoveVertically(speed, false); }

bool EnemyKindE::MoveVertically(float speed, bool up)
{
    Ref<KeltoEngine::Transform> own = get_transform();
    const float delta = KeltoEngine::Time::get_deltaTime();
    const float goal = waypointPos.y;
    Vector3 position = own->get_position();
    // At speed 2 and 0.05 seconds a frame the height changes by 0.1, and a step that would pass
    // the goal is cut to it. An enemy already at or beyond the goal skips this and finishes the
    // move in this call.
    if (up ? position.y < goal : position.y > goal)
    {
        float y = up ? position.y + speed * delta : position.y - speed * delta;
        if (up ? y >= goal : y <= goal)
            y = goal;
        own->set_position(Vector3(position.x, y, position.z));
    }
    // Zero progress marks a new move. The start is taken after the first height step, which does
    // no harm as only its x and z are used.
    if (moveProgress == 0.0f)
        moveStart = own->get_position();
    // The slide takes a second of frame time; the factor is clamped.
    position = own->get_position();
    position.x = KeltoEngine::Mathf::Lerp(moveStart.x, waypointPos.x, moveProgress);
    own->set_position(position);
    position = own->get_position();
    position.z = KeltoEngine::Mathf::Lerp(moveStart.z, waypointPos.z, moveProgress);
    own->set_position(position);
    moveProgress += delta;
    const float y = own->get_position().y;
    // The height alone ends the move. If it takes 0.5 seconds, the slide is about half done when
    // the enemy is set on the waypoint; if it takes 2, x and z are there after the first and wait.
    if (up ? y < goal : y > goal)
        return false;
    // Back to 0 so that the next move takes its own moveStart; otherwise it would slide from the
    // start of this one.
    moveProgress = 0.0f;
    own->set_position(waypointPos);
    return true;
}

void EnemyKindE::Update()
{
    // Kind C's fighter with vertical moves; it always fires the first variant.
    UpdateSingleStand(
        *this, [this] { return RiseToWaypoint(params[kRiseSpeed]); },
        [this] { return SinkToWaypoint(params[kSinkSpeed]); }, [](float) { return 0; });
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::EnemyKindE, "Assembly-CSharp", "Game", "EnemyKindE") {}
