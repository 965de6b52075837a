// The fixed step, the zero step and the poses shown between steps.
#include "Runtime/Physics/PhysicsManager.h"

#include "Runtime/Physics/Physics_Local.h"
#include "Runtime/Physics/Rigidbody.h"

#include "Runtime/Managers/TimeManager.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Math/Rotations.h"

#include "Platform/PhysicsKit/Actor.h"
#include "Platform/PhysicsKit/Scene.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Objects that handle "OnDidVelocityChange" carry this supported-message bit.
constexpr uint32_t kSupportsVelocityChange = 0x20;

Transform* TransformOf(Rigidbody& body)
{
    Kelto::GameObject* gameObject = body.GetGameObjectPtr();
    return gameObject ? gameObject->GetTransform() : nullptr;
}

// One read of the kit's pose (position and rotation together).
void ReadActorPose(const PhysicsKit::Actor& actor, Vector3f& position, Quaternionf& rotation)
{
    // The memcpy below needs both matrix types to have the same element type, order and size;
    // ToKit in Physics_Local.h relies on the same match in the other direction.
    const PhysicsKit::Pose pose = actor.getGlobalPose();
    position = FromKit(pose.position);
    Matrix3x3f basis;
    std::memcpy(basis.m_Data, pose.rotation.m, sizeof(basis.m_Data));
    Matrix3x3ToQuaternion(basis, rotation);
}

// The interpolated body's current pose: the write-back's reading while no
// one moved the actor since, else the kit's.
void CurrentPose(const RigidbodyInterpolationInfo& info, const PhysicsKit::Actor& actor, Vector3f& position,
                 Quaternionf& rotation)
{
    if (info.currentValid)
    {
        position = info.currentPosition;
        rotation = info.currentRotation;
    }
    else
        ReadActorPose(actor, position, rotation);
}

// Falls back to 0.02 seconds when there is no time manager. FixedUpdate and Interpolate both take
// the step length from here, so the blend factor matches the step simulated.
float FixedDeltaTime()
{
    const TimeManager* time = GetTimeManager();
    return time ? time->GetFixedDeltaTime() : 0.02f;
}
} // namespace

// Runs one step in a fixed order: save the old poses, simulate, fetch, write the new poses to the
// transforms, then deliver reports. Handlers therefore see transforms that already match the step.
void PhysicsManager::FixedUpdate()
{
    PhysicsKit::Scene* scene = GetMainScene();
    if (!scene)
        return;
    for (auto* node = m_InterpolationList.First(); node != m_InterpolationList.End(); node = node->next)
    {
        RigidbodyInterpolationInfo& info = *node->owner;
        info.teleported = 0;
        // The pose before the step becomes the start of the blend in Interpolate, so it must be
        // saved before simulate moves the actor. Bodies in other modes do not need it.
        if (info.body->GetInterpolation() == Rigidbody::kInterpolate)
            if (PhysicsKit::Actor* actor = info.body->GetActor())
                CurrentPose(info, *actor, info.position, info.rotation);
        // WriteBackTransforms sets this again for the bodies it writes. For one it skips, such as
        // a sleeping body, CurrentPose then asks the actor.
        info.currentValid = false;
    }
    if (PhysicsKit::Scene* inactive = GetInactiveScene())
        inactive->flushCaches();
    scene->simulate(FixedDeltaTime());
    scene->flushStream();
    scene->fetchResults();

    // Messages are off just while the actors' own poses are copied out, and on again before
    // ProcessReports, so moves made by handlers are announced as usual.
    SetTransformMessagesEnabled(false);
    WriteBackTransforms();
    SetTransformMessagesEnabled(true);
    ProcessReports();
}

void PhysicsManager::WriteBackTransforms()
{
    // Parents before children: depth list 0 first.
    for (IntrusiveList<Rigidbody>& list : m_DepthLists)
    {
        // If a child were written first, setting its parent's pose afterwards would carry it away
        // from the pose just given.
        for (ListNode<Rigidbody>* node = list.First(); node != list.End();)
        {
            Rigidbody& body = *node->owner;
            // Advanced before the body is handled, because the velocity message below runs other
            // code and this node's link is not read after it.
            node = node->next;
            PhysicsKit::Actor* actor = body.GetActor();
            // A sleeping actor has not moved, and a kinematic body driven by its transform takes
            // its pose from there, so writing back would be needless or would overwrite the
            // source.
            if (!actor || actor->isSleeping() || body.IsTransformDrivenKinematic())
                continue;
            Transform* transform = TransformOf(body);
            if (!transform)
                continue;
            Vector3f position;
            Quaternionf rotation;
            ReadActorPose(*actor, position, rotation);
            transform->SetPositionAndRotation(position, rotation);
            if (RigidbodyInterpolationInfo* info = body.GetInterpolationInfo())
            {
                info->currentPosition = position;
                info->currentRotation = rotation;
                info->currentValid = true;
            }
            // Not null: the transform above is this game object's.
            Kelto::GameObject* gameObject = body.GetGameObjectPtr();
            if (gameObject->GetSupportedMessages() & kSupportsVelocityChange)
            {
                // The receiver gets a pointer to this local copy, valid only during the call.
                // Changing it does not change the actor's velocity, since nothing is copied back.
                Vector3f velocity = FromKit(actor->getLinearVelocity());
                MessageData data;
                data.type = kMessageParameterVector3Pointer;
                data.data = reinterpret_cast<intptr_t>(&velocity);
                gameObject->SendMessageAny(kOnDidVelocityChange, data);
            }
        }
    }
}

