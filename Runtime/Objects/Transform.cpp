/*
 * Holds the local side of a transform: its creation, waking, load-time repair and the setters for
 * position, rotation and scale. The plain setters store a value and deliver the change at once
 * through SendTransformChanged, while the Deferred and Pending ones only add bits to
 * m_PendingChangeMask for a later SendPendingChanges. Whatever writes the scale here, apart from
 * the constructor and the repair, also refreshes m_ScaleKind, from which the type of a whole chain
 * is derived.
 */
#include "Runtime/Objects/Transform.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Transform_Local.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/Rotations.h"

#include <cmath>

namespace
{
// The float steps above pi/180 and below 180/pi, as the engine has always used them.
constexpr float kDegreesToRadians = 0.017453294f;
constexpr float kRadiansToDegrees = 57.295776f;
// Used both between axes and for the distance from 1.
constexpr float kScaleKindEpsilon = 1e-4f;
// Deferred setters ignore moves shorter than 1e-5.
constexpr float kDeferredEpsilonSquared = 1e-5f * 1e-5f;

float FiniteOrZero(float value) { return std::isfinite(value) ? value : 0.0f; }
} // namespace

KELTO_IMPLEMENT_OBJECT(Transform)

Transform::Transform(MemLabel label, ObjectCreationMode mode)
    : Component(label, mode), m_LocalRotation(kQuaternionfIdentity), m_LocalPosition(kVector3fZero),
      m_LocalScale(kVector3fZero)
{
    m_CachedLocalToWorld.SetIdentity();
}

Transform::~Transform()
{
    // A walk that still holds this transform in a snapshot must see it gone.
    NoteTransformChildListChanged();
}

void Transform::ResetToDefaults()
{
    m_LocalRotation = kQuaternionfIdentity;
    m_LocalPosition = kVector3fZero;
    m_LocalScale = kVector3fOne;
    RecalculateScaleKind();
    // Cleared by hand because nothing is sent without a game object. The pending mask then stays
    // set for a later delivery.
    m_CacheValid = false;
    if (GetGameObjectPtr())
        SendTransformChanged(kPositionRotationScale);
}

void Transform::AwakeAfterLoad(AwakeMode mode)
{
    Component::AwakeAfterLoad(mode);
    InvalidateCachedMatrices();
    // Objects read from a file (modes 1 and 3) were described by their file:
    // nobody needs to hear about them.
    if ((mode & 1) == 0)
    {
        RecalculateScaleKind();
        SendTransformChanged(kPositionRotationScale | kLoaded);
    }
}

void Transform::CheckConsistency()
{
    Component::CheckConsistency();

    float* values[] = {&m_LocalRotation.x, &m_LocalRotation.y, &m_LocalRotation.z, &m_LocalRotation.w,
                       &m_LocalPosition.x, &m_LocalPosition.y, &m_LocalPosition.z,
                       &m_LocalScale.x,    &m_LocalScale.y,    &m_LocalScale.z};
    // Must come before the normalising: one NaN would spread through the length to all four
    // components. A rotation whose parts all became 0 turns into the identity.
    for (float* value : values)
        *value = FiniteOrZero(*value);
    m_LocalRotation = NormalizeSafe(m_LocalRotation);

    Transform* father = m_Father.Resolve();
    // The child's m_Father decides which link is right: a parent that lacks the entry gets it at
    // the end of its list, and below, a listed child that names another parent is dropped.
    if (father && father->FindChild(this) < 0)
    {
        father->m_Children.emplace_back(this);
        NoteTransformChildListChanged();
    }

    // The index advances only past an entry that is kept, since erasing moves the next entry into
    // the same slot.
    for (size_t i = 0; i < m_Children.size();)
    {
        Transform* child = m_Children[i].Resolve();
        if (!child)
        {
            ErrorStringObject("CheckConsistency: Transform child can't be loaded", GetInstanceID());
            m_Children.erase(m_Children.begin() + static_cast<ptrdiff_t>(i));
            NoteTransformChildListChanged();
            continue;
        }
        if (!child->m_Father.RefersTo(this))
        {
            m_Children.erase(m_Children.begin() + static_cast<ptrdiff_t>(i));
            NoteTransformChildListChanged();
            ErrorStringObject("CheckConsistency: Transform child has another parent", child->GetInstanceID());
            continue;
        }
        // The first entry keeps its place and later ones go: A, B, A becomes A, B. The flag limits
        // this to one error per child, however many repeats it had.
        bool removedRepeats = false;
        for (size_t j = i + 1; j < m_Children.size();)
        {
            if (m_Children[j].RefersTo(child))
            {
                m_Children.erase(m_Children.begin() + static_cast<ptrdiff_t>(j));
                removedRepeats = true;
            }
            else
                ++j;
        }
        if (removedRepeats)
        {
            NoteTransformChildListChanged();
            ErrorStringObject("CheckConsistency: Transform child is linked multiple times to parent; removed "
                              "extraneous links from parent",
                              child->GetInstanceID());
        }
        ++i;
    }
}

