// Rotation and look tweens: Euler angles in degrees, eased per component;
// the absolute ones take the shorter way round.
#include "Game/Tweening/TweenDefaults.h"
#include "Game/Tweening/TweenTableReads.h"
#include "Game/Tweening/Tweener.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Math/Mathf.h"
#include "ScriptingApi/Math/Quaternion.h"

namespace Game
{
using KeltoEngine::Quaternion;
using KeltoEngine::Vector3;
using namespace TweenTable;

namespace
{
// Turns objects by Euler angles, either toward given angles, by an amount, or to face an aim. The
// entry points prepare a table and launch it; a Generate method must then put the start in
// vector3Slots[0] and the end in [1] before an Apply method eases between them into [2]. Absolute
// turns and looks bring each end component round to the near side of the start, while offset and
// multiply turns keep whole turns and use slot 3 to apply just the change per step. FollowLook
// stands apart: it launches nothing and makes one damped turn per call.
Vector3 ShortestEach(Vector3 start, Vector3 end)
{
    // With t at 1 this gives the end angle re-expressed near the start: from 350 to 10 it returns
    // 370, so plain easing then goes 20 degrees forward rather than 340 back.
    return Vector3(Tweener::ShortestAngleLerp(start.x, end.x, 1.0f), Tweener::ShortestAngleLerp(start.y, end.y, 1.0f),
                   Tweener::ShortestAngleLerp(start.z, end.z, 1.0f));
}

// Turns the live transform to face `aimat` (a Transform or a point) with
// `updirection` (else the library's up) as up; another value turns nothing.
void FaceAim(const Ref<KeltoEngine::Transform>& transform, Hashtable* table)
{
    Vector3 up = TweenDefaults::Statics().upAxis;
    // A value of another type under `updirection` is ignored and the default up stays.
    if (Has(table, "updirection"_s) && IsExactly<Vector3>(Get(table, "updirection"_s)))
        up = ReadVector3(table, "updirection"_s);
    Ref<System::Object> aim = Get(table, "aimat"_s);
    if (IsExactly<KeltoEngine::Transform>(aim))
    {
        // A destroyed aim turns nothing.
        if (Ref<KeltoEngine::Transform> aimed = Cast<KeltoEngine::Transform>(aim))
            transform->LookAt(aimed, up);
    }
    else if (IsExactly<Vector3>(aim))
        transform->LookAt(Unbox<Vector3>(aim.Get()), up);
}

// With `singleaxis` naming an axis, the facing keeps only that component
// and the others come from start; another word keeps the facing.
Vector3 KeepSingleAxis(Hashtable* table, Vector3 start, Vector3 facing)
{
    // With axis "y", start (10, 20, 30) and facing (40, 50, 60) give (10, 50, 30).
    if (!Has(table, "singleaxis"_s))
        return facing;
    Ref<System::String> axis = Cast<System::String>(Get(table, "singleaxis"_s));
    if (axis == "x"_s)
        return Vector3(facing.x, start.y, start.z);
    if (axis == "y"_s)
        return Vector3(start.x, facing.y, start.z);
    if (axis == "z"_s)
        return Vector3(start.x, start.y, facing.z);
    return facing;
}
} // namespace

// Corrects by one full turn at most, so the two angles should lie within 360 of each other. The
// result is not wrapped and may fall below 0 or above 360.
float Tweener::ShortestAngleLerp(float start, float end, float t)
{
    const float min = 0.0f;
    const float max = 360.0f;
    const float half = KeltoEngine::Mathf::Abs((max - min) * 0.5f);
    const float diff = end - start;
    // Each branch crosses the 0/360 seam. From 350 to 10 the difference is -340, so the turn
    // becomes +20; from 10 to 350 it is 340, so the turn becomes -20 and ends at -10. A difference
    // of exactly 180 either way takes neither branch and goes direct.
    if (diff < -half)
        return start + (max - start + end) * t;
    if (diff > half)
        return start - (max - end + start) * t;
    return start + diff * t;
}

// ---- rotation ----

void Tweener::RotateTo(Ref<KeltoEngine::GameObject> target, KeltoEngine::Vector3 rotation, float duration)
{
    RotateTo(target, Hash("rotation"_s, rotation, "duration"_s, duration));
}

void Tweener::RotateTo(Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table)
{
    table = CleanArgs(table);
    // Only a Transform needs the snapshot; a plain vector goes on in the table as it is.
    if (Has(table.Get(), "rotation"_s) && IsExactly<KeltoEngine::Transform>(Get(table.Get(), "rotation"_s)))
        StoreTransformSnapshot(table.Get(), Cast<KeltoEngine::Transform>(Get(table.Get(), "rotation"_s)));
    LaunchAs(target, table, "rotate"_s, "to"_s);
}

void Tweener::RotateFrom(Ref<KeltoEngine::GameObject> target, KeltoEngine::Vector3 rotation, float duration)
{
    RotateFrom(target, Hash("rotation"_s, rotation, "duration"_s, duration));
}

void Tweener::RotateFrom(Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table)
{
    table = CleanArgs(table);
    const bool local = LocalSpaceOf(table.Get());
    Ref<KeltoEngine::Transform> transform = target->get_transform();
    // Read before the object is turned, because these angles become the tween's destination. The
    // space must match the setter used below.
    const Vector3 initial = local ? transform->get_localEulerAngles() : transform->get_eulerAngles();
    const Vector3 from = GivenVector(table.Get(), "rotation"_s, initial, WorldAnglesOf);
    if (local)
        transform->set_localEulerAngles(from);
    else
        transform->set_eulerAngles(from);
    // Replaces the given angles with the original ones, so the ordinary "to" turn brings the
    // object back. Left alone, the tween would head for the pose the object was just put in.
    SetValue(table.Get(), "rotation"_s, initial);
    LaunchAs(target, table, "rotate"_s, "to"_s);
}

void Tweener::RotateOffset(Ref<KeltoEngine::GameObject> target, KeltoEngine::Vector3 amount, float duration)
{
    RotateOffset(target, Hash("amount"_s, amount, "duration"_s, duration));
}

void Tweener::RotateOffset(Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table)
{
    table = CleanArgs(table);
    LaunchAs(target, table, "rotate"_s, "offset"_s);
}

void Tweener::RotateMultiply(Ref<KeltoEngine::GameObject> target, KeltoEngine::Vector3 amount, float duration)
{
    RotateMultiply(target, Hash("amount"_s, amount, "duration"_s, duration));
}

void Tweener::RotateMultiply(Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table)
{
    table = CleanArgs(table);
    LaunchAs(target, table, "rotate"_s, "multiply"_s);
}

void Tweener::GenerateRotateToTargets()
{
    Ref<KeltoEngine::Transform> transform = get_transform();
    // The start is read in the space ApplyRotateToTargets writes, so the first step continues from
    // the present pose.
    const Vector3 start = localSpace ? transform->get_localEulerAngles() : transform->get_eulerAngles();
    SetVectorTargets(start, ShortestEach(start, GivenVector(args.Get(), "rotation"_s, start, WorldAnglesOf)));
}

void Tweener::GenerateRotateOffsetTargets()
{
    const Vector3 start = get_transform()->get_eulerAngles();
    // No shortest-way correction here: an amount of 720 has to stay two full turns. Without
    // `amount`, the table's single axes supply the change.
    SetVectorTargets(start, Has(args.Get(), "amount"_s)
                                ? start + ReadVector3(args.Get(), "amount"_s)
                                : AddAxes(args.Get(), start),
                     4);
    // Slot 3: the angles applied so far.
    vector3Slots[3] = start;
}

void Tweener::GenerateRotateMultiplyTargets()
{
    const Vector3 start = get_transform()->get_eulerAngles();
    // The amount counts full turns rather than scaling the angles: start 30 with amount 2 ends at
    // 30 + 720 = 750, and 0.5 adds half a turn.
    SetVectorTargets(start, Has(args.Get(), "amount"_s)
                                ? start + Vector3::Scale(ReadVector3(args.Get(), "amount"_s), Vector3(360, 360, 360))
                                : WithAxes(args.Get(), start,
                                           [](float value, float turns) { return value + turns * 360.0f; }),
                     4);
    // Slot 3 begins at the start angles so the first step turns by the eased change alone. Left at
    // zero, that step would also turn the object by its whole start angles.
    vector3Slots[3] = start;
}

void Tweener::ApplyRotateToTargets()
{
    Ref<KeltoEngine::Transform> transform = get_transform();
    // The before and after readings are world angles even when the turn itself is written in local
    // space.
    valueBeforeStep = transform->get_eulerAngles();
    vector3Slots[2] = EaseVector(vector3Slots[0], vector3Slots[1]);
    // Ends exactly on the end angles whatever the curve gives at 1.
    const Quaternion turn = Quaternion::Euler(progress == 1.0f ? vector3Slots[1] : vector3Slots[2]);
    if (localSpace)
        transform->set_localRotation(turn);
    else
        transform->set_rotation(turn);
    valueAfterStep = transform->get_eulerAngles();
    HandTurnToBody();
}

void Tweener::ApplyRotateRelativeTargets()
{
    Ref<KeltoEngine::Transform> transform = get_transform();
    valueBeforeStep = transform->get_eulerAngles();
    vector3Slots[2] = EaseVector(vector3Slots[0], vector3Slots[1]);
    // By this step's change only, so other turns of the object add up.
    transform->Rotate(vector3Slots[2] - vector3Slots[3], coordinateSpace);
    // Must follow the Rotate call, which needs the previous value: eased angles of 10 and then 25
    // turn the object by 15. Stored earlier, the difference would be zero.
    vector3Slots[3] = vector3Slots[2];
    valueAfterStep = transform->get_eulerAngles();
    HandTurnToBody();
}

// ---- look ----

void Tweener::LookTo(Ref<KeltoEngine::GameObject> target, KeltoEngine::Vector3 point, float duration)
{
    LookTo(target, Hash("aimat"_s, point, "duration"_s, duration));
}

void Tweener::LookTo(Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table)
{
    table = CleanArgs(table);
    // A point needs no preparation; just a Transform aim gets the extra entries.
    if (Has(table.Get(), "aimat"_s) && IsExactly<KeltoEngine::Transform>(Get(table.Get(), "aimat"_s)))
    {
        // The aim stays a Transform; the copies record where it stood.
        Ref<KeltoEngine::Transform> aim = Cast<KeltoEngine::Transform>(Get(table.Get(), "aimat"_s));
        SetValue(table.Get(), "position"_s, aim->get_position());
        SetValue(table.Get(), "rotation"_s, aim->get_eulerAngles());
    }
    LaunchAs(target, table, "look"_s, "to"_s);
}

void Tweener::LookFrom(Ref<KeltoEngine::GameObject> target, KeltoEngine::Vector3 point, float duration)
{
    LookFrom(target, Hash("aimat"_s, point, "duration"_s, duration));
}

void Tweener::LookFrom(Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table)
{
    table = CleanArgs(table);
    // Raised before the object is touched, so a table without an aim leaves its rotation alone.
    if (!Has(table.Get(), "aimat"_s))
        Raise<System::NullReferenceException>("Tweener.LookFrom: the table holds no \"aimat\" to face.");
    Ref<KeltoEngine::Transform> transform = target->get_transform();
    // Taken before FaceAim turns the live object; it serves both as the source of the axes held by
    // `singleaxis` and as the angles to return to.
    const Vector3 initial = transform->get_eulerAngles();
    FaceAim(transform, table.Get());
    if (Has(table.Get(), "singleaxis"_s))
        transform->set_eulerAngles(KeepSingleAxis(table.Get(), initial, transform->get_eulerAngles()));
    // The way back is a turn to known angles, so this launches the "rotate" kind and not "look".
    // The object already faces the aim when the tween starts.
    SetValue(table.Get(), "rotation"_s, initial);
    LaunchAs(target, table, "rotate"_s, "to"_s);
}

void Tweener::GenerateLookTargets()
{
    Ref<KeltoEngine::Transform> transform = get_transform();
    const Vector3 start = transform->get_eulerAngles();
    // Returns before any slot is filled, with the tween disposed.
    if (!Has(args.Get(), "aimat"_s))
    {
        KeltoEngine::Debug::LogError("Tweener: a look tween needs \"aimat\"; the tween is dropped."_s);
        Dispose();
        return;
    }
    // The engine's look-at finds the facing; the object shows no jump.
    FaceAim(transform, args.Get());
    // The facing has to be read before the start angles are put back, or it would be lost.
    const Vector3 facing = transform->get_eulerAngles();
    transform->set_eulerAngles(start);
    // The axis filter comes first: components it takes from start then differ by zero and do not
    // turn. The end is fixed here, and ApplyLookTargets reads just the slots, so an aim that moves
    // later is not tracked by the steps.
    SetVectorTargets(start, ShortestEach(start, KeepSingleAxis(args.Get(), start, facing)));
}

void Tweener::ApplyLookTargets()
{
    Ref<KeltoEngine::Transform> transform = get_transform();
    vector3Slots[2] = EaseVector(vector3Slots[0], vector3Slots[1]);
    const Quaternion turn = Quaternion::Euler(vector3Slots[2]);
    if (localSpace)
        transform->set_localRotation(turn);
    else
        transform->set_rotation(turn);
}

// ---- the look follower ----

void Tweener::FollowLook(Ref<KeltoEngine::GameObject> target, KeltoEngine::Vector3 point, float duration)
{
    FollowLook(target, Hash("aimat"_s, point, "duration"_s, duration));
}

// Meant for repeated calls: each one turns the object part of the way and keeps no state here
// between calls.
void Tweener::FollowLook(Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table)
{
    table = CleanArgs(table);
    const TweenDefaults::StaticFields& defaults = TweenDefaults::Statics();
    // A move's own duration would turn too slowly: a look without its own
    // time takes 0.15 of it.
    float smoothTime = defaults.updateTime;
    // `looktime` wins over `duration`, and both are scaled by updateTimeFactor. A duration of 2
    // gives 2 * 0.15 = 0.3 times that factor; with neither key, updateTime is used unscaled.
    if (Has(table.Get(), "looktime"_s))
        smoothTime = ReadFloat(table.Get(), "looktime"_s) * defaults.updateTimeFactor;
    else if (Has(table.Get(), "duration"_s))
        smoothTime = ReadFloat(table.Get(), "duration"_s) * 0.15f * defaults.updateTimeFactor;
    Ref<KeltoEngine::Transform> transform = target->get_transform();
    const Vector3 start = transform->get_eulerAngles();
    // Checked before any angle is written, so the early return leaves the object as it stood.
    if (!Has(table.Get(), "aimat"_s))
    {
        KeltoEngine::Debug::LogError("Tweener.FollowLook: the table holds no \"aimat\" to turn toward."_s);
        return;
    }
    // The object is turned to the aim just to read the facing, then put back, so that damping runs
    // from the real start.
    FaceAim(transform, table.Get());
    const Vector3 facing = transform->get_eulerAngles();
    transform->set_eulerAngles(start);
    const float x = DampAngleFromRest(start.x, facing.x, smoothTime);
    const float y = DampAngleFromRest(start.y, facing.y, smoothTime);
    const float z = DampAngleFromRest(start.z, facing.z, smoothTime);
    transform->set_eulerAngles(Vector3(x, y, z));
    // Applied after damping: the named axis keeps its damped angle and the other two return to
    // start.
    if (Has(table.Get(), "singleaxis"_s))
        transform->set_eulerAngles(KeepSingleAxis(table.Get(), start, transform->get_eulerAngles()));
}
} // namespace Game
