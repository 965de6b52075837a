/*
 * Finds a box for a game object by trying its renderer first and its mesh filter second, and
 * writes the output on every path.
 */
#include "Runtime/Renderers/LocalBounds.h"

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/MeshFilter.h"

#include "Runtime/Rendering/Renderer.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Math/AABBUtility.h"

bool CalculateLocalAABB(Kelto::GameObject& gameObject, AABB& out)
{
    Renderer* renderer = gameObject.QueryComponent<Renderer>();
    Transform* transform = gameObject.GetTransform();
    if (renderer && transform && gameObject.IsActiveInHierarchy() && renderer->IsRenderable())
    {
        const TransformInfo& info = renderer->GetUpdatedTransformInfo();
        // Applied right to left: the renderer's box goes to world space, then back into this
        // transform's space.
        const Matrix4x4f toLocal = transform->GetWorldToLocalMatrix() * info.worldMatrix;
        TransformAABB(info.localAABB, toLocal, out);
        return true;
    }
    if (MeshFilter* filter = gameObject.QueryComponent<MeshFilter>())
    {
        if (Mesh* mesh = filter->GetSharedMesh().Dereference())
        {
            // Also reached when the object is inactive or its renderer is not renderable. Mesh
            // bounds need no matrix.
            out = mesh->GetBounds();
            return true;
        }
    }
    out = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    return false;
}