uint32_t Transform::GetSupportedMessages()
{
    Kelto::GameObject* gameObject = GetGameObjectPtr();
    return gameObject && gameObject->WillHandleMessage(kOnTransformChanged) ? Kelto::kSupportsTransformChanged : 0;
}

void Transform::SupportedMessagesDidChange(uint32_t mask)
{
    m_SendChangeMessage = (mask & Kelto::kSupportsTransformChanged) != 0;
}

void Transform::RecalculateScaleKind()
{
    const Vector3f& s = m_LocalScale;
    // Strict comparisons: a NaN component makes the scale count as non-uniform.
    if (std::fabs(s.x - s.y) < kScaleKindEpsilon && std::fabs(s.y - s.z) < kScaleKindEpsilon)
    {
        // Testing x is enough, as y and z were just found close to it.
        if (std::fabs(s.x - 1.0f) < kScaleKindEpsilon)
            m_ScaleKind = kNoScale;
        else
            m_ScaleKind = s.x < 0.0f ? (kNonUniformScale | kMirrored) : kUniformScale;
    }
    else
    {
        // The sign of the product tells whether an odd number of axes is negative. A zero axis
        // makes the product 0, which never counts as mirrored.
        m_ScaleKind = s.x * s.y * s.z < 0.0f ? (kNonUniformScale | kMirrored) : kNonUniformScale;
    }
}

void Transform::SetLocalPosition(const Vector3f& position)
{
    // Stored before sending, so that a component reading the transform in its message handler sees
    // the new value.
    m_LocalPosition = position;
    SendTransformChanged(kPositionChanged);
}

void Transform::SetLocalRotation(const Quaternionf& rotation)
{
    m_LocalRotation = NormalizeSafe(rotation);
    SendTransformChanged(kRotationChanged);
}

void Transform::SetLocalScale(const Vector3f& scale)
{
    m_LocalScale = scale;
    RecalculateScaleKind();
    SendTransformChanged(kPositionRotationScale);
}

void Transform::SetLocalEulerAngles(const Vector3f& degrees)
{
    SetLocalRotation(EulerToQuaternion(degrees * kDegreesToRadians));
}

Vector3f Transform::GetLocalEulerAngles() const
{
    // Normalised again because the deferred and pending setters store a rotation as given.
    return QuaternionToEuler(NormalizeSafe(m_LocalRotation)) * kRadiansToDegrees;
}

void Transform::SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    m_LocalPosition = position;
    m_LocalRotation = NormalizeSafe(rotation);
    m_LocalScale = scale;
    RecalculateScaleKind();
    SendTransformChanged(kPositionRotationScale);
}

// The comparison is with the stored value, so small moves add up: at 2e-6 a step, the sixth call
// is 1.2e-5 away and is stored. The matrix cache is left alone, so a cached world matrix shows the
// old position until the change is delivered.
void Transform::SetLocalPositionDeferred(const Vector3f& position)
{
    if (SqrMagnitude(position - m_LocalPosition) < kDeferredEpsilonSquared)
        return;
    m_LocalPosition = position;
    m_PendingChangeMask |= kPositionChanged;
}

void Transform::SetLocalRotationDeferred(const Quaternionf& rotation)
{
    // q and -q are the same rotation, so a sum near zero also means no change.
    if (SqrMagnitude(m_LocalRotation - rotation) < kDeferredEpsilonSquared ||
        SqrMagnitude(m_LocalRotation + rotation) < kDeferredEpsilonSquared)
        return;
    m_LocalRotation = rotation;
    m_PendingChangeMask |= kRotationChanged;
    // Under a mirrored chain a rotation also changes how the scale applies.
    if (m_CachedTransformType & kMirrored)
        m_PendingChangeMask |= kScaleChanged;
}

void Transform::SetLocalScaleDeferred(const Vector3f& scale)
{
    if (SqrMagnitude(scale - m_LocalScale) < kDeferredEpsilonSquared)
        return;
    m_LocalScale = scale;
    m_PendingChangeMask |= kScaleChanged;
    // Done at once although delivery waits, because world queries read the scale kind directly.
    RecalculateScaleKind();
}

// Unlike the deferred setter, this marks a change even when the value is the same.
void Transform::SetLocalPositionPending(const Vector3f& position)
{
    m_LocalPosition = position;
    m_PendingChangeMask |= kPositionChanged;
}

void Transform::SetLocalRotationPending(const Quaternionf& rotation)
{
    m_LocalRotation = rotation;
    m_PendingChangeMask |= kRotationChanged;
    if (m_CachedTransformType & kMirrored)
        m_PendingChangeMask |= kScaleChanged;
}

void Transform::SetLocalScalePending(const Vector3f& scale)
{
    m_LocalScale = scale;
    m_PendingChangeMask |= kScaleChanged;
    RecalculateScaleKind();
}
