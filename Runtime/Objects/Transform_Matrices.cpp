// World-space values, conversions and matrices of a transform, all derived
// from the parent chain.
#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Math/Rotations.h"

#include <cmath>

namespace
{
// The deepest chain of invalid caches filled in one pass without the
// deep-chain step; the list lives on the stack.
constexpr int kMaxCachedChain = 31;
// Scale factors of this size or smaller count as zero when inverted.
constexpr float kZeroScale = 1e-5f;

// The transform type of a chain from its parts: uniform and non-uniform bits
// OR-ed, the mirrored bit as parity, non-uniform clearing uniform.
uint8_t CombineTransformType(uint8_t a, uint8_t b)
{
    // A uniform parent over a non-uniform child ends as non-uniform only. Two mirrored levels
    // cancel through the XOR, as two reflections restore handedness.
    uint8_t type = static_cast<uint8_t>(((a | b) & 3) | ((a ^ b) & Transform::kMirrored));
    if (type & Transform::kNonUniformScale)
        type &= static_cast<uint8_t>(~Transform::kUniformScale);
    return type;
}

// A factor of 4 gives 0.25, while 0.000001 gives 0 instead of a huge number. A flattened axis
// therefore maps to 0 in the inverse conversions, and its original coordinate cannot be recovered.
float InverseScale(float s) { return std::fabs(s) <= kZeroScale ? 0.0f : 1.0f / s; }

void ClearTranslation(Matrix4x4f& m)
{
    m[12] = 0.0f;
    m[13] = 0.0f;
    m[14] = 0.0f;
}
} // namespace

// Climbs the chain without using the matrix cache, so it is right even while caches are stale. At
// each ancestor the point is scaled, rotated, then moved: local x = 1 under an unrotated root at x
// = 5 with scale 2 gives 5 + 2 * 1 = 7.
Vector3f Transform::GetPosition() const
{
    Vector3f position = m_LocalPosition;
    for (const Transform* ancestor = GetParent(); ancestor; ancestor = ancestor->GetParent())
        position = ancestor->m_LocalPosition + ancestor->m_LocalRotation * Scale(ancestor->m_LocalScale, position);
    return position;
}

// Multiplies ancestors in from the left and ignores scale, so a mirrored ancestor does not show in
// the result; GetWorldScale carries it instead.
Quaternionf Transform::GetRotation() const
{
    Quaternionf rotation = m_LocalRotation;
    for (const Transform* ancestor = GetParent(); ancestor; ancestor = ancestor->GetParent())
        rotation = ancestor->m_LocalRotation * rotation;
    return rotation;
}

void Transform::GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const
{
    GetPositionAndRotationWithTransformType(position, rotation);
}

// Gathers all three results in one climb. Combining with 0 first brings the transform's own kind
// into the same normal form as the later steps.
uint8_t Transform::GetPositionAndRotationWithTransformType(Vector3f& position, Quaternionf& rotation) const
{
    position = m_LocalPosition;
    rotation = m_LocalRotation;
    uint8_t type = CombineTransformType(m_ScaleKind, 0);
    for (const Transform* ancestor = GetParent(); ancestor; ancestor = ancestor->GetParent())
    {
        position = ancestor->m_LocalPosition + ancestor->m_LocalRotation * Scale(ancestor->m_LocalScale, position);
        rotation = ancestor->m_LocalRotation * rotation;
        type = CombineTransformType(type, ancestor->m_ScaleKind);
    }
    return type;
}

// Starts at this transform, so its own scale applies to the point, whereas GetPosition starts at
// the parent. The local origin therefore gives the same result as GetPosition.
Vector3f Transform::TransformPoint(const Vector3f& point) const
{
    Vector3f result = point;
    for (const Transform* level = this; level; level = level->GetParent())
        result = level->m_LocalPosition + level->m_LocalRotation * Scale(level->m_LocalScale, result);
    return result;
}

// Recurses first so that the root's part is undone before the levels below it, the reverse of
// TransformPoint. Within a level the move, rotation and scale are undone in that order: for a root
// at x = 5 with scale 2, 7 becomes (7 - 5) / 2 = 1.
Vector3f Transform::InverseTransformPoint(const Vector3f& point) const
{
    Vector3f result = point;
    if (const Transform* parent = GetParent())
        result = parent->InverseTransformPoint(result);
    result = Conjugate(m_LocalRotation) * (result - m_LocalPosition);
    if (m_ScaleKind != kNoScale)
        result = Scale(result, Vector3f(InverseScale(m_LocalScale.x), InverseScale(m_LocalScale.y),
                                        InverseScale(m_LocalScale.z)));
    return result;
}

