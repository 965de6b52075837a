/*
 * Moves an enemy along its spawn points and keeps the flags and timers that the kinds' state
 * machines read. Start finds the shared player target and puts the enemy at its entry point;
 * NextWaypoint then picks a goal, and WalkToWaypoint or FlyToWaypoint, called once a frame, goes
 * through MoveTowards until it reports arrival. Stun and ApplyBlast just record a hit: the kind
 * has to play the clip and save the interrupted state. LoadRecord must have run before a kind's
 * Start converts paramList.
 */
#include "Game/Enemies/EnemyBase.h"

#include "Game/Battle/BattleController.h"
#include "Game/Core/DevelopmentLog.h"
#include "Game/Data/GameData.h"
#include "Game/Enemies/CharacterAnimator.h"
#include "Game/Enemies/EnemiesLiterals.h"
#include "Game/Enemies/SpawnPoint.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Random.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Math/Quaternion.h"
#include "ScriptingApi/Physics/CharacterController.h"
#include "ScriptingApi/Physics/Physics.h"
#include "ScriptingApi/Physics/RaycastHit.h"
#include "ScriptingApi/Physics/Rigidbody.h"
#include "ScriptingApi/Rendering/Camera.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/KeltoScript/KeltoScriptArray.h"

#include <algorithm>

