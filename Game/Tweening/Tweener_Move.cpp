// Position tweens: the entry points, the straight moves' generators and
// appliers, and what every kind shares when a body carries the step or a
// speed sets the duration.
#include "Game/Tweening/TweenDefaults.h"
#include "Game/Tweening/TweenTableReads.h"
#include "Game/Tweening/Tweener.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Math/Quaternion.h"
#include "ScriptingApi/Physics/Rigidbody.h"

namespace Game
{
using KeltoEngine::Vector3;
using namespace TweenTable;

// All three axes use the same progress and easing function, so only their start and end values
// differ.
Vector3 Tweener::EaseVector(Vector3 start, Vector3 end)
{
    return Vector3(easeFunction->Invoke(start.x, end.x, progress), easeFunction->Invoke(start.y, end.y, progress),
                   easeFunction->Invoke(start.z, end.z, progress));
}

void Tweener::DurationFromSpeed(float distance)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative speeds.
    const float speed = ReadFloat(args.Get(), "speed"_s);
    if (!(speed > 0.0f))
    {
        KeltoEngine::Debug::LogWarning("Tweener: \"speed\" must be above 0; the tween keeps its duration."_s);
        return;
    }
    // A distance of 10 at speed 4 gives a duration of 2.5, replacing the one set before.
    duration = distance / speed;
}

// Slots 0 and 1 hold the ends of the move, so count must be at least 2; the appliers also write
// slot 2, and relative moves need 5. A "speed" key overrides the duration here, once both ends are
// known.
void Tweener::SetVectorTargets(Vector3 start, Vector3 end, int32_t count)
{
    vector3Slots = Array<Vector3>::New(count);
    vector3Slots[0] = start;
    vector3Slots[1] = end;
    if (Has(args.Get(), "speed"_s))
        DurationFromSpeed(Vector3::Distance(start, end));
}

// Callers must have stored the world positions before and after the step. The transform returns to
// the first, and the body carries the move to the second.
void Tweener::HandMoveToBody()
{
    if (!hasRigidbody)
        return;
    // A body removed since the wake leaves the move on the transform.
    Ref<KeltoEngine::Rigidbody> body = GetComponent<KeltoEngine::Rigidbody>();
    if (!body)
        return;
    get_transform()->set_position(valueBeforeStep);
    body->MovePosition(valueAfterStep);
}

// The caller records valueBeforeStep first. anglesSlot is the index in vector3Slots of the Euler
// angles taken at the start.
void Tweener::TranslateFromStartAxes(KeltoEngine::Vector3 move, int32_t anglesSlot)
{
    Ref<KeltoEngine::Transform> transform = get_transform();
    // Turning toward the aim must not bend the move: it runs along the axes
    // of the start.
    const bool aiming = Has(args.Get(), "aimat"_s);
    const Vector3 turned = transform->get_eulerAngles();
    if (aiming)
        transform->set_eulerAngles(vector3Slots[anglesSlot]);
    transform->Translate(move, coordinateSpace);
    // The turn made so far is put back, so only the position changes in this step.
    if (aiming)
        transform->set_eulerAngles(turned);
    valueAfterStep = transform->get_position();
    HandMoveToBody();
}

// The rotation counterpart of HandMoveToBody: here the before and after values are world Euler
// angles, converted to a quaternion for the body.
void Tweener::HandTurnToBody()
{
    if (!hasRigidbody)
        return;
    Ref<KeltoEngine::Rigidbody> body = GetComponent<KeltoEngine::Rigidbody>();
    if (!body)
        return;
    get_transform()->set_eulerAngles(valueBeforeStep);
    body->MoveRotation(KeltoEngine::Quaternion::Euler(valueAfterStep));
}

void Tweener::MoveTo(Ref<KeltoEngine::GameObject> target, KeltoEngine::Vector3 position, float duration)
{
    MoveTo(target, Hash("position"_s, position, "duration"_s, duration));
}

void Tweener::MoveTo(Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table)
{
    table = CleanArgs(table);
    // Only a value that is exactly a Transform gets a snapshot; a Vector3 goes to the launch as it
    // is.
    if (Has(table.Get(), "position"_s) && IsExactly<KeltoEngine::Transform>(Get(table.Get(), "position"_s)))
        StoreTransformSnapshot(table.Get(), Cast<KeltoEngine::Transform>(Get(table.Get(), "position"_s)));
    LaunchAs(target, table, "move"_s, "to"_s);
}

void Tweener::MoveFrom(Ref<KeltoEngine::GameObject> target, KeltoEngine::Vector3 position, float duration)
{
    MoveFrom(target, Hash("position"_s, position, "duration"_s, duration));
}