// Applies rotation only, so neither position nor scale affects the direction, and a unit rotation
// keeps its length.
Vector3f Transform::TransformDirection(const Vector3f& direction) const { return GetRotation() * direction; }

Vector3f Transform::InverseTransformDirection(const Vector3f& direction) const
{
    return Conjugate(GetRotation()) * direction;
}

// Builds parent * rotation * scale up to the root. The full 3x3 product keeps the skew that arises
// when a rotated child sits under a non-uniform scale, which a single scale vector cannot hold.
Matrix3x3f Transform::GetWorldRotationAndScale() const
{
    Matrix3x3f rotation;
    QuaternionToMatrix3x3(m_LocalRotation, rotation);
    Matrix3x3f scale;
    scale.SetScale(m_LocalScale);
    Matrix3x3f result = rotation * scale;
    if (const Transform* parent = GetParent())
        result = parent->GetWorldRotationAndScale() * result;
    return result;
}

// Takes the world rotation back out of the combined matrix. What remains is scale, with any skew
// in the off-diagonal elements.
Matrix3x3f Transform::GetWorldScale() const
{
    Matrix3x3f inverseRotation;
    QuaternionToMatrix3x3(Conjugate(GetRotation()), inverseRotation);
    return inverseRotation * GetWorldRotationAndScale();
}

// Keeps only the diagonal of GetWorldScale, so skew is dropped; the result is exact only when the
// off-diagonal elements are zero.
Vector3f Transform::GetWorldScaleLossy() const
{
    const Matrix3x3f scale = GetWorldScale();
    return Vector3f(scale.Get(0, 0), scale.Get(1, 1), scale.Get(2, 2));
}

// Moving the pivot shifts each local point by the same amount, so the pivot's offset from the
// point is added to the target. With the pivot at x = 10, the point at 12 and a target of 20, the
// answer is 20 - 12 + 10 = 18.
Vector3f Transform::ComputePositionForLocalPoint(const Vector3f& worldTarget, const Vector3f& localPoint) const
{
    return worldTarget - TransformPoint(localPoint) + GetPosition();
}

void Transform::SetPosition(const Vector3f& position)
{
    SetPositionWithoutNotification(position);
    SendTransformChanged(kPositionChanged);
}

// Writes only the local value. The matrix caches here and below stay as they were until
// SendTransformChanged or InvalidateCachedMatrices clears them, so the caller must follow up with
// one of these.
void Transform::SetPositionWithoutNotification(const Vector3f& position)
{
    const Transform* parent = GetParent();
    m_LocalPosition = parent ? parent->InverseTransformPoint(position) : position;
}

void Transform::SetPositionForLocalPoint(const Vector3f& worldTarget, const Vector3f& localPoint)
{
    SetPosition(ComputePositionForLocalPoint(worldTarget, localPoint));
}

// Removes the parent's world rotation from the left, the inverse of how GetRotation builds it. It
// neither notifies nor normalizes; the variants below add those steps.
void Transform::SetRotation(const Quaternionf& rotation)
{
    const Transform* parent = GetParent();
    m_LocalRotation = parent ? Conjugate(parent->GetRotation()) * rotation : rotation;
}

void Transform::SetRotationAndNotify(const Quaternionf& rotation)
{
    SetRotation(rotation);
    SendTransformChanged(kRotationChanged);
}

void Transform::SetRotationNormalized(const Quaternionf& rotation)
{
    SetRotation(rotation);
    // The product with the parent's conjugate carries rounding error and any non-unit length of
    // the input, so the stored value is normalized before handlers see it.
    m_LocalRotation = NormalizeSafe(m_LocalRotation);
    SendTransformChanged(kRotationChanged);
}

void Transform::SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation)
{
    SetPositionAndRotationWithoutNotification(position, rotation);
    SendTransformChanged(kPositionChanged | kRotationChanged);
}

// Position and rotation are each solved against the parent chain only, so neither result depends
// on the other having been set.
void Transform::SetPositionAndRotationWithoutNotification(const Vector3f& position, const Quaternionf& rotation)
{
    SetPositionWithoutNotification(position);
    SetRotation(rotation);
    m_LocalRotation = NormalizeSafe(m_LocalRotation);
}