namespace Game
{
using KeltoEngine::Quaternion;
using KeltoEngine::Transform;
using KeltoEngine::Vector3;
using KeltoScript::Lang::KeltoScriptArray;

namespace
{
// Enemy record columns.
constexpr int32_t kKindColumn = 3;
constexpr int32_t kVariantColumn = 4;
// Facing within this many degrees; past it once facing = passed.
constexpr float kFacingAngle = 10.0f;
// A shorter offset gives no usable heading, so TurnTowards leaves the rotation alone.
constexpr float kTurnDeadZone = 0.1f;
} // namespace

void EnemyBase::ctor()
{
    turnSpeed = 10.0f;
    sightRange = 30.0f;
    arriveDistance = 0.5f;
    stunnable = true;
    // Whole seconds, the least time a stun lasts however weak the hit.
    stunMinTime = 2;
    blastMinimum = 2.0f;
}

void EnemyBase::Start()
{
    StaticFields& s = Statics();
    // The first enemy to find the player fills both statics and later ones skip the search. If no
    // player is found, the next enemy to start tries again.
    if (!s.target)
    {
        Ref<KeltoEngine::GameObject> player = KeltoEngine::GameObject::FindWithTag(EnemyLiterals::PlayerTag());
        if (player)
        {
            s.target = player->get_transform();
            LogInDevelopment(System::String::Concat(get_name(), " found the player "_s, s.target));
            s.battleController = player->GetComponent<BattleController>();
            LogInDevelopment(System::String::Concat(get_name(), " found the battle controller "_s, s.battleController));
        }
    }
    animator = GetComponent<CharacterAnimator>();
    // Looks up the current id itself, while NextWaypoint looks for the one after it.
    waypoint = SpawnPoint::Find(spawnGroup, waypointId);
    Ref<Transform> own = get_transform();
    // No entry point: the enemy stays where it was made.
    if (waypoint)
    {
        const Vector3 entry = waypoint->get_transform()->get_position();
        Vector3 position = own->get_position();
        position.x = entry.x;
        own->set_position(position);
        position = own->get_position();
        position.z = entry.z;
        own->set_position(position);
        position = own->get_position();
        // The height comes from the enemy, not the entry point: made at y 1 with a heightOffset of
        // 0.5, it stands at 1.5 wherever the point lies.
        position.y += waypoint->heightOffset;
        own->set_position(position);
    }
    if (s.target)
        own->LookAt(s.target);
    // The record is loaded once, by the spawner, in every build.
}

void EnemyBase::LoadRecord()
{
    LogInDevelopment(get_name() + " loads its record"_s);
    Ref<Array<int32_t>> record = GameData::GetRecordByCode(enemyCode);
    Ref<Array<System::Object>> entry =
        GameData::Statics().enemyBehaviourParams[record[kKindColumn]][record[kVariantColumn]];
    paramList = KeltoScriptArray::From(entry[0]);
    // An entry may hold just the parameters; a step list it lacks keeps its earlier value.
    if (entry->Length() > 1)
        stepList1 = KeltoScriptArray::From(entry[1]);
    if (entry->Length() > 2)
        stepList2 = KeltoScriptArray::From(entry[2]);
}

void EnemyBase::NextWaypoint(bool randomize)
{
    Ref<SpawnPoint> next = SpawnPoint::FindNext(spawnGroup, waypointId);
    // A route without a point to go to: the enemy keeps its goal.
    if (!next)
    {
        LogInDevelopment(get_name() + " has no next waypoint"_s);
        // waypointPos, waypointId and facingWaypoint stay as they were, so a walk in progress
        // still heads for the old position.
        waypoint = nullptr;
        return;
    }
    waypoint = next;
    waypointId = next->id;
    LogInDevelopment(System::String::Concat("next waypoint "_s, next));
    waypointPos = next->get_transform()->get_position();
    if (randomize)
    {
        // The goal shifts along the line between enemy and point. With the enemy at x 0, the point
        // at x 10 and a spread of 2, it lands between x 8 and 12.
        const Vector3 direction = (get_transform()->get_position() - waypointPos).get_normalized();
        const float offset = KeltoEngine::Random::Range(-next->spread, next->spread);
        waypointPos = waypointPos + direction * offset;
    }
    // A new leg has to arm the passing test again. Left set, a goal behind the enemy would count
    // as passed and the enemy would jump to it.
    facingWaypoint = false;
}

// MoveTowards reports "still on the way", the opposite of what this returns.
bool EnemyBase::WalkToWaypoint(float speed) { return !MoveTowards(true, true, waypointPos, speed); }

bool EnemyBase::FlyToWaypoint(float speed) { return !MoveTowards(false, false, waypointPos, speed); }

bool EnemyBase::CanSeeTarget()
{
    Ref<Transform> target = Statics().target;
    if (!target)
        return false;
    const Vector3 from = get_transform()->get_position();
    const Vector3 to = target->get_position();
    if (Vector3::Distance(from, to) > sightRange)
        return false;
    KeltoEngine::RaycastHit hit;
    // A line that meets nothing has not met the player's collider either, so it counts as not
    // seen.
    if (!KeltoEngine::Physics::Linecast(from, to, hit))
        return false;
    // The first thing on the line must be the target itself; whatever else is hit blocks the view.
    return hit.get_transform().Get() == target.Get();
}

void EnemyBase::Notify() {}

void EnemyBase::TurnTowards(Vector3 point)
{
    Vector3 direction = point - get_transform()->get_position();
    direction.y = 0.0f;
    if (direction.get_magnitude() < kTurnDeadZone)
        return;
    FaceAlong(direction);
}

bool EnemyBase::MoveTowardsPoint(Vector3 point, float speed) { return MoveTowards(true, true, point, speed); }

// Tests in a fixed order: arm the facing flag, arrive, pass, then turn and move. Both ways of
// ending return false and tell the animator speed 0.
bool EnemyBase::MoveTowards(bool useSimpleMove, bool planar, Vector3 point, float speed)
{
    Ref<Transform> own = get_transform();
    Vector3 offset = point - own->get_position();
    if (planar)
        offset.y = 0.0f;
    if (!facingWaypoint && Vector3::Angle(own->get_forward(), offset) < kFacingAngle)
        facingWaypoint = true;
    // Arrival leaves the enemy where it is, up to arriveDistance short of the point.
    if (offset.get_magnitude() < arriveDistance)
    {
        TellAnimator(0.0f);
        return false;
    }
    // A long frame can carry the enemy over the arrival circle: from 0.6 before the point, a move
    // of 1.2 ends 0.6 beyond it, and the offset now points backwards. Without this test it would
    // turn round and circle the point.
    if (facingWaypoint && Vector3::Angle(own->get_forward(), offset) > kFacingAngle)
    {
        LogInDevelopment(get_name() + " passed its waypoint"_s);
        TellAnimator(0.0f);
        // Sets the enemy on the point; a walker keeps its own height.
        Vector3 position = own->get_position();
        position.x = point.x;
        own->set_position(position);
        position = own->get_position();
        position.z = point.z;
        own->set_position(position);
        if (!planar)
        {
            position = own->get_position();
            position.y = point.y;
            own->set_position(position);
        }
        return false;
    }
    // Turns before the velocity is worked out, so a walker moves along this frame's heading.
    FaceAlong(offset);
    float factor = 0.0f;
    Vector3 velocity;
    if (planar)
    {
        const Vector3 forward = own->TransformDirection(Vector3(0, 0, 1));
        // The cosine of the angle to the goal slows a walker that is off course: at 60 degrees a
        // speed of 4 becomes 2, and from 90 degrees on it turns on the spot.
        factor = std::clamp(Vector3::Dot(forward, offset.get_normalized()), 0.0f, 1.0f);
        velocity = forward * speed * factor;
    }
    else
    {
        // A flyer goes straight at the point whatever it faces, and factor stays 0, so the
        // animator is told speed 0.
        velocity = offset.get_normalized() * speed;
    }
    // Without a controller the enemy only turns.
    Ref<KeltoEngine::CharacterController> controller = GetComponent<KeltoEngine::CharacterController>();
    if (controller)
    {
        // SimpleMove takes a velocity, Move the distance for this frame, hence the delta time.
        if (useSimpleMove)
            controller->SimpleMove(velocity);
        else
            controller->Move(velocity * KeltoEngine::Time::get_deltaTime());
    }
    TellAnimator(speed * factor);
    return true;
}

void EnemyBase::Pause() { paused = true; }

void EnemyBase::Resume() { paused = false; }

void EnemyBase::Stun(float damage)
{
    if (!stunnable)
        return;
    // A hit during a stun must not wipe the state and clip already saved; -1 means nothing is
    // saved yet.
    if (!stunned)
    {
        stateBeforeStun = -1;
        clipBeforeStun = -1;
    }
    stunned = true;
    stunAnimPending = true;
    // Each hit sets the timer anew, even to a shorter time. With an offset of 1 and a minimum of
    // 2, damage 5 stuns for 4 seconds and damage 2 for 2.
    stunTimer = std::max(damage - static_cast<float>(stunDamageOffset), static_cast<float>(stunMinTime));
}

void EnemyBase::UpdateStun()
{
    if (!stunned)
        return;
    stunTimer -= KeltoEngine::Time::get_deltaTime();
    if (!(stunTimer > 0.0f))
    {
        stunTimer = 0.0f;
        stunned = false;
    }
}

bool EnemyBase::TryRestart() { return false; }

void EnemyBase::ApplyBlast(float value)
{
    // Unlike a stun, a blast is ignored while an earlier one is still marked.
    if (!reactsToBlast || blastHit)
        return;
    stateBeforeBlast = -1;
    clipBeforeBlast = -1;
    blastHit = true;
    blastAnimPending = true;
    blastTime = std::max(value - blastOffset, blastMinimum);
}

bool EnemyBase::IsVisible() { return visible; }

// Tests the enemy's position alone, not its bounds. IsVisible returns this stored result, so it is
// as old as the last call.
void EnemyBase::CheckVisibility()
{
    Ref<KeltoEngine::Camera> camera = KeltoEngine::Camera::get_main();
    if (!camera)
    {
        visible = false;
        return;
    }
    const Vector3 screen = camera->WorldToScreenPoint(get_transform()->get_position());
    const KeltoEngine::Rect pixels = camera->get_pixelRect();
    // Points behind the camera project onto the screen too, so the depth must be positive.
    visible = screen.z > 0.0f && screen.x >= pixels.get_xMin() && screen.x < pixels.get_xMax() &&
              screen.y >= pixels.get_yMin() && screen.y < pixels.get_yMax();
}

void EnemyBase::TellAnimator(float speed)
{
    if (animator)
        animator->PlayMove(speed);
}

void EnemyBase::FaceAlong(Vector3 direction)
{
    Ref<Transform> own = get_transform();
    // Covers a share of the remaining angle: turnSpeed 10 at 0.02 seconds turns a fifth of it, and
    // frames of 0.1 seconds or more reach the heading at once.
    own->set_rotation(Quaternion::Slerp(own->get_rotation(), Quaternion::LookRotation(direction),
                                        turnSpeed * KeltoEngine::Time::get_deltaTime()));
    // Keeps the yaw alone, so a goal above or below never tilts the enemy.
    own->set_eulerAngles(Vector3(0.0f, own->get_eulerAngles().y, 0.0f));
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::EnemyBase, "Assembly-CSharp", "Game", "EnemyBase") {}
