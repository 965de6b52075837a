// SkinnedMeshRenderer: the draw matrix and the bounds, from the stored box or
// from the bones.

#include "Runtime/Renderers/SkinnedMeshRenderer.h"

#include "Runtime/Meshes/Mesh.h"

#include "Runtime/Rendering/TransformType.h"

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"

#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Math/AABBUtility.h"
#include "Runtime/Core/Math/Quaternionf.h"

#include <limits>

namespace
{
const float kSkinnedScaleEpsilon = 1e-5f;

// Turns the corner form in which bounds are accumulated into the AABB that the transform helpers
// take.
AABB BoxOf(const MinMaxAABB& box)
{
    AABB out;
    out.FromMinMax(box.m_Min, box.m_Max);
    return out;
}
} // namespace

// Falls back to the rendering transform when the root bone does not resolve. That can be null too,
// so callers test the result.
Transform* SkinnedMeshRenderer::GetActualRootBone()
{
    if (Transform* root = m_RootBone.Dereference())
        return root;
    return GetRenderingTransform();
}

// Encloses each bone's cached box after moving it by that bone's matrix, so no vertex is visited.
// The result is in the space the matrices lead to: world space from GetBoneMatrices, root space
// from GetBoneMatricesRelative.
bool SkinnedMeshRenderer::CalculateBoundsFromBones(const Matrix4x4f* matrices, int count, MinMaxAABB& out)
{
    Mesh* mesh = m_CachedMesh;
    if (!mesh || mesh->GetMaxBoneIndex() >= count)
        return false;
    const std::vector<MinMaxAABB>& boxes = mesh->GetCachedBonesBounds();
    if (boxes.size() < size_t(count))
        return false;
    out = MinMaxAABB::Empty();
    for (int i = 0; i < count; ++i)
    {
        if (!boxes[size_t(i)].IsValid())
            continue;
        AABB moved;
        TransformAABB(BoxOf(boxes[size_t(i)]), matrices[i], moved);
        out.Encapsulate(moved.GetMin());
        out.Encapsulate(moved.GetMax());
    }
    return true;
}

bool SkinnedMeshRenderer::CalculateRootRelativeBounds(MinMaxAABB& out)
{
    Transform* root = GetActualRootBone();
    if (!m_CachedMesh || !root)
        return false;
    const int count = int(m_CachedMesh->GetBindPoses().size());
    std::vector<Matrix4x4f> matrices(static_cast<size_t>(count));
    if (!GetBoneMatricesRelative(root->GetWorldToLocalMatrix(), matrices.data(), count))
        return false;
    return CalculateBoundsFromBones(matrices.data(), count, out);
}

void SkinnedMeshRenderer::UpdateTransformInfo()
{
    TransformInfo& info = m_TransformInfo;
    Transform* root = GetActualRootBone();
    Vector3f position(0, 0, 0);
    Quaternionf rotation(0, 0, 0, 1);
    int t = 0;
    Matrix4x4f localToWorld = Matrix4x4f::Identity();
    if (root)
    {
        t = root->GetPositionAndRotationWithTransformType(position, rotation);
        localToWorld = root->GetLocalToWorldMatrix();
    }
    Mesh* mesh = m_CachedMesh;
    const bool skinned = !mesh || !mesh->GetSkin().empty();
    int c = 0;
    // Bone matrices already bring scale into skinned vertices, so the world matrix keeps only the
    // root's position and rotation, invScale is 1, and of the type flags only the mirroring one
    // stays.
    if (skinned || t == 0)
    {
        info.transformType = t & kOddNegativeScaleTransform;
        info.worldMatrix.SetTR(position, rotation);
        info.invScale = 1.0f;
    }
    else
    {
        float scale = 1.0f;
        c = ComputeTransformType(localToWorld, scale, kSkinnedScaleEpsilon);
        info.worldMatrix = localToWorld;
        info.transformType = c;
        info.invScale = 1.0f / scale;
    }
    if (GetBonesPerVertex() != 1)
        info.transformType |= kNonUniformScaleTransform;

    // Rebuilt from the current bones on each call, without touching m_AABB. When the bone matrices
    // cannot be had, the stored box below is used instead.
    if (m_UpdateWhenOffscreen && skinned && mesh)
    {
        const int count = int(mesh->GetBindPoses().size());
        std::vector<Matrix4x4f> matrices(static_cast<size_t>(count));
        MinMaxAABB bones;
        if (GetBoneMatrices(count, matrices.data()) && CalculateBoundsFromBones(matrices.data(), count, bones))
        {
            info.worldAABB = BoxOf(bones);
            InverseTransformAABB(info.worldAABB, position, rotation, info.localAABB);
            return;
        }
    }

    // The flag is cleared only once a box was found. After a failure the box has zero size and the
    // next call tries again.
    if (m_DirtyAABB)
    {
        MinMaxAABB bones;
        if (!skinned && mesh)
        {
            m_AABB = mesh->GetBounds();
            m_DirtyAABB = false;
        }
        else if (CalculateRootRelativeBounds(bones))
        {
            m_AABB = BoxOf(bones);
            m_DirtyAABB = false;
        }
        else
            m_AABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    }

    // m_AABB is in the root's local space, before scale, while a skinned world matrix has no
    // scale. The local box therefore goes out through localToWorld and back through the unscaled
    // inverse: with an unrotated root scaled by 2, an extent of 1 becomes 2 in both boxes.
    const int k = !skinned && t != 0 ? c : t;
    if (k != 0)
    {
        TransformAABB(m_AABB, localToWorld, info.worldAABB);
        Matrix4x4f toRoot, relative;
        toRoot.SetTRInverse(position, rotation);
        MultiplyMatrices4x4(toRoot, localToWorld, relative);
        TransformAABB(m_AABB, relative, info.localAABB);
    }
    else
    {
        info.localAABB = m_AABB;
        TransformAABBByPositionRotation(m_AABB, position, rotation, info.worldAABB);
    }
}
