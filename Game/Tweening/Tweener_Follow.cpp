// The position, rotation and scale followers and the late turn toward
// `aimat` of running moves, shakes and punches. Each follower call damps
// from the property's value now, with a speed starting at zero, so every
// call covers the same share of what is left for the same frame time.
#include "Game/Tweening/TweenDefaults.h"
#include "Game/Tweening/TweenTableReads.h"
#include "Game/Tweening/Tweener.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Math/Mathf.h"
#include "ScriptingApi/Math/Quaternion.h"
#include "ScriptingApi/Physics/Rigidbody.h"

namespace Game
{
using KeltoEngine::Vector3;
using namespace TweenTable;

namespace
{
using Damping = float (*)(float, float, float);

Vector3 DampEach(Vector3 current, Vector3 target, float smoothTime, Damping damp)
{
    const float x = damp(current.x, target.x, smoothTime);
    const float y = damp(current.y, target.y, smoothTime);
    const float z = damp(current.z, target.z, smoothTime);
    return Vector3(x, y, z);
}

// A body takes the step in the physics step: the transform goes back.
Ref<KeltoEngine::Rigidbody> BodyOf(const Ref<KeltoEngine::GameObject>& target)
{
    return target->GetComponent<KeltoEngine::Rigidbody>();
}
} // namespace

void Tweener::LateUpdate()
{
    if (!running || !args || !Has(args.Get(), "aimat"_s))
        return;
    if (kind == "move"_s || kind == "shake"_s || kind == "punch"_s)
        FollowLook(get_gameObject(), args);
}

void Tweener::FollowPosition(Ref<KeltoEngine::GameObject> target, KeltoEngine::Vector3 position, float duration)
{
    FollowPosition(target, Hash("position"_s, position, "duration"_s, duration));
}

void Tweener::FollowPosition(Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table)
{
    table = CleanArgs(table);
    Ref<KeltoEngine::Transform> transform = target->get_transform();
    const Vector3 before = transform->get_position();
    const float smoothTime = FollowSmoothTime(table.Get());
    const bool local = LocalSpaceOf(table.Get());
    const Vector3 current = local ? transform->get_localPosition() : transform->get_position();
    // In local mode a Transform's world position is taken as the local goal.
    const Vector3 goal = GivenVector(table.Get(), "position"_s, current, WorldPositionOf);
    const Vector3 result = DampEach(current, goal, smoothTime, &DampFromRest);
    if (IsTrue(table.Get(), "facealongpath"_s))
        SetValue(table.Get(), "aimat"_s, result);
    // Turns from where it stands toward where it is going.
    if (Has(table.Get(), "aimat"_s))
        FollowLook(target, table);
    if (local)
        transform->set_localPosition(result);
    else
        transform->set_position(result);
    if (Ref<KeltoEngine::Rigidbody> body = BodyOf(target))
    {
        const Vector3 moved = transform->get_position();
        transform->set_position(before);
        body->MovePosition(moved);
    }
}

void Tweener::FollowRotation(Ref<KeltoEngine::GameObject> target, KeltoEngine::Vector3 rotation, float duration)
{
    FollowRotation(target, Hash("rotation"_s, rotation, "duration"_s, duration));
}

void Tweener::FollowRotation(Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table)
{
    table = CleanArgs(table);
    Ref<KeltoEngine::Transform> transform = target->get_transform();
    const Vector3 before = transform->get_eulerAngles();
    const float smoothTime = FollowSmoothTime(table.Get());
    const bool local = LocalSpaceOf(table.Get());
    const Vector3 current = local ? transform->get_localEulerAngles() : transform->get_eulerAngles();
    // Without a usable `rotation` the goal is (0, 0, 0); no per-axis keys.
    Vector3 goal(0, 0, 0);
    if (Has(table.Get(), "rotation"_s))
    {
        Ref<System::Object> given = Get(table.Get(), "rotation"_s);
        if (IsExactly<KeltoEngine::Transform>(given))
            goal = Cast<KeltoEngine::Transform>(given)->get_eulerAngles();
        else if (IsExactly<Vector3>(given))
            goal = Unbox<Vector3>(given.Get());
    }
    const Vector3 result = DampEach(current, goal, smoothTime, &DampAngleFromRest);
    if (local)
        transform->set_localEulerAngles(result);
    else
        transform->set_eulerAngles(result);
    if (Ref<KeltoEngine::Rigidbody> body = BodyOf(target))
    {
        const Vector3 turned = transform->get_eulerAngles();
        transform->set_eulerAngles(before);
        body->MoveRotation(KeltoEngine::Quaternion::Euler(turned));
    }
}

void Tweener::FollowScale(Ref<KeltoEngine::GameObject> target, KeltoEngine::Vector3 scale, float duration)
{
    FollowScale(target, Hash("scale"_s, scale, "duration"_s, duration));
}

void Tweener::FollowScale(Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table)
{
    table = CleanArgs(table);
    Ref<KeltoEngine::Transform> transform = target->get_transform();
    const float smoothTime = FollowSmoothTime(table.Get());
    const Vector3 current = transform->get_localScale();
    const Vector3 goal = GivenVector(table.Get(), "scale"_s, current, LocalScaleOf);
    transform->set_localScale(DampEach(current, goal, smoothTime, &DampFromRest));
}
} // namespace Game