// Advances no time and, unlike FixedUpdate, neither saves poses nor writes transforms; its visible
// result is the reports it delivers.
void PhysicsManager::SimulateZeroStep()
{
    PhysicsKit::Scene* scene = GetMainScene();
    if (!scene)
        return;
    scene->simulate(0.0f);
    scene->flushCaches();
    scene->flushStream();
    scene->fetchResults();
    ProcessReports();
}

// Undoes the display poses Interpolate wrote, putting each awake body's transform back on its
// physics pose. It does so without notification, so that the return is not taken for a move.
void PhysicsManager::RestoreInterpolatedTransforms()
{
    for (auto* node = m_InterpolationList.First(); node != m_InterpolationList.End(); node = node->next)
    {
        const RigidbodyInterpolationInfo& info = *node->owner;
        Rigidbody& body = *info.body;
        PhysicsKit::Actor* actor = body.GetActor();
        Transform* transform = TransformOf(body);
        if (!actor || actor->isSleeping() || !transform)
            continue;
        Vector3f position;
        Quaternionf rotation;
        CurrentPose(info, *actor, position, rotation);
        transform->SetPositionAndRotationWithoutNotification(position, rotation);
    }
}

void PhysicsManager::Interpolate()
{
    if (m_InterpolationList.IsEmpty())
        return;
    // Both flags stay off for the whole loop and are restored at the end. The early return stands
    // before this point, and the loop only uses continue, so no path leaves them off.
    SetTransformMessagesEnabled(false);
    m_RigidbodyTransformMessagesEnabled = false;

    const TimeManager* time = GetTimeManager();
    const float fixedDelta = FixedDeltaTime();
    float t = 0;
    if (time)
        t = float(time->GetFrameClock().time) - float(time->GetFixedClock().time);
    // The share of the current step that has passed: 0.005 s into a step of 0.02 s gives 0.25. A
    // step length of zero gives 1, which shows the current pose.
    const float f = fixedDelta > 0 ? std::clamp(t / fixedDelta, 0.0f, 1.0f) : 1.0f;

    for (auto* node = m_InterpolationList.First(); node != m_InterpolationList.End(); node = node->next)
    {
        RigidbodyInterpolationInfo& info = *node->owner;
        Rigidbody& body = *info.body;
        PhysicsKit::Actor* actor = body.GetActor();
        Transform* transform = TransformOf(body);
        // After a teleport the saved start pose is from the old place, and blending would drag the
        // body across the gap. The flag holds until the next FixedUpdate clears it.
        if (info.teleported || !actor || actor->isSleeping() || !transform)
            continue;
        Vector3f actorPosition;
        Quaternionf actorRotation;
        CurrentPose(info, *actor, actorPosition, actorRotation);
        Vector3f position;
        Quaternionf rotation;
        if (body.GetInterpolation() == Rigidbody::kExtrapolate)
        {
            // Uses t unclamped, unlike the blend below: at speed 10 and t of 0.01 the body is
            // shown 0.1 ahead of its actor.
            position = actorPosition + FromKit(actor->getLinearVelocity()) * t;
            const Vector3f omega = FromKit(actor->getAngularVelocity());
            const float a = Magnitude(omega);
            Quaternionf delta(0, 0, 0, 1);
            if (a > 1e-5f)
            {
                // Half the turn made in t. Dividing the sine by a also normalizes omega: with a =
                // 2 and t = 0.01, h is 0.01 and the turn 0.02 radians. Below the threshold that
                // division would be unstable, so delta stays the identity.
                const float h = t * a * 0.5f;
                const float s = std::sin(h) / a;
                delta = Quaternionf(omega.x * s, omega.y * s, omega.z * s, std::cos(h));
                const float length = Magnitude(delta);
                delta = length < 1e-5f ? Quaternionf(0, 0, 0, 1) : delta / length;
            }
            rotation = delta * actorRotation;
        }
        else
        {
            // Shows the body up to one step late: f of 0.25 takes a quarter of the current pose
            // and three quarters of the one saved before the step.
            position = actorPosition * f + info.position * (1.0f - f);
            rotation = Slerp(info.rotation, actorRotation, f);
        }
        transform->SetPositionAndRotation(position, rotation);
    }

    m_RigidbodyTransformMessagesEnabled = true;
    SetTransformMessagesEnabled(true);
}