// Moves the object to the given place at once, then launches an ordinary "to" move whose goal is
// where it stood.
void Tweener::MoveFrom(Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table)
{
    table = CleanArgs(table);
    const bool local = LocalSpaceOf(table.Get());
    Ref<KeltoEngine::Transform> transform = target->get_transform();
    // Read before anything is placed, as this becomes the goal; it is in the same space that place
    // writes to.
    const Vector3 current = local ? transform->get_localPosition() : transform->get_position();
    auto place = [&](Vector3 point) {
        if (local)
            transform->set_localPosition(point);
        else
            transform->set_position(point);
    };
    if (Has(table.Get(), "path"_s))
    {
        Ref<Array<Vector3>> points = ReadPathPoints(Get(table.Get(), "path"_s));
        // Raised before the object is touched, so an empty path leaves it where it was.
        if (points->Length() == 0)
            Raise<System::ArgumentException>("Tweener.MoveFrom: the path holds no point.");
        // A path already ending at the current position needs no extra point. Otherwise nodes A, B
        // with the object at C become A, B, C, and the object starts at A.
        if (points[points->Length() - 1] != current)
        {
            // The path runs back to where the object stands.
            Ref<Array<Vector3>> longer = Array<Vector3>::New(points->Length() + 1);
            for (int32_t i = 0; i < points->Length(); ++i)
                longer[i] = points[i];
            longer[points->Length()] = current;
            points = longer;
        }
        place(points[0]);
        Set(table.Get(), "path"_s, points);
    }
    else
    {
        const Vector3 from = GivenVector(table.Get(), "position"_s, current, WorldPositionOf);
        place(from);
        // Replaces the key only after it has been read above. An object at (0, 0, 0) with position
        // (5, 0, 0) jumps to (5, 0, 0) and then moves to (0, 0, 0).
        SetValue(table.Get(), "position"_s, current);
    }
    LaunchAs(target, table, "move"_s, "to"_s);
}

void Tweener::MoveOffset(Ref<KeltoEngine::GameObject> target, KeltoEngine::Vector3 amount, float duration)
{
    MoveOffset(target, Hash("amount"_s, amount, "duration"_s, duration));
}

void Tweener::MoveOffset(Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table)
{
    table = CleanArgs(table);
    LaunchAs(target, table, "move"_s, "offset"_s);
}

void Tweener::MoveBy(Ref<KeltoEngine::GameObject> target, KeltoEngine::Vector3 amount, float duration)
{
    MoveBy(target, Hash("amount"_s, amount, "duration"_s, duration));
}

// Differs from MoveOffset only in the last string handed to LaunchAs.
void Tweener::MoveBy(Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table)
{
    table = CleanArgs(table);
    LaunchAs(target, table, "move"_s, "multiply"_s);
}

void Tweener::GenerateMoveToTargets()
{
    Ref<KeltoEngine::Transform> transform = get_transform();
    // The start is read when the targets are generated, and doubles as the fallback handed to
    // GivenVector for the goal.
    const Vector3 start = localSpace ? transform->get_localPosition() : transform->get_position();
    const Vector3 end = GivenVector(args.Get(), "position"_s, start, WorldPositionOf);
    // Storing the goal under "aimat" is what makes LateUpdate turn the object during the move.
    if (IsTrue(args.Get(), "facealongpath"_s))
        SetValue(args.Get(), "aimat"_s, end);
    SetVectorTargets(start, end);
}

void Tweener::ApplyMoveToTargets()
{
    Ref<KeltoEngine::Transform> transform = get_transform();
    // Taken in world space even for a local move, because HandMoveToBody restores it with
    // set_position.
    valueBeforeStep = transform->get_position();
    vector3Slots[2] = EaseVector(vector3Slots[0], vector3Slots[1]);
    // Ends exactly on the point whatever the curve gives at 1.
    const Vector3 point = progress == 1.0f ? vector3Slots[1] : vector3Slots[2];
    if (localSpace)
        transform->set_localPosition(point);
    else
        transform->set_position(point);
    // Read back from the transform, so a local move also yields the world position the body needs.
    valueAfterStep = transform->get_position();
    HandMoveToBody();
}

void Tweener::GenerateMoveRelativeTargets()
{
    Ref<KeltoEngine::Transform> transform = get_transform();
    const Vector3 start = transform->get_position();
    // With the start at (1, 0, 0) and an amount of (4, 0, 0) the end is (5, 0, 0). The applier
    // uses only differences along this line, so the amount can still run along the object's own
    // axes.
    const Vector3 end = Has(args.Get(), "amount"_s)
                            ? start + ReadVector3(args.Get(), "amount"_s)
                            : AddAxes(args.Get(), start);
    if (IsTrue(args.Get(), "facealongpath"_s))
        SetValue(args.Get(), "aimat"_s, end);
    SetVectorTargets(start, end, 5);
    // Slot 3: the offset applied so far; slot 4: the angles of the start.
    vector3Slots[3] = start;
    // TranslateFromStartAxes reads these angles through slot index 4, so the two must stay in
    // step.
    vector3Slots[4] = transform->get_eulerAngles();
}

void Tweener::ApplyMoveRelativeTargets()
{
    valueBeforeStep = get_transform()->get_position();
    vector3Slots[2] = EaseVector(vector3Slots[0], vector3Slots[1]);
    // Only the change since the last step is applied: if the eased point goes from (2, 0, 0) to
    // (3, 0, 0), the object moves by (1, 0, 0). As slot 3 begins at the start, the first step
    // covers just what the curve has advanced.
    const Vector3 move = vector3Slots[2] - vector3Slots[3];
    // Must follow the subtraction; stored earlier, it would make every move zero.
    vector3Slots[3] = vector3Slots[2];
    TranslateFromStartAxes(move, 4);
}
} // namespace Game