// Solves for the local scale with the local rotation already in place, so set the rotation first.
// Only the diagonal is kept, and skew that a scale vector cannot express is lost. A world scale of
// 2 under an unrotated parent of scale 4 gives 0.5.
void Transform::SetWorldRotationAndScale(const Matrix3x3f& rotationScale)
{
    // With the scale at one, the matrix read next holds just the parent chain and the local
    // rotation, which is the part to divide out.
    m_LocalScale = kVector3fOne;
    Matrix3x3f world = GetWorldRotationAndScale();
    world.Invert(); // a singular matrix becomes zero, and so does the scale
    const Matrix3x3f local = world * rotationScale;
    m_LocalScale = Vector3f(local.Get(0, 0), local.Get(1, 1), local.Get(2, 2));
    RecalculateScaleKind();
}

// Relies on m_ScaleKind matching m_LocalScale: a stale kNoScale would leave the scale out of the
// matrix. Code that writes m_LocalScale directly must call RecalculateScaleKind.
uint8_t Transform::CalculateLocalMatrix(Matrix4x4f& out) const
{
    if (m_ScaleKind == kNoScale)
        out.SetTR(m_LocalPosition, m_LocalRotation);
    else
        out.SetTRS(m_LocalPosition, m_LocalRotation, m_LocalScale);
    return m_ScaleKind;
}

namespace
{
// Fills one transform's cache from its chain without recursion: local
// matrices are multiplied in up to the first valid ancestor (or the root).
// Only this transform is cached.
void FillCacheFromChain(Transform& transform, Matrix4x4f& cached, uint8_t& cachedType, bool& cacheValid)
{
    Matrix4x4f matrix;
    uint8_t type = CombineTransformType(transform.CalculateLocalMatrix(matrix), 0);
    for (Transform* ancestor = transform.GetParent(); ancestor; ancestor = ancestor->GetParent())
    {
        if (ancestor->IsCachedMatrixValid())
        {
            Matrix4x4f above;
            // This ancestor's cache is valid, so the call returns its stored matrix at once and
            // starts no further climb.
            const uint8_t aboveType = ancestor->CalculateLocalToWorldMatrix(above);
            matrix = above * matrix;
            type = CombineTransformType(aboveType, type);
            break;
        }
        Matrix4x4f local;
        const uint8_t kind = ancestor->CalculateLocalMatrix(local);
        matrix = local * matrix;
        type = CombineTransformType(kind, type);
    }
    cached = matrix;
    cachedType = type;
    cacheValid = true;
}
} // namespace

// Fills the caches from the nearest valid ancestor down to this transform and returns the type
// beside the matrix. Since only invalid levels are collected, a warm parent costs one
// multiplication.
uint8_t Transform::CalculateLocalToWorldMatrix(Matrix4x4f& out)
{
    if (m_CacheValid)
    {
        out = m_CachedLocalToWorld;
        return m_CachedTransformType;
    }

    Transform* chain[kMaxCachedChain];
    int count = 0;
    Transform* above = this;
    // Stops at the root, at a valid cache or when the array is full, so above is null, valid or
    // still invalid afterwards.
    while (above && !above->m_CacheValid && count < kMaxCachedChain)
    {
        chain[count++] = above;
        above = above->GetParent();
    }
    // Reached only when the array filled up. With 40 uncached levels, 31 are in the array, the
    // 32nd is filled here by folding in the 8 above it, and those 8 stay uncached.
    if (above && !above->m_CacheValid)
        FillCacheFromChain(*above, above->m_CachedLocalToWorld, above->m_CachedTransformType, above->m_CacheValid);

    // Runs from the topmost collected level down, because each level multiplies its parent's
    // finished matrix. A null above means the level is a root, whose local matrix is already its
    // world matrix.
    for (int i = count - 1; i >= 0; --i)
    {
        Transform& level = *chain[i];
        Matrix4x4f local;
        const uint8_t kind = level.CalculateLocalMatrix(local);
        if (above)
        {
            MultiplyMatrices4x4(above->m_CachedLocalToWorld, local, level.m_CachedLocalToWorld);
            level.m_CachedTransformType = CombineTransformType(above->m_CachedTransformType, kind);
        }
        else
        {
            level.m_CachedLocalToWorld = local;
            level.m_CachedTransformType = CombineTransformType(kind, 0);
        }
        level.m_CacheValid = true;
        above = &level;
    }
    out = m_CachedLocalToWorld;
    return m_CachedTransformType;
}

Matrix4x4f Transform::GetLocalToWorldMatrix()
{
    Matrix4x4f matrix;
    CalculateLocalToWorldMatrix(matrix);
    return matrix;
}

// Builds the inverse from parts, without the cache or a general matrix inversion. The inverse of
// parent * local is the local inverse times the parent's inverse, hence the recursive product on
// the right.
Matrix4x4f Transform::GetWorldToLocalMatrix() const
{
    Matrix4x4f matrix;
    matrix.SetTRInverse(m_LocalPosition, m_LocalRotation);
    if (m_ScaleKind != kNoScale)
    {
        Matrix4x4f inverseScale;
        inverseScale.SetScale(Vector3f(InverseScale(m_LocalScale.x), InverseScale(m_LocalScale.y),
                                       InverseScale(m_LocalScale.z)));
        // The scale is applied first going to world space, so its inverse has to be the leftmost
        // factor, acting last.
        matrix = inverseScale * matrix;
    }
    if (const Transform* parent = GetParent())
        matrix = matrix * parent->GetWorldToLocalMatrix();
    return matrix;
}

// Uses the scaled world position but leaves scale out of the axes, so distances measured from the
// pivot are in world units.
Matrix4x4f Transform::GetLocalToWorldMatrixNoScale() const
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    Matrix4x4f matrix;
    matrix.SetTR(position, rotation);
    return matrix;
}

Matrix4x4f Transform::GetWorldToLocalMatrixNoScale() const
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    Matrix4x4f matrix;
    matrix.SetTRInverse(position, rotation);
    return matrix;
}

// Fills the matrix caches on the way, which is why it is not const. Without a uniform or
// non-uniform bit in the chain the product is skipped and the result is identity.
uint8_t Transform::GetWorldScaleMatrix(Matrix4x4f& out)
{
    Matrix4x4f world;
    const uint8_t type = CalculateLocalToWorldMatrix(world);
    if ((type & (kUniformScale | kNonUniformScale)) != 0)
    {
        // Cancels the world position and rotation from the full matrix, leaving scale and skew.
        // Both matrices share the same pivot, so the translation is zero apart from rounding, and
        // that remainder is cleared.
        out = GetWorldToLocalMatrixNoScale() * world;
        ClearTranslation(out);
    }
    else
        out.SetIdentity();
    return type;
}

// Splits the scale by kind. Without non-uniform scale, matrix keeps the scale, scaleMatrix is
// identity and uniformScale is the product along the chain, such as 2 * 3 = 6. With it, matrix
// holds position and rotation only, scaleMatrix takes scale and skew, and uniformScale is 1.
uint8_t Transform::CalculateMatrixWithSeparatedScale(Matrix4x4f& matrix, Matrix4x4f& scaleMatrix,
                                                     float& uniformScale) const
{
    uint8_t flags = CalculateLocalMatrix(matrix);
    uniformScale = m_LocalScale.x;
    for (const Transform* ancestor = GetParent(); ancestor; ancestor = ancestor->GetParent())
    {
        Matrix4x4f local;
        const uint8_t kind = ancestor->CalculateLocalMatrix(local);
        matrix = local * matrix;
        uniformScale = ancestor->m_LocalScale.x * uniformScale;
        // Same bit rules as CombineTransformType, except that the uniform bit may stay set beside
        // the non-uniform one until the branch below clears it.
        flags = static_cast<uint8_t>(((flags | kind) & ~kMirrored) | ((flags ^ kind) & kMirrored));
    }
    if (flags & kNonUniformScale)
    {
        Vector3f position;
        Quaternionf rotation;
        GetPositionAndRotation(position, rotation);
        Matrix4x4f inverse;
        inverse.SetTRInverse(position, rotation);
        // Must run before matrix is overwritten below, as it still needs the full product with
        // scale.
        scaleMatrix = inverse * matrix;
        ClearTranslation(scaleMatrix);
        matrix.SetTR(position, rotation);
        uniformScale = 1.0f;
        flags &= static_cast<uint8_t>(~kUniformScale);
    }
    else
        scaleMatrix.SetIdentity();
    return flags;
}
